// The units-per-layer dialog (1035, German 4035), once per hidden layer of
// the New chain (once also for 2 layers, where its number is stored and not
// used). It shows the layer asked for (layerIndex, 0-based), the layer count
// and the random seed; only the size field (1041, template text "1") is read.
//
// On Ok, with 3 or more layers a size below 1 is refused ("Layer k"). Not
// the last hidden layer: the size is stored, layerIndex raised, the dialog
// closed. The last: the size is stored and startTraining runs while the
// dialog is still open; only when it succeeds does the dialog close. A
// refusal or a failure leaves the dialog open with what was typed and the
// size not stored.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::dialogs {

enum class LayerSizesOutcome {
    Closed,           // Cancel, Help, Escape or the frame's close
    NextLayer,        // a further hidden layer follows
    TrainingStarted,  // the last layer's Ok built the network and started it
};

// Builds the network and its training data, puts both in place and starts
// training; on a refusal or failure shows its box owned by `dialog` and
// returns false with nothing changed.
using StartTraining = std::function<bool(platform::Window dialog)>;

struct LayerSizesDialog {
    AppState& state;
    std::int16_t& layerIndex;
    StartTraining startTraining;
    LayerSizesOutcome outcome = LayerSizesOutcome::Closed;
};

long layerSizesDlgProc(LayerSizesDialog& context, platform::Window dialog, unsigned msg, long p1, long p2);

}  // namespace quarvel::dialogs
