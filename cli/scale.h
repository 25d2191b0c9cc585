// The range a series is scaled from: series maps it to 0.1..0.9 (logistic
// outputs stay inside (0, 1)), compare maps forecasts back with it.
#pragma once

#include <optional>
#include <string>

#include "engine/status.h"

namespace quarvel::cli {

struct Scale {
    float min = 0.0f;
    float max = 0.0f;
};

// "MIN,MAX" as --scale gives it: two reals as parseReal reads them. Throws
// UsageError naming the option otherwise ("is not <forms>").
Scale parseScale(const std::string& text, const std::string& option, const std::string& forms = "MIN,MAX");

// Refuses, with BadShape, a range whose MIN is not below its MAX.
Status checkScale(const std::optional<Scale>& scale);

// A value of the series' range mapped linearly to 0.1..0.9, and back.
float toUnitRange(float value, const Scale& scale);
double fromUnitRange(double value, const Scale& scale);

}  // namespace quarvel::cli
