// quarvel-cli train: the options of the command, and what every training
// command shares: the learning entries, --jobs, and the run of new and train
// with its report; cli/training_run.h does the work.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/ensemble_run.h"
#include "cli/progress_line.h"
#include "cli/training_modes.h"

namespace quarvel::cli {

// Binds the entries that train and virtual have in common, so both accept the same names and help.
// The command keeps references into `entries`, which must therefore outlive parsing; the callers
// pass a member of their shared options object.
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
    // Adds the penalty and holdout options to the same entries, so a caller of this function must
    // not bind them a second time.
    bindTrainingModes(command, entries);
}

// Both penalty options assign e.penalty, so without the excludes rule the one parsed last would
// silently win. By the formulas in the help, decay with eta 0.5, L 0.01 and w 2 takes 0.01 off the
// weight. Elimination with W0 = 1 has the factor 2/4 = 0.5 at w = 1 but only 20/10201, about
// 0.002, at w = 10, so large weights are nearly left alone. The check interval and the patience
// describe the holdout checks, hence their dependence on --holdout.
void bindTrainingModes(Command& command, LearningEntries& e) {
    command
        .custom(
            "--weight-decay", [&e](const std::string& v) { e.penalty = parseWeightDecay(v); },
            "each update of a weight that is not a bias weight also takes eta*L*w off it (L >= 0; default: off)", "L")
        .custom(
            "--weight-elimination", [&e](const std::string& v) { e.penalty = parseWeightElimination(v); },
            "each update also takes eta*L*(2w/W0^2)/(1+(w/W0)^2)^2 off every weight but the bias weights "
            "(L >= 0, W0 > 0; default: off)",
            "L,W0")
        .excludes("--weight-decay", "--weight-elimination")
        .custom(
            "--holdout", [&e](const std::string& v) { e.holdout.windows = parseAtLeastOne(v, "--holdout"); },
            "the last K training windows take no part in the updates; the weights of the check with the lowest "
            "mean squared error on them are kept (K >= 1, fewer than the windows; default: off)",
            "K")
        .custom(
            "--check-every", [&e](const std::string& v) { e.holdout.checkEvery = parseAtLeastOne(v, "--check-every"); },
            "with --holdout: cycles between two checks (default 10)", "C")
        .custom(
            "--patience", [&e](const std::string& v) { e.holdout.patience = parseAtLeastOne(v, "--patience"); },
            "with --holdout: the run stops after P checks without improvement (default 20)", "P")
        .needs("--check-every", "--holdout")
        .needs("--patience", "--holdout");
}

// `work` is a verb set into the help text: "train" gives "threads that train the networks". The
// needs rule names --seeds, which this function does not bind; the caller does that itself. `jobs`
// is captured by reference and must outlive parsing.
void bindEnsembleJobs(Command& command, std::int32_t& jobs, const std::string& work) {
    command
        .custom(
            "--jobs", [&jobs](const std::string& v) { jobs = parseAtLeastOne(v, "--jobs"); },
            "with --seeds: threads that " + work +
                " the networks (default: the machine's cores); the files are the same whatever it is",
            "J")
        .needs("--jobs", "--seeds");
}

// Calls exactly one of the two runners, chosen by `ensemble`, and prints its report only if it
// succeeded. `saved` serves the single network alone, since each ensemble member carries its own
// file name.
Status runAndReport(bool ensemble, bool json, const std::string& saved,
                    const std::function<Status(EnsembleReport&)>& runEnsemble,
                    const std::function<Status(TrainingReport&)>& runOne) {
    if (ensemble) {
        EnsembleReport report;
        if (Status s = runEnsemble(report); !s) {
            return s;
        }
        // The strings behind both c_str() calls are temporaries that live until the end of this
        // statement. Storing the pointer in a variable first would leave it dangling.
        std::fputs(json ? (ensembleJson(report).dump() + "\n").c_str() : ensembleText(report).c_str(), stdout);
        return success();
    }
    TrainingReport report;
    if (Status s = runOne(report); !s) {
        return s;
    }
    // The choice between JSON and text is made inside trainingReportText here, unlike in the
    // ensemble branch.
    std::fputs(trainingReportText(report, saved, json).c_str(), stdout);
    return success();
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
        .custom(
            "--seeds", [&o](const std::string& v) { o.seeds = parseSeedRange(v); },
            "an ensemble: for every seed S in A..B, NAME.seedS.str of --structure NAME[.str] is trained and "
            "written as NAME.seedS.str of --save NAME[.str]",
            "A..B");
    bindEnsembleJobs(command, o.jobs, "train");
    command.flag("--json", o.json, "print the report as one JSON object").runs([options] {
        // The two runners borrow `t` by reference, which holds because runAndReport calls them
        // before it returns. *t.seeds is read only in the ensemble runner, which is reached only
        // when has_value() was true.
        const TrainOptions& t = *options;
        return runAndReport(
            t.seeds.has_value(), t.json, t.save,
            [&t](EnsembleReport& report) { return runTrainEnsemble(t, *t.seeds, t.jobs, report); },
            [&t](TrainingReport& report) { return runTrain(t, trainWithProgress, report); });
    });
}

}  // namespace quarvel::cli
