/*
 * Keeps the menu in step with the language, the locks and the worker. The item id less
 * kFirstLockedItem is the index into menuLocks, where 0 means unlocked. Clearing a lock changes
 * only that array; the item itself follows when initialiseMenu next runs.
 */
#include "shell/menu.h"

#include <algorithm>

#include "platform/windows.h"
#include "resources/resources.h"
#include "shell/workers.h"

namespace quarvel::shell {

namespace {

// The menu's string buffer: 12 characters and the terminator.
constexpr int kItemTextBuffer = 13;

}  // namespace

void setInitialMenuLocks(Shell& shell) {
    shell.menuLocks.fill(1);
    shell.menuLocks[std::size_t(resources::kPropLoadItem - kFirstLockedItem)] = 0;
}

void clearMenuLocks(Shell& shell, int firstItem, int lastItem) {
    // Both ends are clamped to the lockable items, so the index stays inside the array: with locks
    // for 1004 to 1010, a range of 1000 to 1006 clears indices 0 to 2. A reversed range clears
    // nothing.
    for (int item = std::max(firstItem, kFirstLockedItem); item <= std::min(lastItem, kLastLockedItem); ++item) {
        shell.menuLocks[std::size_t(item - kFirstLockedItem)] = 0;
    }
}

void initialiseMenu(const Shell& shell, Window frame) {
    using namespace resources;
    for (int k = 0; k < kMenuItemCount; ++k) {
        platform::setMenuItemText(
            frame, kFirstMenuItem + k,
            platform::loadString(kFirstMenuString + shell.state.settings.languageOffset + k, kItemTextBuffer));
    }
    for (int k = 0; k < kLockedItemCount; ++k) {
        if (shell.menuLocks[std::size_t(k)] == 0) {
            platform::setMenuItemEnabled(frame, kFirstLockedItem + k, true);
        }
    }
    // Stop is no lock: it follows the worker at every opening.
    platform::setMenuItemText(frame, kStopItem,
                              platform::loadString(kStopString + shell.state.settings.languageOffset, kItemTextBuffer));
    platform::setMenuItemEnabled(frame, kStopItem, isWorkerRunning(shell));
}

}  // namespace quarvel::shell
