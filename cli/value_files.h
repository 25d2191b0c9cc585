// The values of a series (series --input) and the observed values (compare
// --real), read line by line. Unlike the program's own readers, which take
// what scanf takes, a value that is not a finite number (nan, inf, 1e999) is
// refused with the file, line and column where it stands: a series or a
// comparison built on it would be meaningless.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/status.h"

namespace quarvel::cli {

// What a word (a token that is not a number) does to the values.
enum class AtWord {
    EndsTheValues,  // the values end there and the rest is ignored, as in a real results file
    IsRefused,      // NotANumber: "value 3 (line 2) is not a number"
};

// Appends every value of the text to `values`, any whitespace between. A
// value that is not finite fails with NotANumber ("line 2, column 5: 'nan' is
// not a finite number", the column counting characters from 1), a line
// longer than kMaxLineLength with BadShape.
Status parseValues(std::istream& in, const std::string& file, AtWord atWord, std::vector<float>& values);

// Appends column `column` (from 1) of each line of a CSV text after its
// header line; lines of nothing but blanks are skipped. Fails with EndedEarly
// for a line of fewer columns, with NotANumber for a field that is not one
// finite number ("line 4, column 2: 'x' is not a number"), with BadShape for a
// line longer than kMaxLineLength.
Status parseColumn(std::istream& in, const std::string& file, std::int32_t column, std::vector<float>& values);

// The same on named files; they fail also with CannotOpen.
Status readValues(const std::string& path, AtWord atWord, std::vector<float>& values);
Status readColumn(const std::string& path, std::int32_t column, std::vector<float>& values);

}  // namespace quarvel::cli
