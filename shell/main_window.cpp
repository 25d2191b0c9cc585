/*
 * Receives the main window's messages and passes each to the function that does the work; what it
 * doesn't know goes to the platform's default procedure. Menu ids take a second step through
 * command, which calls one function per item. Longer tasks come back here as messages: a command
 * or worker posts one, and its handler runs later from the queue. Painting works the same way,
 * with the paint messages only asking for msgPaintStatus, which draws.
 */
#include "shell/main_window.h"

#include "platform/windows.h"
#include "resources/program_messages.h"
#include "resources/resources.h"
#include "shell/commands.h"
#include "shell/menu.h"
#include "shell/status_display.h"
#include "shell/trace.h"
#include "shell/workers.h"

namespace quarvel::shell {

namespace {

// The menu's commands and F3. False for an id that is no command.
bool command(Shell& shell, Window window, int id) {
    using namespace resources;
    // True means only that the id belongs to a command. One that was refused, cancelled or failed
    // counts as handled too, so it must not reach the default procedure.
    switch (id) {
        case kNewItem:
            commandNew(shell);
            return true;
        case kOpenItem:
            commandOpen(shell);
            return true;
        case kPropLoadItem:
            commandPropLoad(shell);
            return true;
        case kPropagateItem:
            commandPropagate(shell);
            return true;
        case kVirtuellItem:
            commandVirtuell(shell);
            return true;
        case kVirtStruItem:
            commandVirtStru(shell);
            return true;
        case kVirtPropItem:
            commandVirtProp(shell);
            return true;
        case kVirtCycleItem:
            commandVirtCycle(shell);
            return true;
        case kSaveItem:
            commandSave(shell);
            return true;
        case kExitItem:
            // commandState stays as it was.
            sendMessage(shell, window, platform::WM_CLOSE);
            return true;
        case kCompareDataItem:
            commandCompareData(shell);
            return true;
        case kDefaultItem:
            commandDefault(shell);
            return true;
        case kAboutItem:
            commandAbout(shell);
            return true;
        case kStopItem:
            commandStop(shell);
            return true;
        default:
            return false;
    }
}

}  // namespace

long mainWindowProc(Shell& shell, Window window, unsigned msg, long p1, long p2) {
    switch (msg) {
        // The Exit item arrives here as well, through the WM_CLOSE that command sends, so both
        // ways of closing end in the same WM_QUIT.
        case platform::WM_CLOSE:
            postMessage(shell, window, platform::WM_QUIT);
            return 0;
        case platform::WM_PAINT:
        case platform::WM_ERASEBACKGROUND:
            // The drawing follows in msgPaintStatus; 1 lets the frame erase
            // the client first.
            postMessage(shell, window, resources::msgPaintStatus);
            return 1;
        // Commands also send this message directly when the status must be drawn without waiting
        // for a paint message.
        case resources::msgPaintStatus:
            // The worker writes `stopped` as it ends: read only once it
            // has been joined.
            drawStatusDisplay(shell.state, window, !isWorkerRunning(shell) && shell.worker.stopped);
            return 0;
        // Texts, locks and the Stop item are brought up to date before the default handling goes
        // on with the menu.
        case platform::WM_INITMENU:
            initialiseMenu(shell, platform::frameOf(window));
            return platform::defaultProc(window, msg, p1, p2);
        // The item's id is the low 16 bits of p1: 0x103EA gives 0x3EA, which is 1002. An unknown
        // id goes on with p1 uncut.
        case platform::WM_COMMAND:
            return command(shell, window, int(p1 & 0xFFFF)) ? 0 : platform::defaultProc(window, msg, p1, p2);
        case resources::msgLearnParams:
            onLearnParams(shell);
            return 0;
        case resources::msgLayerSizes:
            onLayerSizes(shell);
            return 0;
        // Both kinds of worker report ready to the same function. The message alone tells them
        // apart, so each must keep its matching WorkerKind.
        case resources::msgTrainWorkerReady:
            answerWorkerReady(shell, WorkerKind::Training);
            return 0;
        case resources::msgLoopWorkerReady:
            answerWorkerReady(shell, WorkerKind::VirtualLoop);
            return 0;
        case resources::msgWorkerDone:
            onWorkerDone(shell);
            return 0;
        case resources::msgSettingsChanged:
            onSettingsChanged(shell);
            return 0;
        case resources::msgVirtualStepDone:
            onVirtualStepDone(shell);
            return 0;
        default:
            return platform::defaultProc(window, msg, p1, p2);
    }
}

}  // namespace quarvel::shell
