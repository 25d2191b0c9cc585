// quarvel-cli compare: forecasts lined up with the observed values, with the
// usual error figures beside those of the persistence forecast.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "cli/command.h"
#include "cli/forecast_files.h"
#include "cli/number_options.h"
#include "cli/training_run.h"
#include "datafiles/file_io.h"
#include "datafiles/real_results.h"

namespace quarvel::cli {

namespace {

struct Scale {
    float min = 0.0f;
    float max = 0.0f;
};

struct CompareOptions {
    std::string real;
    std::string result;
    std::string virtualDir;
    bool fromVirtualFiles = false;
    std::optional<Scale> scale;
    bool json = false;
};

// Error figures of forecasts f against observed values o over one set of
// indices.
struct Figures {
    std::size_t count = 0;
    double mse = 0, rmse = 0, mae = 0, maxAbsError = 0;
    std::optional<double> nmse;  // none when the observed values do not vary
};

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
    for (std::size_t k = first; k < f.size(); ++k) {
        variance += (o[k] - mean) * (o[k] - mean);
    }
    variance /= double(r.count);  // of the population: the compared values are all there are
    if (variance > 0) {
        r.nmse = r.mse / variance;
    }
    return r;
}

nlohmann::json figuresJson(const Figures& r) {
    return {{"count", r.count},
            {"mse", r.mse},
            {"rmse", r.rmse},
            {"mae", r.mae},
            {"maxAbsError", r.maxAbsError},
            {"nmse", r.nmse ? nlohmann::json(*r.nmse) : nlohmann::json(nullptr)}};
}

void printFigures(const char* name, const Figures& r, std::size_t from, std::size_t to) {
    std::printf("%-12s k = %zu..%zu: MSE %.6g  RMSE %.6g  MAE %.6g  max |error| %.6g  NMSE ", name, from, to, r.mse,
                r.rmse, r.mae, r.maxAbsError);
    if (r.nmse) {
        std::printf("%.6g\n", *r.nmse);
    } else {
        std::printf("n/a (the observed values do not vary)\n");
    }
}

// The three sets of figures: the network over every compared value, and
// over k >= 2 beside the persistence forecast (value k forecast by k - 1).
struct Comparison {
    std::vector<double> forecast, observed;
    Figures network, networkFrom2, persistence;
    bool hasPersistence = false;
};

Comparison compare(std::vector<double> forecast, std::vector<double> observed) {
    Comparison c;
    c.network = figuresOf(forecast, observed, 0);
    if (forecast.size() >= 2) {
        c.hasPersistence = true;
        c.networkFrom2 = figuresOf(forecast, observed, 1);
        std::vector<double> previous(observed.size());
        for (std::size_t k = 1; k < observed.size(); ++k) {
            previous[k] = observed[k - 1];
        }
        c.persistence = figuresOf(previous, observed, 1);
    }
    c.forecast = std::move(forecast);
    c.observed = std::move(observed);
    return c;
}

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

void printComparison(const Comparison& c) {
    const std::size_t count = c.forecast.size();
    printFigures("network", c.network, 1, count);
    if (c.hasPersistence) {
        printFigures("network", c.networkFrom2, 2, count);
        printFigures("persistence", c.persistence, 2, count);
    }
}

std::string shortest(float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

Status runCompare(const CompareOptions& options) {
    if (options.scale && !(options.scale->min < options.scale->max)) {
        return Error{
            ErrorKind::BadShape,
            "",
            0,
            0,
            "--scale " + shortest(options.scale->min) + "," + shortest(options.scale->max) + ": MIN must be below MAX",
            kExitFailure};
    }
    std::string text;
    if (Status s = readTextFile(options.real, text); !s) {
        return s;
    }
    const std::vector<float> observed = parseRealResults(text, std::numeric_limits<std::int32_t>::max());
    std::vector<float> forecasts;
    std::string source = options.result;
    if (!options.fromVirtualFiles) {
        if (Status s = readResultForecasts(options.result, forecasts); !s) {
            return s;
        }
    } else {
        int files = 0;
        if (Status s = readVirtualForecasts(options.virtualDir, forecasts, files); !s) {
            return s;
        }
        source = options.virtualDir + " (" + std::to_string(files) + " virtual result files)";
    }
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
    if (forecasts.size() != observed.size()) {
        const bool moreForecasts = forecasts.size() > observed.size();
        std::fprintf(
            stderr, "compared %zu values; %zu %s left over\n", count,
            (moreForecasts ? forecasts.size() : observed.size()) - count,
            moreForecasts ? "forecasts without an observed value were" : "observed values without a forecast were");
    }

    const auto asDouble = [count](const std::vector<float>& v) {
        return std::vector<double>(v.begin(), v.begin() + count);
    };
    const Comparison scaled = compare(asDouble(forecasts), asDouble(observed));
    std::optional<Comparison> original;
    if (options.scale) {
        // Back from 0.1..0.9 to the series' own units.
        const double min = options.scale->min;
        const double factor = (double(options.scale->max) - min) / 0.8;
        const auto unscale = [&](std::vector<double> v) {
            for (double& x : v) {
                x = min + (x - 0.1) * factor;
            }
            return v;
        };
        original = compare(unscale(scaled.forecast), unscale(scaled.observed));
    }

    if (options.json) {
        nlohmann::json report = comparisonJson(scaled);
        report["compared"] = count;
        report["forecastsLeft"] = forecasts.size() - count;
        report["observedLeft"] = observed.size() - count;
        report["original"] = original ? comparisonJson(*original) : nlohmann::json(nullptr);
        std::printf("%s\n", report.dump().c_str());
        return success();
    }
    std::printf("%s against %s\n", source.c_str(), options.real.c_str());
    if (original) {
        std::printf("%5s %38s %44s\n", "", "as scaled", "in the series' units");
    }
    std::printf("%5s %12s %12s %12s", "index", "forecast", "observed", "error");
    if (original) {
        std::printf(" %14s %14s %14s", "forecast", "observed", "error");
    }
    std::printf("\n");
    for (std::size_t k = 0; k < count; ++k) {
        std::printf("%5zu %12.6f %12.6f %12.6f", k + 1, scaled.forecast[k], scaled.observed[k],
                    scaled.forecast[k] - scaled.observed[k]);
        if (original) {
            std::printf(" %14.4f %14.4f %14.4f", original->forecast[k], original->observed[k],
                        original->forecast[k] - original->observed[k]);
        }
        std::printf("\n");
    }
    printComparison(scaled);
    if (original) {
        std::printf("in the series' units (%s..%s):\n", shortest(options.scale->min).c_str(),
                    shortest(options.scale->max).c_str());
        printComparison(*original);
    }
    return success();
}

}  // namespace

void bindCompareCommand(CommandLine& commandLine) {
    auto options = std::make_shared<CompareOptions>();
    CompareOptions& o = *options;
    commandLine
        .add("compare",
             "Line forecasts up with the observed values of a real results file and print a table and "
             "the error figures (MSE, RMSE, MAE, largest absolute error, and MSE divided by the "
             "variance of the observed values), beside those of the persistence forecast that "
             "forecasts each value by the one before. A propagation result's record k and virtual "
             "file k go with observed value k; in a forecast result, the origin's own forecast goes "
             "with value 1 and step k with value k + 1.")
        .text("--real", o.real, "real results file: the observed values", kRequired)
        .text("--result", o.result, "result file of propagate (either layout)")
        .text("--virtual-dir", o.virtualDir, "folder of virt1a.erg, virt2a.erg, ...")
        .exactlyOne("--result", "--virtual-dir", o.fromVirtualFiles)
        .custom(
            "--scale",
            [&o](const std::string& v) {
                const std::size_t comma = v.find(',');
                if (comma == std::string::npos) {
                    throw UsageError("--scale: '" + v + "' is not MIN,MAX");
                }
                o.scale = Scale{parseReal(v.substr(0, comma), "--scale"), parseReal(v.substr(comma + 1), "--scale")};
            },
            "MIN,MAX that series --scale printed: also show everything in the series' own units", "MIN,MAX")
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] { return runCompare(*options); });
}

}  // namespace quarvel::cli
