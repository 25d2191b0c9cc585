// The training results dialog (1031, German 4031): the figures of the run
// that has just ended. It only shows them; nothing is read back.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

// Fills the fields on WM_INITDLG from the state as it stands: cycleCount and
// layerCount in decimal, maxError, learnRate, errorTolerance and lastMaxError
// as "%f ", the random seed left empty. Nothing is read back: every button,
// Escape and the frame's close only close the dialog.
long resultsDlgProc(const AppState& state, platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
