#include "datafiles/real_results.h"

#include <new>
#include <string>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"

namespace quarvel {

namespace {

std::vector<float> parse(NumberScanner& scan, std::int32_t capacity) {
    std::vector<float> values;
    float value = 0.0f;
    while (std::int64_t(values.size()) < capacity && scan.readFiniteFloat(value) == ReadResult::Value) {
        values.push_back(value);
    }
    return values;
}

}  // namespace

std::vector<float> parseRealResults(std::string_view text, std::int32_t capacity) {
    NumberScanner scan(text);
    return parse(scan, capacity);
}

std::vector<float> parseRealResults(std::istream& in, std::int32_t capacity) {
    NumberScanner scan(in);
    return parse(scan, capacity);
}

Status loadRealResults(const std::string& fileName, Results& results) {
    const std::int16_t capacity = results.realResultCount;
    if (capacity < 0) {
        return Error{ErrorKind::BadShape,
                     fileName,
                     0,
                     0,
                     "cannot be loaded into room for " + std::to_string(capacity) +
                         " real results; the number of real results must not be negative",
                     kExitFailure};
    }
    std::ifstream in;
    if (Status s = openTextFile(fileName, in); !s) {
        return s;
    }
    try {
        std::vector<float> values = parseRealResults(in, capacity);
        const auto read = std::int16_t(values.size());
        values.resize(std::size_t(capacity), 0.0f);
        results.realResults = std::move(values);
        results.realResultsRead = read;
    } catch (const std::bad_alloc&) {
        return Error{ErrorKind::OutOfMemory, fileName, 0, 0, "not enough memory for the real results",
                     kExitTrainingData};
    }
    return success();
}

}  // namespace quarvel
