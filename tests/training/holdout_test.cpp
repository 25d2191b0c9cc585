/*
 * Checks training that keeps the last windows of the set out of the updates and measures the error
 * on them at regular checks. The expected results come from the plain loop: it trains on the first
 * windows alone for an exact number of cycles, and heldOutError then measures the rest. Since both
 * ways must do the same arithmetic, weights and errors are compared exactly. Further tests cover
 * the early stop, the mode without held-out windows and the refused settings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/training_set.h"
#include "tests/engine/test_networks.h"
#include "training/holdout.h"

namespace quarvel {
namespace {

using test::weightBits;

// A network, its patterns (training windows, then the held-out ones) and its
// learning values.
struct Fixture {
    // Sizes count the bias unit except in the output layer: {2, 1} is one input, one output and
    // two weights.
    std::vector<std::int32_t> sizes;
    std::vector<float> weights;
    std::string patterns;
    // All windows in `patterns`, the held-out ones included.
    std::int32_t count = 0;
    float learnRate = 0.5f;
};

void prepare(const Fixture& f, std::int32_t patternCount, std::int16_t maxCycles, AppState& state) {
    state.network = test::networkWithWeights(f.sizes, f.weights);
    const Status s = parseTrainingSet(f.patterns, "train.dat", f.count, state.network.inputCount(),
                                      state.network.outputCount(), state.patterns);
    ASSERT_TRUE(s.ok()) << describe(s.error());
    // Lowered only after all `f.count` windows are parsed: the plain loop then trains on the first
    // ones, while the held-out ones stay in the buffer behind them for heldOutError.
    state.patterns.patternCount = patternCount;
    state.learning.learnRate = f.learnRate;
    // Small enough that the limit or the patience ends these runs, not convergence.
    state.learning.errorTolerance = 0.0001f;
    state.learning.maxCycles = maxCycles;
    resetTrainingProgress(state.progress, state.patterns);
}

// The network after exactly `cycles` plain cycles on the training windows,
// and its error on the held-out ones.
std::vector<std::uint32_t> plainAfter(const Fixture& f, std::int32_t held, std::int32_t cycles, double& error) {
    AppState state;
    // The limit test lets one cycle more than the limit run.
    prepare(f, f.count - held, std::int16_t(cycles - 1), state);
    EXPECT_TRUE(runTrainingCycles(state.network, state.patterns, state.learning, state.progress, "t").ok());
    EXPECT_EQ(state.progress.cycleCount.load(), cycles);
    // The range is half open: with 6 windows and 3 held out it covers windows 3, 4 and 5.
    error = heldOutError(state.network, state.patterns, f.count - held, f.count);
    return weightBits(state.network);
}

// Pulled toward 0.9 by the training window, the output passes the held-out
// target 0.7 after some cycles: the held-out error falls, then rises.
const Fixture kCrossing{{2, 1}, {0.0f, 0.0f}, "1 0.9\n1 0.7\n", 2, 0.5f};

// Large enough for the AVX2 step to keep the first matrix as a panel.
Fixture wideFixture() {
    // 17 is 16 inputs and the bias unit, so a window has 16 + 3 = 19 values. The hidden bias unit
    // receives no weights, hence 17 * 40 and not 17 * 41.
    Fixture f{{17, 41, 3}, {}, "", 6, 0.2f};
    for (std::size_t k = 0; k < 17 * 40 + 41 * 3; ++k) {
        // Spreads the weights over -0.125 to 0.125 without a random generator: k = 1 gives (37 -
        // 50) / 400 = -0.0325.
        f.weights.push_back(float(std::int32_t((k * 37) % 101) - 50) / 400.0f);
    }
    for (std::int32_t p = 0; p < f.count; ++p) {
        for (std::int32_t v = 0; v < 19; ++v) {
            // Values run from 0.1 to 0.9: p = 1, v = 2 gives 13 % 11 = 2, so 0.1 + 0.8 * 0.2 =
            // 0.26.
            f.patterns += std::to_string(0.1 + 0.8 * double((p * 7 + v * 3) % 11) / 10.0) + " ";
        }
        f.patterns += "\n";
    }
    return f;
}

// Finds the best check a second way, by training anew from the start weights up to each check, and
// expects the same cycle, error and weights.
TEST(Holdout, KeepsTheWeightsOfTheCheckWithTheLowestHeldOutError) {
    for (const Fixture& f : {kCrossing, wideFixture()}) {
        const std::int32_t held = f.count / 2, every = 3, cycles = 30;
        AppState state;
        prepare(f, f.count, std::int16_t(cycles - 1), state);
        HoldoutOutcome outcome;
        TrainingEnd end{};
        // 30 cycles with a check every 3 make 10 checks, so a patience of 100 cannot end the run.
        ASSERT_TRUE(runTrainingWithHoldout(state.network, state.patterns, state.learning, state.progress, "t",
                                           {held, every, 100}, outcome, &end)
                        .ok());
        EXPECT_EQ(end, TrainingEnd::CycleLimit);
        // The held-out windows must be back in the count after the run.
        EXPECT_EQ(state.patterns.patternCount, f.count);
        EXPECT_EQ(outcome.checks, cycles / every);
        std::int32_t bestCycle = 0;
        double best = 0;
        std::vector<std::uint32_t> bestBits;
        for (std::int32_t c = every; c <= cycles; c += every) {
            double error = 0;
            std::vector<std::uint32_t> bits = plainAfter(f, held, c, error);
            // A strict comparison: of two checks with equal error the earlier one stays the best.
            if (c == every || error < best) {
                best = error, bestCycle = c, bestBits = bits;
            }
        }
        EXPECT_EQ(outcome.bestCycle, bestCycle);
        EXPECT_EQ(outcome.bestMse, best);
        EXPECT_EQ(weightBits(state.network), bestBits);
        if (f.sizes.size() == 2) {
            // The fixture's point: the best check is neither the first nor the last.
            EXPECT_GT(bestCycle, every);
            EXPECT_LT(bestCycle, cycles);
        }
    }
}

TEST(Holdout, StopsAfterPatienceChecksWithoutImprovement) {
    AppState state;
    // The limit of 4000 is far off, so that the patience ends the run.
    prepare(kCrossing, 2, 4000, state);
    HoldoutOutcome outcome;
    TrainingEnd end{};
    ASSERT_TRUE(runTrainingWithHoldout(state.network, state.patterns, state.learning, state.progress, "t", {1, 2, 3},
                                       outcome, &end)
                    .ok());
    EXPECT_EQ(end, TrainingEnd::Stopped);
    EXPECT_TRUE(outcome.stoppedEarly);
    // Three checks without improvement, 2 cycles apart, follow the best one: a best at cycle 12
    // would mean a stop at 18.
    EXPECT_EQ(state.progress.cycleCount.load(), outcome.bestCycle + 3 * 2);
    double error = 0;
    // The weights go back to the best check, 6 cycles before the stop.
    EXPECT_EQ(weightBits(state.network), plainAfter(kCrossing, 1, outcome.bestCycle, error));
}

TEST(Holdout, OffTrainsExactlyAsThePlainLoop) {
    const Fixture f = wideFixture();
    AppState a, b;
    prepare(f, f.count, 40, a);
    prepare(f, f.count, 40, b);
    HoldoutOutcome outcome;
    // Default options hold nothing out, so this run trains on every window, as the plain one does.
    ASSERT_TRUE(runTrainingWithHoldout(a.network, a.patterns, a.learning, a.progress, "t", {}, outcome).ok());
    ASSERT_TRUE(runTrainingCycles(b.network, b.patterns, b.learning, b.progress, "t").ok());
    EXPECT_EQ(weightBits(a.network), weightBits(b.network));
    EXPECT_EQ(a.progress.cycleCount.load(), b.progress.cycleCount.load());
}

TEST(Holdout, RefusesImpossibleSettingsBeforeAnythingChanges) {
    struct Case {
        HoldoutOptions options;
        const char* message;
    };
    // With 2 windows only 1 can be held out, since training needs one too. Each case has a single
    // bad value, so the message must name that one.
    const Case cases[] = {
        {{-1, 10, 20}, "--holdout must be at least 1 and below the 2 training windows, not -1"},
        {{2, 10, 20}, "--holdout must be at least 1 and below the 2 training windows, not 2"},
        {{1, 0, 20}, "--check-every must be at least 1, not 0"},
        {{1, 10, 0}, "--patience must be at least 1, not 0"},
    };
    for (const Case& c : cases) {
        AppState state;
        prepare(kCrossing, 2, 4000, state);
        HoldoutOutcome outcome;
        const Status s = runTrainingWithHoldout(state.network, state.patterns, state.learning, state.progress, "t",
                                                c.options, outcome);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(describe(s.error()), c.message);
        // The start weights are 0.0f, whose bit pattern is 0; a single update would show here.
        EXPECT_EQ(weightBits(state.network), (std::vector<std::uint32_t>{0, 0}));
        EXPECT_EQ(state.progress.cycleCount.load(), 0);
    }
}

TEST(Holdout, HeldOutErrorIsTheMeanOverEveryOutputOfThoseWindows) {
    AppState state;
    const Fixture f{{2, 1}, {0.0f, 0.0f}, "1 0.9\n1 0.7\n2 0.1\n", 3, 0.5f};
    prepare(f, 3, 10, state);
    // Every output is 0.5: ((0.5-0.7)² + (0.5-0.1)²)/2 = (0.04 + 0.16)/2.
    EXPECT_NEAR(heldOutError(state.network, state.patterns, 1, 3), 0.1, 1e-7);
}

}  // namespace
}  // namespace quarvel
