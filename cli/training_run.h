// What the training commands share: training with progress on a terminal,
// saving the network, and the report of the run.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app_state.h"
#include "engine/status.h"
#include "training/training_cycles.h"

namespace quarvel::cli {

// JSON number of a float: the shortest text that reads back to the same
// float; null for a value that is not finite (JSON has no such numbers).
nlohmann::json floatJson(float value);

// Runs runTrainingCycles on `state`. While it runs, and only when standard
// error is a terminal, shows the cycle and the largest error there, at most
// ten times a second, and `prefix` before them.
Status trainWithProgress(AppState& state, TrainingEnd& end, const std::string& prefix = "");

// The figures of the run just ended, for the report.
nlohmann::json trainingFigures(const AppState& state, TrainingEnd end);

// Prints the report of a training run (and of the saved file, when `saved`
// is not empty) on standard output: a few lines, or one JSON object.
void printTrainingReport(const AppState& state, TrainingEnd end, const std::string& saved, bool json);

}  // namespace quarvel::cli
