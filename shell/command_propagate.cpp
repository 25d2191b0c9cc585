// The menu commands Prop. Load and Propagate: the propagation box and the
// propagation dialog, after Prop. Load has opened a network from its
// structure box.
#include "dialogs/propagation_dialog.h"
#include "shell/command_support.h"
#include "shell/commands.h"
#include "shell/menu.h"
#include "shell/refusals.h"
#include "shell/trace.h"
#include "training/chains.h"

namespace quarvel::shell {

namespace {

using namespace resources;

// The propagation box and 1033. After the dialog has propagated (also when a
// forecast after it failed) the items 1005 to 1010 unlock and the chart shows
// the new values at once.
void propagate(Shell& shell) {
    const auto file = selectFile(shell, FileBoxKind::Propagation);
    if (!file) {
        return;
    }
    shell.state.files.propagationFileName = *file;
    dialogs::PropagationDialog dialog{shell.state};
    openDialog(shell, kPropagationDialog, shell.mainFrame, withContext(dialog, dialogs::propagationDlgProc));
    if (dialog.propagated) {
        clearMenuLocks(shell, kPropagateItem, kSaveItem);
        repaint(shell, shell.chartFrame);
    }
    fullRepaint(shell);
}

}  // namespace

void commandPropLoad(Shell& shell) {
    if (showRefused(shell, shell.mainClient, refusePropLoad(shell))) {
        return;
    }
    shell.commandState = kPropLoadCommand;
    const auto file = selectFile(shell, FileBoxKind::Structure);
    if (!file) {
        return;
    }
    if (Status s = openNetworkFile(shell.state, *file); !s) {
        showError(shell, shell.mainClient, s.error(), false);
        return;
    }
    fullRepaint(shell);
    propagate(shell);
}

void commandPropagate(Shell& shell) {
    if (showRefused(shell, shell.mainClient, refusePropagate(shell))) {
        return;
    }
    shell.commandState = kPropagateCommand;
    propagate(shell);
}

}  // namespace quarvel::shell
