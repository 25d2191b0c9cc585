/*
 * Collects the file, the shape of the network and the seed that the later dialogs of the chain
 * build on. confirm reads every field first, then checks layers, inputs and outputs in that order,
 * so the first one out of range gets the box; the state is written only after all three have
 * passed.
 */
#include "dialogs/training_params_dialog.h"

#include "dialogs/dialog_procedure.h"
#include "dialogs/fields.h"
#include "engine/defaults.h"
#include "platform/dialogs.h"
#include "resources/ids.h"

namespace quarvel::dialogs {

namespace {

using namespace resources;

void fill(const AppState& state, platform::Window dialog) {
    setFieldLimits(dialog, kTrainingParamsDialog);
    platform::setDialogItemText(dialog, kTrainingParamsFile, state.files.trainingFileName);
    setIntegerField(dialog, kTrainingParamsObservations, state.entries.observationCount);
    setIntegerField(dialog, kTrainingParamsLayers, state.entries.layerCountEntry);
    setIntegerField(dialog, kTrainingParamsInputs, state.entries.inputCountEntry);
    setIntegerField(dialog, kTrainingParamsOutputs, state.entries.outputCountEntry);
    // The seed field starts empty at every opening.
}

// The box with the value entered, then the focus back in its field.
void refuse(const AppState& state, platform::Window dialog, int itemId, MessageId id, std::int16_t entered) {
    // The box quotes the converted number, not the typed text: an empty layers field is reported
    // as 0.
    const std::string value = std::to_string(entered);
    refuseField(dialog, state.settings.languageOffset, itemId, id, {value});
}

void confirm(TrainingParamsDialog& context, platform::Window dialog) {
    AppState& state = context.state;
    const std::string file = readNameField(dialog, kTrainingParamsFile);
    const std::int16_t observations = readIntegerField(dialog, kTrainingParamsObservations);
    const std::int16_t layers = readIntegerField(dialog, kTrainingParamsLayers);
    const std::int16_t inputs = readIntegerField(dialog, kTrainingParamsInputs);
    const std::int16_t outputs = readIntegerField(dialog, kTrainingParamsOutputs);
    // The one seed field is read twice, as an integer and as a real, and both are kept: "7.9"
    // gives 7 and 7.9, "1e3" gives 1 and 1000.
    const std::int16_t seed = readIntegerField(dialog, kTrainingParamsSeed);
    const float seedValue = readRealField(dialog, kTrainingParamsSeed);

    // 2 is the least because the input and output layers count too. The upper bound also keeps the
    // units-per-layer dialogs within the array of hidden sizes.
    if (layers < 2 || layers > kMaxLayers) {
        refuse(state, dialog, kTrainingParamsLayers, MessageId::LayerCountRange, layers);
        return;
    }
    // 0 inputs pass here; the propagation dialog is the one that refuses a network without inputs.
    if (inputs < 0) {
        refuse(state, dialog, kTrainingParamsInputs, MessageId::InputCountRange, inputs);
        return;
    }
    if (outputs < 1) {
        refuse(state, dialog, kTrainingParamsOutputs, MessageId::OutputCountRange, outputs);
        return;
    }
    state.files.trainingFileName = file;
    // Neither the file name nor this count is checked here. The learning parameters dialog shows
    // the count only when it is above 0 and refuses less than 1.
    state.entries.observationCount = observations;
    state.entries.layerCountEntry = layers;
    // The units-per-layer dialogs count up from this 0-based index, so each pass has to begin at
    // the first hidden layer; a leftover index would skip layers.
    context.layerIndex = 0;
    state.entries.inputCountEntry = inputs;
    state.entries.outputCountEntry = outputs;
    state.entries.randomSeed = seed;
    state.entries.randomSeedValue = seedValue;
    context.confirmed = true;
    platform::dismissDialog(dialog, kTrainingParamsOk);
}

}  // namespace

long trainingParamsDlgProc(TrainingParamsDialog& context, platform::Window dialog, unsigned msg, long p1, long p2) {
    return okDialogProc(
        dialog, msg, p1, p2, kTrainingParamsOk, [&] { fill(context.state, dialog); },
        [&] { confirm(context, dialog); });
}

}  // namespace quarvel::dialogs
