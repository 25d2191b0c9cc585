// The readers of result and virtual result files (compare's inputs). An even
// first byte reads the rest as one result file; an odd one splits it at form
// feeds into virt1a.erg, virt2a.erg, ... and reads those.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/propagation.h"
#include "datafiles/virtual_forecast.h"
#include "fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    const std::string& folder = quarvel::fuzz::scratchFolder();
    std::vector<float> forecasts;
    if (data[0] % 2 == 0) {
        const std::string path = quarvel::fuzz::writeScratch("fuzz.erg", data + 1, size - 1);
        (void)quarvel::readResultForecasts(path, forecasts);
        return 0;
    }
    int written = 0;
    std::size_t start = 1;
    for (std::size_t k = 1; k <= size; ++k) {
        if (k == size || data[k] == '\f') {
            ++written;
            quarvel::fuzz::writeScratch("virt" + std::to_string(written) + "a.erg", data + start, k - start);
            start = k + 1;
        }
    }
    int files = 0;
    (void)quarvel::readVirtualForecasts(folder, forecasts, files);
    for (int k = 1; k <= written; ++k) {
        std::filesystem::remove(folder + "/virt" + std::to_string(k) + "a.erg");
    }
    return 0;
}
