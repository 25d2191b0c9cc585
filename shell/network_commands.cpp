/*
 * Carries out the menu commands that load, run, train, save and compare the network, along with
 * settings, About and Stop. Commands that can be refused ask first and set commandState only when
 * they may run; then they change shell.state, show a failure in a box and repaint. Prop. Load and
 * Propagate share one path through the propagation box and dialog. Virt.Stru and Virt.Cycle hand
 * their work to a worker and return while it runs.
 */
#include "shell/network_commands.h"

#include <optional>
#include <string>

#include "datafiles/virtual_forecast.h"
#include "dialogs/about_dialog.h"
#include "dialogs/message_box.h"
#include "dialogs/propagation_dialog.h"
#include "dialogs/save_structure_dialog.h"
#include "dialogs/settings_dialog.h"
#include "platform/dialogs.h"
#include "resources/ids.h"
#include "shell/menu.h"
#include "shell/program_messages.h"
#include "shell/refusals.h"
#include "shell/trace.h"
#include "shell/workers.h"
#include "training/chains.h"

namespace quarvel::shell {

namespace {

// Any offset but the German one counts as English.
bool german(const Shell& shell) {
    return shell.state.languageOffset == resources::kGermanOffset;
}

// A refusal's box, owned by the main window's client; true when refused.
bool refused(const Shell& shell, const Refused& refusal) {
    // An empty refusal means the command may go on, and no box is shown.
    if (!refusal) {
        return false;
    }
    dialogs::showMessage(shell.mainClient, refusalText(*refusal, shell.state.languageOffset),
                         shell.state.languageOffset);
    return true;
}

// The status must hold an error, because error() is read without a test; the commands come here
// only after !s. A bare Error is accepted too, as started passes one.
void showFailure(const Shell& shell, const Status& status) {
    dialogs::showFailure(shell.mainClient, status.error(), shell.state.languageOffset);
}

std::optional<std::string> structureBox(const Shell& shell) {
    return platform::fileBox(shell.mainClient, german(shell) ? "Strukturdatei" : "Structure/Weight File");
}

std::optional<std::string> propagationBox(const Shell& shell) {
    return platform::fileBox(shell.mainClient, german(shell) ? "Propagationsdatei" : "Propagation Data File");
}

std::optional<std::string> realResultBox(const Shell& shell) {
    return platform::fileBox(shell.mainClient, german(shell) ? "Datei mit realen Ergebnissen" : "Real Result File");
}

// The propagation box and the propagation dialog, shared by Prop. Load and
// Propagate.
void propagate(Shell& shell) {
    const auto file = propagationBox(shell);
    if (!file) {
        return;
    }
    // Stored before the dialog opens, since the dialog is given only the state and the owner
    // window. The name stays even if the dialog then reports no propagation.
    shell.state.propagationFileName = *file;
    repaint(shell, shell.mainFrame);
    // On false the locks and the chart stay as they are. The main window's last repaint is left to
    // the calling command, which does it in either case.
    if (dialogs::openPropagationDialog(shell.state, shell.mainFrame)) {
        clearMenuLocks(shell, resources::kPropagateItem, resources::kSaveItem);
        repaint(shell, shell.chartFrame);  // the new values show in the grid at once
    }
}

// The starters check again: a worker may have begun since the command's
// check only if something between them served the queue.
bool started(Shell& shell, bool ok, int item) {
    if (ok) {
        return true;
    }
    // A failed start has two causes. If a worker is running, the user gets the usual refusal with
    // this item's id; otherwise the thread itself could not be created, and that is shown as a
    // lack of memory.
    if (isWorkerRunning(shell)) {
        refused(shell, Refusal{resources::MessageId::WorkerRuns, item, {}});
    } else {
        showFailure(shell, Error{ErrorKind::OutOfMemory, "", 0, 0, "no thread could be started", kExitFailure});
    }
    return false;
}

}  // namespace

void commandPropLoad(Shell& shell) {
    if (refused(shell, refusePropLoad(shell))) {
        return;
    }
    shell.commandState = resources::kPropLoadCommand;
    const auto file = structureBox(shell);
    if (!file) {
        return;
    }
    if (Status s = openNetworkFile(shell.state, *file); !s) {
        showFailure(shell, s);
        return;
    }
    // The structure file has been opened by now, so cancelling the propagation box that follows
    // does not bring the previous network back. This repaint shows the new one behind that box.
    repaint(shell, shell.mainFrame);
    propagate(shell);
    repaint(shell, shell.mainFrame);
}

void commandPropagate(Shell& shell) {
    if (refused(shell, refusePropagate(shell))) {
        return;
    }
    shell.commandState = resources::kPropagateCommand;
    propagate(shell);
    repaint(shell, shell.mainFrame);
}

void commandVirtuell(Shell& shell) {
    if (refused(shell, refuseVirtuell(shell))) {
        return;
    }
    shell.commandState = resources::kVirtuellCommand;
    if (Status s = slideTrainingWindow(shell.state); !s) {
        // No return here: the repaint below is due whether the window was slid or not.
        showFailure(shell, s);
    }
    repaint(shell, shell.mainFrame);
}

void commandVirtStru(Shell& shell) {
    if (refused(shell, refuseVirtStru(shell))) {
        return;
    }
    shell.commandState = resources::kVirtStruCommand;
    // Must come before the start, because it changes the state that the worker may use as soon as
    // it runs.
    prepareVirtualTraining(shell.state);
    // The result can be dropped: started has already shown any failure, and the repaint follows
    // either way.
    started(shell, startTrainingWorker(shell), resources::kVirtStruItem);
    repaint(shell, shell.mainFrame);
}

void commandVirtProp(Shell& shell) {
    if (refused(shell, refuseVirtProp(shell))) {
        return;
    }
    shell.commandState = resources::kVirtPropCommand;
    if (Status s = runNextVirtualPropagation(shell.state, shell.virtualFolder); !s) {
        showFailure(shell, s);
    } else {
        // Only a successful run has a new forecast for the chart; the main window is redrawn after
        // a failure too.
        repaint(shell, shell.chartFrame);
    }
    repaint(shell, shell.mainFrame);
}

void commandVirtCycle(Shell& shell) {
    if (refused(shell, refuseVirtCycle(shell))) {
        return;
    }
    shell.commandState = resources::kVirtCycleCommand;
    // Returns once the worker has started. The loop's steps reach the main window later as
    // msgVirtualStepDone.
    started(shell, startLoopWorker(shell), resources::kVirtCycleItem);
    repaint(shell, shell.mainFrame);
}

void commandSave(Shell& shell) {
    if (refused(shell, refuseSave(shell))) {
        return;
    }
    shell.commandState = resources::kSaveCommand;
    // Saved or cancelled, the window behind the dialog needs the same repaint, so the outcome is
    // not asked for.
    dialogs::openSaveStructureDialog(shell.state, shell.mainFrame);
    repaint(shell, shell.mainFrame);
}

void commandCompareData(Shell& shell) {
    // With no refusal to ask about, commandState is set at once and keeps this value even if the
    // file box is cancelled.
    shell.commandState = resources::kCompareDataCommand;
    const auto file = realResultBox(shell);
    if (!file) {
        return;
    }
    if (Status s = loadRealResultsFrom(shell.state, *file); !s) {
        showFailure(shell, s);
    } else {
        repaint(shell, shell.chartFrame);
    }
    repaint(shell, shell.mainFrame);
}

void commandDefault(Shell& shell) {
    shell.commandState = resources::kDefaultCommand;
    // Only a confirmed dialog posts the message and redraws the chart for it. After a cancel, just
    // the main window is redrawn where the dialog stood.
    if (dialogs::openSettingsDialog(shell.state, shell.mainFrame)) {
        postMessage(shell, shell.mainFrame, msgSettingsChanged);
        repaint(shell, shell.chartFrame);  // the grid's new range shows at once
    } else {
        repaint(shell, shell.mainFrame);
    }
}

void commandAbout(Shell& shell) {
    shell.commandState = resources::kAboutCommand;
    // The dialog gets no state, so commandState is all that this command changes.
    dialogs::openAboutDialog(shell.mainFrame);
    repaint(shell, shell.mainFrame);
}

void commandStop(Shell& shell) {
    // This only asks the worker to stop and does not wait here for its end. commandState keeps the
    // value set by an earlier command.
    requestWorkerStop(shell);
}

}  // namespace quarvel::shell
