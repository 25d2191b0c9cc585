/*
 * Runs a propagation from the dialog and closes it only when new values were stored. confirm reads
 * both fields, refuses what cannot work and leaves the rest to propagateInto, which answers in two
 * ways: its Status decides whether a box is shown, the propagated flag whether the dialog closes.
 */
#include "dialogs/propagation_dialog.h"

#include <string>

#include "dialogs/dialog_procedure.h"
#include "dialogs/fields.h"
#include "platform/dialogs.h"
#include "resources/ids.h"
#include "training/chains.h"

namespace quarvel::dialogs {

namespace {

using namespace resources;

void confirm(PropagationDialog& context, platform::Window dialog) {
    AppState& state = context.state;
    const int language = state.settings.languageOffset;
    const std::string name = readNameField(dialog, kPropagationResultFile);
    const std::int16_t runs = readIntegerField(dialog, kPropagationRuns);
    const Network& net = state.network;
    if (name.empty()) {
        showRefusal(dialog, language, MessageId::EmptyFileName);
        return;
    }
    if (net.exists() && net.inputCount() < 1) {
        showRefusal(dialog, language, MessageId::NoInputs);
        return;
    }
    // An empty field gives 0 runs, which skips this check. A network that does not exist passes
    // here and above and is left to propagateInto.
    if (runs > 1 && net.exists() && !forecastFits(net)) {
        showRefusal(dialog, language, MessageId::MoreOutputsThanInputs,
                    {std::to_string(net.inputCount()), std::to_string(net.outputCount())});
        return;
    }
    bool propagated = false;
    if (const Status s = propagateInto(state, name, runs, propagated); !s) {
        showFailure(dialog, language, s.error());
    }
    // Tested apart from the status: when only the forecast failed, its box has been shown but the
    // flag is true, and the dialog must still close.
    if (propagated) {
        context.propagated = true;
        platform::dismissDialog(dialog, kOkButton);
    }
}

}  // namespace

long propagationDlgProc(PropagationDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    return okDialogProc(
        dialog, msg, p1, p2, kOkButton, [&] { setFieldLimits(dialog, kPropagationDialog); },
        [&] { confirm(context, dialog); });
}

}  // namespace quarvel::dialogs
