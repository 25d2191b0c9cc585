// The reports of the training commands (new, train, virtual): the figures of
// a training run and of each step of the virtual loop, as plain values taken
// from the state when the run has ended, in JSON and as lines for a person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/weight_penalty.h"
#include "training/holdout.h"
#include "training/training_cycles.h"

namespace quarvel::cli {

struct TrainingReport {
    std::int32_t cycles = 0;
    TrainingEnd end = TrainingEnd::Converged;
    std::int32_t maxCycles = 0;
    float lastMaxError = 0, maxError = 0;
    float learnRate = 0, tolerance = 0;
    WeightPenalty penalty;       // none: the plain update
    HoldoutOptions holdoutUsed;  // windows 0: no held-out stopping
    HoldoutOutcome holdout;
};

// "converged", "stopped at the cycle limit" or "stopped".
const char* trainingEndText(TrainingEnd end);

// "cycles", "converged", "lastMaxError", "maxError", "learnRate", "tolerance",
// and "penalty" and "holdout" when those modes were on.
nlohmann::json trainingJson(const TrainingReport& report);
// Two lines, one for each mode that was on, and one naming `saved` when it
// is not empty.
std::string trainingText(const TrainingReport& report, const std::string& saved);

// One step of the virtual loop.
struct VirtualStepReport {
    std::int32_t run = 0;
    std::string file;
    std::int32_t cycles = 0;
    bool converged = false;
    float lastMaxError = 0, tolerance = 0, learnRate = 0;
    std::vector<float> forecast;  // the step's m outputs
};

nlohmann::json virtualStepJson(const VirtualStepReport& step);
// " 0.612345 0.500000": each value with six decimals after a blank, #NAN for one
// that is not finite.
std::string forecastText(const std::vector<float>& forecast);
// "virt1a.erg: forecast 0.612345 (12 cycles, converged)\n"; a value that is
// not finite as #NAN.
std::string virtualStepText(const VirtualStepReport& step);

}  // namespace quarvel::cli
