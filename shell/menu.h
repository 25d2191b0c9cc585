// The main window's menu: item texts in the current language and the items
// that the menu locks allow.
#pragma once

#include "shell/shell.h"

namespace quarvel::shell {

// The locks at start: item 1004 (Prop. Load) unlocked, 1005 to 1010 locked.
void setInitialMenuLocks(Shell& shell);

// Clears the locks of the items firstItem to lastItem (within 1004 to 1010).
// Locks are only ever cleared: an item once enabled stays enabled.
void clearMenuLocks(Shell& shell, int firstItem, int lastItem);

// On every WM_INITMENU: items 1002 to 1014 take strings 2000 + languageOffset
// + k, at most 12 characters each; each item whose lock is 0 is enabled.
// Items whose lock is set are left as they are. The Stop item takes string
// 2013 + languageOffset and is enabled exactly while a worker runs.
void initialiseMenu(const Shell& shell, Window frame);

}  // namespace quarvel::shell
