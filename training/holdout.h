// Training with held-out stopping: the last K patterns of the buffer take no
// part in the weight updates; every C cycles the mean squared error of the
// network's outputs on them is measured and the weights of the best check so
// far kept; the run ends after P checks without improvement, or as the plain
// loop ends it. The network left is the one of the best check.
#pragma once

#include <cstdint>
#include <string>

#include "engine/status.h"
#include "training/training_cycles.h"

namespace quarvel {

struct HoldoutOptions {
    std::int32_t windows = 0;      // K; 0: off, the plain loop runs unchanged
    std::int32_t checkEvery = 10;  // C
    std::int32_t patience = 20;    // P
};

struct HoldoutOutcome {
    std::int32_t bestCycle = 0;  // the cycle whose weights were kept
    double bestMse = 0.0;        // the held-out MSE there
    std::int32_t checks = 0;     // measurements made
    bool stoppedEarly = false;   // patience ran out
};

// The mean squared error of the network's outputs over patterns
// first..last-1 of the buffer (every output of every pattern); the
// network's inputs, outputs and targets are overwritten. The buffer must
// hold patterns that fit the network.
double heldOutError(Network& net, const PatternBuffer& patterns, std::int32_t first, std::int32_t last);

// runTrainingCycles on the patterns before the last holdout.windows, with a
// check at the end of every holdout.checkEvery-th cycle and one after the
// last cycle when that was not a check; a check with a lower error than all
// before it keeps the weights (in a copy made before the run). Afterwards the
// network holds the kept weights, the buffer its patterns as before, and
// `end` says Stopped for a run that patience ended. With windows 0 it is
// runTrainingCycles, to the bit. Fails as runTrainingCycles does, and with
// BadShape, before anything changes, for K not in 1..patterns - 1, C < 1 or
// P < 1, and OutOfMemory for the copy; `outcome` is set only on success.
Status runTrainingWithHoldout(Network& net, PatternBuffer& patterns, const LearningValues& learning,
                              TrainingProgress& progress, const std::string& trainingFileName,
                              const HoldoutOptions& holdout, HoldoutOutcome& outcome, TrainingEnd* end = nullptr,
                              const TrainingHooks& hooks = {});

}  // namespace quarvel
