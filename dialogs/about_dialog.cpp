#include "dialogs/about_dialog.h"

#include "platform/dialogs.h"
#include "resources/dialog_templates.h"

namespace quarvel::dialogs {

long aboutDlgProc(platform::Window dialog, unsigned msg, long p1, long p2) {
    return platform::defaultDialogProc(dialog, msg, p1, p2);
}

void openAboutDialog(platform::Window owner) {
    if (const auto dialogTemplate = resources::dialogTemplate(resources::kAboutDialog)) {
        platform::dialogBox(owner, *dialogTemplate, aboutDlgProc);
    }
}

}  // namespace quarvel::dialogs
