/*
 * Parses, checks and applies the range that links a series to 0.1..0.9. parseScale accepts any two
 * reals, so checkScale has to pass before either mapping is used.
 */
#include "cli/scale.h"

#include "cli/number_options.h"
#include "cli/report_format.h"

namespace quarvel::cli {

Scale parseScale(const std::string& text, const std::string& option, const std::string& forms) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        throw UsageError(option + ": '" + text + "' is not " + forms);
    }
    // Split at the first comma; a second one stays in the second part, where parseReal refuses it.
    return Scale{parseReal(text.substr(0, comma), option), parseReal(text.substr(comma + 1), option)};
}

Status checkScale(const std::optional<Scale>& scale) {
    // No scale at all passes. MIN equal to MAX is refused too, as toUnitRange would divide by
    // zero.
    if (scale && !(scale->min < scale->max)) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "--scale " + shortest(scale->min) + "," + shortest(scale->max) + ": MIN must be below MAX",
                     kExitFailure};
    }
    return success();
}

float toUnitRange(float value, const Scale& scale) {
    const double min = scale.min;
    // With the range 0 to 200, 50 becomes 0.1 + 0.8 * 0.25 = 0.3. The subtractions are done in
    // double, where the difference of two large floats cannot overflow.
    return float(0.1 + 0.8 * (double(value) - min) / (double(scale.max) - min));
}

double fromUnitRange(double value, const Scale& scale) {
    const double min = scale.min;
    // The inverse: 0.3 on the range 0 to 200 gives 0.2 * 250 = 50. Values outside 0.1..0.9 are not
    // clamped and land outside the range.
    return min + (value - 0.1) * ((double(scale.max) - min) / 0.8);
}

}  // namespace quarvel::cli
