// The number scanner of every reader, and the "%f" writer beside it, which
// must give the C library's bytes for every finite value. A scanner over a
// stream read in small chunks must take the same values at the same places
// as one over the whole text.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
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

// What one step took: its outcome and the value's bits.
struct Step {
    int outcome = 0;
    std::uint32_t bits = 0;
    bool operator==(const Step&) const = default;
};

std::uint32_t bitsOf(float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

Step take(quarvel::NumberScanner& scan, unsigned what) {
    Step s;
    if (what == 0) {
        float v = 0.0f;
        s.outcome = scan.readFloat(v) ? 1 : 0;
        if (s.outcome == 1) {
            checkFixed(v);
            s.bits = bitsOf(v);
        }
    } else if (what == 1) {
        std::int32_t v = 0;
        s.outcome = scan.readInt(v) ? 1 : 0;
        s.bits = s.outcome == 1 ? std::uint32_t(v) : 0;
    } else if (what == 2) {
        char c = 0;
        s.outcome = scan.readChar(c) ? 1 : 0;
        s.bits = s.outcome == 1 ? static_cast<unsigned char>(c) : 0;
    } else {
        float v = 0.0f;
        const quarvel::ReadResult r = scan.readFiniteFloat(v);
        s.outcome = 2 + int(r);
        if (r == quarvel::ReadResult::Value) {
            if (!std::isfinite(v)) {
                std::abort();
            }
            s.bits = bitsOf(v);
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return -1;
    }
    // The first byte picks what is read at each step, two bits a step; the
    // second the stream's chunk size (1 to 16 bytes).
    const unsigned plan = data[0];
    const std::size_t chunk = 1 + data[1] % 16;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    quarvel::NumberScanner scan(text);
    std::istringstream in{std::string(text)};
    quarvel::NumberScanner streamed(in, chunk);
    std::int64_t lastLine = 1;
    for (int step = 0; step < 100000; ++step) {
        const unsigned what = (plan >> (2 * (step % 4))) & 3u;
        const Step a = take(scan, what);
        const Step b = take(streamed, what);
        const std::int64_t line = scan.line();
        if (!(a == b) || line != streamed.line() || scan.valuesRead() != streamed.valuesRead() ||
            scan.offset() != streamed.offset()) {
            std::abort();
        }
        if (line < lastLine) {
            std::abort();  // lines only go forward
        }
        lastLine = line;
        if (a.outcome != 1 && a.outcome != 2) {
            break;  // nothing taken: the scanner stays at the token
        }
    }
    if (scan.atEnd() != streamed.atEnd()) {
        std::abort();
    }
    return 0;
}
