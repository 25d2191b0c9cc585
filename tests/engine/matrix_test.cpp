/*
 * Checks the storage the engine runs on at three levels: a bare float block, a matrix laid over
 * one, and a whole network built from matrices. The success cases pin the shape, zero fill and
 * layout of new storage. The failure cases put known values into the target first, make a request
 * that must be refused, then look for those values again, because a refused allocation has to
 * leave its target as it was. Networks with known weights come from the shared test helper, and a
 * forward pass at the end shows that replaced storage works.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/forward_pass.h"
#include "engine/matrix.h"
#include "engine/network.h"
#include "engine/units.h"
#include "tests/engine/test_networks.h"

namespace quarvel {
namespace {

TEST(NewMatrix, IsZeroFilledWithOneRowAfterAnother) {
    Matrix m;
    ASSERT_TRUE(newMatrix(3, 2, m).ok());
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.cols, 2);
    const float* block = m.block.data();
    EXPECT_EQ(m.row(0), block);
    EXPECT_EQ(m.row(1), block + 2);
    EXPECT_EQ(m.row(2), block + 4);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(block[k], 0.0f);
    }
    m.at(2, 1) = 7.0f;
    // Rows lie end to end with no padding, so row 2, column 1 of a matrix two columns wide is
    // element 2 * 2 + 1 = 5 of the block.
    EXPECT_EQ(block[5], 7.0f);
}

struct HugeCase {
    std::int32_t rows;
    std::int32_t cols;
    const char* message;
};

// Every size here is 2^49 bytes or more, beyond any address space a process
// gets, so the allocation fails in every build.
TEST(NewMatrix, ReportsAMatrixThatCannotBeAllocatedAndKeepsTheOldOne) {
    const HugeCase cases[] = {
        // 2^30 x 2^17 floats = 2^49 bytes.
        {1 << 30, 1 << 17, "Not enough memory for this 1073741824 X 131072 matrix."},
        // (2^31 - 1)^2 floats, just under 2^64 bytes.
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
         "Not enough memory for this 2147483647 X 2147483647 matrix."},
    };
    for (const HugeCase& c : cases) {
        Matrix m;
        // Each case starts from a valid matrix with a marker in its last cell, so a failed call
        // that had already cleared or resized it would show up below.
        ASSERT_TRUE(newMatrix(2, 2, m).ok());
        m.at(1, 1) = 3.5f;
        // Keeping the address as well as the marker also catches a failure that puts equal
        // contents back in a different block.
        const float* before = m.block.data();
        const Status s = newMatrix(c.rows, c.cols, m);
        ASSERT_FALSE(s.ok()) << c.message;
        EXPECT_EQ(s.error().kind, ErrorKind::OutOfMemory);
        EXPECT_EQ(s.error().detail, c.message);
        EXPECT_EQ(s.error().exitStatus, kExitTrainingData);
        EXPECT_EQ(m.rows, 2);
        EXPECT_EQ(m.cols, 2);
        EXPECT_EQ(m.block.data(), before);
        EXPECT_EQ(m.at(1, 1), 3.5f);
    }
}

TEST(FloatBlock, AFailedAllocationLeavesTheBlockAsItWas) {
    FloatBlock block;
    ASSERT_TRUE(block.allocate(4));
    // Index 3 is the last of the four floats, so the marker also shows that the full length
    // survived both refusals.
    block.data()[3] = 2.0f;
    // With a 64-bit size_t this asks for 2^63 - 1 floats, and four times that no longer fits; a
    // wrapped byte count could look small enough to succeed.
    EXPECT_FALSE(block.allocate(std::numeric_limits<std::size_t>::max() / 2));  // byte count overflows
    EXPECT_FALSE(block.allocate(std::size_t(1) << 47));                         // 2^49 bytes
    EXPECT_EQ(block.size(), 4u);
    EXPECT_EQ(block.data()[3], 2.0f);
}

TEST(AllocateNetwork, BuildsEveryTableWithTheShapeOfItsLayers) {
    Network net;
    ASSERT_TRUE(allocateNetwork({3, 4, 1}, net).ok());
    EXPECT_EQ(net.layerCount, 3);
    // Layer 0 has size 3 because it counts its bias unit, which leaves 2 real inputs. The output
    // layer has no bias unit, so its count equals its size.
    EXPECT_EQ(net.inputCount(), 2);
    EXPECT_EQ(net.outputCount(), 1);
    ASSERT_EQ(net.weights.size(), 2u);
    // weights[l] joins layer l to layer l + 1, with a row for each receiving unit and a column for
    // each sending one: sizes 3 and 4 give 4 x 3.
    EXPECT_EQ(net.weights[0].rows, 4);
    EXPECT_EQ(net.weights[0].cols, 3);
    EXPECT_EQ(net.weights[1].rows, 1);
    EXPECT_EQ(net.weights[1].cols, 4);
    EXPECT_EQ(net.targetVector.rows, 1);
    EXPECT_EQ(net.targetVector.cols, 1);
    const std::int32_t sizes[] = {3, 4, 1};
    // These four tables have one entry per layer, the input layer included, so index l names the
    // same layer in all of them. The weights have one entry fewer.
    for (const std::vector<Matrix>* vectors : {&net.netInputs, &net.outputs, &net.deltas, &net.savedOutputs}) {
        ASSERT_EQ(vectors->size(), 3u);
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ((*vectors)[l].rows, sizes[l]);
            EXPECT_EQ((*vectors)[l].cols, 1);
            for (std::int32_t k = 0; k < sizes[l]; ++k) {
                EXPECT_EQ((*vectors)[l][k], 0.0f);
            }
        }
    }
    // Hidden layer: a bias unit, then logistic units. The output layer has no
    // bias unit: its unit 0 is logistic too.
    EXPECT_EQ(net.unitFunctions[1], (std::vector<UnitFunction>{constantOne, logistic, logistic, logistic}));
    // The derivative table has to stay in step with the unit table: the bias unit's output is
    // constant, so its slope is 0.
    EXPECT_EQ(net.derivFunctions[1],
              (std::vector<UnitFunction>{constantZero, logisticDerivative, logisticDerivative, logisticDerivative}));
    EXPECT_EQ(net.unitFunctions[2], (std::vector<UnitFunction>{logistic}));
    EXPECT_EQ(net.derivFunctions[2], (std::vector<UnitFunction>{logisticDerivative}));

    freeNetwork(net);
    EXPECT_EQ(net.layerCount, 0);
    EXPECT_FALSE(net.exists());
    EXPECT_TRUE(net.layerSizes.empty());
    EXPECT_TRUE(net.weights.empty());
    EXPECT_TRUE(net.outputs.empty());
}

struct ShapeCase {
    const char* name;
    std::vector<std::int32_t> sizes;
    ErrorKind kind;
    const char* detail;  // "" when only the kind is checked
};

TEST(AllocateNetwork, RefusesShapesThatCannotWorkAndKeepsTheOldNetwork) {
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const ShapeCase cases[] = {
        {"no layers", {}, ErrorKind::BadShape, ""},
        {"one layer", {5}, ErrorKind::BadShape, ""},
        {"empty hidden layer", {3, 0, 1}, ErrorKind::BadShape, ""},
        {"negative size", {3, -2}, ErrorKind::BadShape, ""},
        // 2 * (2^31 - 1)^2 weights: refused by arithmetic before any allocation.
        {"element count overflows", {big, big, big}, ErrorKind::OutOfMemory, ""},
        // Allocation order: the target vector (2^25 x 1), then layer 0's vectors
        // (2^22 x 1), then weights[0] of 2^25 x 2^22 floats (2^49 bytes), which
        // fails and is named.
        {"matrix too large",
         {1 << 22, 1 << 25},
         ErrorKind::OutOfMemory,
         "Not enough memory for this 33554432 X 4194304 matrix."},
    };
    for (const ShapeCase& c : cases) {
        // A new network for each case keeps damage done by one refusal from being blamed on the
        // next.
        Network net = test::networkWithWeights({2, 1}, {0.5f, -0.25f});
        const Status s = allocateNetwork(c.sizes, net);
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_EQ(s.error().kind, c.kind) << c.name;
        if (*c.detail != '\0') {
            EXPECT_EQ(s.error().detail, c.detail) << c.name;
        }
        if (c.kind == ErrorKind::OutOfMemory) {
            EXPECT_EQ(s.error().exitStatus, kExitTrainingData) << c.name;
        }
        EXPECT_EQ(net.layerSizes, (std::vector<std::int32_t>{2, 1})) << c.name;
        // The helper fills weights row by row, so the second value given, -0.25, sits at row 0,
        // column 1.
        EXPECT_EQ(net.weights[0].at(0, 1), -0.25f) << c.name;
    }
}

TEST(AllocateNetwork, ANewNetworkReplacesTheOldOneWhole) {
    Network net = test::networkWithWeights({2, 1}, {0.5f, -0.25f});
    ASSERT_TRUE(allocateNetwork({4, 2}, net).ok());
    EXPECT_EQ(net.layerSizes, (std::vector<std::int32_t>{4, 2}));
    ASSERT_EQ(net.weights.size(), 1u);
    // 4 inputs times 2 outputs make 8 weights, all zero, so neither 0.5 nor -0.25 was carried over
    // from the old network.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(net.weights[0].block.data()[k], 0.0f);
    }
    // The new storage is usable at once: with all weights 0 every output is 0.5.
    net.outputs[0][0] = 1.0f;
    forwardPass(net);
    // With only two layers, layer 1 is the output layer, so its unit 0 is logistic and gives 0.5
    // rather than a bias unit's 1.0.
    EXPECT_EQ(net.outputs[1][0], 0.5f);
    EXPECT_EQ(net.outputs[1][1], 0.5f);
}

}  // namespace
}  // namespace quarvel
