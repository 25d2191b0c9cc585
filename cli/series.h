// quarvel-cli series: a time series cut into the program's own files, as
// windows of n inputs followed by their m targets, one value apart. The first
// W windows make the training data file, one window per line; the inputs of
// the remaining windows the propagation data file and their targets the real
// results file, in order; the first window after training the origin file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/scale.h"
#include "engine/status.h"

namespace quarvel::cli {

struct SeriesOptions {
    std::string input;
    std::optional<std::int32_t> column;  // none: one number per line, no header
    std::int16_t inputs = 0;
    std::int16_t outputs = 0;
    std::int16_t trainCount = 0;
    bool autoScale = true;
    std::optional<Scale> scale;  // given as MIN,MAX
    std::string training;
    std::string propagation;  // the files other than training: empty, not written
    std::string real;
    std::string origin;
    bool json = false;
};

// --scale of series: "auto", "none" or MIN,MAX into `options`; throws
// UsageError otherwise.
void parseSeriesScale(const std::string& text, SeriesOptions& options);

// What a run made, for the report.
struct SeriesReport {
    std::size_t values = 0;
    std::size_t windows = 0;
    std::size_t train = 0;  // training windows; the rest are propagation windows
    std::int32_t inputs = 0;
    std::int32_t outputs = 0;
    std::optional<Scale> scale;  // none: the values as they are
    std::string training, propagation, real, origin;
};

// The contents of the four files.
struct SeriesFiles {
    std::string training, propagation, real, origin;
};

// The steps of runSeries, each usable alone.
// The entries: at least one input, target and training window, a column from
// 1, a MIN below MAX. Fails with BadShape naming the entry.
Status checkSeriesOptions(const SeriesOptions& options);
// The series of --input (its --column, or every value). Fails as
// readValues and readColumn do.
Status readSeries(const SeriesOptions& options, std::vector<float>& series);
// The windows of the series; fails with EndedEarly when they are fewer than
// the training windows (or leave none for --origin).
Status countWindows(const SeriesOptions& options, std::size_t values, std::size_t& windows);
// Maps the series to 0.1..0.9 from the range asked for (its own MIN..MAX with
// autoScale, which fails with BadShape for a constant series) and returns
// that range; none leaves the values as they are.
Status scaleSeries(const SeriesOptions& options, std::vector<float>& series, std::optional<Scale>& scale);
// The files' text: values as "%f ", one window (or its inputs, or its
// targets) per line.
SeriesFiles windowFiles(const std::vector<float>& series, std::int32_t n, std::int32_t m, std::size_t train);

// The whole command: check, read, count, scale, cut, and write the files
// named in `options` as one set (all of them replaced, or none). Fails as the
// steps do, and with CannotWrite naming the file.
Status runSeries(const SeriesOptions& options, SeriesReport& report);

nlohmann::json seriesJson(const SeriesReport& report);
// A few lines for a person, the last one giving compare --scale.
std::string seriesText(const SeriesReport& report);

}  // namespace quarvel::cli
