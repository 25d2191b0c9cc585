#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/forward_pass.h"
#include "engine/network.h"
#include "engine/units.h"
#include "tests/engine/reference_network.h"
#include "tests/engine/test_networks.h"

namespace quarvel {
namespace {

struct UnitCase {
    float x;
    float logistic;
    float derivative;
};

TEST(UnitFunctions, LogisticAndItsDerivativeAtTheEdges) {
    const UnitCase cases[] = {
        {0.0f, 0.5f, 0.25f},     // 1 / (1 + 1); (1 - 0.5) * 0.5
        {100.0f, 1.0f, 0.0f},    // e^-100 vanishes against 1 in float
        {-1000.0f, 0.0f, 0.0f},  // e^1000 is infinite in double, 1 / inf is 0
    };
    for (const UnitCase& c : cases) {
        EXPECT_EQ(logistic(c.x), c.logistic) << c.x;
        EXPECT_EQ(logisticDerivative(c.x), c.derivative) << c.x;
    }
    for (float x : {0.25f, -3.75f, 1e-3f, 17.0f}) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(logistic(x)),
                  std::bit_cast<std::uint32_t>(test::ReferenceNetwork::logistic(x)))
            << x;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(logisticDerivative(x)),
                  std::bit_cast<std::uint32_t>(test::ReferenceNetwork::derivative(x)))
            << x;
    }
    for (float x : {0.0f, -7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(constantOne(x), 1.0f);
        EXPECT_EQ(constantZero(x), 0.0f);
    }
}

// Row vector a times column vector b, through multiplyMatrices.
float dot(const std::vector<float>& a, const std::vector<float>& b) {
    Matrix row;
    Matrix column;
    Matrix result;
    const auto n = std::int32_t(a.size());
    EXPECT_TRUE(newMatrix(1, n, row).ok());
    EXPECT_TRUE(newMatrix(n, 1, column).ok());
    EXPECT_TRUE(newMatrix(1, 1, result).ok());
    for (std::int32_t k = 0; k < n; ++k) {
        row.at(0, k) = a[std::size_t(k)];
        column[k] = b[std::size_t(k)];
    }
    multiplyMatrices(row, column, result);
    return result[0];
}

TEST(MultiplyMatrices, RoundsTheRunningSumToFloatAfterEveryStepInAscendingOrder) {
    // 1, then 1 + 1e8 rounds to 1e8 in float, then 1e8 - 1e8 = 0. A sum kept
    // in double would give 1, and so would a descending one.
    EXPECT_EQ(dot({1.0f, 1e8f, -1e8f}, {1.0f, 1.0f, 1.0f}), 0.0f);
    // -1, then (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24 exactly, because the product
    // is formed in double; rounded to float first, 1 + 2^-11 + 2^-24 would tie
    // to 1 + 2^-11 and the 2^-24 would be lost.
    const float c = 1.0f + std::ldexp(1.0f, -12);
    EXPECT_EQ(dot({-1.0f, c}, {1.0f, c}), std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
}

TEST(ForwardPass, AHiddenLayerOfSizeOneIsItsBiasUnitAlone) {
    // Sizes 3, 1, 2: whatever the inputs and weights, the hidden layer outputs
    // 1.0, so output k is logistic(weights[1](k, 0) * 1).
    Network net = test::networkWithWeights({3, 1, 2}, {0.75f, -2.0f, 3.0f, 0.5f, -1.5f});
    net.outputs[0][0] = 1.0f;
    net.outputs[0][1] = 5.0f;
    net.outputs[0][2] = -7.0f;
    forwardPass(net);
    EXPECT_EQ(net.netInputs[1][0], -30.25f);  // 0.75 - 2 * 5 + 3 * -7 = 0.75 - 10 - 21, still computed
    EXPECT_EQ(net.outputs[1][0], 1.0f);
    EXPECT_EQ(net.outputs[2][0], logistic(0.5f));
    EXPECT_EQ(net.outputs[2][1], logistic(-1.5f));
}

TEST(ForwardPass, WithAllWeightsZeroEveryLogisticUnitOutputsOneHalf) {
    Network net = test::networkWithWeights({4, 3, 2});
    net.outputs[0][0] = 1.0f;
    net.outputs[0][1] = 0.3f;
    net.outputs[0][2] = -8.0f;
    net.outputs[0][3] = 1e6f;
    forwardPass(net);
    EXPECT_EQ(net.outputs[1][0], 1.0f);  // the hidden bias unit
    for (int l = 1; l < 3; ++l) {
        for (std::int32_t k = 0; k < net.layerSizes[l]; ++k) {
            EXPECT_EQ(net.netInputs[l][k], 0.0f);
            if (l == 2 || k > 0) {
                EXPECT_EQ(net.outputs[l][k], 0.5f);
            }
        }
    }
}

TEST(ForwardPass, MatchesTheScalarModelToTheBit) {
    // Odd sizes, so that code working several rows at a time also meets its
    // remainders.
    const std::vector<std::vector<std::int32_t>> shapes = {{2, 1}, {6, 5, 4, 3}, {9, 17, 3}, {33, 2, 8, 1}};
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return float(std::int32_t(seed >> 8) % 4001 - 2000) / 1000.0f;  // -2 to 2
    };
    for (const auto& sizes : shapes) {
        test::ReferenceNetwork ref;
        ref.sizes = sizes;
        std::vector<float> all;
        for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
            std::vector<float> w(std::size_t(sizes[l]) * std::size_t(sizes[l + 1]));
            for (float& v : w) {
                v = next();
            }
            all.insert(all.end(), w.begin(), w.end());
            ref.weights.push_back(w);
        }
        Network net = test::networkWithWeights(sizes, all);
        std::vector<float> inputs(std::size_t(sizes[0]) - 1);
        for (float& v : inputs) {
            v = next() * 3.0f;
        }
        net.outputs[0][0] = 1.0f;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            net.outputs[0][std::int32_t(k) + 1] = inputs[k];
        }
        forwardPass(net);
        ref.forward(inputs);
        for (std::size_t l = 1; l < sizes.size(); ++l) {
            for (std::int32_t k = 0; k < sizes[l]; ++k) {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(net.netInputs[l][k]),
                          std::bit_cast<std::uint32_t>(ref.net[l][std::size_t(k)]))
                    << "layer " << l << ", unit " << k;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(net.outputs[l][k]),
                          std::bit_cast<std::uint32_t>(ref.out[l][std::size_t(k)]))
                    << "layer " << l << ", unit " << k;
            }
        }
    }
}

}  // namespace
}  // namespace quarvel
