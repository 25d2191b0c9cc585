/*
 * Writes networks to a small text format and reads them back, checking the exact bytes, the
 * weights bit for bit and the wording of the refusals. A hand-written file of six weights serves
 * as the reference: it is compared with what is saved, re-spaced, cut short and fed through a
 * stream. The failure tests fill the state or the output arguments first, run one load or parse,
 * and compare afterwards, so a partly applied read shows up. Values are numbered across the whole
 * file, from the learning rate as value 1, and the expected messages depend on that count.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/resource.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/structure_file.h"
#include "engine/create_network.h"
#include "engine/forward_pass.h"
#include "tests/datafiles/small_tmpfs.h"
#include "tests/engine/test_networks.h"
#include "tests/support/temp_dir.h"

namespace quarvel {
namespace {

using test::imageOf;
using test::networkWithWeights;
using test::readFile;
using test::TempDir;
using test::weightBits;

std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits;
    for (float v : values) {
        bits.push_back(std::bit_cast<std::uint32_t>(v));
    }
    return bits;
}

// The search goes on behind the inserted text. With "\n" replaced by "\r\n" it would otherwise
// find the "\n" it has just put in and never end. For the same reason `from` must not be empty,
// since an empty string is found at every position.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Sizes 2, 2, 1 and learning rate 0.5, written byte by byte: "N%f %d\n", each
// size with "%d ", then per matrix an empty line and its rows with "%11.6f ".
// 0.5 fills 8 of the 11 characters, -0.25 9, 1234.5 all 11; -1234.5 and
// 10000 need 12 and widen the field.
const std::vector<float> kTinyWeights = {0.5f, -0.25f, 1234.5f, -1234.5f, 10000.0f, 0.125f};
// Sizes 2, 2, 1 give 2 x 2 + 1 x 2 = 6 weights, stored row by row in the order of kTinyWeights.
// These values are exact both in binary and in six decimals, so the text reads back to the same
// bits. The first 19 bytes are the two header lines.
const std::string kTinyFile =
    "N0.500000 3\n"
    "2 2 1 \n"
    "\n"
    "   0.500000   -0.250000 \n"
    "1234.500000 -1234.500000 \n"
    "\n"
    "10000.000000    0.125000 \n";

// Checks the formatter and the saver against the same text, so a difference between the two
// assertions points at the file writing and not at the layout.
TEST(StructureFile, WritesTheLayoutByteForByte) {
    TempDir dir;
    AppState state;
    state.network = networkWithWeights({2, 2, 1}, kTinyWeights);
    state.learning.learnRate = 0.5f;
    state.files.structureFileName = dir.file("tiny.str");
    EXPECT_EQ(formatStructureFile(state.network, 0.5f), kTinyFile);
    ASSERT_TRUE(saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load()).ok());
    EXPECT_EQ(readFile(state.files.structureFileName), kTinyFile);
}

// The markers are right-aligned in the same 11 characters as numbers: 7 blanks before #NAN and
// #INF, 6 before -#INF, then the separating blank. Such a file can be written but not opened
// again, as the case MarkerOfANaNWeight shows.
TEST(StructureFile, WritesWeightsThatAreNotFiniteAsMarkers) {
    const float inf = std::numeric_limits<float>::infinity();
    const Network net = networkWithWeights({3, 1}, {std::numeric_limits<float>::quiet_NaN(), inf, -inf});
    // A learning rate below 0.0000005 is stored as 0.000000.
    EXPECT_EQ(formatStructureFile(net, 0.0000004f),
              "N0.000000 2\n"
              "3 1 \n"
              "\n"
              "       #NAN        #INF       -#INF \n");
}

// Saves a drawn network with two hidden layers and opens it in a second, fresh AppState, so that
// nothing of the result can stem from the first one.
TEST(StructureFile, RoundTripKeepsTheShapeAndEveryWeightToSixDecimals) {
    TempDir dir;
    AppState saved;
    // The entries count real inputs, the network counts units: 3 inputs become an input layer of 4
    // with the bias unit, which gives the sizes 4, 6, 3, 2 expected below.
    saved.entries.layerCountEntry = 4;
    saved.entries.inputCountEntry = 3;
    saved.entries.outputCountEntry = 2;
    saved.entries.hiddenSizes[0] = 6;
    saved.entries.hiddenSizes[1] = 3;
    saved.entries.randomSeed = 1234;
    saved.learning.enteredLearnRate = 0.3f;
    ASSERT_TRUE(createNetwork(saved.entries, saved.network, saved.learning, saved.results).ok());
    // A weight far outside the drawn range, which widens its field.
    saved.network.weights[1].at(2, 4) = -1234.5f;
    saved.files.structureFileName = dir.file("net.str");
    ASSERT_TRUE(saveStructureFile(saved.files.structureFileName, saved.network, saved.learning.learnRate.load()).ok());

    AppState opened;
    opened.files.structureFileName = saved.files.structureFileName;
    ASSERT_TRUE(
        loadStructureFile(opened.files.structureFileName, opened.network, opened.learning, opened.results).ok());
    const Network& a = saved.network;
    const Network& b = opened.network;
    // The file stores the layer sizes as the network holds them, so the input layer comes back as
    // 4 and no bias unit is added a second time.
    EXPECT_EQ(b.layerCount, 4);
    EXPECT_EQ(b.layerSizes, (std::vector<std::int32_t>{4, 6, 3, 2}));
    // Each weight comes back as printf's six decimals read by strtof.
    const auto sixDecimals = [](float v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", double(v));
        return std::strtof(text, nullptr);
    };
    // The matrix count and, in the loop, the rows and columns are fatal checks, because the
    // element loop indexes both networks by the sizes of the saved one.
    ASSERT_EQ(b.weights.size(), a.weights.size());
    for (std::size_t l = 0; l < a.weights.size(); ++l) {
        ASSERT_EQ(b.weights[l].rows, a.weights[l].rows);
        ASSERT_EQ(b.weights[l].cols, a.weights[l].cols);
        for (std::size_t e = 0; e < a.weights[l].block.size(); ++e) {
            const float expected = sixDecimals(a.weights[l].block.data()[e]);
            // Comparing bits also covers the sign of a weight that rounds to zero: -0.0000001 is
            // written as -0.000000 and must come back as -0.0, which == would not tell from 0.0.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(b.weights[l].block.data()[e]),
                      std::bit_cast<std::uint32_t>(expected))
                << "matrix " << l << ", element " << e;
        }
    }
    // -1234.5 has one decimal, so six decimals lose nothing and the saved value itself is
    // expected, not a rounded one.
    EXPECT_EQ(b.weights[1].at(2, 4), -1234.5f);
    EXPECT_EQ(opened.learning.learnRate.load(), 0.3f);
    // The network opened is complete: unit functions are in place.
    Network& usable = opened.network;
    // Sets just the bias unit of the input layer. That forwardPass then puts 1.0 into unit 0 of
    // the hidden layer but the logistic value into unit 0 of the output layer shows that the
    // loader has told hidden and output layers apart.
    usable.outputs[0][0] = 1.0f;
    forwardPass(usable);
    EXPECT_EQ(usable.outputs[1][0], 1.0f);
    EXPECT_EQ(usable.outputs[3][0], logistic(usable.netInputs[3][0]));
}

// The layouts cover line ends of two bytes, a single line without a final line feed, tabs, a blank
// after the N, plus signs and exponents. 1.2345e3 and 1234.500000 must give the same bits.
TEST(StructureFile, AnyWhitespaceAfterTheLetterNReadsAlike) {
    const std::string layouts[] = {
        kTinyFile,
        replaceAll(kTinyFile, "\n", "\r\n"),
        "N0.500000 3 2 2 1 0.5 -0.25 1234.5 -1234.5 10000 0.125",
        "N0.5\t3\n\n2\t2\t1\n\n\n0.5\t-0.25\n1234.5\n-1234.5\n\t10000 0.125\n\n",
        "N 0.5e0 3\n+2 2 1 5e-1 -2.5e-1 1.2345e3 -1234.5 1e4 0.125",
        // Values after the last weight are not read.
        kTinyFile + "\n1 2 3 and words\n",
    };
    // The network and the rate start afresh for each layout, so a parse that left one of them
    // unset could not pass on the values of the layout before.
    for (const std::string& text : layouts) {
        Network net;
        float rate = 0.0f;
        const Status s = parseStructureFile(text, "layout.str", net, rate);
        ASSERT_TRUE(s.ok()) << describe(s.error()) << "\n" << text;
        EXPECT_EQ(rate, 0.5f) << text;
        EXPECT_EQ(net.layerSizes, (std::vector<std::int32_t>{2, 2, 1})) << text;
        EXPECT_EQ(weightBits(net), bitsOf(kTinyWeights)) << text;
    }
}

// Sizes 3 and 2 give 2 rows of 3, one row per output unit. Reading 1 to 6 row by row puts 3 at (0,
// 2) and 4 at (1, 0); filling by columns would put other values there.
TEST(StructureFile, ATwoLayerNetworkHasOneMatrixOfOutputRowsAndInputColumns) {
    Network net;
    float rate = 0.0f;
    ASSERT_TRUE(parseStructureFile("N0.250000 2\n3 2 \n\n 1 2 3 \n 4 5 6 \n", "two.str", net, rate).ok());
    ASSERT_EQ(net.weights.size(), 1u);
    EXPECT_EQ(net.weights[0].rows, 2);
    EXPECT_EQ(net.weights[0].cols, 3);
    EXPECT_EQ(net.weights[0].at(0, 2), 3.0f);
    EXPECT_EQ(net.weights[0].at(1, 0), 4.0f);
    EXPECT_EQ(rate, 0.25f);
}

// One malformed file with the error expected for it. The text is held as a string because one case
// builds ten million digits at run time.
struct BadFile {
    // Also becomes the name of the test instance, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* name;
    std::string text;
    ErrorKind kind;
    // In the table this is 254 for a file that does not start as a structure file, 255 for a lack
    // of memory and 1 for the other refusals.
    int exitStatus;
    std::string message;  // what describe() says after "<file>: "
};

class StructureFileFailures : public ::testing::TestWithParam<BadFile> {};

// Loads a bad file over a complete state. The rate in memory is 0.75 while the files say 0.5 or
// something unusable, so a loader that stored the rate before it had checked the rest would be
// noticed.
TEST_P(StructureFileFailures, AreReportedAndLeaveTheStateAsItWas) {
    const BadFile& c = GetParam();
    TempDir dir;
    AppState state;
    state.network = networkWithWeights({2, 2, 1}, kTinyWeights);
    state.learning.learnRate = 0.75f;
    state.files.structureFileName = dir.write("bad.str", c.text);
    // Taken after the file name has been set, so that the load alone lies between the two images.
    const test::StateImage before = imageOf(state);

    const Status s = loadStructureFile(state.files.structureFileName, state.network, state.learning, state.results);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, c.kind);
    EXPECT_EQ(s.error().exitStatus, c.exitStatus);
    EXPECT_EQ(s.error().file, state.files.structureFileName);
    const std::string said = describe(s.error());
    // The 2 covers the colon and the blank after the file name.
    EXPECT_EQ(said.substr(0, state.files.structureFileName.size() + 2), state.files.structureFileName + ": ") << said;
    // Looked up as a part of the message, so the table can give just the telling words, such as "1
    // layers" or "at least 1".
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_TRUE(imageOf(state) == before) << "the state changed";
}

// Values are counted as the reader splits them, not as blanks do. In "2.5 1" the size stops at the
// point, so 2 is value 3 and ".5" is the bad value 4; in "0,500000" the 0 is value 5 and the comma
// starts value 6. For the weight limit, the 7 bytes after the sizes in "\n\n 0.1\n" hold at most
// (7 + 1) / 2 = 4 values, since the last one needs no separator behind it. The case
// EndsInTheWeights passes that limit and fails later, at the missing value.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructureFileFailures,
    ::testing::Values(
        // The first byte must be the letter N.
        BadFile{"Empty", "", ErrorKind::NotAStructureFile, 254, "is empty"},
        BadFile{"LeadingEmptyLine", "\nN0.5 2\n1 1 \n\n   0.500000 \n", ErrorKind::NotAStructureFile, 254,
                "does not begin with \"N\""},
        BadFile{"LeadingBlank", " N0.5 2\n1 1 \n\n   0.500000 \n", ErrorKind::NotAStructureFile, 254,
                "does not begin with \"N\""},
        BadFile{"LowerCaseN", "n0.5 2\n1 1 \n\n   0.500000 \n", ErrorKind::NotAStructureFile, 254,
                "does not begin with \"N\""},
        // Early ends, wherever they fall.
        BadFile{"EndsAfterTheN", "N", ErrorKind::EndedEarly, 1, "ends early: value 1 (the learning rate) is missing"},
        BadFile{"EndsInTheSizes", "N0.5 3\n2 2", ErrorKind::EndedEarly, 1,
                "ends early: value 5 (a layer size) is missing"},
        BadFile{"EndsInTheWeights", "N0.5 2\n2 1 \n\n   0.500000 \n", ErrorKind::EndedEarly, 1,
                "ends early: value 6 (a weight) is missing"},
        // Non-numbers, named by value number (learning rate 1, layer count 2,
        // sizes from 3, then the weights) and line.
        BadFile{"WordAsLearningRate", "Nfast 2\n2 1 \n", ErrorKind::NotANumber, 1, "value 1 (line 1) is not a number"},
        BadFile{"WordAsSize", "N0.5 2\n2 x \n", ErrorKind::NotANumber, 1, "value 4 (line 2) is not a number"},
        BadFile{"DecimalSize", "N0.5 2\n2.5 1 \n\n 1 2 3 \n", ErrorKind::NotANumber, 1,
                "value 4 (line 2) is not a number"},
        BadFile{"WordAsWeight", "N0.5 2\n2 1 \n\n   0.500000 abc\n", ErrorKind::NotANumber, 1,
                "value 6 (line 4) is not a number"},
        BadFile{"MarkerOfANaNWeight", "N0.5 2\n2 1 \n\n       #NAN    1.000000 \n", ErrorKind::NotANumber, 1,
                "value 5 (line 4) is not a number"},
        BadFile{"PointAtTheEnd", "N0.5 2\n2 1 \n\n   0.500000 .\n", ErrorKind::NotANumber, 1,
                "value 6 (line 4) is not a number"},
        BadFile{"CommaInAWeight", "N0.5 2\n2 1 \n\n   0,500000 1 \n", ErrorKind::NotANumber, 1,
                "value 6 (line 4) is not a number"},
        // Numbers that are not finite are refused as words are; a token
        // over 4096 characters is a word.
        BadFile{"InfiniteWeight", "N0.5 2\n2 1 \n\n   0.500000 inf\n", ErrorKind::NotFinite, 1,
                "value 6 (line 4) is not a finite number (a weight)"},
        BadFile{"NaNWeight", "N0.5 2\n2 1 \n\n   nan 1\n", ErrorKind::NotFinite, 1,
                "value 5 (line 4) is not a finite number (a weight)"},
        BadFile{"WeightBeyondTheFloats", "N0.5 2\n2 1 \n\n   1e999 1\n", ErrorKind::NotFinite, 1,
                "value 5 (line 4) is not a finite number (a weight)"},
        BadFile{"InfiniteLearningRate", "N-inf 2\n2 1 \n\n 0.5 1\n", ErrorKind::NotFinite, 1,
                "value 1 (line 1) is not a finite number (the learning rate)"},
        BadFile{"TenMillionDigitWeight", "N0.5 2\n2 1 \n\n 0.5 1" + std::string(10'000'000, '0') + "\n",
                ErrorKind::NotANumber, 1, "value 6 (line 4) is not a number (a weight)"},
        // More weights declared than the rest of the file can hold (one
        // value per two bytes), refused before the network is allocated.
        BadFile{"DeclaresMoreWeightsThanItHolds", "N0.5 2\n1 100000000\n\n 0.1\n", ErrorKind::TooManyWeights, 1,
                "declares 100000000 weights, but the rest of the file holds at most 4 values"},
        BadFile{"DeclaresTheLargestLayers", "N0.5 2\n1 2147483647\n", ErrorKind::TooManyWeights, 1,
                "declares 2147483647 weights, but the rest of the file holds at most 1 value"},
        // Shapes that cannot be a network, refused before anything is allocated.
        BadFile{"OneLayer", "N0.5 1\n3 \n", ErrorKind::BadShape, 1, "1 layers"},
        BadFile{"NoLayers", "N0.5 0\n", ErrorKind::BadShape, 1, "0 layers"},
        BadFile{"NegativeLayerCount", "N0.5 -2\n", ErrorKind::BadShape, 1, "-2 layers"},
        BadFile{"SizeZero", "N0.5 2\n0 1 \n", ErrorKind::BadShape, 1, "at least 1"},
        BadFile{"NegativeSize", "N0.5 3\n2 -4 1 \n", ErrorKind::BadShape, 1, "at least 1"},
        // 2 * (2^31 - 1)^2 weights do not fit any memory.
        BadFile{"ElementCountOverflows", "N0.5 3\n2147483647 2147483647 2147483647 \n", ErrorKind::OutOfMemory, 255,
                "too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stream whose length is not known (a pipe) is read weight by weight into
// memory that grows with what was read: the header's 100 million weights
// (400 MB) are never allocated for a stream that ends after one.
TEST(StructureFile, AStreamOfUnknownLengthIsReadBeforeItsNetworkIsAllocated) {
    // ru_maxrss is the highest memory use of the process so far, in KiB on Linux. It does not fall
    // when memory is freed, so even a short-lived allocation is seen.
    const auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKiB();
    std::istringstream pipe("N0.5 2\n1 100000000\n\n 0.1\n");
    // Holds a network and a rate before the parse, to show at the end that a refused stream leaves
    // both output arguments as they were.
    Network net = networkWithWeights({2, 1}, {0.5f, -0.25f});
    float rate = 0.75f;
    // std::nullopt says that the length is unknown, so the check of declared weights against
    // remaining bytes cannot apply. The same text with a known length is refused as
    // TooManyWeights; here the end is found while reading, at value 6, after the rate, the count,
    // two sizes and one weight.
    const Status s = parseStructureFile(pipe, "pipe.str", net, rate, std::nullopt);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(describe(s.error()), "pipe.str: ends early: value 6 (a weight) is missing");
    // The limit is 64 MiB. The 100 million floats of the header would take 390625 KiB, about six
    // times as much.
    EXPECT_LT(peakKiB() - before, 64 * 1024) << "KiB more at the peak";
    EXPECT_EQ(weightBits(net), bitsOf({0.5f, -0.25f}));
    EXPECT_EQ(rate, 0.75f);

    // The stream path must also accept a complete file, and replace the 2-1 network that the
    // refused stream left in place.
    std::istringstream whole(kTinyFile);
    ASSERT_TRUE(parseStructureFile(whole, "pipe.str", net, rate, std::nullopt).ok());
    EXPECT_EQ(weightBits(net), bitsOf(kTinyWeights));
}

// A structure file cut at any byte is either still a whole network (cut in
// its last weight, which then reads shorter) or refused with a message.
TEST(StructureFile, CutAtEveryByteGivesTheNetworkOrARefusal) {
    // Starts with the empty text and stops one byte short of the whole file, so each round has
    // lost at least the final line feed.
    for (std::size_t cut = 0; cut < kTinyFile.size(); ++cut) {
        const std::string text = kTinyFile.substr(0, cut);
        std::istringstream pipe(text);
        Network fromText;
        Network fromPipe;
        float rate = 0.0f;
        // The same bytes go through both overloads, once with a known and once with an unknown
        // length. They may refuse for different reasons: cut after the sizes, the text declares
        // more weights than it can hold, while the stream ends early. Hence the kinds are not
        // compared with each other, just whether both succeed.
        const Status read[] = {parseStructureFile(text, "cut.str", fromText, rate),
                               parseStructureFile(pipe, "cut.str", fromPipe, rate, std::nullopt)};
        for (const Status& s : read) {
            if (s.ok()) {
                // The last weight begins at byte 88, so a cut of 89 or more is needed to leave a
                // digit of it. Cut at 91, the file ends in 0.1 and is still a whole network.
                EXPECT_GT(cut, kTinyFile.rfind("0.125")) << "cut at " << cut;
                continue;
            }
            const Error& e = s.error();
            EXPECT_TRUE(e.kind == ErrorKind::NotAStructureFile || e.kind == ErrorKind::EndedEarly ||
                        e.kind == ErrorKind::TooManyWeights || e.kind == ErrorKind::NotANumber)
                << "cut at " << cut << ": " << describe(e);
            // rfind with start 0 can match at the beginning alone, so this tests that the message
            // starts with the file name.
            EXPECT_EQ(describe(e).rfind("cut.str: ", 0), 0u) << describe(e);
        }
        EXPECT_EQ(read[0].ok(), read[1].ok()) << "cut at " << cut;
        if (read[0].ok()) {
            std::vector<std::uint32_t> bits = weightBits(fromText);
            EXPECT_EQ(bits, weightBits(fromPipe));
            ASSERT_EQ(bits.size(), kTinyWeights.size());
            // The last weight may have lost digits, so both sides drop it and the first five must
            // match exactly.
            bits.pop_back();
            EXPECT_EQ(bits, bitsOf({kTinyWeights.begin(), kTinyWeights.end() - 1}));
        }
    }
}

// The file is named but not created. The load must fail on opening it, before it touches the
// network already in the state.
TEST(StructureFile, AMissingFileIsReportedAndChangesNothing) {
    TempDir dir;
    AppState state;
    state.network = networkWithWeights({2, 1}, {0.5f, -0.25f});
    state.files.structureFileName = dir.file("none.str");
    const test::StateImage before = imageOf(state);
    const Status s = loadStructureFile(state.files.structureFileName, state.network, state.learning, state.results);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotOpen);
    EXPECT_EQ(s.error().file, state.files.structureFileName);
    EXPECT_TRUE(imageOf(state) == before);
}

// The refusal has to come before the file is created: not even an empty one may be left behind.
TEST(StructureFile, SavingWithoutANetworkIsRefused) {
    TempDir dir;
    AppState state;
    state.files.structureFileName = dir.file("empty.str");
    const Status s = saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load());
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::NotReady);
    EXPECT_EQ(s.error().file, state.files.structureFileName);
    EXPECT_FALSE(std::filesystem::exists(state.files.structureFileName));
}

// Saves a small network, then one too large for the disk, under the same name. The second save
// must not cost the first file, so writing straight over it would fail here.
TEST(StructureFile, AFailedSaveLeavesTheEarlierFileIntact) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "small");
    // Declared after dir and so destroyed before it: the tmpfs is unmounted by the time the
    // destructor of dir runs.
    test::SmallTmpfs disk(dir.file("small"), "16k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    AppState state;
    // Lies inside the mounted folder; anywhere else the size limit would not apply and the second
    // save would succeed.
    state.files.structureFileName = dir.file("small/net.str");
    state.network = networkWithWeights({2, 2, 1}, kTinyWeights);
    state.learning.learnRate = 0.5f;
    ASSERT_TRUE(saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load()).ok());
    // 50 x 50 weights of 12 characters each are 30000 bytes: more than the disk holds.
    state.network = networkWithWeights({50, 50}, std::vector<float>(2500, 0.25f));
    const Status s = saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load());
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotWrite);
    EXPECT_EQ(s.error().file, state.files.structureFileName);
    // The whole earlier text is expected, neither cut off nor mixed with rows of the larger
    // network.
    EXPECT_EQ(readFile(state.files.structureFileName), kTinyFile);
}

// In this locale printf writes and strtof expects a decimal comma. The object lives until the end
// of the test, so that both the save and the load run under it.
TEST(StructureFile, KeepsTheDecimalPointInAGermanLocale) {
    test::GermanLocale german;
    if (!german.active()) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    TempDir dir;
    AppState state;
    state.network = networkWithWeights({2, 2, 1}, kTinyWeights);
    state.learning.learnRate = 0.5f;
    state.files.structureFileName = dir.file("german.str");
    ASSERT_TRUE(saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load()).ok());
    EXPECT_EQ(readFile(state.files.structureFileName), kTinyFile);

    AppState opened;
    // A reader that followed the locale would stop after the 0 of "0.25" and take ".25" for the
    // layer count.
    opened.files.structureFileName = dir.write("point.str", "N0.25 2\n2 1 \n\n 0.75 -1.5 \n");
    ASSERT_TRUE(
        loadStructureFile(opened.files.structureFileName, opened.network, opened.learning, opened.results).ok());
    EXPECT_EQ(opened.learning.learnRate.load(), 0.25f);
    EXPECT_EQ(weightBits(opened.network), bitsOf({0.75f, -1.5f}));
}

}  // namespace
}  // namespace quarvel
