/*
 * Splits a stream into lines and a line into floats. The reader takes characters straight from the
 * stream buffer and remembers its end, so once the text runs out or a line is refused, later calls
 * return false. Errors from both steps go through one helper that puts the line number before the
 * reason.
 */
#include "datafiles/text_lines.h"

#include <cmath>

#include "datafiles/number_text.h"

namespace quarvel {

bool LineReader::next(std::string& line) {
    if (ended_) {
        return false;
    }
    line.clear();
    ++number_;
    std::streambuf* buffer = in_.rdbuf();
    for (int c = buffer->sbumpc(); c != '\n'; c = buffer->sbumpc()) {
        if (c == std::char_traits<char>::eof()) {
            ended_ = true;
            break;
        }
        // Tested before the character is added: a line of exactly 1048576 characters passes, and a
        // carriage return counts towards the limit.
        if (line.size() == kMaxLineLength) {
            ended_ = true;
            status_ = lineError(file_, number_, ErrorKind::BadShape,
                                "is longer than 1 MiB (" + std::to_string(kMaxLineLength) +
                                    " characters); no line of such a file is that long");
            return false;
        }
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

Error lineError(const std::string& file, std::int64_t line, ErrorKind kind, const std::string& what) {
    return Error{kind, file, 0, 0, "line " + std::to_string(line) + ": " + what, kExitFailure};
}

Status valuesOfLine(std::string_view text, const std::string& file, std::int64_t line, std::vector<float>& values) {
    values.clear();
    NumberScanner scan(text);
    float v = 0.0f;
    while (scan.readFloat(v)) {
        if (!std::isfinite(v)) {
            return lineError(file, line, ErrorKind::NotANumber,
                             "value " + std::to_string(values.size() + 1) + " is not a finite number");
        }
        values.push_back(v);
    }
    // The loop also stops at the end of the text, so only leftover characters mean a bad token.
    if (!scan.atEnd()) {
        return lineError(file, line, ErrorKind::NotANumber,
                         "value " + std::to_string(scan.valuesRead() + 1) + " is not a number");
    }
    return success();
}

}  // namespace quarvel
