// The presentation settings dialog (1220, German 4220): the language, the
// result grid's range and shape, the cycle limit, the virtual steps'
// reductions and count, the capacity for real results and the workers'
// priority. Every value is shown as text cut to its field's limit and read
// back from that text, so confirming without typing keeps each value whose
// text fits (a step of 0.0125 shows "0.012" and comes back as 0.012).
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

// WM_INITDLG: every limit, then the texts of 1040 to 1051, then the language
// field ("D " for German, else empty). Ok: 1040 to 1051 in increasing order
// into their members, then the language (an uppercase "D" first: German,
// anything else English), and close. A running worker reads the cycle limit,
// the virtual runs and the steps as they change.
long settingsDlgProc(AppState& state, platform::Window dialog, unsigned msg, long p1, long p2);

// Opens the dialog in the state's language, owned by `owner`; true after Ok.
bool openSettingsDialog(AppState& state, platform::Window owner);

}  // namespace quarvel::dialogs
