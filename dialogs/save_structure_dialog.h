// The save dialog (1032, German 4032): the name of the structure/weight file
// to write, taken whole. It starts empty, also when a structure file name is
// known. The locks are not touched.
//
// Ok refuses an empty name with its box; then writes the network through a
// temporary file renamed into place and makes the name structureFileName. A
// failure shows its box and leaves the dialog open, the name and an earlier
// file unchanged.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

struct SaveStructureDialog {
    AppState& state;
    bool saved = false;
};

// WM_INITDLG: the limit only.
long saveStructureDlgProc(SaveStructureDialog& context, platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
