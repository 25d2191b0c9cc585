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

struct SettingsDialog {
    AppState& state;
    bool confirmed = false;  // Ok stored the values: the opener posts msgSettingsChanged
};

// WM_INITDLG: every limit, then the texts of 1040 to 1051, then the language
// field ("D " for German, else empty). Ok: 1040 to 1051 in increasing order
// into their members, then the language (an uppercase "D" first: German,
// anything else English), and close. A running worker reads the cycle limit,
// the virtual runs and the steps as they change; new priorities apply to the
// next worker.
long settingsDlgProc(SettingsDialog& context, platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
