// The preparations that come before a training run, as the program's
// commands chain them. Each builds the new network and its pattern buffer
// aside and puts both into the state together, only once both are complete:
// a failure at any step leaves the state exactly as it was.
#pragma once

#include "engine/app_state.h"
#include "engine/status.h"

namespace quarvel {

// New: the network the entries describe (seeded weights, entered learning
// parameters) and the training set read for it, then the progress reset.
// Checks in this order: the entries, the observation count, the training file.
Status prepareNewNetwork(AppState& state);

// Open: the network of structureFileName, the entered learning parameters in
// place of the file's, and the training set read for it, then the progress
// reset. Checks in this order: the structure file, the observation count, the
// training file.
Status prepareOpenedNetwork(AppState& state);

}  // namespace quarvel
