// The number scanner of every reader, and the "%f" writer beside it, which
// must give the C library's bytes for every finite value.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datafiles/number_text.h"

namespace {

void checkFixed(float value) {
    std::string ours;
    quarvel::appendFixed(ours, value, 11);
    if (!std::isfinite(value)) {
        return;
    }
    // The harness runs in the "C" locale, so snprintf is the reference.
    char theirs[64];
    std::snprintf(theirs, sizeof theirs, "%11.6f", double(value));
    if (ours != theirs) {
        std::fprintf(stderr, "appendFixed(%a) gave '%s', printf '%s'\n", double(value), ours.c_str(), theirs);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    // The first byte picks what is read at each step, two bits a step.
    const unsigned plan = data[0];
    quarvel::NumberScanner scan(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::int64_t lastLine = 1;
    for (int step = 0; step < 100000; ++step) {
        const unsigned what = (plan >> (2 * (step % 4))) & 3u;
        bool more = false;
        if (what == 0 || what == 3) {
            float v = 0.0f;
            more = scan.readFloat(v);
            if (more) {
                checkFixed(v);
            }
        } else if (what == 1) {
            std::int32_t v = 0;
            more = scan.readInt(v);
        } else {
            char c = 0;
            more = scan.readChar(c);
        }
        const std::int64_t line = scan.line();
        if (line < lastLine) {
            std::abort();  // lines only go forward
        }
        lastLine = line;
        if (!more) {
            break;
        }
    }
    (void)scan.atEnd();
    return 0;
}
