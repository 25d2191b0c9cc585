/*
 * Chooses title, text and button for a failure or a refusal as a plain BoxText, and shows it in a
 * separate step. errorBox and refusalBox only build the value, so it can be compared without a
 * window; showBox hands it to the platform. Kinds with a text of their own return from errorBox's
 * switch, the others break out of it to the general box at its end.
 */
#include "dialogs/message_boxes.h"

#include "platform/dialogs.h"
#include "resources/messages.h"

namespace quarvel::dialogs {

namespace {

using resources::formatMessage;
using resources::MessageId;

std::string number(std::int64_t n) {
    return std::to_string(n);
}

BoxText programBox(MessageId id, int languageOffset, std::span<const std::string_view> args) {
    return {formatMessage(MessageId::ProgramTitle, languageOffset), formatMessage(id, languageOffset, args), false};
}

// Lets the callers write the arguments in braces. The span points into the list's array, which
// lives, like the strings made inside the braces, until the end of the full expression, so nothing
// of it may be kept beyond the call.
BoxText programBox(MessageId id, int languageOffset, std::initializer_list<std::string_view> args) {
    return programBox(id, languageOffset, std::span(args.begin(), args.size()));
}

}  // namespace

BoxText errorBox(const Error& error, int languageOffset, bool trainingData) {
    const std::string& file = error.file;
    switch (error.kind) {
        case ErrorKind::CannotOpen: {
            // An empty name gets its own text, since CannotOpen would have no file to name.
            BoxText box =
                file.empty()
                    ? programBox(MessageId::EmptyFileName, languageOffset, {})
                    : programBox(MessageId::CannotOpen, languageOffset,
                                 {file, resources::fileProblemText(error.problem, error.systemError, languageOffset)});
            // Only the title and the button change; the text chosen above stays, also for an empty
            // name.
            if (trainingData) {
                // The program goes on; the title is the one this box always had.
                box.title = formatMessage(MessageId::NoFileTitle, languageOffset);
                box.cancelButton = true;
            }
            return box;
        }
        case ErrorKind::CannotWrite:
            if (file.empty()) {
                return programBox(MessageId::EmptyFileName, languageOffset, {});
            }
            return programBox(MessageId::CannotWrite, languageOffset,
                              {file, resources::fileProblemText(error.problem, error.systemError, languageOffset)});
        case ErrorKind::NotANumber:
            return programBox(MessageId::NotANumber, languageOffset, {file, number(error.value), number(error.line)});
        case ErrorKind::NotFinite:
            return programBox(MessageId::NotFinite, languageOffset, {file, number(error.value), number(error.line)});
        case ErrorKind::TooManyWeights:
            return programBox(MessageId::TooManyWeights, languageOffset, {file});
        case ErrorKind::Diverged:
            return programBox(MessageId::TrainingDiverged, languageOffset, {file});
        case ErrorKind::EndedEarly:
            // valuesNeeded decides which text fits: above 0, say 250 values found of 300 needed,
            // the training data is short and the box gives both counts; otherwise it is the
            // structure file, named without counts.
            if (error.valuesNeeded > 0) {
                return programBox(MessageId::TrainingDataShort, languageOffset,
                                  {file, number(error.valuesFound), number(error.valuesNeeded)});
            }
            return programBox(MessageId::StructureFileShort, languageOffset, {file});
        case ErrorKind::NotAStructureFile:
            return programBox(MessageId::NotAStructureFile, languageOffset, {file});
        case ErrorKind::BadShape:
            // ImpossibleNetwork names a file, so it takes both a name and a failure that is not
            // the training data's. Otherwise the break leads to the general box.
            if (!file.empty() && !trainingData) {
                return programBox(MessageId::ImpossibleNetwork, languageOffset, {file});
            }
            break;
        case ErrorKind::OutOfMemory:
            return programBox(MessageId::OutOfMemory, languageOffset, {});
        case ErrorKind::NotReady:
            break;
    }
    // What the entries' refusals catch before the core sees it, and what
    // cannot happen from the dialogs: the core's own words.
    return programBox(MessageId::SystemFailure, languageOffset, {describe(error)});
}

BoxText refusalBox(resources::MessageId id, int languageOffset, std::span<const std::string_view> args) {
    return programBox(id, languageOffset, args);
}

// The texts are already in their language. The offset only decides the German flag given to the
// platform, so pass the one the box was built with.
void showBox(platform::Window owner, const BoxText& box, int languageOffset) {
    platform::messageBox(owner, box.text, box.title,
                         box.cancelButton ? platform::BoxButton::Cancel : platform::BoxButton::Ok,
                         languageOffset == resources::kGermanOffset);
}

}  // namespace quarvel::dialogs
