// The preparations that come before a training run, as the program's
// commands chain them. Each builds the new network and its pattern buffer
// aside and puts both into the state together, only once both are complete:
// a failure at any step leaves the state exactly as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/app_state.h"
#include "engine/network.h"
#include "engine/status.h"

namespace quarvel {

// New: the network state.entries describe (seeded weights, entered learning
// values), the training set files.trainingFileName read for it, then
// forecastInputPrepared cleared and the progress reset. Checks in this order:
// the entries, the observation count, the training file; fails with their
// errors (BadShape, OutOfMemory, CannotOpen, NotANumber, EndedEarly).
Status prepareNewNetwork(AppState& state);

// prepareNewNetwork with the training set given as the text of a training
// data file (named `fileName` in messages), for a program that makes its
// windows in memory.
Status prepareNewNetworkFromText(AppState& state, std::string_view text, const std::string& fileName);

// A further check of the opened network, made right after its file is read;
// a failure it returns ends the preparation, changing nothing.
using NetworkCheck = std::function<Status(const Network& net)>;

// Open: the network of files.structureFileName, the entered learning values
// in place of the file's, and the training set read for it, then
// forecastInputPrepared cleared and the progress reset. Checks in this order:
// the structure file, `check` (when given), the observation count, the
// training file; fails with the error of the first that fails.
Status prepareOpenedNetwork(AppState& state, const NetworkCheck& check = {});

}  // namespace quarvel
