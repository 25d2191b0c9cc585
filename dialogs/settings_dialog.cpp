/*
 * Copies the settings into the fields as text and, on Ok, converts all of them back into the same
 * members. fill and store mirror each other field for field, so a setting added to one needs its
 * line in the other: a field that is read but was not filled would store 0. Nothing is refused; Ok
 * stores what the conversions give and closes.
 */
#include "dialogs/settings_dialog.h"

#include "dialogs/dialog_procedure.h"
#include "dialogs/fields.h"
#include "platform/dialogs.h"
#include "resources/ids.h"

namespace quarvel::dialogs {

namespace {

// A worker may read these atomics while the dialog stores them. Relaxed access delivers each value
// whole but sets no order between them: a worker can see the new maxCycles beside the old
// toleranceStep, so nothing may rely on the values changing together.
constexpr auto relaxed = std::memory_order_relaxed;

void fill(const AppState& state, platform::Window dialog) {
    using namespace resources;
    const Settings& settings = state.settings;
    const LearningValues& learning = state.learning;
    setFieldLimits(dialog, kSettingsDialog);
    setIntegerField(dialog, kSettingsRangeFrom, settings.rangeFrom);
    setIntegerField(dialog, kSettingsRangeTo, settings.rangeTo);
    setIntegerField(dialog, kSettingsRangeStep, settings.rangeStep);
    setIntegerField(dialog, kSettingsGridColumns, settings.gridColumns);
    setIntegerField(dialog, kSettingsGridRows, settings.gridRows);
    setIntegerField(dialog, kSettingsMaxCycles, learning.maxCycles.load(relaxed));
    setRealField(dialog, kSettingsToleranceStep, learning.toleranceStep.load(relaxed));
    setRealField(dialog, kSettingsLearnRateStep, learning.learnRateStep.load(relaxed));
    setIntegerField(dialog, kSettingsVirtualRuns, settings.virtualRuns.load(relaxed));
    setIntegerField(dialog, kSettingsRealResultCount, state.results.realResultCount);
    setIntegerField(dialog, kSettingsPriorityClass, settings.threadPriorityClass);
    setIntegerField(dialog, kSettingsPriorityDelta, settings.threadPriorityDelta);
    platform::setDialogItemText(dialog, kSettingsLanguage, languageText(settings.languageOffset));
}

void store(AppState& state, platform::Window dialog) {
    using namespace resources;
    Settings& settings = state.settings;
    LearningValues& learning = state.learning;
    settings.rangeFrom = readIntegerField(dialog, kSettingsRangeFrom);
    settings.rangeTo = readIntegerField(dialog, kSettingsRangeTo);
    settings.rangeStep = readIntegerField(dialog, kSettingsRangeStep);
    settings.gridColumns = readIntegerField(dialog, kSettingsGridColumns);
    settings.gridRows = readIntegerField(dialog, kSettingsGridRows);
    // Only 16 bits come back from an integer field: "70000" stores 4464 here.
    learning.maxCycles.store(readIntegerField(dialog, kSettingsMaxCycles), relaxed);
    // The real conversion also takes an exponent, so "1e-3" stores 0.001; an empty field stores 0.
    learning.toleranceStep.store(readRealField(dialog, kSettingsToleranceStep), relaxed);
    learning.learnRateStep.store(readRealField(dialog, kSettingsLearnRateStep), relaxed);
    settings.virtualRuns.store(readIntegerField(dialog, kSettingsVirtualRuns), relaxed);
    state.results.realResultCount = readIntegerField(dialog, kSettingsRealResultCount);
    settings.threadPriorityClass = readIntegerField(dialog, kSettingsPriorityClass);
    settings.threadPriorityDelta = readIntegerField(dialog, kSettingsPriorityDelta);
    // languageFromText gives 3000 or 0, so the cast loses nothing. For English the field was
    // filled with an empty text, which reads back as 0.
    settings.languageOffset = std::int16_t(languageFromText(platform::dialogItemText(dialog, kSettingsLanguage)));
}

}  // namespace

long settingsDlgProc(SettingsDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    // Cancel, Help, Escape and the frame's close change nothing.
    return okDialogProc(
        dialog, msg, p1, p2, resources::kOkButton, [&] { fill(context.state, dialog); },
        [&] {
            // The values are read while the window still stands, and confirmed is set only once
            // they are stored.
            store(context.state, dialog);
            context.confirmed = true;
            platform::dismissDialog(dialog, resources::kOkButton);
        });
}

}  // namespace quarvel::dialogs
