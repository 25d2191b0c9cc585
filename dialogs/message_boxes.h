// The program's message boxes: modal, without an icon, with one button.
// A training data file that cannot be opened gets the title "no file/keine
// Datei" and the button "Cancel" ("Abbruch"); every other box the title
// "QUARVEL 1.0" and the button "Ok". Texts come from the string tables in
// the current language and name the file whole, in quotes.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/status.h"
#include "platform/messages.h"
#include "resources/ids.h"

namespace quarvel::dialogs {

struct BoxText {
    std::string title;
    std::string text;
    bool cancelButton = false;  // "Cancel"/"Abbruch" in place of "Ok"
    bool operator==(const BoxText&) const = default;
};

// The box for a failure of the core. `trainingData`: the failure is the
// training data file's, and if it cannot be opened (or its name is empty)
// the box is the "no file" box.
BoxText errorBox(const Error& error, int languageOffset, bool trainingData);

// The box for a refusal (MessageId WorkerRuns to ObservationsTooFew and the
// like) with its values, however many the text takes.
BoxText refusalBox(resources::MessageId id, int languageOffset, std::span<const std::string_view> args);
inline BoxText refusalBox(resources::MessageId id, int languageOffset,
                          std::initializer_list<std::string_view> args = {}) {
    return refusalBox(id, languageOffset, std::span(args.begin(), args.size()));
}

// Shows the box owned by `owner` and returns when it is closed.
void showBox(platform::Window owner, const BoxText& box, int languageOffset);

}  // namespace quarvel::dialogs
