// Helpers for the core's tests: networks with chosen weights, and bit-exact
// images of what a refused command must leave as it was.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/app_state.h"
#include "engine/network.h"

namespace quarvel::test {

// A network of `sizes` whose weights, in layer, row, column order, are
// `weights` (missing ones 0.0).
inline Network networkWithWeights(const std::vector<std::int32_t>& sizes, const std::vector<float>& weights = {}) {
    Network net;
    const Status s = allocateNetwork(sizes, net);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : describe(s.error()));
    std::size_t k = 0;
    for (Matrix& w : net.weights) {
        for (std::int32_t i = 0; i < w.rows; ++i) {
            for (std::int32_t j = 0; j < w.cols; ++j) {
                w.at(i, j) = k < weights.size() ? weights[k] : 0.0f;
                ++k;
            }
        }
    }
    EXPECT_GE(k, weights.size()) << "more weights than the network has";
    return net;
}

inline std::vector<std::uint32_t> weightBits(const Network& net) {
    std::vector<std::uint32_t> bits;
    for (const Matrix& w : net.weights) {
        for (std::int32_t i = 0; i < w.rows; ++i) {
            for (std::int32_t j = 0; j < w.cols; ++j) {
                bits.push_back(std::bit_cast<std::uint32_t>(w.at(i, j)));
            }
        }
    }
    return bits;
}

// What a failed command must not change: the network's shape and weights,
// the learning values and the pattern buffer.
struct StateImage {
    std::int32_t layerCount = 0;
    std::vector<std::int32_t> layerSizes;
    std::vector<std::uint32_t> weights;
    std::uint32_t learnRate = 0;
    std::uint32_t errorTolerance = 0;
    std::int32_t patternCount = 0;
    std::int32_t patternWidth = 0;
    std::size_t cursor = 0;
    std::vector<std::uint32_t> patterns;

    bool operator==(const StateImage&) const = default;
};

inline StateImage imageOf(const AppState& state) {
    StateImage image;
    image.layerCount = state.network.layerCount;
    image.layerSizes = state.network.layerSizes;
    image.weights = weightBits(state.network);
    image.learnRate = std::bit_cast<std::uint32_t>(state.learning.learnRate.load());
    image.errorTolerance = std::bit_cast<std::uint32_t>(state.learning.errorTolerance.load());
    const PatternBuffer& p = state.patterns;
    image.patternCount = p.patternCount;
    image.patternWidth = p.width;
    image.cursor = p.cursor;
    for (std::size_t k = 0; k < p.values.size(); ++k) {
        image.patterns.push_back(std::bit_cast<std::uint32_t>(p.values.data()[k]));
    }
    return image;
}

}  // namespace quarvel::test
