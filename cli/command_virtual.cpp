// quarvel-cli virtual: a stored network trained on a series, then moved along
// it step by step by the virtual loop, one virtual result file per step.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/number_options.h"
#include "cli/progress_line.h"
#include "cli/training_run.h"
#include "datafiles/structure_file.h"
#include "training/chains.h"
#include "training/virtual_loop.h"

namespace quarvel::cli {

namespace {

struct VirtualOptions {
    std::string structure;
    LearningEntries learning;
    std::int16_t steps = kDefaultVirtualRuns;
    float toleranceStep = 0.0f;
    float learnRateStep = 0.0f;
    std::string dir;  // empty: the current directory
    std::string save;
    bool json = false;
};

nlohmann::json stepJson(const AppState& state, const VirtualStep& step) {
    const std::int32_t m = state.network.outputCount();
    const std::int32_t last = state.results.predictions.count();
    nlohmann::json forecast = nlohmann::json::array();
    for (std::int32_t k = last - m + 1; k <= last; ++k) {
        forecast.push_back(floatJson(state.results.predictions.value(k)));
    }
    return {
        {"run", step.runNumber},
        {"file", step.fileName},
        {"cycles", step.cycles},
        {"converged", step.training == TrainingEnd::Converged},
        {"lastMaxError", floatJson(step.lastMaxError)},
        {"tolerance", floatJson(state.learning.errorTolerance.load())},
        {"learnRate", floatJson(state.learning.learnRate.load())},
        {"forecast", forecast},
    };
}

void printStep(const nlohmann::json& step) {
    std::printf("%s: forecast", step["file"].get<std::string>().c_str());
    for (const auto& v : step["forecast"]) {
        if (v.is_null()) {
            std::printf(" #NAN");
        } else {
            std::printf(" %f", v.get<double>());
        }
    }
    std::printf(" (%d cycles, %s)\n", step["cycles"].get<int>(),
                step["converged"].get<bool>() ? "converged" : "stopped at the cycle limit");
}

Status runVirtual(const VirtualOptions& options) {
    AppState state;
    state.files.structureFileName = options.structure;
    enterLearningEntries(state, options.learning);
    state.settings.virtualRuns = options.steps;
    state.learning.toleranceStep = options.toleranceStep;
    state.learning.learnRateStep = options.learnRateStep;

    // The network's shape is checked against the steps asked for after the
    // structure file and before the observation count and the training file.
    const auto feedsBack = [&options](const Network& net) -> Status {
        if (options.steps > 0 && net.outputCount() > net.inputCount()) {
            return Error{ErrorKind::BadShape,
                         options.structure,
                         0,
                         0,
                         "holds a network of " + std::to_string(net.inputCount()) + " inputs and " +
                             std::to_string(net.outputCount()) +
                             " outputs; the virtual loop feeds the outputs back as inputs, so it needs "
                             "no more outputs than inputs",
                         kExitFailure};
        }
        return success();
    };
    if (Status s = prepareOpenedNetwork(state, feedsBack); !s) {
        return s;
    }
    TrainingEnd end{};
    if (Status s = trainWithProgress(state, end); !s) {
        return s;
    }
    const nlohmann::json firstTraining = trainingFigures(state, end);
    if (!options.json) {
        printTrainingReport(state, end, "", false);
    }

    // Only the JSON report keeps every step's figures; the text report prints
    // each step as it ends, so that a long loop runs in constant memory.
    nlohmann::json steps = nlohmann::json::array();
    std::size_t stepCount = 0;
    Status looped;
    {
        ProgressLine progress([&state, &options] {
            return "step " + std::to_string(state.results.virtualRunNumber.load() + 1) + " of " +
                   std::to_string(options.steps) + ", cycle " + std::to_string(state.progress.cycleCount.load());
        });
        VirtualLoopHooks hooks;
        hooks.stepDone = [&](const VirtualStep& step) {
            ++stepCount;
            nlohmann::json figures = stepJson(state, step);
            if (options.json) {
                steps.push_back(std::move(figures));
            } else {
                progress.printAside([&] { printStep(figures); });
            }
        };
        looped = runVirtualLoop(state, options.dir, hooks);
    }
    if (!looped) {
        return looped;
    }
    if (!options.save.empty()) {
        state.files.structureFileName = options.save;
        if (Status s = saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load());
            !s) {
            return s;
        }
    }
    const std::string folder = options.dir.empty() ? "." : options.dir;
    if (options.json) {
        nlohmann::json report = {
            {"training", firstTraining},
            {"steps", steps},
            {"virtualRunNumber", state.results.virtualRunNumber.load()},
            {"dir", folder},
            {"saved", options.save.empty() ? nlohmann::json(nullptr) : nlohmann::json(options.save)},
        };
        std::printf("%s\n", report.dump().c_str());
        return success();
    }
    std::printf("%zu virtual result files written to %s\n", stepCount, folder.c_str());
    if (!options.save.empty()) {
        std::printf("network written to %s\n", options.save.c_str());
    }
    return success();
}

}  // namespace

void bindVirtualCommand(CommandLine& commandLine) {
    auto options = std::make_shared<VirtualOptions>();
    VirtualOptions& o = *options;
    Command command =
        commandLine.add("virtual",
                        "Open a structure/weight file and train the network on a training data file, as train "
                        "does; then run the virtual loop: each step slides the training window one pattern along "
                        "the series, lowers the tolerance and the learning rate by their steps, retrains, and "
                        "writes the forecast of the next value into virt1a.erg, virt2a.erg, ... The network "
                        "needs no more outputs than inputs.");
    command.text("--structure", o.structure, "structure/weight file to open", kRequired);
    bindLearningEntries(command, o.learning);
    command.int16("--steps", o.steps, "virtual forecasts to make, numbered from 1 (default 25)")
        .real("--tolerance-step", o.toleranceStep,
              "lowers the tolerance before each step while it is above 0 and at least the step (default 0)")
        .real("--learn-rate-step", o.learnRateStep, "lowers the learning rate the same way (default 0)")
        .text("--dir", o.dir, "folder for the virtual result files (default: the current directory)")
        .text("--save", o.save, "structure/weight file to write after the last step")
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] { return runVirtual(*options); });
}

}  // namespace quarvel::cli
