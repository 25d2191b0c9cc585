/*
 * Checks how createNetwork turns the entries of an AppState into layer sizes, weights and learning
 * values, and when it refuses them. The tests fill the entries with enter, call createNetwork and
 * look at the network and learning parts of the state. The expected weights follow from the draws
 * of RandomGenerator, which are tested first on their own: each weight takes two draws, one for
 * its sign and one for its size. Where entries are refused, an image of the state taken before the
 * call must equal one taken after it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app_state.h"
#include "engine/create_network.h"
#include "tests/engine/test_networks.h"

namespace quarvel {
namespace {

using test::imageOf;
using test::weightBits;

// Entries as the parameter dialogs leave them.
void enter(AppState& state, std::int16_t layers, std::int16_t inputs, std::int16_t outputs,
           std::vector<std::int16_t> hidden, std::int16_t seed) {
    state.entries.layerCountEntry = layers;
    state.entries.inputCountEntry = inputs;
    state.entries.outputCountEntry = outputs;
    // Clears sizes left from an earlier call, since a test may enter values twice into the same
    // state.
    state.entries.hiddenSizes.fill(0);
    for (std::size_t k = 0; k < hidden.size(); ++k) {
        state.entries.hiddenSizes[k] = hidden[k];
    }
    state.entries.randomSeed = seed;
}

// The expected draws start with the first one after seeding; a row lists only as many as it needs.
struct DrawCase {
    std::int16_t seed;
    std::vector<std::int32_t> draws;
};

// A draw first steps the state, state * 69069 + 5 modulo 2^32, and then returns 15 of its bits, a
// number from 0 to 32767. From seed 1 the second state is 69074 * 69069 + 5, which wraps to
// 475904815; divided by 65536 that gives 7261.
TEST(RandomGenerator, DrawsBits16To30OfTheLinearCongruentialState) {
    const DrawCase cases[] = {
        // 1 * 69069 + 5 = 69074 = 0x10DD2: bits 16 to 30 give 1.
        {1, {1, 7261, 13503, 15223, 8047, 88, 29253, 1572}},
        // 0 * 69069 + 5 = 5 gives 0; 5 * 69069 + 5 = 345350 = 0x54506 gives 5.
        {0, {0, 5}},
        // The seed -1 is the state 0xFFFFFFFF: -69069 + 5 = 0xFFFEF238 gives 0x7FFE.
        {-1, {32766}},
        // The seed of the sign edge below.
        {-15546, {16383, 11277}},
        // The seed of the zero-magnitude weight below: its fourth pair is (13935, 0).
        {20584, {21693, 10466, 19923, 15880, 4950, 9555, 13935, 0}},
    };
    for (const DrawCase& c : cases) {
        // One generator serves the whole row, because each draw continues from the state the
        // previous one left.
        RandomGenerator random(c.seed);
        for (std::size_t k = 0; k < c.draws.size(); ++k) {
            EXPECT_EQ(random.draw(), c.draws[k]) << "seed " << c.seed << ", draw " << k + 1;
        }
    }
}

struct WeightCase {
    const char* name;
    std::int16_t seed;
    std::vector<float> firstWeights;  // weights[0], row 0, from column 0
};

// The size is the second draw divided by 32767, the largest possible draw. For seed 1 the first
// pair (1, 7261) gives -7261 / 32767 = -0.2215949, and the fourth pair (29253, 1572) gives
// +0.0479751, as 29253 is not below 16384.
TEST(CreateNetwork, WeightsTakeTheSignFromTheFirstDrawAndTheSizeFromTheSecond) {
    const WeightCase cases[] = {
        // Draws (1, 7261) (13503, 15223) (8047, 88) (29253, 1572): a first draw
        // below 16384 makes the weight negative.
        {"seed 1", 1, {float(-7261 / 32767.0), float(-15223 / 32767.0), float(-88 / 32767.0), float(1572 / 32767.0)}},
        // Draws (0, 5).
        {"seed 0", 0, {float(-5 / 32767.0)}},
        // Draws (21693, 10466) (19923, 15880) (4950, 9555) (13935, 0): the
        // fourth pair would give -0.0 by the sign rule; a magnitude of 0 is +0.0.
        {"zero magnitude", 20584, {float(10466 / 32767.0), float(15880 / 32767.0), float(-9555 / 32767.0), 0.0f}},
        // Draws (16383, 11277): the largest first draw that still gives a
        // negative weight.
        {"sign edge", -15546, {float(-11277 / 32767.0)}},
    };
    for (const WeightCase& c : cases) {
        AppState state;
        enter(state, 2, 3, 1, {}, c.seed);  // sizes 4, 1: one row of four weights
        ASSERT_TRUE(createNetwork(state.entries, state.network, state.learning, state.results).ok()) << c.name;
        const Matrix& w = state.network.weights[0];
        for (std::size_t j = 0; j < c.firstWeights.size(); ++j) {
            // Bits are compared because 0.0f == -0.0f holds, and the zero magnitude row would pass
            // with the wrong sign.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(w.at(0, std::int32_t(j))),
                      std::bit_cast<std::uint32_t>(c.firstWeights[j]))
                << c.name << ", column " << j << ": " << w.at(0, std::int32_t(j));
        }
    }
    // About -0.2215949, -0.4645833, -0.0026856 and 0.0479751.
    EXPECT_NEAR(-7261 / 32767.0, -0.2215949, 5e-8);
    EXPECT_NEAR(1572 / 32767.0, 0.0479751, 5e-8);
}

// Two separate states must agree to the bit, so the weights may depend on nothing but the entries
// and the seed. The layer sizes are 6, 7, 4 and 2, which makes 42 + 28 + 8 = 78 weights.
TEST(CreateNetwork, SameEntriesAndSeedGiveBitIdenticalWeights) {
    AppState first;
    AppState second;
    for (AppState* state : {&first, &second}) {
        enter(*state, 4, 5, 2, {7, 4}, -1234);
        ASSERT_TRUE(createNetwork(state->entries, state->network, state->learning, state->results).ok());
    }
    EXPECT_EQ(weightBits(first.network), weightBits(second.network));
    // Every weight lies in [-1, 1].
    for (const Matrix& w : first.network.weights) {
        for (std::int32_t i = 0; i < w.rows; ++i) {
            for (std::int32_t j = 0; j < w.cols; ++j) {
                EXPECT_LE(std::fabs(w.at(i, j)), 1.0f);
            }
        }
    }
}

TEST(CreateNetwork, LayerSizesCountTheBiasUnitOfInputAndHiddenLayers) {
    AppState state;
    // 3 layers, 2 inputs, hidden size 3, 1 output: inputs + 1, the hidden size
    // as entered (bias unit and 2 logistic units), the outputs.
    enter(state, 3, 2, 1, {3}, 1);
    ASSERT_TRUE(createNetwork(state.entries, state.network, state.learning, state.results).ok());
    const Network& net = state.network;
    EXPECT_EQ(net.layerCount, 3);
    EXPECT_EQ(net.layerSizes, (std::vector<std::int32_t>{3, 3, 1}));
    ASSERT_EQ(net.weights.size(), 2u);
    // A matrix has one row for each unit of the layer it leads to and one column for each unit of
    // the layer it comes from, so weights[1] between sizes 3 and 1 is 1 by 3.
    EXPECT_EQ(net.weights[0].rows, 3);
    EXPECT_EQ(net.weights[0].cols, 3);
    EXPECT_EQ(net.weights[1].rows, 1);
    EXPECT_EQ(net.weights[1].cols, 3);
    EXPECT_EQ(net.targetVector.rows, 1);
}

// createNetwork takes over the entered values itself; applyEnteredParameters does the same for a
// network that already exists, without building a new one.
TEST(CreateNetwork, TakesTheEnteredLearningValuesAsAbsoluteValues) {
    AppState state;
    enter(state, 2, 1, 1, {}, 1);
    state.learning.enteredLearnRate = -0.5f;    // the field labelled "Error"
    state.learning.enteredTolerance = -0.125f;  // the field labelled "Learningrate"
    ASSERT_TRUE(createNetwork(state.entries, state.network, state.learning, state.results).ok());
    EXPECT_EQ(state.learning.learnRate.load(), 0.5f);
    EXPECT_EQ(state.learning.errorTolerance.load(), 0.125f);

    state.learning.enteredLearnRate = 0.25f;
    state.learning.enteredTolerance = -0.0f;
    applyEnteredParameters(state.learning);
    EXPECT_EQ(state.learning.learnRate.load(), 0.25f);
    // Asks for the sign bit because -0.0f compares equal to 0.0f, so a plain comparison would miss
    // a zero that kept its minus sign.
    EXPECT_FALSE(std::signbit(state.learning.errorTolerance.load()));
}

struct EntryCase {
    const char* name;
    std::int16_t layers;
    std::int16_t inputs;
    std::int16_t outputs;
    std::vector<std::int16_t> hidden;
    bool accepted;
};

// Each row begins with a valid network and then enters other values. Refused entries must give
// BadShape with a detail text and leave the old network in place.
TEST(CreateNetwork, RefusesEntriesThatDescribeNoNetworkAndKeepsTheOldOne) {
    // Twenty hidden layers with the input and output layers make 22, the largest layer count
    // accepted here; one more is refused.
    const std::vector<std::int16_t> twenty(20, 2);
    const EntryCase cases[] = {
        {"one layer", 1, 2, 1, {}, false},
        {"no layers", 0, 2, 1, {}, false},
        {"negative layer count", -3, 2, 1, {}, false},
        {"23 layers", 23, 2, 1, twenty, false},
        {"no outputs", 2, 2, 0, {}, false},
        {"negative inputs", 2, -1, 1, {}, false},  // input layer of size 0
        {"hidden size 0", 4, 2, 1, {3, 0}, false},
        {"negative hidden size", 3, 2, 1, {-5}, false},
        {"two layers", 2, 2, 1, {}, true},
        {"no inputs, only the bias unit", 2, 0, 1, {}, true},
        {"22 layers", 22, 2, 1, twenty, true},
    };
    for (const EntryCase& c : cases) {
        AppState state;
        enter(state, 3, 2, 1, {3}, 7);
        state.learning.enteredLearnRate = 0.25f;
        state.learning.enteredTolerance = 0.5f;
        ASSERT_TRUE(createNetwork(state.entries, state.network, state.learning, state.results).ok());
        // Taken before the new entries are written, so the comparison at the end can only hold if
        // the image leaves the entries out.
        const test::StateImage before = imageOf(state);

        enter(state, c.layers, c.inputs, c.outputs, c.hidden, 9);
        // Differs from the 0.25 of the first network, so a refused call that still took over the
        // new rate would leave a different learnRate.
        state.learning.enteredLearnRate = 0.75f;
        const Status s = createNetwork(state.entries, state.network, state.learning, state.results);
        EXPECT_EQ(s.ok(), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(state.network.layerCount, c.layers) << c.name;
            // An accepted row has replaced the network, so the comparison with the old image does
            // not apply to it.
            continue;
        }
        // The EXPECT above does not end the test, so error() is read only when there is one.
        if (!s.ok()) {
            EXPECT_EQ(s.error().kind, ErrorKind::BadShape) << c.name;
            EXPECT_FALSE(s.error().detail.empty()) << c.name;
        }
        EXPECT_TRUE(imageOf(state) == before) << c.name << ": the state changed";
    }
}

}  // namespace
}  // namespace quarvel
