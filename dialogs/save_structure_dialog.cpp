/*
 * Writes the network to the file named in the dialog. confirm leaves the writing to saveNetworkAs
 * and dismisses the dialog only after it succeeded, so a refused or failed attempt can be
 * corrected and repeated in the same window. saved is set on that one path and stays false on the
 * others.
 */
#include "dialogs/save_structure_dialog.h"

#include <string>

#include "dialogs/dialog_procedure.h"
#include "dialogs/fields.h"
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
        showRefusal(dialog, language, MessageId::EmptyFileName);
        return;
    }
    if (const Status s = saveNetworkAs(state, name); !s) {
        showFailure(dialog, language, s.error());
        return;
    }
    context.saved = true;
    platform::dismissDialog(dialog, kOkButton);
}

}  // namespace

long saveStructureDlgProc(SaveStructureDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    return okDialogProc(
        dialog, msg, p1, p2, kOkButton, [&] { setFieldLimits(dialog, kSaveStructureDialog); },
        [&] { confirm(context, dialog); });
}

}  // namespace quarvel::dialogs
