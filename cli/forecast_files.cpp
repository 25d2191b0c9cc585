/*
 * Turns result files and numbered virtual result files back into one flat list of forecasts. Each
 * file passes through readCounted, which reads the text whole, cuts it into lines and takes the
 * input and output counts from the first; the two readers then check the values of the following
 * lines against those counts. The lines are views into the file's text, so a CountedFile has to
 * outlive their use. Both readers collect into a local vector and hand it over at the end, so a
 * failure leaves the caller's values untouched.
 */
#include "cli/forecast_files.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"
#include "datafiles/virtual_forecast.h"

namespace quarvel::cli {

namespace {

// Compared with a whole line, so a space before or after the signs keeps a line from matching.
constexpr std::string_view kStepLine = "##########################";

// The loop runs while start <= size so that whatever follows the last line feed is a line too,
// even when empty: "a\nb\n" gives "a", "b" and "", and an empty text gives one empty line. header
// depends on this when it takes lines.front() without a check, and both readers have to reckon
// with the extra line at the end.
std::vector<std::string_view> linesOf(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        // Drops the carriage return of a CR LF ending, which would otherwise keep a step line from
        // equalling kStepLine and the final line from counting as empty.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

Status lineError(const std::string& path, std::size_t index, ErrorKind kind, const std::string& what) {
    return Error{kind, path, 0, 0, "line " + std::to_string(index + 1) + ": " + what, kExitFailure};
}

// The numbers of one line; fails at a token that is not one.
Status numbersOf(const std::string& path, std::size_t index, std::string_view line, std::vector<float>& out) {
    out.clear();
    NumberScanner scan(line);
    float v = 0.0f;
    while (scan.readFloat(v)) {
        out.push_back(v);
    }
    // readFloat fails both at the end of the line and at a bad token; atEnd tells the two apart.
    // The message counts the token from 1, one past the values already read.
    if (!scan.atEnd()) {
        return lineError(path, index, ErrorKind::NotANumber,
                         "value " + std::to_string(scan.valuesRead() + 1) + " is not a number");
    }
    return success();
}

// A count of the header as the writers produce it: a whole number from `least`
// to the largest 32-bit count. Anything else (1e30, nan, 2.5) would not even
// convert to an integer.
bool isCount(float value, float least) {
    // The upper bound is 2^31 and exclusive because a float holds that value exactly, while
    // 2147483647 has no float of its own. A nan fails the first comparison, and 2.5 differs from
    // its floor.
    return value >= least && value < 2147483648.0f && value == std::floor(value);
}

std::string countText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string plural(std::int32_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

Status header(const std::string& path, const std::vector<std::string_view>& lines, std::int32_t& n, std::int32_t& m) {
    std::vector<float> counts;
    // An unreadable first line and one with more or fewer than two values get the same message, as
    // either way the file has no header.
    if (Status s = numbersOf(path, 0, lines.front(), counts); !s || counts.size() != 2) {
        return Error{ErrorKind::BadShape,
                     path,
                     0,
                     0,
                     "is not a result file: it does not begin with its counts of inputs and outputs",
                     kExitFailure};
    }
    // Outputs start at 1, so a full record is at least one value wide and an empty line cannot
    // pass for one.
    if (!isCount(counts[0], 0.0f) || !isCount(counts[1], 1.0f)) {
        // When both counts are bad, the message names the inputs.
        const bool inputs = !isCount(counts[0], 0.0f);
        return lineError(path, 0, ErrorKind::BadShape,
                         "the count of " + std::string(inputs ? "inputs " : "outputs ") +
                             countText(counts[inputs ? 0 : 1]) + " is not a whole number from " + (inputs ? "0" : "1") +
                             " to 2147483647");
    }
    n = std::int32_t(counts[0]);
    m = std::int32_t(counts[1]);
    return success();
}

// A result or virtual file read whole, cut into lines, its counts taken from
// the first line. The lines point into `text`: fill it in place, never move it.
struct CountedFile {
    // A short string may keep its characters inside the object itself, so even a move could leave
    // the views dangling.
    std::string text;
    std::vector<std::string_view> lines;
    std::int32_t n = 0;
    std::int32_t m = 0;
};

Status readCounted(const std::string& path, CountedFile& file) {
    if (Status s = readTextFile(path, file.text); !s) {
        return s;
    }
    file.lines = linesOf(file.text);
    return header(path, file.lines, file.n, file.m);
}

Status wrongCount(const std::string& path, std::size_t index, std::size_t found, std::size_t wanted) {
    return lineError(path, index, ErrorKind::BadShape,
                     "holds " + std::to_string(found) + " values, " + std::to_string(wanted) + " are due");
}

}  // namespace

Status readResultForecasts(const std::string& path, std::vector<float>& forecasts) {
    CountedFile file;
    if (Status s = readCounted(path, file); !s) {
        return s;
    }
    const std::vector<std::string_view>& lines = file.lines;
    const std::int32_t n = file.n;
    const std::int32_t m = file.m;
    // One step line anywhere selects the forecast layout for the whole file; a misplaced one is
    // then reported as an error of that layout.
    bool forecastLayout = false;
    for (std::string_view line : lines) {
        forecastLayout = forecastLayout || line == kStepLine;
    }
    std::vector<float> values;
    std::vector<float> found;
    // A forecast feeds the outputs back as inputs: its writer refuses more
    // outputs than inputs, and the steps below take the last m inputs.
    if (forecastLayout && m > n) {
        return lineError(path, 0, ErrorKind::BadShape,
                         "the header gives " + plural(m, "output") + " for " + plural(n, "input"));
    }
    if (forecastLayout) {
        // Steps of three lines: inputs, outputs, the line of number signs.
        std::size_t k = 1;
        // Steps begin at lines[1], lines[4], lines[7] and so on, and the loop takes a step only
        // when its three lines exist. With two steps and a final line feed there are 8 lines, and
        // k stops at 7, the empty one.
        for (; k + 2 < lines.size(); k += 3) {
            if (Status s = numbersOf(path, k, lines[k], values); !s) {
                return s;
            }
            if (values.size() != std::size_t(n)) {
                return wrongCount(path, k, values.size(), std::size_t(n));
            }
            // Later steps' inputs are checked but not collected. With n = 3, m = 1 and two steps,
            // the result holds 3 values: the last input of step 1 and one output from each step.
            // The check of m against n above keeps values.end() - m inside the vector.
            if (k == 1) {
                found.insert(found.end(), values.end() - m, values.end());
            }
            if (Status s = numbersOf(path, k + 1, lines[k + 1], values); !s) {
                return s;
            }
            if (values.size() != std::size_t(m)) {
                return wrongCount(path, k + 1, values.size(), std::size_t(m));
            }
            found.insert(found.end(), values.begin(), values.end());
            if (lines[k + 2] != kStepLine) {
                return lineError(path, k + 2, ErrorKind::BadShape, "is not the line that ends a forecast step");
            }
        }
        // What remains after the last whole step may be nothing or a single empty line; one or two
        // lines of an unfinished step are refused here.
        if (k < lines.size() && !(k + 1 == lines.size() && lines[k].empty())) {
            return lineError(path, k, ErrorKind::BadShape, "is not part of a forecast step");
        }
    } else {
        // Summed as std::size_t because two large 32-bit counts could overflow std::int32_t.
        const std::size_t width = std::size_t(n) + std::size_t(m);
        for (std::size_t k = 1; k < lines.size(); ++k) {
            if (Status s = numbersOf(path, k, lines[k], values); !s) {
                return s;
            }
            // With n = 2 and m = 1, a line of 3 values adds its third. A last line of 0 to 2
            // values is accepted and adds nothing, while the same line earlier in the file is an
            // error.
            if (values.size() == width) {
                found.insert(found.end(), values.end() - m, values.end());
            } else if (k + 1 != lines.size() || values.size() > std::size_t(n)) {
                // Only the last line may be short: a partial record, or the
                // nothing after the final line feed.
                return wrongCount(path, k, values.size(), width);
            }
        }
    }
    forecasts = std::move(found);
    return success();
}

Status readVirtualForecasts(const std::string& folder, std::vector<float>& forecasts, int& files) {
    std::vector<float> found;
    int k = 1;
    // k is an int, wider than the 16-bit number in the file name, so that it can step past 32767
    // and end the loop. Files 1, 2 and 4 give two files read, as the gap at 3 stops the search.
    for (; k <= 32767; ++k) {
        const std::string path = (std::filesystem::path(folder) / virtualFileName(std::int16_t(k))).string();
        // Selects the overload of exists that does not throw; a path that cannot be examined
        // counts as missing and ends the series.
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored)) {
            break;
        }
        CountedFile file;
        if (Status s = readCounted(path, file); !s) {
            return s;
        }
        const std::vector<std::string_view>& lines = file.lines;
        const std::int32_t n = file.n;
        const std::int32_t m = file.m;
        std::vector<float> values;
        // linesOf counts the empty text after a final line feed, so exactly two lines means the
        // header, one line feed and the record with nothing after it.
        if (lines.size() != 2) {
            return Error{ErrorKind::BadShape,
                         path,
                         0,
                         0,
                         "is not a virtual result file: it holds " + std::to_string(lines.size()) + " lines, 2 are due",
                         kExitFailure};
        }
        if (Status s = numbersOf(path, 1, lines[1], values); !s) {
            return s;
        }
        if (values.size() != std::size_t(n) + std::size_t(m)) {
            return wrongCount(path, 1, values.size(), std::size_t(n) + std::size_t(m));
        }
        found.insert(found.end(), values.end() - m, values.end());
    }
    // k is still 1 only when the first file was not found, so an empty series is an error and not
    // an empty result.
    if (k == 1) {
        return Error{ErrorKind::CannotOpen,
                     (std::filesystem::path(folder) / virtualFileName(1)).string(),
                     0,
                     0,
                     "cannot be opened: the folder holds no virtual result files",
                     kExitFailure};
    }
    forecasts = std::move(found);
    // k is the first number without a file, or 32768 after a full series, so one less is the
    // number of files read.
    files = k - 1;
    return success();
}

}  // namespace quarvel::cli
