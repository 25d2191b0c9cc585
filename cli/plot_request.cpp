/*
 * Fills a PlotRequest from the two plot options and later draws it, if a file was named. The
 * parsers throw UsageError and store nothing from a bad option, while drawing reports its failures
 * as a Status. The options may come in either order, since each parser sets different fields.
 */
#include "cli/plot_request.h"

#include "cli/number_options.h"

namespace quarvel::cli {

void parsePlotFile(const std::string& text, PlotRequest& request) {
    if (!isPlotFileName(text)) {
        throw UsageError("--plot " + text + ": the name must end in .png or .svg");
    }
    request.file = text;
}

void parsePlotSize(const std::string& text, PlotRequest& request) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        throw UsageError("--plot-size takes WIDTHxHEIGHT, not " + text);
    }
    // Split at the first 'x', so a second one stays in the height and is refused there, as is a
    // missing side.
    const std::int32_t w = parseInt32(text.substr(0, x), "--plot-size");
    const std::int32_t h = parseInt32(text.substr(x + 1), "--plot-size");
    if (w < kMinPlotSide || h < kMinPlotSide || w > kMaxPlotSide || h > kMaxPlotSide) {
        throw UsageError("--plot-size " + text + ": each side must be from " + std::to_string(kMinPlotSide) + " to " +
                         std::to_string(kMaxPlotSide) + " pixels");
    }
    request.width = w;
    request.height = h;
}

Status drawRequestedPlot(const PlotRequest& request, const std::function<ForecastPlot()>& plot, PlotOutcome& outcome) {
    // Clears what an earlier call left, so both fields stay empty when no plot was asked for or
    // drawing fails.
    outcome = {};
    if (request.file.empty()) {
        return success();
    }
    if (!canDrawPlots()) {
        outcome.skipped = kCannotDrawPlots;
        return success();
    }
    if (Status s = drawForecastPlot(plot(), request.file, request.width, request.height); !s) {
        return s;
    }
    outcome.written = request.file;
    return success();
}

// A path without a slash comes back whole; one that ends in a slash gives an empty name.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quarvel::cli
