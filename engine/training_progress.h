// The progress of a training run as the windows show it while it runs: the
// cycle count, the largest errors, the start time and the error history of
// the chart.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "engine/defaults.h"
#include "engine/pattern_buffer.h"
#include "engine/shared.h"

namespace quarvel {

struct TrainingProgress {
    Shared<std::int32_t> cycleCount{0};
    Shared<float> maxError{0.0f};      // largest |error| of the cycle under way
    Shared<float> lastMaxError{0.0f};  // largest |error| of the last complete cycle
    Shared<std::int64_t> startTime{0};
    Shared<std::int16_t> startTimeValid{0};

    // Error history for the chart: entry 0 never holds a sample.
    std::array<Shared<std::int16_t>, kHistoryEntries> errorHistory{};
    Shared<std::int32_t> historyLength{0};
    // Held by each step that changes the history (training/error_history.h):
    // the loop appends on its thread while the chart shifts on the main one.
    std::mutex historyMutex;
};

// Sets the progress to its values before a training run: cycleCount,
// maxError and lastMaxError to 0 (the history is reset through
// resetErrorHistory, under its lock), and the read position of
// `patterns` to the start of the buffer. Cannot fail.
void resetTrainingProgress(TrainingProgress& progress, PatternBuffer& patterns);

}  // namespace quarvel
