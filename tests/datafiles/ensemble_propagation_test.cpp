// Several networks propagated as one: the mean of their outputs per record,
// and a forecast fed from that mean.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "datafiles/ensemble_propagation.h"
#include "datafiles/number_text.h"
#include "engine/app_state.h"
#include "tests/engine/test_networks.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// Two 3-4-1 networks that differ in every weight.
Network member(float shift) {
    // The sizes {4, 5, 1} count one unit more than the 3 inputs and 4 hidden units. That makes 4 *
    // 4 weights into the hidden layer and 5 into the output, 21 in all.
    std::vector<float> weights;
    for (int k = 0; k < 4 * 4 + 5; ++k) {
        // The pattern runs through -0.75 to 0.75 in steps of a quarter: k = 0 gives -0.75 and k =
        // 1 gives 13 % 7 - 3 = 3, so 0.75. The shift then moves every weight by the same amount.
        weights.push_back(float((k * 13) % 7 - 3) / 4.0f + shift);
    }
    return networkWithWeights({4, 5, 1}, weights);
}

// The outputs of one network for each line of `data` (as runPropagation
// writes them: the number after the ten blanks of each record line).
std::vector<float> singleOutputs(const TempDir& dir, Network net, const std::string& data) {
    // Each call starts from a new state and overwrites single.dat and single.erg, so the files
    // that a test compares must have other names.
    AppState state;
    state.network = std::move(net);
    state.files.propagationFileName = dir.write("single.dat", data);
    state.files.resultFileName = dir.file("single.erg");
    EXPECT_TRUE(runPropagationChain(state).ok());
    const std::vector<float> all = state.results.predictions.snapshot();
    // The stored predictions begin at index 1; the first element is no output and is dropped.
    return std::vector<float>(all.begin() + 1, all.end());
}

// The newline that ends the text adds no empty last line, so the size is the number of lines
// written.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Also where the data ends early: at a word, or at a value that is not
// finite, which the plain chain refuses to propagate.
TEST(EnsemblePropagation, OneNetworkWritesTheFileOfThePlainChain) {
    TempDir dir;
    // In turn: a last record one value short, a word inside the second record, a blank line before
    // a number too large for a float, and a nan in the first record, before any complete one.
    const char* const texts[] = {"0.1 0.2 0.3\n0.4 0.5 0.6\n0.7 0.8\n", "0.1 0.2 0.3\n0.4 x 0.6\n",
                                 "0.1 0.2 0.3\n\n0.4 1e999 0.6\n0.7 0.8 0.9\n", "0.1 0.2 nan\n0.4 0.5 0.6\n"};
    for (const char* text : texts) {
        const std::string data = dir.write("p.dat", text);
        // One run writes the records only; three add forecast steps after them.
        for (const std::int16_t runs : {std::int16_t(1), std::int16_t(3)}) {
            // The plain chain takes its input and settings from this state, the ensemble call
            // takes them as arguments. A new state per round keeps earlier predictions out.
            AppState state;
            state.network = member(0.0f);
            state.files.propagationFileName = data;
            state.files.resultFileName = dir.file("plain.erg");
            state.results.propagationRuns = runs;
            PropagationOutcome plain;
            ASSERT_TRUE(runPropagationChain(state, &plain).ok());
            std::vector<Network> members;
            members.push_back(member(0.0f));
            std::vector<float> values;
            PropagationOutcome mean;
            ASSERT_TRUE(runEnsemblePropagation(members, data, dir.file("mean.erg"), runs, values, &mean).ok());
            EXPECT_EQ(readFile(dir.file("mean.erg")), readFile(dir.file("plain.erg"))) << text << runs << " steps";
            const std::vector<float> stored = state.results.predictions.snapshot();
            // The ensemble's values have no unused first element, so the stored ones are compared
            // from index 1.
            EXPECT_EQ(values, std::vector<float>(stored.begin() + 1, stored.end())) << text;
            // The reports on where and why the data ended must agree too, not only the files.
            EXPECT_EQ(std::tie(mean.records, mean.partialValues, mean.badValue, mean.badLine, mean.badNotFinite),
                      std::tie(plain.records, plain.partialValues, plain.badValue, plain.badLine, plain.badNotFinite))
                << text;
        }
    }
}

TEST(EnsemblePropagation, RecordsAndForecastStepsAreTheMeanOfTheMembers) {
    TempDir dir;
    const std::string records = "0.1 0.2 0.3\n0.4 0.5 0.6\n";
    std::vector<Network> members;
    members.push_back(member(0.0f));
    members.push_back(member(0.3f));
    std::vector<float> values;
    ASSERT_TRUE(runEnsemblePropagation(members, dir.write("p.dat", records), dir.file("r.erg"), 1, values).ok());
    // The expected values come from each member run alone through the plain chain.
    const std::vector<float> a = singleOutputs(dir, member(0.0f), records);
    const std::vector<float> b = singleOutputs(dir, member(0.3f), records);
    ASSERT_EQ(values.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(values[k], float((double(a[k]) + double(b[k])) / 2.0));
        // If the members agreed, returning either one's output would pass as the mean.
        EXPECT_NE(a[k], b[k]);
    }

    // Each step's inputs, as the forecast file shows them, give each member's
    // output; the step's output is their mean and the next step's newest input.
    ASSERT_TRUE(runEnsemblePropagation(members, dir.file("p.dat"), dir.file("f.erg"), 3, values).ok());
    const std::vector<std::string> f = lines(readFile(dir.file("f.erg")));
    ASSERT_EQ(f.size(), 1u + 3 * 3);
    for (std::size_t step = 0; step < 3; ++step) {
        const std::string& inputs = f[1 + 3 * step];
        // The printed inputs are read back as a data file of one record. The exact comparison
        // below thus also needs the printed numbers to give the same floats again.
        const float ma = singleOutputs(dir, member(0.0f), inputs)[0];
        const float mb = singleOutputs(dir, member(0.3f), inputs)[0];
        // The outputs of the two records come first in values, so the forecast steps start at
        // index 2.
        EXPECT_EQ(values[2 + step], float((double(ma) + double(mb)) / 2.0)) << "step " << step + 1;
        if (step < 2) {
            std::string mean;
            appendValue(mean, values[2 + step]);
            EXPECT_TRUE(f[1 + 3 * (step + 1)].ends_with(mean)) << f[1 + 3 * (step + 1)];
        }
    }
}

TEST(EnsemblePropagation, RefusesMembersThatDoNotFitBeforeWritingAnything) {
    TempDir dir;
    const std::string data = dir.write("p.dat", "0.1 0.2 0.3\n");
    struct Case {
        std::vector<std::vector<std::int32_t>> shapes;
        std::int16_t runs;
        const char* message;
    };
    // Sizes count one extra unit in each layer but the last, so {3, 5, 1} has 2 inputs and {2, 3}
    // has 1 input and 3 outputs. The last case asks for 2 runs because its rule concerns
    // forecasts.
    const Case cases[] = {
        {{}, 1, "an ensemble needs at least one network"},
        {{{4, 5, 1}, {3, 5, 1}},
         1,
         "the networks of an ensemble must have the same inputs and outputs: 3 and 1 against 2 and 1"},
        {{{2, 3}},
         2,
         "a forecast feeds the outputs back as inputs, so it needs no more outputs than inputs; the networks have "
         "1 inputs and 3 outputs"},
    };
    for (const Case& c : cases) {
        std::vector<Network> members;
        for (const auto& shape : c.shapes) {
            members.push_back(networkWithWeights(shape));
        }
        // Starts with a known value, so that a refused call which cleared or refilled the vector
        // would show below.
        std::vector<float> values{1.0f};
        const Status s = runEnsemblePropagation(members, data, dir.file("r.erg"), c.runs, values);
        // The error may be read only once the status is known to be a failure.
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(describe(s.error()), c.message);
        EXPECT_EQ(readFile(dir.file("r.erg")), "<missing>");
        EXPECT_EQ(values, std::vector<float>{1.0f});
    }
}

}  // namespace
}  // namespace quarvel::test
