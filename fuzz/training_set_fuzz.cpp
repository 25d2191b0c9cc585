// The training data reader, for a shape taken from the first three bytes.
#include <cstdint>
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
    quarvel::PatternBuffer buffer;
    if (quarvel::parseTrainingSet(text, "fuzz.dat", count, inputs, targets, buffer).ok()) {
        // Every value of the buffer was read: touch them all.
        volatile float sum = 0.0f;
        for (std::size_t k = 0; k < buffer.valueCount(); ++k) {
            sum = sum + buffer.values.data()[k];
        }
    }
    return 0;
}
