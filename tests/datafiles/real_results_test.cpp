// The real results file: observed values read up to the capacity, silently
// ending at the first non-number or number that is not finite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/real_results.h"
#include "engine/app_state.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

struct RealCase {
    const char* name;
    // A string object rather than a pointer, because some cases build their text at run time.
    std::string text;
    std::int16_t capacity;
    // Only the values really read; the zeros that fill the rest are added by the test.
    std::vector<float> read;
};

// Breaks the line after every third number, so the text starts "1 2 3\n4 5 6\n" and a load that
// stops at the capacity stops in the middle of a line.
std::string numbers(int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += std::to_string(k) + (k % 3 == 0 ? "\n" : " ");
    }
    return text;
}

class RealResults : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealResults, LoadsTheFirstValuesUpToTheCapacity) {
    const RealCase& c = GetParam();
    TempDir dir;
    AppState state;
    // The capacity is an input of the load and must be set before it; the number of values found
    // is returned in a separate field.
    state.results.realResultCount = c.capacity;
    state.files.realResultFileName = dir.write("real.txt", c.text);
    ASSERT_TRUE(loadRealResults(state.files.realResultFileName, state.results).ok());
    EXPECT_EQ(state.results.realResultsRead, std::int16_t(c.read.size()));
    std::vector<float> expected = c.read;
    // The list always has as many elements as the capacity. Four values read with a capacity of 10
    // are followed by six zeros, and a capacity of 0 leaves it empty.
    expected.resize(std::size_t(c.capacity), 0.0f);
    EXPECT_EQ(state.results.realResults, expected);
}

// Whatever ends the reading, the load succeeds and keeps the values before that point, while
// numbers after it are ignored: "1 2 3 four 5 6" yields three values. The long token has 4097
// digits, one more than is accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, RealResults,
    ::testing::Values(RealCase{"Empty", "", 10, {}},
                      RealCase{"FewerThanTheCapacity", "0.5 0.25\n0.125\t1", 10, {0.5f, 0.25f, 0.125f, 1.0f}},
                      RealCase{"MoreThanTheCapacity", numbers(25), 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      RealCase{"AWordEndsTheReading", "1 2 3 four 5 6", 10, {1, 2, 3}},
                      // So does a value that is not finite, and a token over 4096 characters.
                      RealCase{"AnInfinityEndsTheReading", "1 2 inf 4", 10, {1, 2}},
                      RealCase{"ANaNEndsTheReading", "1\nNaN\n3", 10, {1}},
                      RealCase{"AnOverflowEndsTheReading", "1 2 3 1e999 5", 10, {1, 2, 3}},
                      RealCase{"ALongTokenEndsTheReading", "1 " + std::string(4097, '7') + " 3", 10, {1}},
                      RealCase{"AnyLayout", "  1\r\n\n2\t 3\n  4  5\n", 10, {1, 2, 3, 4, 5}},
                      RealCase{"NoRoomAtAll", "1 2 3", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealResults, FailuresKeepTheLoadedValues) {
    struct Case {
        const char* name;
        bool fileExists;
        std::int16_t capacity;
        ErrorKind kind;
    };
    for (const Case& c : {Case{"MissingFile", false, 10, ErrorKind::CannotOpen},
                          Case{"NegativeCapacity", true, -1, ErrorKind::BadShape}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState state;
        state.files.realResultFileName = dir.write("first.txt", "7 8");
        // This load runs with the capacity a new state starts with, which is 10, as the ten
        // elements expected at the end show.
        ASSERT_TRUE(loadRealResults(state.files.realResultFileName, state.results).ok());
        // Changed only after the first load, so that the second one alone meets the bad capacity.
        state.results.realResultCount = c.capacity;
        state.files.realResultFileName = c.fileExists ? dir.write("second.txt", "1 2 3") : dir.file("second.txt");
        const Status s = loadRealResults(state.files.realResultFileName, state.results);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.kind);
        // The error names the file even when the capacity is at fault and the file itself could be
        // read.
        EXPECT_EQ(s.error().file, state.files.realResultFileName);
        // Count and list must both still describe the first file; neither may be reset before the
        // load is certain to succeed.
        EXPECT_EQ(state.results.realResultsRead, 2);
        EXPECT_EQ(state.results.realResults, (std::vector<float>{7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace quarvel::test
