// The readers of quarvel-cli series: the plain layout (every value) and a
// column of a CSV file after its header line; the first byte gives the
// column (0: plain, else 1 to 7).
//
// The readers are still private to the series command; the harness takes
// them from its source until they are a library's.
#include "cli/command_series.cpp"  // NOLINT(bugprone-suspicious-include): reaches the private readers

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    const std::int32_t column = data[0] % 8;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<float> series;
    if (column == 0) {
        (void)quarvel::cli::readPlain("fuzz.csv", text, series);
    } else {
        (void)quarvel::cli::readColumn("fuzz.csv", text, column, series);
    }
    return 0;
}
