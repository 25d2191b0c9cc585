// quarvel-cli virtual: the options of the command, and the progress and
// report on the terminal; cli/virtual_run.h does the work.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/progress_line.h"
#include "cli/training_modes.h"
#include "cli/virtual_ensemble.h"
#include "cli/virtual_run.h"

namespace quarvel::cli {

namespace {

// Runs the loop for one network and ties its events to the terminal through hooks. `progress`
// points to the live progress line while the loop runs and is null before and after, so stepDone
// may be called only from inside aroundLoop.
Status runVirtualCommand(const VirtualOptions& options) {
    ProgressLine* progress = nullptr;
    VirtualHooks hooks;
    hooks.train = trainWithProgress;
    // With --json these two hooks stay unset, so their text cannot mix with the JSON object on
    // stdout.
    if (!options.json) {
        hooks.trained = [](const TrainingReport& r) {
            std::fputs(trainingText(r, "").c_str(), stdout);
        };
        // Captures the pointer variable by reference because the line does not exist yet;
        // aroundLoop fills it in later. printAside is given the printing as a function so that the
        // step report and the progress line share the terminal.
        hooks.stepDone = [&progress](const VirtualStepReport& step) {
            progress->printAside([&] { std::fputs(virtualStepText(step).c_str(), stdout); });
        };
    }
    hooks.aroundLoop = [&](const AppState& state, const std::function<Status()>& loop) {
        // Reads the counters with load() each time the label is built. A run number of 0 with 25
        // steps shows as "step 1 of 25".
        ProgressLine line([&state, &options] {
            return "step " + std::to_string(state.results.virtualRunNumber.load() + 1) + " of " +
                   std::to_string(options.steps) + ", cycle " + std::to_string(state.progress.cycleCount.load());
        });
        progress = &line;
        Status s = loop();
        // Cleared before `line` is destroyed at the end of this scope, so the pointer never refers
        // to a dead object.
        progress = nullptr;
        return s;
    };
    VirtualReport report;
    if (Status s = runVirtual(options, hooks, report); !s) {
        return s;
    }
    const std::string text = options.json ? virtualJson(report).dump() + "\n" : virtualText(report);
    std::fputs(text.c_str(), stdout);
    return success();
}

// Has no progress line: only the members' training and each finished step are reported. Reads
// *options.seeds unchecked, so it must be called only when seeds were given, as the run function
// of the command does.
Status runVirtualEnsembleCommand(const VirtualOptions& options) {
    VirtualEnsembleHooks hooks;
    if (!options.json) {
        hooks.trained = [](const std::vector<VirtualMember>& members) {
            std::fputs(virtualMembersText(members).c_str(), stdout);
        };
        hooks.stepDone = [](const VirtualEnsembleStepReport& step) {
            std::fputs(virtualEnsembleStepText(step).c_str(), stdout);
            // Shows each step as soon as it is done, even when stdout is a pipe or a file and
            // would otherwise be buffered.
            std::fflush(stdout);
        };
    }
    VirtualEnsembleReport report;
    if (Status s = runVirtualEnsemble(options, *options.seeds, options.jobs, hooks, report); !s) {
        return s;
    }
    const std::string text = options.json ? virtualEnsembleJson(report).dump() + "\n" : virtualEnsembleText(report);
    std::fputs(text.c_str(), stdout);
    return success();
}

}  // namespace

// Binds the same learning entries as train, then the options of the loop. One shared
// VirtualOptions serves both the single and the ensemble run.
void bindVirtualCommand(CommandLine& commandLine) {
    auto options = std::make_shared<VirtualOptions>();
    VirtualOptions& o = *options;
    Command command =
        commandLine.add("virtual",
                        "Open a structure/weight file and train the network on a training data file, as train "
                        "does; then run the virtual loop: each step slides the training window one pattern along "
                        "the series, lowers the tolerance and the learning rate by their steps, retrains, and "
                        "writes the forecast of the next value into virt1a.erg, virt2a.erg, ... The network "
                        "needs no more outputs than inputs. --holdout applies to the first training; every step "
                        "retrains with the weight penalty, if one is given, and without held-out stopping.");
    command.text("--structure", o.structure, "structure/weight file to open", kRequired);
    bindLearningEntries(command, o.learning);
    // By the rule in the help, a tolerance of 0.1 with a step of 0.03 goes to 0.07, 0.04 and 0.01
    // and then stays there, because 0.01 is less than the step. The learning rate follows the same
    // rule with its own step.
    command.int16("--steps", o.steps, "virtual forecasts to make, numbered from 1 (default 25)")
        .real("--tolerance-step", o.toleranceStep,
              "lowers the tolerance before each step while it is above 0 and at least the step (default 0)")
        .real("--learn-rate-step", o.learnRateStep, "lowers the learning rate the same way (default 0)")
        .text("--dir", o.dir, "folder for the virtual result files (default: the current directory)")
        .text("--save", o.save, "structure/weight file to write after the last step")
        .custom(
            "--seeds", [&o](const std::string& v) { o.seeds = parseSeedRange(v); },
            "an ensemble: for every seed S in A..B, NAME.seedS.str of --structure NAME[.str] is trained and runs "
            "the virtual loop of its own (its own window and retraining); each step's file holds the mean of "
            "their forecasts and of their forecast inputs; --save NAME[.str] writes each as NAME.seedS.str",
            "A..B");
    bindEnsembleJobs(command, o.jobs, "run");
    command.flag("--json", o.json, "print the report as one JSON object").runs([options] {
        // The presence of --seeds alone decides between the two; a range holding a single seed
        // still runs as an ensemble.
        return options->seeds ? runVirtualEnsembleCommand(*options) : runVirtualCommand(*options);
    });
}

}  // namespace quarvel::cli
