// The propagation dialog (1033, German 4033): the result file and the number
// of forecast steps. Its Ok propagates the records of propagationFileName
// through the network into the result file, then, for more than one step,
// writes the forecast over it.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

// WM_INITDLG: limits only (both fields start empty). Ok: refuses an empty
// name, a network without inputs and, for more than one step, a network with
// more outputs than inputs, each with its message box while the dialog stays
// open; then propagates (propagateInto). A failure of the propagation shows
// its box, changes nothing and leaves the dialog open; a failure of the
// forecast alone shows its box and closes as a success does. `propagated`
// tells the opener that new values were stored.
long propagationDlgProc(AppState& state, bool& propagated, platform::Window dialog, unsigned msg, long p1, long p2);

// Opens the dialog in the state's language, owned by `owner`; true when the
// propagation ran (also when a forecast after it failed).
bool openPropagationDialog(AppState& state, platform::Window owner);

}  // namespace quarvel::dialogs
