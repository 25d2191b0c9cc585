// A new network from the entries of the parameter dialogs, with reproducible
// random initial weights. Every function checks the entries before it
// allocates anything; a failure leaves its outputs as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/learning_values.h"
#include "engine/network.h"
#include "engine/network_entries.h"
#include "engine/results.h"
#include "engine/status.h"

namespace quarvel {

// The program's random generator: state = state * 69069 + 5 (mod 2^32); a draw
// returns bits 16 to 30 of the new state, 0 to 32767.
class RandomGenerator {
public:
    // The 16-bit seed is widened by sign extension: -1 gives state 4294967295.
    explicit RandomGenerator(std::int16_t seed) : state_(std::uint32_t(std::int32_t(seed))) {}
    std::int32_t draw() {
        state_ = state_ * 69069u + 5u;
        return std::int32_t((state_ >> 16) & 32767u);
    }

private:
    std::uint32_t state_;
};

// Sets learning.learnRate = |enteredLearnRate| and errorTolerance =
// |enteredTolerance|. Cannot fail.
void applyEnteredParameters(LearningValues& learning);

// Fills `sizes` with the layer sizes the entries describe: inputs + 1, each
// hidden size as entered (it counts its bias unit), outputs. Refuses
// (BadShape) fewer than 2 or more than 22 layers and any size below 1; then
// `sizes` may hold a partial list.
Status layerSizesFromEntries(const NetworkEntries& entries, std::vector<std::int32_t>& sizes);

// Builds the network the entries describe, seeded with randomSeed, into `out`:
// two draws per weight, in layer, row, column order; the first picks the sign
// (below 16384: negative), the second the magnitude r2 / 32767. Fails with the
// failures of layerSizesFromEntries and allocateNetwork; `out` is replaced
// only on success.
Status buildNetwork(const NetworkEntries& entries, Network& out);

// Replaces `net` by the network the entries describe, applies the entered
// learning values to `learning` and clears results.forecastInputPrepared (the
// new network has no forecast input). Fails like buildNetwork, changing
// nothing.
Status createNetwork(const NetworkEntries& entries, Network& net, LearningValues& learning, Results& results);

}  // namespace quarvel
