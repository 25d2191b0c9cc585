// The training data file and the pattern buffer it is read into.
//
// The file holds observationCount observations, each n input values then m
// target values, separated by any whitespace; line structure carries no
// meaning and values after the last one needed are ignored.
//
// A read that fails leaves the pattern buffer it was given as it was: a new
// buffer replaces it only when complete.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "engine/network.h"
#include "engine/pattern_buffer.h"
#include "engine/status.h"

namespace quarvel {

// Reads `count` patterns of `inputs` + `targets` values from `text` into
// `out` (replaced only on success). Fails with BadShape for a count below 1,
// OutOfMemory, NotANumber or NotFinite (a word, a token of more than 4096
// characters, "inf", "nan", "1e999"; with the value's number and line) or
// EndedEarly (how many values were found of how many needed). `fileName` goes
// into the messages. Every failure carries the exit status of a training-data
// failure, except the count, which is an entry.
Status parseTrainingSet(std::string_view text, const std::string& fileName, std::int32_t count, std::int32_t inputs,
                        std::int32_t targets, PatternBuffer& out);

// The same from a stream, read as the values are taken: reading stops at the
// first value that fails, so the memory used is the buffer and one token.
Status parseTrainingSet(std::istream& in, const std::string& fileName, std::int32_t count, std::int32_t inputs,
                        std::int32_t targets, PatternBuffer& out);

// Reads `observations` patterns for `net` (its inputs, then its outputs'
// targets) from the training data file `fileName` into `out`, with the read
// position at the start. Fails with NotReady when the network does not exist,
// BadShape for fewer than 1 observation (before the file is opened),
// CannotOpen and the failures of parseTrainingSet; every failure names the
// file.
Status readTrainingSet(const std::string& fileName, std::int32_t observations, const Network& net, PatternBuffer& out);

// The program's Load of the training set: readTrainingSet into `patterns`,
// the buffer the network trains on.
Status loadTrainingSet(const std::string& fileName, std::int32_t observations, const Network& net,
                       PatternBuffer& patterns);

// Copies the pattern at the read position of `patterns` into `net` (1.0 into
// the bias unit, the n inputs into outputs[0], the m targets into
// targetVector) and advances the position. Does not test for the end of the
// buffer, nor that its width matches the network.
void feedNextPattern(Network& net, PatternBuffer& patterns);

}  // namespace quarvel
