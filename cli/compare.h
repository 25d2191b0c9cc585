// quarvel-cli compare: forecasts lined up with the observed values, with the
// usual error figures beside those of the persistence forecast (value k
// forecast by value k - 1). A propagation result's record k and virtual file
// k go with observed value k; in a forecast result, the origin's own forecast
// goes with value 1 and step k with value k + 1.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/plot_request.h"
#include "cli/scale.h"
#include "engine/status.h"

namespace quarvel::cli {

struct CompareOptions {
    std::string real;
    std::string result;
    std::string virtualDir;
    bool fromVirtualFiles = false;  // --virtual-dir, not --result
    std::optional<Scale> scale;
    PlotRequest plot;
    bool json = false;
};

// Error figures of forecasts against observed values over one set of
// indices.
struct Figures {
    std::size_t count = 0;
    double mse = 0, rmse = 0, mae = 0, maxAbsError = 0;
    std::optional<double> nmse;  // none when the observed values do not vary
};

// The figures of f against o over indices first.. (the variance of o is that
// of the population: the compared values are all there are).
Figures figuresOf(const std::vector<double>& f, const std::vector<double>& o, std::size_t first);

// The network's figures over every compared value, and over k >= 2 beside the
// persistence forecast's (when there are two values or more).
struct Comparison {
    std::vector<double> forecast, observed;
    Figures network, networkFrom2, persistence;
    bool hasPersistence = false;
};

Comparison compare(std::vector<double> forecast, std::vector<double> observed);

struct CompareReport {
    std::string source;  // the result file, or "<folder> (N virtual result files)"
    std::string real;
    std::size_t compared = 0, forecastsLeft = 0, observedLeft = 0;
    Comparison scaled;                   // as the files hold them
    std::optional<Comparison> original;  // in the series' units, with --scale
    std::optional<Scale> scale;
    PlotOutcome plot;
};

// The steps of runCompare, each usable alone.
// The observed values of --real: its values up to the first word; one that
// is not finite is refused (readValues).
Status readObserved(const CompareOptions& options, std::vector<float>& observed);
// The forecasts of --result or --virtual-dir, and the name of their source.
Status readForecasts(const CompareOptions& options, std::vector<float>& forecasts, std::string& source);
// Lines the two up: the first min(sizes) of each. Fails with EndedEarly,
// naming the file that has none, when nothing can be compared.
Status alignValues(const CompareOptions& options, const std::vector<float>& forecasts,
                   const std::vector<float>& observed, const std::string& source, CompareReport& report);

// The picture of --plot: the observed values, the forecasts and persistence
// over indices 1..N (in the series' units with --scale), the network's NMSE
// as the ARV in the title.
ForecastPlot comparePlot(const CompareReport& report);

// The whole command: check --scale, read both, line them up, work out the
// figures (also in the series' units) and draw --plot. Fails as the steps
// and drawRequestedPlot do.
Status runCompare(const CompareOptions& options, CompareReport& report);

// "compared 3 values; 1 observed values without a forecast were left over\n",
// or empty when none was left over.
std::string leftOverNote(const CompareReport& report);
nlohmann::json compareJson(const CompareReport& report);
// The table and the figures for a person.
std::string compareText(const CompareReport& report);

}  // namespace quarvel::cli
