// The real results reader, with a capacity from the first byte (0 to 255).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "datafiles/real_results.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    const std::int32_t capacity = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (quarvel::parseRealResults(text, capacity).size() > std::size_t(capacity)) {
        std::abort();
    }
    return 0;
}
