// New and Open: the first steps of the two chains that end in a training.
#include "datafiles/structure_file.h"
#include "dialogs/training_params_dialog.h"
#include "resources/program_messages.h"
#include "shell/command_support.h"
#include "shell/commands.h"
#include "shell/menu.h"
#include "shell/refusals.h"
#include "shell/trace.h"

namespace quarvel::shell {

using namespace resources;

void commandNew(Shell& shell) {
    if (showRefused(shell, shell.mainFrame, refuseWhileWorkerRuns(shell, kNewItem))) {
        return;
    }
    shell.commandState = kNewCommand;
    dialogs::TrainingParamsDialog context{shell.state, shell.layerIndex};
    openDialog(shell, kTrainingParamsDialog, shell.mainFrame, withContext(context, dialogs::trainingParamsDlgProc));
    fullRepaint(shell);
    // Posted once the dialog has gone, so that the next one never opens
    // while this one is still on the screen.
    if (context.confirmed) {
        postMessage(shell, shell.mainFrame, resources::msgLearnParams);
    }
}

void commandOpen(Shell& shell) {
    if (showRefused(shell, shell.mainFrame, refuseWhileWorkerRuns(shell, kOpenItem))) {
        return;
    }
    shell.commandState = kOpenCommand;
    AppState& state = shell.state;
    const std::string structureBefore = state.files.structureFileName;
    const auto structure = selectFile(shell, FileBoxKind::Structure);
    if (!structure) {
        return;
    }
    state.files.structureFileName = *structure;
    const auto training = selectFile(shell, FileBoxKind::Training);
    if (!training) {
        return;  // the new structure file's name stays; nothing is loaded
    }
    clearMenuLocks(shell, kSaveItem, kSaveItem);
    clearMenuLocks(shell, kPropagateItem, kPropagateItem);
    const std::string trainingBefore = state.files.trainingFileName;
    state.files.trainingFileName = *training;
    // The network is replaced at once; its training data follow once 1503
    // has been confirmed, and the training loop refuses a buffer of another
    // shape meanwhile.
    if (Status s = loadStructureFile(state.files.structureFileName, state.network, state.learning, state.results); !s) {
        state.files.structureFileName = structureBefore;
        state.files.trainingFileName = trainingBefore;
        showError(shell, shell.mainFrame, s.error(), false);
        return;
    }
    sendMessage(shell, shell.mainClient, resources::msgPaintStatus);
    postMessage(shell, shell.mainFrame, resources::msgLearnParams);
}

}  // namespace quarvel::shell
