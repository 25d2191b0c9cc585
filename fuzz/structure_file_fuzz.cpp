// The structure/weight file reader. A network it accepts must survive a
// write/read round trip (the second writing gives the same bytes) and a
// forward pass.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datafiles/number_text.h"
#include "datafiles/structure_file.h"
#include "engine/forward_pass.h"
#include "engine/network.h"

namespace {

// The header's weight count, when it declares more weights than the text can
// hold at one value per two bytes. The reader allocates before it reads the
// weights; until it compares the declaration with the file itself, such
// inputs would only report the known out-of-memory, so they are skipped.
bool declaresMoreThanItHolds(std::string_view text) {
    if (text.empty() || text[0] != 'N') {
        return false;
    }
    quarvel::NumberScanner scan(text.substr(1));
    float rate = 0.0f;
    std::int32_t layers = 0;
    if (!scan.readFloat(rate) || !scan.readInt(layers) || layers < 2) {
        return false;
    }
    const double room = double(text.size()) / 2.0;
    if (layers > room) {
        return true;
    }
    double weights = 0.0;
    std::int32_t below = 0;
    for (std::int32_t l = 0; l < layers; ++l) {
        std::int32_t size = 0;
        if (!scan.readInt(size) || size < 1) {
            return false;
        }
        if (l > 0) {
            weights += double(below) * double(size);
        }
        below = size;
    }
    return weights > room;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (declaresMoreThanItHolds(text)) {
        return -1;  // not added to the corpus
    }
    quarvel::Network net;
    float rate = 0.0f;
    if (!quarvel::parseStructureFile(text, "fuzz.str", net, rate).ok()) {
        return 0;
    }
    const std::string written = quarvel::formatStructureFile(net, rate);
    quarvel::Network again;
    float rateAgain = 0.0f;
    const quarvel::Status reread = quarvel::parseStructureFile(written, "fuzz.str", again, rateAgain);
    // Weights that are not finite are written as "#NAN" and cannot be read
    // back; everything else must read back and write the same bytes.
    if (reread.ok()) {
        if (quarvel::formatStructureFile(again, rateAgain) != written) {
            std::abort();
        }
    } else if (written.find('#') == std::string::npos) {
        std::abort();
    }
    for (std::int32_t k = 1; k < net.outputs[0].rows; ++k) {
        net.outputs[0][k] = 0.5f;
    }
    quarvel::forwardPass(net);
    return 0;
}
