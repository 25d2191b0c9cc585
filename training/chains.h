// The preparations that come before a training run, as the program's
// commands chain them. Each builds the new network and its pattern buffer
// aside and puts both into the state together, only once both are complete:
// a failure at any step leaves the state exactly as it was.
#pragma once

#include <cstdint>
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

// Open, when its structure file has already replaced the network: the
// training set read aside for the state's network, then the buffer replaced,
// the entered learning parameters applied and the progress reset. Checks the
// network, the observation count, the training file; a failure changes
// nothing.
Status prepareLoadedNetwork(AppState& state);

// What the commands that use a network ask before they change anything. Each
// only looks.
//
// A pattern buffer fits the network when it holds at least one pattern of
// n + m values (a Prop. Load of another shape leaves one that does not).
bool trainingDataFit(const AppState& state);
// A forecast feeds the m outputs back as inputs: it needs m <= n.
bool forecastFits(const Network& net);
// The virtual loop has a step to do: virtualRuns > virtualRunNumber (16-bit).
bool virtualStepsRemain(const Settings& settings, const Results& results);

// Prop. Load: the network and learning rate of `fileName` replace the state's
// and structureFileName becomes `fileName`. On failure the state, the name
// included, is as it was.
Status openNetworkFile(AppState& state, const std::string& fileName);

// Virt.Stru, before its training worker starts: the step reduction, then the
// progress and the error history reset.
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
