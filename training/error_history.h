// The error history that the training loop fills and the chart shows: entry i
// (1 .. 201) holds the i-th sample of the run, historyLength the newest one's
// index. The loop appends on its thread while the chart draws and shifts on
// the main thread; every function here holds the history's lock for its whole
// step, so historyLength stays within 0 .. 201 and no sample is lost or moved
// twice.
#pragma once

#include <array>
#include <cstdint>

#include "engine/training_progress.h"

namespace quarvel {

// Rows the chart draws: entries 1 .. 99.
inline constexpr int kChartRows = 99;

// Stores the sample after the newest; when the history is full (201 samples,
// the chart far behind) the sample is dropped. True when it was stored.
bool appendErrorSample(TrainingProgress& progress, std::int16_t sample);

// When more than 98 samples are held: moves entries 51 .. 201 down by 50,
// clears the entries above those that moved, lowers historyLength by 50 and
// returns true. Otherwise changes nothing and returns false.
bool shiftErrorHistory(TrainingProgress& progress);

// A new run: historyLength 0. The entries stay until they are overwritten.
void resetErrorHistory(TrainingProgress& progress);

// The start of the training loop: entries 0 .. 199 to 0 (entries 200 and 201
// and historyLength stay).
void clearErrorHistory(TrainingProgress& progress);

// A copy of entries 0 .. kChartRows, taken under the lock.
std::array<std::int16_t, kChartRows + 1> copyErrorRows(TrainingProgress& progress);

}  // namespace quarvel
