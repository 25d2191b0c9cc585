// How good one-step-ahead forecasts of a series are, and the two baselines
// they are judged against: persistence and a linear autoregression.
//
// A span is a run of targets of the series: its forecasts are made one step
// ahead from observed values, so the forecast of x[t] may use x[0..t-1].
// Everything is in double and in the units of the values given (scaled or
// not: ARV, a ratio of two of them, is the same either way). Sums run in
// ascending order, so the figures are the same on every run.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/status.h"

namespace quarvel {

// The targets begin <= t < end of a series.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end > begin ? end - begin : 0; }
};

// The text a front end shows for an ARV that is not defined.
inline constexpr const char* kArvNotDefined = "ARV not defined (the values do not vary)";

// The population variance of `values` (the mean of the squared deviations
// from their mean): exactly 0 when all values are equal, also for a single
// value and for none.
double populationVariance(std::span<const double> values);

struct SpanErrors {
    std::size_t n = 0;  // forecasts
    double mse = 0.0;   // mean squared error
    double mae = 0.0;   // mean absolute error
    // MSE divided by a variance given by the caller (usually of all values a
    // run uses); nullopt, "ARV not defined", when that variance is 0 or not
    // finite.
    std::optional<double> arvGiven;
    // MSE divided by the population variance of this span's observed
    // values; nullopt when they do not vary.
    std::optional<double> arvSpan;
};

// The errors of `forecast` against `observed`, entry by entry. Fails with
// BadShape when the two differ in length or are empty; `out` is then unchanged.
Status spanErrors(std::span<const double> observed, std::span<const double> forecast, double givenVariance,
                  SpanErrors& out);

// Persistence: the forecast of x[t] is x[t - 1], for every target of the
// span. Fails with BadShape for an empty span, one that starts at 0 or ends
// past the series.
Status persistenceForecast(std::span<const double> series, Span span, std::vector<double>& out);

// x[t] = intercept + sum over k < order of coefficients[k] * x[t - 1 - k].
struct ArModel {
    double intercept = 0.0;
    std::vector<double> coefficients;
};

// Fits the autoregression of `order` by least squares on the windows whose
// targets are those of `training` (each window: the `order` values before its
// target). Fails with BadShape for order 0, a span outside the series or
// starting before `order`, fewer windows than the order + 1 parameters, and
// training values that do not determine the parameters (a constant series):
// the message says which. `out` is replaced only on success.
Status fitAr(std::span<const double> series, std::size_t order, Span training, ArModel& out);

// The model's one-step-ahead forecasts of the span's targets from the
// observed values before each. Fails with BadShape as persistenceForecast
// does, and when the span starts before the model's order.
Status arForecast(const ArModel& model, std::span<const double> series, Span span, std::vector<double>& out);

}  // namespace quarvel
