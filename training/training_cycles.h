// The training cycle loop: online back-propagation over the pattern buffer.
// It reports through hooks and never prints. A refused run changes nothing;
// a stopped run leaves no weight half-updated.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "engine/learning_values.h"
#include "engine/network.h"
#include "engine/pattern_buffer.h"
#include "engine/status.h"
#include "engine/training_progress.h"

namespace quarvel {

struct TrainingHooks {
    // Called after each chart sample is stored (every sixth cycle), on the
    // training thread. It must not block; the program posts a message there.
    std::function<void()> chartSample;
    // Tested before each pattern; once a stop is requested the loop returns
    // between two patterns, so no weight is left half-updated.
    std::stop_token stop;
    // Called at the end of every cycle that did not converge, with the
    // network's weights current; returning false ends the run as Stopped.
    std::function<bool()> cycleDone;
};

enum class TrainingEnd {
    Converged,   // a whole cycle passed within tolerance
    CycleLimit,  // cycleCount exceeded maxCycles
    Stopped,     // the stop request ended it
};

// The error-history sample of a cycle's largest error: maxError * 200 cut
// toward zero, its low 16 bits, plus 10 in 16-bit arithmetic; 10 for an error
// that is not finite. Cannot fail.
std::int16_t chartSample(float maxError);

// Trains `net` on `patterns`, with the weight penalty of learning.penalty, until a whole cycle passes within
// learning.errorTolerance or cycleCount exceeds learning.maxCycles, which is
// read again at every test, so the limit test lets one cycle more than
// maxCycles run; learnRate and errorTolerance are read at every pattern.
// Advances the read position and progress' cycleCount, maxError,
// lastMaxError, errorHistory and historyLength; a sample that would go past
// entry 201 is dropped. The caller resets the progress first
// (resetTrainingProgress). Refuses with NotReady naming `trainingFileName`
// (the patterns' file), before anything changes, when no network exists, the
// pattern buffer is empty or its pattern width does not match the network,
// and with OutOfMemory when the weights cannot be copied aside. A run whose
// weights stop being finite numbers (checked once a cycle and at the end)
// fails with Diverged, its weights put back as they were before the run.
// `end`, when given, says how a run that succeeds ended.
Status runTrainingCycles(Network& net, PatternBuffer& patterns, const LearningValues& learning,
                         TrainingProgress& progress, const std::string& trainingFileName,
                         const TrainingHooks& hooks = {}, TrainingEnd* end = nullptr);

}  // namespace quarvel
