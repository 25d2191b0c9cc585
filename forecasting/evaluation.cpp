/*
 * Measures one-step-ahead forecasts and produces two baselines to compare them with.
 * persistenceForecast and arForecast turn a span of targets into forecasts, fitAr supplies the
 * coefficients arForecast needs, and spanErrors compares a forecast with the observed values. The
 * three functions that take a span pass it through checkSpan first, which keeps their backward
 * indexing inside the series. Results are handed over after the last check, so a refused call
 * leaves the caller's output as it was.
 */
#include "forecasting/evaluation.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <string>

namespace quarvel {

namespace {

Error badShape(std::string detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, std::move(detail)};
}

std::string spanText(Span span) {
    return "targets " + std::to_string(span.begin) + " to " + std::to_string(span.end) + " (exclusive)";
}

// `history` is how many values before a target the caller reads. Since begin >= history, series[t
// - history] exists for each target t; without that test the unsigned index would wrap. With
// history 2, the first target allowed is x[2].
Status checkSpan(std::span<const double> series, Span span, std::size_t history) {
    if (span.size() == 0) {
        return badShape("the span " + spanText(span) + " is empty");
    }
    if (span.end > series.size()) {
        return badShape("the span " + spanText(span) + " ends past the series of " + std::to_string(series.size()) +
                        " values");
    }
    if (span.begin < history) {
        return badShape("the span " + spanText(span) + " starts before its first " + std::to_string(history) +
                        " inputs");
    }
    return success();
}

std::optional<double> ratio(double mse, double variance) {
    // Written as a negation so that a NaN variance is refused too, as NaN > 0.0 is false.
    if (!(variance > 0.0) || !std::isfinite(variance)) {
        return std::nullopt;
    }
    return mse / variance;
}

}  // namespace

double populationVariance(std::span<const double> values) {
    // Equal values are caught before any arithmetic because a rounded mean can miss them: three
    // times 0.1 averages to slightly more than 0.1, which would leave a tiny variance above 0 and
    // a huge ARV instead of none.
    if (values.empty() || std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; })) {
        return 0.0;
    }
    double sum = 0.0;
    for (double v : values) {
        sum += v;
    }
    const double mean = sum / double(values.size());
    double squares = 0.0;
    for (double v : values) {
        squares += (v - mean) * (v - mean);
    }
    return squares / double(values.size());
}

Status spanErrors(std::span<const double> observed, std::span<const double> forecast, double givenVariance,
                  SpanErrors& out) {
    if (observed.size() != forecast.size()) {
        return badShape(std::to_string(forecast.size()) + " forecasts for " + std::to_string(observed.size()) +
                        " observed values");
    }
    if (observed.empty()) {
        return badShape("no forecasts to judge");
    }
    double squares = 0.0;
    double absolutes = 0.0;
    for (std::size_t k = 0; k < observed.size(); ++k) {
        const double e = forecast[k] - observed[k];
        squares += e * e;
        absolutes += std::fabs(e);
    }
    // Observed 1, 3 with forecasts 2, 5 has errors 1 and 2: mse 2.5, mae 1.5. The observed
    // variance is 1, so arvSpan is 2.5.
    SpanErrors errors;
    errors.n = observed.size();
    errors.mse = squares / double(errors.n);
    errors.mae = absolutes / double(errors.n);
    errors.arvGiven = ratio(errors.mse, givenVariance);
    errors.arvSpan = ratio(errors.mse, populationVariance(observed));
    out = errors;
    return success();
}

Status persistenceForecast(std::span<const double> series, Span span, std::vector<double>& out) {
    if (Status s = checkSpan(series, span, 1); !s) {
        return s;
    }
    // The targets moved back by one: span 3..6 copies x[2], x[3] and x[4]. The history of 1
    // required above keeps begin - 1 from wrapping.
    out.assign(series.begin() + std::ptrdiff_t(span.begin - 1), series.begin() + std::ptrdiff_t(span.end - 1));
    return success();
}

Status fitAr(std::span<const double> series, std::size_t order, Span training, ArModel& out) {
    if (order == 0) {
        return badShape("an autoregression needs at least 1 input");
    }
    if (Status s = checkSpan(series, training, order); !s) {
        return s;
    }
    const std::size_t rows = training.size();
    const std::size_t cols = order + 1;
    // Fewer equations than unknowns would leave the solution undetermined; AR(2) has 3 parameters
    // and needs at least 3 targets.
    if (rows < cols) {
        return badShape(std::to_string(rows) + " training windows cannot fit the " + std::to_string(cols) +
                        " parameters of an AR(" + std::to_string(order) + ") model");
    }
    const auto n = static_cast<Eigen::Index>(rows);
    Eigen::MatrixXd a(n, static_cast<Eigen::Index>(cols));
    Eigen::VectorXd b(n);
    // One row per target: a 1 for the intercept, then the values before it, newest first. For
    // order 2 and t = 5 the row is 1, x[4], x[3] and the right-hand side x[5].
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t t = training.begin + r;
        a(static_cast<Eigen::Index>(r), 0) = 1.0;
        for (std::size_t k = 0; k < order; ++k) {
            a(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(k + 1)) = series[t - 1 - k];
        }
        b(static_cast<Eigen::Index>(r)) = series[t];
    }
    // Column pivoting lets the decomposition reveal the rank. In a constant series the lag columns
    // are multiples of the column of ones, so the rank is 1 and the fit is refused.
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a);
    if (qr.rank() < static_cast<Eigen::Index>(cols)) {
        return badShape("the training values do not determine an AR(" + std::to_string(order) +
                        ") model (they do not vary enough)");
    }
    const Eigen::VectorXd x = qr.solve(b);
    if (!x.allFinite()) {
        return badShape("the AR(" + std::to_string(order) + ") fit gave no finite coefficients");
    }
    ArModel model;
    model.intercept = x(0);
    for (std::size_t k = 0; k < order; ++k) {
        // Column k + 1 held x[t - 1 - k], so coefficients[0] belongs to the newest value;
        // arForecast relies on this order.
        model.coefficients.push_back(x(static_cast<Eigen::Index>(k + 1)));
    }
    out = std::move(model);
    return success();
}

Status arForecast(const ArModel& model, std::span<const double> series, Span span, std::vector<double>& out) {
    const std::size_t order = model.coefficients.size();
    // A model without coefficients forecasts its intercept and reads no history, yet a span from 0
    // is still refused, as persistenceForecast refuses it.
    if (Status s = checkSpan(series, span, std::max<std::size_t>(order, 1)); !s) {
        return s;
    }
    std::vector<double> forecast;
    forecast.reserve(span.size());
    for (std::size_t t = span.begin; t < span.end; ++t) {
        double y = model.intercept;
        for (std::size_t k = 0; k < order; ++k) {
            // Reads observed values, not earlier forecasts, so errors do not build up along the
            // span. Intercept 1 and coefficients 0.5, 0.25 after x[t-1] = 4, x[t-2] = 8 give 1 + 2
            // + 2 = 5.
            y += model.coefficients[k] * series[t - 1 - k];
        }
        forecast.push_back(y);
    }
    out = std::move(forecast);
    return success();
}

}  // namespace quarvel
