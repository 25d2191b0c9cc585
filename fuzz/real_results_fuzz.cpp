// The real results reader, with a capacity from the first byte (0 to 255);
// the stream reader must take the same values as the text reader.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/real_results.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    const std::int32_t capacity = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<float> fromText = quarvel::parseRealResults(text, capacity);
    std::istringstream in{std::string(text)};
    if (fromText.size() > std::size_t(capacity) || quarvel::parseRealResults(in, capacity) != fromText) {
        std::abort();
    }
    return 0;
}
