// What the commands and the chains' handlers share: the command's name, the
// file selection boxes, the message boxes and the dialogs they open over the
// main window. After a box closes the main window is
// repainted (its backing image shows the state only once it is drawn again).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/status.h"
#include "platform/dialogs.h"
#include "shell/shell.h"

namespace quarvel::shell {

// Invalidates mainFrame with its children; the status display is drawn anew.
void fullRepaint(const Shell& shell);

// An item's text in the current language, whole (the menu shows at most 12
// characters of it), without the mnemonic mark and the accelerator ("Open",
// "Öffnen", "Virt.Schleife").
std::string commandName(const Shell& shell, int itemId);

enum class FileBoxKind { Structure, Training, Propagation, RealResult };

// The box's title in the current language ("Training Data File",
// "Trainingsdatei").
std::string fileBoxTitle(FileBoxKind kind, int languageOffset);

// Select with a box: owned by mainClient, all files shown, only an existing
// file accepted, starting in the program's current folder each time (which
// it never changes). The chosen file's absolute path, whole, or nothing on
// cancel.
std::optional<std::string> selectFile(const Shell& shell, FileBoxKind kind);

// The message box for a failure of the core, in the current language, owned
// by `owner`. `trainingData`: the failure is the training data file's.
void showError(const Shell& shell, Window owner, const Error& error, bool trainingData);

// The message box for a worker thread that could not be started (no
// memory for it), owned by `owner`.
void showWorkerNotStarted(const Shell& shell, Window owner);

// A refusal's message box, owned by `owner`, with the text's values.
void showRefusal(const Shell& shell, Window owner, resources::MessageId id, std::span<const std::string_view> args);
inline void showRefusal(const Shell& shell, Window owner, resources::MessageId id,
                        std::initializer_list<std::string_view> args = {}) {
    showRefusal(shell, owner, id, std::span(args.begin(), args.size()));
}

// A dialog procedure whose first parameter is its context (the dialog's
// struct, or the state), as the window procedure that openDialog takes.
template <typename Context, typename DialogProc>
platform::WindowProc withContext(Context& context, DialogProc dialogProc) {
    return [&context, dialogProc](Window d, unsigned msg, long p1, long p2) {
        return dialogProc(context, d, msg, p1, p2);
    };
}

// Opens a dialog modally as the chains do: the template `dialogId` +
// languageOffset (1053 in both languages), owned by `owner`, traced as it
// opens and closes; returns dialogBox's result. A template missing from the
// resources shows a box naming its id and returns kCancelButton, as a
// cancelled dialog does. The caller repaints after it, when it has done
// what follows the dialog.
// `titleSuffix` goes after the template's title.
int openDialog(const Shell& shell, int dialogId, Window owner, const platform::WindowProc& proc,
               const std::string& titleSuffix = {});

}  // namespace quarvel::shell
