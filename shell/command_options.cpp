// The menu commands Default, About and Stop.
#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "resources/program_messages.h"
#include "shell/command_support.h"
#include "shell/commands.h"
#include "shell/trace.h"
#include "shell/workers.h"

namespace quarvel::shell {

using namespace resources;

void commandDefault(Shell& shell) {
    shell.commandState = kDefaultCommand;
    dialogs::SettingsDialog dialog{shell.state};
    openDialog(shell, kSettingsDialog, shell.mainFrame, withContext(dialog, dialogs::settingsDlgProc));
    // Only a confirmed dialog has changed settings to act on. The message is posted, not sent, so
    // onSettingsChanged runs from the queue and not inside this command.
    if (dialog.confirmed) {
        postMessage(shell, shell.mainFrame, resources::msgSettingsChanged);
        repaint(shell, shell.chartFrame);  // the grid's new range shows at once
    }
    fullRepaint(shell);
}

void commandAbout(Shell& shell) {
    shell.commandState = kAboutCommand;
    // This procedure takes no context, so it is passed without withContext.
    openDialog(shell, kAboutDialog, shell.mainFrame, dialogs::aboutDlgProc);
    fullRepaint(shell);
}

// Sets no commandState and repaints nothing, unlike the commands above. initialiseMenu enables the
// item only while a worker runs.
void commandStop(Shell& shell) {
    requestWorkerStop(shell);
}

}  // namespace quarvel::shell
