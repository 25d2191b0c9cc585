// quarvel-cli evaluate: how well a network forecasts a series one step ahead,
// judged against persistence and a linear autoregression, over a training
// span and test spans, with an optional choice of the network's settings made
// inside the training span alone.
//
// It works on the values `series` writes: the run's values (from the first
// training window's first input to the last test target) scaled to 0.1..0.9
// and read back as the files hold them, so that its figures for the network
// are those of series → new → propagate → compare. Figures are in the
// series' units (the forecasts and values mapped back, as compare --scale
// does).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/plot_request.h"
#include "cli/scale.h"
#include "cli/training_modes.h"
#include "cli/training_report.h"
#include "engine/defaults.h"
#include "engine/status.h"
#include "forecasting/evaluation.h"

namespace quarvel::cli {

// "A:B": the targets A to B, both included: 1-based positions of the values,
// or years of --year-column.
struct SpanEntry {
    std::int64_t first = 0, last = 0;
    std::string text;
};
// Throws UsageError naming `option` for anything but two integers A:B.
SpanEntry parseSpanEntry(const std::string& text, const std::string& option);

// The settings of the networks evaluate trains.
struct ModelSettings {
    std::vector<std::int16_t> hidden;
    std::int16_t firstSeed = 0, lastSeed = 0;  // one network per seed; the mean is the forecast
    float learnRate = 0.0f, tolerance = 0.0f;
    std::int16_t maxCycles = kDefaultMaxCycles;
    WeightPenalty penalty;
    HoldoutOptions holdout;
};

struct EvaluateOptions {
    std::string input;
    std::optional<std::int32_t> column;      // none: one value a line
    std::optional<std::int32_t> yearColumn;  // spans by year
    std::int16_t inputs = 0;
    std::int16_t outputs = 1;
    SpanEntry train;
    std::vector<SpanEntry> tests;
    ModelSettings model;
    std::int32_t jobs = machineJobs();
    bool scaleTrain = false;  // --scale train: the training windows' range
    bool select = false;
    PlotRequest plot;
    std::optional<std::int64_t> plotFrom;  // the first target drawn; none: the run's first value
    bool json = false;
};

// The run's values and spans, as the steps below use them.
struct EvaluationData {
    std::vector<double> labels;  // year or 1-based position of each run value
    std::vector<float> scaled;   // the run's values in 0.1..0.9 as the files hold them
    std::vector<double> values;  // `scaled` mapped back to the series' units
    Scale scale;
    std::size_t inputs = 0;
    Span train;  // indices into the run's values
    std::vector<Span> tests;
    std::vector<std::string> names;  // "train", then the tests' A:B
    std::size_t beyondRange = 0;     // test targets scaled outside 0..1
    std::size_t plotFrom = 0;        // the first run value the plot shows
};

// Reads the series (and the years), checks the spans and prepares the data.
// Fails with BadShape naming the option for spans outside the series, empty,
// overlapping, a test span before the end of the training span, a training
// span that leaves no room for the first window's inputs, a year column that
// does not increase or lacks a year, and a series whose values do not vary
// (over the training windows for --scale train), a value so far outside the
// training windows' range (--scale train) that scaled it would exceed the
// largest float, and a --plot-from outside
// the run's values or after the first test span's first target;
// with the readers' failures naming the file.
Status prepareEvaluation(const EvaluateOptions& options, EvaluationData& data);

// The training data file text of the first `windows` windows of `scaled`
// (each `inputs` values and the next as its target).
std::string trainingText(const std::vector<float>& scaled, std::size_t inputs, std::size_t windows);

// The networks of `settings` trained on `text` (`windows` windows), trained
// on `jobs` threads, with their weights rounded as a structure file holds
// them; `reports`, when given, receives how each member's training went.
// Fails as new does.
Status trainModel(const ModelSettings& settings, std::int16_t inputs, const std::string& text, std::size_t windows,
                  std::int32_t jobs, std::vector<Network>& members, std::vector<TrainingReport>* reports = nullptr);

// The mean forecast of the members for each target of `span` from the
// observed inputs before it, in 0.1..0.9 as a result file holds it.
std::vector<float> forecastSpan(std::vector<Network>& members, const std::vector<float>& scaled, std::size_t inputs,
                                Span span);

// --select: one candidate of the grid and its score.
struct Candidate {
    ModelSettings settings;
    double score = 0.0;  // the mean MSE of the rolling-origin blocks (0.1..0.9 units)
};

// The grid: hidden sizes 3, 5, 9 (each with its bias unit) × weight
// elimination L 0, 1e-4, 1e-3 with W0 = 1 × one network (the given seed) or 8
// seeds, the other settings as given.
std::vector<ModelSettings> selectionGrid(const ModelSettings& given);

// Scores every candidate by rolling-origin evaluation on the first
// `trainingValues` values of `scaled` alone (the training windows' inputs
// and targets): for each of the last three blocks of 10 % of the windows, the
// networks trained on the windows before it forecast it one step ahead; the
// score is the mean of the three MSEs. Runs on `jobs` threads. Returns the
// candidates in grid order; the choice is the first with the lowest score.
Status scoreCandidates(const std::vector<ModelSettings>& grid, const std::vector<float>& trainingValues,
                       std::size_t inputs, std::int32_t jobs, std::vector<Candidate>& scored);

struct Judged {
    SpanErrors network, persistence, ar;
};

struct EvaluateReport {
    std::vector<std::string> names;
    std::vector<Judged> spans;
    ModelSettings chosen;
    std::vector<TrainingReport> training;  // of the chosen networks, in seed order
    std::vector<Candidate> grid;           // with --select
    bool scaleTrain = false;
    Scale scale;
    std::size_t beyondRange = 0;
    PlotOutcome plot;
};

// The whole command. Nothing is written unless every step succeeded.
Status runEvaluate(const EvaluateOptions& options, EvaluateReport& report);

// {"spans": [{"name", "n", "network": {"mse", "arvWhole", "arvSpan", "mae"},
// "persistence": {…}, "ar": {…}}, …], "chosen": {…}, "grid": […]}
nlohmann::json evaluateJson(const EvaluateReport& report);
std::string evaluateText(const EvaluateReport& report);

}  // namespace quarvel::cli
