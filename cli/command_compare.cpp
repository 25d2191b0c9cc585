// quarvel-cli compare: the options of the command; cli/compare.h does the
// work.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/compare.h"

namespace quarvel::cli {

void bindCompareCommand(CommandLine& commandLine) {
    // The setters below keep plain references into this object and write through them during the
    // parse, after this function has returned. The copy of the pointer captured by the runner
    // keeps the object alive until then, and as long as the command line holds the runner.
    auto options = std::make_shared<CompareOptions>();
    CompareOptions& o = *options;
    Command command =
        commandLine.add("compare",
                        "Line forecasts up with the observed values of a real results file and print a table and "
                        "the error figures (MSE, RMSE, MAE, largest absolute error, and MSE divided by the "
                        "variance of the observed values), beside those of the persistence forecast that "
                        "forecasts each value by the one before. A propagation result's record k and virtual "
                        "file k go with observed value k; in a forecast result, the origin's own forecast goes "
                        "with value 1 and step k with value k + 1.");
    // exactlyOne looks both options up by name, so it has to follow their declarations. It sets
    // fromVirtualFiles once the options are parsed: true for --virtual-dir, false for --result.
    command.text("--real", o.real, "real results file: the observed values", kRequired)
        .text("--result", o.result, "result file of propagate (either layout)")
        .text("--virtual-dir", o.virtualDir, "folder of virt1a.erg, virt2a.erg, ...")
        .exactlyOne("--result", "--virtual-dir", o.fromVirtualFiles)
        .custom(
            "--scale", [&o](const std::string& v) { o.scale = parseScale(v, "--scale"); },
            "MIN,MAX that series --scale printed: also show everything in the series' own units", "MIN,MAX");
    bindPlotOptions(command, o.plot,
                    "draw the observed values, the forecasts and the persistence forecast over their indices "
                    "(in the series' units with --scale), with the NMSE as the ARV in the title, to FILE.png or "
                    "FILE.svg");
    command.flag("--json", o.json, "print the report as one JSON object").runs([options] {
        CompareReport report;
        // A failed comparison returns its Status before anything is printed, so no partial report
        // appears.
        if (Status s = runCompare(*options, report); !s) {
            return s;
        }
        // Notes go to standard error, which leaves standard output to the report alone, so that
        // --json output can be piped to a parser.
        std::fputs(leftOverNote(report).c_str(), stderr);
        reportSkippedPlot(options->plot, report.plot);
        // The JSON text gets its final newline here, while compareText's string is printed as it
        // comes.
        const std::string text = options->json ? compareJson(report).dump() + "\n" : compareText(report);
        std::fputs(text.c_str(), stdout);
        return success();
    });
}

}  // namespace quarvel::cli
