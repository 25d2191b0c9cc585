// The preparations before training: the new network and its patterns replace
// the old ones together, or not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datafiles/structure_file.h"
#include "tests/support/temp_dir.h"
#include "training/chains.h"

namespace quarvel {
namespace {

// Entries of a 2-3-1 network (hidden size 3 counts its bias unit) on two
// patterns of 2 inputs and 1 target.
void enterNewNetwork(AppState& state, const std::string& trainingFile) {
    state.entries.layerCountEntry = 3;
    state.entries.inputCountEntry = 2;
    state.entries.outputCountEntry = 1;
    state.entries.hiddenSizes[0] = 3;
    state.entries.randomSeed = 5;
    state.entries.observationCount = 2;
    // The entry is negative, while the tests below expect 0.5 as the rate in use: the sign is
    // dropped on the way.
    state.learning.enteredLearnRate = -0.5f;
    state.learning.enteredTolerance = 0.1f;
    state.files.trainingFileName = trainingFile;
}

// Joins the raw bytes of the matrices in layer order, so that networks are compared by bit pattern
// and not by float equality, for which 0.0 and -0.0 would be the same. The layer sizes are not
// part of the string and are compared separately.
std::string weightBytes(const Network& net) {
    std::string bytes;
    for (const Matrix& w : net.weights) {
        bytes.append(reinterpret_cast<const char*>(w.block.data()), w.block.size() * sizeof(float));
    }
    return bytes;
}

TEST(Chains, NewNetworkComesWithItsPatternsAndAFreshStart) {
    test::TempDir dir;
    AppState state;
    enterNewNetwork(state, dir.write("t.dat", "0.1 0.2 0.3\n0.4 0.5 0.6\n"));
    // Leftovers of an earlier run, each different from its start value, so that one which survived
    // the preparation would show below.
    state.progress.cycleCount = 77;
    state.progress.historyLength = 12;
    state.progress.maxError = 3.0f;
    state.results.forecastInputPrepared = true;
    ASSERT_TRUE(prepareNewNetwork(state).ok());
    // The 2 inputs become 3 with their bias unit, the hidden 3 counts its own already, and the
    // output layer has none. A pattern has no bias value, so its width is 2 + 1 = 3.
    EXPECT_EQ(state.network.layerSizes, (std::vector<std::int32_t>{3, 3, 1}));
    EXPECT_EQ(state.patterns.patternCount, 2);
    EXPECT_EQ(state.patterns.width, 3);
    EXPECT_EQ(state.patterns.cursor, 0u);
    EXPECT_EQ(state.learning.learnRate.load(), 0.5f);
    EXPECT_EQ(state.learning.errorTolerance.load(), 0.1f);
    EXPECT_EQ(state.progress.cycleCount.load(), 0);
    EXPECT_EQ(state.progress.historyLength.load(), 0);
    EXPECT_EQ(state.progress.maxError.load(), 0.0f);
    EXPECT_FALSE(state.results.forecastInputPrepared);
}

struct FailedStep {
    const char* name;
    const char* trainingText;  // nullptr: no training file at all
    std::int16_t observations;
    std::int16_t layers;
};

class ChainFailures : public ::testing::TestWithParam<FailedStep> {};

// Prepares a good network, then lets a new and, where it applies, an opened one fail on changed
// entries. The checks at the end cover both failures at once.
TEST_P(ChainFailures, LeaveTheEarlierNetworkPatternsAndParametersAsTheyWere) {
    test::TempDir dir;
    AppState state;
    enterNewNetwork(state, dir.write("good.dat", "0.1 0.2 0.3\n0.4 0.5 0.6\n"));
    ASSERT_TRUE(prepareNewNetwork(state).ok());
    state.progress.cycleCount = 9;
    const std::string weightsBefore = weightBytes(state.network);
    // The address is kept, not the values: the old buffer itself must stay in place.
    const float* patternsBefore = state.patterns.values.data();

    const FailedStep& step = GetParam();
    // Seed and learning rate differ from those of the good network, so that anything taken over
    // from the failed attempt can be told from what was there before.
    state.entries.randomSeed = 6;
    state.learning.enteredLearnRate = 0.9f;
    state.entries.observationCount = step.observations;
    state.entries.layerCountEntry = step.layers;
    state.files.trainingFileName = step.trainingText ? dir.write("bad.dat", step.trainingText) : dir.file("none.dat");
    EXPECT_FALSE(prepareNewNetwork(state).ok());

    // Open reads the layer count from its file: only the training data can fail it here.
    if (step.layers == 3) {
        // Saved from the network that the first failure had to leave intact, with its rate of 0.5.
        state.files.structureFileName = dir.file("net.str");
        ASSERT_TRUE(
            saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load()).ok());
        EXPECT_FALSE(prepareOpenedNetwork(state).ok());
    }

    EXPECT_EQ(weightBytes(state.network), weightsBefore);
    EXPECT_EQ(state.network.layerSizes, (std::vector<std::int32_t>{3, 3, 1}));
    EXPECT_EQ(state.patterns.values.data(), patternsBefore);
    EXPECT_EQ(state.patterns.patternCount, 2);
    EXPECT_EQ(state.learning.learnRate.load(), 0.5f);
    // Still 9 and not 0: the progress is reset only once a preparation has succeeded.
    EXPECT_EQ(state.progress.cycleCount.load(), 9);
}

// Two patterns of 3 values need 6 numbers: the short file has 4, and the one with a word has 6
// entries of which the second is no number. With 23 layers the training text is complete, so the
// layer count alone makes it fail. The names become test names, for which GoogleTest wants them
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ChainFailures,
                         ::testing::Values(FailedStep{"MissingTrainingFile", nullptr, 2, 3},
                                           FailedStep{"ShortTrainingFile", "0.1 0.2 0.3 0.4\n", 2, 3},
                                           FailedStep{"WordInTrainingFile", "0.1 x 0.3 0.4 0.5 0.6", 2, 3},
                                           FailedStep{"NoObservations", "0.1 0.2 0.3\n", 0, 3},
                                           FailedStep{"TooManyLayers", "0.1 0.2 0.3 0.4 0.5 0.6", 2, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Chains, OpenedNetworkTakesTheEnteredParametersInPlaceOfTheFiles) {
    test::TempDir dir;
    AppState state;
    // Rate 0.9, two layers of sizes 2 and 1, then the two weights. The entered 0.25 must win over
    // the 0.9, while the weights still come from the file.
    state.files.structureFileName = dir.write("net.str", "N0.900000 2\n2 1 \n\n   0.125000   -0.250000 \n");
    // Layer size 2 counts the bias unit, so one pattern is a single input and its target.
    state.files.trainingFileName = dir.write("t.dat", "1 0.5\n");
    state.entries.observationCount = 1;
    state.learning.enteredLearnRate = 0.25f;
    state.learning.enteredTolerance = -0.05f;
    ASSERT_TRUE(prepareOpenedNetwork(state).ok());
    EXPECT_EQ(state.learning.learnRate.load(), 0.25f);
    EXPECT_EQ(state.learning.errorTolerance.load(), 0.05f);
    EXPECT_EQ(state.network.weights[0].at(0, 1), -0.25f);
    EXPECT_EQ(state.patterns.patternCount, 1);
}

// Three things are wrong at once: the file starts with a small n, unlike the accepted one above,
// the training file is missing and the count is 0. The kind of the error therefore tells which
// check came first.
TEST(Chains, OpenChecksTheStructureFileBeforeTheObservationCount) {
    test::TempDir dir;
    AppState state;
    state.files.structureFileName = dir.write("net.str", "n0.9 2\n2 1\n\n0 0\n");
    state.files.trainingFileName = dir.file("none.dat");
    state.entries.observationCount = 0;
    const Status s = prepareOpenedNetwork(state);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::NotAStructureFile);
    EXPECT_FALSE(state.network.exists());
}

}  // namespace
}  // namespace quarvel
