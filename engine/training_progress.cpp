/*
 * Rewinds the pattern buffer and zeroes three shared figures with relaxed stores, which order
 * nothing between threads.
 */
#include "engine/training_progress.h"

namespace quarvel {

void resetTrainingProgress(TrainingProgress& progress, PatternBuffer& patterns) {
    patterns.cursor = 0;
    progress.cycleCount.store(0, std::memory_order_relaxed);
    progress.maxError.store(0.0f, std::memory_order_relaxed);
    progress.lastMaxError.store(0.0f, std::memory_order_relaxed);
}

}  // namespace quarvel
