// quarvel-cli virtual: a stored network trained on a series, then moved along
// it step by step by the virtual loop, one virtual result file per step.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/number_options.h"
#include "cli/training_run.h"
#include "datafiles/structure_file.h"
#include "training/chains.h"
#include "training/virtual_loop.h"

namespace quarvel::cli {

namespace {

struct VirtualOptions {
    std::string structure;
    std::string training;
    std::int16_t observations = 0;
    float learnRate = 0.0f;
    float tolerance = 0.0f;
    std::int16_t maxCycles = kDefaultMaxCycles;
    std::int16_t steps = kDefaultVirtualRuns;
    float toleranceStep = 0.0f;
    float learnRateStep = 0.0f;
    std::string dir;  // empty: the current directory
    std::string save;
    bool json = false;
};

// "step k of V, cycle c" on standard error while the loop runs, only on a
// terminal and at most ten times a second. The loop runs on this thread and
// calls it from its hooks.
class StepProgress {
public:
    StepProgress(const AppState& state, std::int16_t steps)
        : state_(state), steps_(steps), shown_(::isatty(STDERR_FILENO) != 0) {}
    ~StepProgress() { clear(); }

    void update() {
        if (!shown_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        std::fprintf(stderr, "\r\033[Kstep %d of %d, cycle %d", state_.virtualRunNumber.load() + 1, int(steps_),
                     state_.cycleCount.load());
        std::fflush(stderr);
    }
    void clear() {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
    }

private:
    const AppState& state_;
    std::int16_t steps_;
    bool shown_;
    std::chrono::steady_clock::time_point last_{};
};

nlohmann::json stepJson(const AppState& state, const VirtualStep& step) {
    const std::int32_t m = state.network.outputCount();
    const std::int32_t last = state.predictions.count();
    nlohmann::json forecast = nlohmann::json::array();
    for (std::int32_t k = last - m + 1; k <= last; ++k) {
        forecast.push_back(floatJson(state.predictions.value(k)));
    }
    return {
        {"run", step.runNumber},
        {"file", step.fileName},
        {"cycles", step.cycles},
        {"converged", step.training == TrainingEnd::Converged},
        {"lastMaxError", floatJson(step.lastMaxError)},
        {"tolerance", floatJson(state.errorTolerance.load())},
        {"learnRate", floatJson(state.learnRate.load())},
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
    state.structureFileName = options.structure;
    state.trainingFileName = options.training;
    state.observationCount = options.observations;
    state.enteredLearnRate = options.learnRate;
    state.enteredTolerance = options.tolerance;
    state.maxCycles = options.maxCycles;
    state.virtualRuns = options.steps;
    state.toleranceStep = options.toleranceStep;
    state.learnRateStep = options.learnRateStep;

    // The structure file first, then the network's shape against the steps
    // asked for, and only then the observation count and the training file.
    if (options.steps > 0) {
        AppState probe;
        probe.structureFileName = options.structure;
        if (Status s = loadStructureFile(probe); !s) {
            return s;
        }
        if (probe.network.outputCount() > probe.network.inputCount()) {
            return Error{ErrorKind::BadShape, options.structure, 0, 0,
                         "holds a network of " + std::to_string(probe.network.inputCount()) + " inputs and " +
                             std::to_string(probe.network.outputCount()) +
                             " outputs; the virtual loop feeds the outputs back as inputs, so it needs "
                             "no more outputs than inputs",
                         kExitFailure};
        }
    }
    if (Status s = prepareOpenedNetwork(state); !s) {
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

    nlohmann::json steps = nlohmann::json::array();
    StepProgress progress(state, options.steps);
    VirtualLoopHooks hooks;
    hooks.chartSample = [&] { progress.update(); };
    hooks.stepDone = [&](const VirtualStep& step) {
        steps.push_back(stepJson(state, step));
        if (!options.json) {
            progress.clear();
            printStep(steps.back());
        }
        progress.update();
    };
    const Status looped = runVirtualLoop(state, options.dir, hooks);
    progress.clear();
    if (!looped) {
        return looped;
    }
    if (!options.save.empty()) {
        state.structureFileName = options.save;
        if (Status s = saveStructureFile(state); !s) {
            return s;
        }
    }
    const std::string folder = options.dir.empty() ? "." : options.dir;
    if (options.json) {
        nlohmann::json report = {
            {"training", firstTraining},
            {"steps", steps},
            {"virtualRunNumber", state.virtualRunNumber.load()},
            {"dir", folder},
            {"saved", options.save.empty() ? nlohmann::json(nullptr) : nlohmann::json(options.save)},
        };
        std::printf("%s\n", report.dump().c_str());
        return success();
    }
    std::printf("%zu virtual result files written to %s\n", steps.size(), folder.c_str());
    if (!options.save.empty()) {
        std::printf("network written to %s\n", options.save.c_str());
    }
    return success();
}

}  // namespace

void bindVirtualCommand(CLI::App& app, Runner& chosen) {
    auto options = std::make_shared<VirtualOptions>();
    CLI::App* sub = app.add_subcommand(
        "virtual",
        "Open a structure/weight file and train the network on a training data file, as train "
        "does; then run the virtual loop: each step slides the training window one pattern along "
        "the series, lowers the tolerance and the learning rate by their steps, retrains, and "
        "writes the forecast of the next value into virt1a.erg, virt2a.erg, ... The network "
        "needs no more outputs than inputs.");
    VirtualOptions& o = *options;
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
        "cycle limit of each training; it stops after one cycle more than this (default 4000)");
    sub->add_option_function<std::string>(
        "--steps", [&o](const std::string& v) { o.steps = parseInt16(v, "--steps"); },
        "virtual forecasts to make, numbered from 1 (default 25)");
    sub->add_option_function<std::string>(
        "--tolerance-step", [&o](const std::string& v) { o.toleranceStep = parseReal(v, "--tolerance-step"); },
        "lowers the tolerance before each step while it is above 0 and at least the step (default 0)");
    sub->add_option_function<std::string>(
        "--learn-rate-step", [&o](const std::string& v) { o.learnRateStep = parseReal(v, "--learn-rate-step"); },
        "lowers the learning rate the same way (default 0)");
    sub->add_option("--dir", o.dir, "folder for the virtual result files (default: the current directory)");
    sub->add_option("--save", o.save, "structure/weight file to write after the last step");
    sub->add_flag("--json", o.json, "print the report as one JSON object");
    sub->callback([options, &chosen] { chosen = [options] { return runVirtual(*options); }; });
}

}  // namespace quarvel::cli
