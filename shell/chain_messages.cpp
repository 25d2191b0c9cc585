// The program's own messages that carry the New and Open chains on, and the
// end of a worker: each opens its dialog once the one before has gone.
#include "dialogs/layer_sizes_dialog.h"
#include "dialogs/learn_params_dialog.h"
#include "dialogs/results_dialog.h"
#include "platform/dialogs.h"
#include "resources/program_messages.h"
#include "resources/resources.h"
#include "shell/command_support.h"
#include "shell/commands.h"
#include "shell/menu.h"
#include "shell/refusals.h"
#include "shell/trace.h"
#include "shell/workers.h"
#include "training/chains.h"

namespace quarvel::shell {

namespace {

using namespace resources;

// The last step of both chains: the worker on what has just been put in
// place. The boxes it shows are owned by `owner`.
void startTraining(Shell& shell, Window owner) {
    clearMenuLocks(shell, kPropagateItem, kSaveItem);
    if (!startTrainingWorker(shell)) {
        showWorkerNotStarted(shell, owner);
    }
}

// The last units-per-layer Ok: the new network and its training data, both
// complete, in place of the old ones, and the training started.
bool startNewTraining(Shell& shell, Window dialog) {
    if (showRefused(shell, dialog, refuseWhileWorkerRuns(shell, kNewItem))) {
        return false;
    }
    if (Status s = prepareNewNetwork(shell.state); !s) {
        showError(shell, dialog, s.error(), true);
        return false;
    }
    startTraining(shell, dialog);
    return true;
}

// msgLayerSizes after Open: the training data of the opened network.
void startOpenedTraining(Shell& shell) {
    if (showRefused(shell, shell.mainFrame, refuseWhileWorkerRuns(shell, kOpenItem))) {
        return;
    }
    if (Status s = prepareLoadedNetwork(shell.state); !s) {
        showError(shell, shell.mainFrame, s.error(), true);
        return;
    }
    startTraining(shell, shell.mainFrame);
    fullRepaint(shell);
}

}  // namespace

void onLearnParams(Shell& shell) {
    dialogs::LearnParamsDialog context{shell.state};
    // Owned by the main window's client, not its frame.
    openDialog(shell, kLearnParamsDialog, shell.mainClient, withContext(context, dialogs::learnParamsDlgProc));
    fullRepaint(shell);
    if (context.confirmed) {
        postMessage(shell, shell.mainFrame, resources::msgLayerSizes);
    }
}

void onLayerSizes(Shell& shell) {
    if (shell.commandState == kOpenCommand) {
        startOpenedTraining(shell);
        return;
    }
    dialogs::LayerSizesDialog context{shell.state, shell.layerIndex, [&shell](Window dialog) {
                                          return startNewTraining(shell, dialog);
                                      }};
    openDialog(shell, kLayerSizesDialog, shell.mainFrame, withContext(context, dialogs::layerSizesDlgProc));
    // However the dialog closed.
    clearMenuLocks(shell, kSaveItem, kSaveItem);
    clearMenuLocks(shell, kPropagateItem, kPropagateItem);
    fullRepaint(shell);
    if (context.outcome == dialogs::LayerSizesOutcome::NextLayer) {
        postMessage(shell, shell.mainFrame, resources::msgLayerSizes);
    }
}

void onWorkerDone(Shell& shell) {
    // Handled when it arrives, also while another dialog is open: the
    // results go on top.
    if (Status s = finishWorker(shell); !s) {
        showError(shell, shell.mainFrame, s.error(), false);
    }
    // A run that Stop ended says so in the title: "Training Results (stopped)".
    const std::string stopped =
        shell.worker.stopped ? " (" + std::string(stringText(kStoppedMark + shell.state.settings.languageOffset)) + ")"
                             : std::string();
    openDialog(shell, kResultsDialog, shell.mainFrame, withContext(shell.state, dialogs::resultsDlgProc), stopped);
    clearMenuLocks(shell, kPropagateItem, kSaveItem);
    fullRepaint(shell);
}

void onSettingsChanged(Shell& shell) {
    // The file selection box and Qt's own buttons follow the language too.
    platform::setLanguage(shell.state.settings.languageOffset == kGermanOffset);
    fullRepaint(shell);
}

void onVirtualStepDone(Shell& shell) {
    fullRepaint(shell);
    repaint(shell, shell.chartFrame);  // the step's forecast shows in the grid
}

}  // namespace quarvel::shell
