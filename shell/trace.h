// Posting, sending and repainting as the shell does them: each tells the
// shell's trace hook first, then acts.
#pragma once

#include "shell/shell.h"

namespace quarvel::shell {

void note(const Shell& shell, TraceKind kind, unsigned msg = 0, Window window = 0);

// platform::post, platform::send and platform::invalidate, with both
// message parameters 0.
bool postMessage(const Shell& shell, Window to, unsigned msg);
long sendMessage(const Shell& shell, Window to, unsigned msg);
void repaint(const Shell& shell, Window window);

}  // namespace quarvel::shell
