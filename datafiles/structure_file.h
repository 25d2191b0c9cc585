// The structure/weight file: learning rate, shape and every weight of a
// network, as text.
//
//   N0.500000 3\n            "N%f %d\n": learning rate, layer count
//   3 3 1 \n                 each layer size with "%d "
//   \n                       before each weight matrix an empty line,
//      0.123456   -0.500000 ...\n   then one line per row, "%11.6f " each
//
// After the first byte the reader skips any whitespace, so CR LF line ends
// and all numbers on one line read the same.
//
// A reader that fails leaves the network and learning rate it was given as
// they were; a writer that fails leaves an earlier file intact.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/learning_values.h"
#include "engine/network.h"
#include "engine/results.h"
#include "engine/status.h"

namespace quarvel {

// The file's bytes for a network and its learning rate. Cannot fail (except
// as std::string's allocation does).
std::string formatStructureFile(const Network& net, float learnRate);

// Parses a structure file's text into `net` and `learnRate`; `fileName` goes
// into messages. Fails with NotAStructureFile (empty, or the first byte is not
// "N"), NotANumber, NotFinite ("inf", "nan", "1e999") or EndedEarly with the
// value's position, BadShape (fewer than 2 layers, a size below 1) and
// TooManyWeights (more weights declared than the rest of the text can hold,
// at one value per two bytes) before anything is allocated, OutOfMemory. The
// outputs are changed only on success.
Status parseStructureFile(std::string_view text, const std::string& fileName, Network& net, float& learnRate);

// The same from a stream, read as the values are taken. `size`, when known,
// is the stream's length in bytes (a regular file's size) and bounds the
// weights as for a text; without it the weights are read before the network
// is allocated, into memory that grows with what was read.
Status parseStructureFile(std::istream& in, const std::string& fileName, Network& net, float& learnRate,
                          std::optional<std::uint64_t> size);

// Reads the structure file `fileName` into `net` and `learnRate` (changed
// only on success), bounding the weights by the size of a regular file.
// Fails with CannotOpen and the failures of parseStructureFile.
Status readStructureFile(const std::string& fileName, Network& net, float& learnRate);

// Writes `net` and `learnRate` as the structure file `fileName` (replacing
// the file safely). Fails with NotReady naming the file when the network does
// not exist, and with CannotWrite.
Status saveStructureFile(const std::string& fileName, const Network& net, float learnRate);

// Replaces `net` and learning.learnRate by those of the structure file
// `fileName` and clears results.forecastInputPrepared (the opened network has
// no forecast input). Fails like readStructureFile, changing nothing.
Status loadStructureFile(const std::string& fileName, Network& net, LearningValues& learning, Results& results);

}  // namespace quarvel
