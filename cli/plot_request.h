// --plot FILE and --plot-size WxH of evaluate and compare: the picture asked
// for, and drawing it in a build that may not be able to.
#pragma once

#include <functional>
#include <string>

#include "engine/status.h"
#include "plot/forecast_plot.h"

namespace quarvel::cli {

struct PlotRequest {
    std::string file;  // empty: no plot
    int width = kDefaultPlotWidth;
    int height = kDefaultPlotHeight;
};

// --plot FILE: a name that drawForecastPlot can write (isPlotFileName).
// Throws UsageError.
void parsePlotFile(const std::string& text, PlotRequest& request);
// --plot-size WxH: two integers, each side from kMinPlotSide to
// kMaxPlotSide. Throws UsageError naming the option.
void parsePlotSize(const std::string& text, PlotRequest& request);

// What became of the request: the file written, or why none was.
struct PlotOutcome {
    std::string written;
    std::string skipped;  // kCannotDrawPlots in a build without the desktop packages
};

// Draws the picture that `plot` makes (called only when a file is asked for
// and the build can draw) as asked. A build that cannot draw plots writes
// nothing and succeeds, with the reason in `outcome.skipped`, so that the
// command does everything else. Fails as drawForecastPlot does.
Status drawRequestedPlot(const PlotRequest& request, const std::function<ForecastPlot()>& plot, PlotOutcome& outcome);

// The base name of a path, for a plot's title.
std::string baseName(const std::string& path);

}  // namespace quarvel::cli
