// The propagation dialog (1033, German 4033): the result file and the number
// of forecast steps. Its Ok propagates the records of propagationFileName
// through the network into the result file and, for more than one step,
// writes the forecast over it.
//
// Refused on Ok, in this order, with a box and the dialog left open with
// what was typed: an empty name, a network without inputs, and for more than
// one step a network with more outputs than inputs. A failure of the
// propagation (the data file cannot be opened, the result file cannot be
// written) shows its box, changes nothing and leaves the dialog open; a
// failure of the forecast alone shows its box and closes as a success does,
// the propagation's file and values kept. Names are taken whole.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

struct PropagationDialog {
    AppState& state;
    bool propagated = false;  // new values were stored: the opener unlocks and repaints the chart
};

// WM_INITDLG: the limits only; both fields start empty.
long propagationDlgProc(PropagationDialog& context, platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
