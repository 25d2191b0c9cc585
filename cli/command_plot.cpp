// --plot and --plot-size, as evaluate and compare declare them.
#include <cstdio>

#include "cli/command.h"

namespace quarvel::cli {

// Both setters write into `request` during the parse, so it must outlive this call. needs() comes
// last because it looks up both names, and it makes --plot-size without --plot a usage error.
void bindPlotOptions(Command& command, PlotRequest& request, const std::string& help) {
    command
        .custom(
            "--plot", [&request](const std::string& v) { parsePlotFile(v, request); },
            help + " (a build without the desktop packages says that it cannot draw plots and does the rest)", "FILE")
        .custom(
            "--plot-size", [&request](const std::string& v) { parsePlotSize(v, request); },
            "the plot's size in pixels (default " + std::to_string(kDefaultPlotWidth) + "x" +
                std::to_string(kDefaultPlotHeight) + "; each side at least " + std::to_string(kMinPlotSide) + ")",
            "WxH")
        .needs("--plot-size", "--plot");
}

void reportSkippedPlot(const PlotRequest& request, const PlotOutcome& outcome) {
    // An empty reason means there is nothing to tell. A skipped plot is no failure: the callers go
    // on to print their report.
    if (!outcome.skipped.empty()) {
        std::fprintf(stderr, "quarvel-cli: --plot %s: %s\n", request.file.c_str(), outcome.skipped.c_str());
    }
}

}  // namespace quarvel::cli
