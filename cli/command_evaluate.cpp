// quarvel-cli evaluate: the options of the command; cli/evaluate.h does the
// work.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/evaluate.h"

namespace quarvel::cli {

namespace {

// What the command line fills before the run puts it together.
struct EvaluateEntries {
    // Most setters write straight into this one. The seeds and learning values wait in the fields
    // below until run() copies them into its model.
    EvaluateOptions options;
    LearningEntries learning;  // the step size, tolerance, cycle limit and modes
    // Read only when `seeds` is empty. The 0 never stands for a missing option, because exactlyOne
    // refuses a command line with neither --seed nor --seeds.
    std::int16_t seed = 0;
    // Empty means that --seed was given, so no extra flag is needed to tell the two apart.
    std::optional<SeedRange> seeds;
};

// Works on a copy of the options, so the shared entries stay as the command line filled them. A
// failure returns before any output is written.
Status run(const EvaluateEntries& e) {
    EvaluateOptions o = e.options;
    ModelSettings& m = o.model;
    // One seed becomes a range with equal ends: --seed 7 gives first 7 and last 7, while --seeds
    // 1..8 gives 1 and 8. The evaluation thus gets a single form for both cases.
    m.firstSeed = e.seeds ? e.seeds->first : e.seed;
    m.lastSeed = e.seeds ? e.seeds->last : e.seed;
    // The learning values are copied one by one. A field added to LearningEntries has no effect on
    // this command until it is copied here too.
    m.learnRate = e.learning.learnRate;
    m.tolerance = e.learning.tolerance;
    m.maxCycles = e.learning.maxCycles;
    m.penalty = e.learning.penalty;
    m.holdout = e.learning.holdout;
    EvaluateReport report;
    if (Status s = runEvaluate(o, report); !s) {
        return s;
    }
    // The notice about an undrawn plot goes to standard error, apart from the report. It does not
    // change the result, which is still success.
    reportSkippedPlot(o.plot, report.plot);
    const std::string text = o.json ? evaluateJson(report).dump() + "\n" : evaluateText(report);
    std::fputs(text.c_str(), stdout);
    return success();
}

// The series and its spans.
void bindSeriesOptions(Command& command, EvaluateOptions& o) {
    // --train goes through custom, which has no parameter for a required option, so required()
    // marks it afterwards and must follow the declaration. Each --test appends one span in the
    // order given: --test 10:20 --test 21:30 leaves two entries in o.tests. Without --test nothing
    // is appended.
    command.text("--input", o.input, "the series: one value a line, or a CSV file with --column", kRequired)
        .custom(
            "--column", [&o](const std::string& v) { o.column = parseInt32(v, "--column"); },
            "read column K (from 1) of a CSV file with a header line", "INT")
        .custom(
            "--year-column", [&o](const std::string& v) { o.yearColumn = parseInt32(v, "--year-column"); },
            "the CSV column of the years (increasing); the spans are then given in years", "INT")
        .int16("--inputs", o.inputs, "values before each target that are its inputs (n)", kRequired)
        .int16("--outputs", o.outputs, "targets per window; evaluate forecasts one step ahead: 1 (default)")
        .custom(
            "--train", [&o](const std::string& v) { o.train = parseSpanEntry(v, "--train"); },
            "the training span: targets FIRST:LAST (positions from 1, or years), both included", "FIRST:LAST")
        .required("--train")
        .repeated(
            "--test", [&o](const std::string& v) { o.tests.push_back(parseSpanEntry(v, "--test")); },
            "a test span after the training span; may be given several times", "FIRST:LAST");
}

// The network, its seeds and its training.
void bindNetworkOptions(Command& command, EvaluateEntries& e) {
    // The hidden sizes go directly into the model, but the seeds, step size, tolerance and cycle
    // limit go into the entries and reach the model in run(). The form of exactlyOne without a
    // bool is enough here, since e.seeds itself shows which option was given.
    EvaluateOptions& o = e.options;
    command
        .custom(
            "--hidden", [&o](const std::string& v) { o.model.hidden = parseInt16List(v, "--hidden"); },
            "hidden layer sizes H1,H2,... (each counts its bias unit: --hidden 9 is a bias unit and 8 logistic "
            "units)",
            "INT,...")
        .int16("--seed", e.seed, "random seed of the initial weights")
        .custom(
            "--seeds", [&e](const std::string& v) { e.seeds = parseSeedRange(v); },
            "an ensemble: one network per seed A..B; the forecast is the mean of their outputs", "A..B")
        .exactlyOne("--seed", "--seeds")
        .real("--learn-rate", e.learning.learnRate, "step size of the weight update", kRequired)
        .real("--tolerance", e.learning.tolerance, "tolerance on each output error", kRequired)
        .int16("--max-cycles", e.learning.maxCycles,
               "cycle limit of a training; it stops after one cycle more than this (default 4000)");
}

}  // namespace

void bindEvaluateCommand(CommandLine& commandLine) {
    // `e` and `o` are references into this shared object, and the setters write through them
    // during the parse. The runner's copy of the pointer keeps it alive after this function
    // returns.
    auto entries = std::make_shared<EvaluateEntries>();
    EvaluateEntries& e = *entries;
    EvaluateOptions& o = e.options;
    Command command = commandLine.add(
        "evaluate",
        "Train a network on the windows of a training span of a series and judge its one-step-ahead forecasts "
        "over that span and each test span, beside persistence and a linear AR(n) fitted by least squares on "
        "the training windows: per span n, MSE, ARV against the variance of all values the run uses (from the "
        "first training window's first input to the last test target), ARV against the span's own variance, "
        "and MAE, in the series' units. By default the range of all values the run uses is mapped to "
        "0.1..0.9, as series maps its input: the test values' range is then known to the scaling. The values "
        "are those series writes, so the network's figures equal those of series, new, propagate and "
        "compare.");
    bindSeriesOptions(command, o);
    bindNetworkOptions(command, e);
    // Only the modes are declared here, not bindLearningEntries, which would also demand
    // --training and --observations. It would declare --learn-rate, --tolerance and --max-cycles a
    // second time as well, and CLI11 refuses a name that is already taken.
    bindTrainingModes(command, e.learning);
    command
        .custom(
            "--jobs", [&o](const std::string& v) { o.jobs = parseAtLeastOne(v, "--jobs"); },
            "threads for ensembles and the --select grid (default: the machine's cores); the figures are the "
            "same whatever it is",
            "J")
        .custom(
            "--scale",
            [&o](const std::string& v) {
                // The comparison is exact, so "Train" is refused too. The UsageError ends as an
                // ordinary usage error with exit status 2, like a badly formed number.
                if (v != "train" && v != "all") {
                    throw UsageError("--scale takes all or train, not " + v);
                }
                // After the check above only two texts are left: "train" gives true and "all"
                // gives false.
                o.scaleTrain = v == "train";
            },
            "all (the default): the range of all values the run uses, test spans included, mapped to 0.1..0.9; "
            "train: the training windows' range (test values beyond it may exceed what a logistic output "
            "reaches; the report says how many)",
            "all|train")
        .flag("--select", o.select,
              "choose the hidden size (3, 5, 9), the weight elimination L (0, 1e-4, 1e-3 with W0 = 1) and one "
              "network or 8 seeds by rolling-origin scores inside the training span (the last three blocks of "
              "10 % of its windows, each forecast by networks trained on the windows before it); the test "
              "spans are not looked at before the choice (only the default scaling knows their range; "
              "--scale train keeps that out too), and the winner is then trained on all training windows");
    // This declares --plot, so it has to come before the needs() call below, which looks that
    // option up by name.
    bindPlotOptions(command, o.plot,
                    "draw the observed series and the network's and persistence forecasts over the test spans, "
                    "with each span's ARV in the title, to FILE.png or FILE.svg");
    // --plot-from without --plot is a usage error. The runner captures the shared pointer, not the
    // references, because it runs after this function has ended.
    command
        .custom(
            "--plot-from", [&o](const std::string& v) { o.plotFrom = parseInt32(v, "--plot-from"); },
            "the first target (a position, or a year of --year-column) the plot shows, at or before the first "
            "test span (default: the first value the run uses)",
            "FIRST")
        .needs("--plot-from", "--plot")
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([entries] { return run(*entries); });
}

}  // namespace quarvel::cli
