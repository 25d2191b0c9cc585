// The training parameters dialog (1504, German 4504): the first step of the
// New chain. It shows the entries of the last New and, on Ok, stores what
// was typed: the training data file's name whole, the observations, the
// layers (and starts the layer count of the units-per-layer dialog at 0),
// inputs, outputs and the random seed, as an integer and as a real.
//
// Refused on Ok, in this order, with a box and the dialog left open with
// what was typed and nothing stored: layers outside 2..22, inputs below 0,
// outputs below 1.
#pragma once

#include <cstdint>

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

struct TrainingParamsDialog {
    AppState& state;
    std::int16_t& layerIndex;
    bool confirmed = false;  // Ok stored the entries: the chain goes on
};

long trainingParamsDlgProc(TrainingParamsDialog& context, platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
