/*
 * Asks for the units of one hidden layer at each opening and carries the New chain on. fill and
 * confirm are handed to okDialogProc; confirm either raises the layerIndex it shares by reference
 * with the opener or runs startTraining. The outcome stays Closed unless one of these went
 * through, which tells the opener how the dialog ended.
 */
#include "dialogs/layer_sizes_dialog.h"

#include "dialogs/dialog_procedure.h"
#include "dialogs/fields.h"
#include "engine/defaults.h"
#include "platform/dialogs.h"
#include "resources/ids.h"

namespace quarvel::dialogs {

namespace {

using namespace resources;

void fill(const LayerSizesDialog& context, platform::Window dialog) {
    const AppState& state = context.state;
    setFieldLimits(dialog, kLayerSizesDialog);
    // The size field keeps the template's "1".
    setIntegerField(dialog, kLayerSizesIndex, context.layerIndex);
    setIntegerField(dialog, kLayerSizesLayers, state.entries.layerCountEntry);
    platform::setDialogItemText(dialog, kLayerSizesSeed, seedText(state.entries.randomSeedValue));
}

void confirm(LayerSizesDialog& context, platform::Window dialog) {
    AppState& state = context.state;
    const std::int16_t size = readIntegerField(dialog, kLayerSizesSize);
    const int index = context.layerIndex;
    if (index < 0 || index >= kMaxHiddenLayers) {
        return;  // the entries' refusals keep layerIndex below 20
    }
    // The check sees the converted number: "40000" has become -25536 and is refused with that
    // value in the box. With 2 layers there is no hidden layer, so the size is not checked.
    if (state.entries.layerCountEntry >= 3 && size < 1) {
        // Layer 0 is the input layer: hidden layer `index` is layer index + 1.
        const std::string layer = std::to_string(index + 1);
        const std::string entered = std::to_string(size);
        refuseField(dialog, state.settings.languageOffset, kLayerSizesSize, MessageId::LayerSizeTooSmall,
                    {layer, entered});
        return;
    }
    std::int16_t& entry = state.entries.hiddenSizes[std::size_t(index)];
    const std::int16_t before = entry;
    entry = size;
    // 5 layers have 3 hidden ones, index 0 to 2: 5 - 3 = 2, so 0 and 1 go on and 2 is the last.
    // With 2 layers the bound is -1, and index 0 goes straight to the start.
    if (index < state.entries.layerCountEntry - 3) {
        context.layerIndex = std::int16_t(index + 1);
        context.outcome = LayerSizesOutcome::NextLayer;
        platform::dismissDialog(dialog, kOkButton);
        return;
    }
    // startTraining receives only the window, so the size must already stand in the entries; a
    // failed start puts the old one back. An empty function is tested first, because calling it
    // would throw, and counts as a failure.
    if (!context.startTraining || !context.startTraining(dialog)) {
        entry = before;
        platform::setDialogItemFocus(dialog, kLayerSizesSize);
        return;
    }
    context.outcome = LayerSizesOutcome::TrainingStarted;
    platform::dismissDialog(dialog, kOkButton);
}

}  // namespace

long layerSizesDlgProc(LayerSizesDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    return okDialogProc(
        dialog, msg, p1, p2, kOkButton, [&] { fill(context, dialog); }, [&] { confirm(context, dialog); });
}

}  // namespace quarvel::dialogs
