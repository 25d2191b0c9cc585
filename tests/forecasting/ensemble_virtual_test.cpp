// The virtual loop of a seed ensemble: each member moves along the series as
// the plain loop moves it alone, each step's file holds their means, and the
// files do not depend on the number of threads.
#include "forecasting/ensemble_virtual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/virtual_forecast.h"
#include "engine/app_state.h"
#include "tests/support/series_fixture.h"
#include "tests/support/temp_dir.h"
#include "training/chains.h"
#include "training/training_cycles.h"
#include "training/virtual_loop.h"

namespace quarvel {
namespace {

using Members = std::vector<std::unique_ptr<AppState>>;

// 3 inputs, 1 target: 16 windows of a sine scaled into 0.1 .. 0.9.
std::string trainingText() {
    std::ostringstream text;
    const auto value = [](int t) {
        return 0.5 + 0.4 * std::sin(0.5 * t);
    };
    for (int p = 0; p < 16; ++p) {
        text << value(p) << ' ' << value(p + 1) << ' ' << value(p + 2) << ' ' << value(p + 3) << '\n';
    }
    return text.str();
}

// A 3-4-1 network of `seed`, trained 30 cycles, with 4 virtual steps to do,
// each retraining at most 20 cycles with a tolerance lowered by 0.01 a step.
std::unique_ptr<AppState> trainedMember(const std::string& trainingFile, std::int16_t seed) {
    auto state = std::make_unique<AppState>();
    state->entries.layerCountEntry = 3;
    state->entries.inputCountEntry = 3;
    state->entries.outputCountEntry = 1;
    state->entries.hiddenSizes[0] = 4;
    state->entries.randomSeed = seed;
    state->entries.observationCount = 16;
    state->learning.enteredLearnRate = 0.5f;
    state->learning.enteredTolerance = 0.05f;
    state->files.trainingFileName = trainingFile;
    state->files.structureFileName = "net.seed" + std::to_string(seed) + ".str";
    EXPECT_TRUE(prepareNewNetwork(*state).ok());
    state->learning.maxCycles = 30;
    EXPECT_TRUE(runTrainingCycles(state->network, state->patterns, state->learning, state->progress,
                                  state->files.trainingFileName)
                    .ok());
    state->learning.maxCycles = 20;
    state->learning.toleranceStep = 0.01f;
    state->settings.virtualRuns = 4;
    return state;
}

std::string fileOfStep(const test::TempDir& dir, int step) {
    return test::readFile(dir.file(virtualFileName(std::int16_t(step))));
}

// What the plain loop of one member does at each step: its forecast input and
// forecast, as the layers hold them when the step's file is written.
struct PlainRun {
    std::vector<std::vector<float>> inputs, forecasts;
    std::vector<std::string> files;
};

PlainRun plainLoop(const std::string& trainingFile, std::int16_t seed) {
    test::TempDir dir;
    std::unique_ptr<AppState> state = trainedMember(trainingFile, seed);
    PlainRun run;
    VirtualLoopHooks hooks;
    hooks.stepDone = [&](const VirtualStep&) {
        const Network& net = state->network;
        run.inputs.emplace_back(net.outputs.front().block.data() + 1, net.outputs.front().block.data() + 4);
        run.forecasts.push_back({net.outputs.back()[0]});
    };
    EXPECT_TRUE(runVirtualLoop(*state, dir.path().string(), hooks).ok());
    for (int step = 1; step <= 4; ++step) {
        run.files.push_back(fileOfStep(dir, step));
    }
    return run;
}

TEST(EnsembleVirtualLoop, EachStepHoldsTheMeanOfThePlainLoopsWhateverTheJobs) {
    test::TempDir dir;
    const std::string training = dir.write("train.dat", trainingText());
    std::vector<PlainRun> plain;
    for (std::int16_t seed = 3; seed <= 5; ++seed) {
        plain.push_back(plainLoop(training, seed));
    }
    ASSERT_NE(plain[0].files[0], plain[1].files[0]);

    // One member alone writes the plain loop's files, to the byte.
    {
        test::TempDir out;
        Members one;
        one.push_back(trainedMember(training, 4));
        ASSERT_TRUE(runEnsembleVirtualLoop(one, 4, 2, out.path().string()).ok());
        for (int step = 1; step <= 4; ++step) {
            EXPECT_EQ(fileOfStep(out, step), plain[1].files[std::size_t(step - 1)]) << "step " << step;
        }
        EXPECT_EQ(fileOfStep(out, 5), "<missing>");
    }

    // Three members: each step's inputs and forecast are the means of the
    // three plain loops' (summed in double, seed order, rounded once).
    const auto mean = [&](const auto& of, std::size_t step, std::size_t j) {
        return float((double(of(plain[0])[step][j]) + double(of(plain[1])[step][j]) + double(of(plain[2])[step][j])) /
                     3.0);
    };
    std::vector<std::string> expected;
    std::vector<float> expectedForecasts;
    for (std::size_t step = 0; step < 4; ++step) {
        const std::vector<float> inputs = {mean([](const PlainRun& r) { return r.inputs; }, step, 0),
                                           mean([](const PlainRun& r) { return r.inputs; }, step, 1),
                                           mean([](const PlainRun& r) { return r.inputs; }, step, 2)};
        const float forecast = mean([](const PlainRun& r) { return r.forecasts; }, step, 0);
        expectedForecasts.push_back(forecast);
        expected.push_back(virtualResultText(inputs, std::vector<float>{forecast}));
    }
    for (std::int32_t jobs : {1, 4}) {
        test::TempDir out;
        Members members;
        for (std::int16_t seed = 3; seed <= 5; ++seed) {
            members.push_back(trainedMember(training, seed));
        }
        std::vector<float> reported;
        EnsembleVirtualHooks hooks;
        hooks.stepDone = [&](const EnsembleVirtualStep& step) {
            reported.push_back(step.forecast.at(0));
            ASSERT_EQ(step.members.size(), 3u);
            EXPECT_EQ(step.members[2].runNumber, step.runNumber);
        };
        ASSERT_TRUE(runEnsembleVirtualLoop(members, 3, jobs, out.path().string(), hooks).ok());
        for (int step = 1; step <= 4; ++step) {
            EXPECT_EQ(fileOfStep(out, step), expected[std::size_t(step - 1)]) << "step " << step << ", " << jobs;
        }
        EXPECT_EQ(fileOfStep(out, 5), "<missing>");
        EXPECT_EQ(reported, expectedForecasts);
        for (const auto& member : members) {
            EXPECT_EQ(member->results.virtualRunNumber.load(), 4);
        }
    }
}

// Two members of the two-pattern series (tests/support/series_fixture.h).
Members seriesMembers() {
    Members members;
    for (int k = 0; k < 2; ++k) {
        members.push_back(std::make_unique<AppState>());
        test::prepareTwoPatternSeries(*members.back());
        members.back()->settings.virtualRuns = 3;
        members.back()->files.structureFileName = "net.seed" + std::to_string(7 + k) + ".str";
    }
    return members;
}

TEST(EnsembleVirtualLoop, AFailingStepWritesNoFileAndNamesTheSeed) {
    struct Case {
        const char* name;
        // Changes the members before the loop, the folder's name, and what
        // happens after each step's file is written.
        std::function<void(Members&, std::string& folder, EnsembleVirtualHooks&)> arrange;
        std::int32_t jobs;
        ErrorKind kind;
        int filesKept;           // virt1a.erg ... written before the failure
        std::string failedFile;  // the file the error names, in the folder
        std::string words;       // part of its message
    };
    const Case cases[] = {
        {"the second member diverges at step 2",
         [](Members& m, std::string&, EnsembleVirtualHooks& hooks) {
             hooks.stepDone = [&m](const EnsembleVirtualStep&) {
                 // Step 2 learns every pattern (a negative tolerance) with an
                 // infinite step size: errors of 0 times infinity are NaN.
                 m[1]->learning.learnRate = std::numeric_limits<float>::infinity();
                 m[1]->learning.errorTolerance = -1.0f;
                 m[1]->learning.toleranceStep = 0.0f;
             };
         },
         2, ErrorKind::Diverged, 1, "virt2a.erg",
         "virt2a.erg: not written: the network of seed 8 (net.seed8.str): the training diverged"},
        {"the folder is missing", [](Members&, std::string& folder, EnsembleVirtualHooks&) { folder += "/gone"; }, 2,
         ErrorKind::CannotWrite, 0, "gone/virt1a.erg", "virt1a.erg"},
        {"the members differ in their inputs",
         [](Members& m, std::string&, EnsembleVirtualHooks&) {
             // One input, one output: (0.1 | 0.2), (0.2 | 0.3).
             AppState& narrow = *m[1];
             narrow.network = Network{};
             ASSERT_TRUE(allocateNetwork({2, 1}, narrow.network).ok());
             narrow.patterns.patternCount = 2;
             narrow.patterns.width = 2;
         },
         1, ErrorKind::BadShape, 0, "",
         "the network of seed 8 (net.seed8.str) has 1 inputs and 1 outputs, the first 2 and 1"},
        {"no jobs", [](Members&, std::string&, EnsembleVirtualHooks&) {}, 0, ErrorKind::BadShape, 0, "",
         "at least 1 job is needed, not 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Members members = seriesMembers();
        std::string folder = dir.path().string();
        EnsembleVirtualHooks hooks;
        c.arrange(members, folder, hooks);
        const Status s = runEnsembleVirtualLoop(members, 7, c.jobs, folder, hooks);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.kind);
        EXPECT_EQ(s.error().file, c.failedFile.empty() ? "" : dir.file(c.failedFile));
        EXPECT_NE(describe(s.error()).find(c.words), std::string::npos) << describe(s.error());
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            ++files;
        }
        EXPECT_EQ(files, c.filesKept);
        if (c.filesKept > 0) {
            // The step before the failure: the series' forecast (0.3, 0.5) -> 0.5.
            EXPECT_EQ(fileOfStep(dir, 1), "2 1\n0.300000 0.500000          0.500000 ");
        }
    }
}

}  // namespace
}  // namespace quarvel
