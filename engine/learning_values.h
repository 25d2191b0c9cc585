// The learning values of training: the step size and tolerance in use, the
// values entered for them, the step reductions of the virtual loop and the
// cycle limit.
//
// learnRate is the step size (labelled "Error" in the dialogs),
// errorTolerance the tolerance (labelled "Learningrate"). A training run
// reads the atomics live, so a change made during the run takes effect at
// the next pattern or cycle.
#pragma once

#include <cstdint>

#include "engine/defaults.h"
#include "engine/shared.h"
#include "engine/weight_penalty.h"

namespace quarvel {

struct LearningValues {
    Shared<float> learnRate{0.0f};
    Shared<float> errorTolerance{0.0f};
    float enteredLearnRate = 0.0f;
    float enteredTolerance = 0.0f;
    Shared<float> toleranceStep{0.0f};
    Shared<float> learnRateStep{0.0f};
    Shared<std::int16_t> maxCycles{kDefaultMaxCycles};
    // The penalty of every weight update; set before a run, not during it.
    WeightPenalty penalty;
};

}  // namespace quarvel
