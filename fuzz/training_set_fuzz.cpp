// The training data reader, for a shape taken from the first three bytes;
// the stream reader must give the same patterns or the same message as the
// text reader.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "datafiles/training_set.h"
#include "engine/pattern_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return -1;
    }
    const std::int32_t count = data[0] % 64;  // 0 is refused as an entry
    const std::int32_t inputs = data[1] % 16;
    const std::int32_t targets = data[2] % 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
    quarvel::PatternBuffer fromText;
    const quarvel::Status a = quarvel::parseTrainingSet(text, "fuzz.dat", count, inputs, targets, fromText);
    std::istringstream in{std::string(text)};
    quarvel::PatternBuffer fromStream;
    const quarvel::Status b = quarvel::parseTrainingSet(in, "fuzz.dat", count, inputs, targets, fromStream);
    if (a.ok() != b.ok() || (!a.ok() && describe(a.error()) != describe(b.error()))) {
        std::abort();
    }
    if (a.ok()) {
        if (fromText.valueCount() != fromStream.valueCount()) {
            std::abort();
        }
        for (std::size_t k = 0; k < fromText.valueCount(); ++k) {
            if (fromText.values.data()[k] != fromStream.values.data()[k]) {
                std::abort();
            }
        }
    }
    return 0;
}
