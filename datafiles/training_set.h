// The training data file and the pattern buffer it is read into.
//
// The file holds observationCount observations, each n input values then m
// target values, separated by any whitespace; line structure carries no
// meaning and values after the last one needed are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/app_state.h"
#include "engine/pattern_buffer.h"
#include "engine/status.h"

namespace quarvel {

// Reads `count` patterns of `inputs` + `targets` values from `text` into
// `out` (replaced only on success). Fails with BadShape for a count below 1,
// OutOfMemory, NotANumber (with the value's number and line) or EndedEarly
// (how many values were found of how many needed). `fileName` goes into the
// messages. Every failure carries the exit status of a training-data failure,
// except the count, which is an entry.
Status parseTrainingSet(std::string_view text, const std::string& fileName, std::int32_t count, std::int32_t inputs,
                        std::int32_t targets, PatternBuffer& out);

// Reads trainingFileName for the current network and observationCount into
// a new pattern buffer, which replaces the old one only when complete, with
// the read position at its start. Fails with NotReady when no network exists,
// CannotOpen and the failures of parseTrainingSet.
Status readTrainingSet(const AppState& state, PatternBuffer& out);
// The same for a network that is not (yet) the state's.
Status readTrainingSet(const AppState& state, const Network& net, PatternBuffer& out);
Status loadTrainingSet(AppState& state);

// Copies the pattern at the read position into the network (1.0 into the
// bias unit, the n inputs into outputs[0], the m targets into targetVector)
// and advances the position. Does not test for the end of the buffer.
void feedNextPattern(AppState& state);

}  // namespace quarvel
