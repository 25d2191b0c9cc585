// The propagation run and the multi-step forecast: the bytes of the result
// file, the values stored, and the refusals that leave everything as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/propagation.h"
#include "engine/app_state.h"
#include "engine/network.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// A network without hidden layer: n inputs, m outputs, and its weights row
// by row (row i: the bias weight, then one per input).
struct SingleLayer {
    std::int32_t n;
    std::int32_t m;
    std::vector<float> weights;  // m rows of n + 1
};

// Traced for the inputs 0.1 and 0.2: 0.25 + 0.5 * 0.1 - 0.75 * 0.2 = 0.15, and 1 / (1 +
// exp(-0.15)) is about 0.5374.
const SingleLayer kTwoOne{2, 1, {0.25f, 0.5f, -0.75f}};
const SingleLayer kThreeOne{3, 1, {0.1f, 0.2f, -0.3f, 0.6f}};
// The second row starts at the fourth weight, -0.2. For the inputs 0.1 and 0.2 the two sums are
// 0.05 and -0.025, so the outputs fall on either side of 0.5 and swapped rows would show.
const SingleLayer kTwoTwo{2, 2, {0.1f, 0.5f, -0.5f, -0.2f, 0.25f, 0.75f}};

// The ASSERT returns from this helper only, so a failed allocation is recorded but the calling
// test goes on. The first layer is allocated with n + 1 nodes because the bias counts as a node.
void install(AppState& state, const SingleLayer& shape) {
    ASSERT_TRUE(allocateNetwork({shape.n + 1, shape.m}, state.network).ok());
    // A flat copy works because the weight block has the same row order as the shape: the bias
    // weight first in each row, m rows of n + 1 floats.
    std::copy(shape.weights.begin(), shape.weights.end(), state.network.weights[0].block.data());
}

// The outputs worked out from the rules of the forward pass: a running sum
// over bias and inputs, each product and sum in double and rounded to float
// after every addition, then 1 / (1 + exp(-x)) in double, rounded to float.
std::vector<float> outputsFor(const SingleLayer& shape, const std::vector<float>& inputs) {
    std::vector<float> out;
    for (std::int32_t i = 0; i < shape.m; ++i) {
        // Each row is n + 1 weights long, bias included, so with n = 2 row 1 begins at index 3.
        const float* w = shape.weights.data() + std::size_t(i) * std::size_t(shape.n + 1);
        float sum = float(double(w[0]) * 1.0);
        for (std::int32_t j = 0; j < shape.n; ++j) {
            // The rounding to float at each step matters: the tests compare outputs with exact
            // equality, and a sum kept in double could differ in the last bit.
            sum = float(double(w[j + 1]) * double(inputs[j]) + double(sum));
        }
        out.push_back(float(1.0 / (1.0 + std::exp(-double(sum)))));
    }
    return out;
}

// Six decimals and one trailing blank, so 0.5 becomes "0.500000 ". Even the largest float needs
// only 48 characters with sign and blank, which fits the buffer. The decimal point comes from the
// C locale, so this text is right only while that locale uses a point.
std::string f(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f ", double(v));
    return text;
}

// Each value brings its own trailing blank, so lists can be joined without a separator. An empty
// list gives an empty string, which lets callers append a missing partial record without a special
// case.
std::string values(const std::vector<float>& v) {
    std::string text;
    for (float x : v) {
        text += f(x);
    }
    return text;
}

// One data line of a propagation result: inputs, ten blanks in all, outputs.
std::string dataLine(const SingleLayer& shape, const std::vector<float>& inputs) {
    // The line break leads the record instead of closing it. That is why the header "2 1" is
    // written without one and why the file needs a final break after the last record.
    std::string line(1, '\n');
    line += values(inputs);
    // Nine blanks here, since the last input has already left one behind it.
    line += "         ";
    line += values(outputsFor(shape, inputs));
    return line;
}

// Values in the store are numbered from 1, so the element at index 0 of the snapshot is no result
// and is dropped. The snapshot must hold at least that one element, or begin() + 1 would be out of
// range.
std::vector<float> stored(const AppState& state) {
    std::vector<float> v = state.results.predictions.snapshot();
    return std::vector<float>(v.begin() + 1, v.end());
}

// One input text and what must come of it. The expected file, store and layer values are all
// derived from the two lists, so a new case needs no text of its own.
struct LayoutCase {
    const char* name;
    const char* data;
    std::vector<std::vector<float>> records;  // complete records, as floats
    std::vector<float> partial;               // values of a partial last record
};

class PropagationLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PropagationLayout, ResultFileHoldsEachRecordAndTheOutputs) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    AppState state;
    install(state, kTwoOne);
    state.files.propagationFileName = dir.write("data.txt", c.data);
    state.files.resultFileName = dir.file("result.erg");
    PropagationOutcome outcome;
    // The outcome pointer is optional; other tests call the run without it.
    ASSERT_TRUE(runPropagation(state.network, state.files.propagationFileName, state.files.resultFileName,
                               state.results.predictions, &outcome)
                    .ok());

    std::string expected = "2 1";
    std::vector<float> expectedStore;
    for (const auto& r : c.records) {
        expected += dataLine(kTwoOne, r);
        expectedStore.push_back(outputsFor(kTwoOne, r)[0]);
    }
    // The closing break is there even with no record at all, so an empty data file gives "2 1\n".
    // A partial record follows it without outputs and without a further break: the value 0.5 left
    // over ends the file as "\n0.500000 ".
    expected += '\n';
    expected += values(c.partial);
    EXPECT_EQ(readFile(state.files.resultFileName), expected);
    // The store takes the outputs of complete records only; a partial record adds nothing to it.
    EXPECT_EQ(stored(state), expectedStore);
    EXPECT_EQ(outcome.records, std::int64_t(c.records.size()));
    EXPECT_EQ(outcome.partialValues, std::int32_t(c.partial.size()));
    EXPECT_EQ(outcome.badValue, 0);

    // The layers are where the forecast starts: the last complete record,
    // its first inputs replaced by the partial record's values.
    const Network& net = state.network;
    // With no complete record the input nodes must still hold the zeros of a freshly allocated
    // network.
    std::vector<float> input = c.records.empty() ? std::vector<float>{0.0f, 0.0f} : c.records.back();
    // For the records (0.1, 0.2) and (0.3, 0.4) followed by a lone 0.5, this gives (0.5, 0.4): the
    // partial value overwrites the first input and the second stays from the record before.
    std::copy(c.partial.begin(), c.partial.end(), input.begin());
    // Node 0 is the bias and must be 1 even when nothing was read; the inputs therefore start at
    // node 1.
    EXPECT_EQ(net.outputs[0][0], 1.0f);
    EXPECT_EQ(net.outputs[0][1], input[0]);
    EXPECT_EQ(net.outputs[0][2], input[1]);
    // The output still belongs to the last complete record, although a partial one may have
    // changed the inputs since. Without a complete record there is no computed output to compare
    // with.
    if (!c.records.empty()) {
        EXPECT_EQ(net.outputs[1][0], outputsFor(kTwoOne, c.records.back())[0]);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits. In the echo case -0.0000004 is kept as a float but appears in the file as "-0.000000",
// because six decimals are written.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PropagationLayout,
    ::testing::Values(LayoutCase{"Empty", "", {}, {}}, LayoutCase{"OnlyWhitespace", " \n\t\n", {}, {}},
                      LayoutCase{"OneLine", "0.1 0.2 0.3 0.4", {{0.1f, 0.2f}, {0.3f, 0.4f}}, {}},
                      LayoutCase{"OnePerLine", "0.1\n0.2\n0.3\n0.4\n", {{0.1f, 0.2f}, {0.3f, 0.4f}}, {}},
                      LayoutCase{"CrLfAndTabs", "0.1\t0.2\r\n0.3  0.4\r\n", {{0.1f, 0.2f}, {0.3f, 0.4f}}, {}},
                      // The inputs are echoed as the network received them, not as written.
                      LayoutCase{"EchoedAsFloats", "1e-1 +.2\n3 -0.0000004", {{0.1f, 0.2f}, {3.0f, -0.0000004f}}, {}},
                      LayoutCase{"PartialLastRecord", "0.1 0.2\n0.3 0.4\n0.5", {{0.1f, 0.2f}, {0.3f, 0.4f}}, {0.5f}},
                      LayoutCase{"OnlyAPartialRecord", "0.7\n", {}, {0.7f}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that is not finite ends the run as a word does, and says so.
TEST(Propagation, ANonNumberEndsTheRunAndSaysWhere) {
    struct Case {
        std::string data;
        std::int64_t records;
        std::int32_t partial;
        // Values are counted from 1 across the whole file, not per line, and the offending one is
        // included. In the first case four numbers precede the x, so it is value 5.
        std::int64_t value;
        std::int64_t line;
        // The default lets the cases that end at a word leave this out.
        bool notFinite = false;
    };
    for (const Case& c : {Case{"0.1 0.2\n0.3 0.4\nx 0.5\n", 2, 0, 5, 3}, Case{"0.1 0.2\n\n0.3 one 0.4\n", 1, 1, 4, 3},
                          Case{"abc", 0, 0, 1, 1}, Case{"0.1 0.2\n0.3 inf 0.4\n", 1, 1, 4, 2, true},
                          Case{"0.1 0.2\nnan 0.4\n", 1, 0, 3, 2, true}, Case{"1e999", 0, 0, 1, 1, true},
                          Case{"0.1 0.2 0.3 -1e39\n", 1, 1, 4, 1, true},
                          Case{"0.1 0.2 0.3 9" + std::string(5000, '9') + "\n", 1, 1, 4, 1}}) {
        // Cut to 40 characters so that the case with thousands of digits does not flood a failure
        // message.
        SCOPED_TRACE(c.data.substr(0, 40));
        TempDir dir;
        AppState state;
        install(state, kTwoOne);
        state.files.propagationFileName = dir.write("data.txt", c.data);
        state.files.resultFileName = dir.file("result.erg");
        PropagationOutcome outcome;
        // A bad value is no failure of the run: the status stays ok, and only the outcome tells
        // that reading stopped early.
        ASSERT_TRUE(runPropagation(state.network, state.files.propagationFileName, state.files.resultFileName,
                                   state.results.predictions, &outcome)
                        .ok());
        EXPECT_EQ(outcome.records, c.records);
        EXPECT_EQ(outcome.partialValues, c.partial);
        EXPECT_EQ(outcome.badValue, c.value);
        EXPECT_EQ(outcome.badLine, c.line);
        EXPECT_EQ(outcome.badNotFinite, c.notFinite);
        // With one output per record the store count equals the number of complete records.
        EXPECT_EQ(state.results.predictions.count(), c.records);
    }
}

TEST(Propagation, SuccessiveRunsAppendTheirValuesInOrder) {
    TempDir dir;
    AppState state;
    install(state, kTwoTwo);
    state.files.resultFileName = dir.file("result.erg");
    state.files.propagationFileName = dir.write("a.txt", "0.1 0.2\n0.3 0.4\n");
    ASSERT_TRUE(runPropagation(state.network, state.files.propagationFileName, state.files.resultFileName,
                               state.results.predictions)
                    .ok());
    // Only the data file changes; the network, the store and the result file name are the same for
    // both runs.
    state.files.propagationFileName = dir.write("b.txt", "0.5 0.6\n");
    ASSERT_TRUE(runPropagation(state.network, state.files.propagationFileName, state.files.resultFileName,
                               state.results.predictions)
                    .ok());

    std::vector<float> expected;
    // Both outputs of a record are stored next to each other before those of the next record, so
    // three records give six values and the fifth is the first output of (0.5, 0.6).
    for (const std::vector<float>& r : {std::vector<float>{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}) {
        for (float y : outputsFor(kTwoTwo, r)) {
            expected.push_back(y);
        }
    }
    EXPECT_EQ(state.results.predictions.count(), 6);
    EXPECT_EQ(stored(state), expected);
    // Index 0 reads as zero rather than as the first result.
    EXPECT_EQ(state.results.predictions.value(0), 0.0f);
    EXPECT_EQ(state.results.predictions.value(5), expected[4]);
}

TEST(Propagation, WritesTheDecimalPointInAGermanLocale) {
    // The object has to live until the run is over, since the run must take place under the German
    // locale.
    GermanLocale german;
    if (!german.active()) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    TempDir dir;
    AppState state;
    install(state, kTwoOne);
    state.files.propagationFileName = dir.write("data.txt", "0.5 1.5\n");
    state.files.resultFileName = dir.file("result.erg");
    ASSERT_TRUE(runPropagation(state.network, state.files.propagationFileName, state.files.resultFileName,
                               state.results.predictions)
                    .ok());
    const std::string text = readFile(state.files.resultFileName);
    // The expectation is literal text because the helpers above would format with the locale under
    // test. The 23 characters are 4 for the header line, 9 for each input and the first of the
    // nine extra blanks.
    EXPECT_EQ(text.substr(0, 23), "2 1\n0.500000 1.500000  ");
    EXPECT_EQ(text.find(','), std::string::npos);
}

TEST(Propagation, FortyThousandRecordsAllReachTheStore) {
    // The store once held 149 values and a 16-bit count, which wraps after
    // 32767; it grows now and counts in 32 bits.
    const SingleLayer oneOne{1, 1, {0.0f, 1.0f}};
    TempDir dir;
    AppState state;
    install(state, oneOne);
    std::string data;
    for (int k = 0; k < 40000; ++k) {
        data += std::to_string(k % 200) + "\n";
    }
    state.files.propagationFileName = dir.write("data.txt", data);
    state.files.resultFileName = dir.file("result.erg");
    PropagationOutcome outcome;
    ASSERT_TRUE(runPropagation(state.network, state.files.propagationFileName, state.files.resultFileName,
                               state.results.predictions, &outcome)
                    .ok());
    EXPECT_EQ(outcome.records, 40000);
    // This has to stop the test on failure, because the loop below reads values up to number
    // 40000.
    ASSERT_EQ(state.results.predictions.count(), 40000);
    // The numbers lie at both ends and on each side of the 16-bit limit. Value k comes from the
    // line written for counter k - 1, hence the shift in the expected input.
    for (std::int32_t k : {1, 32767, 32768, 32769, 40000}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(state.results.predictions.value(k), outputsFor(oneOne, {float((k - 1) % 200)})[0]);
    }
    const std::string text = readFile(state.files.resultFileName);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40000 + 1);  // one before each record, one at the end
}

// The forecast of n = 3, m = 1 from the record (a, b, c) with output y1: step
// k writes the inputs shifted by one with y_k appended, and y_(k+1).
TEST(Forecast, FeedsEachStepsOutputsBackAsTheNewestInputs) {
    TempDir dir;
    AppState state;
    install(state, kThreeOne);
    state.files.propagationFileName = dir.write("data.txt", "0.9 0.8 0.7\n0.1 0.2 0.3\n");
    state.files.resultFileName = dir.file("result.erg");
    // The number of forecast steps, not of passes over the data file, which is read once.
    state.results.propagationRuns = 3;
    ASSERT_TRUE(runPropagationChain(state).ok());

    // The forecast starts from the last record only; the first one shows up solely as a stored
    // output.
    std::vector<float> window{0.1f, 0.2f, 0.3f};
    // The store keeps the outputs of the propagation and then those of the steps: two records and
    // three steps give five values.
    std::vector<float> expectedStore{outputsFor(kThreeOne, {0.9f, 0.8f, 0.7f})[0]};
    float y = outputsFor(kThreeOne, window)[0];
    expectedStore.push_back(y);
    // The forecast replaces the text of the propagation in the same file, and its header, unlike
    // that of the propagation, ends with a line break.
    std::string expected = "3 1\n";
    for (int step = 0; step < 3; ++step) {
        // The old y must enter the window before the new one is computed. In the first step (0.1,
        // 0.2, 0.3) with y of about 0.5597 becomes (0.2, 0.3, 0.5597), which gives about 0.5953.
        window = {window[1], window[2], y};
        y = outputsFor(kThreeOne, window)[0];
        expected += values(window) + "\n" + f(y) + "\n##########################\n";
        expectedStore.push_back(y);
    }
    const std::string text = readFile(state.files.resultFileName);
    EXPECT_EQ(text, expected);
    // One break after the header and three per step: after the inputs, after the output and after
    // the separator.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 3 * 3);
    EXPECT_EQ(stored(state), expectedStore);
}

TEST(Forecast, WithAsManyOutputsAsInputsFeedsTheOutputsAlone) {
    TempDir dir;
    AppState state;
    install(state, kTwoTwo);
    // No line break follows the last value, and it still completes the record.
    state.files.propagationFileName = dir.write("data.txt", "0.1 0.2");
    state.files.resultFileName = dir.file("result.erg");
    state.results.propagationRuns = 2;
    ASSERT_TRUE(runPropagationChain(state).ok());

    // With two inputs and two outputs nothing of the old record survives the shift, so the first
    // window is already the output of the propagation.
    std::vector<float> window = outputsFor(kTwoTwo, {0.1f, 0.2f});
    std::string expected = "2 2\n";
    for (int step = 0; step < 2; ++step) {
        const std::vector<float> out = outputsFor(kTwoTwo, window);
        expected += values(window) + "\n" + values(out) + "\n##########################\n";
        window = out;
    }
    EXPECT_EQ(readFile(state.files.resultFileName), expected);
    // Two outputs from the single record, then two from each of two steps.
    EXPECT_EQ(state.results.predictions.count(), 2 + 2 * 2);
}

TEST(Forecast, OneRunOrFewerKeepsThePropagationResult) {
    // The values are typed one by one because the element type of the list is deduced from them,
    // and plain numbers would be int.
    for (const std::int16_t runs : {std::int16_t{1}, std::int16_t{0}, std::int16_t{-3}}) {
        SCOPED_TRACE(runs);
        TempDir dir;
        AppState state;
        install(state, kTwoOne);
        state.files.propagationFileName = dir.write("data.txt", "0.1 0.2\n");
        state.files.resultFileName = dir.file("result.erg");
        state.results.propagationRuns = runs;
        ASSERT_TRUE(runPropagationChain(state).ok());
        // The file keeps the layout of the propagation, with inputs and outputs on one line and no
        // separator, which shows that no forecast step was written.
        EXPECT_EQ(readFile(state.files.resultFileName), "2 1" + dataLine(kTwoOne, {0.1f, 0.2f}) + "\n");
        EXPECT_EQ(state.results.predictions.count(), 1);
    }
}

// Each refusal names what is wrong, writes nothing, keeps an earlier result
// file and the store and network values as they were.
TEST(PropagationRefusals, LeaveEverythingAsItWas) {
    // Selects the function under test: the propagation alone, the propagation followed by the
    // forecast, or the forecast alone.
    enum class Run { Propagation, Chain, Forecast };
    struct Case {
        const char* name;
        // Layer sizes count the bias node in the first layer: {3, 1} has two inputs, {1, 2} has
        // none, and {3, 3} is reported as 2 inputs and 3 outputs.
        std::vector<std::int32_t> sizes;  // empty: no network
        std::int16_t runs;
        bool dataFileExists;
        bool resultFolderExists;
        Run run;
        ErrorKind kind;
        const char* fileInMessage;  // "data", "result" or "" for none
        // An empty string is found in every message, so such a case checks only the kind and the
        // file.
        const char* words;
    };
    const Case cases[] = {
        {"NoNetwork", {}, 0, true, true, Run::Propagation, ErrorKind::NotReady, "data", "no network"},
        {"NoInputs", {1, 2}, 0, true, true, Run::Propagation, ErrorKind::BadShape, "data", "no inputs"},
        {"MissingDataFile", {3, 1}, 0, false, true, Run::Propagation, ErrorKind::CannotOpen, "data", ""},
        {"ResultCannotBeCreated", {3, 1}, 0, true, false, Run::Propagation, ErrorKind::CannotWrite, "result", ""},
        // Refused before the data file is read: a missing one is not noticed.
        {"ForecastWithMoreOutputs",
         {3, 3},
         2,
         false,
         true,
         Run::Chain,
         ErrorKind::BadShape,
         "",
         "2 inputs and 3 outputs"},
        {"ForecastAloneWithMoreOutputs",
         {2, 2},
         3,
         true,
         true,
         Run::Forecast,
         ErrorKind::BadShape,
         "",
         "1 inputs and 2 outputs"},
        {"ForecastResultCannotBeCreated", {3, 1}, 3, true, false, Run::Forecast, ErrorKind::CannotWrite, "result", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState state;
        if (!c.sizes.empty()) {
            ASSERT_TRUE(allocateNetwork(c.sizes, state.network).ok());
            for (Matrix& w : state.network.weights) {
                std::fill(w.block.data(), w.block.data() + w.block.size(), 0.25f);
            }
            Matrix& input = state.network.outputs[0];
            // The last input and the first output get marks that differ from each other and from
            // the weights. Both are exact in binary, so the comparisons at the end can demand
            // equality.
            input[input.rows - 1] = 0.125f;
            state.network.outputs.back()[0] = 0.375f;
        }
        const float before[] = {0.5f, 0.25f};
        // The store must not be empty beforehand, or a refusal that cleared it would go unnoticed.
        ASSERT_TRUE(state.results.predictions.append(before).ok());
        state.results.propagationRuns = c.runs;
        state.files.propagationFileName =
            c.dataFileExists ? dir.write("data.txt", "0.1 0.2 0.3\n") : dir.file("data.txt");
        // The earlier text proves that a refused run did not even truncate the file. Where the
        // folder is missing there can be no earlier file, so that check is left out below.
        state.files.resultFileName =
            c.resultFolderExists ? dir.write("result.erg", "earlier") : dir.file("gone/result.erg");
        const Status s = c.run == Run::Propagation
                             ? runPropagation(state.network, state.files.propagationFileName,
                                              state.files.resultFileName, state.results.predictions)
                         : c.run == Run::Chain ? runPropagationChain(state)
                                               : runForecast(state.network, state.results.propagationRuns,
                                                             state.files.resultFileName, state.results.predictions);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.kind);
        const std::string message = describe(s.error());
        const std::string file = std::string(c.fileInMessage) == "data"     ? state.files.propagationFileName
                                 : std::string(c.fileInMessage) == "result" ? state.files.resultFileName
                                                                            : "";
        // The comparison is with the full path, and a case without a file demands an empty name.
        EXPECT_EQ(s.error().file, file) << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << message;
        if (c.resultFolderExists) {
            EXPECT_EQ(readFile(state.files.resultFileName), "earlier");
        }
        EXPECT_EQ(stored(state), std::vector<float>(before, before + 2));
        if (!c.sizes.empty()) {
            const Matrix& input = state.network.outputs[0];
            EXPECT_EQ(input[input.rows - 1], 0.125f);
            EXPECT_EQ(state.network.outputs.back()[0], 0.375f);
        }
    }
}

}  // namespace
}  // namespace quarvel::test
