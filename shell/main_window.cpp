#include "shell/main_window.h"

#include "dialogs/results_dialog.h"
#include "platform/windows.h"
#include "resources/resources.h"
#include "shell/menu.h"
#include "shell/network_commands.h"
#include "shell/program_messages.h"
#include "shell/status_display.h"
#include "shell/trace.h"
#include "shell/workers.h"

namespace quarvel::shell {

namespace {

long command(Shell& shell, Window window, int id) {
    using namespace resources;
    switch (id) {
        case kPropLoadItem:
            commandPropLoad(shell);
            return 0;
        case kPropagateItem:
            commandPropagate(shell);
            return 0;
        case kVirtuellItem:
            commandVirtuell(shell);
            return 0;
        case kVirtStruItem:
            commandVirtStru(shell);
            return 0;
        case kVirtPropItem:
            commandVirtProp(shell);
            return 0;
        case kVirtCycleItem:
            commandVirtCycle(shell);
            return 0;
        case kSaveItem:
            commandSave(shell);
            return 0;
        case kStopItem:
            commandStop(shell);
            return 0;
        case kExitItem:
            sendMessage(shell, window, platform::WM_CLOSE);
            return 0;
        case kCompareDataItem:
            commandCompareData(shell);
            return 0;
        case kDefaultItem:
            commandDefault(shell);
            return 0;
        case kAboutItem:
            commandAbout(shell);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

long mainWindowProc(Shell& shell, Window window, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_CLOSE:
            postMessage(shell, window, platform::WM_QUIT);
            return 0;
        case platform::WM_PAINT:
        case platform::WM_ERASEBACKGROUND:
            // The drawing follows in msgPaintStatus; 1 lets the frame erase
            // the client first.
            postMessage(shell, window, msgPaintStatus);
            return 1;
        case msgPaintStatus:
            drawStatusDisplay(shell.state, window);
            return 0;
        case platform::WM_INITMENU:
            initialiseMenu(shell, platform::frameOf(window));
            return platform::defaultProc(window, msg, p1, p2);
        case platform::WM_COMMAND:
            return command(shell, window, int(p1 & 0xFFFF));
        case msgTrainWorkerReady:
            answerWorkerReady(shell, WorkerKind::Training);
            return 0;
        case msgLoopWorkerReady:
            answerWorkerReady(shell, WorkerKind::VirtualLoop);
            return 0;
        case msgWorkerDone:
            finishWorker(shell);
            dialogs::openResultsDialog(shell.state, shell.mainFrame);
            clearMenuLocks(shell, resources::kPropagateItem, resources::kSaveItem);
            repaint(shell, shell.mainFrame);
            return 0;
        case msgSettingsChanged:
            repaint(shell, shell.mainFrame);
            return 0;
        case msgVirtualStepDone:
            repaint(shell, shell.mainFrame);
            repaint(shell, shell.chartFrame);  // the step's forecast shows in the grid
            return 0;
        default:
            return platform::defaultProc(window, msg, p1, p2);
    }
}

}  // namespace quarvel::shell
