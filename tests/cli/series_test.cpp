// What series computes, called directly: the values it reads, how it scales
// them, the windows it cuts, the files it writes and its report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/number_options.h"
#include "cli/series.h"
#include "cli/value_files.h"
#include "tests/support/temp_dir.h"

namespace quarvel::cli {
namespace {

using test::readFile;
using test::TempDir;

// Gives the empty string for success, so comparing with an expected message also fails when the
// call wrongly succeeds.
std::string failureOf(const Status& s) {
    return s.ok() ? "" : describe(s.error());
}

TEST(SeriesValues, AreEveryNumberOrOneColumnOfACsvFile) {
    // Spaces, line ends and the empty line all merely separate the values here.
    std::istringstream plain("1\n 2 3\r\n\n4");
    std::vector<float> values;
    ASSERT_TRUE(parseValues(plain, "s.txt", AtWord::IsRefused, values).ok());
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4}));

    // The header line is skipped, and so are blank lines; a CR before the
    // line feed belongs to no field.
    std::istringstream csv("year,value,note\n2000,0.5,a\n\n2001,1.5\r\n 2002 , 2.5 ,c\n");
    values.clear();
    // Columns are counted from 1. The row of 2001 has no third field, which does no harm as only
    // the second is asked for, and the spaces around 2.5 are ignored.
    ASSERT_TRUE(parseColumn(csv, "s.csv", 2, values).ok());
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.5f, 2.5f}));
}

// The same text is read both ways. The word is the fourth value, so the observed values keep the
// three before it and drop the 0.8 behind it, while a series is refused as a whole.
TEST(SeriesValues, AWordEndsObservedValuesButIsRefusedInASeries) {
    std::vector<float> values;
    std::istringstream observed("0.5 0.6\n0.7 end 0.8\n");
    ASSERT_TRUE(parseValues(observed, "r.dat", AtWord::EndsTheValues, values).ok());
    EXPECT_EQ(values, (std::vector<float>{0.5f, 0.6f, 0.7f}));
    std::istringstream series("0.5 0.6\n0.7 end 0.8\n");
    EXPECT_EQ(failureOf(parseValues(series, "s.txt", AtWord::IsRefused, values)),
              "s.txt: value 4 (line 2) is not a number");
}

// nan, inf and an overflow are what scanf reads, and what no series may hold;
// also where a word would simply end the observed values.
TEST(SeriesValues, RefuseValuesThatAreNotFiniteNamingLineAndColumn) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Both modes must give the same message: a value that is not finite is an error even where a
    // word would just end the reading.
    for (const AtWord atWord : {AtWord::IsRefused, AtWord::EndsTheValues}) {
        // Here a column is a character position counted from 1: in "3  -INF 4" the value starts at
        // character 4, and a tab counts as one character.
        for (const Case& c : {Case{"1\nnan\n", "f: line 2, column 1: 'nan' is not a finite number"},
                              Case{"1 2\n3  -INF 4\n", "f: line 2, column 4: '-INF' is not a finite number"},
                              Case{"\t1e999\n", "f: line 1, column 2: '1e999' is not a finite number"},
                              Case{"1 0x1p200000\n", "f: line 1, column 3: '0x1p200000' is not a finite number"}}) {
            SCOPED_TRACE(c.text);
            std::istringstream in(c.text);
            std::vector<float> values;
            EXPECT_EQ(failureOf(parseValues(in, "f", atWord, values)), c.says);
        }
    }
    for (const Case& c : {Case{"h,v\n1,2\n2,nan\n", "f: line 3, column 2: 'nan' is not a finite number"},
                          Case{"h,v\n1,1e40\n", "f: line 2, column 2: '1e40' is not a finite number"},
                          Case{"h,v\n1,2\n2,x\n", "f: line 3, column 2: 'x' is not a number"},
                          Case{"h,v\n1,2\n2,3 4\n", "f: line 3, column 2: '3 4' is not a number"},
                          Case{"h,v\n1,2\n2\n", "f: line 3, column 2: the line has fewer columns"}}) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        std::vector<float> values;
        EXPECT_EQ(failureOf(parseColumn(in, "f", 2, values)), c.says);
    }
}

// Sets only the three window entries; everything else keeps its default, so a test adds just the
// option that it is about.
SeriesOptions options(std::int16_t n, std::int16_t m, std::int16_t train) {
    SeriesOptions o;
    o.inputs = n;
    o.outputs = m;
    o.trainCount = train;
    return o;
}

// Series 1..5, 2 inputs and 1 target: windows (1 2|3) (2 3|4) (3 4|5).
TEST(SeriesWindows, GoToTrainingThenPropagationAndRealResults) {
    const std::vector<float> series{1, 2, 3, 4, 5};
    // Five values and windows of 3 give 5 - 3 + 1 = 3 windows. The first goes to training; the
    // other two are split into inputs for propagation and targets for comparison, row by row in
    // the same order.
    const SeriesFiles files = windowFiles(series, 2, 1, 1);
    EXPECT_EQ(files.training, "1.000000 2.000000 3.000000 \n");
    EXPECT_EQ(files.propagation, "2.000000 3.000000 \n3.000000 4.000000 \n");
    EXPECT_EQ(files.real, "4.000000 \n5.000000 \n");
    // The inputs of the first window after training, the same as the first propagation row.
    EXPECT_EQ(files.origin, "2.000000 3.000000 \n");
    // With all three windows used for training, nothing is left for propagation or for an origin.
    EXPECT_EQ(windowFiles(series, 2, 1, 3).propagation, "");
    EXPECT_EQ(windowFiles(series, 2, 1, 3).origin, "");

    std::size_t windows = 0;
    ASSERT_TRUE(countWindows(options(2, 1, 3), series.size(), windows).ok());
    EXPECT_EQ(windows, 3u);
    // Windows of 2 + 2 values fit only 5 - 4 + 1 = 2 times into the series.
    EXPECT_EQ(failureOf(countWindows(options(2, 2, 3), series.size(), windows)),
              "holds 5 values, which make 2 windows of 4; --train-count asks for 3");
    // The count of 3 is acceptable in itself, as checked above; it is the request for an origin
    // file that needs a fourth window.
    SeriesOptions origin = options(2, 1, 3);
    origin.origin = "o.dat";
    EXPECT_EQ(failureOf(countWindows(origin, series.size(), windows)),
              "has no window after the 3 training windows for --origin");
}

TEST(SeriesScale, MapsTheRangeToATenthToNineTenths) {
    std::vector<float> series{0, 5, 10};
    std::optional<Scale> scale;
    SeriesOptions automatic = options(1, 1, 1);
    ASSERT_TRUE(scaleSeries(automatic, series, scale).ok());
    ASSERT_TRUE(scale.has_value());
    EXPECT_EQ(scale->min, 0.0f);
    EXPECT_EQ(scale->max, 10.0f);
    EXPECT_EQ(series, (std::vector<float>{0.1f, 0.5f, 0.9f}));  // 0.1 + 0.08 v

    // MIN,MAX given: 0.1 + 0.8 (v - 0) / 8.
    SeriesOptions given = options(1, 1, 1);
    parseSeriesScale("0,8", given);
    // Neither value touches the ends of the given range. Scaled by their own range they would
    // become 0.1 and 0.9, so the result shows that MIN and MAX come from the option.
    series = {2, 4};
    ASSERT_TRUE(scaleSeries(given, series, scale).ok());
    EXPECT_EQ(series, (std::vector<float>{0.3f, 0.5f}));

    SeriesOptions none = options(1, 1, 1);
    parseSeriesScale("none", none);
    series = {2, 4};
    ASSERT_TRUE(scaleSeries(none, series, scale).ok());
    // `scale` still holds the range of the previous call, so this also checks that it is cleared.
    EXPECT_FALSE(scale.has_value());
    EXPECT_EQ(series, (std::vector<float>{2, 4}));

    // Minimum and maximum are equal, which would make the divisor of the scaling zero.
    series = {3, 3};
    EXPECT_EQ(failureOf(scaleSeries(automatic, series, scale)),
              "holds the same value everywhere, which cannot be scaled; give --scale none or MIN,MAX");
}

TEST(SeriesEntries, AreCheckedBeforeAnythingIsRead) {
    struct Case {
        SeriesOptions options;
        const char* says;
    };
    SeriesOptions column = options(1, 1, 1);
    column.column = 0;
    SeriesOptions backwards = options(1, 1, 1);
    // The text itself is well formed, so parsing accepts it and the wrong order is reported by
    // checkSeriesOptions. Text that is not a pair of numbers throws at once, as the end of this
    // test shows.
    parseSeriesScale("3,1", backwards);
    for (const Case& c : {Case{options(0, 1, 1), "a window needs at least 1 input and 1 target, not 0 and 1"},
                          Case{options(1, 1, 0), "--train-count 0: at least 1 training window is needed"},
                          Case{column, "--column 0: columns are counted from 1"},
                          Case{backwards, "--scale 3,1: MIN must be below MAX"}}) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(failureOf(checkSeriesOptions(c.options)), c.says);
    }
    SeriesOptions o;
    EXPECT_THROW(parseSeriesScale("some", o), UsageError);
    EXPECT_THROW(parseSeriesScale("1,x", o), UsageError);
}

TEST(RunSeries, WritesTheFilesAndReportsWhatItMade) {
    TempDir dir;
    SeriesOptions o = options(1, 1, 2);
    // Four values make the windows (1|2), (2|3) and (3|4). Scaled by 0.1 + 0.8 v / 8 the values
    // become 0.2, 0.3, 0.4 and 0.5, so the two training rows are 0.2 0.3 and 0.3 0.4, and the
    // remaining target is 0.5.
    o.input = dir.write("s.txt", "1\n2\n3\n4\n");
    o.training = dir.file("t.dat");
    o.real = dir.file("r.dat");
    parseSeriesScale("0,8", o);
    SeriesReport report;
    ASSERT_TRUE(runSeries(o, report).ok());
    EXPECT_EQ(readFile(o.training), "0.200000 0.300000 \n0.300000 0.400000 \n");
    EXPECT_EQ(readFile(o.real), "0.500000 \n");
    EXPECT_EQ(report.values, 4u);
    EXPECT_EQ(report.windows, 3u);
    EXPECT_EQ(seriesText(report),
              "values: 4, windows: 3 (inputs 1, targets 1)\n"
              "training data: windows 1..2 in " +
                  o.training +
                  " (--observations 2)\n"
                  "real results: the targets of windows 3..3 in " +
                  o.real +
                  "\n"
                  "scaled from 0..8 to 0.1..0.9 (compare --scale 0,8)\n");
    const nlohmann::json json = seriesJson(report);
    // One window is left after training and is counted, though no propagation file was asked for;
    // its path is therefore null.
    EXPECT_EQ(json["propagationWindows"], 1);
    EXPECT_TRUE(json["propagation"].is_null());
    EXPECT_EQ(json["scale"], (nlohmann::json{{"min", 0.0}, {"max", 8.0}}));
}

}  // namespace
}  // namespace quarvel::cli
