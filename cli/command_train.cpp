// quarvel-cli train: the options of the command, and the learning entries
// that every training command takes; cli/training_run.h does the work.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/progress_line.h"

namespace quarvel::cli {

void bindLearningEntries(Command& command, LearningEntries& entries) {
    command.text("--training", entries.training, "training data file", kRequired)
        .int16("--observations", entries.observations, "number of observations (patterns) in the training data file",
               kRequired)
        .real("--learn-rate", entries.learnRate, "step size of the weight update (the dialogs label it \"Error\")",
              kRequired)
        .real("--tolerance", entries.tolerance,
              "tolerance on each output error (the dialogs label it \"Learningrate\")", kRequired)
        .int16("--max-cycles", entries.maxCycles,
               "cycle limit of a training; it stops after one cycle more than this (default 4000)");
}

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
        .runs([options] {
            TrainingReport report;
            if (Status s = runTrain(*options, trainWithProgress, report); !s) {
                return s;
            }
            std::fputs(trainingReportText(report, options->save, options->json).c_str(), stdout);
            return success();
        });
}

}  // namespace quarvel::cli
