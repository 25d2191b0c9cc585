#include "dialogs/propagation_dialog.h"

#include <string>

#include "dialogs/fields.h"
#include "dialogs/message_boxes.h"
#include "platform/dialogs.h"
#include "resources/ids.h"
#include "training/chains.h"

namespace quarvel::dialogs {

namespace {

using namespace resources;

void refuse(const AppState& state, platform::Window dialog, MessageId id,
            std::initializer_list<std::string_view> args = {}) {
    const int language = state.settings.languageOffset;
    showBox(dialog, refusalBox(id, language, args), language);
}

void confirm(PropagationDialog& context, platform::Window dialog) {
    AppState& state = context.state;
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
    bool propagated = false;
    if (const Status s = propagateInto(state, name, runs, propagated); !s) {
        const int language = state.settings.languageOffset;
        showBox(dialog, errorBox(s.error(), language, false), language);
    }
    if (propagated) {
        context.propagated = true;
        platform::dismissDialog(dialog, kOkButton);
    }
}

}  // namespace

long propagationDlgProc(PropagationDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_INITDLG:
            setFieldLimits(dialog, kPropagationDialog);
            return 0;
        case platform::WM_COMMAND:
            if ((p1 & 0xFFFF) == kOkButton) {
                confirm(context, dialog);
                return 0;
            }
            // Cancel, Help, Escape and the frame's close: closed, nothing read.
            return platform::defaultDialogProc(dialog, msg, p1, p2);
        default:
            return platform::defaultDialogProc(dialog, msg, p1, p2);
    }
}

}  // namespace quarvel::dialogs
