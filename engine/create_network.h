// A new network from the entries of the parameter dialogs, with reproducible
// random initial weights.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/app_state.h"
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

// learnRate = |enteredLearnRate|, errorTolerance = |enteredTolerance|.
void applyEnteredParameters(AppState& state);

// The layer sizes the entries describe: inputs + 1, each hidden size as
// entered (it counts its bias unit), outputs. Refuses (BadShape) fewer than 2
// or more than 22 layers and any size below 1.
Status layerSizesFromEntries(const AppState& state, std::vector<std::int32_t>& sizes);

// Builds the network the entries describe, seeded with randomSeed, into `out`
// without touching the state: two draws per weight, in layer, row, column
// order; the first picks the sign (below 16384: negative), the second the
// magnitude r2 / 32767.
Status buildNetwork(const AppState& state, Network& out);

// Replaces the state's network by the one the entries describe and applies
// the entered learning parameters. On failure the state is unchanged.
Status createNetwork(AppState& state);

}  // namespace quarvel
