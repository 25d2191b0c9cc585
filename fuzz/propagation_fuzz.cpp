// The propagation data reader, through the propagation run and the forecast
// that follows it, on a 3-4-2 network; the first byte gives the forecast
// steps (0 to 7).
#include <cstdint>
#include <cstdlib>

#include "datafiles/propagation.h"
#include "engine/app_state.h"
#include "engine/create_network.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    quarvel::AppState state;
    state.layerCountEntry = 3;
    state.inputCountEntry = 3;
    state.outputCountEntry = 2;
    state.hiddenSizes[0] = 4;
    state.randomSeed = 7;
    if (!quarvel::createNetwork(state).ok()) {
        std::abort();
    }
    state.propagationRuns = std::int16_t(data[0] % 8);
    state.propagationFileName = quarvel::fuzz::writeScratch("fuzz.dat", data + 1, size - 1);
    state.resultFileName = quarvel::fuzz::scratchFolder() + "/fuzz.erg";
    quarvel::PropagationOutcome outcome;
    (void)quarvel::runPropagationChain(state, &outcome);
    return 0;
}
