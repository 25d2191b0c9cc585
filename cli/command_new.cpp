// quarvel-cli new: a new network trained from scratch, then saved.
#include <CLI/CLI.hpp>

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
    std::string training;
    std::int16_t observations = 0;
    std::int16_t inputs = 0;
    std::int16_t outputs = 0;
    std::vector<std::int16_t> hidden;
    std::int16_t seed = 0;
    float learnRate = 0.0f;
    float tolerance = 0.0f;
    std::int16_t maxCycles = kDefaultMaxCycles;
    std::string save;
    bool json = false;
};

Status runNew(const NewOptions& options) {
    AppState state;
    if (options.hidden.size() > std::size_t(kMaxHiddenLayers)) {
        return Error{ErrorKind::BadShape, "", 0, 0,
                     "a network has 2 to " + std::to_string(kMaxLayers) + " layers, not " +
                         std::to_string(options.hidden.size() + 2),
                     kExitFailure};
    }
    state.layerCountEntry = static_cast<std::int16_t>(options.hidden.size() + 2);
    state.inputCountEntry = options.inputs;
    state.outputCountEntry = options.outputs;
    std::copy(options.hidden.begin(), options.hidden.end(), state.hiddenSizes.begin());
    state.randomSeed = options.seed;
    state.observationCount = options.observations;
    state.enteredLearnRate = options.learnRate;
    state.enteredTolerance = options.tolerance;
    state.maxCycles = options.maxCycles;
    state.trainingFileName = options.training;
    state.structureFileName = options.save;

    if (Status s = prepareNewNetwork(state); !s) {
        return s;
    }
    TrainingEnd end{};
    if (Status s = trainWithProgress(state, end); !s) {
        return s;
    }
    if (Status s = saveStructureFile(state); !s) {
        return s;
    }
    printTrainingReport(state, end, options.save, options.json);
    return success();
}

}  // namespace

void bindNewCommand(CLI::App& app, Runner& chosen) {
    auto options = std::make_shared<NewOptions>();
    CLI::App* sub = app.add_subcommand(
        "new",
        "Build a new network with random initial weights, train it on a training data file "
        "and save it.\n"
        "Layers: the input layer (inputs + a bias unit), one hidden layer per --hidden size, "
        "and the output layer. Each hidden size counts the layer's bias unit, as the "
        "units-per-layer dialog and the structure file do: --hidden 5 gives a bias unit and "
        "4 logistic units.");
    NewOptions& o = *options;
    sub->add_option("--training", o.training, "training data file")->required();
    sub->add_option_function<std::string>(
           "--observations", [&o](const std::string& v) { o.observations = parseInt16(v, "--observations"); },
           "number of observations (patterns) in the training data file")
        ->required();
    sub->add_option_function<std::string>(
           "--inputs", [&o](const std::string& v) { o.inputs = parseInt16(v, "--inputs"); },
           "input values per pattern (without the bias unit)")
        ->required();
    sub->add_option_function<std::string>(
           "--outputs", [&o](const std::string& v) { o.outputs = parseInt16(v, "--outputs"); },
           "output units")
        ->required();
    sub->add_option_function<std::string>(
        "--hidden", [&o](const std::string& v) { o.hidden = parseInt16List(v, "--hidden"); },
        "hidden layer sizes H1,H2,... (each counts its bias unit; at most 20 layers)");
    sub->add_option_function<std::string>(
           "--seed", [&o](const std::string& v) { o.seed = parseInt16(v, "--seed"); },
           "random seed of the initial weights")
        ->required();
    sub->add_option_function<std::string>(
           "--learn-rate", [&o](const std::string& v) { o.learnRate = parseReal(v, "--learn-rate"); },
           "step size of the weight update (the dialogs label it \"Error\")")
        ->required();
    sub->add_option_function<std::string>(
           "--tolerance", [&o](const std::string& v) { o.tolerance = parseReal(v, "--tolerance"); },
           "tolerance on each output error (the dialogs label it \"Learningrate\")")
        ->required();
    sub->add_option_function<std::string>(
        "--max-cycles", [&o](const std::string& v) { o.maxCycles = parseInt16(v, "--max-cycles"); },
        "cycle limit; training stops after one cycle more than this (default 4000)");
    sub->add_option("--save", o.save, "structure/weight file to write")->required();
    sub->add_flag("--json", o.json, "print the report as one JSON object");
    sub->callback([options, &chosen] { chosen = [options] { return runNew(*options); }; });
}

}  // namespace quarvel::cli
