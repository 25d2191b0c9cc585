#include "dialogs/save_structure_dialog.h"

#include <string>

#include "dialogs/fields.h"
#include "dialogs/message_boxes.h"
#include "platform/dialogs.h"
#include "resources/ids.h"
#include "training/chains.h"

namespace quarvel::dialogs {

namespace {

using namespace resources;

void confirm(SaveStructureDialog& context, platform::Window dialog) {
    AppState& state = context.state;
    const int language = state.settings.languageOffset;
    const std::string name = readNameField(dialog, kSaveStructureFile);
    if (name.empty()) {
        showBox(dialog, refusalBox(MessageId::EmptyFileName, language), language);
        return;
    }
    if (const Status s = saveNetworkAs(state, name); !s) {
        showBox(dialog, errorBox(s.error(), language, false), language);
        return;
    }
    context.saved = true;
    platform::dismissDialog(dialog, kOkButton);
}

}  // namespace

long saveStructureDlgProc(SaveStructureDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_INITDLG:
            setFieldLimits(dialog, kSaveStructureDialog);
            return 0;
        case platform::WM_COMMAND:
            if ((p1 & 0xFFFF) == kOkButton) {
                confirm(context, dialog);
                return 0;
            }
            return platform::defaultDialogProc(dialog, msg, p1, p2);
        default:
            return platform::defaultDialogProc(dialog, msg, p1, p2);
    }
}

}  // namespace quarvel::dialogs
