// The status display: the main window's client area as text.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::shell {

// On msgPaintStatus: clears the client to its background with the heading
// (string 2300 + languageOffset) centred on the top edge, then draws the rows
// of statusRows at the current time, all in dark cyan.
// `stopped`: the last run was ended by Stop, which the cycle row says.
void drawStatusDisplay(const AppState& state, platform::Window client, bool stopped = false);

}  // namespace quarvel::shell
