// quarvel-cli new: a new network trained from scratch, then saved.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/number_options.h"
#include "cli/training_run.h"
#include "datafiles/structure_file.h"
#include "training/chains.h"

namespace quarvel::cli {

namespace {

struct NewOptions {
    LearningEntries learning;
    std::int16_t inputs = 0;
    std::int16_t outputs = 0;
    std::vector<std::int16_t> hidden;
    std::int16_t seed = 0;
    std::string save;
    bool json = false;
};

Status runNew(const NewOptions& options) {
    AppState state;
    if (options.hidden.size() > std::size_t(kMaxHiddenLayers)) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "a network has 2 to " + std::to_string(kMaxLayers) + " layers, not " +
                         std::to_string(options.hidden.size() + 2),
                     kExitFailure};
    }
    state.entries.layerCountEntry = static_cast<std::int16_t>(options.hidden.size() + 2);
    state.entries.inputCountEntry = options.inputs;
    state.entries.outputCountEntry = options.outputs;
    std::copy(options.hidden.begin(), options.hidden.end(), state.entries.hiddenSizes.begin());
    state.entries.randomSeed = options.seed;
    enterLearningEntries(state, options.learning);
    state.files.structureFileName = options.save;

    if (Status s = prepareNewNetwork(state); !s) {
        return s;
    }
    TrainingEnd end{};
    if (Status s = trainWithProgress(state, end); !s) {
        return s;
    }
    if (Status s = saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load());
        !s) {
        return s;
    }
    printTrainingReport(state, end, options.save, options.json);
    return success();
}

}  // namespace

void bindNewCommand(CommandLine& commandLine) {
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
    command.int16("--inputs", o.inputs, "input values per pattern (without the bias unit)", kRequired)
        .int16("--outputs", o.outputs, "output units", kRequired)
        .custom(
            "--hidden", [&o](const std::string& v) { o.hidden = parseInt16List(v, "--hidden"); },
            "hidden layer sizes H1,H2,... (each counts its bias unit; at most 20 layers)", "INT,...")
        .int16("--seed", o.seed, "random seed of the initial weights", kRequired)
        .text("--save", o.save, "structure/weight file to write", kRequired)
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] { return runNew(*options); });
}

}  // namespace quarvel::cli
