// The information dialog (1053): the program's version, one Ok button. It
// has no German twin: both languages show the same dialog. Every button,
// Escape and the frame's close only close it.
#pragma once

#include "platform/messages.h"

namespace quarvel::dialogs {

long aboutDlgProc(platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
