/*
 * Puts up the file boxes, message boxes and modal dialogs that the commands need, and leaves a
 * pair of trace notes around each. Errors and refusals become a text in the current language and
 * meet in showTracedBox; openDialog picks a template by language and hands the dialog's result
 * back. File and message boxes repaint the main window themselves, while openDialog leaves that to
 * its caller. The language offset is read from the settings at each call, so a changed language
 * shows from the next box on.
 */
#include "shell/command_support.h"

#include "dialogs/message_boxes.h"
#include "platform/windows.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "shell/trace.h"

namespace quarvel::shell {

namespace {

// The id is 0 for message and file boxes, which have no template of their own; openDialog passes
// the id with the language offset already added.
void boxOpens(const Shell& shell, int dialogId, Window owner) {
    note(shell, TraceKind::BoxOpens, unsigned(dialogId), owner);
}

void boxCloses(const Shell& shell, int dialogId, Window owner) {
    note(shell, TraceKind::BoxCloses, unsigned(dialogId), owner);
}

// A message box owned by `owner`, traced, and the main window repainted
// after it.
void showTracedBox(const Shell& shell, Window owner, const dialogs::BoxText& box) {
    boxOpens(shell, 0, owner);
    dialogs::showBox(owner, box, shell.state.settings.languageOffset);
    boxCloses(shell, 0, owner);
    fullRepaint(shell);
}

}  // namespace

void fullRepaint(const Shell& shell) {
    repaint(shell, shell.mainFrame);
}

// The id must be one of the items counted from kFirstMenuItem, since k is used unchecked: item
// 1004 gives k = 2 and so string 2002 plus the language offset.
std::string commandName(const Shell& shell, int itemId) {
    const int k = itemId - resources::kFirstMenuItem;
    // Whole, not cut as the menu cuts it: "Virt.Schleife" keeps its "e".
    std::string text(resources::stringText(resources::kFirstMenuString + shell.state.settings.languageOffset + k));
    // The accelerator follows the tab, so "~Open\tF3" would become "~Open" here and "Open" once
    // the marks are erased. A text without a tab stays whole.
    if (const auto tab = text.find('\t'); tab != std::string::npos) {
        text.erase(tab);
    }
    std::erase(text, '~');
    return text;
}

std::string fileBoxTitle(FileBoxKind kind, int languageOffset) {
    // Chosen by the language, not from the string tables.
    const bool german = languageOffset == resources::kGermanOffset;
    switch (kind) {
        case FileBoxKind::Structure:
            return german ? "Strukturdatei" : "Structure/Weight File";
        case FileBoxKind::Training:
            return german ? "Trainingsdatei" : "Training Data File";
        case FileBoxKind::Propagation:
            return german ? "Propagationsdatei" : "Propagation Data File";
        case FileBoxKind::RealResult:
            return german ? "Datei mit realen Ergebnissen" : "Real Result File";
    }
    // Each named kind has returned above; this gives a value outside the enumeration an empty
    // title.
    return {};
}

std::optional<std::string> selectFile(const Shell& shell, FileBoxKind kind) {
    boxOpens(shell, 0, shell.mainClient);
    auto path = platform::fileBox(shell.mainClient, fileBoxTitle(kind, shell.state.settings.languageOffset));
    boxCloses(shell, 0, shell.mainClient);
    // Needed after a cancel too, as the box has covered the window either way. Callers only have
    // to test whether a path came back.
    fullRepaint(shell);
    return path;
}

void showError(const Shell& shell, Window owner, const Error& error, bool trainingData) {
    showTracedBox(shell, owner, dialogs::errorBox(error, shell.state.settings.languageOffset, trainingData));
}

void showWorkerNotStarted(const Shell& shell, Window owner) {
    // No failed Status exists at this point, so an Error is built by hand and takes the same way
    // to the screen as a failure of the core.
    showError(shell, owner,
              Error{ErrorKind::OutOfMemory, "", 0, 0, "the worker thread could not be started", kExitFailure}, false);
}

void showRefusal(const Shell& shell, Window owner, resources::MessageId id, std::span<const std::string_view> args) {
    showTracedBox(shell, owner, dialogs::refusalBox(id, shell.state.settings.languageOffset, args));
}

int openDialog(const Shell& shell, int dialogId, Window owner, const platform::WindowProc& proc,
               const std::string& titleSuffix) {
    // The shifted id, not the caller's, is also what the trace and the box for a missing template
    // show.
    const int id = dialogId == resources::kAboutDialog ? dialogId : dialogId + shell.state.settings.languageOffset;
    auto dialogTemplate = resources::dialogTemplate(id);
    if (!dialogTemplate) {
        // Only a fault of the program's own tables gets here; the user hears
        // of it, and the command goes on as after Cancel.
        showRefusal(shell, owner, resources::MessageId::DialogMissing, {std::to_string(id)});
        // No opening of this dialog has been noted yet, and the message box has noted its own pair
        // under 0, so openings and closings still match.
        return resources::kCancelButton;
    }
    dialogTemplate->title += titleSuffix;
    boxOpens(shell, id, owner);
    const int result = platform::dialogBox(owner, *dialogTemplate, proc);
    boxCloses(shell, id, owner);
    return result;
}

}  // namespace quarvel::shell
