// quarvel-cli new and train, end to end: the files they write, their reports,
// and how they fail.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/engine/reference_network.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// The network of these tests: one input plus the bias unit, one output, no
// hidden layer; weights (bias, input). Everything below is worked out here
// from the rules of the format and of training, not by the program's code.
struct TinyNet {
    // Element 0 belongs to the bias unit and element 1 to the input. initialWeights draws them,
    // and structureText writes them, in this same order.
    float w[2];
};

// Unsigned arithmetic wraps modulo 2^32, which the generator relies on; with a signed type the
// overflow would be undefined.
std::uint32_t nextState(std::uint32_t s) {
    return s * 69069u + 5u;
}

// Initial weights for a seed: two draws per weight, sign then magnitude.
TinyNet initialWeights(std::int16_t seed) {
    // A negative seed is sign-extended, so -1 starts the generator at 4294967295 and not at 65535.
    std::uint32_t s = std::uint32_t(std::int32_t(seed));
    TinyNet net{};
    // Both weights draw from one running state, bias first, so visiting them in another order
    // would give different weights for the same seed.
    for (float& w : net.w) {
        s = nextState(s);
        // Only bits 16 to 30 of the state are used, which gives a number from 0 to 32767. With
        // seed 7 the first state is 483488, so r1 is 7, and the next draw gives r2 = 18032: the
        // bias weight becomes -18032/32767, about -0.5503.
        const int r1 = int((s >> 16) & 32767);
        s = nextState(s);
        const int r2 = int((s >> 16) & 32767);
        const double magnitude = r2 / 32767.0;
        // The lower half of r1 means minus. A zero magnitude stays positive, because a negative
        // zero would be printed as -0.000000 in the structure file.
        w = float(r1 < 16384 && r2 != 0 ? -magnitude : magnitude);
    }
    return net;
}

// One pattern of online back-propagation: forward, error, update.
void learn(TinyNet& net, float x, float target, float rate) {
    float sum = float(double(net.w[0]) * 1.0 + 0.0);
    sum = float(double(net.w[1]) * double(x) + double(sum));
    const float out = float(1.0 / (1.0 + std::exp(-double(sum))));
    // The error is output minus target, which is why the step is subtracted from the weights
    // further down: an output that is too low gives a negative step and raises the bias weight.
    const float error = float(double(out) - double(target));
    const float derivative = float((1.0 - double(out)) * double(out));
    const float delta = float(double(derivative) * double(error));
    // The step is fixed before either weight changes, so the update of the bias weight does not
    // influence that of the input weight.
    const double step = double(rate) * double(delta);
    net.w[0] = float(double(net.w[0]) - step * 1.0);
    net.w[1] = float(double(net.w[1]) - step * double(x));
}

// Formats one number as C's printf does. The largest float written with %f takes 39 digits, a
// point and six decimals, so a sign, the trailing space and the closing zero byte still fit into
// 64 bytes.
std::string printfC(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Builds the whole structure file for a byte-by-byte comparison, so the trailing spaces and the
// empty line matter. The 2 after the rate is the number of layers; in the line "2 1" the first
// size counts the bias unit along with the input.
std::string structureText(const TinyNet& net, float rate) {
    std::string text = "N";
    text += printfC("%f", rate);
    text += " 2\n2 1 \n\n";
    text += printfC("%11.6f ", net.w[0]);
    text += printfC("%11.6f ", net.w[1]);
    text += "\n";
    return text;
}

// Two patterns of one input and one target, 0.25 to 0.8 and 0.75 to 0.2. The space, the tab and
// the CR LF ending make each run also show that these separators are accepted.
const std::string kTrainingData = "0.25 0.8\n0.75\t0.2\r\n";

TEST(CliNewTrain, NewWritesTheNetworkOfOneTrainingCycle) {
    TempDir dir;
    const std::string training = dir.write("series.dat", kTrainingData);
    // --max-cycles 0: exactly one cycle over both patterns (tolerance 0 keeps
    // both out of tolerance).
    const CliRun run = runCli({"new",
                               "--training",
                               training,
                               "--observations",
                               "2",
                               "--inputs",
                               "1",
                               "--outputs",
                               "1",
                               "--seed",
                               "7",
                               "--learn-rate",
                               "0.5",
                               "--tolerance",
                               "0",
                               "--max-cycles",
                               "0",
                               "--save",
                               dir.file("net.str"),
                               "--json"});
    // The test has to stop here on failure, since parsing an output that is not JSON would throw
    // and hide the message on standard error.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The patterns are learned in the order of the file. Learning is online, so the second one
    // starts from the weights that the first one left, and swapping the two calls would give
    // another network.
    TinyNet expected = initialWeights(7);
    learn(expected, 0.25f, 0.8f, 0.5f);
    learn(expected, 0.75f, 0.2f, 0.5f);
    EXPECT_EQ(readFile(dir.file("net.str")), structureText(expected, 0.5f));

    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["cycles"], 1);
    EXPECT_EQ(report["converged"], false);
    EXPECT_EQ(report["saved"], dir.file("net.str"));
    EXPECT_EQ(report["maxError"], 0.0);  // reset for the cycle that never ran
    // Only the type is checked, as learn does not hand out the error of a pattern.
    EXPECT_TRUE(report["lastMaxError"].is_number());
    // Floats are written as the shortest text that reads back to them.
    EXPECT_NE(run.out.find("\"learnRate\":0.5"), std::string::npos) << run.out;
}

TEST(CliNewTrain, TrainContinuesFromTheSixDecimalsOfTheFile) {
    TempDir dir;
    const std::string training = dir.write("series.dat", kTrainingData);
    // These are the same six decimals as in the file below, so the expected training starts from
    // the floats that the program should get by reading them.
    TinyNet stored{{0.123456f, -0.654321f}};
    // The stored rate of 0.9 differs from the entered one on purpose: the saved file must show
    // 0.25, which proves that the option replaces the value of the file.
    const std::string structure = dir.write("in.str", "N0.900000 2\n2 1 \n\n   0.123456   -0.654321 \n");
    // --max-cycles -1: training stops after the very first pattern.
    const CliRun run =
        runCli({"train", "--structure", structure, "--training", training, "--observations", "2", "--learn-rate",
                "-0.25", "--tolerance", "0", "--max-cycles", "-1", "--save", dir.file("out.str")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    learn(stored, 0.25f, 0.8f, 0.25f);  // the entered -0.25 takes effect as 0.25
    EXPECT_EQ(readFile(dir.file("out.str")), structureText(stored, 0.25f));
    // The cycle was cut off after one of its two patterns, so it does not count as a cycle in the
    // report.
    EXPECT_NE(run.out.find("trained 0 cycles"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("network written to " + dir.file("out.str")), std::string::npos);
}

TEST(CliNewTrain, IntegerEntriesKeepTheirLow16Bits) {
    TempDir dir;
    const std::string training = dir.write("series.dat", kTrainingData);
    // 70000 observations is 4464 in 16 bits; the short file then names the count.
    const CliRun run =
        runCli({"new", "--training", training, "--observations", "70000", "--inputs", "1", "--outputs", "1", "--seed",
                "1", "--learn-rate", "0.5", "--tolerance", "0.1", "--save", dir.file("net.str")});
    EXPECT_EQ(run.exitStatus, 255);
    EXPECT_NE(run.err.find("4464 observations"), std::string::npos) << run.err;
}

// One failing command line and what it must lead to. The name also becomes the name of the
// generated test, so it has to be unique and made of letters, digits or underscores.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // "@dir/" expands to the test's folder
    // In the cases below, 255 stands for a training file that cannot be opened or used, 254 for a
    // structure file that does not begin with N, 2 for a command line that cannot be understood,
    // and 1 for the other failures.
    int exitStatus;
    const char* message;  // part of what standard error must say
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it, a failing case would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no state of its own: the body below runs once for each FailureCase, and each run makes its
// own folder and files.
class CliFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliFailures, ExitWithTheirStatusNameTheFileAndKeepTheEarlierOutput) {
    TempDir dir;
    dir.write("series.dat", kTrainingData);
    // Two observations of one input and one target need 4 values; this file has 3.
    dir.write("short.dat", "0.25 0.8 0.75\n");
    dir.write("word.dat", "0.25 0.8\n0.75 high\n");
    // The line feed in front of the N is the defect here: N has to be the very first character.
    dir.write("notnet.str", "\nN0.5 2\n2 1\n\n0 0\n");
    // Layer sizes 2 and 1 call for 2 weights, and only one follows.
    dir.write("cut.str", "N0.5 2\n2 1\n\n0.5\n");
    // Most cases name this file as the --save target, so finding its text unchanged at the end
    // shows that a failed run wrote nothing over it.
    dir.write("old.str", "earlier network\n");
    dir.write("inf.dat", "0.25 0.8\n0.75 inf\n");
    dir.write("nan.str", "N0.5 2\n2 1\n\nnan 0\n");
    // Sizes 1 and 100000000 declare 100000000 weights. Only seven characters follow the last size,
    // line feeds included, which is room for at most 4 one-digit values with a separator between
    // them.
    dir.write("big.str", "N0.5 2\n1 100000000\n\n 0.1\n");
    // Weights that cancel for the input 1 (see ARunWhoseWeightsStopBeingFinite...).
    dir.write("huge.str", "N0.5 2\n2 1\n\n3.4e38 -3.4e38\n");
    // With huge.str the sum is 3.4e38 - 3.4e38 = 0, so the output is 0.5 and, for target 0, the
    // delta is 0.125. At rate 3e38 the step is 3.75e37, which takes the input weight to -3.775e38,
    // beyond the range of a float, on the first pattern.
    dir.write("ones.dat", "1 0\n1 0\n");
    std::vector<std::string> args;
    // Taken by value, because the placeholder is replaced in the copy while the parameter stays as
    // it is. The cases are built before any temporary folder exists, so they cannot hold the real
    // path.
    for (std::string a : GetParam().args) {
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the argument begins with the five characters "@dir/".
        if (a.rfind("@dir/", 0) == 0) {
            a = dir.file(a.substr(5));
        }
        args.push_back(a);
    }
    const CliRun run = runCli(args);
    EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(readFile(dir.file("old.str")), "earlier network\n");
}

// Starts from a complete, valid command and applies changes given as name, value, name, value, so
// that a case spells out only what it gets wrong. An option already present gets the new value;
// one that is absent, such as --hidden, is appended.
std::vector<std::string> newArgs(std::vector<std::string> changes) {
    std::vector<std::string> args{"new",
                                  "--training",
                                  "@dir/series.dat",
                                  "--observations",
                                  "2",
                                  "--inputs",
                                  "1",
                                  "--outputs",
                                  "1",
                                  "--seed",
                                  "1",
                                  "--learn-rate",
                                  "0.5",
                                  "--tolerance",
                                  "0.1",
                                  "--save",
                                  "@dir/old.str"};
    // The bound needs a full pair, so a last name without a value would be ignored.
    for (std::size_t k = 0; k + 1 < changes.size(); k += 2) {
        bool replaced = false;
        // Begins at 1 to pass over the subcommand, and ends one early so that a value always
        // follows the name found.
        for (std::size_t a = 1; a + 1 < args.size(); ++a) {
            if (args[a] == changes[k]) {
                args[a + 1] = changes[k + 1];
                replaced = true;
            }
        }
        if (!replaced) {
            args.push_back(changes[k]);
            args.push_back(changes[k + 1]);
        }
    }
    return args;
}

// Works like newArgs, but a change whose option is not in this list is dropped without notice, so
// a new option has to be added here first. The default structure file is the unusable notnet.str;
// cases about anything else must give --structure.
std::vector<std::string> trainArgs(std::vector<std::string> changes) {
    std::vector<std::string> args{
        "train",        "--structure", "@dir/notnet.str", "--training", "@dir/series.dat", "--observations", "2",
        "--learn-rate", "0.5",         "--tolerance",     "0.1",        "--save",          "@dir/old.str"};
    for (std::size_t k = 0; k + 1 < changes.size(); k += 2) {
        for (std::size_t a = 1; a + 1 < args.size(); ++a) {
            if (args[a] == changes[k]) {
                args[a + 1] = changes[k + 1];
            }
        }
    }
    return args;
}

// The order inside a case is name, arguments, exit status, message. TooManyHiddenLayers lists 21
// hidden layers, which makes 23 with input and output, and 4294967296 is 2^32, the first integer
// that needs more than 32 bits. The function at the end takes the test names from the cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliFailures,
    ::testing::Values(
        FailureCase{"MissingTrainingFile", newArgs({"--training", "@dir/none.dat"}), 255, "none.dat: cannot be opened"},
        FailureCase{"ShortTrainingFile", newArgs({"--training", "@dir/short.dat"}), 255,
                    "short.dat: ends early: it holds 3 values, 4 are needed"},
        FailureCase{"WordInTrainingFile", newArgs({"--training", "@dir/word.dat"}), 255,
                    "word.dat: value 4 (line 2) is not a number"},
        FailureCase{"NoObservations", newArgs({"--observations", "0"}), 1, "at least 1 is needed"},
        FailureCase{"TooManyHiddenLayers", newArgs({"--hidden", "2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2"}), 1,
                    "2 to 22 layers, not 23"},
        FailureCase{"HiddenSizeBelowOne", newArgs({"--hidden", "3,0"}), 1, "at least 1"},
        FailureCase{"NotAnInteger", newArgs({"--seed", "1.5"}), 2, "is not an integer"},
        FailureCase{"IntegerBeyond32Bits", newArgs({"--seed", "4294967296"}), 2, "within 32 bits"},
        FailureCase{"DecimalComma", newArgs({"--learn-rate", "0,5"}), 2, "is not a decimal number"},
        FailureCase{"InfiniteReal", newArgs({"--tolerance", "1e999"}), 2, "finite"},
        // Finite as a double, beyond the largest float (about 3.4028e38).
        FailureCase{"ToleranceBeyondFloat", newArgs({"--tolerance", "1e39"}), 2,
                    "--tolerance: '1e39' is not a finite number within the range of a float"},
        FailureCase{"LearnRateBeyondFloat", newArgs({"--learn-rate", "3.5e38"}), 2,
                    "--learn-rate: '3.5e38' is not a finite number within the range of a float"},
        FailureCase{"MissingOption", std::vector<std::string>{"new", "--training", "x"}, 2, "required"},
        FailureCase{"UnknownCommand", std::vector<std::string>{"forget"}, 2, "subcommand"},
        FailureCase{"SaveIntoMissingFolder", newArgs({"--save", "@dir/no/such/folder/net.str"}), 1,
                    "net.str: cannot be written"},
        FailureCase{"StructureWithoutN", trainArgs({}), 254, "notnet.str: is not a structure file"},
        // The structure file is checked before the entries and the training file.
        FailureCase{"StructureBeforeEntries", trainArgs({"--observations", "0", "--training", "@dir/none"}), 254,
                    "notnet.str"},
        FailureCase{"StructureEndsEarly", trainArgs({"--structure", "@dir/cut.str"}), 1, "cut.str: ends early"},
        FailureCase{"MissingStructure", trainArgs({"--structure", "@dir/none.str"}), 1, "none.str: cannot be opened"},
        // Values that are not finite numbers are refused as words are; an
        // endless device at its first value, not after reading it into memory.
        FailureCase{"InfinityInTrainingFile", newArgs({"--training", "@dir/inf.dat"}), 255,
                    "inf.dat: value 4 (line 2) is not a finite number"},
        FailureCase{"EndlessTrainingDevice", newArgs({"--training", "/dev/zero"}), 255,
                    "/dev/zero: value 1 (line 1) is not a number"},
        FailureCase{"NaNWeightInStructure", trainArgs({"--structure", "@dir/nan.str"}), 1,
                    "nan.str: value 5 (line 4) is not a finite number (a weight)"},
        FailureCase{"StructureDeclaresMoreThanItHolds", trainArgs({"--structure", "@dir/big.str"}), 1,
                    "big.str: declares 100000000 weights, but the rest of the file holds at most 4 values"},
        // Nothing is saved from a training that diverged.
        FailureCase{"TrainingDiverges",
                    trainArgs({"--structure", "@dir/huge.str", "--training", "@dir/ones.dat", "--learn-rate", "3e38",
                               "--tolerance", "0"}),
                    1, "ones.dat: the training diverged: the weights are no longer finite numbers"}),
    [](const auto& info) { return std::string(info.param.name); });

// A structure file with `sizes` and weights of six decimals in [-1, 1].
std::string deepStructureText(const std::vector<std::int32_t>& sizes) {
    std::string text = "N0.500000 " + std::to_string(sizes.size()) + "\n";
    for (std::int32_t n : sizes) {
        text += std::to_string(n) + " ";
    }
    text += "\n";
    // Counts on across all layers, so the first 2001 weights all differ and a weight read into the
    // wrong place would show. The values begin -1.000, 0.916, 0.831.
    long k = 0;
    for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
        text += "\n";
        // One line for each unit of the next layer, holding one weight per unit of this layer. The
        // sizes include the bias units, so a hidden layer's bias unit has a line of its own as
        // well.
        for (std::int32_t i = 0; i < sizes[l + 1]; ++i) {
            for (std::int32_t j = 0; j < sizes[l]; ++j, ++k) {
                text += printfC("%11.6f ", double((k * 7919) % 2001 - 1000) / 1000.0);
            }
            text += "\n";
        }
    }
    return text;
}

// The network a structure file holds, read by the test on its own.
ReferenceNetwork referenceFrom(const std::string& text) {
    std::istringstream in(text.substr(1));  // after the "N"
    ReferenceNetwork net;
    double rate = 0;
    std::size_t layers = 0;
    in >> rate >> layers;
    net.sizes.resize(layers);
    for (std::int32_t& n : net.sizes) {
        in >> n;
    }
    for (std::size_t l = 0; l + 1 < layers; ++l) {
        net.weights.emplace_back(std::size_t(net.sizes[l + 1] * net.sizes[l]));
        for (float& w : net.weights.back()) {
            double v = 0;
            in >> v;
            w = float(v);
        }
    }
    // Notices a text that ends early or holds a word; anything left over after the last weight
    // goes unnoticed.
    EXPECT_FALSE(in.fail());
    return net;
}

TEST(CliNewTrain, ANetworkOf30LayersTrainsSavesOpensAgainAndPropagates) {
    // Only the entries of a new network stop at 22 layers; a structure file
    // may hold more. Here: input (1 and the bias unit), 28 hidden layers of 2
    // and the bias unit, 1 output.
    std::vector<std::int32_t> sizes{2};
    // 28 layers of 3 between the input layer and the output layer make the 30 layers of the title.
    sizes.insert(sizes.end(), 28, 3);
    sizes.push_back(1);
    TempDir dir;
    const std::string training = dir.write("series.dat", kTrainingData);
    const std::string before = deepStructureText(sizes);
    const std::string structure = dir.write("deep.str", before);
    const CliRun train =
        runCli({"train", "--structure", structure, "--training", training, "--observations", "2", "--learn-rate", "0.5",
                "--tolerance", "0", "--max-cycles", "20", "--save", dir.file("trained.str")});
    ASSERT_EQ(train.exitStatus, 0) << train.err;
    const std::string trained = readFile(dir.file("trained.str"));
    // The prefix is 14 characters long: the rate, the 30 layers and the first size must come back
    // as they were entered.
    ASSERT_EQ(trained.substr(0, 14), "N0.500000 30\n2");
    // Tells real training from a mere copy, since the header alone would be the same in both.
    EXPECT_NE(trained, before);

    const std::string data = dir.write("inputs.dat", "0.1 0.9 0.5\n");
    const CliRun propagate =
        runCli({"propagate", "--structure", dir.file("trained.str"), "--data", data, "--result", dir.file("deep.erg")});
    ASSERT_EQ(propagate.exitStatus, 0) << propagate.err;
    // The reference is read from the saved file and not from weights in memory, so both sides
    // start from the same six decimals.
    ReferenceNetwork reference = referenceFrom(trained);
    std::string expected = "1 1\n";
    for (float x : {0.1f, 0.9f, 0.5f}) {
        // Only the input itself is passed, although the first layer size is 2 with its bias unit.
        reference.forward({x});
        expected += printfC("%f ", x) + "         " + printfC("%f ", reference.out.back()[0]) + "\n";
    }
    EXPECT_EQ(readFile(dir.file("deep.erg")), expected);
}

TEST(CliNewTrain, HelpExitsWithZeroAndExplainsTheLabels) {
    // The required options are absent, yet --help must win: without it, a missing option ends with
    // status 2, as the case MissingOption shows.
    const CliRun run = runCli({"new", "--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("\"Error\""), std::string::npos);
    EXPECT_NE(run.out.find("\"Learningrate\""), std::string::npos);
    EXPECT_NE(run.out.find("counts the layer's bias unit"), std::string::npos);
}

// Repeats the run of NewWritesTheNetworkOfOneTrainingCycle with "--name=value" spelling, so the
// same seed, patterns and rate must give the same file.
TEST(CliNewTrain, OptionsMayBeGivenWithAnEqualsSign) {
    TempDir dir;
    const std::string training = dir.write("series.dat", kTrainingData);
    const CliRun run =
        runCli({"new", "--training=" + training, "--observations=2", "--inputs=1", "--outputs=1", "--seed=7",
                "--learn-rate=0.5", "--tolerance=0", "--max-cycles=0", "--save=" + dir.file("net.str")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    TinyNet expected = initialWeights(7);
    learn(expected, 0.25f, 0.8f, 0.5f);
    learn(expected, 0.75f, 0.2f, 0.5f);
    EXPECT_EQ(readFile(dir.file("net.str")), structureText(expected, 0.5f));
}

}  // namespace
}  // namespace quarvel::test
