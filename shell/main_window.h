// The main window's procedure: closing, painting, the menu, the Exit command
// and the program's own messages.
#pragma once

#include "shell/shell.h"

namespace quarvel::shell {

long mainWindowProc(Shell& shell, Window window, unsigned msg, long p1, long p2);

}  // namespace quarvel::shell
