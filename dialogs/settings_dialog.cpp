#include "dialogs/settings_dialog.h"

#include "dialogs/fields.h"
#include "platform/dialogs.h"
#include "resources/dialog_templates.h"

namespace quarvel::dialogs {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

void fill(const AppState& state, platform::Window dialog) {
    using namespace resources;
    setFieldLimits(dialog, kSettingsDialog);
    setIntegerField(dialog, kSettingsRangeFrom, state.rangeFrom);
    setIntegerField(dialog, kSettingsRangeTo, state.rangeTo);
    setIntegerField(dialog, kSettingsRangeStep, state.rangeStep);
    setIntegerField(dialog, kSettingsGridColumns, state.gridColumns);
    setIntegerField(dialog, kSettingsGridRows, state.gridRows);
    setIntegerField(dialog, kSettingsMaxCycles, state.maxCycles.load(relaxed));
    setRealField(dialog, kSettingsToleranceStep, state.toleranceStep.load(relaxed));
    setRealField(dialog, kSettingsLearnRateStep, state.learnRateStep.load(relaxed));
    setIntegerField(dialog, kSettingsVirtualRuns, state.virtualRuns.load(relaxed));
    setIntegerField(dialog, kSettingsRealResultCount, state.realResultCount);
    setIntegerField(dialog, kSettingsPriorityClass, state.threadPriorityClass);
    setIntegerField(dialog, kSettingsPriorityDelta, state.threadPriorityDelta);
    platform::setDialogItemText(dialog, kSettingsLanguage, languageText(state.languageOffset));
}

void store(AppState& state, platform::Window dialog) {
    using namespace resources;
    state.rangeFrom = readIntegerField(dialog, kSettingsRangeFrom);
    state.rangeTo = readIntegerField(dialog, kSettingsRangeTo);
    state.rangeStep = readIntegerField(dialog, kSettingsRangeStep);
    state.gridColumns = readIntegerField(dialog, kSettingsGridColumns);
    state.gridRows = readIntegerField(dialog, kSettingsGridRows);
    state.maxCycles.store(readIntegerField(dialog, kSettingsMaxCycles), relaxed);
    state.toleranceStep.store(readRealField(dialog, kSettingsToleranceStep), relaxed);
    state.learnRateStep.store(readRealField(dialog, kSettingsLearnRateStep), relaxed);
    state.virtualRuns.store(readIntegerField(dialog, kSettingsVirtualRuns), relaxed);
    state.realResultCount = readIntegerField(dialog, kSettingsRealResultCount);
    state.threadPriorityClass = readIntegerField(dialog, kSettingsPriorityClass);
    state.threadPriorityDelta = readIntegerField(dialog, kSettingsPriorityDelta);
    state.languageOffset = std::int16_t(languageFromText(platform::dialogItemText(dialog, kSettingsLanguage)));
}

}  // namespace

long settingsDlgProc(AppState& state, platform::Window dialog, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_INITDLG:
            fill(state, dialog);
            return 0;
        case platform::WM_COMMAND:
            if ((p1 & 0xFFFF) == resources::kOkButton) {
                store(state, dialog);
                platform::dismissDialog(dialog, resources::kOkButton);
                return 0;
            }
            return platform::defaultDialogProc(dialog, msg, p1, p2);
        default:
            return platform::defaultDialogProc(dialog, msg, p1, p2);
    }
}

bool openSettingsDialog(AppState& state, platform::Window owner) {
    const auto dialogTemplate = resources::dialogTemplate(resources::kSettingsDialog + state.languageOffset);
    if (!dialogTemplate) {
        return false;
    }
    return platform::dialogBox(owner, *dialogTemplate, [&state](platform::Window d, unsigned msg, long p1, long p2) {
               return settingsDlgProc(state, d, msg, p1, p2);
           }) == resources::kOkButton;
}

}  // namespace quarvel::dialogs
