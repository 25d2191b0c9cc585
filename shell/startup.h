// Start-up and end of the desktop program.
#pragma once

#include <cstdint>

#include "shell/shell.h"

namespace quarvel::shell {

// 3000 (German) when the first argument after the program's name begins with
// "D" or "d", else 0 (English). Only that one character is looked at.
std::int16_t languageOffsetFor(int argc, const char* const* argv);

// The state at start: commandState 1, no network, the language from the
// arguments, the menu locks of the start and an empty error history.
void setInitialState(Shell& shell, int argc, const char* const* argv);

// The string tables of both languages.
void addStringTables();

// Sets Qt's own texts (file box, standard buttons) to the program's language,
// makes the main window (title, menu, F3, icon) and the chart window, sends
// msgDrawGrid to the chart and gives the main window the keyboard. False
// when the main window cannot be made; a missing chart window goes
// unnoticed.
bool createWindows(Shell& shell);

// After the message loop: stops a running worker, ends every queue, joins the
// worker and destroys the main window.
void endProgram(Shell& shell);

// The whole program: 0 after a normal end, 1 when there is no display to
// open the windows on (with the reason on standard error) or the main window
// cannot be made.
int runProgram(int argc, char** argv);

}  // namespace quarvel::shell
