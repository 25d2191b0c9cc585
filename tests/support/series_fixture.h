// A tiny series for tests of the virtual loop: a 2-1 network of zero weights
// trained with learning rate 0, so every output is logistic(0) = 0.5 and
// every step can be worked out by hand. Patterns (0.1, 0.2 | 0.3) and
// (0.2, 0.3 | 0.4); the layers stand as after training on them: inputs
// (1.0; 0.2, 0.3), output 0.5. Tolerance 0.5: every error here is at most
// 0.2, so each training takes one cycle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app_state.h"

namespace quarvel::test {

inline void prepareTwoPatternSeries(AppState& state) {
    ASSERT_TRUE(allocateNetwork({3, 1}, state.network).ok());
    ASSERT_TRUE(state.patterns.values.allocate(6));
    const float values[] = {0.1f, 0.2f, 0.3f, 0.2f, 0.3f, 0.4f};
    std::copy(values, values + 6, state.patterns.values.data());
    state.patterns.patternCount = 2;
    state.patterns.width = 3;
    state.network.outputs[0][0] = 1.0f;
    state.network.outputs[0][1] = 0.2f;
    state.network.outputs[0][2] = 0.3f;
    state.network.outputs[1][0] = 0.5f;
    state.learning.learnRate = 0.0f;
    state.learning.errorTolerance = 0.5f;
}

}  // namespace quarvel::test
