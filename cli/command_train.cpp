// quarvel-cli train: a stored network trained further, then saved.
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
    state.files.structureFileName = options.structure;
    enterLearningEntries(state, options.learning);

    if (Status s = prepareOpenedNetwork(state); !s) {
        return s;
    }
    TrainingEnd end{};
    if (Status s = trainWithProgress(state, end); !s) {
        return s;
    }
    state.files.structureFileName = options.save;
    if (Status s = saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load());
        !s) {
        return s;
    }
    printTrainingReport(state, end, options.save, options.json);
    return success();
}

}  // namespace

void bindTrainCommand(CommandLine& commandLine) {
    auto options = std::make_shared<TrainOptions>();
    TrainOptions& o = *options;
    Command command = commandLine.add("train",
                                      "Open a structure/weight file, train the network further on a training data file "
                                      "and save it. The entered learning values replace the file's.");
    command.text("--structure", o.structure, "structure/weight file to open", kRequired);
    bindLearningEntries(command, o.learning);
    command.text("--save", o.save, "structure/weight file to write", kRequired)
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] { return runTrain(*options); });
}

}  // namespace quarvel::cli
