/*
 * Shows the figures of a training run from a state it holds as const, so it cannot change them.
 * The fields are filled once, on WM_INITDLG; with no Ok to act on, every other message goes to the
 * platform's default procedure.
 */
#include "dialogs/results_dialog.h"

#include <string>

#include "dialogs/fields.h"
#include "platform/dialogs.h"
#include "resources/dialog_templates.h"

namespace quarvel::dialogs {

namespace {

void fill(const AppState& state, platform::Window dialog) {
    using namespace resources;
    setIntegerField(dialog, kResultsCycles, state.progress.cycleCount.load());
    // Each figure is loaded on its own, so together they are no snapshot. Six decimals are
    // written: an error of 0.0000004 appears as zero.
    setRealField(dialog, kResultsMaxError, state.progress.maxError.load());
    setRealField(dialog, kResultsLearnRate, state.learning.learnRate.load());
    setRealField(dialog, kResultsTolerance, state.learning.errorTolerance.load());
    setIntegerField(dialog, kResultsLayers, state.network.layerCount);
    setRealField(dialog, kResultsLastMaxError, state.progress.lastMaxError.load());
    // The cycle field's limit is set after its text, as it always was.
    setFieldLimits(dialog, kResultsDialog);
}

}  // namespace

long resultsDlgProc(const AppState& state, platform::Window dialog, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_INITDLG:
            fill(state, dialog);
            return 0;
        default:
            return platform::defaultDialogProc(dialog, msg, p1, p2);
    }
}

}  // namespace quarvel::dialogs
