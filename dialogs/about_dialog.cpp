/*
 * Passes each message on to the platform's default dialog procedure, unchanged.
 */
#include "dialogs/about_dialog.h"

#include "platform/dialogs.h"

namespace quarvel::dialogs {

long aboutDlgProc(platform::Window dialog, unsigned msg, long p1, long p2) {
    return platform::defaultDialogProc(dialog, msg, p1, p2);
}

}  // namespace quarvel::dialogs
