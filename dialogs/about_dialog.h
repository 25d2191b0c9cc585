// The information dialog (1053): the program's version, one Ok button. It
// has no German twin: both languages show the same dialog.
#pragma once

#include "platform/messages.h"

namespace quarvel::dialogs {

// Every button (and Escape) only closes it.
long aboutDlgProc(platform::Window dialog, unsigned msg, long p1, long p2);

void openAboutDialog(platform::Window owner);

}  // namespace quarvel::dialogs
