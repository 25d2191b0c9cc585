// Text files read a line at a time, for the files laid out in lines (result
// files, virtual result files, series): a line is taken whole or refused, and
// memory stays bounded by one line however long the file is.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"

namespace quarvel {

// The longest line these readers take, without its line feed: 1 MiB, far
// more than any line the program writes or a series holds.
inline constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;

// The lines of a stream, one at a time. Every line feed ends a line and
// begins the next, so an empty text is one empty line and a text that ends
// with a line feed ends with an empty one; a carriage return before a line
// feed is dropped.
class LineReader {
public:
    // `file` names the stream in messages.
    LineReader(std::istream& in, std::string file) : in_(in), file_(std::move(file)) {}

    // The next line into `line`. False when no line is left, or when the next
    // one is longer than kMaxLineLength: status() then tells (BadShape, naming
    // the file and the line).
    bool next(std::string& line);
    // 1-based number of the line last read.
    std::int64_t lineNumber() const { return number_; }
    const std::string& file() const { return file_; }
    const Status& status() const { return status_; }

private:
    std::istream& in_;
    std::string file_;
    std::int64_t number_ = 0;
    bool ended_ = false;
    Status status_;
};

// A failure found on line `line` of `file`: "<file>: line <line>: <what>".
Error lineError(const std::string& file, std::int64_t line, ErrorKind kind, const std::string& what);

// The numbers of one line, as the program writes them (any whitespace
// between). Fails with NotANumber at a token that is not a number or a value
// that is not finite ("line 3: value 2 is not a finite number").
Status valuesOfLine(std::string_view text, const std::string& file, std::int64_t line, std::vector<float>& values);

}  // namespace quarvel
