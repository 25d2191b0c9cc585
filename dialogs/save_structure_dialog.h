// The save dialog (1032, German 4032): the name of the structure/weight file
// to write. It starts empty, also when a structure file name is known.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

// WM_INITDLG: the limit only. Ok: refuses an empty name with its message box;
// writes the network (saveNetworkAs) and closes; a failure shows its box and
// leaves the dialog open, the name and an earlier file unchanged.
long saveStructureDlgProc(AppState& state, platform::Window dialog, unsigned msg, long p1, long p2);

// Opens the dialog in the state's language, owned by `owner`; true when the
// network was written.
bool openSaveStructureDialog(AppState& state, platform::Window owner);

}  // namespace quarvel::dialogs
