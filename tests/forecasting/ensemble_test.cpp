// Seed ensembles: each member is the network `new` trains for its seed, and
// the files are the same whatever the number of threads.
#include "forecasting/ensemble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/structure_file.h"
#include "engine/app_state.h"
#include "tests/support/temp_dir.h"
#include "training/chains.h"
#include "training/training_cycles.h"

namespace quarvel {
namespace {

// 3 inputs, 1 target: 24 windows of a sine scaled into 0.1 .. 0.9.
std::string trainingText() {
    std::ostringstream text;
    const auto value = [](int t) {
        return 0.5 + 0.4 * std::sin(0.4 * t);
    };
    for (int p = 0; p < 24; ++p) {
        // Each line is a window of four successive samples, moved on by one per line: the first
        // three are the inputs and the fourth is the target.
        text << value(p) << ' ' << value(p + 1) << ' ' << value(p + 2) << ' ' << value(p + 3) << '\n';
    }
    return text.str();
}

// The entries of a 3-5-1 network (the hidden size counts its bias unit).
void enter(AppState& state, const std::string& trainingFile, std::int16_t seed) {
    state.entries.layerCountEntry = 3;
    state.entries.inputCountEntry = 3;
    state.entries.outputCountEntry = 1;
    state.entries.hiddenSizes[0] = 5;
    state.entries.randomSeed = seed;
    // Must agree with the 24 lines that trainingText writes.
    state.entries.observationCount = 24;
    state.learning.enteredLearnRate = 0.4f;
    // A tolerance of 0 accepts only an exact hit, so the cycle limit below is what is expected to
    // bound the run.
    state.learning.enteredTolerance = 0.0f;
    state.learning.maxCycles.store(40);
    state.files.trainingFileName = trainingFile;
}

// Saving and reading back turns a network into text that can be compared whole; the learning rate
// is passed in as part of what is saved.
std::string savedAs(AppState& state, const std::string& file) {
    const Status s = saveStructureFile(file, state.network, state.learning.learnRate.load());
    EXPECT_TRUE(s.ok()) << describe(s.error());
    return test::readFile(file);
}

TEST(SeedEnsemble, EachMemberIsTheNetworkNewTrainsForItsSeedWhateverTheJobs) {
    test::TempDir dir;
    const std::string training = dir.write("train.dat", trainingText());
    AppState prepared;
    // Seed 99 lies outside the range 3 to 8 trained below, so a member that kept the prepared seed
    // instead of its own would be noticed.
    enter(prepared, training, 99);
    ASSERT_TRUE(prepareNewNetwork(prepared).ok());

    // The reference texts, in seed order: each seed gets its own fresh state, prepared and trained
    // alone. The file is overwritten every time, since only its text is kept.
    std::vector<std::string> single;
    for (std::int16_t seed = 3; seed <= 8; ++seed) {
        AppState state;
        enter(state, training, seed);
        ASSERT_TRUE(prepareNewNetwork(state).ok());
        ASSERT_TRUE(runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                                      state.files.trainingFileName)
                        .ok());
        single.push_back(savedAs(state, dir.file("single.str")));
    }
    // One job, fewer jobs than the six members, and more jobs than members.
    for (std::int32_t jobs : {1, 4, 16}) {
        std::vector<std::unique_ptr<AppState>> members;
        const Status s = trainSeedEnsemble(prepared, 3, 8, jobs, members);
        ASSERT_TRUE(s.ok()) << describe(s.error());
        ASSERT_EQ(members.size(), 6u);
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::int16_t seed = std::int16_t(3 + k);
            EXPECT_EQ(members[k]->entries.randomSeed, seed);
            const std::string file = dir.file(memberFileName("net", seed));
            EXPECT_EQ(savedAs(*members[k], file), single[k]) << "seed " << seed << ", " << jobs << " jobs";
        }
        // Guards the comparison above, which would also pass if the seed had no effect and every
        // network came out alike.
        EXPECT_NE(single[0], single[1]);
    }
    // The prepared state is read, never trained.
    EXPECT_EQ(prepared.progress.cycleCount.load(), 0);
    EXPECT_EQ(prepared.entries.randomSeed, 99);
}

TEST(SeedEnsemble, RefusesEmptySeedRangesNoJobsAndUnreadyPatterns) {
    AppState prepared;  // no patterns
    enter(prepared, "", 1);
    std::vector<std::unique_ptr<AppState>> members;
    // One member is already present, so the size check at the end shows that a refusal neither
    // clears nor extends the caller's list.
    members.push_back(std::make_unique<AppState>());
    struct Row {
        std::int16_t first;
        std::int16_t last;
        std::int32_t jobs;
        ErrorKind kind;
    };
    // Both ends of a seed range are included, as 3 to 8 gives six members, so 5 to 4 is the empty
    // range.
    const Row rows[] = {
        {5, 4, 1, ErrorKind::BadShape},
        {1, 2, 0, ErrorKind::BadShape},
        {1, 3, 2, ErrorKind::NotReady},  // nothing to train on
    };
    for (const Row& row : rows) {
        const Status s = trainSeedEnsemble(prepared, row.first, row.last, row.jobs, members);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, row.kind) << describe(s.error());
    }
    EXPECT_EQ(members.size(), 1u);
}

TEST(RunInParallel, RunsEveryIndexOnceAndReportsTheLowestFailure) {
    for (std::int32_t jobs : {1, 3, 50}) {
        // The counters are atomic because the callback may run on several threads at once.
        std::vector<std::atomic<int>> runs(20);
        const Status s = runInParallel(20, jobs, [&](std::size_t k) -> Status {
            runs[k].fetch_add(1);
            // With several jobs, index 13 may fail before index 7 does, yet 7 must be reported.
            // The counts below also require that a failure does not keep the remaining indexes
            // from running.
            if (k == 7 || k == 13) {
                return Error{ErrorKind::BadShape, "", 0, 0, "index " + std::to_string(k)};
            }
            return success();
        });
        for (std::size_t k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(runs[k].load(), 1) << k << ", " << jobs << " jobs";
        }
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().detail, "index 7");
    }
    // No indexes at all counts as success, even with jobs to spare.
    EXPECT_TRUE(runInParallel(0, 4, [](std::size_t) { return success(); }).ok());
}

}  // namespace
}  // namespace quarvel
