// The sliding training window and the numbered virtual forecasts of a time
// series: the pattern buffer moves one pattern along the series, the network
// is retrained on it (training/virtual_loop.h), and the forecast of the next
// value goes into a virtual result file of its own.
//
// Virtual result file virt<k>a.erg (k = virtualRunNumber: virt1a.erg,
// virt10a.erg, virt125a.erg), exactly one line feed, after the header:
//
//   4 1\n0.200000 0.300000 0.400000 0.500000          0.612345
//
// All of these need m <= n: the forecast input keeps n - m old inputs and
// takes the m outputs as its newest values. A refused or failed call leaves
// everything it was given as it was, and an earlier file intact.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "engine/network.h"
#include "engine/pattern_buffer.h"
#include "engine/results.h"
#include "engine/shared.h"
#include "engine/status.h"

namespace quarvel {

// The bare name of virtual result file `runNumber`: "virt" + the number in
// decimal + "a.erg". Cannot fail.
std::string virtualFileName(std::int16_t runNumber);

// Virtual result file `runNumber` inside `folder` (the bare name when the
// folder is empty). Cannot fail.
std::string virtualResultPath(const std::string& folder, std::int16_t runNumber);

// The content of a virtual result file: the header "n m", a line feed, the n
// forecast inputs and the m forecast values. Cannot fail.
std::string virtualResultText(std::span<const float> inputs, std::span<const float> forecast);

// Drops the oldest pattern of `patterns`, appends the pattern `net` processed
// last (the input layer's inputs, then the output layer's values), prepares
// the next forecast input in savedOutputs[0] (inputs m + 1 to n, then the m
// outputs; the bias value in entry 0), sets results.forecastInputPrepared and
// the read position to the start of the buffer. Refuses, changing nothing,
// with NotReady (naming `trainingFileName`, the patterns' file) when there is
// no network or no loaded pattern buffer, or the buffer's pattern width does
// not match the network, and with BadShape for more outputs than inputs.
Status slideTrainingWindow(Network& net, PatternBuffer& patterns, Results& results,
                           const std::string& trainingFileName);

// Propagates the prepared forecast input through `net` into virtual result
// file number results.virtualRunNumber inside `folder` (the current directory
// when empty), sets `virtualResultFileName` to its bare name and appends the
// m outputs to results.predictions. Leaves the input layer holding the
// forecast input and the output layer the forecast. Refuses with NotReady
// when there is no network or no slide has prepared the input since the
// network was created or opened (results.forecastInputPrepared); fails with
// CannotWrite naming the file, or OutOfMemory. On any failure nothing is
// changed and an earlier file of that name is intact.
Status runVirtualPropagation(Network& net, Results& results, SharedText& virtualResultFileName,
                             const std::string& folder);

// Virt.Prop: raises results.virtualRunNumber by one (16-bit) and runs the
// virtual propagation; on failure the number is put back.
Status runNextVirtualPropagation(Network& net, Results& results, SharedText& virtualResultFileName,
                                 const std::string& folder);

// Virt.Prop without its file, for a network whose forecast goes into a file
// with others (forecasting/ensemble_virtual.h): propagates the prepared
// forecast input as runVirtualPropagation does, appends the m outputs to
// results.predictions and raises results.virtualRunNumber by one (16-bit).
// Refuses as runVirtualPropagation does (NotReady) and fails with
// OutOfMemory; on failure nothing is changed.
Status propagateNextVirtualForecast(Network& net, Results& results);

// Appends the m outputs of one virtual result file to `forecasts`. Fails as
// readResultCounts does for the header, with BadShape for a file of other
// than two lines or a second line of other than n + m values and NotANumber
// for a word or a value that is not finite, naming the file and line;
// `forecasts` is then unchanged.
Status parseVirtualForecast(std::istream& in, const std::string& file, std::vector<float>& forecasts);

// The outputs of virt1a.erg, virt2a.erg, ... in `folder`, up to the first
// number that has no file; `files` is how many were read. Fails with
// CannotOpen when virt1a.erg is missing, and as parseVirtualForecast for a
// file that does not fit; the outputs are then unchanged.
Status readVirtualForecasts(const std::string& folder, std::vector<float>& forecasts, int& files);

}  // namespace quarvel
