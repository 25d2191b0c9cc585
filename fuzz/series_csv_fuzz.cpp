// The readers of quarvel-cli series and compare: the plain layout (every
// value; a word refused or ending the values) and a column of a CSV file
// after its header line; the first byte gives the column (0 and 1: plain,
// else 1 to 6).
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/value_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarvel::cli;
    if (size < 1) {
        return -1;
    }
    const std::int32_t choice = data[0] % 8;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::vector<float> values;
    if (choice < 2) {
        (void)parseValues(in, "fuzz.csv", choice == 0 ? AtWord::IsRefused : AtWord::EndsTheValues, values);
    } else {
        (void)parseColumn(in, "fuzz.csv", choice - 1, values);
    }
    return 0;
}
