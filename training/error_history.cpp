/*
 * Maintains the samples of a run in the shared TrainingProgress, dropping the oldest 50 when the
 * chart needs room. The mutex provides the ordering between threads, which is why the atomics
 * inside it can be relaxed.
 */
#include "training/error_history.h"

namespace quarvel {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr std::int32_t kShiftAbove = 98;  // the chart shifts once it has drawn entry 99
constexpr std::int32_t kShiftBy = 50;

}  // namespace

bool appendErrorSample(TrainingProgress& progress, std::int16_t sample) {
    std::lock_guard lock(progress.historyMutex);
    // From length 0 the first sample goes to entry 1, so entry 0 is never filled here.
    const std::int32_t next = progress.historyLength.load(relaxed) + 1;
    if (next >= kHistoryEntries) {
        return false;
    }
    progress.errorHistory[std::size_t(next)].store(sample, relaxed);
    progress.historyLength.store(next, relaxed);
    return true;
}

bool shiftErrorHistory(TrainingProgress& progress) {
    std::lock_guard lock(progress.historyMutex);
    const std::int32_t length = progress.historyLength.load(relaxed);
    if (length <= kShiftAbove) {
        return false;
    }
    // Source and target overlap, so the order must ascend: entry 51 has to reach 1 before entry
    // 101 overwrites it.
    for (std::int32_t k = 1; k + kShiftBy < kHistoryEntries; ++k) {
        const std::int16_t moved = progress.errorHistory[std::size_t(k) + kShiftBy].load(relaxed);
        progress.errorHistory[std::size_t(k)].store(moved, relaxed);
    }
    // These top entries still hold values that were also copied down.
    for (std::int32_t k = kHistoryEntries - kShiftBy; k < kHistoryEntries; ++k) {
        progress.errorHistory[std::size_t(k)].store(0, relaxed);
    }
    // With 99 samples the newest moves from entry 99 to 49, and the length becomes 49 to match.
    progress.historyLength.store(length - kShiftBy, relaxed);
    return true;
}

void resetErrorHistory(TrainingProgress& progress) {
    std::lock_guard lock(progress.historyMutex);
    progress.historyLength.store(0, relaxed);
}

void clearErrorHistory(TrainingProgress& progress) {
    std::lock_guard lock(progress.historyMutex);
    for (std::int32_t k = 0; k < kHistoryEntries - 2; ++k) {
        progress.errorHistory[std::size_t(k)].store(0, relaxed);
    }
}

std::array<std::int16_t, kChartRows + 1> copyErrorRows(TrainingProgress& progress) {
    std::lock_guard lock(progress.historyMutex);
    std::array<std::int16_t, kChartRows + 1> rows{};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k] = progress.errorHistory[k].load(relaxed);
    }
    return rows;
}

}  // namespace quarvel
