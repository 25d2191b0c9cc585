// The structure/weight file reader. A network it accepts must survive a
// write/read round trip (the second writing gives the same bytes) and a
// forward pass. The stream reader must agree with the text reader: with the
// size known it gives the same network or the same message; without it (a
// pipe) the same network or a failure.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "datafiles/structure_file.h"
#include "engine/forward_pass.h"
#include "engine/network.h"

namespace {

struct Parsed {
    quarvel::Status status;
    std::string bytes;  // the network written again, when read
};

Parsed parseText(std::string_view text) {
    quarvel::Network net;
    float rate = 0.0f;
    Parsed p{quarvel::parseStructureFile(text, "fuzz.str", net, rate), {}};
    if (p.status.ok()) {
        p.bytes = quarvel::formatStructureFile(net, rate);
    }
    return p;
}

Parsed parseStream(std::string_view text, std::optional<std::uint64_t> size) {
    std::istringstream in{std::string(text)};
    quarvel::Network net;
    float rate = 0.0f;
    Parsed p{quarvel::parseStructureFile(in, "fuzz.str", net, rate, size), {}};
    if (p.status.ok()) {
        p.bytes = quarvel::formatStructureFile(net, rate);
    }
    return p;
}

void expectSame(const Parsed& a, const Parsed& b, bool sameMessage) {
    if (a.status.ok() != b.status.ok() || a.bytes != b.bytes) {
        std::abort();
    }
    if (sameMessage && !a.status.ok() && describe(a.status.error()) != describe(b.status.error())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Parsed fromText = parseText(text);
    expectSame(fromText, parseStream(text, text.size()), true);
    expectSame(fromText, parseStream(text, std::nullopt), false);
    if (!fromText.status.ok()) {
        return 0;
    }
    // Weights that are not finite cannot come from the reader, so everything
    // it accepts must read back and write the same bytes.
    const Parsed again = parseText(fromText.bytes);
    if (!again.status.ok() || again.bytes != fromText.bytes) {
        std::abort();
    }
    quarvel::Network net;
    float rate = 0.0f;
    (void)quarvel::parseStructureFile(text, "fuzz.str", net, rate);
    for (std::int32_t k = 1; k < net.outputs[0].rows; ++k) {
        net.outputs[0][k] = 0.5f;
    }
    quarvel::forwardPass(net);
    return 0;
}
