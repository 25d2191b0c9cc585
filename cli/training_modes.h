// The opt-in training modes of the training commands: a weight penalty,
// held-out stopping and seed ensembles, as the command line gives them, and
// the lines the reports add for them.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/weight_penalty.h"
#include "training/holdout.h"

namespace quarvel::cli {

// --weight-decay L: L a real of at least 0. Throws UsageError otherwise.
WeightPenalty parseWeightDecay(const std::string& text);
// --weight-elimination L,W0: L at least 0, W0 above 0. Throws UsageError.
WeightPenalty parseWeightElimination(const std::string& text);
// An integer of at least 1 (--holdout, --check-every, --patience, --jobs).
std::int32_t parseAtLeastOne(const std::string& text, const std::string& option);

struct SeedRange {
    std::int16_t first = 0, last = 0;
};
// --seeds A..B: two integers as --seed takes them, A at most B.
SeedRange parseSeedRange(const std::string& text);

// The number of threads the machine runs at once (at least 1).
std::int32_t machineJobs();

// "kind", "strength" and "scale" (null when no penalty applies).
nlohmann::json penaltyJson(const WeightPenalty& penalty);

// The report of held-out stopping: null when it was off.
nlohmann::json holdoutJson(const HoldoutOptions& options, const HoldoutOutcome& outcome);
// "held out the last 5 windows: the best of 12 checks was at cycle 120
// (MSE 0.00123); stopped after 20 checks without improvement\n", or empty
// when it was off.
std::string holdoutText(const HoldoutOptions& options, const HoldoutOutcome& outcome);

}  // namespace quarvel::cli
