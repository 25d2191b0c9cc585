/*
 * Checks one learning step of the engine, in which forwardPass, computeOutputError, backPropagate
 * and updateWeights run in that order on the same Network. computeOutputError replaces the targets
 * in targetVector with the errors, so targets have to be stored again before each pattern. A
 * pattern within tolerance ends the step there and leaves the weights alone. Expected values come
 * from a step worked out by hand, from small tables, and from a scalar ReferenceNetwork trained
 * beside the engine. Most results are compared as bit patterns, so a change in the order of
 * operations or in the rounding can fail a test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/app_state.h"
#include "engine/backprop.h"
#include "engine/create_network.h"
#include "engine/forward_pass.h"
#include "tests/engine/reference_network.h"
#include "tests/engine/test_networks.h"

namespace quarvel {
namespace {

// Comparing bits is stricter than comparing floats: 0.0f and -0.0f differ here, and a NaN equals
// another NaN with the same bits.
std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// Unit 0 of the input layer is the bias unit and holds 1, so the inputs move up by one: {0.5,
// -1.0} fills units 1 and 2. The layer must have one unit more than there are inputs; nothing here
// checks it.
void setInputs(Network& net, const std::vector<float>& inputs) {
    net.outputs[0][0] = 1.0f;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        net.outputs[0][std::int32_t(k) + 1] = inputs[k];
    }
}

// The output layer has no bias unit, so target k belongs to output k without a shift.
void setTargets(Network& net, const std::vector<float>& targets) {
    for (std::size_t k = 0; k < targets.size(); ++k) {
        net.targetVector[std::int32_t(k)] = targets[k];
    }
}

// One pattern as the training loop presents it; true when within tolerance.
bool trainOnce(AppState& state, const std::vector<float>& inputs, const std::vector<float>& targets) {
    setInputs(state.network, inputs);
    setTargets(state.network, targets);
    forwardPass(state.network);
    // A result of 1 means that all outputs are within tolerance, and the pattern then changes no
    // weight. This call must follow forwardPass, whose outputs it reads, and precede
    // backPropagate, for which it leaves output - target in targetVector.
    if (computeOutputError(state.network, state.learning.errorTolerance.load(), state.progress) == 1) {
        return true;
    }
    backPropagate(state.network);
    // Runs last because the change of a weight is made from the error terms that backPropagate has
    // just stored.
    updateWeights(state.network, state.learning.learnRate.load());
    return false;
}

TEST(LearningStep, WorkedExampleOfATwoOneNetwork) {
    // Bias weight 0.5, input weight -0.25; input 1, target 1, learnRate 0.5.
    AppState state;
    state.network = test::networkWithWeights({2, 1}, {0.5f, -0.25f});
    state.learning.learnRate = 0.5f;
    // With tolerance 0 only an exact hit counts as within. The output is about 0.56 against a
    // target of 1, so the step goes on to change the weights.
    state.learning.errorTolerance = 0.0f;
    Network& net = state.network;
    setInputs(net, {1.0f});
    setTargets(net, {1.0f});
    forwardPass(net);
    ASSERT_EQ(computeOutputError(state.network, state.learning.errorTolerance.load(), state.progress), 0);
    backPropagate(net);
    updateWeights(state.network, state.learning.learnRate.load());

    // The same step computed here from the rules: net input
    // 0.5 * 1 + -0.25 * 1 = 0.25 exactly, then each value in double and
    // rounded to float when stored.
    const float netInput = float(double(-0.25f) * 1.0 + double(float(0.5 * 1.0 + 0.0)));
    // The logistic function of 0.25: 1 / (1 + e^-0.25) = 0.5621765.
    const float output = float(1.0 / (1.0 + std::exp(-double(netInput))));
    const float error = float(double(output) - 1.0);
    const float derivative = float((1.0 - double(output)) * double(output));
    const float delta = float(double(derivative) * double(error));
    // The error is output minus target, so the change is subtracted: 0.5 - 0.5 * -0.1077633 =
    // 0.5538816. The output was too low and both weights rise. The brackets fix the order of the
    // multiplications, which matters for the last bit.
    const float bias = float(double(0.5f) - (0.5 * double(delta)) * 1.0);
    const float weight = float(double(-0.25f) - (0.5 * double(delta)) * 1.0);

    EXPECT_EQ(netInput, 0.25f);
    EXPECT_EQ(bits(net.netInputs[1][0]), bits(netInput));
    EXPECT_EQ(bits(net.outputs[1][0]), bits(output));
    // By now targetVector holds the error, no longer the target 1.
    EXPECT_EQ(bits(net.targetVector[0]), bits(error));
    EXPECT_EQ(bits(net.deltas[1][0]), bits(delta));
    EXPECT_EQ(bits(net.weights[0].at(0, 0)), bits(bias));
    EXPECT_EQ(bits(net.weights[0].at(0, 1)), bits(weight));
    EXPECT_EQ(bits(state.progress.maxError.load()), bits(std::fabs(error)));

    // Decimal values guard against a mistake shared by the engine and the formulas above. Floats
    // between 0.5 and 1 lie about 6e-8 apart, so 1e-7 allows hardly more than one step.
    EXPECT_NEAR(output, 0.5621765, 1e-7);
    EXPECT_NEAR(error, -0.4378235, 1e-7);
    EXPECT_NEAR(derivative, 0.2461341, 1e-7);
    EXPECT_NEAR(delta, -0.1077633, 1e-7);
    EXPECT_NEAR(net.weights[0].at(0, 0), 0.5538816, 1e-7);
    EXPECT_NEAR(net.weights[0].at(0, 1), -0.1961184, 1e-7);
    // Two layers: only the output layer has error terms.
    EXPECT_EQ(net.deltas[0][0], 0.0f);
    EXPECT_EQ(net.deltas[0][1], 0.0f);
}

// One call on a single output unit: within is the expected return value, and maxErrorAfter the
// larger of maxErrorBefore and the size of the error, except for NaN.
struct ErrorCase {
    const char* name;
    float output;
    float target;
    float tolerance;
    float maxErrorBefore;
    std::int16_t within;
    float maxErrorAfter;
};

// Apart from the 0.9f start value and the nextafter neighbours, the numbers are exact binary
// fractions, so an error such as 0.75 - 0.5 = 0.25 meets its tolerance exactly. Ordered
// comparisons with NaN are false, which matches the last row, where the error neither fails the
// tolerance nor raises maxError.
TEST(ComputeOutputError, TestsEachErrorAgainstTheToleranceAndRaisesMaxError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ErrorCase cases[] = {
        {"equal to the tolerance is within", 0.75f, 0.5f, 0.25f, 0.0f, 1, 0.25f},
        {"just above the tolerance", 0.75f, 0.5f, std::nextafter(0.25f, 0.0f), 0.0f, 0, 0.25f},
        {"tolerance 0 takes an exact match", 0.5f, 0.5f, 0.0f, 0.0f, 1, 0.0f},
        {"tolerance 0 refuses any difference", 0.5f, std::nextafter(0.5f, 1.0f), 0.0f, 0.0f, 0,
         std::nextafter(0.5f, 1.0f) - 0.5f},
        {"negative error counts by its size", 0.25f, 1.0f, 0.5f, 0.0f, 0, 0.75f},
        {"within still raises maxError", 0.625f, 0.5f, 0.25f, 0.0625f, 1, 0.125f},
        {"maxError is never lowered", 0.625f, 0.5f, 0.25f, 0.9f, 1, 0.9f},
        {"NaN counts as within and leaves maxError", nan, 0.5f, 0.25f, 0.125f, 1, 0.125f},
    };
    for (const ErrorCase& c : cases) {
        // A new state for each row, since maxError only rises and would carry over from the row
        // before.
        AppState state;
        state.network = test::networkWithWeights({2, 1});
        state.network.outputs[1][0] = c.output;
        state.network.targetVector[0] = c.target;
        state.learning.errorTolerance = c.tolerance;
        state.progress.maxError = c.maxErrorBefore;
        EXPECT_EQ(computeOutputError(state.network, state.learning.errorTolerance.load(), state.progress), c.within)
            << c.name;
        EXPECT_EQ(state.progress.maxError.load(), c.maxErrorAfter) << c.name;
        // The target is replaced by the error output - target.
        const float e = float(double(c.output) - double(c.target));
        // Compared as bits because the NaN row would fail a float comparison even with the right
        // result.
        EXPECT_EQ(bits(state.network.targetVector[0]), bits(e)) << c.name;
    }
}

// Only the middle output is outside, so a result taken from the last unit alone would be wrong.
// The third target must still turn into its error, -0.125, which shows that the loop does not stop
// at the first output outside the tolerance.
TEST(ComputeOutputError, OneOutputOutsideMakesThePatternOutside) {
    AppState state;
    state.network = test::networkWithWeights({2, 3});
    const float outputs[] = {0.5f, 0.5f, 0.5f};
    const float targets[] = {0.5f, 0.0f, 0.625f};  // errors 0, 0.5, -0.125
    for (int k = 0; k < 3; ++k) {
        state.network.outputs[1][k] = outputs[k];
        state.network.targetVector[k] = targets[k];
    }
    state.learning.errorTolerance = 0.25f;
    EXPECT_EQ(computeOutputError(state.network, state.learning.errorTolerance.load(), state.progress), 0);
    EXPECT_EQ(state.progress.maxError.load(), 0.5f);
    EXPECT_EQ(state.network.targetVector[2], -0.125f);
}

// Row 0 of weights[0] leads into unit 0 of the hidden layer, the bias unit. Its output does not
// depend on those weights, so its error term stays 0 and the row must keep its bits.
TEST(LearningStep, WeightsIntoTheHiddenBiasUnitNeverChange) {
    AppState state;
    state.entries.layerCountEntry = 3;
    state.entries.inputCountEntry = 3;
    state.entries.outputCountEntry = 2;
    state.entries.hiddenSizes[0] = 4;
    state.entries.randomSeed = 77;
    state.learning.enteredLearnRate = 0.9f;
    ASSERT_TRUE(createNetwork(state.entries, state.network, state.learning, state.results).ok());
    const Matrix& w0 = state.network.weights[0];
    // A copy is needed, since w0 refers to the live matrix that the training below changes.
    const std::vector<float> biasRow(w0.row(0), w0.row(0) + w0.cols);
    const std::vector<std::uint32_t> before = test::weightBits(state.network);
    for (int k = 0; k < 20; ++k) {
        // Each pattern has to miss the tolerance; one within it would skip the update, and an
        // unchanged row would then prove nothing.
        EXPECT_FALSE(trainOnce(state, {0.5f, -1.0f, float(k) / 10.0f}, {1.0f, 0.0f}));
    }
    for (std::int32_t j = 0; j < w0.cols; ++j) {
        EXPECT_EQ(bits(w0.at(0, j)), bits(biasRow[std::size_t(j)])) << "column " << j;
    }
    EXPECT_NE(test::weightBits(state.network), before);  // everything else learnt
    EXPECT_EQ(state.network.deltas[1][0], 0.0f);         // the bias unit's error term
}

// Engine and reference start from the same weights and see the same patterns. They are compared
// after each one, and ASSERT stops at the first difference, because later patterns would only
// build on it.
TEST(LearningStep, MatchesTheScalarModelToTheBitOverManyPatterns) {
    // Shapes with odd sizes, so that code working several rows or columns at a
    // time also meets its remainders; four layers for two hidden layers.
    const std::vector<std::vector<std::int32_t>> shapes = {{2, 1}, {4, 3, 2}, {6, 5, 4, 3}, {9, 17, 3}, {18, 7, 9, 5}};
    for (const auto& sizes : shapes) {
        AppState state;
        state.entries.layerCountEntry = std::int16_t(sizes.size());
        // The sizes count the bias unit of the input layer but the entry does not: {4, 3, 2} is
        // entered as 3 inputs, hidden size 3 and 2 outputs.
        state.entries.inputCountEntry = std::int16_t(sizes.front() - 1);
        state.entries.outputCountEntry = std::int16_t(sizes.back());
        for (std::size_t l = 1; l + 1 < sizes.size(); ++l) {
            state.entries.hiddenSizes[l - 1] = std::int16_t(sizes[l]);
        }
        state.entries.randomSeed = std::int16_t(sizes.size() * 31 + sizes[1]);
        state.learning.enteredLearnRate = 0.7f;
        state.learning.enteredTolerance = 0.05f;
        ASSERT_TRUE(createNetwork(state.entries, state.network, state.learning, state.results).ok());

        test::ReferenceNetwork ref;
        ref.sizes = sizes;
        for (const Matrix& w : state.network.weights) {
            // Copies the block in its storage order, so element e means the same weight on both
            // sides in the comparison below.
            ref.weights.emplace_back(w.block.data(), w.block.data() + w.block.size());
        }
        std::uint32_t seed = 99;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly, so the result lies in [0, 1) without
            // rounding. The state wraps modulo 2^32 and starts at 99 for each shape, which repeats
            // the same patterns on each run.
            return float(seed >> 8) / float(1 << 24);  // 0 to 1
        };
        int updates = 0;
        for (int pattern = 0; pattern < 40; ++pattern) {
            std::vector<float> inputs(std::size_t(sizes.front()) - 1);
            std::vector<float> targets(std::size_t(sizes.back()));
            for (float& v : inputs) {
                v = next() * 4.0f - 2.0f;
            }
            for (float& v : targets) {
                v = next();
            }
            const bool engineWithin = trainOnce(state, inputs, targets);
            // The rate and the tolerance have to equal the values entered above, or the two would
            // train differently.
            const bool refWithin = ref.train(inputs, targets, 0.7f, 0.05f);
            ASSERT_EQ(engineWithin, refWithin) << "pattern " << pattern;
            updates += engineWithin ? 0 : 1;
            ASSERT_EQ(bits(state.progress.maxError.load()), bits(ref.maxError)) << "pattern " << pattern;
            std::size_t l = 0;
            for (const Matrix& w : state.network.weights) {
                for (std::size_t e = 0; e < w.block.size(); ++e) {
                    ASSERT_EQ(bits(w.block.data()[e]), bits(ref.weights[l][e]))
                        << "shape of " << sizes.size() << " layers, pattern " << pattern << ", matrix " << l
                        << ", element " << e;
                }
                ++l;
            }
        }
        // Patterns within tolerance leave both sides unchanged, so more than 10 of the 40 must
        // really update the weights for the match to mean something.
        EXPECT_GT(updates, 10);
    }
}

}  // namespace
}  // namespace quarvel
