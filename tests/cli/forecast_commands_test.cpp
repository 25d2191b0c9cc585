// quarvel-cli propagate, virtual, series and compare, end to end: the bytes
// they write, their reports, and how they fail.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// The network of these tests: 2 inputs plus the bias unit, 1 output, no
// hidden layer, weights (bias, input 1, input 2). Its outputs are worked out
// here from the rules of the forward pass, not by the program's code.
const float kW[3] = {0.25f, 0.5f, -0.75f};
// The text holds the same three weights as kW and must change together with it, since the expected
// outputs come from kW and the program reads only this text. 0.25, 0.5 and -0.75 are exact in
// binary, so six decimals lose nothing. N is followed by the learning rate; the 3 in the second
// line counts the bias unit along with the 2 inputs, the 1 is the output.
const std::string kStructure = "N0.500000 2\n3 1 \n\n   0.250000    0.500000   -0.750000 \n";

// Bias plus two weighted inputs, put through the logistic function. For (0.1, 0.2) with kW the sum
// is 0.25 + 0.05 - 0.15 = 0.15 and the result about 0.537430. Another weight set can be passed for
// the ensemble test; the default is the network in kStructure.
float out(float a, float b, const float (&w)[3] = kW) {
    // Products are formed in double, but the running sum is rounded to float after each term, in
    // the order bias, input 1, input 2. Keep both the order and the casts: the JSON checks compare
    // floats for equality, so a last-bit difference from another grouping would fail them.
    float sum = float(double(w[0]) * 1.0);
    sum = float(double(w[1]) * double(a) + double(sum));
    sum = float(double(w[2]) * double(b) + double(sum));
    return float(1.0 / (1.0 + std::exp(-double(sum))));
}

// Formats a value as the result files hold it: six decimals and one trailing blank, so 0.3 gives
// "0.300000 ". That blank counts towards the gap before an output. The largest float needs 39
// digits before the point, so with sign, point, decimals, blank and terminator it still fits the
// 64 bytes.
std::string f(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f ", double(v));
    return text;
}

// Plain substring search. An empty part is found in any text, which the scale cases of the series
// test use when they expect no particular hint.
bool says(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliPropagate, WritesEachRecordWithItsOutput) {
    TempDir dir;
    const std::string net = dir.write("net.str", kStructure);
    // Five values for a network of two inputs, with line breaks that do not follow the records:
    // values are taken in reading order, giving (0.1, 0.2), (0.3, 0.4) and a lone 0.5. The file
    // also ends without a line feed, so the last value must be recognised at the end of the file.
    const std::string data = dir.write("data.txt", "0.1 0.2\n0.3\n0.4\n0.5");
    const CliRun run =
        runCli({"propagate", "--structure", net, "--data", data, "--result", dir.file("r.erg"), "--json"});
    // A failed run may leave no JSON on standard output, and parsing that would throw. Stopping
    // here shows the program's own error text instead.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Header without line feed; per record a line feed, the inputs, ten
    // blanks to the output; the partial last record echoed alone.
    EXPECT_EQ(readFile(dir.file("r.erg")), "2 1\n0.100000 0.200000          " + f(out(0.1f, 0.2f)) +
                                               "\n0.300000 0.400000          " + f(out(0.3f, 0.4f)) + "\n0.500000 ");
    // The partial record is counted apart from the complete ones: five values make 2 records and 1
    // partial value. notANumber is null because the data ended with the file and not at an
    // unreadable token.
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["records"], 2);
    EXPECT_EQ(report["partialValues"], 1);
    EXPECT_EQ(report["forecastSteps"], 0);
    EXPECT_TRUE(report["notANumber"].is_null());
    // Floats as the shortest text that reads back to the same float.
    EXPECT_EQ(report["values"].get<std::vector<float>>(), (std::vector<float>{out(0.1f, 0.2f), out(0.3f, 0.4f)}));
    // A leftover partial record is not worth a warning: it appears in the report alone, and
    // standard error stays empty.
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(CliPropagate, RunsForecastFromTheLastRecord) {
    TempDir dir;
    const std::string net = dir.write("net.str", kStructure);
    const std::string data = dir.write("origin.txt", "0.6 0.2\n");
    // Without --json the report is text, which is what the last check reads. With --runs the file
    // holds the forecast steps only; the output for the record (0.6, 0.2) itself appears just as
    // the second input of step 1.
    const CliRun run =
        runCli({"propagate", "--structure", net, "--data", data, "--result", dir.file("r.erg"), "--runs", "3"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Each step shifts the inputs by one and appends the last output.
    float a = 0.6f, b = 0.2f, y = out(a, b);
    std::string expected = "2 1\n";
    // Step 1 has the inputs 0.2 and out(0.6, 0.2), about 0.598688. The window must move before the
    // new output goes in: assigning b first would put the output into both inputs and lose the
    // 0.2. Inputs and output stand on lines of their own here, unlike the one-line records of a
    // plain propagation.
    for (int step = 0; step < 3; ++step) {
        a = b;
        b = y;
        y = out(a, b);
        expected += f(a) + f(b) + "\n" + f(y) + "\n##########################\n";
    }
    EXPECT_EQ(readFile(dir.file("r.erg")), expected);
    EXPECT_TRUE(says(run.out, "forecast steps from the last record: 3")) << run.out;
}

// A word, or a number that is not finite, ends the data there.
TEST(CliPropagate, ANonNumberEndsTheDataAndIsReported) {
    // The number -1e999 is well formed but too large for a floating-point value, so it is reported
    // like "inf", whereas "high" is no number at all. The two kinds differ only in the wording of
    // the message.
    for (const auto& [token, what] : {std::pair{"high", "not a number"}, std::pair{"inf", "not a finite number"},
                                      std::pair{"-1e999", "not a finite number"}}) {
        SCOPED_TRACE(token);
        // A new folder for each token, so that a result file left by the previous token cannot
        // satisfy the checks.
        TempDir dir;
        const std::string net = dir.write("net.str", kStructure);
        const std::string data = dir.write("data.txt", std::string("0.1 0.2\n0.3 ") + token + " 0.4\n");
        const CliRun run = runCli({"propagate", "--structure", net, "--data", data, "--result", dir.file("r.erg")});
        // Bad data ends the reading but is no failure: the status is 0, the record before it is
        // written, and the notice goes to standard error. The result ends with the 0.3 echoed
        // alone, the same treatment as a partial record at the end of the file.
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, data + ": value 4 (line 2) is " + what + "; 1 records propagated\n");
        EXPECT_EQ(readFile(dir.file("r.erg")), "2 1\n0.100000 0.200000          " + f(out(0.1f, 0.2f)) + "\n0.300000 ");
    }
}

struct FailureCase {
    // Used as the suffix of the test's name, so it must be unique within the suite and made of
    // letters and digits; GoogleTest rejects other names.
    const char* name;
    std::vector<std::string> args;  // "@dir/" expands to the test's folder
    // In these cases 2 goes with a command line that is itself wrong and 1 with files or contents
    // that cannot be used. A missing training file of virtual is the exception with 255.
    int exitStatus;
    // Looked for anywhere in standard error, not compared as a whole, because full messages can
    // contain the path of the temporary folder, which differs from run to run.
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase. It makes a parameter print as its name; otherwise GoogleTest would fall back to a
// dump of the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds nothing to the GoogleTest base; it exists to tie the parameter type to a suite name.
class CliForecastFailures : public ::testing::TestWithParam<FailureCase> {};

// Each failure exits with its status, names what is wrong, and leaves the
// earlier output and the folder of virtual files as they were.
TEST_P(CliForecastFailures, NameTheProblemAndWriteNothing) {
    // Each case gets the full set of input files, whichever it uses, so a case is described by its
    // arguments alone. Files named none.* are deliberately not created.
    TempDir dir;
    dir.write("net.str", kStructure);
    dir.write("wide.str", "N0.5 2\n2 2 \n\n 0.1 0.2 \n 0.3 0.4 \n");  // 1 input, 2 outputs
    dir.write("bare.str", "N0.5 2\n1 1 \n\n 0.1 \n");                 // no input at all
    dir.write("data.txt", "0.1 0.2\n");
    dir.write("train.dat", "0.1 0.2 0.3\n0.2 0.3 0.4\n");
    dir.write("series.csv", "year,value\n2000,1\n2001,2\n2002,x\n");
    dir.write("const.txt", "3\n3\n3\n");
    // The output named by the failing propagate and series cases, where its unchanged text proves
    // that nothing was written. It also serves as an input that is neither numbers nor a result
    // file, for instance in CompareNotAResultFile.
    dir.write("old.erg", "earlier result\n");
    // Forecast files whose header does not fit their steps or is no count.
    const std::string steps = "\n0.5 \n0.1 0.2 0.3 \n##########################\n";
    dir.write("mn.erg", "1 3" + steps);
    dir.write("zero.erg", "0 2" + steps);
    dir.write("huge.erg", "1e30 1" + steps);
    dir.write("nan.erg", "nan 1" + steps);
    dir.write("half.erg", "2 0.5\n0.1 0.2          0.3 \n");
    // The first weight belongs to the bias and the second to the input, so for input 1 the sum is
    // 3.4e38 - 3.4e38 = 0 and the output a finite 0.5. The network can therefore be loaded and
    // propagated, yet its weights lie close to the largest float, about 3.4028e38, and a large
    // update can push one past it.
    dir.write("huge.str", "N0.5 2\n2 1\n\n3.4e38 -3.4e38\n");  // cancelling for the input 1
    // Input 1 with target 0. Against huge.str's output of 0.5 this leaves an error, so training
    // has something to correct.
    dir.write("ones.dat", "1 0\n1 0\n");
    // The ensemble cases add .seed1 and .seed2 to the name given as --structure, hence these file
    // names. The members differ only in their weights, so the shapes agree and the run reaches its
    // training.
    dir.write("mixed.seed1.str", "N0.5 2\n2 1\n\n0.1 0.2\n");  // huge.str's shape, small weights
    dir.write("mixed.seed2.str", "N0.5 2\n2 1\n\n3.4e38 -3.4e38\n");
    std::filesystem::create_directory(dir.file("virt"));
    std::vector<std::string> args;
    // Taken by value because the loop rewrites it; the parameter itself is const and shared.
    for (std::string a : GetParam().args) {
        // Asking rfind for position 0 tests the prefix only. "@dir/net.str" loses its first five
        // characters and becomes the path of net.str in this test's folder. The expansion has to
        // wait until now because the parameters are built before any temporary folder exists.
        if (a.rfind("@dir/", 0) == 0) {
            a = dir.file(a.substr(5));
        }
        args.push_back(a);
    }
    const CliRun run = runCli(args);
    // These checks are EXPECT, not ASSERT, so that a wrong status does not hide whether the
    // message was also wrong or a file was touched.
    EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.err;
    EXPECT_TRUE(says(run.err, GetParam().message)) << run.err;
    EXPECT_EQ(readFile(dir.file("old.erg")), "earlier result\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("virt")));
}

// Complete arguments for a virtual run of two steps on two observations, differing only in the two
// files. Callers change values in the returned list or append options; the "@dir/" names are
// expanded later, in the test body.
std::vector<std::string> virtualArgs(const std::string& structure, const std::string& training) {
    return {"virtual", "--structure", structure, "--training", training, "--observations", "2",        "--learn-rate",
            "0.5",     "--tolerance", "0.1",     "--steps",    "2",      "--dir",          "@dir/virt"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliForecastFailures,
    ::testing::Values(
        FailureCase{"PropagateMissingData",
                    {"propagate", "--structure", "@dir/net.str", "--data", "@dir/none.txt", "--result", "@dir/old.erg"},
                    1,
                    "none.txt: cannot be opened"},
        FailureCase{
            "PropagateNetworkWithoutInputs",
            {"propagate", "--structure", "@dir/bare.str", "--data", "@dir/data.txt", "--result", "@dir/old.erg"},
            1,
            "no inputs"},
        // The forecast's shape is checked before the data file is read.
        FailureCase{"ForecastWithMoreOutputsThanInputs",
                    {"propagate", "--structure", "@dir/wide.str", "--data", "@dir/none.txt", "--result", "@dir/old.erg",
                     "--runs", "2"},
                    1,
                    "1 inputs and 2 outputs"},
        // Several structure files: the message names the one it is about.
        FailureCase{"PropagateEnsembleOfDifferingShapes",
                    {"propagate", "--structure", "@dir/net.str", "--structure", "@dir/wide.str", "--data",
                     "@dir/data.txt", "--result", "@dir/old.erg"},
                    1,
                    "wide.str: holds a network of 1 inputs and 2 outputs, unlike "},
        FailureCase{"PropagateEnsembleWithoutInputs",
                    {"propagate", "--structure", "@dir/bare.str", "--structure", "@dir/bare.str", "--data",
                     "@dir/data.txt", "--result", "@dir/old.erg"},
                    1,
                    "bare.str: cannot be propagated: the network has no inputs"},
        FailureCase{"EnsembleForecastWithMoreOutputsThanInputs",
                    {"propagate", "--structure", "@dir/wide.str", "--structure", "@dir/wide.str", "--data",
                     "@dir/none.txt", "--result", "@dir/old.erg", "--runs", "2"},
                    1,
                    "wide.str: holds a network of 1 inputs and 2 outputs; a forecast"},
        FailureCase{
            "PropagateMissingStructure",
            {"propagate", "--structure", "@dir/none.str", "--data", "@dir/data.txt", "--result", "@dir/old.erg"},
            1,
            "none.str: cannot be opened"},
        FailureCase{"PropagateRunsNotAnInteger",
                    {"propagate", "--structure", "@dir/net.str", "--data", "@dir/data.txt", "--result", "@dir/old.erg",
                     "--runs", "two"},
                    2,
                    "is not an integer"},
        // m <= n is an entry: checked after the structure file, before the
        // training file (missing here).
        FailureCase{"VirtualWithMoreOutputsThanInputs", virtualArgs("@dir/wide.str", "@dir/none.dat"), 1,
                    "wide.str: holds a network of 1 inputs and 2 outputs"},
        FailureCase{"VirtualStructureFirst", virtualArgs("@dir/none.str", "@dir/none.dat"), 1, "none.str"},
        FailureCase{"VirtualMissingTraining", virtualArgs("@dir/net.str", "@dir/none.dat"), 255,
                    "none.dat: cannot be opened"},
        // Step 1 raises the learning rate to 3e38: its training diverges, and
        // its file is not written.
        FailureCase{"VirtualStepDiverges",
                    [] {
                        // The lambda is called on the spot because the list must be edited before
                        // it can initialise the case.
                        auto a = virtualArgs("@dir/huge.str", "@dir/ones.dat");
                        // The bound k + 1 < size keeps a[k + 1] inside the list when k reaches the
                        // last option.
                        for (std::size_t k = 0; k + 1 < a.size(); ++k) {
                            // Replaces the value that follows an option's name: after
                            // "--learn-rate" the "0.5" becomes "1e-30", after "--tolerance" the
                            // "0.1" becomes "0". Elsewhere the element is assigned to itself. A
                            // rate this small keeps the first training from disturbing weights
                            // near 3.4e38, so the failure is left to step 1.
                            a[k + 1] = a[k] == "--learn-rate" ? "1e-30" : a[k] == "--tolerance" ? "0" : a[k + 1];
                        }
                        // The step is subtracted from the rate, so a negative one raises it: 1e-30
                        // + 3e38 is 3e38 in floating point, still finite. What overflows is a
                        // weight, not the rate.
                        a.insert(a.end(), {"--learn-rate-step", "-3e38"});
                        return a;
                    }(),
                    1, "the training diverged: the weights are no longer finite numbers"},
        // The same in the second member of an ensemble: its step 1 writes no
        // file and the message names the step's file and the seed.
        FailureCase{"VirtualEnsembleStepDivergesInOneMember",
                    [] {
                        // The name is given without .str; together with --seeds 1..2 it leads to
                        // mixed.seed1.str and mixed.seed2.str.
                        auto a = virtualArgs("@dir/mixed", "@dir/ones.dat");
                        for (std::size_t k = 0; k + 1 < a.size(); ++k) {
                            // The same replacement as in the single-network case, so that both
                            // cases fail under the same rate and tolerance.
                            a[k + 1] = a[k] == "--learn-rate" ? "1e-30" : a[k] == "--tolerance" ? "0" : a[k + 1];
                        }
                        a.insert(a.end(), {"--learn-rate-step", "-3e38", "--seeds", "1..2"});
                        return a;
                    }(),
                    1, "virt1a.erg: not written: the network of seed 2"},
        FailureCase{"VirtualStepNotANumber",
                    [] {
                        auto a = virtualArgs("@dir/net.str", "@dir/train.dat");
                        // The blank is part of a single argument. The structure and training files
                        // are valid here, so the failure can only come from the option's value.
                        a.insert(a.end(), {"--tolerance-step", "a tenth"});
                        return a;
                    }(),
                    2, "is not a decimal number"},
        FailureCase{"SeriesNonNumberInTheColumn",
                    {"series", "--input", "@dir/series.csv", "--column", "2", "--inputs", "1", "--outputs", "1",
                     "--train-count", "1", "--training", "@dir/old.erg"},
                    1,
                    "series.csv: line 4, column 2: 'x' is not a number"},
        FailureCase{"SeriesMissingColumn",
                    {"series", "--input", "@dir/series.csv", "--column", "3", "--inputs", "1", "--outputs", "1",
                     "--train-count", "1", "--training", "@dir/old.erg"},
                    1,
                    "line 2, column 3"},
        FailureCase{"SeriesTooFewWindows",
                    {"series", "--input", "@dir/data.txt", "--inputs", "1", "--outputs", "1", "--train-count", "2",
                     "--training", "@dir/old.erg"},
                    1,
                    "data.txt: holds 2 values, which make 1 windows of 2; --train-count asks for 2"},
        FailureCase{"SeriesNoWindowForTheOrigin",
                    {"series", "--input", "@dir/data.txt", "--inputs", "1", "--outputs", "1", "--train-count", "1",
                     "--training", "@dir/old.erg", "--origin", "@dir/o.txt"},
                    1,
                    "no window after the 1 training windows"},
        FailureCase{"SeriesConstant",
                    {"series", "--input", "@dir/const.txt", "--inputs", "1", "--outputs", "1", "--train-count", "1",
                     "--training", "@dir/old.erg"},
                    1,
                    "const.txt: holds the same value everywhere"},
        FailureCase{"SeriesNotNumbers",
                    {"series", "--input", "@dir/old.erg", "--inputs", "1", "--outputs", "1", "--train-count", "1",
                     "--training", "@dir/old.erg"},
                    1,
                    "old.erg: value 1 (line 1) is not a number"},
        FailureCase{"SeriesBadScale",
                    {"series", "--input", "@dir/data.txt", "--inputs", "1", "--outputs", "1", "--train-count", "1",
                     "--training", "@dir/old.erg", "--scale", "some"},
                    2,
                    "is not auto, none or MIN,MAX"},
        FailureCase{"CompareNeedsForecasts", {"compare", "--real", "@dir/data.txt"}, 2, "--result or --virtual-dir"},
        FailureCase{"CompareEitherOr",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/old.erg", "--virtual-dir", "@dir/virt"},
                    2,
                    "excludes"},
        FailureCase{"CompareNoVirtualFiles",
                    {"compare", "--real", "@dir/data.txt", "--virtual-dir", "@dir/virt"},
                    1,
                    "virt1a.erg: cannot be opened"},
        FailureCase{"CompareNotAResultFile",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/old.erg"},
                    1,
                    "old.erg: is not a result file"},
        FailureCase{"CompareMoreOutputsThanInputs",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/mn.erg"},
                    1,
                    "mn.erg: line 1: the header gives 3 outputs for 1 input"},
        FailureCase{"CompareOutputsWithoutInputs",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/zero.erg"},
                    1,
                    "zero.erg: line 1: the header gives 2 outputs for 0 inputs"},
        FailureCase{"CompareHeaderBeyondACount",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/huge.erg"},
                    1,
                    "huge.erg: line 1: the count of inputs '1e30' is not a whole number from 0 to 2147483646"},
        FailureCase{"CompareHeaderNotANumber",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/nan.erg"},
                    1,
                    "nan.erg: line 1: the count of inputs 'nan' is not a whole number"},
        FailureCase{"ComparePlotOfAnotherKind",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/old.erg", "--plot", "@dir/c.gif"},
                    2,
                    "c.gif: the name must end in .png or .svg"},
        FailureCase{"ComparePlotTooSmall",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/old.erg", "--plot", "@dir/c.png",
                     "--plot-size", "400x99"},
                    2,
                    "--plot-size 400x99: each side must be from 100 to 16384 pixels"},
        FailureCase{"CompareHeaderNotWhole",
                    {"compare", "--real", "@dir/data.txt", "--result", "@dir/half.erg"},
                    1,
                    "half.erg: line 1: the count of outputs '0.5' is not a whole number from 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The virtual loop with learning rate 0, so that the weights stay as stored
// and every file follows from the forward pass: after the first training the
// layers hold the last pattern (0.2, 0.3) and its output y0; step 1 forecasts
// from (0.3, y0), step 2 from (y0, y1).
TEST(CliVirtual, WritesOneFileAStepIntoTheFolder) {
    TempDir dir;
    const std::string net = dir.write("net.str", kStructure);
    const std::string training = dir.write("train.dat", "0.1 0.2 0.3\n0.2 0.3 0.4\n");
    // The folder is made before the run, which is told to write into it.
    std::filesystem::create_directory(dir.file("virt"));
    const CliRun run = runCli({"virtual",
                               "--structure",
                               net,
                               "--training",
                               training,
                               "--observations",
                               "2",
                               "--learn-rate",
                               "0",
                               "--tolerance",
                               "0.5",
                               "--tolerance-step",
                               "0.125",
                               "--max-cycles",
                               "0",
                               "--steps",
                               "2",
                               "--dir",
                               dir.file("virt"),
                               "--save",
                               dir.file("after.str"),
                               "--json"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Worked through: y0 is about 0.531209, y1 = out(0.3, y0) about 0.500398 and y2 = out(y0, y1)
    // about 0.535019. The unrounded floats are carried on, not the six decimals of the files,
    // since the JSON forecasts are compared exactly.
    const float y0 = out(0.2f, 0.3f);
    const float y1 = out(0.3f, y0);
    const float y2 = out(y0, y1);
    // Nine blanks here, because f has already added one after y0: the gap before the output is
    // ten, as in a propagation result. The file ends after the output's blank, without a line
    // feed.
    EXPECT_EQ(readFile(dir.file("virt/virt1a.erg")), "2 1\n0.300000 " + f(y0) + "         " + f(y1));
    EXPECT_EQ(readFile(dir.file("virt/virt2a.erg")), "2 1\n" + f(y0) + f(y1) + "         " + f(y2));
    // readFile gives "<missing>" for a file that is not there. Two steps were asked for, so a
    // third file would mean one step too many.
    EXPECT_EQ(readFile(dir.file("virt/virt3a.erg")), "<missing>");
    // The entered learning rate replaces the file's and is what is saved.
    EXPECT_EQ(readFile(dir.file("after.str")), "N0.000000 2\n3 1 \n\n   0.250000    0.500000   -0.750000 \n");

    const auto report = nlohmann::json::parse(run.out);
    // The size is asserted first because indexing a const JSON array beyond its end is undefined
    // behaviour, not a failed check.
    ASSERT_EQ(report["steps"].size(), 2u);
    EXPECT_EQ(report["steps"][0]["file"], "virt1a.erg");
    EXPECT_EQ(report["steps"][0]["forecast"].get<std::vector<float>>(), std::vector<float>{y1});
    EXPECT_EQ(report["steps"][0]["tolerance"], 0.375);  // lowered before each step's training
    // Two steps of 0.125 down from 0.5. These numbers are exact in binary, so equality is a fair
    // test where something like 0.1 would need a margin.
    EXPECT_EQ(report["steps"][1]["tolerance"], 0.25);
    EXPECT_EQ(report["steps"][1]["cycles"], 1);
    EXPECT_EQ(report["virtualRunNumber"], 2);
    EXPECT_EQ(report["training"]["cycles"], 1);
    EXPECT_EQ(report["saved"], dir.file("after.str"));
}

TEST(CliVirtual, WritesIntoTheCurrentDirectoryByDefault) {
    TempDir dir;
    dir.write("net.str", kStructure);
    dir.write("train.dat", "0.1 0.2 0.3\n");
    // The file names are relative and --dir is left out; the last argument of runCli is the folder
    // the program runs in. Rate 0 cannot bring the output 0.537430 to the target 0.3, so a
    // tolerance of 0 is never met and training cannot end by reaching it.
    const CliRun run = runCli({"virtual", "--structure", "net.str", "--training", "train.dat", "--observations", "1",
                               "--learn-rate", "0", "--tolerance", "0", "--max-cycles", "0", "--steps", "1"},
                              dir.path().string());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const float y0 = out(0.1f, 0.2f);
    // The single pattern leaves the window (0.2, y0) with y0 about 0.537430, and the forecast from
    // it is about 0.486735.
    EXPECT_EQ(readFile(dir.file("virt1a.erg")), "2 1\n0.200000 " + f(y0) + "         " + f(out(0.2f, y0)));
    EXPECT_TRUE(says(run.out, "virt1a.erg: forecast")) << run.out;
}

// virtual --seeds of two stored networks, learning rate 0 so that each keeps
// its weights: each member forecasts from a window of its own, as the test
// above works out for one, and each file holds the means of the two
// members' inputs and forecasts.
TEST(CliVirtual, AnEnsembleStepHoldsTheMeanOfItsMembersForecasts) {
    TempDir dir;
    // Again values that are exact in binary, so the text of net.seed2.str below gives the program
    // the very same weights. The two must be changed together.
    const float kV[3] = {-0.5f, 1.0f, 0.25f};
    dir.write("net.seed1.str", kStructure);
    dir.write("net.seed2.str", "N0.500000 2\n3 1 \n\n  -0.500000    1.000000    0.250000 \n");
    const std::string training = dir.write("train.dat", "0.1 0.2 0.3\n0.2 0.3 0.4\n");
    std::filesystem::create_directory(dir.file("virt"));
    // --structure names net.str, which does not exist; the seed number goes before the extension,
    // giving net.seed1.str and net.seed2.str. For --save the name "after" has no extension, and
    // the files still become after.seedN.str. Two jobs are used for two members, so the expected
    // files also hold when the members may run side by side.
    const CliRun run = runCli({"virtual",
                               "--structure",
                               dir.file("net.str"),
                               "--seeds",
                               "1..2",
                               "--jobs",
                               "2",
                               "--training",
                               training,
                               "--observations",
                               "2",
                               "--learn-rate",
                               "0",
                               "--tolerance",
                               "0.5",
                               "--max-cycles",
                               "0",
                               "--steps",
                               "2",
                               "--dir",
                               dir.file("virt"),
                               "--save",
                               dir.file("after"),
                               "--json"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Each member feeds its own outputs back: a2 comes from a0 and a1, never from a mean. Because
    // the logistic function is not linear, forecasting from the averaged window would in general
    // give other numbers.
    const float a0 = out(0.2f, 0.3f), a1 = out(0.3f, a0), a2 = out(a0, a1);
    const float b0 = out(0.2f, 0.3f, kV), b1 = out(0.3f, b0, kV), b2 = out(b0, b1, kV);
    // Guards the test itself: if both members printed the same forecast, the mean would equal
    // either one and the file checks could not tell averaging from copying. Here a1 is about
    // 0.500398 and b1 about 0.477764.
    ASSERT_NE(f(a1), f(b1));
    // Adds in double and rounds to float once at the end, so that the result can be compared
    // exactly with the forecast in the report.
    const auto mean = [](float a, float b) {
        return float((double(a) + double(b)) / 2.0);
    };
    // The first input, 0.3, comes from the training data and is the same for both members, so it
    // is its own mean. The forecast is about (0.500398 + 0.477764) / 2 = 0.489081.
    EXPECT_EQ(readFile(dir.file("virt/virt1a.erg")),
              "2 1\n0.300000 " + f(mean(a0, b0)) + "         " + f(mean(a1, b1)));
    EXPECT_EQ(readFile(dir.file("virt/virt2a.erg")),
              "2 1\n" + f(mean(a0, b0)) + f(mean(a1, b1)) + "         " + f(mean(a2, b2)));
    EXPECT_EQ(readFile(dir.file("virt/virt3a.erg")), "<missing>");
    EXPECT_EQ(readFile(dir.file("after.seed2.str")), "N0.000000 2\n3 1 \n\n  -0.500000    1.000000    0.250000 \n");

    const auto report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["steps"].size(), 2u);
    // A reference into report, valid as long as report lives. Step 2 is the more telling one: both
    // of its inputs are earlier outputs, so a mix-up between the members' windows would show.
    const nlohmann::json& step = report["steps"][1];
    EXPECT_EQ(step["file"], "virt2a.erg");
    EXPECT_EQ(step["forecast"].get<std::vector<float>>(), std::vector<float>{mean(a2, b2)});
    EXPECT_EQ(step["members"][0]["seed"], 1);
    EXPECT_EQ(step["members"][0]["forecast"].get<std::vector<float>>(), std::vector<float>{a2});
    EXPECT_EQ(step["members"][1]["forecast"].get<std::vector<float>>(), std::vector<float>{b2});
    EXPECT_EQ(report["members"][1]["structure"], dir.file("net.seed2.str"));
    EXPECT_EQ(report["members"][1]["saved"], dir.file("after.seed2.str"));
}

// The series 0, 5, 10, 5, 0, 10 scaled from 0..10 to 0.1..0.9 is 0.1, 0.5,
// 0.9, 0.5, 0.1, 0.9 (0.1 + 0.08 v); windows of 2 inputs and 1 target:
// (0.1 0.5 | 0.9), (0.5 0.9 | 0.5), (0.9 0.5 | 0.1), (0.5 0.1 | 0.9).
TEST(CliSeries, CutsTheSeriesIntoWindows) {
    TempDir dir;
    // The rows are uneven on purpose: a header, an empty line, a row without its third field and
    // one ending in a carriage return. None of them may add, drop or alter a value of column 2.
    const std::string csv = dir.write("s.csv",
                                      "year,value,note\n2000,0,a\n2001,5,b\n\n2002,10,c\n2003,5\n"
                                      "2004,0,d\r\n2005,10,e\n");
    const CliRun run = runCli({"series",
                               "--input",
                               csv,
                               "--column",
                               "2",
                               "--inputs",
                               "2",
                               "--outputs",
                               "1",
                               "--train-count",
                               "2",
                               "--training",
                               dir.file("t.dat"),
                               "--propagation",
                               dir.file("p.dat"),
                               "--real",
                               dir.file("r.dat"),
                               "--origin",
                               dir.file("o.dat"),
                               "--json"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(dir.file("t.dat")), "0.100000 0.500000 0.900000 \n0.500000 0.900000 0.500000 \n");
    // The windows after the two training windows are split over two files, inputs here and targets
    // in r.dat, line for line. The origin is the inputs of the first of them, so it equals the
    // first line of this file.
    EXPECT_EQ(readFile(dir.file("p.dat")), "0.900000 0.500000 \n0.500000 0.100000 \n");
    EXPECT_EQ(readFile(dir.file("r.dat")), "0.100000 \n0.900000 \n");
    EXPECT_EQ(readFile(dir.file("o.dat")), "0.900000 0.500000 \n");
    const auto report = nlohmann::json::parse(run.out);
    // Six values with windows of 2 + 1 give 6 - 3 + 1 = 4 windows; 2 go to training and 2 remain.
    EXPECT_EQ(report["values"], 6);
    EXPECT_EQ(report["windows"], 4);
    EXPECT_EQ(report["observations"], 2);
    EXPECT_EQ(report["propagationWindows"], 2);
    // No --scale was given, so the limits are the smallest and largest value of the series,
    // reported in its own units.
    EXPECT_EQ(report["scale"], (nlohmann::json{{"min", 0.0}, {"max", 10.0}}));
}

TEST(CliSeries, ReadsOneNumberPerLineAndScalesAsTold) {
    TempDir dir;
    const std::string plain = dir.write("s.txt", "1\n2\n3\n4\n");
    // The last field is a part of the printed report; it is empty where no hint about a scale is
    // expected.
    struct Case {
        const char* scale;
        const char* training;
        const char* says;
    };
    // Both runs write t.dat in the same folder, so the second replaces the first. The limits 0 and
    // 8 lie outside the data's 1 to 4, which shows that given limits are used and not those of the
    // series.
    for (const Case& c : {Case{"none", "1.000000 2.000000 \n2.000000 3.000000 \n", ""},
                          // 0.1 + 0.8 (v - 0) / 8: 1 -> 0.2, 2 -> 0.3, 3 -> 0.4
                          Case{"0,8", "0.200000 0.300000 \n0.300000 0.400000 \n", "compare --scale 0,8"}}) {
        SCOPED_TRACE(c.scale);
        const CliRun run = runCli({"series", "--input", plain, "--inputs", "1", "--outputs", "1", "--train-count", "2",
                                   "--scale", c.scale, "--training", dir.file("t.dat")});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(readFile(dir.file("t.dat")), c.training);
        EXPECT_TRUE(says(run.out, c.says)) << run.out;
        // The count to pass on as --observations is the number of training windows, independent of
        // the scaling.
        EXPECT_TRUE(says(run.out, "--observations 2")) << run.out;
    }
}

// Forecasts 0.55, 0.5, 0.5 against observed 0.5, 0.6, 0.4 (and a fourth
// observed value left over). Errors 0.05, -0.1, 0.1:
//   MSE (0.0025 + 0.01 + 0.01) / 3 = 0.0075, RMSE 0.0866025, MAE 0.25 / 3,
//   largest 0.1; observed mean 0.5, variance 0.02 / 3, NMSE 1.125.
// Over k = 2..3 the network's errors are -0.1, 0.1: MSE 0.01, variance of
// (0.6, 0.4) 0.01, NMSE 1; persistence forecasts 0.5, 0.6: errors -0.1,
// 0.2, MSE 0.025, MAE 0.15, largest 0.2, NMSE 2.5.
struct CompareCase {
    const char* name;
    // Pairs of file name and content, written below the test's folder before the run.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
};

// One body serves several file layouts: each case describes the same three forecasts, so the
// expected figures are the same and a difference points to the reading of that layout.
class CliCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CliCompare, FiguresOfTheNetworkAndOfPersistence) {
    TempDir dir;
    // Made in each case, because the files of the third layout are written into it and the folder
    // has to exist by then.
    std::filesystem::create_directory(dir.file("virt"));
    // Four observed values over three lines; as in the data files, line breaks carry no meaning.
    // The fourth has no forecast and must be counted as left over.
    dir.write("real.dat", "0.5 0.6\n0.4\n0.7\n");
    for (const auto& [name, content] : GetParam().files) {
        dir.write(name, content);
    }
    std::vector<std::string> args{"compare", "--real", dir.file("real.dat"), "--json"};
    for (const std::string& a : GetParam().args) {
        args.push_back(a.rfind("@dir/", 0) == 0 ? dir.file(a.substr(5)) : a);
    }
    const CliRun run = runCli(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Even a successful comparison writes this line to standard error, which keeps standard output
    // pure JSON for the parser.
    EXPECT_EQ(run.err, "compared 3 values; 1 observed values without a forecast were left over\n");
    const auto r = nlohmann::json::parse(run.out);
    constexpr double eps = 1e-6;  // the files hold six decimals, read as floats
    EXPECT_EQ(r["compared"], 3);
    EXPECT_EQ(r["observedLeft"], 1);
    // The sign is forecast minus observed: 0.5 - 0.6 = -0.1.
    EXPECT_NEAR(r["rows"][1]["error"].get<double>(), -0.1, eps);
    EXPECT_NEAR(r["network"]["mse"].get<double>(), 0.0075, eps);
    EXPECT_NEAR(r["network"]["rmse"].get<double>(), 0.0866025, eps);
    EXPECT_NEAR(r["network"]["mae"].get<double>(), 0.25 / 3, eps);
    EXPECT_NEAR(r["network"]["maxAbsError"].get<double>(), 0.1, eps);
    // 0.0075 divided by the variance 0.02 / 3. The margin is wider than eps because dividing by so
    // small a variance magnifies the rounding of the values read as floats.
    EXPECT_NEAR(r["network"]["nmse"].get<double>(), 1.125, 1e-4);
    EXPECT_NEAR(r["networkFrom2"]["mse"].get<double>(), 0.01, eps);
    EXPECT_NEAR(r["networkFrom2"]["nmse"].get<double>(), 1.0, 1e-4);
    // Persistence takes the previous observed value as its forecast, so the first value has none
    // and two remain. The networkFrom2 figures cover these same two values, which makes the pair
    // comparable.
    EXPECT_EQ(r["persistence"]["count"], 2);
    EXPECT_NEAR(r["persistence"]["mse"].get<double>(), 0.025, eps);
    EXPECT_NEAR(r["persistence"]["mae"].get<double>(), 0.15, eps);
    EXPECT_NEAR(r["persistence"]["maxAbsError"].get<double>(), 0.2, eps);
    EXPECT_NEAR(r["persistence"]["nmse"].get<double>(), 2.5, 1e-4);
    // In the series' units of 0..10 every error is 12.5 times larger
    // (10 / 0.8), the MSE 156.25 times; NMSE stays.
    ASSERT_FALSE(r["original"].is_null());
    // The --scale 0,10 in each case undoes the mapping to 0.1..0.9. Errors grow by 12.5 and
    // squares by 12.5 * 12.5 = 156.25, while NMSE divides one squared quantity by another and so
    // keeps its value.
    EXPECT_NEAR(r["original"]["rows"][0]["forecast"].get<double>(), 5.625, 1e-5);  // (0.55 - 0.1) * 12.5
    EXPECT_NEAR(r["original"]["network"]["mse"].get<double>(), 0.0075 * 156.25, 1e-4);
    EXPECT_NEAR(r["original"]["persistence"]["nmse"].get<double>(), 2.5, 1e-4);
}

// In the first layout the trailing "0.4 " is a partial record without an output and must not count
// as a forecast. In the second, three forecasts come from only two steps.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CliCompare,
    ::testing::Values(CompareCase{"PropagationResult",
                                  {{"r.erg",
                                    "2 1\n0.1 0.2          0.550000 \n0.2 0.3          0.500000 \n"
                                    "0.3 0.4          0.500000 \n0.4 "}},
                                  {"--result", "@dir/r.erg", "--scale", "0,10"}},
                      // The origin's own forecast (the last input of step 1) goes with
                      // observed value 1, step k's output with value k + 1.
                      CompareCase{"ForecastResult",
                                  {{"f.erg",
                                    "2 1\n0.9 0.55 \n0.5 \n##########################\n0.55 0.5 \n0.5 \n"
                                    "##########################\n"}},
                                  {"--result", "@dir/f.erg", "--scale", "0,10"}},
                      CompareCase{"VirtualFiles",
                                  {{"virt/virt1a.erg", "2 1\n0.1 0.2          0.550000 "},
                                   {"virt/virt2a.erg", "2 1\n0.2 0.3          0.500000 "},
                                   {"virt/virt3a.erg", "2 1\n0.3 0.4          0.500000 "},
                                   {"virt/virt5a.erg", "2 1\n0.3 0.4          0.900000 "}},  // after a gap: not read
                                  {"--virtual-dir", "@dir/virt", "--scale", "0,10"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliCompare, PrintsATableForAPerson) {
    TempDir dir;
    dir.write("real.dat", "0.5 0.6\n");
    // Three forecasts against two observed values, the reverse of the surplus in the cases above.
    // One input per record is enough, since a comparison uses only the outputs of this layout.
    dir.write("r.erg", "1 1\n0.1          0.550000 \n0.2          0.500000 \n0.3          0.700000 \n");
    const CliRun run = runCli({"compare", "--real", dir.file("real.dat"), "--result", dir.file("r.erg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The columns are k, forecast, observed and error, in fixed widths; the check includes the
    // blanks and the line feed, so a change of the layout fails here.
    EXPECT_TRUE(says(run.out, "    1     0.550000     0.500000     0.050000\n")) << run.out;
    EXPECT_TRUE(says(run.out, "    2     0.500000     0.600000    -0.100000\n")) << run.out;
    // With two compared values persistence covers k = 2 alone, and the range is still printed with
    // both ends.
    EXPECT_TRUE(says(run.out, "persistence  k = 2..2:")) << run.out;
    EXPECT_EQ(run.err, "compared 2 values; 1 forecasts without an observed value were left over\n");
}

}  // namespace
}  // namespace quarvel::test
