// What the training commands share: training with progress on a terminal,
// saving the network, and the report of the run.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "cli/report_format.h"
#include "engine/app_state.h"
#include "engine/defaults.h"
#include "engine/status.h"
#include "training/training_cycles.h"

namespace quarvel::cli {

// The entries every training command takes.
struct LearningEntries {
    std::string training;
    std::int16_t observations = 0;
    float learnRate = 0.0f;
    float tolerance = 0.0f;
    std::int16_t maxCycles = kDefaultMaxCycles;
};

// Declares --training, --observations, --learn-rate, --tolerance and
// --max-cycles, all but the last required.
void bindLearningEntries(Command& command, LearningEntries& entries);

// Puts the entries into the state, as the dialogs do.
void enterLearningEntries(AppState& state, const LearningEntries& entries);

// Runs runTrainingCycles on `state`, showing the cycle and the largest error
// on a terminal while it runs.
Status trainWithProgress(AppState& state, TrainingEnd& end);

// The figures of the run just ended, for the report.
nlohmann::json trainingFigures(const AppState& state, TrainingEnd end);

// Prints the report of a training run (and of the saved file, when `saved`
// is not empty) on standard output: a few lines, or one JSON object.
void printTrainingReport(const AppState& state, TrainingEnd end, const std::string& saved, bool json);

}  // namespace quarvel::cli
