// quarvel-cli train: a stored network trained further, then saved.
#include <CLI/CLI.hpp>

#include <memory>

#include "cli/command.h"
#include "cli/number_options.h"
#include "cli/training_run.h"
#include "datafiles/structure_file.h"
#include "training/chains.h"

namespace quarvel::cli {

namespace {

struct TrainOptions {
    std::string structure;
    std::string training;
    std::int16_t observations = 0;
    float learnRate = 0.0f;
    float tolerance = 0.0f;
    std::int16_t maxCycles = kDefaultMaxCycles;
    std::string save;
    bool json = false;
};

Status runTrain(const TrainOptions& options) {
    AppState state;
    state.structureFileName = options.structure;
    state.trainingFileName = options.training;
    state.observationCount = options.observations;
    state.enteredLearnRate = options.learnRate;
    state.enteredTolerance = options.tolerance;
    state.maxCycles = options.maxCycles;

    if (Status s = prepareOpenedNetwork(state); !s) {
        return s;
    }
    TrainingEnd end{};
    if (Status s = trainWithProgress(state, end); !s) {
        return s;
    }
    state.structureFileName = options.save;
    if (Status s = saveStructureFile(state); !s) {
        return s;
    }
    printTrainingReport(state, end, options.save, options.json);
    return success();
}

}  // namespace

void bindTrainCommand(CLI::App& app, Runner& chosen) {
    auto options = std::make_shared<TrainOptions>();
    CLI::App* sub = app.add_subcommand(
        "train", "Open a structure/weight file, train the network further on a training data file "
                 "and save it. The entered learning values replace the file's.");
    TrainOptions& o = *options;
    sub->add_option("--structure", o.structure, "structure/weight file to open")->required();
    sub->add_option("--training", o.training, "training data file")->required();
    sub->add_option_function<std::string>(
           "--observations", [&o](const std::string& v) { o.observations = parseInt16(v, "--observations"); },
           "number of observations (patterns) in the training data file")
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
    sub->callback([options, &chosen] { chosen = [options] { return runTrain(*options); }; });
}

}  // namespace quarvel::cli
