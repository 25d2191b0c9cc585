#include "dialogs/propagation_dialog.h"

#include <string>

#include "dialogs/fields.h"
#include "dialogs/message_box.h"
#include "platform/dialogs.h"
#include "resources/dialog_templates.h"
#include "resources/messages.h"
#include "training/chains.h"

namespace quarvel::dialogs {

namespace {

using resources::MessageId;

void refuse(const AppState& state, platform::Window dialog, MessageId id,
            std::initializer_list<std::string_view> args = {}) {
    showMessage(dialog, resources::formatMessage(id, state.languageOffset, args), state.languageOffset);
}

void confirm(AppState& state, bool& propagated, platform::Window dialog) {
    using namespace resources;
    const std::string name = readNameField(dialog, kPropagationResultFile);
    const std::int16_t runs = readIntegerField(dialog, kPropagationRuns);
    const Network& net = state.network;
    if (name.empty()) {
        refuse(state, dialog, MessageId::EmptyFileName);
        return;
    }
    if (net.exists() && net.inputCount() < 1) {
        refuse(state, dialog, MessageId::NoInputs);
        return;
    }
    if (runs > 1 && net.exists() && !forecastFits(net)) {
        refuse(state, dialog, MessageId::MoreOutputsThanInputs,
               {std::to_string(net.inputCount()), std::to_string(net.outputCount())});
        return;
    }
    bool ran = false;
    const Status s = propagateInto(state, name, runs, ran);
    if (!s) {
        showFailure(dialog, s.error(), state.languageOffset);
    }
    if (ran) {
        propagated = true;
        platform::dismissDialog(dialog, kOkButton);
    }
}

}  // namespace

long propagationDlgProc(AppState& state, bool& propagated, platform::Window dialog, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_INITDLG:
            setFieldLimits(dialog, resources::kPropagationDialog);
            return 0;
        case platform::WM_COMMAND:
            if ((p1 & 0xFFFF) == resources::kOkButton) {
                confirm(state, propagated, dialog);
                return 0;
            }
            return platform::defaultDialogProc(dialog, msg, p1, p2);
        default:
            return platform::defaultDialogProc(dialog, msg, p1, p2);
    }
}

bool openPropagationDialog(AppState& state, platform::Window owner) {
    const auto dialogTemplate = resources::dialogTemplate(resources::kPropagationDialog + state.languageOffset);
    if (!dialogTemplate) {
        return false;
    }
    bool propagated = false;
    platform::dialogBox(owner, *dialogTemplate,
                        [&state, &propagated](platform::Window d, unsigned msg, long p1, long p2) {
                            return propagationDlgProc(state, propagated, d, msg, p1, p2);
                        });
    return propagated;
}

}  // namespace quarvel::dialogs
