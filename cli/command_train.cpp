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
    LearningEntries learning;
    std::string save;
    bool json = false;
};

Status runTrain(const TrainOptions& options) {
    AppState state;
    state.structureFileName = options.structure;
    enterLearningEntries(state, options.learning);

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
    bindLearningEntries(*sub, o.learning);
    sub->add_option("--save", o.save, "structure/weight file to write")->required();
    sub->add_flag("--json", o.json, "print the report as one JSON object");
    sub->callback([options, &chosen] { chosen = [options] { return runTrain(*options); }; });
}

}  // namespace quarvel::cli
