// The training results dialog (1031, German 4031): the figures of the run
// that has just ended. It only shows them; nothing is read back.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

// Fills the fields on WM_INITDLG from the state as it stands: cycleCount and
// layerCount in decimal, maxError, learnRate, errorTolerance and lastMaxError
// as "%f ", the random seed left empty. Every button closes the dialog with
// its id.
long resultsDlgProc(const AppState& state, platform::Window dialog, unsigned msg, long p1, long p2);

// Opens the dialog in the state's language, owned by `owner`, and returns
// when it is closed.
void openResultsDialog(const AppState& state, platform::Window owner);

}  // namespace quarvel::dialogs
