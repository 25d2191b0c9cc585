/*
 * Sets the pattern read position, the cycle count and both error maxima back to zero.
 */
#include "engine/app_state.h"

namespace quarvel {

void resetTrainingProgress(AppState& state) {
    state.patterns.cursor = 0;
    state.cycleCount.store(0, std::memory_order_relaxed);
    state.maxError.store(0.0f, std::memory_order_relaxed);
    state.lastMaxError.store(0.0f, std::memory_order_relaxed);
}

}  // namespace quarvel
