/*
 * Wraps posting, sending and repainting so that the trace hook hears of each act beforehand, on
 * the acting thread.
 */
#include "shell/trace.h"

#include "platform/windows.h"

namespace quarvel::shell {

void note(const Shell& shell, TraceKind kind, unsigned msg, Window window) {
    // Calling an empty std::function would throw, and the program itself sets no hook.
    if (shell.trace) {
        shell.trace({kind, msg, window});
    }
}

bool postMessage(const Shell& shell, Window to, unsigned msg) {
    note(shell, TraceKind::Post, msg, to);
    return platform::post(to, msg);
}

long sendMessage(const Shell& shell, Window to, unsigned msg) {
    note(shell, TraceKind::Send, msg, to);
    return platform::send(to, msg);
}

void repaint(const Shell& shell, Window window) {
    note(shell, TraceKind::Invalidate, 0, window);
    platform::invalidate(window);
}

}  // namespace quarvel::shell
