// What compare computes, called directly: the error figures, how forecasts
// and observed values are lined up, the way back to the series' units, and
// the report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/compare.h"
#include "cli/number_options.h"
#include "tests/support/temp_dir.h"

namespace quarvel::cli {
namespace {

using test::TempDir;

// Success becomes an empty string, so a test expecting a message also fails when the call
// unexpectedly succeeds.
std::string failureOf(const Status& s) {
    return s.ok() ? "" : describe(s.error());
}

// Forecasts 3, 1 against observed 1, 2: errors 2, -1; MSE 2.5, MAE 1.5,
// largest 2; observed mean 1.5, variance 0.25, NMSE 10.
TEST(CompareFigures, AreWorkedOutOverTheIndicesAsked) {
    const Figures all = figuresOf({3, 1}, {1, 2}, 0);
    EXPECT_EQ(all.count, 2u);
    EXPECT_DOUBLE_EQ(all.mse, 2.5);
    EXPECT_DOUBLE_EQ(all.rmse, std::sqrt(2.5));
    EXPECT_DOUBLE_EQ(all.mae, 1.5);
    EXPECT_DOUBLE_EQ(all.maxAbsError, 2);
    ASSERT_TRUE(all.nmse.has_value());
    // The variance divides by the number of values: ((1 - 1.5)² + (2 - 1.5)²) / 2 = 0.25, and 2.5
    // / 0.25 = 10. Dividing by n - 1 would give 5.
    EXPECT_DOUBLE_EQ(*all.nmse, 10);
    // From index 2 alone: one error of -1, and one observed value, which
    // does not vary.
    const Figures last = figuresOf({3, 1}, {1, 2}, 1);
    // The third argument counts from 0, so 1 skips the first pair and leaves forecast 1 against
    // observed 2.
    EXPECT_EQ(last.count, 1u);
    EXPECT_DOUBLE_EQ(last.mse, 1);
    EXPECT_FALSE(last.nmse.has_value());
}

TEST(CompareFigures, PersistenceForecastsEachValueByTheOneBefore) {
    // Observed 1, 2, 4: persistence forecasts 1, 2 for values 2, 3, errors
    // -1, -2: MSE 2.5.
    const Comparison c = compare({1, 2, 4}, {1, 2, 4});
    ASSERT_TRUE(c.hasPersistence);
    EXPECT_DOUBLE_EQ(c.network.mse, 0);
    // The first value has no predecessor, so persistence covers one value fewer than the three
    // compared.
    EXPECT_EQ(c.persistence.count, 2u);
    EXPECT_DOUBLE_EQ(c.persistence.mse, 2.5);
    EXPECT_DOUBLE_EQ(c.persistence.maxAbsError, 2);
    EXPECT_FALSE(compare({1}, {2}).hasPersistence);
}

class RunCompare : public ::testing::Test {
protected:
    // Both file names are fixed, so a later call in the same test writes to the same paths; run
    // each comparison before building the next options.
    CompareOptions options(const std::string& real, const std::string& result) {
        CompareOptions o;
        o.real = dir.write("real.dat", real);
        o.result = dir.write("r.erg", result);
        return o;
    }
    TempDir dir;
};

TEST_F(RunCompare, LinesUpAsManyValuesAsBothHold) {
    // The first result line is a header, and each later line holds an input and then its forecast.
    // The final "0.4 " has an input but no forecast, so it adds nothing: three forecasts meet
    // three observed values, read across line breaks.
    CompareOptions o = options("0.5 0.6\n0.4\n", "1 1\n0.1          0.55 \n0.2          0.5 \n0.3          0.5 \n0.4 ");
    CompareReport report;
    ASSERT_TRUE(runCompare(o, report).ok());
    EXPECT_EQ(report.compared, 3u);
    // The vectors compare exactly, so the expected values are float literals widened to double; a
    // plain 0.55 would differ.
    EXPECT_EQ(report.scaled.forecast, (std::vector<double>{0.55f, 0.5f, 0.5f}));
    EXPECT_EQ(report.scaled.observed, (std::vector<double>{0.5f, 0.6f, 0.4f}));
    EXPECT_EQ(leftOverNote(report), "");

    o = options("0.5 0.6\n0.4\n0.7 0.8\n", "1 1\n0.1          0.55 \n");
    // The report still holds the previous run's three pairs, so runCompare must replace its
    // contents, not append to them.
    ASSERT_TRUE(runCompare(o, report).ok());
    EXPECT_EQ(leftOverNote(report), "compared 1 values; 4 observed values without a forecast were left over\n");
    o = options("0.5\n", "1 1\n0.1          0.55 \n0.2          0.5 \n");
    ASSERT_TRUE(runCompare(o, report).ok());
    EXPECT_EQ(leftOverNote(report), "compared 1 values; 1 forecasts without an observed value were left over\n");
}

TEST_F(RunCompare, FailsWhenNothingCanBeCompared) {
    CompareReport report;
    CompareOptions o = options("", "1 1\n0.1          0.55 \n");
    EXPECT_EQ(failureOf(runCompare(o, report)), o.real + ": holds nothing to compare: 1 forecasts, 0 observed values");
    o = options("0.5\n", "1 1\n");
    EXPECT_EQ(failureOf(runCompare(o, report)),
              o.result + ": holds nothing to compare: 0 forecasts, 1 observed values");
    o = options("0.5 nan\n", "1 1\n0.1          0.55 \n");
    // Columns count from 1: "0.5 " fills four, so nan starts at 5. The valid 0.5 before it does
    // not rescue the run.
    EXPECT_EQ(failureOf(runCompare(o, report)), o.real + ": line 1, column 5: 'nan' is not a finite number");
}

// --scale 0,10: a value x of 0.1..0.9 is 0 + (x - 0.1) * 12.5 in the series'
// units, so every error is 12.5 times larger and the MSE 156.25 times.
TEST_F(RunCompare, TakesTheFiguresBackToTheSeriesUnits) {
    CompareOptions o = options("0.5\n0.6\n", "1 1\n0.1          0.55 \n0.2          0.5 \n");
    o.scale = parseScale("0,10", "--scale");
    CompareReport report;
    ASSERT_TRUE(runCompare(o, report).ok());
    ASSERT_TRUE(report.original.has_value());
    EXPECT_NEAR(report.original->forecast[0], 5.625, 1e-5);  // (0.55 - 0.1) * 12.5
    // The scaled errors are 0.05 and -0.1, an MSE of 0.00625, which becomes about 0.9766 in the
    // series' units.
    EXPECT_NEAR(report.original->network.mse, report.scaled.network.mse * 156.25, 1e-9);
    const std::string text = compareText(report);
    EXPECT_NE(text.find("in the series' units (0..10):\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    1     0.550000     0.500000     0.050000         5.6250         5.0000         0.6250\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(compareJson(report)["original"].is_object());

    // Setting the bounds directly bypasses parseScale and reaches runCompare's own check, which
    // reports through Status, whereas malformed text makes parseScale throw.
    o.scale = Scale{1, 1};
    EXPECT_EQ(failureOf(runCompare(o, report)), "--scale 1,1: MIN must be below MAX");
    EXPECT_THROW(parseScale("0;10", "--scale"), UsageError);
}

}  // namespace
}  // namespace quarvel::cli
