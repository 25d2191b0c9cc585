// A picture of forecasts: the observed series, and over each test span the
// network's and the persistence forecasts, with axes, a legend and a title
// that gives each span's ARV. Written as PNG or SVG, by the file name's
// extension. A value that is not a finite number is left out, and its line
// breaks there.
//
// Drawn with Qt Charts on Qt's offscreen platform, so no display is needed;
// this header names no Qt type. A build without the desktop packages
// (QUARVEL_GUI=OFF) has the same functions: drawing then fails with
// kCannotDrawPlots. Call it from the main thread: it makes a QApplication on
// the offscreen platform for the call when there is none, and uses the
// program's own otherwise.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/status.h"

namespace quarvel {

inline constexpr const char* kCannotDrawPlots = "this build cannot draw plots";
inline constexpr int kDefaultPlotWidth = 1200;
inline constexpr int kDefaultPlotHeight = 600;
inline constexpr int kMinPlotSide = 100;
// Larger pictures would need gigabytes of pixels.
inline constexpr int kMaxPlotSide = 16384;

struct PlotSpan {
    std::string name;  // e.g. "1921:1955"
    // Entries begin <= t < end of ForecastPlot::x and ::observed.
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<double> network;      // one forecast per target of the span
    std::vector<double> persistence;  // likewise
    std::optional<double> arv;        // the network's; none: not defined
};

struct ForecastPlot {
    std::string title;             // the spans' ARVs are added to it
    std::string xLabel = "index";  // e.g. "year"
    std::string yLabel = "value";
    std::vector<double> x;         // ascending
    std::vector<double> observed;  // one per x
    std::vector<PlotSpan> spans;
};

// True when this build can draw plots.
bool canDrawPlots();

// True for a name that drawForecastPlot can write: one ending in ".png" or
// ".svg" (either case) with something before the extension.
bool isPlotFileName(const std::string& fileName);

// The title as drawn: plot.title, then "name ARV 0.0861" per span ("name
// ARV not defined" for a span without one), separated by ", ".
std::string plotTitle(const ForecastPlot& plot);

// Writes the picture, width x height pixels, as `fileName` (PNG for a name
// ending in ".png", SVG for ".svg", either case), through a temporary file
// so that an earlier file is kept on failure. Fails with BadShape for another
// extension (see isPlotFileName), a side outside kMinPlotSide to
// kMaxPlotSide, or spans and forecasts that do not fit the series (each
// naming the problem); with CannotWrite; each of these names the file. Fails
// with NotReady and kCannotDrawPlots alone where canDrawPlots() is false.
Status drawForecastPlot(const ForecastPlot& plot, const std::string& fileName, int width = kDefaultPlotWidth,
                        int height = kDefaultPlotHeight);

}  // namespace quarvel
