#include "training/error_history.h"

namespace quarvel {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr std::int32_t kShiftAbove = 98;  // the chart shifts once it has drawn entry 99
constexpr std::int32_t kShiftBy = 50;

}  // namespace

bool appendErrorSample(AppState& state, std::int16_t sample) {
    std::lock_guard lock(state.historyMutex);
    const std::int32_t next = state.historyLength.load(relaxed) + 1;
    if (next >= kHistoryEntries) {
        return false;
    }
    state.errorHistory[std::size_t(next)].store(sample, relaxed);
    state.historyLength.store(next, relaxed);
    return true;
}

bool shiftErrorHistory(AppState& state) {
    std::lock_guard lock(state.historyMutex);
    const std::int32_t length = state.historyLength.load(relaxed);
    if (length <= kShiftAbove) {
        return false;
    }
    for (std::int32_t k = 1; k + kShiftBy < kHistoryEntries; ++k) {
        const std::int16_t moved = state.errorHistory[std::size_t(k + kShiftBy)].load(relaxed);
        state.errorHistory[std::size_t(k)].store(moved, relaxed);
    }
    for (std::int32_t k = kHistoryEntries - kShiftBy; k < kHistoryEntries; ++k) {
        state.errorHistory[std::size_t(k)].store(0, relaxed);
    }
    state.historyLength.store(length - kShiftBy, relaxed);
    return true;
}

void resetErrorHistory(AppState& state) {
    std::lock_guard lock(state.historyMutex);
    state.historyLength.store(0, relaxed);
}

void clearErrorHistory(AppState& state) {
    std::lock_guard lock(state.historyMutex);
    for (std::int32_t k = 0; k < kHistoryEntries - 2; ++k) {
        state.errorHistory[std::size_t(k)].store(0, relaxed);
    }
}

std::array<std::int16_t, kChartRows + 1> copyErrorRows(AppState& state) {
    std::lock_guard lock(state.historyMutex);
    std::array<std::int16_t, kChartRows + 1> rows{};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k] = state.errorHistory[k].load(relaxed);
    }
    return rows;
}

}  // namespace quarvel
