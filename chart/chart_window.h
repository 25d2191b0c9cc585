// The chart window: the error history of a running training and the result
// grid. For now it takes its two drawing messages and draws nothing yet.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::chart {

// The procedure of the chart window's client: msgDrawChart and msgDrawGrid
// give 0; everything else goes to platform::defaultProc.
long chartWindowProc(AppState& state, platform::Window window, unsigned msg, long p1, long p2);

}  // namespace quarvel::chart
