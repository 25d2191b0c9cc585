// The virtual loop and its step reduction.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/app_state.h"
#include "engine/network.h"
#include "tests/support/series_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "training/virtual_loop.h"

namespace quarvel::test {
namespace {

TEST(StepReduction, LowersAValueOnlyWhileItIsPositiveAndAtLeastTheStep) {
    struct Case {
        const char* name;
        float value, step;
        std::vector<float> steps;  // the value after each of the first steps
    };
    const Case cases[] = {
        {"EighthsReachZeroAndStay", 0.5f, 0.125f, {0.375f, 0.25f, 0.125f, 0.0f, 0.0f}},
        {"StepLargerThanTheValue", 0.25f, 0.5f, {0.25f, 0.25f}},
        {"StepJustLargerThanTheValue", 0.05f, 0.1f, {0.05f, 0.05f}},
        {"ZeroStaysZero", 0.0f, 0.1f, {0.0f}},
        {"ANegativeValueIsLeft", -0.5f, -1.0f, {-0.5f}},
        // A negative step is subtracted while the value is above 0: it grows.
        {"NegativeStepGrows",
         0.1f,
         -0.05f,
         {float(double(0.1f) + double(0.05f)), float(double(float(double(0.1f) + double(0.05f))) + double(0.05f))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = c.value;
        for (float expected : c.steps) {
            value = reducedByStep(value, c.step);
            EXPECT_EQ(value, expected);
        }
    }
}

TEST(StepReduction, AppliesToTheToleranceAndTheLearningRate) {
    AppState state;
    state.learning.errorTolerance = 0.5f;
    state.learning.toleranceStep = 0.125f;
    state.learning.learnRate = 0.25f;
    state.learning.learnRateStep = 0.5f;
    applyStepReduction(state.learning);
    EXPECT_EQ(state.learning.errorTolerance.load(), 0.375f);
    EXPECT_EQ(state.learning.learnRate.load(), 0.25f);
}

// The two-pattern series (tests/support/series_fixture.h), lowering the
// tolerance by 0.125 a step.
void prepareSeries(AppState& state) {
    prepareTwoPatternSeries(state);
    state.learning.toleranceStep = 0.125f;
    state.learning.maxCycles = 10;
}

TEST(VirtualLoop, StepsSlideRetrainAndWriteNumberedFiles) {
    TempDir dir;
    AppState state;
    prepareSeries(state);
    state.settings.virtualRuns = 5;
    std::vector<VirtualStep> steps;
    std::vector<float> tolerances;
    VirtualLoopHooks hooks;
    hooks.stepDone = [&](const VirtualStep& step) {
        steps.push_back(step);
        tolerances.push_back(state.learning.errorTolerance.load());
    };
    VirtualLoopEnd end = VirtualLoopEnd::Stopped;
    ASSERT_TRUE(runVirtualLoop(state, dir.path().string(), hooks, &end).ok());
    EXPECT_EQ(end, VirtualLoopEnd::Done);
    EXPECT_EQ(state.results.virtualRunNumber.load(), 5);

    // Step 1 slides the pattern (0.2, 0.3 | 0.5) in and forecasts from
    // (0.3, 0.5); step 2 slides that forecast input in and forecasts from
    // (0.5, 0.5); from then on every input is 0.5.
    EXPECT_EQ(readFile(dir.file("virt1a.erg")), "2 1\n0.300000 0.500000          0.500000 ");
    EXPECT_EQ(readFile(dir.file("virt2a.erg")), "2 1\n0.500000 0.500000          0.500000 ");
    EXPECT_EQ(readFile(dir.file("virt5a.erg")), "2 1\n0.500000 0.500000          0.500000 ");
    EXPECT_EQ(readFile(dir.file("virt6a.erg")), "<missing>");
    EXPECT_EQ(state.files.virtualResultFileName.get(), "virt5a.erg");
    EXPECT_EQ(state.results.predictions.count(), 5);

    ASSERT_EQ(steps.size(), 5u);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].runNumber, std::int16_t(k + 1));
        EXPECT_EQ(steps[k].runs, 5);
        EXPECT_EQ(steps[k].training, TrainingEnd::Converged);
        EXPECT_EQ(steps[k].cycles, 1);
        EXPECT_EQ(steps[k].fileName, "virt" + std::to_string(k + 1) + "a.erg");
    }
    // The tolerance is lowered before each step's training.
    EXPECT_EQ(tolerances, (std::vector<float>{0.375f, 0.25f, 0.125f, 0.0f, 0.0f}));
}

TEST(VirtualLoop, ReadsTheRunsAndStepsAfresh) {
    TempDir dir;
    AppState state;
    prepareSeries(state);
    state.settings.virtualRuns = 25;
    std::vector<float> tolerances;
    VirtualLoopHooks hooks;
    hooks.stepDone = [&](const VirtualStep& step) {
        tolerances.push_back(state.learning.errorTolerance.load());
        if (step.runNumber == 1) {
            state.settings.virtualRuns = 3;  // the settings dialog, during the run
            state.learning.toleranceStep = 0.25f;
        }
    };
    ASSERT_TRUE(runVirtualLoop(state, dir.path().string(), hooks).ok());
    EXPECT_EQ(state.results.virtualRunNumber.load(), 3);
    EXPECT_EQ(tolerances, (std::vector<float>{0.375f, 0.125f, 0.125f}));
    EXPECT_EQ(readFile(dir.file("virt4a.erg")), "<missing>");

    // The number is never reset: a second loop to 3 has nothing to do.
    ASSERT_TRUE(runVirtualLoop(state, dir.path().string(), hooks).ok());
    EXPECT_EQ(tolerances.size(), 3u);
}

TEST(VirtualLoop, WithNoStepToDoRunsNothingAndChecksNothing) {
    AppState state;  // no network at all
    state.settings.virtualRuns = 4;
    state.results.virtualRunNumber = 4;
    VirtualLoopEnd end = VirtualLoopEnd::Stopped;
    EXPECT_TRUE(runVirtualLoop(state, "", {}, &end).ok());
    EXPECT_EQ(end, VirtualLoopEnd::Done);
    EXPECT_EQ(state.results.virtualRunNumber.load(), 4);
}

TEST(VirtualLoop, RefusesBeforeAnythingChanges) {
    struct Case {
        const char* name;
        int fault;  // 0 more outputs than inputs, 1 no patterns, 2 no network
        ErrorKind kind;
    };
    for (const Case& c : {Case{"MoreOutputsThanInputs", 0, ErrorKind::BadShape},
                          Case{"NoPatterns", 1, ErrorKind::NotReady}, Case{"NoNetwork", 2, ErrorKind::NotReady}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState state;
        prepareSeries(state);
        if (c.fault == 0) {
            ASSERT_TRUE(allocateNetwork({2, 2}, state.network).ok());  // 1 input, 2 outputs
        } else if (c.fault == 1) {
            state.patterns = PatternBuffer{};
        } else {
            freeNetwork(state.network);
        }
        const Status s = runVirtualLoop(state, dir.path().string());
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.kind);
        EXPECT_EQ(state.learning.errorTolerance.load(), 0.5f);
        EXPECT_EQ(state.results.virtualRunNumber.load(), 0);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST(VirtualLoop, AFileThatCannotBeWrittenEndsTheLoop) {
    TempDir dir;
    AppState state;
    prepareSeries(state);
    const Status s = runVirtualLoop(state, dir.file("gone"));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotWrite);
    EXPECT_EQ(s.error().file, dir.file("gone/virt1a.erg"));
    EXPECT_EQ(state.results.virtualRunNumber.load(), 0);
    EXPECT_EQ(state.results.predictions.count(), 0);
}

// The step whose training diverges ends the loop as a failure: its file is
// not written, its weights are put back, the steps before it stay.
TEST(VirtualLoop, AStepThatDivergesEndsTheLoopWithoutItsFile) {
    TempDir dir;
    AppState state;
    prepareSeries(state);
    state.settings.virtualRuns = 4;
    VirtualLoopHooks hooks;
    hooks.stepDone = [&](const VirtualStep&) {
        // The settings dialog, during the run: step 2 learns every pattern
        // (a negative tolerance) with an infinite step size. Its errors are
        // 0 (every target is the forecast 0.5 by then), and 0 times infinity
        // is NaN.
        state.learning.learnRate = std::numeric_limits<float>::infinity();
        state.learning.errorTolerance = -1.0f;
        state.learning.toleranceStep = 0.0f;
    };
    const Status s = runVirtualLoop(state, dir.path().string(), hooks);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::Diverged);
    EXPECT_EQ(state.results.virtualRunNumber.load(), 1);
    EXPECT_EQ(readFile(dir.file("virt1a.erg")), "2 1\n0.300000 0.500000          0.500000 ");
    EXPECT_EQ(readFile(dir.file("virt2a.erg")), "<missing>");
    for (float w :
         {state.network.weights[0].at(0, 0), state.network.weights[0].at(0, 1), state.network.weights[0].at(0, 2)}) {
        EXPECT_EQ(w, 0.0f);
    }
}

// A training that never converges: tolerance 0 and a learning rate that moves
// the weights, so that each step runs until the stop or the cycle limit.
void prepareLongSteps(AppState& state) {
    prepareSeries(state);
    state.learning.errorTolerance = 0.0f;
    state.learning.toleranceStep = 0.0f;
    state.learning.learnRate = 0.5f;
    state.learning.maxCycles = 32000;
    state.settings.virtualRuns = 25;
}

// The stop comes from another thread, while the worker is in step 2: either
// before the step starts or in the middle of its training. Step 1's file is
// written, step 2's never is. Meanwhile the main thread reads what the
// windows read.
TEST(VirtualLoopThreads, AStopEndsTheLoopWithoutAnotherFile) {
    for (bool duringTraining : {false, true}) {
        SCOPED_TRACE(duringTraining ? "during training" : "before a step");
        TempDir dir;
        AppState state;
        prepareLongSteps(state);
        std::atomic<int> stepsDone{0};
        std::atomic<bool> inStepTwo{false};
        VirtualLoopEnd end = VirtualLoopEnd::Done;
        Status result;
        std::jthread worker([&](std::stop_token stop) {
            VirtualLoopHooks hooks;
            hooks.stop = stop;
            hooks.stepDone = [&](const VirtualStep&) {
                stepsDone.fetch_add(1);
                if (!duringTraining) {
                    inStepTwo = true;
                    while (!stop.stop_requested()) {
                        std::this_thread::yield();
                    }
                }
            };
            hooks.chartSample = [&] {
                if (duringTraining && stepsDone.load() == 1) {
                    inStepTwo = true;
                    while (!stop.stop_requested()) {
                        std::this_thread::yield();
                    }
                }
            };
            result = runVirtualLoop(state, dir.path().string(), hooks, &end);
        });
        ASSERT_TRUE(test::waitUntil([&] { return inStepTwo.load(); },
                                    [&] {
                                        (void)state.results.predictions.snapshot();
                                        (void)state.results.predictions.count();
                                        (void)state.files.virtualResultFileName.get();
                                        (void)state.progress.cycleCount.load();
                                        (void)state.progress.errorHistory[1].load();
                                        std::this_thread::yield();
                                    }))
            << "the virtual loop never reached its second step";
        EXPECT_EQ(state.results.predictions.count(), 1);
        worker.request_stop();
        worker.join();
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(end, VirtualLoopEnd::Stopped);
        EXPECT_EQ(stepsDone.load(), 1);
        EXPECT_EQ(state.results.virtualRunNumber.load(), 1);
        EXPECT_NE(readFile(dir.file("virt1a.erg")), "<missing>");
        EXPECT_EQ(readFile(dir.file("virt2a.erg")), "<missing>");
        EXPECT_EQ(state.results.predictions.count(), 1);
    }
}

}  // namespace
}  // namespace quarvel::test
