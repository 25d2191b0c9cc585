#include "dialogs/results_dialog.h"

#include <string>

#include "datafiles/number_text.h"
#include "platform/dialogs.h"
#include "resources/dialog_templates.h"

namespace quarvel::dialogs {

namespace {

std::string realText(float value) {
    std::string text;
    appendValue(text, value);
    return text;
}

void fill(const AppState& state, platform::Window dialog) {
    using namespace resources;
    // The cycle field's limit comes after its text, as the template has it.
    platform::setDialogItemText(dialog, kResultsCycles, std::to_string(state.progress.cycleCount.load()));
    platform::setTextLimit(dialog, kResultsCycles, 8);
    platform::setDialogItemText(dialog, kResultsMaxError, realText(state.progress.maxError.load()));
    platform::setDialogItemText(dialog, kResultsLearnRate, realText(state.learning.learnRate.load()));
    platform::setDialogItemText(dialog, kResultsTolerance, realText(state.learning.errorTolerance.load()));
    platform::setDialogItemText(dialog, kResultsLayers, std::to_string(state.network.layerCount));
    platform::setDialogItemText(dialog, kResultsLastMaxError, realText(state.progress.lastMaxError.load()));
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

void openResultsDialog(const AppState& state, platform::Window owner) {
    const auto dialogTemplate = resources::dialogTemplate(resources::kResultsDialog + state.settings.languageOffset);
    if (!dialogTemplate) {
        return;
    }
    platform::dialogBox(owner, *dialogTemplate, [&state](platform::Window d, unsigned msg, long p1, long p2) {
        return resultsDlgProc(state, d, msg, p1, p2);
    });
}

}  // namespace quarvel::dialogs
