// The sliding training window and the virtual result files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/structure_file.h"
#include "datafiles/training_set.h"
#include "datafiles/virtual_forecast.h"
#include "engine/app_state.h"
#include "engine/network.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// Writes a value as the result files do, with six decimals and a blank behind it: 0.2 becomes
// "0.200000 ".
std::string f(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f ", double(v));
    return text;
}

std::vector<float> bufferOf(AppState& state) {
    const float* p = state.patterns.values.data();
    return std::vector<float>(p, p + state.patterns.valueCount());
}

// Takes as many values from the start of the block as there are rows, so the matrix must have a
// single column, as the layer vectors here do.
std::vector<float> column(const Matrix& v) {
    return std::vector<float>(v.block.data(), v.block.data() + v.rows);
}

// A network of n inputs and m outputs without hidden layer, patterns
// 1, 2, 3, ... in the buffer, and the layers standing as after the last
// pattern: inputs 0.1, 0.2, ... and outputs 0.9, 0.8, ...
void prepare(AppState& state, std::int32_t n, std::int32_t m, std::int32_t patterns) {
    // The input layer gets one unit more than n, for the bias. A failed ASSERT leaves this helper
    // alone and not the test that called it.
    ASSERT_TRUE(allocateNetwork({n + 1, m}, state.network).ok());
    ASSERT_TRUE(state.patterns.values.allocate(std::size_t(patterns) * std::size_t(n + m)));
    state.patterns.patternCount = patterns;
    state.patterns.width = n + m;
    for (std::size_t k = 0; k < state.patterns.valueCount(); ++k) {
        state.patterns.values.data()[k] = float(k + 1);
    }
    // Set behind the first pattern and not to 0, so the tests can see whether a slide resets it or
    // a refusal leaves it.
    state.patterns.cursor = std::size_t(n) + std::size_t(m);
    // The two lists limit the shapes that can be prepared to 4 inputs and 3 outputs.
    const float inputs[] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float outputs[] = {0.9f, 0.8f, 0.7f};
    state.network.outputs[0][0] = 1.0f;
    for (std::int32_t j = 1; j <= n; ++j) {
        state.network.outputs[0][j] = inputs[j - 1];
    }
    for (std::int32_t i = 0; i < m; ++i) {
        state.network.outputs[1][i] = outputs[i];
    }
}

// The number is written without padding and keeps its sign; -32768 is the smallest value of 16
// bits.
TEST(VirtualFileName, IsTheRunNumberBetweenVirtAndAErg) {
    EXPECT_EQ(virtualFileName(1), "virt1a.erg");
    EXPECT_EQ(virtualFileName(9), "virt9a.erg");
    EXPECT_EQ(virtualFileName(10), "virt10a.erg");
    EXPECT_EQ(virtualFileName(125), "virt125a.erg");
    EXPECT_EQ(virtualFileName(-32768), "virt-32768a.erg");
}

// A network shape with the buffer and the next input expected after one slide. The buffer keeps
// its length of patterns * (n + m), as one pattern leaves and one comes in.
struct SlideCase {
    const char* name;
    std::int32_t n, m, patterns;
    std::vector<float> buffer;     // after the slide
    std::vector<float> nextInput;  // savedOutputs[0] after the slide
};

class Slide : public ::testing::TestWithParam<SlideCase> {};

// Slides once and then reads the buffer back through feedNextPattern, which shows that the values,
// the width and the cursor still fit together.
TEST_P(Slide, DropsTheOldestPatternAndPreparesTheNextInput) {
    const SlideCase& c = GetParam();
    AppState state;
    prepare(state, c.n, c.m, c.patterns);
    ASSERT_TRUE(slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName).ok());
    EXPECT_EQ(bufferOf(state), c.buffer);
    // The next input is the present one moved on by m places and filled up with the outputs. With
    // 3 inputs and 2 outputs, 0.1 and 0.2 drop out, 0.3 moves to the front and 0.9, 0.8 follow,
    // behind the bias of 1.0.
    EXPECT_EQ(column(state.network.savedOutputs[0]), c.nextInput);
    EXPECT_EQ(state.patterns.cursor, 0u);
    // The mark that runNextVirtualPropagation looks for; without it that call refuses with "slide
    // first".
    EXPECT_TRUE(state.results.forecastInputPrepared);

    // Fed again, the buffer gives old pattern 2 first and the new one last.
    feedNextPattern(state.network, state.patterns);
    const std::int32_t s = c.n + c.m;
    EXPECT_EQ(state.network.outputs[0][1], c.buffer[0]);
    // Starts at 1 because one pattern has been fed already; with a single pattern the loop does
    // not run and that pattern is both first and last.
    for (std::int32_t k = 1; k < c.patterns; ++k) {
        feedNextPattern(state.network, state.patterns);
    }
    EXPECT_EQ(state.network.targetVector[c.m - 1], c.buffer[std::size_t(c.patterns * s - 1)]);
}

// The buffer starts as 1, 2, 3 and so on, which makes the move easy to follow: two patterns of 4
// values lose 1 to 4, and 5 to 8 come to the front. With as many outputs as inputs, no old input
// is left in the next one. With a single pattern nothing is moved and the whole buffer is new.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Slide,
    ::testing::Values(
        // Inputs (1.0; a, b, c, d) = 0.1 .. 0.4 and output y = 0.9: the new
        // last pattern is a, b, c, d, y and the next input (1.0; b, c, d, y).
        SlideCase{"FourInputsOneOutput",
                  4,
                  1,
                  3,
                  {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0.1f, 0.2f, 0.3f, 0.4f, 0.9f},
                  {1.0f, 0.2f, 0.3f, 0.4f, 0.9f}},
        SlideCase{"OnePatternIsReplaced", 2, 1, 1, {0.1f, 0.2f, 0.9f}, {1.0f, 0.2f, 0.9f}},
        SlideCase{"AsManyOutputsAsInputs", 2, 2, 2, {5, 6, 7, 8, 0.1f, 0.2f, 0.9f, 0.8f}, {1.0f, 0.9f, 0.8f}},
        SlideCase{"TwoOfThreeInputsFromTheOutputs",
                  3,
                  2,
                  2,
                  {6, 7, 8, 9, 10, 0.1f, 0.2f, 0.3f, 0.9f, 0.8f},
                  {1.0f, 0.3f, 0.9f, 0.8f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case prepares a valid state and then breaks one condition. Case 3 needs no further step,
// since its shape of 1 input and 2 outputs is what has to be refused: the outputs would not fit
// into the next input.
TEST(Slide, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::int32_t n, m;
        int fault;  // 0 no network, 1 no patterns, 2 patterns of another width, 3 m > n
        ErrorKind kind;
        const char* words;
    };
    for (const Case& c : {Case{"NoNetwork", 2, 1, 0, ErrorKind::NotReady, "no network"},
                          Case{"EmptyBuffer", 2, 1, 1, ErrorKind::NotReady, "no training patterns"},
                          Case{"OtherWidth", 2, 1, 2, ErrorKind::NotReady, "hold 4 values each"},
                          Case{"MoreOutputsThanInputs", 1, 2, 3, ErrorKind::BadShape, "only 1 inputs"}}) {
        SCOPED_TRACE(c.name);
        AppState state;
        state.files.trainingFileName = "series.dat";
        prepare(state, c.n, c.m, 2);
        if (c.fault == 0) {
            freeNetwork(state.network);
        } else if (c.fault == 1) {
            state.patterns = PatternBuffer{};
        } else if (c.fault == 2) {
            // One pattern of 4 values stays within the 6 that were allocated for two patterns of
            // 3, so reading the buffer back remains in bounds.
            state.patterns.width = 4;
            state.patterns.patternCount = 1;
        }
        const std::vector<float> buffer = state.patterns.loaded() ? bufferOf(state) : std::vector<float>{};
        const std::size_t cursor = state.patterns.cursor;
        const Status s =
            slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.kind);
        EXPECT_NE(describe(s.error()).find(c.words), std::string::npos) << describe(s.error());
        EXPECT_FALSE(state.results.forecastInputPrepared);
        EXPECT_EQ(state.patterns.cursor, cursor);
        if (state.patterns.loaded()) {
            EXPECT_EQ(bufferOf(state), buffer);
        }
        if (state.network.exists()) {
            // savedOutputs[0] is still zero throughout, as it was after the allocation; even the
            // 1.0 of the bias unit may not have been written.
            EXPECT_EQ(column(state.network.savedOutputs[0]), std::vector<float>(std::size_t(c.n + 1), 0.0f));
        }
    }
}

// Weights of the 2-1 network below: bias 0.5, inputs -1 and 2.
float forecastOf(float a, float b) {
    // Works out the expected forecast by hand, rounding to float after each added term. The tests
    // compare with ==, so summing in double throughout could differ in the last bit. For inputs
    // 0.2 and 0.9 the sum is 0.5 - 0.2 + 1.8 = 2.1, and the result is about 0.891.
    float sum = float(0.5 * 1.0);
    sum = float(-1.0 * double(a) + double(sum));
    sum = float(2.0 * double(b) + double(sum));
    return float(1.0 / (1.0 + std::exp(-double(sum))));
}

// The single weight row has the bias weight first, then one weight per input, in the order that
// forecastOf uses.
void twoOneWithWeights(AppState& state) {
    prepare(state, 2, 1, 2);
    float* w = state.network.weights[0].block.data();
    w[0] = 0.5f;
    w[1] = -1.0f;
    w[2] = 2.0f;
}

// Runs slide and propagation twice in turn, as each slide prepares the input for the propagation
// that follows and each propagation leaves the layers that the next slide reads.
TEST(VirtualPropagation, WritesOneFileWithOneLineFeed) {
    TempDir dir;
    AppState state;
    twoOneWithWeights(state);
    ASSERT_TRUE(slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName)
                    .ok());  // next input (1.0; 0.2, 0.9)
    ASSERT_TRUE(
        runNextVirtualPropagation(state.network, state.results, state.files.virtualResultFileName, dir.path().string())
            .ok());

    const float y = forecastOf(0.2f, 0.9f);
    // The first line holds the input and output counts, the second the inputs and the forecast.
    // Nine blanks separate the two groups, on top of the one that follows each number, and the
    // text ends in a blank without a line feed.
    EXPECT_EQ(readFile(dir.file("virt1a.erg")), "2 1\n0.200000 0.900000          " + f(y));
    EXPECT_EQ(state.results.virtualRunNumber.load(), 1);
    EXPECT_EQ(state.files.virtualResultFileName.get(), "virt1a.erg");
    EXPECT_EQ(state.results.predictions.count(), 1);
    // Predictions are numbered from 1, like the runs.
    EXPECT_EQ(state.results.predictions.value(1), y);
    // The propagation has moved the prepared input into the input layer. The next slide depends on
    // this, because it builds its newest pattern from the layers.
    EXPECT_EQ(column(state.network.outputs[0]), (std::vector<float>{1.0f, 0.2f, 0.9f}));
    EXPECT_EQ(state.network.outputs[1][0], y);

    // The next slide takes that forecast as the newest pattern.
    ASSERT_TRUE(slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName).ok());
    ASSERT_TRUE(
        runNextVirtualPropagation(state.network, state.results, state.files.virtualResultFileName, dir.path().string())
            .ok());
    EXPECT_EQ(readFile(dir.file("virt2a.erg")), "2 1\n0.900000 " + f(y) + "         " + f(forecastOf(0.9f, y)));
    // After two slides both original patterns are gone. The second one appended 0.2, 0.9 and y, so
    // a forecast now stands in the buffer as a target.
    EXPECT_EQ(bufferOf(state), (std::vector<float>{0.1f, 0.2f, 0.9f, 0.2f, 0.9f, y}));
}

TEST(VirtualPropagation, AnEmptyFolderMeansTheCurrentDirectory) {
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    AppState state;
    twoOneWithWeights(state);
    // The run number is that of the last finished run, so 124 leads to virt125a.erg.
    state.results.virtualRunNumber = 124;
    ASSERT_TRUE(slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName).ok());
    const Status s = runNextVirtualPropagation(state.network, state.results, state.files.virtualResultFileName, "");
    // Goes back before the result is checked, since a failed ASSERT would leave the test with the
    // whole process still in the temporary folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(s.ok()) << describe(s.error());
    EXPECT_NE(readFile(dir.file("virt125a.erg")), "<missing>");
}

// Whatever stops a run, the run number, the name shown, the predictions, the input layer and an
// earlier result file must stay as they were, so the same run can be tried again.
TEST(VirtualPropagation, RefusalsAndFailuresChangeNothing) {
    struct Case {
        const char* name;
        int fault;  // 0 no slide, 1 network opened after the slide, 2 folder missing, 3 no network
        ErrorKind kind;
        const char* words;
    };
    for (const Case& c : {Case{"NoSlideYet", 0, ErrorKind::NotReady, "slide first"},
                          Case{"OpenedAfterTheSlide", 1, ErrorKind::NotReady, "slide first"},
                          Case{"FolderMissing", 2, ErrorKind::CannotWrite, "cannot be written"},
                          Case{"NoNetwork", 3, ErrorKind::NotReady, "no network"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState state;
        twoOneWithWeights(state);
        std::string folder = dir.path().string();
        if (c.fault != 0) {
            ASSERT_TRUE(
                slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName).ok());
        }
        if (c.fault == 1) {
            state.files.structureFileName = dir.file("net.str");
            ASSERT_TRUE(
                saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load()).ok());
            // Opening even the same network again must withdraw the prepared input, because that
            // input was built from the layers of the network before.
            ASSERT_TRUE(
                loadStructureFile(state.files.structureFileName, state.network, state.learning, state.results).ok());
        } else if (c.fault == 2) {
            folder = dir.file("gone");
        } else if (c.fault == 3) {
            // The slide has been done and its mark still stands, so the refusal must come from the
            // check for a network.
            freeNetwork(state.network);
        }
        // Has the name that the next run would use, so a run that opened its file before checking
        // would wipe out this text.
        dir.write("virt1a.erg", "earlier");
        state.files.virtualResultFileName.set("virt0a.erg");
        // Read after the case has been set up, as opening or freeing the network changes the input
        // layer by itself.
        const std::vector<float> input =
            state.network.exists() ? column(state.network.outputs[0]) : std::vector<float>{};
        const Status s =
            runNextVirtualPropagation(state.network, state.results, state.files.virtualResultFileName, folder);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.kind);
        // The error names the file that would have been written, folder included, even when the
        // refusal comes before any writing.
        EXPECT_EQ(s.error().file, (std::filesystem::path(folder) / "virt1a.erg").string());
        EXPECT_NE(describe(s.error()).find(c.words), std::string::npos) << describe(s.error());
        EXPECT_EQ(readFile(dir.file("virt1a.erg")), "earlier");
        EXPECT_EQ(state.results.virtualRunNumber.load(), 0);
        EXPECT_EQ(state.files.virtualResultFileName.get(), "virt0a.erg");
        EXPECT_EQ(state.results.predictions.count(), 0);
        if (state.network.exists()) {
            EXPECT_EQ(column(state.network.outputs[0]), input);
        }
    }
}

}  // namespace
}  // namespace quarvel::test
