#include "dialogs/save_structure_dialog.h"

#include <string>

#include "dialogs/fields.h"
#include "dialogs/message_box.h"
#include "platform/dialogs.h"
#include "resources/dialog_templates.h"
#include "resources/messages.h"
#include "training/chains.h"

namespace quarvel::dialogs {

namespace {

void confirm(AppState& state, platform::Window dialog) {
    const std::string name = readNameField(dialog, resources::kSaveStructureFile);
    if (name.empty()) {
        showMessage(dialog, resources::formatMessage(resources::MessageId::EmptyFileName, state.languageOffset),
                    state.languageOffset);
        return;
    }
    if (const Status s = saveNetworkAs(state, name); !s) {
        showFailure(dialog, s.error(), state.languageOffset);
        return;
    }
    platform::dismissDialog(dialog, resources::kOkButton);
}

}  // namespace

long saveStructureDlgProc(AppState& state, platform::Window dialog, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_INITDLG:
            setFieldLimits(dialog, resources::kSaveStructureDialog);
            return 0;
        case platform::WM_COMMAND:
            if ((p1 & 0xFFFF) == resources::kOkButton) {
                confirm(state, dialog);
                return 0;
            }
            return platform::defaultDialogProc(dialog, msg, p1, p2);
        default:
            return platform::defaultDialogProc(dialog, msg, p1, p2);
    }
}

bool openSaveStructureDialog(AppState& state, platform::Window owner) {
    const auto dialogTemplate = resources::dialogTemplate(resources::kSaveStructureDialog + state.languageOffset);
    if (!dialogTemplate) {
        return false;
    }
    return platform::dialogBox(owner, *dialogTemplate, [&state](platform::Window d, unsigned msg, long p1, long p2) {
               return saveStructureDlgProc(state, d, msg, p1, p2);
           }) == resources::kOkButton;
}

}  // namespace quarvel::dialogs
