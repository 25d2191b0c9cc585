#include "cli/training_run.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/progress_line.h"

namespace quarvel::cli {

nlohmann::json floatJson(float value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // The shortest float text read as a double is the double that prints as
    // that same text, so the JSON writer reproduces it.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

namespace {

const char* endText(TrainingEnd end) {
    switch (end) {
        case TrainingEnd::Converged:
            return "converged";
        case TrainingEnd::CycleLimit:
            return "stopped at the cycle limit";
        case TrainingEnd::Stopped:
            return "stopped";
    }
    return "";
}

}  // namespace

Status trainWithProgress(AppState& state, TrainingEnd& end) {
    ProgressLine progress([&state] {
        char text[96];
        std::snprintf(text, sizeof text, "cycle %d, largest error %g", state.progress.cycleCount.load(),
                      double(state.progress.lastMaxError.load()));
        return std::string(text);
    });
    return runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                             state.files.trainingFileName, {}, &end);
}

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

void enterLearningEntries(AppState& state, const LearningEntries& entries) {
    state.files.trainingFileName = entries.training;
    state.entries.observationCount = entries.observations;
    state.learning.enteredLearnRate = entries.learnRate;
    state.learning.enteredTolerance = entries.tolerance;
    state.learning.maxCycles = entries.maxCycles;
}

nlohmann::json trainingFigures(const AppState& state, TrainingEnd end) {
    return {
        {"cycles", state.progress.cycleCount.load()},
        {"converged", end == TrainingEnd::Converged},
        {"lastMaxError", floatJson(state.progress.lastMaxError.load())},
        {"maxError", floatJson(state.progress.maxError.load())},
        {"learnRate", floatJson(state.learning.learnRate.load())},
        {"tolerance", floatJson(state.learning.errorTolerance.load())},
    };
}

void printTrainingReport(const AppState& state, TrainingEnd end, const std::string& saved, bool json) {
    if (json) {
        nlohmann::json report = trainingFigures(state, end);
        report["saved"] = saved.empty() ? nlohmann::json(nullptr) : nlohmann::json(saved);
        std::printf("%s\n", report.dump().c_str());
        return;
    }
    std::printf("trained %d cycles: %s (cycle limit %d)\n", state.progress.cycleCount.load(), endText(end),
                int(state.learning.maxCycles.load()));
    std::printf("largest error in the last cycle: %g\n", double(state.progress.lastMaxError.load()));
    if (!saved.empty()) {
        std::printf("network written to %s\n", saved.c_str());
    }
}

}  // namespace quarvel::cli
