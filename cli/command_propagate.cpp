// quarvel-cli propagate: the options of the command; cli/propagate.h does the
// work.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/propagate.h"

namespace quarvel::cli {

void bindPropagateCommand(CommandLine& commandLine) {
    // Filled through `o` during the parse and read by the runner afterwards. The runner's shared
    // pointer keeps it alive between the two.
    auto options = std::make_shared<PropagateOptions>();
    PropagateOptions& o = *options;
    // The Command returned by add is a temporary that lives to the end of this one statement,
    // which is enough because runs() stores nothing that points to it. runs() returns void and
    // therefore ends the chain.
    commandLine
        .add("propagate",
             "Open a structure/weight file and run every record of a propagation data file through the "
             "network into a result file. With --runs above 1, a forecast of that many steps follows "
             "from the last record (each step feeds the outputs back as the newest inputs) and "
             "replaces the result file. A value that is not a number ends the data file there.")
        .texts("--structure", o.structures,
               "structure/weight file to open; given several times (or with several names), the mean of the "
               "networks' outputs is written, and a forecast feeds that mean back",
               kRequired)
        .text("--data", o.data, "propagation data file: records of as many values as the network has inputs", kRequired)
        .text("--result", o.result, "result file to write", kRequired)
        .int16("--runs", o.runs, "forecast steps after the propagation; 1 or less: none (default 1)")
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] {
            PropagateReport report;
            // On failure the Status goes back at once, and neither the note nor the report is
            // printed.
            if (Status s = runPropagate(*options, report); !s) {
                return s;
            }
            // The note goes to standard error, so a data file that ended early does not disturb
            // JSON read from standard output. The command still reports success.
            std::fputs(endedEarlyNote(report).c_str(), stderr);
            const std::string text = options->json ? propagateJson(report).dump() + "\n" : propagateText(report);
            std::fputs(text.c_str(), stdout);
            return success();
        });
}

}  // namespace quarvel::cli
