#include "forecasting/evaluation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quarvel {
namespace {

TEST(SpanErrors, FiguresOfASmallSeriesAsComputedByHand) {
    // errors 0, -1, 0, 2: MSE (0 + 1 + 0 + 4) / 4 = 1.25, MAE (0 + 1 + 0 + 2) / 4 = 0.75;
    // observed mean 2.5, population variance (2.25 + 0.25 + 0.25 + 2.25) / 4 = 1.25,
    // so ARV against the span is 1.25 / 1.25 = 1 and against the given 2.5 it is 0.5.
    const std::vector<double> observed = {1, 2, 3, 4};
    const std::vector<double> forecast = {1, 1, 3, 6};
    SpanErrors e;
    ASSERT_TRUE(spanErrors(observed, forecast, 2.5, e).ok());
    EXPECT_EQ(e.n, 4u);
    EXPECT_DOUBLE_EQ(e.mse, 1.25);
    EXPECT_DOUBLE_EQ(e.mae, 0.75);
    ASSERT_TRUE(e.arvGiven.has_value());
    EXPECT_DOUBLE_EQ(*e.arvGiven, 0.5);
    ASSERT_TRUE(e.arvSpan.has_value());
    EXPECT_DOUBLE_EQ(*e.arvSpan, 1.0);
    EXPECT_DOUBLE_EQ(populationVariance(observed), 1.25);
}

TEST(SpanErrors, ARatioToAVarianceOfZeroIsNotDefined) {
    // A constant span (whose mean in double need not be exactly 0.1) and a
    // given variance of 0, infinity or NaN: no ARV, never inf or NaN.
    const std::vector<double> observed = {0.1, 0.1, 0.1};
    const std::vector<double> forecast = {0.1, 0.2, 0.1};
    EXPECT_EQ(populationVariance(observed), 0.0);
    for (double given : {0.0, -1.0, 1.0 / 0.0, 0.0 / 0.0}) {
        SpanErrors e;
        ASSERT_TRUE(spanErrors(observed, forecast, given, e).ok());
        EXPECT_FALSE(e.arvGiven.has_value()) << given;
        EXPECT_FALSE(e.arvSpan.has_value());
        EXPECT_GT(e.mse, 0.0);
    }
}

TEST(SpanErrors, RefusesForecastsThatDoNotMatchTheObservedValues) {
    const std::vector<double> three = {1, 2, 3};
    const std::vector<double> two = {1, 2};
    const std::vector<double> none;
    SpanErrors e;
    e.n = 99;
    for (const auto& [observed, forecast] : {std::pair{three, two}, std::pair{none, none}}) {
        const Status s = spanErrors(observed, forecast, 1.0, e);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, ErrorKind::BadShape);
        EXPECT_EQ(e.n, 99u);
    }
}

TEST(Baselines, PersistenceRepeatsTheValueBefore) {
    const std::vector<double> series = {5, 7, 4, 9, 1};
    std::vector<double> out;
    ASSERT_TRUE(persistenceForecast(series, {2, 5}, out).ok());
    EXPECT_EQ(out, (std::vector<double>{7, 4, 9}));
}

TEST(Baselines, SpansOutsideTheSeriesAreRefused) {
    const std::vector<double> series = {5, 7, 4, 9, 1};
    ArModel model{0.0, {1.0, 0.0}};
    std::vector<double> out;
    // Persistence needs one value before the span, AR(2) two.
    for (Span span : {Span{0, 3}, Span{3, 3}, Span{4, 2}, Span{2, 6}}) {
        EXPECT_FALSE(persistenceForecast(series, span, out).ok()) << span.begin << ":" << span.end;
    }
    for (Span span : {Span{1, 3}, Span{2, 6}}) {
        EXPECT_FALSE(arForecast(model, series, span, out).ok()) << span.begin << ":" << span.end;
    }
    EXPECT_TRUE(out.empty());
}

// x[t] = 0.4 + 0.6 x[t-1] - 0.3 x[t-2] + noise, the noise uniform in
// [-0.05, 0.05) from a fixed generator.
std::vector<double> ar2Series(std::size_t count) {
    std::vector<double> x = {1.0, 0.5};
    std::uint32_t state = 12345;
    while (x.size() < count) {
        state = state * 1664525u + 1013904223u;
        const double noise = (double(state >> 8) / 16777216.0 - 0.5) * 0.1;
        const std::size_t t = x.size();
        x.push_back(0.4 + 0.6 * x[t - 1] - 0.3 * x[t - 2] + noise);
    }
    return x;
}

TEST(Baselines, LeastSquaresRecoverTheCoefficientsOfAnAr2Series) {
    const std::vector<double> series = ar2Series(30000);
    ArModel model;
    ASSERT_TRUE(fitAr(series, 2, {2, 20000}, model).ok());
    ASSERT_EQ(model.coefficients.size(), 2u);
    EXPECT_NEAR(model.coefficients[0], 0.6, 0.01);
    EXPECT_NEAR(model.coefficients[1], -0.3, 0.01);
    EXPECT_NEAR(model.intercept, 0.4, 0.01);

    // One step ahead out of the training span: the errors are the noise,
    // whose variance is 0.1^2 / 12.
    std::vector<double> forecast;
    ASSERT_TRUE(arForecast(model, series, {20000, 30000}, forecast).ok());
    SpanErrors e;
    const std::span<const double> observed(series.begin() + 20000, series.end());
    ASSERT_TRUE(spanErrors(observed, forecast, 1.0, e).ok());
    EXPECT_NEAR(e.mse, 0.01 / 12.0, 0.0002);
}

TEST(Baselines, AnAutoregressionOfAConstantSeriesIsRefused) {
    const std::vector<double> constant(40, 0.5);
    const std::vector<double> series = ar2Series(40);
    ArModel model{7.0, {}};
    struct Row {
        const std::vector<double>* values;
        std::size_t order;
        Span span;
    };
    const Row rows[] = {
        {&constant, 2, {2, 40}},  // does not determine the model
        {&series, 0, {2, 40}},    // no inputs
        {&series, 3, {2, 40}},    // windows before the series' start
        {&series, 2, {2, 4}},     // 2 windows for 3 parameters
        {&series, 2, {2, 41}},    // past the end
    };
    for (const Row& row : rows) {
        const Status s = fitAr(*row.values, row.order, row.span, model);
        ASSERT_FALSE(s.ok()) << row.order << " " << row.span.begin << ":" << row.span.end;
        EXPECT_EQ(s.error().kind, ErrorKind::BadShape);
        EXPECT_FALSE(describe(s.error()).empty());
    }
    EXPECT_EQ(model.intercept, 7.0);
}

}  // namespace
}  // namespace quarvel
