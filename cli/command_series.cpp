// quarvel-cli series: the options of the command; cli/series.h does the work.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/series.h"

namespace quarvel::cli {

// Registers the series command with its options and the function that runs it. The options live on
// the heap because parsing and running happen after this function has returned: the handlers write
// into the same SeriesOptions that the run function later reads.
void bindSeriesCommand(CommandLine& commandLine) {
    auto options = std::make_shared<SeriesOptions>();
    // The custom handlers capture this plain reference, which does not keep the object alive. The
    // shared_ptr copied into the run function at the end does that, so that capture has to stay by
    // value.
    SeriesOptions& o = *options;
    commandLine
        .add("series",
             "Turn a series into the program's files: windows of n inputs and the m targets after "
             "them, one value apart. The first W windows go to the training data file, one window per "
             "line; the inputs of the remaining windows to the propagation data file and their targets "
             "to the real results file, in order. The input is one number per line, or column K of a "
             "CSV file whose first line is a header.")
        .text("--input", o.input, "the series", kRequired)
        .custom(
            "--column", [&o](const std::string& v) { o.column = parseInt32(v, "--column"); },
            "read column K (from 1) of a CSV file with a header line", "INT")
        .int16("--inputs", o.inputs, "values per window that are inputs (n)", kRequired)
        .int16("--outputs", o.outputs, "values per window that are targets (m)", kRequired)
        .int16("--train-count", o.trainCount, "training windows (W); give it to new and train as --observations",
               kRequired)
        .custom(
            "--scale", [&o](const std::string& v) { parseSeriesScale(v, o); },
            "auto (the default): the series' MIN..MAX mapped linearly to 0.1..0.9, as logistic outputs "
            "stay inside (0, 1); MIN,MAX: that range mapped; none: the values as they are",
            "auto|none|MIN,MAX")
        .text("--training", o.training, "training data file to write", kRequired)
        .text("--propagation", o.propagation, "propagation data file to write")
        .text("--real", o.real, "real results file to write")
        .text("--origin", o.origin,
              "propagation data file to write with the one window after the training windows, "
              "for a forecast of many steps from the end of training")
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] {
            // Printed only once runSeries has succeeded. A failure goes back as the Status, with
            // nothing written to stdout here.
            SeriesReport report;
            if (Status s = runSeries(*options, report); !s) {
                return s;
            }
            // dump() ends without a newline, so the JSON branch adds one; seriesText output is
            // printed exactly as it comes.
            const std::string text = options->json ? seriesJson(report).dump() + "\n" : seriesText(report);
            std::fputs(text.c_str(), stdout);
            return success();
        });
}

}  // namespace quarvel::cli
