// The menu commands Save and Compare Data.
#include "dialogs/save_structure_dialog.h"
#include "shell/command_support.h"
#include "shell/commands.h"
#include "shell/refusals.h"
#include "shell/trace.h"
#include "training/chains.h"

namespace quarvel::shell {

using namespace resources;

void commandSave(Shell& shell) {
    if (showRefused(shell, shell.mainClient, refuseSave(shell))) {
        return;
    }
    shell.commandState = kSaveCommand;
    dialogs::SaveStructureDialog dialog{shell.state};
    openDialog(shell, kSaveStructureDialog, shell.mainFrame, withContext(dialog, dialogs::saveStructureDlgProc));
    fullRepaint(shell);
}

void commandCompareData(Shell& shell) {
    shell.commandState = kCompareDataCommand;
    const auto file = selectFile(shell, FileBoxKind::RealResult);
    if (!file) {
        return;
    }
    if (Status s = loadRealResultsFrom(shell.state, *file); !s) {
        if (s.error().kind == ErrorKind::BadShape) {
            // The capacity from the settings is wrong, not the file.
            showRefusal(shell, shell.mainClient, MessageId::NegativeRealResultCount,
                        {std::to_string(shell.state.results.realResultCount)});
        } else {
            showError(shell, shell.mainClient, s.error(), false);
        }
        return;
    }
    repaint(shell, shell.chartFrame);  // the real results show in the grid at once
    fullRepaint(shell);
}

}  // namespace quarvel::shell
