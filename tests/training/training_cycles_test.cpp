#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datafiles/training_set.h"
#include "engine/create_network.h"
#include "engine/defaults.h"
#include "tests/engine/reference_network.h"
#include "tests/engine/test_networks.h"
#include "tests/support/wait_limit.h"
#include "training/error_history.h"
#include "training/training_cycles.h"

namespace quarvel {
namespace {

using test::weightBits;

// A network with the given weights and a pattern buffer read from `patterns`,
// with the progress reset as a starter leaves it.
void prepare(AppState& state, const std::vector<std::int32_t>& sizes, const std::vector<float>& weights,
             const std::string& patterns, std::int32_t count, float learnRate, float tolerance,
             std::int16_t maxCycles) {
    state.network = test::networkWithWeights(sizes, weights);
    const Status s = parseTrainingSet(patterns, "train.dat", count, state.network.inputCount(),
                                      state.network.outputCount(), state.patterns);
    ASSERT_TRUE(s.ok()) << describe(s.error());
    state.learning.learnRate = learnRate;
    state.learning.errorTolerance = tolerance;
    state.learning.maxCycles = maxCycles;
    resetTrainingProgress(state.progress, state.patterns);
}

struct Outcome {
    Status status;
    TrainingEnd end = TrainingEnd::Stopped;
    int samples = 0;  // calls of the chart-sample hook
};

Outcome train(AppState& state, std::stop_token stop = {}) {
    Outcome run;
    TrainingHooks hooks;
    hooks.chartSample = [&run] {
        ++run.samples;
    };
    hooks.stop = std::move(stop);
    run.status = runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                                   state.files.trainingFileName, hooks, &run.end);
    return run;
}

TEST(TrainingCycles, ASetTheWeightsAlreadyFitEndsAfterOneCycle) {
    AppState state;
    // All weights 0: every output is 0.5, so the errors are 0 and -0.125,
    // and an error equal to the tolerance is within it.
    prepare(state, {2, 1}, {0.0f, 0.0f}, "1 0.5\n2 0.625\n", 2, 0.5f, 0.125f, 4000);
    const Outcome run = train(state);
    ASSERT_TRUE(run.status.ok());
    EXPECT_EQ(run.end, TrainingEnd::Converged);
    EXPECT_EQ(state.progress.cycleCount.load(), 1);
    EXPECT_EQ(weightBits(state.network), (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(run.samples, 0);
    EXPECT_EQ(state.progress.historyLength.load(), 0);
    EXPECT_EQ(state.progress.maxError.load(), 0.125f);
    EXPECT_EQ(state.progress.lastMaxError.load(), 0.125f);
    EXPECT_EQ(state.patterns.cursor, 4u);  // at the end of the buffer
}

TEST(TrainingCycles, ARunThatConvergesInItsTwelfthCycleLeavesTwoSamples) {
    // One pattern, input 1, target 1, weights 0, learnRate 0.5. The error of
    // cycle k, before its update: 0.5, 0.4688, 0.4399, 0.4134, 0.3893,
    // 0.36751 (k = 6), ..., 0.28680 (k = 11), 0.27496 (k = 12). With the
    // tolerance 0.28 cycle 12 is the first within it. Samples after cycles
    // 6 and 12: 0.36751 * 200 = 73.50 gives 83, 0.27496 * 200 = 54.99 gives 64.
    AppState state;
    prepare(state, {2, 1}, {0.0f, 0.0f}, "1 1", 1, 0.5f, 0.28f, 4000);
    const Outcome run = train(state);
    ASSERT_TRUE(run.status.ok());
    EXPECT_EQ(run.end, TrainingEnd::Converged);
    EXPECT_EQ(state.progress.cycleCount.load(), 12);
    EXPECT_EQ(run.samples, 2);
    EXPECT_EQ(state.progress.historyLength.load(), 2);
    EXPECT_EQ(state.progress.errorHistory[1].load(), 83);
    EXPECT_EQ(state.progress.errorHistory[2].load(), 64);
    EXPECT_NEAR(state.progress.lastMaxError.load(), 0.27496, 1e-5);
    EXPECT_EQ(state.progress.maxError.load(), state.progress.lastMaxError.load());

    // Eleven updates, then a cycle within tolerance: the same to the bit as
    // the scalar model.
    test::ReferenceNetwork ref;
    ref.sizes = {2, 1};
    ref.weights = {{0.0f, 0.0f}};
    int updates = 0;
    while (!ref.train({1.0f}, {1.0f}, 0.5f, 0.28f)) {
        ++updates;
        ref.maxError = 0.0f;
    }
    EXPECT_EQ(updates, 11);
    EXPECT_EQ(weightBits(state.network), test::weightBits(test::networkWithWeights({2, 1}, ref.weights[0])));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(state.progress.lastMaxError.load()),
              std::bit_cast<std::uint32_t>(ref.maxError));
}

struct LimitCase {
    std::int16_t maxCycles;
    std::int32_t cycles;
    std::int32_t samples;
};

TEST(TrainingCycles, StopsOneCycleAfterTheLimit) {
    // learnRate 0: nothing is learnt, the errors stay -0.5 and 0.5 against a
    // tolerance of 0.1, and only the limit ends the run. 0.5 * 200 + 10 = 110.
    const LimitCase cases[] = {{0, 1, 0}, {5, 6, 1}, {11, 12, 2}};
    for (const LimitCase& c : cases) {
        AppState state;
        prepare(state, {2, 1}, {0.0f, 0.0f}, "1 1\n1 0\n", 2, 0.0f, 0.1f, c.maxCycles);
        const Outcome run = train(state);
        ASSERT_TRUE(run.status.ok());
        EXPECT_EQ(run.end, TrainingEnd::CycleLimit) << c.maxCycles;
        EXPECT_EQ(state.progress.cycleCount.load(), c.cycles) << c.maxCycles;
        EXPECT_EQ(run.samples, c.samples) << c.maxCycles;
        EXPECT_EQ(state.progress.historyLength.load(), c.samples) << c.maxCycles;
        for (std::int32_t k = 1; k <= c.samples; ++k) {
            EXPECT_EQ(state.progress.errorHistory[k].load(), 110) << c.maxCycles;
        }
        // Already reset for a cycle that never runs.
        EXPECT_EQ(state.progress.maxError.load(), 0.0f) << c.maxCycles;
        EXPECT_EQ(state.progress.lastMaxError.load(), 0.5f) << c.maxCycles;
        EXPECT_EQ(state.patterns.cursor, 0u) << c.maxCycles;
    }
}

TEST(TrainingCycles, ANegativeLimitStopsAfterTheFirstPattern) {
    AppState state;
    // Errors -0.25 for the first pattern and 0.5 for the second; only the
    // first is presented, and learnt.
    prepare(state, {2, 1}, {0.0f, 0.0f}, "1 0.75\n1 0\n", 2, 0.5f, 0.1f, -1);
    const Outcome run = train(state);
    ASSERT_TRUE(run.status.ok());
    EXPECT_EQ(run.end, TrainingEnd::CycleLimit);
    EXPECT_EQ(state.progress.cycleCount.load(), 0);
    EXPECT_EQ(state.progress.lastMaxError.load(), 0.0f);
    EXPECT_EQ(state.progress.maxError.load(), 0.25f);
    EXPECT_EQ(state.patterns.cursor, 2u);
    test::ReferenceNetwork ref;
    ref.sizes = {2, 1};
    ref.weights = {{0.0f, 0.0f}};
    ref.train({1.0f}, {0.75f}, 0.5f, 0.1f);
    EXPECT_EQ(weightBits(state.network), test::weightBits(test::networkWithWeights({2, 1}, ref.weights[0])));
}

// Weights that stop being finite end the run as a failure, with the weights
// as they were before it: checked at the end of a cycle and at the end of a
// run that stops within one.
TEST(TrainingCycles, ARunWhoseWeightsStopBeingFiniteFailsAndPutsThemBack) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<std::int32_t> sizes;
        std::vector<float> weights;
        float learnRate;
        std::int16_t maxCycles;
    };
    // The two weights cancel for the input 1, so the output is 0.5 and its
    // error term 0.125; a step of 3e38 * 0.125 takes -3.4e38 past the floats.
    const std::vector<float> cancelling = {3.4e38f, -3.4e38f};
    const Case cases[] = {
        {"InTheFirstCycle", {2, 1}, cancelling, 3.0e38f, 10},
        {"WithinTheOnlyPattern", {2, 1}, cancelling, 3.0e38f, -1},
        // 19 hidden rows: the first matrix trains as a panel on AVX2.
        {"ThroughAPanel", {2, 20, 1}, std::vector<float>(60, 0.125f), inf, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state;
        prepare(state, c.sizes, c.weights, "1 0\n1 0\n", 2, c.learnRate, 0.0f, c.maxCycles);
        const std::vector<std::uint32_t> before = weightBits(state.network);
        const Outcome run = train(state);
        ASSERT_FALSE(run.status.ok());
        EXPECT_EQ(run.status.error().kind, ErrorKind::Diverged);
        EXPECT_EQ(run.status.error().exitStatus, 1);
        EXPECT_EQ(describe(run.status.error()), "the training diverged: the weights are no longer finite numbers");
        EXPECT_EQ(weightBits(state.network), before);
    }
}

TEST(ChartSample, CutsTheProductTowardZeroKeepsSixteenBitsAndAddsTen) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float maxError;
        std::int16_t sample;
    } cases[] = {
        {0.1234f, 34},  // 24.68 cut to 24, plus 10
        {0.0f, 10},
        {0.04999f, 19},  // 9.998 cut to 9
        {0.5f, 110},
        {1.0f, 210},
        {200.0f, -25526},   // 40000 is -25536 in 16 bits
        {4096.0f, -32758},  // 819200 = 12 * 65536 + 32768; 32768 + 10 is -32758
        {1e30f, 10},        // a multiple of 2^16: its low 16 bits are 0
        {-0.1234f, -14},    // -24.68 cut to -24
        {std::numeric_limits<float>::quiet_NaN(), 10},
        {inf, 10},
        {-inf, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chartSample(c.maxError), c.sample) << c.maxError;
    }
}

TEST(TrainingCycles, ASampleThatWouldPassEntry201IsDropped) {
    AppState state;
    prepare(state, {2, 1}, {0.0f, 0.0f}, "1 1\n1 0\n", 2, 0.0f, 0.1f, 17);  // 18 cycles, 3 samples
    // The chart has not shifted the history: the next sample is the last that fits.
    state.progress.historyLength = 200;
    state.progress.errorHistory[1] = 99;
    state.progress.errorHistory[200] = 77;
    const Outcome run = train(state);
    ASSERT_TRUE(run.status.ok());
    EXPECT_EQ(state.progress.cycleCount.load(), 18);
    EXPECT_EQ(run.samples, 3);
    EXPECT_EQ(state.progress.historyLength.load(), 201);
    EXPECT_EQ(state.progress.errorHistory[201].load(), 110);
    EXPECT_EQ(state.progress.errorHistory[200].load(), 77);  // only entries 0 to 199 are cleared
    EXPECT_EQ(state.progress.errorHistory[1].load(), 0);
}

TEST(TrainingCycles, RefusesToStartWithoutANetworkOrFittingPatterns) {
    const char* cases[] = {"no network", "no patterns", "patterns of another width"};
    for (const char* name : cases) {
        AppState state;
        prepare(state, {3, 1}, {0.5f, -0.25f, 1.0f}, "1 2 3", 1, 0.5f, 0.1f, 4000);
        if (std::string(name) == "no network") {
            freeNetwork(state.network);
        } else if (std::string(name) == "no patterns") {
            state.patterns = PatternBuffer{};
        } else {
            ASSERT_TRUE(parseTrainingSet("1 2 3 4", "train.dat", 2, 1, 1, state.patterns).ok());
        }
        state.progress.cycleCount = 5;
        const test::StateImage before = test::imageOf(state);
        const Outcome run = train(state);
        ASSERT_FALSE(run.status.ok()) << name;
        EXPECT_EQ(run.status.error().kind, ErrorKind::NotReady) << name;
        EXPECT_NE(describe(run.status.error()).find("cannot train"), std::string::npos) << name;
        EXPECT_TRUE(test::imageOf(state) == before) << name;
        EXPECT_EQ(state.progress.cycleCount.load(), 5) << name;
        EXPECT_EQ(run.samples, 0) << name;
    }
}

TEST(TrainingCycles, AStopRequestedBeforehandPresentsNoPattern) {
    AppState state;
    prepare(state, {2, 1}, {0.5f, -0.25f}, "1 1\n0 0\n", 2, 0.5f, 0.0f, 4000);
    std::stop_source stop;
    stop.request_stop();
    const Outcome run = train(state, stop.get_token());
    ASSERT_TRUE(run.status.ok());
    EXPECT_EQ(run.end, TrainingEnd::Stopped);
    EXPECT_EQ(state.progress.cycleCount.load(), 0);
    EXPECT_EQ(state.patterns.cursor, 0u);
    EXPECT_EQ(state.progress.maxError.load(), 0.0f);
    EXPECT_EQ(weightBits(state.network), weightBits(test::networkWithWeights({2, 1}, {0.5f, -0.25f})));
}

TEST(TrainingCycles, AStopEndsTheRunBetweenTwoPatterns) {
    // The stop is requested from the sample after cycle 6; the weights are
    // then exactly those of a run that the limit ends after cycle 6.
    const std::string patterns = "1 1\n0 0\n-1 0.25\n";
    AppState limited;
    prepare(limited, {2, 1}, {0.5f, -0.25f}, patterns, 3, 0.5f, 0.0f, 5);
    ASSERT_TRUE(train(limited).status.ok());

    AppState stopped;
    prepare(stopped, {2, 1}, {0.5f, -0.25f}, patterns, 3, 0.5f, 0.0f, 4000);
    std::stop_source stop;
    TrainingHooks hooks;
    hooks.chartSample = [&stop] {
        stop.request_stop();
    };
    hooks.stop = stop.get_token();
    TrainingEnd end = TrainingEnd::Converged;
    ASSERT_TRUE(runTrainingCycles(stopped.network, stopped.patterns, stopped.learning, stopped.progress,
                                  stopped.files.trainingFileName, hooks, &end)
                    .ok());
    EXPECT_EQ(end, TrainingEnd::Stopped);
    EXPECT_EQ(stopped.progress.cycleCount.load(), 6);
    EXPECT_EQ(stopped.progress.historyLength.load(), 1);
    EXPECT_EQ(weightBits(stopped.network), weightBits(limited.network));
    EXPECT_EQ(stopped.progress.lastMaxError.load(), limited.progress.lastMaxError.load());
}

TEST(TrainingCycles, ReadsTheCycleLimitAgainAtEveryTest) {
    AppState state;
    prepare(state, {2, 1}, {0.0f, 0.0f}, "1 1\n1 0\n", 2, 0.0f, 0.1f, 4000);
    TrainingHooks hooks;
    // The settings dialog lowers the limit to 7 during the run, after cycle 6.
    hooks.chartSample = [&state] {
        state.learning.maxCycles = 7;
    };
    TrainingEnd end = TrainingEnd::Converged;
    ASSERT_TRUE(runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                                  state.files.trainingFileName, hooks, &end)
                    .ok());
    EXPECT_EQ(end, TrainingEnd::CycleLimit);
    EXPECT_EQ(state.progress.cycleCount.load(), 8);
}

TEST(TrainingCycles, SameEntriesAndSeedTrainToBitIdenticalWeights) {
    AppState runs[2];
    for (AppState& state : runs) {
        state.entries.layerCountEntry = 4;
        state.entries.inputCountEntry = 2;
        state.entries.outputCountEntry = 1;
        state.entries.hiddenSizes[0] = 5;
        state.entries.hiddenSizes[1] = 3;
        state.entries.randomSeed = 5;
        state.learning.enteredLearnRate = 0.8f;
        state.learning.enteredTolerance = 0.05f;
        ASSERT_TRUE(createNetwork(state.entries, state.network, state.learning, state.results).ok());
        ASSERT_TRUE(parseTrainingSet("0 0 0\n0 1 1\n1 0 1\n1 1 0\n", "xor.dat", 4, 2, 1, state.patterns).ok());
        state.learning.maxCycles = 300;
        resetTrainingProgress(state.progress, state.patterns);
        ASSERT_TRUE(runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                                      state.files.trainingFileName)
                        .ok());
    }
    EXPECT_EQ(weightBits(runs[0].network), weightBits(runs[1].network));
    EXPECT_EQ(runs[0].progress.cycleCount.load(), runs[1].progress.cycleCount.load());
    EXPECT_EQ(runs[0].progress.lastMaxError.load(), runs[1].progress.lastMaxError.load());
    EXPECT_NE(weightBits(runs[0].network), weightBits(test::networkWithWeights({3, 5, 3, 1})));
    for (int k = 0; k < kHistoryEntries; ++k) {
        EXPECT_EQ(runs[0].progress.errorHistory[k].load(), runs[1].progress.errorHistory[k].load()) << k;
    }
}

TEST(TrainingCycles, MatchesTheScalarModelToTheBit) {
    // Shapes with hidden layers and odd sizes, so that a faster pattern step
    // meets its remainders; 25 cycles at most, a sample after every sixth.
    const std::vector<std::vector<std::int32_t>> shapes = {{3, 4, 2}, {9, 17, 3}, {18, 7, 9, 5}};
    for (const auto& sizes : shapes) {
        const std::int32_t n = sizes.front() - 1;
        const std::int32_t m = sizes.back();
        const std::int32_t count = 7;
        std::uint32_t seed = 2024;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24);  // 0 to 1
        };
        std::vector<std::vector<float>> weights;
        std::vector<float> all;
        for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
            weights.emplace_back(std::size_t(sizes[l]) * std::size_t(sizes[l + 1]));
            for (float& w : weights.back()) {
                w = next() * 2.0f - 1.0f;
            }
            all.insert(all.end(), weights.back().begin(), weights.back().end());
        }
        std::vector<std::vector<float>> inputs(count);
        std::vector<std::vector<float>> targets(count);
        std::string text;
        for (std::int32_t p = 0; p < count; ++p) {
            for (std::int32_t k = 0; k < n + m; ++k) {
                const float v = k < n ? next() * 4.0f - 2.0f : next();
                (k < n ? inputs[p] : targets[p]).push_back(v);
                char number[32];
                std::snprintf(number, sizeof number, "%a ", double(v));
                text += number;
            }
            text += '\n';
        }
        AppState state;
        prepare(state, sizes, all, text, count, 0.6f, 0.05f, 24);
        const Outcome run = train(state);
        ASSERT_TRUE(run.status.ok());

        test::ReferenceNetwork ref;
        ref.sizes = sizes;
        ref.weights = weights;
        std::int32_t cycles = 0;
        std::vector<std::int16_t> samples;
        for (;;) {
            ref.maxError = 0.0f;
            bool within = true;
            for (std::int32_t p = 0; p < count; ++p) {
                within = ref.train(inputs[p], targets[p], 0.6f, 0.05f) && within;
            }
            ++cycles;
            if (cycles % 6 == 0) {
                samples.push_back(std::int16_t(std::int32_t(double(ref.maxError) * 200.0) + 10));
            }
            if (within || cycles > 24) {
                break;
            }
        }
        std::vector<float> refAll;
        for (const auto& w : ref.weights) {
            refAll.insert(refAll.end(), w.begin(), w.end());
        }
        EXPECT_EQ(weightBits(state.network), weightBits(test::networkWithWeights(sizes, refAll)))
            << sizes.size() << " layers";
        EXPECT_EQ(state.progress.cycleCount.load(), cycles);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(state.progress.lastMaxError.load()),
                  std::bit_cast<std::uint32_t>(ref.maxError));
        ASSERT_EQ(state.progress.historyLength.load(), std::int32_t(samples.size()));
        for (std::size_t k = 0; k < samples.size(); ++k) {
            EXPECT_EQ(state.progress.errorHistory[k + 1].load(), samples[k]) << "sample " << k + 1;
        }
    }
}

// The run must not get ahead of the display: it never converges, and were
// the display kept off the processor while the run did its 32768 cycles, it
// would end at the cycle limit before any stop request. So the run waits at
// every 25th chart sample until the display has read it, and at the 250th
// (cycle 1500) until the display has asked it to stop; between those the
// display reads on while the run computes.
TEST(TrainingCycles, ADisplayThreadReadsTheProgressWhileTraining) {
    constexpr int kHeldEvery = 25;  // under the 50 of a shift: no sample can be dropped
    AppState state;
    // Targets outside the logistic's range: the run never converges, so only
    // the stop request ends it; the weights keep changing meanwhile.
    prepare(state, {3, 4, 2}, {}, "1 0 1.5 -0.5\n0 1 -0.5 1.5\n", 2, 0.1f, 0.25f, 32767);
    std::atomic<int> samples{0};
    std::mutex handshake;
    std::condition_variable_any sampleRead;
    int handled = 0;  // the newest sample the display has read; written under `handshake`
    int held = 0;     // the held samples it read
    std::atomic<bool> done{false};
    TrainingEnd end = TrainingEnd::Converged;
    Status status;
    std::jthread worker([&](const std::stop_token& stop) {
        TrainingHooks hooks;
        hooks.chartSample = [&, stop] {
            const int sample = samples.fetch_add(1) + 1;
            if (sample % kHeldEvery == 0) {
                std::unique_lock lock(handshake);
                // A stop request (also the display's giving up) lets the run go.
                sampleRead.wait(lock, stop, [&] { return handled >= sample; });
            }
        };
        hooks.stop = stop;
        status = runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                                   state.files.trainingFileName, hooks, &end);
        done = true;
    });

    std::int32_t lastCycle = 0;
    // A watchdog, not a speed limit: it fires only when no sample came for
    // kWaitLimit.
    auto deadline = std::chrono::steady_clock::now() + test::kWaitLimit;
    while (!done) {
        const std::int32_t cycle = state.progress.cycleCount.load(std::memory_order_relaxed);
        EXPECT_GE(cycle, lastCycle);
        lastCycle = cycle;
        const float maxError = state.progress.maxError.load(std::memory_order_relaxed);
        const float lastMaxError = state.progress.lastMaxError.load(std::memory_order_relaxed);
        EXPECT_TRUE(maxError >= 0.0f && maxError <= 1.5f) << maxError;
        EXPECT_TRUE(lastMaxError >= 0.0f && lastMaxError <= 1.5f) << lastMaxError;
        // The chart: on a new sample, read the newest entry; past 98 samples,
        // shift the history back by 50, while the loop goes on appending.
        if (const int now = samples.load(); now != handled) {
            const std::int32_t length = state.progress.historyLength.load(std::memory_order_relaxed);
            EXPECT_TRUE(length >= 0 && length <= 201) << length;
            const std::int16_t newest =
                length > 0 ? state.progress.errorHistory[length].load(std::memory_order_relaxed) : std::int16_t{0};
            EXPECT_TRUE(newest == 0 || (newest >= 110 && newest <= 310)) << newest;
            const bool runWaits = now % kHeldEvery == 0;
            if (runWaits) {
                // Held at the end of the sample's cycle, nothing moves: the
                // cycle is the sample's and the newest entry is its sample.
                ++held;
                EXPECT_EQ(state.progress.cycleCount.load(std::memory_order_relaxed), now * kCyclesPerSample);
                EXPECT_GT(length, 0);
                EXPECT_EQ(newest, chartSample(state.progress.lastMaxError.load(std::memory_order_relaxed)))
                    << "sample " << now;
            }
            shiftErrorHistory(state.progress);
            if (runWaits && now * kCyclesPerSample >= 1500) {
                worker.request_stop();
            }
            {
                std::lock_guard lock(handshake);
                handled = now;
            }
            sampleRead.notify_all();
            deadline = std::chrono::steady_clock::now() + test::kWaitLimit;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "no chart sample came within 10 s, at cycle " << cycle;
            worker.request_stop();
            break;
        }
        std::this_thread::yield();
    }
    worker.join();
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(end, TrainingEnd::Stopped);
    EXPECT_GE(state.progress.cycleCount.load(), 1500);
    EXPECT_GE(samples.load(), 250);
    // The display read each held sample while the run waited for it, and the
    // stop came at the 250th: 250 · 6 = 1500 cycles.
    EXPECT_EQ(held, 250 / kHeldEvery);
    EXPECT_EQ(state.progress.cycleCount.load(), 1500);
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

TEST(TrainingCycles, UpdatesWithThePenaltyOfTheLearningValues) {
    // Input 1, target 1, weights 0.5 (bias) and 0.5, step 0.5, one cycle:
    // o = logistic(1) = 0.7310586, δ = (o - 1)·o·(1 - o) = -0.0528771, so the
    // plain update gives both weights 0.5 + 0.5·0.0528771 = 0.5264386; decay
    // 0.1 takes (0.5·0.1)·0.5 = 0.025 off the weight that is not a bias weight.
    for (const PenaltyKind kind : {PenaltyKind::None, PenaltyKind::Decay}) {
        AppState state;
        prepare(state, {2, 1}, {0.5f, 0.5f}, "1 1\n", 1, 0.5f, 0.0f, 0);
        state.learning.penalty = {kind, 0.1f, 1.0f};
        ASSERT_TRUE(train(state).status.ok());
        EXPECT_NEAR(state.network.weights[0][0], 0.5264386f, 1e-6f);
        EXPECT_NEAR(state.network.weights[0][1], kind == PenaltyKind::None ? 0.5264386f : 0.5014386f, 1e-6f);
    }
}

}  // namespace
}  // namespace quarvel
