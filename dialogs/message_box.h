// The program's message boxes: title "QUARVEL 1.0", no icon, one "Ok"
// button, the text in the current language.
#pragma once

#include <string>

#include "engine/status.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

// Shows `text` modally over `owner` and returns when the box is closed.
void showMessage(platform::Window owner, const std::string& text, int languageOffset);

// A failure of the core in the language: the file named whole, in quotes,
// with what is wrong.
std::string failureText(const Error& error, int languageOffset);

void showFailure(platform::Window owner, const Error& error, int languageOffset);

}  // namespace quarvel::dialogs
