// quarvel-cli new: the options of the command; cli/training_run.h does the
// work.
#include <memory>

#include "cli/command.h"
#include "cli/ensemble_run.h"
#include "cli/progress_line.h"
#include "cli/training_modes.h"

namespace quarvel::cli {

void bindNewCommand(CommandLine& commandLine) {
    // The setters refer into this object during the parse, long after this function has returned;
    // the pointer captured by the runner keeps it alive.
    auto options = std::make_shared<NewOptions>();
    NewOptions& o = *options;
    Command command =
        commandLine.add("new",
                        "Build a new network with random initial weights, train it on a training data file "
                        "and save it.\n"
                        "Layers: the input layer (inputs + a bias unit), one hidden layer per --hidden size, "
                        "and the output layer. Each hidden size counts the layer's bias unit, as the "
                        "units-per-layer dialog and the structure file do: --hidden 5 gives a bias unit and "
                        "4 logistic units.");
    bindLearningEntries(command, o.learning);
    // With --seed, o.seeds stays empty, and that alone later selects the single network.
    // exactlyOne rules out both options together and neither of them, so the runner always has one
    // clear case.
    command.int16("--inputs", o.inputs, "input values per pattern (without the bias unit)", kRequired)
        .int16("--outputs", o.outputs, "output units", kRequired)
        .custom(
            "--hidden", [&o](const std::string& v) { o.hidden = parseInt16List(v, "--hidden"); },
            "hidden layer sizes H1,H2,... (each counts its bias unit; at most 20 layers)", "INT,...")
        .int16("--seed", o.seed, "random seed of the initial weights")
        .custom(
            "--seeds", [&o](const std::string& v) { o.seeds = parseSeedRange(v); },
            "an ensemble: one network per seed A..B, each written as NAME.seedS.str for --save NAME[.str]", "A..B")
        .exactlyOne("--seed", "--seeds");
    // --jobs goes only with --seeds, so this comes after --seeds has been declared.
    bindEnsembleJobs(command, o.jobs, "train");
    command.text("--save", o.save, "structure/weight file to write", kRequired)
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] {
            const NewOptions& n = *options;
            // has_value() chooses the path: --seeds 1..4 leads to runNewEnsemble, --seed 3 to
            // runNew with trainWithProgress as its trainer. The first lambda dereferences n.seeds,
            // which is valid only when a range was given, so the flag and the order of the two
            // lambdas must stay matched.
            return runAndReport(
                n.seeds.has_value(), n.json, n.save,
                [&n](EnsembleReport& report) { return runNewEnsemble(n, *n.seeds, n.jobs, report); },
                [&n](TrainingReport& report) { return runNew(n, trainWithProgress, report); });
        });
}

}  // namespace quarvel::cli
