/*
 * Turns whitespace-separated numbers into a pattern buffer and feeds that buffer to a network one
 * pattern at a time. The text and stream entry points differ only in the scanner they build; one
 * parser does the work for both. Reading by file name takes the pattern's shape from the network,
 * which must therefore exist first. Parsing sets the cursor to 0 and each feed moves it one
 * pattern on, so the caller has to rewind it before it passes the end.
 */
#include "datafiles/training_set.h"

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"

namespace quarvel {

namespace {

Status parse(NumberScanner& scan, const std::string& fileName, std::int32_t count, std::int32_t inputs,
             std::int32_t targets, PatternBuffer& out) {
    if (count < 1) {
        return Error{ErrorKind::BadShape,
                     fileName,
                     0,
                     0,
                     "cannot be read for " + std::to_string(count) + " observations; at least 1 is needed",
                     kExitFailure};
    }
    // Added in 64 bits, where the sum of two 32-bit counts cannot overflow.
    const std::int64_t width = std::int64_t(inputs) + targets;
    PatternBuffer buffer;
    // The width is tested before the product is formed, since a negative one would turn into a
    // huge std::size_t. A width out of range gets the same error as a failed allocation.
    if (width < 1 || width > INT32_MAX || !buffer.values.allocate(std::size_t(count) * std::size_t(width))) {
        return Error{ErrorKind::OutOfMemory, fileName, 0, 0, "Not enough memory for training set", kExitTrainingData};
    }
    buffer.patternCount = count;
    buffer.width = std::int32_t(width);
    float* values = buffer.values.data();
    const std::size_t needed = buffer.valueCount();
    for (std::size_t k = 0; k < needed; ++k) {
        const ReadResult read = scan.readFiniteFloat(values[k]);
        if (read == ReadResult::Value) {
            continue;
        }
        if (read == ReadResult::End) {
            Error error{ErrorKind::EndedEarly,
                        fileName,
                        0,
                        0,
                        "ends early: it holds " + std::to_string(k) + " values, " + std::to_string(needed) +
                            " are needed (" + std::to_string(count) + " observations of " + std::to_string(width) + ")",
                        kExitTrainingData};
            // k is the number of values already stored: 3 observations of 5 need 15, and a text
            // that ends after 12 reports 12 of 15.
            error.valuesFound = std::int64_t(k);
            error.valuesNeeded = std::int64_t(needed);
            return error;
        }
        const bool word = read == ReadResult::NotANumber;
        const std::int64_t line = scan.line();
        return Error{word ? ErrorKind::NotANumber : ErrorKind::NotFinite, fileName,         scan.valuesRead() + 1, line,
                     word ? "is not a number" : "is not a finite number", kExitTrainingData};
    }
    buffer.cursor = 0;
    out = std::move(buffer);
    return success();
}

}  // namespace

Status parseTrainingSet(std::string_view text, const std::string& fileName, std::int32_t count, std::int32_t inputs,
                        std::int32_t targets, PatternBuffer& out) {
    NumberScanner scan(text);
    return parse(scan, fileName, count, inputs, targets, out);
}

Status parseTrainingSet(std::istream& in, const std::string& fileName, std::int32_t count, std::int32_t inputs,
                        std::int32_t targets, PatternBuffer& out) {
    NumberScanner scan(in);
    return parse(scan, fileName, count, inputs, targets, out);
}

Status readTrainingSet(const std::string& fileName, std::int32_t observations, const Network& net, PatternBuffer& out) {
    if (!net.exists()) {
        return Error{ErrorKind::NotReady, fileName, 0, 0, "cannot be read: there is no network yet", kExitFailure};
    }
    // Refuses the count before the file is touched: the parser tests the count first, so the empty
    // text and the zero widths go unread.
    if (observations < 1) {
        return parseTrainingSet("", fileName, observations, 0, 0, out);
    }
    std::ifstream in;
    if (Status s = openTextFile(fileName, in); !s) {
        Error e = s.error();
        // The opener's exit status is replaced, so a file that cannot be opened ends like other
        // training data failures.
        e.exitStatus = kExitTrainingData;
        return e;
    }
    return parseTrainingSet(in, fileName, observations, net.inputCount(), net.outputCount(), out);
}

Status loadTrainingSet(const std::string& fileName, std::int32_t observations, const Network& net,
                       PatternBuffer& patterns) {
    return readTrainingSet(fileName, observations, net, patterns);
}

void feedNextPattern(Network& net, PatternBuffer& patterns) {
    const float* value = patterns.values.data() + patterns.cursor;
    Matrix& input = net.outputs[0];
    input[0] = 1.0f;
    // Entry 0 is the bias and takes no value from the buffer. An input layer of 5 rows and 1
    // target thus use 5 values, and the cursor goes from 0 to 5, then to 10.
    const std::int32_t n = input.rows - 1;
    for (std::int32_t j = 1; j <= n; ++j) {
        input[j] = *value++;
    }
    Matrix& target = net.targetVector;
    for (std::int32_t k = 0; k < target.rows; ++k) {
        target[k] = *value++;
    }
    patterns.cursor += std::size_t(n) + std::size_t(target.rows);
}

}  // namespace quarvel
