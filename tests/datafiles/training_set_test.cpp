/*
 * Loads training patterns from text into a buffer whose width comes from the network's input and
 * output counts, then feeds them to the network one by one. The tests fix how many values are
 * read, which spellings count as numbers and how a refusal is worded. A load replaces the buffer
 * when it succeeds; after a failure the earlier patterns and the read position must still be
 * there. A network has to exist before a set can be loaded.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "datafiles/training_set.h"
#include "tests/engine/test_networks.h"
#include "tests/support/temp_dir.h"

namespace quarvel {
namespace {

using test::imageOf;
using test::TempDir;

// A network of 2 inputs and 1 output (sizes 3, 1), so a pattern is 3 values.
void prepare(AppState& state, const TempDir& dir, std::int16_t observations, const std::string& text) {
    // A network already in the state is kept, so the second call in the failure tests changes
    // nothing but the observation count and the file.
    if (!state.network.exists()) {
        state.network = test::networkWithWeights({3, 1});
    }
    state.entries.observationCount = observations;
    state.files.trainingFileName = dir.write("train.dat", text);
}

// Copies the values in storage order, pattern after pattern with inputs before targets, so a test
// can compare the buffer with a plain list.
std::vector<float> bufferOf(const AppState& state) {
    const PatternBuffer& p = state.patterns;
    return std::vector<float>(p.values.data(), p.values.data() + p.valueCount());
}

// Two observations of 3 values need 6. The third text shows that the reader stops there: the word
// "end" would be refused if it were looked at as value 7.
TEST(TrainingSet, ReadsTheFirstNValuesAndIgnoresTheRest) {
    const std::string texts[] = {
        "1 2 3\n4 5 6\n",               // exactly 2 x 3 values
        "1 2 3\n4 5 6\n7\n",            // one more
        "1 2 3\n4 5 6\nend of data\n",  // words after the last value needed
    };
    for (const std::string& text : texts) {
        TempDir dir;
        AppState state;
        prepare(state, dir, 2, text);
        const Status s = loadTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network,
                                         state.patterns);
        ASSERT_TRUE(s.ok()) << describe(s.error());
        EXPECT_EQ(state.patterns.patternCount, 2);
        EXPECT_EQ(state.patterns.width, 3);
        // The cursor must stand at the first value, or the first feed after a load would begin in
        // the middle of the set.
        EXPECT_EQ(state.patterns.cursor, 0u);
        EXPECT_EQ(bufferOf(state), (std::vector<float>{1, 2, 3, 4, 5, 6})) << text;
    }
}

// The last layout covers the short spellings: a plus sign, ".5" without a leading digit and "6."
// without a following one. In the others the line breaks do not match the patterns, which shows
// that lines carry no meaning for the values.
TEST(TrainingSet, EveryLayoutLoadsTheSameValues) {
    const std::string layouts[] = {
        "0.25 -1 0.035 4 0.5 6\n",      "0.25 -1 0.035 4 0.5 6",        "0.25\n-1\n0.035\n4\n0.5\n6\n",
        "0.25\t-1\t0.035\n4\t0.5\t6\n", "0.25 -1 0.035\r\n4 0.5 6\r\n", "\n\n   0.25 -1\n\n 0.035\n\t4\n0.5 6\n\n",
        "2.5e-1 -1e0 3.5e-2 +4 .5 6.",
    };
    for (const std::string& text : layouts) {
        TempDir dir;
        AppState state;
        prepare(state, dir, 2, text);
        const Status s = loadTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network,
                                         state.patterns);
        ASSERT_TRUE(s.ok()) << describe(s.error());
        EXPECT_EQ(bufferOf(state), (std::vector<float>{0.25f, -1.0f, 0.035f, 4.0f, 0.5f, 6.0f})) << text;
    }
}

// Feeds both patterns of a set and checks where each value lands. The input layer has 3 units,
// with the bias at 0 and the inputs at 1 and 2.
TEST(TrainingSet, FeedsInputsThenTargetsPatternByPattern) {
    TempDir dir;
    AppState state;
    prepare(state, dir, 2, "1 2 3 4 5 6");
    ASSERT_TRUE(
        loadTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network, state.patterns)
            .ok());
    Network& net = state.network;
    // n = 2, m = 1: inputs 1 and 2, target 3; then 4, 5 and 6. The bias unit
    // is 1.0 each time.
    const float expected[2][4] = {{1, 1, 2, 3}, {1, 4, 5, 6}};
    for (const auto& pattern : expected) {
        // Spoils the bias unit before each feed, so the 1.0 expected below must have been written
        // by feedNextPattern itself.
        net.outputs[0][0] = -9.0f;
        feedNextPattern(state.network, state.patterns);
        EXPECT_EQ(net.outputs[0][0], pattern[0]);
        EXPECT_EQ(net.outputs[0][1], pattern[1]);
        EXPECT_EQ(net.outputs[0][2], pattern[2]);
        EXPECT_EQ(net.targetVector[0], pattern[3]);
    }
    // The cursor counts values, not patterns: 2 patterns of 3 leave it at 6, the end of the
    // buffer, and the last feed does not set it back to 0.
    EXPECT_EQ(state.patterns.cursor, 6u);
}

// One training file or observation count that must be refused, with the error expected for it.
struct BadSet {
    // Used as the name of the test instance, so it must be unique here and made of letters, digits
    // and underscores.
    const char* name;
    std::string text;  // "<missing>" for no file at all
    std::int16_t observations;
    ErrorKind kind;
    // In the table this is 1 when the observation count is refused and 255 when the trouble lies
    // in the file.
    int exitStatus;
    std::string message;  // what describe() says after "<file>: "
};

class TrainingSetFailures : public ::testing::TestWithParam<BadSet> {};

// Loads a good set first, then a bad one over it, and compares the state before and after the
// second load.
TEST_P(TrainingSetFailures, AreReportedAndKeepTheEarlierPatterns) {
    const BadSet& c = GetParam();
    TempDir dir;
    AppState state;
    prepare(state, dir, 2, "9 9 9 8 8 8");
    ASSERT_TRUE(
        loadTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network, state.patterns)
            .ok());
    // Places the cursor between the two patterns. Left at 0, a failed load that reset it would go
    // unnoticed.
    state.patterns.cursor = 3;
    const test::StateImage before = imageOf(state);

    prepare(state, dir, c.observations, c.text);
    // The marker has by now been written to train.dat as ordinary text, so the name is turned to a
    // file that was not created.
    if (c.text == "<missing>") {
        state.files.trainingFileName = dir.file("none.dat");
    }
    const Status s =
        loadTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network, state.patterns);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, c.kind);
    EXPECT_EQ(s.error().exitStatus, c.exitStatus);
    EXPECT_EQ(s.error().file, state.files.trainingFileName);
    // The complete message is compared here, so words added to it, such as the role of the value,
    // would also fail.
    EXPECT_EQ(describe(s.error()), state.files.trainingFileName + ": " + c.message);
    EXPECT_TRUE(imageOf(state) == before) << "the state changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrainingSetFailures,
    ::testing::Values(
        BadSet{"OneValueShort", "1 2 3\n4 5\n", 2, ErrorKind::EndedEarly, 255,
               "ends early: it holds 5 values, 6 are needed (2 observations of 3)"},
        BadSet{"EmptyFile", "", 1, ErrorKind::EndedEarly, 255,
               "ends early: it holds 0 values, 3 are needed (1 observations of 3)"},
        BadSet{"WordAmongTheValues", "1 2 3\n4 x 6\n", 2, ErrorKind::NotANumber, 255,
               "value 5 (line 2) is not a number"},
        BadSet{"DecimalComma", "1 2 3\n4,5 6 7\n", 2, ErrorKind::NotANumber, 255, "value 5 (line 2) is not a number"},
        BadSet{"CarriageReturnsDoNotCountAsLines", "1 2\r\n3 4\r\nx 6\r\n", 2, ErrorKind::NotANumber, 255,
               "value 5 (line 3) is not a number"},
        // Tokens that scanf begins to read and then refuses, at the very end.
        BadSet{"PointAtTheEnd", "1 2 3\n4 5 .\n", 2, ErrorKind::NotANumber, 255, "value 6 (line 2) is not a number"},
        BadSet{"MinusAtTheEnd", "1 2 3\n4 5\n-", 2, ErrorKind::NotANumber, 255, "value 6 (line 3) is not a number"},
        BadSet{"HexPrefixAtTheEnd", "1 2 3\n4 5 0x", 2, ErrorKind::NotANumber, 255, "value 6 (line 2) is not a number"},
        // A value that is not a finite number is refused as a word is; a
        // token over 4096 characters is a word.
        BadSet{"Infinity", "1 2 3\n4 inf 6\n", 2, ErrorKind::NotFinite, 255, "value 5 (line 2) is not a finite number"},
        BadSet{"NaN", "1 2 3\n-NaN 5 6\n", 2, ErrorKind::NotFinite, 255, "value 4 (line 2) is not a finite number"},
        BadSet{"OverflowsTheFloats", "1 2 1e999\n4 5 6\n", 2, ErrorKind::NotFinite, 255,
               "value 3 (line 1) is not a finite number"},
        BadSet{"TenMillionDigits", "1 2 3\n4 1" + std::string(10'000'000, '0') + " 6\n", 2, ErrorKind::NotANumber, 255,
               "value 5 (line 2) is not a number"},
        BadSet{"MissingFile", "<missing>", 2, ErrorKind::CannotOpen, 255,
               "cannot be opened: No such file or directory"},
        // The observation count is an entry: checked before the file is read.
        BadSet{"NoObservations", "1 2 3", 0, ErrorKind::BadShape, 1,
               "cannot be read for 0 observations; at least 1 is needed"},
        BadSet{"NegativeObservations", "1 2 3", -4, ErrorKind::BadShape, 1,
               "cannot be read for -4 observations; at least 1 is needed"},
        BadSet{"NoObservationsAndNoFile", "<missing>", 0, ErrorKind::BadShape, 1,
               "cannot be read for 0 observations; at least 1 is needed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading stops at the first value that fails: a device that never ends is
// refused at once, not read into memory first.
TEST(TrainingSet, AnEndlessDeviceIsRefusedAtItsFirstValue) {
    // /dev/zero delivers zero bytes without end. They are neither blanks nor digits, so the very
    // first value fails; a loader that wanted the whole content first would not come back from
    // this call.
    AppState state;
    state.network = test::networkWithWeights({3, 1});
    const Status s = loadTrainingSet("/dev/zero", 2, state.network, state.patterns);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::NotANumber);
    EXPECT_EQ(describe(s.error()), "/dev/zero: value 1 (line 1) is not a number");
    EXPECT_EQ(s.error().exitStatus, 255);
}

// The file holds a complete pattern, so the refusal can come from the lack of a network alone:
// without it the width of a pattern is unknown.
TEST(TrainingSet, NeedsANetworkForItsShape) {
    TempDir dir;
    AppState state;
    state.entries.observationCount = 1;
    state.files.trainingFileName = dir.write("train.dat", "1 2 3");
    const Status s =
        loadTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network, state.patterns);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::NotReady);
    EXPECT_FALSE(state.patterns.loaded());
}

// Asks for buffers far beyond the memory there is and expects an ordinary error, with the buffer
// still empty.
TEST(TrainingSet, ABufferThatCannotBeAllocatedIsReported) {
    // The first case adds 1 output to 2^31 - 2 inputs, the largest width that fits 32 bits; the
    // second reaches 2^31 and would overflow if the sum were formed in 32 bits.
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t count;
        std::int32_t inputs;
    } cases[] = {
        {32767, big - 1},  // 32767 patterns of 2^31 - 1 values: about 2^48 bytes
        {1, big},          // a pattern width beyond 32 bits
    };
    for (const auto& c : cases) {
        PatternBuffer buffer;
        // The text has far too few values as well. That OutOfMemory is expected and not EndedEarly
        // means the size is dealt with before the values are counted.
        const Status s = parseTrainingSet("1 2 3", "huge.dat", c.count, c.inputs, 1, buffer);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, ErrorKind::OutOfMemory);
        EXPECT_EQ(s.error().exitStatus, 255);
        EXPECT_EQ(describe(s.error()), "huge.dat: Not enough memory for training set");
        EXPECT_FALSE(buffer.loaded());
    }
}

// Under a decimal comma, a reader that followed the locale would split "0.25" after the 0. The
// three values are exact in binary, so plain equality is enough.
TEST(TrainingSet, KeepsTheDecimalPointInAGermanLocale) {
    test::GermanLocale german;
    if (!german.active()) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    TempDir dir;
    AppState state;
    prepare(state, dir, 1, "0.25 0.5 0.75\n");
    ASSERT_TRUE(
        loadTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network, state.patterns)
            .ok());
    EXPECT_EQ(bufferOf(state), (std::vector<float>{0.25f, 0.5f, 0.75f}));
}

}  // namespace
}  // namespace quarvel
