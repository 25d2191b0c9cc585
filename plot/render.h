// The drawing itself, one implementation per build: with Qt Charts, or one
// that says this build cannot draw. Only forecast_plot.cpp calls it, with a
// plot it has checked.
#pragma once

#include <string>

#include "engine/status.h"
#include "plot/forecast_plot.h"

namespace quarvel::plot_detail {

enum class Format { Png, Svg };

// The title as drawn is passed in; `bytes` receives the file's content.
Status render(const ForecastPlot& plot, const std::string& title, Format format, int width, int height,
              std::string& bytes);

bool available();

}  // namespace quarvel::plot_detail
