/*
 * Measures how well forecasts match observed values and presents the result as text, JSON or a
 * plot. Both series are read, cut to their common length and handed to compare, which works out
 * the error figures for the network and for a forecast that repeats the previous value. With a
 * scale, the same calculation is done again on values mapped back to the series' units. The
 * finished report then feeds the output functions, which only format what it holds.
 */
#include "cli/compare.h"

#include <algorithm>
#include <cmath>

#include "cli/report_format.h"
#include "cli/value_files.h"
#include "datafiles/propagation.h"
#include "datafiles/virtual_forecast.h"

namespace quarvel::cli {

namespace {

// An absent NMSE becomes null, so the key is there in either case.
nlohmann::json figuresJson(const Figures& r) {
    return {{"count", r.count},
            {"mse", r.mse},
            {"rmse", r.rmse},
            {"mae", r.mae},
            {"maxAbsError", r.maxAbsError},
            {"nmse", r.nmse ? nlohmann::json(*r.nmse) : nlohmann::json(nullptr)}};
}

// Indices count from 1, and the error is forecast minus observed, so a positive one means the
// forecast was too high. Without persistence figures, the two entries that depend on them are
// null.
nlohmann::json comparisonJson(const Comparison& c) {
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t k = 0; k < c.forecast.size(); ++k) {
        rows.push_back({{"index", k + 1},
                        {"forecast", c.forecast[k]},
                        {"observed", c.observed[k]},
                        {"error", c.forecast[k] - c.observed[k]}});
    }
    return {{"rows", rows},
            {"network", figuresJson(c.network)},
            {"networkFrom2", c.hasPersistence ? figuresJson(c.networkFrom2) : nlohmann::json(nullptr)},
            {"persistence", c.hasPersistence ? figuresJson(c.persistence) : nlohmann::json(nullptr)}};
}

// `from` and `to` are only printed; the caller must pass the range that `r` was worked out over.
// The line is left open after "NMSE" and both branches below finish it.
void appendFigures(std::string& out, const char* name, const Figures& r, std::size_t from, std::size_t to) {
    appendf(out, "%-12s k = %zu..%zu: MSE %.6g  RMSE %.6g  MAE %.6g  max |error| %.6g  NMSE ", name, from, to, r.mse,
            r.rmse, r.mae, r.maxAbsError);
    if (r.nmse) {
        appendf(out, "%.6g\n", *r.nmse);
    } else {
        out += "n/a (the observed values do not vary)\n";
    }
}

// The network gets a second line over 2..count because persistence has no forecast for value 1;
// only figures over the same indices can be set side by side.
void appendComparison(std::string& out, const Comparison& c) {
    const std::size_t count = c.forecast.size();
    appendFigures(out, "network", c.network, 1, count);
    if (c.hasPersistence) {
        appendFigures(out, "network", c.networkFrom2, 2, count);
        appendFigures(out, "persistence", c.persistence, 2, count);
    }
}

// Uses one index for both comparisons, so `original` must hold as many values as `scaled`.
void appendTable(std::string& out, const Comparison& scaled, const std::optional<Comparison>& original) {
    if (original) {
        // The widths span the columns below: three of 12 with two spaces make 38, three of 14 with
        // two spaces make 44. Change them together.
        appendf(out, "%5s %38s %44s\n", "", "as scaled", "in the series' units");
    }
    appendf(out, "%5s %12s %12s %12s", "index", "forecast", "observed", "error");
    if (original) {
        appendf(out, " %14s %14s %14s", "forecast", "observed", "error");
    }
    out += '\n';
    for (std::size_t k = 0; k < scaled.forecast.size(); ++k) {
        appendf(out, "%5zu %12.6f %12.6f %12.6f", k + 1, scaled.forecast[k], scaled.observed[k],
                scaled.forecast[k] - scaled.observed[k]);
        if (original) {
            appendf(out, " %14.4f %14.4f %14.4f", original->forecast[k], original->observed[k],
                    original->forecast[k] - original->observed[k]);
        }
        out += '\n';
    }
}

}  // namespace

// Needs `first` below f.size(), as the sums are divided by the count, and `o` at least as long as
// `f`. For f = {1, 2, 4}, o = {1, 3, 5} and first = 0 the errors are 0, -1, -1, so the MSE is 2/3;
// the variance of o is 8/3 and the NMSE 0.25.
Figures figuresOf(const std::vector<double>& f, const std::vector<double>& o, std::size_t first) {
    Figures r;
    r.count = f.size() - first;
    double squares = 0, absolute = 0, mean = 0;
    for (std::size_t k = first; k < f.size(); ++k) {
        const double e = f[k] - o[k];
        squares += e * e;
        absolute += std::fabs(e);
        r.maxAbsError = std::max(r.maxAbsError, std::fabs(e));
        mean += o[k];
    }
    r.mse = squares / double(r.count);
    r.rmse = std::sqrt(r.mse);
    r.mae = absolute / double(r.count);
    mean /= double(r.count);
    double variance = 0;
    // A second pass, because the variance needs the finished mean.
    for (std::size_t k = first; k < f.size(); ++k) {
        variance += (o[k] - mean) * (o[k] - mean);
    }
    variance /= double(r.count);
    // Avoids dividing by zero when the observed values are constant. An NMSE of 1 is what
    // forecasting their mean every time would give.
    if (variance > 0) {
        r.nmse = r.mse / variance;
    }
    return r;
}

Comparison compare(std::vector<double> forecast, std::vector<double> observed) {
    Comparison c;
    c.network = figuresOf(forecast, observed, 0);
    if (forecast.size() >= 2) {
        c.hasPersistence = true;
        c.networkFrom2 = figuresOf(forecast, observed, 1);
        // Element 0 keeps its zero and is never read, since the figures start at index 1. Observed
        // {3, 5, 4} gives {0, 3, 5}.
        std::vector<double> previous(observed.size());
        for (std::size_t k = 1; k < observed.size(); ++k) {
            previous[k] = observed[k - 1];
        }
        c.persistence = figuresOf(previous, observed, 1);
    }
    // Moved only now, because the figures above still read both vectors.
    c.forecast = std::move(forecast);
    c.observed = std::move(observed);
    return c;
}

Status readObserved(const CompareOptions& options, std::vector<float>& observed) {
    observed.clear();
    return readValues(options.real, AtWord::EndsTheValues, observed);
}

// `source` ends up in the report and in the error of alignValues, so it names the folder and the
// number of files when there is no single result file.
Status readForecasts(const CompareOptions& options, std::vector<float>& forecasts, std::string& source) {
    if (!options.fromVirtualFiles) {
        source = options.result;
        return readResultForecasts(options.result, forecasts);
    }
    int files = 0;
    if (Status s = readVirtualForecasts(options.virtualDir, forecasts, files); !s) {
        return s;
    }
    source = options.virtualDir + " (" + std::to_string(files) + " virtual result files)";
    return success();
}

// With 5 forecasts and 3 observed values, 3 are compared, forecastsLeft is 2 and observedLeft 0.
// At least one of the two is 0, which leftOverNote relies on. If both inputs are empty, the error
// names the forecasts' source.
Status alignValues(const CompareOptions& options, const std::vector<float>& forecasts,
                   const std::vector<float>& observed, const std::string& source, CompareReport& report) {
    const std::size_t count = std::min(forecasts.size(), observed.size());
    if (count == 0) {
        return Error{ErrorKind::EndedEarly,
                     forecasts.empty() ? source : options.real,
                     0,
                     0,
                     "holds nothing to compare: " + std::to_string(forecasts.size()) + " forecasts, " +
                         std::to_string(observed.size()) + " observed values",
                     kExitFailure};
    }
    const auto first = [count](const std::vector<float>& v) {
        return std::vector<double>(v.begin(), v.begin() + std::ptrdiff_t(count));
    };
    report.source = source;
    report.real = options.real;
    report.compared = count;
    report.forecastsLeft = forecasts.size() - count;
    report.observedLeft = observed.size() - count;
    report.scaled.forecast = first(forecasts);
    report.scaled.observed = first(observed);
    return success();
}

// Checks the scale before any file is read. Builds the report in a local and moves it out at the
// end, so a failed step leaves the caller's report as it was.
Status runCompare(const CompareOptions& options, CompareReport& report) {
    std::vector<float> observed, forecasts;
    std::string source;
    if (Status s = checkScale(options.scale); !s) {
        return s;
    }
    if (Status s = readObserved(options, observed); !s) {
        return s;
    }
    if (Status s = readForecasts(options, forecasts, source); !s) {
        return s;
    }
    CompareReport r;
    if (Status s = alignValues(options, forecasts, observed, source, r); !s) {
        return s;
    }
    // alignValues filled only the two value vectors; this replaces the whole comparison with one
    // that has its figures too.
    r.scaled = compare(std::move(r.scaled.forecast), std::move(r.scaled.observed));
    r.scale = options.scale;
    if (options.scale) {
        // Back from 0.1..0.9 to the series' own units.
        const auto unscale = [&](std::vector<double> v) {
            for (double& x : v) {
                x = fromUnitRange(x, *options.scale);
            }
            return v;
        };
        // Works on copies, as r.scaled is still needed. For a series range of 0..80 mapped to
        // 0.1..0.9, a scaled error of 0.01 is an error of 1 here, while the NMSE stays the same
        // apart from rounding.
        r.original = compare(unscale(r.scaled.forecast), unscale(r.scaled.observed));
    }
    // Must follow the step above, because comparePlot draws r.original when it is set. A failure
    // here fails the command, even though the figures are done.
    if (Status s = drawRequestedPlot(
            options.plot, [&r] { return comparePlot(r); }, r.plot);
        !s) {
        return s;
    }
    report = std::move(r);
    return success();
}

ForecastPlot comparePlot(const CompareReport& r) {
    const Comparison& c = r.original ? *r.original : r.scaled;
    ForecastPlot plot;
    plot.title = "Forecasts of " + baseName(r.source) + " against " + baseName(r.real);
    plot.yLabel = r.original ? "value" : "value as scaled";
    plot.observed = c.observed;
    PlotSpan span;
    span.name = "1:" + std::to_string(c.forecast.size());
    span.end = c.forecast.size();
    span.network = c.forecast;
    span.arv = c.network.nmse;
    for (std::size_t k = 0; k < c.observed.size(); ++k) {
        plot.x.push_back(double(k + 1));
        // Value 1 has no value before it to repeat.
        span.persistence.push_back(k == 0 ? std::nan("") : c.observed[k - 1]);
    }
    plot.spans.push_back(std::move(span));
    return plot;
}

// The sum is the count of the one side that has values left, so a single sentence is enough.
std::string leftOverNote(const CompareReport& r) {
    if (r.forecastsLeft == 0 && r.observedLeft == 0) {
        return "";
    }
    std::string out;
    appendf(
        out, "compared %zu values; %zu %s left over\n", r.compared, r.forecastsLeft + r.observedLeft,
        r.forecastsLeft > 0 ? "forecasts without an observed value were" : "observed values without a forecast were");
    return out;
}

// The scaled comparison forms the top level of the object; "original" nests a second one of the
// same shape, or is null.
nlohmann::json compareJson(const CompareReport& r) {
    nlohmann::json report = comparisonJson(r.scaled);
    report["compared"] = r.compared;
    report["forecastsLeft"] = r.forecastsLeft;
    report["observedLeft"] = r.observedLeft;
    report["original"] = r.original ? comparisonJson(*r.original) : nlohmann::json(nullptr);
    report["plot"] = r.plot.written.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.plot.written);
    return report;
}

std::string compareText(const CompareReport& r) {
    std::string out;
    appendf(out, "%s against %s\n", r.source.c_str(), r.real.c_str());
    appendTable(out, r.scaled, r.original);
    appendComparison(out, r.scaled);
    if (r.original) {
        // Reading r.scale is valid here because runCompare sets `original` only when a scale was
        // given.
        appendf(out, "in the series' units (%s..%s):\n", shortest(r.scale->min).c_str(),
                shortest(r.scale->max).c_str());
        appendComparison(out, *r.original);
    }
    if (!r.plot.written.empty()) {
        out += "plot written to " + r.plot.written + "\n";
    }
    return out;
}

}  // namespace quarvel::cli
