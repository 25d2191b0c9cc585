// The real results file: observed values of the series, against which the
// propagated values are compared.
//
// Decimal numbers separated by any whitespace, no header and no count, read
// in file order until the end, the first text that is not a number (or not a
// finite one), or the capacity, whichever comes first; the rest is ignored
// without a message. The file is read only as far as the values taken.
// A load that fails leaves the real results as they were.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/results.h"
#include "engine/status.h"

namespace quarvel {

// The values of `text` (or of a stream, read as they are taken) as the file
// is read: at most `capacity` of them. Cannot fail: reading stops at the
// first text that is not a number or not a finite one.
std::vector<float> parseRealResults(std::string_view text, std::int32_t capacity);
std::vector<float> parseRealResults(std::istream& in, std::int32_t capacity);

// Replaces results.realResults (realResultCount entries, 0.0 past the values
// read) and realResultsRead with the values of the real results file
// `fileName`. realResultCount is taken at each load. Fails with CannotOpen
// naming the file, BadShape for a negative realResultCount, OutOfMemory; on
// failure `results` is unchanged.
Status loadRealResults(const std::string& fileName, Results& results);

}  // namespace quarvel
