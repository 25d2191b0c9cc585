// Values shared by the dialogs, the settings and the batch front end, and
// the limits of the program's tables.
#pragma once

#include <cstdint>

namespace quarvel {

inline constexpr std::int16_t kDefaultMaxCycles = 4000;      // "Abort after Cycle"
inline constexpr std::int16_t kDefaultVirtualRuns = 25;      // "Nr of Virt.Propagations"
inline constexpr std::int16_t kDefaultRealResultCount = 10;  // "Nr of real results"
inline constexpr std::int16_t kDefaultRangeStep = 1;         // "Difference"
inline constexpr std::int16_t kDefaultPriorityClass = 1;     // idle time
inline constexpr std::int16_t kDefaultPriorityDelta = -30;

inline constexpr int kMaxLayers = 22;  // from the dialogs: input, 20 hidden, output
inline constexpr int kMaxHiddenLayers = 20;
inline constexpr int kHistoryEntries = 202;  // error history; samples go to 1..201
inline constexpr int kCyclesPerSample = 6;   // a chart sample every sixth cycle

}  // namespace quarvel
