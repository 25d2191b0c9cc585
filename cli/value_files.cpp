/*
 * Reads finite floats from text in two layouts: numbers separated by blanks over the whole file,
 * or one column of comma-separated lines below a header. readValues and readColumn open the file
 * and pass the stream on to parseValues and parseColumn, which do the reading. Values are appended
 * to the caller's vector, so it must be cleared first if only the new ones are wanted, and after a
 * failure it keeps those read before it.
 */
#include "cli/value_files.h"

#include <cmath>
#include <fstream>
#include <string_view>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"
#include "datafiles/text_lines.h"

namespace quarvel::cli {

namespace {

// The column here is a character position in the line, counted from 1, while in the messages of
// parseColumn it is the number of a comma-separated field.
Error notFinite(const std::string& file, std::int64_t line, std::size_t column, std::string_view text) {
    return Error{ErrorKind::NotANumber,
                 file,
                 0,
                 0,
                 "line " + std::to_string(line) + ", column " + std::to_string(column) + ": '" + std::string(text) +
                     "' is not a finite number",
                 kExitFailure};
}

// The carriage return counts as a blank, so one left at the end of a line makes no token.
constexpr std::string_view kBlanks = " \t\r\v\f";

}  // namespace

// For "0.5 0.7 end 0.9", EndsTheValues gives 0.5 and 0.7 and success, with the rest unread;
// IsRefused fails and names value 3, which is count + 1.
Status parseValues(std::istream& in, const std::string& file, AtWord atWord, std::vector<float>& values) {
    LineReader lines(in, file);
    std::int64_t count = 0;
    for (std::string line; lines.next(line);) {
        const std::string_view row(line);
        for (std::size_t at = row.find_first_not_of(kBlanks); at != std::string_view::npos;
             at = row.find_first_not_of(kBlanks, at)) {
            // For the last token find_first_of gives npos, and substr cuts the oversized length
            // down to the end of the row.
            const std::string_view token = row.substr(at, row.find_first_of(kBlanks, at) - at);
            // A token may hold more than one number ("0.5-0.3"), as scanf reads it.
            NumberScanner scan(token);
            for (float v = 0.0f; scan.readFloat(v); ++count) {
                if (!std::isfinite(v)) {
                    return notFinite(file, lines.lineNumber(), at + 1, token);
                }
                values.push_back(v);
            }
            // Something other than a number is left in the token. Numbers read from the front of
            // the same token have already been added.
            if (!scan.atEnd()) {
                if (atWord == AtWord::EndsTheValues) {
                    return success();
                }
                return Error{ErrorKind::NotANumber, file,        count + 1, lines.lineNumber(),
                             "is not a number",     kExitFailure};
            }
            at += token.size();
        }
    }
    return lines.status();
}

Status parseColumn(std::istream& in, const std::string& file, std::int32_t column, std::vector<float>& values) {
    LineReader lines(in, file);
    for (std::string line; lines.next(line);) {
        const std::string_view row(line);
        // The first line is skipped whatever it holds, so numbers there are not read. Blank lines
        // are passed over and still count in the line numbers.
        if (lines.lineNumber() == 1 || row.find_first_not_of(kBlanks) == std::string_view::npos) {
            continue;
        }
        std::size_t from = 0;
        // Moves `from` behind one comma per step. For column 2 of "a,0.5,7" it goes from 0 to 2,
        // and the field ends before the next comma: "0.5". Quotes have no meaning here, so a comma
        // inside them also separates.
        for (std::int32_t k = 1; k < column && from != std::string_view::npos; ++k) {
            from = row.find(',', from);
            from = from == std::string_view::npos ? from : from + 1;
        }
        const std::string where =
            "line " + std::to_string(lines.lineNumber()) + ", column " + std::to_string(column) + ": ";
        if (from == std::string_view::npos) {
            return Error{ErrorKind::EndedEarly, file, 0, 0, where + "the line has fewer columns", kExitFailure};
        }
        const std::string_view field = row.substr(from, row.find(',', from) - from);
        NumberScanner scan(field);
        float v = 0.0f;
        // The field must be one number and nothing more, unlike a token in parseValues, which may
        // hold several.
        if (!scan.readFloat(v) || !scan.atEnd()) {
            return Error{ErrorKind::NotANumber, file, 0, 0, where + "'" + std::string(field) + "' is not a number",
                         kExitFailure};
        }
        if (!std::isfinite(v)) {
            return Error{
                ErrorKind::NotANumber, file, 0, 0, where + "'" + std::string(field) + "' is not a finite number",
                kExitFailure};
        }
        values.push_back(v);
    }
    return lines.status();
}

// The path also serves as the file name in the errors of parseValues.
Status readValues(const std::string& path, AtWord atWord, std::vector<float>& values) {
    std::ifstream in;
    if (Status s = openTextFile(path, in); !s) {
        return s;
    }
    return parseValues(in, path, atWord, values);
}

Status readColumn(const std::string& path, std::int32_t column, std::vector<float>& values) {
    std::ifstream in;
    if (Status s = openTextFile(path, in); !s) {
        return s;
    }
    return parseColumn(in, path, column, values);
}

}  // namespace quarvel::cli
