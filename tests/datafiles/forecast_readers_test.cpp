// The readers of the files that hold forecasts: result files in both
// layouts and virtual result files, read line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "datafiles/propagation.h"
#include "datafiles/text_lines.h"
#include "datafiles/virtual_forecast.h"
#include "tests/support/temp_dir.h"

namespace quarvel {
namespace {

using test::TempDir;

// The line that closes each step of a forecast. The whole mark is needed: the StepWithoutItsMark
// case below ends a step with a single "#" and is refused.
const std::string kSteps = "##########################\n";

// A stream that never ends: `fill` over and over, as /dev/zero or a
// stuck pipe would give it.
class EndlessStream : public std::streambuf {
public:
    explicit EndlessStream(char fill) : block_(4096, fill) {}
    // Counts whole blocks handed to the stream, not characters consumed, so it can be ahead of the
    // reader by up to one block of 4096.
    std::size_t bytesGiven() const { return given_; }

protected:
    // Called when the get area is used up. It offers the same block again and returns its first
    // character without consuming it, as streambuf requires. to_int_type keeps a fill character
    // from being mistaken for the end of the stream.
    int_type underflow() override {
        setg(block_.data(), block_.data(), block_.data() + block_.size());
        given_ += block_.size();
        // Far beyond the line limit: a reader that got here collects the
        // whole stream.
        return given_ > (std::size_t(64) << 20) ? traits_type::eof() : traits_type::to_int_type(block_[0]);
    }

private:
    std::string block_;
    std::size_t given_ = 0;
};

// next() returns false at the end of the text and also when a line is refused, so the status is
// checked after the loop to tell the two apart.
std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    LineReader reader(in, "t.txt");
    std::vector<std::string> lines;
    for (std::string line; reader.next(line);) {
        lines.push_back(line);
    }
    EXPECT_TRUE(reader.status().ok());
    return lines;
}

// A text with n line feeds has n + 1 lines, so an empty text is one empty line and "a\n" has an
// empty second one. A carriage return is dropped just before a line feed and kept elsewhere, as in
// "b\rc".
TEST(LineReader, EveryLineFeedEndsALineAndBeginsTheNext) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(linesOf(""), Lines{""});
    EXPECT_EQ(linesOf("a"), Lines{"a"});
    EXPECT_EQ(linesOf("a\n"), (Lines{"a", ""}));
    EXPECT_EQ(linesOf("a\r\n\nb\rc"), (Lines{"a", "", "b\rc"}));
}

TEST(LineReader, RefusesALineBeyondOneMebibyteWithoutReadingOn) {
    // The limit must hold whatever the line is made of, so a word, NUL bytes and blanks are each
    // tried.
    for (const char fill : {'x', '\0', ' '}) {
        EndlessStream endless(fill);
        std::istream in(&endless);
        LineReader reader(in, "zero");
        std::string line;
        ASSERT_FALSE(reader.next(line));
        ASSERT_FALSE(reader.status().ok());
        EXPECT_EQ(describe(reader.status().error()),
                  "zero: line 1: is longer than 1 MiB (1048576 characters); no line of such a file is that long");
        // To see that a line is too long takes 1048577 characters, or 257 blocks of 4096, which is
        // 1052672 bytes. The bound of 2 MiB leaves room for buffering but catches a reader that
        // goes on.
        EXPECT_LT(endless.bytesGiven(), std::size_t(2) << 20);
        // The refusal is final: the stream could give more, but the reader does not go on in the
        // middle of the line.
        EXPECT_FALSE(reader.next(line));
    }
    // A line of exactly the limit is taken.
    std::istringstream in(std::string(kMaxLineLength, '7') + "\n8");
    LineReader reader(in, "t.txt");
    std::string line;
    EXPECT_TRUE(reader.next(line));
    EXPECT_EQ(line.size(), kMaxLineLength);
    // The line feed does not count towards the limit, and reading goes on normally after a line of
    // full length.
    EXPECT_TRUE(reader.next(line));
    EXPECT_EQ(line, "8");
}

// Uses EXPECT because ASSERT needs a function that returns void. A refused text therefore records
// its message and still returns a vector.
std::vector<float> forecastsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<float> forecasts;
    const Status s = parseResultForecasts(in, "r.erg", forecasts);
    EXPECT_TRUE(s.ok()) << describe(s.error());
    return forecasts;
}

// A record holds inputs and then outputs on one line. With the header "2 1" three values are due,
// of which the third is kept, so two full records give 0.5 and 0.25, and the lone 0.5 at the end
// gives nothing.
TEST(ResultForecasts, AreTheOutputsOfEachCompleteRecord) {
    // As runPropagation writes them: header without a line feed, a partial
    // last record echoed without outputs.
    EXPECT_EQ(forecastsOf("2 1\n0.1 0.2          0.5 \n0.3 0.4          0.25 \n0.5 "),
              (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(forecastsOf("1 2\n0.1          0.5 0.75 \n"), (std::vector<float>{0.5f, 0.75f}));
    // A header without records is a valid file with no forecasts, not an error.
    EXPECT_EQ(forecastsOf("1 1\n"), std::vector<float>{});
    EXPECT_EQ(forecastsOf("0 1\n          0.5 \n"), std::vector<float>{0.5f});  // a network of no inputs
}

// The inputs of later steps are not taken again: the second step begins with "0.7 0.5", both
// already known, and adds just its output 0.25.
TEST(ResultForecasts, OfAForecastBeginWithTheOriginsOwnForecast) {
    // Step 1's inputs end with the origin's forecast 0.7; then each step's
    // outputs.
    EXPECT_EQ(forecastsOf("2 1\n0.9 0.7 \n0.5 \n" + kSteps + "0.7 0.5 \n0.25 \n" + kSteps),
              (std::vector<float>{0.7f, 0.5f, 0.25f}));
    // With two outputs the origin's forecast is the last two of the three inputs, 0.2 and 0.3,
    // followed by the outputs 0.4 and 0.5.
    EXPECT_EQ(forecastsOf("3 2\n0.1 0.2 0.3 \n0.4 0.5 \n" + kSteps), (std::vector<float>{0.2f, 0.3f, 0.4f, 0.5f}));
}

struct BadResult {
    const char* name;
    std::string text;
    const char* says;  // the whole message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadResult. It prints the short name, where one of the texts is longer than 1 MiB.
void PrintTo(const BadResult& c, std::ostream* os) {
    *os << c.name;
}

class ResultForecastsRefuse : public ::testing::TestWithParam<BadResult> {};

TEST_P(ResultForecastsRefuse, NamingTheFileAndLine) {
    std::istringstream in(GetParam().text);
    // The old value must survive a refusal, including one that comes after good lines have been
    // read.
    std::vector<float> forecasts{9.0f};
    const Status s = parseResultForecasts(in, "r.erg", forecasts);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(describe(s.error()), GetParam().says);
    EXPECT_EQ(forecasts, std::vector<float>{9.0f});
}

// Shared by the cases whose first line does not give two numbers: words, a single number, or
// nothing. Two numbers with an unusable value get a message about that count instead.
const char* const kNotCounts = "r.erg: is not a result file: it does not begin with its counts of inputs and outputs";

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultForecastsRefuse,
    ::testing::Values(
        // More outputs than inputs: the origin's forecast would be copied
        // from before the inputs.
        BadResult{"ForecastOfMoreOutputsThanInputs", "1 3\n0.5 \n0.1 0.2 0.3 \n" + kSteps,
                  "r.erg: line 1: the header gives 3 outputs for 1 input; a forecast takes its outputs as its next "
                  "inputs, so it has no more outputs than inputs"},
        BadResult{"ForecastWithoutInputs", "0 2\n\n0.1 0.2 \n" + kSteps,
                  "r.erg: line 1: the header gives 2 outputs for 0 inputs; a forecast takes its outputs as its next "
                  "inputs, so it has no more outputs than inputs"},
        // Counts that no network writes.
        BadResult{"CountBeyondAnInt", "1e30 1\n",
                  "r.erg: line 1: the count of inputs '1e30' is not a whole number from 0 to 2147483646"},
        BadResult{"CountNan", "nan 1\n",
                  "r.erg: line 1: the count of inputs 'nan' is not a whole number from 0 to 2147483646"},
        BadResult{"CountInfinite", "1 inf\n",
                  "r.erg: line 1: the count of outputs 'inf' is not a whole number from 1 to 2147483647"},
        BadResult{"CountNotWhole", "2 0.5\n",
                  "r.erg: line 1: the count of outputs '0.5' is not a whole number from 1 to 2147483647"},
        BadResult{"InputsWithoutRoomForTheBias", "2147483647 1\n",
                  "r.erg: line 1: the count of inputs '2147483647' is not a whole number from 0 to 2147483646"},
        BadResult{"NegativeInputs", "-1 1\n",
                  "r.erg: line 1: the count of inputs '-1' is not a whole number from 0 to 2147483646"},
        BadResult{"NoOutputs", "1 0\n",
                  "r.erg: line 1: the count of outputs '0' is not a whole number from 1 to 2147483647"},
        BadResult{"HeaderOfWords", "earlier result\n", kNotCounts}, BadResult{"HeaderOfOneNumber", "2\n", kNotCounts},
        BadResult{"Empty", "", kNotCounts},
        // Lines that do not fit the layout.
        BadResult{"ShortRecordBeforeTheLast", "1 1\n0.1 \n0.2 0.5 \n", "r.erg: line 2: holds 1 values, 2 are due"},
        BadResult{"LongRecord", "1 1\n0.1 0.2 0.3 \n", "r.erg: line 2: holds 3 values, 2 are due"},
        BadResult{"WordInARecord", "1 1\n0.1 #NAN \n", "r.erg: line 2: value 2 is not a number"},
        BadResult{"NonFiniteForecast", "1 1\n0.1 1e999 \n", "r.erg: line 2: value 2 is not a finite number"},
        BadResult{"StepOfOtherOutputs", "2 1\n0.1 0.2 \n0.5 0.6 \n" + kSteps,
                  "r.erg: line 3: holds 2 values, 1 are due"},
        BadResult{"StepWithoutItsMark", "2 1\n0.1 0.2 \n0.5 \n" + kSteps + "0.2 0.5 \n0.6 \n#\n",
                  "r.erg: line 7: is not the line that ends a forecast step"},
        BadResult{"HalfAStepAtTheEnd", "2 1\n0.1 0.2 \n0.5 \n" + kSteps + "0.2 0.5 \n",
                  "r.erg: line 5: is not part of a forecast step"},
        BadResult{"LineBeyondOneMebibyte", "1 1\n0.1 0.5 \n" + std::string(kMaxLineLength + 1, ' '),
                  "r.erg: line 3: is longer than 1 MiB (1048576 characters); no line of such a file is that long"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultForecasts, ReadTheNamedFileOrSayItCannotBeOpened) {
    TempDir dir;
    std::vector<float> forecasts;
    ASSERT_TRUE(readResultForecasts(dir.write("r.erg", "1 1\n0.1          0.5 \n"), forecasts).ok());
    EXPECT_EQ(forecasts, std::vector<float>{0.5f});
    const Status s = readResultForecasts(dir.file("none.erg"), forecasts);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotOpen);
    EXPECT_EQ(s.error().file, dir.file("none.erg"));
}

TEST(VirtualForecasts, AreTheOutputsOfEachFileUpToTheFirstMissingNumber) {
    TempDir dir;
    // These files end without a line feed. One at the end would count as a third, empty line,
    // which the first case of the next test shows to be refused.
    dir.write("virt1a.erg", "2 1\n0.1 0.2          0.5 ");
    // Each file has its own header, so the counts may differ: this one adds two forecasts where
    // the first added one.
    dir.write("virt2a.erg", "1 2\n0.3          0.25 0.75 ");
    dir.write("virt4a.erg", "1 1\n0.3          0.9 ");  // after a gap: not read
    std::vector<float> forecasts;
    int files = 0;
    ASSERT_TRUE(readVirtualForecasts(dir.path().string(), forecasts, files).ok());
    EXPECT_EQ(forecasts, (std::vector<float>{0.5f, 0.25f, 0.75f}));
    // The count covers the files read, 1 and 2, and not the one behind the gap.
    EXPECT_EQ(files, 2);
}

TEST(VirtualForecasts, RefuseAFileThatDoesNotFitNamingIt) {
    struct Case {
        std::string text;
        const char* says;
    };
    for (const Case& c : {
             Case{"1 1\n0.1          0.5 \n", "is not a virtual result file: it holds 3 lines, 2 are due"},
             Case{"1 1", "is not a virtual result file: it holds 1 lines, 2 are due"},
             Case{"1 1\n0.1 ", "line 2: holds 1 values, 2 are due"},
             Case{"1 1\n0.1 nan ", "line 2: value 2 is not a finite number"},
             Case{"1e30 1\n0.1 0.5 ", "line 1: the count of inputs '1e30' is not a whole number from 0 to 2147483646"},
             Case{"nan 1\n0.1 0.5 ", "line 1: the count of inputs 'nan' is not a whole number from 0 to 2147483646"},
             Case{"1 1\n0.1" + std::string(kMaxLineLength, ' ') + "0.5 ",
                  "line 2: is longer than 1 MiB (1048576 characters); no line of such a file is that long"},
         }) {
        // Cut to 40 characters because one of the texts is longer than 1 MiB.
        SCOPED_TRACE(c.text.substr(0, 40));
        TempDir dir;
        // A good first file makes the refusal come after a forecast has been read. That 0.5 must
        // not reach the caller, whose vector and count stay at 9.0 and 7.
        const std::string first = dir.write("virt1a.erg", "1 1\n0.1          0.5 ");
        const std::string bad = dir.write("virt2a.erg", c.text);
        std::vector<float> forecasts{9.0f};
        int files = 7;
        const Status s = readVirtualForecasts(dir.path().string(), forecasts, files);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(describe(s.error()), bad + ": " + c.says);
        EXPECT_EQ(forecasts, std::vector<float>{9.0f});
        EXPECT_EQ(files, 7);
    }
    // A missing number ends the series only after at least one file. With no first file there is
    // nothing to read, and the error names virt1a.erg.
    TempDir empty;
    std::vector<float> forecasts;
    int files = 0;
    const Status s = readVirtualForecasts(empty.path().string(), forecasts, files);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotOpen);
    EXPECT_EQ(s.error().file, empty.file("virt1a.erg"));
}

}  // namespace
}  // namespace quarvel
