#include "datafiles/real_results.h"

#include <new>
#include <string>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"

namespace quarvel {

std::vector<float> parseRealResults(std::string_view text, std::int32_t capacity) {
    std::vector<float> values;
    NumberScanner scan(text);
    float value = 0.0f;
    while (std::int64_t(values.size()) < capacity && scan.readFloat(value)) {
        values.push_back(value);
    }
    return values;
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
    std::string text;
    if (Status s = readTextFile(fileName, text); !s) {
        return s;
    }
    try {
        std::vector<float> values = parseRealResults(text, capacity);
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
