/*
 * Turns a failure of the core into a sentence in the current language and shows it in a box with
 * the program's title. showFailure joins the two steps: failureText picks the message by the
 * error's kind and fills in its values, showMessage adds the title and displays it.
 */
#include "dialogs/message_box.h"

#include "platform/dialogs.h"
#include "resources/messages.h"
#include "resources/resources.h"

namespace quarvel::dialogs {

void showMessage(platform::Window owner, const std::string& text, int languageOffset) {
    const std::string title = resources::formatMessage(resources::MessageId::ProgramTitle, languageOffset);
    platform::messageBox(owner, text, title, platform::MB_OK);
}

std::string failureText(const Error& error, int languageOffset) {
    using resources::MessageId;
    const auto message = [&](MessageId id, std::initializer_list<std::string_view> args) {
        return resources::formatMessage(id, languageOffset, args);
    };
    // These strings own the characters that the string_view arguments point at, so they have to
    // live until formatMessage has returned.
    const std::string value = std::to_string(error.value);
    const std::string line = std::to_string(error.line);
    switch (error.kind) {
        case ErrorKind::CannotOpen:
            return message(MessageId::CannotOpen,
                           {error.file, resources::fileProblemText(error.problem, error.systemError, languageOffset)});
        case ErrorKind::CannotWrite:
            return message(MessageId::CannotWrite,
                           {error.file, resources::fileProblemText(error.problem, error.systemError, languageOffset)});
        case ErrorKind::NotANumber:
            return message(MessageId::NotANumber, {error.file, value, line});
        case ErrorKind::NotAStructureFile:
            return message(MessageId::NotAStructureFile, {error.file});
        case ErrorKind::OutOfMemory:
            return message(MessageId::OutOfMemory, {});
        // These kinds, like a kind without a case here, go past the switch to the general text,
        // which carries describe's words.
        case ErrorKind::EndedEarly:
        case ErrorKind::BadShape:
        case ErrorKind::NotReady:
            break;
    }
    return message(MessageId::SystemFailure, {describe(error)});
}

void showFailure(platform::Window owner, const Error& error, int languageOffset) {
    showMessage(owner, failureText(error, languageOffset), languageOffset);
}

}  // namespace quarvel::dialogs
