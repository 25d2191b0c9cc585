// The preparations that come before a training run, as the program's
// commands chain them. Each builds the new network and its pattern buffer
// aside and puts both into the state together, only once both are complete:
// a failure at any step leaves the state exactly as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/app_state.h"
#include "engine/network.h"
#include "engine/status.h"

namespace quarvel {

// New: the network the entries describe (seeded weights, entered learning
// parameters) and the training set read for it, then the progress reset.
// Checks in this order: the entries, the observation count, the training file.
Status prepareNewNetwork(AppState& state);

// A further check of the opened network, made right after its file is read.
using NetworkCheck = std::function<Status(const Network& net)>;

// Open: the network of structureFileName, the entered learning parameters in
// place of the file's, and the training set read for it, then the progress
// reset. Checks in this order: the structure file, `check` (when given), the
// observation count, the training file.
Status prepareOpenedNetwork(AppState& state, const NetworkCheck& check = {});

// What the commands that use a network ask before they change anything. Each
// only looks.
//
// A pattern buffer fits the network when it holds at least one pattern of
// n + m values (a Prop. Load of another shape leaves one that does not).
bool trainingDataFit(const AppState& state);
// A forecast feeds the m outputs back as inputs: it needs m <= n.
bool forecastFits(const Network& net);
// The virtual loop has a step to do: virtualRuns > virtualRunNumber (16-bit).
bool virtualStepsRemain(const AppState& state);

// Prop. Load: the network and learning rate of `fileName` replace the state's
// and structureFileName becomes `fileName`. On failure the state, the name
// included, is as it was.
Status openNetworkFile(AppState& state, const std::string& fileName);

// Virt.Stru, before its training worker starts: the step reduction, then the
// progress reset.
void prepareVirtualTraining(AppState& state);

// The propagation dialog's Ok: resultFileName and propagationRuns take the
// entered values, runPropagation runs, then runForecast when `runs` is above
// 1. A forecast the network cannot make (more outputs than inputs) is refused
// before anything changes. When the propagation fails, the state (names,
// runs, values, predictions) is as it was and `propagated` is false; when only
// the forecast fails, the propagation's file and values stay, `propagated` is
// true and the forecast's error is returned.
Status propagateInto(AppState& state, const std::string& resultFile, std::int16_t runs, bool& propagated);

// The save dialog's Ok: writes the network to `fileName` (safely replacing
// an earlier file) and only then makes it structureFileName. Fails with
// NotReady (no network) and CannotWrite, changing nothing.
Status saveNetworkAs(AppState& state, const std::string& fileName);

// Compare Data: realResultFileName becomes `fileName` and loadRealResults
// reads it. On failure the state, the name included, is as it was.
Status loadRealResultsFrom(AppState& state, const std::string& fileName);

}  // namespace quarvel
