// The propagation data reader, through the propagation run and the forecast
// that follows it, on a 3-4-2 network; the first byte gives the forecast
// steps (0 to 7).
#include <cstdint>
#include <cstdlib>

#include "datafiles/propagation.h"
#include "engine/create_network.h"
#include "engine/network_entries.h"
#include "engine/prediction_store.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    quarvel::NetworkEntries entries;
    entries.layerCountEntry = 3;
    entries.inputCountEntry = 3;
    entries.outputCountEntry = 2;
    entries.hiddenSizes[0] = 4;
    entries.randomSeed = 7;
    quarvel::Network net;
    if (!quarvel::buildNetwork(entries, net).ok()) {
        std::abort();
    }
    const auto runs = std::int16_t(data[0] % 8);
    const std::string dataFile = quarvel::fuzz::writeScratch("fuzz.dat", data + 1, size - 1);
    const std::string resultFile = quarvel::fuzz::scratchFolder() + "/fuzz.erg";
    quarvel::PredictionStore predictions;
    quarvel::PropagationOutcome outcome;
    if (quarvel::runPropagation(net, dataFile, resultFile, predictions, &outcome).ok() && runs > 1) {
        (void)quarvel::runForecast(net, runs, resultFile, predictions);
    }
    return 0;
}
