/*
 * Cuts a list of numbers into overlapping windows, scales the numbers and writes the windows as
 * text files. runSeries drives the steps in a fixed order: the options are checked before the
 * input is read, the windows counted before the values are scaled, and the files written last, so
 * a failing step leaves them as they were. One vector of floats passes from step to step and is
 * rewritten in place by the scaling, so the files hold the scaled values. The two report functions
 * work from the filled report alone.
 */
#include "cli/series.h"

#include <algorithm>
#include <cmath>

#include "cli/report_format.h"
#include "cli/value_files.h"
#include "datafiles/file_io.h"
#include "datafiles/number_text.h"

namespace quarvel::cli {

namespace {

// The file name is empty and the positions are 0 because the error lies in an option, which the
// detail names itself.
Status entryError(std::string detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, std::move(detail), kExitFailure};
}

// Makes one line of a file. There is no bounds check, so from + count must not exceed the size of
// the series.
void appendValues(std::string& out, const std::vector<float>& series, std::size_t from, std::size_t count) {
    for (std::size_t k = from; k < from + count; ++k) {
        appendValue(out, series[k]);
    }
    out += '\n';
}

nlohmann::json nameOrNull(const std::string& name) {
    return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
}

}  // namespace

// Sets both fields on each call, so a later --scale fully replaces an earlier one: "auto" gives
// true and no range, "none" false and no range, MIN,MAX false and a range. When parseScale throws,
// the options are left as for "none".
void parseSeriesScale(const std::string& text, SeriesOptions& options) {
    options.autoScale = text == "auto";
    options.scale.reset();
    if (text != "auto" && text != "none") {
        options.scale = parseScale(text, "--scale", "auto, none or MIN,MAX");
    }
}

// The later steps cast these counts to std::size_t, where a negative one would turn into a huge
// number, so this check has to come first.
Status checkSeriesOptions(const SeriesOptions& options) {
    const std::int32_t n = options.inputs;
    const std::int32_t m = options.outputs;
    if (n < 1 || m < 1) {
        return entryError("a window needs at least 1 input and 1 target, not " + std::to_string(n) + " and " +
                          std::to_string(m));
    }
    if (options.trainCount < 1) {
        return entryError("--train-count " + std::to_string(options.trainCount) +
                          ": at least 1 training window is needed");
    }
    if (options.column && *options.column < 1) {
        return entryError("--column " + std::to_string(*options.column) + ": columns are counted from 1");
    }
    // This covers only a range given by the user. The automatic range is not known before the
    // values are read, and scaleSeries tests it then.
    return checkScale(options.scale);
}

// The readers append to the vector, hence the clearing first. In a file without columns a word is
// an error, not the end of the values.
Status readSeries(const SeriesOptions& options, std::vector<float>& series) {
    series.clear();
    return options.column ? readColumn(options.input, *options.column, series)
                          : readValues(options.input, AtWord::IsRefused, series);
}

// With 10 values, 3 inputs and 1 target the width is 4 and there are 10 - 4 + 1 = 7 windows. A
// train count of 8 then fails, and 7 passes only without --origin.
Status countWindows(const SeriesOptions& options, std::size_t values, std::size_t& windows) {
    const std::size_t width = std::size_t(options.inputs + options.outputs);
    const std::size_t train = std::size_t(options.trainCount);
    // The comparison comes before the subtraction because the unsigned difference would wrap for a
    // series shorter than one window.
    windows = values >= width ? values - width + 1 : 0;
    if (windows < train) {
        return Error{ErrorKind::EndedEarly,
                     options.input,
                     0,
                     0,
                     "holds " + std::to_string(values) + " values, which make " + std::to_string(windows) +
                         " windows of " + std::to_string(width) + "; --train-count asks for " + std::to_string(train),
                     kExitFailure};
    }
    // With no window left over, the propagation and real results are just empty texts, but the
    // origin is the inputs of one particular window, which must exist.
    if (!options.origin.empty() && windows == train) {
        return Error{ErrorKind::EndedEarly,
                     options.input,
                     0,
                     0,
                     "has no window after the " + std::to_string(train) + " training windows for --origin",
                     kExitFailure};
    }
    return success();
}

// Works in place. When a value fails, those before it are already scaled and `scale` is already
// set, so the series is of no further use to the caller.
Status scaleSeries(const SeriesOptions& options, std::vector<float>& series, std::optional<Scale>& scale) {
    scale = options.scale;
    if (options.autoScale && !series.empty()) {
        const auto [low, high] = std::minmax_element(series.begin(), series.end());
        // The negated comparison also refuses a NaN bound, which a test for low >= high would let
        // through.
        if (!(*low < *high)) {
            return Error{ErrorKind::BadShape,
                         options.input,
                         0,
                         0,
                         "holds the same value everywhere, which cannot be scaled; give --scale none or MIN,MAX",
                         kExitFailure};
        }
        // The bounds are copied out here because low and high are iterators into the series, whose
        // elements the loop below overwrites.
        scale = Scale{*low, *high};
    }
    if (scale) {
        // A value far outside a given range may scale past the largest
        // float, which the files cannot hold.
        for (std::size_t k = 0; k < series.size(); ++k) {
            // Kept apart from the series until it has passed the test, so that the message can
            // still show the value as read.
            const float v = toUnitRange(series[k], *scale);
            if (!std::isfinite(v)) {
                return Error{ErrorKind::BadShape,
                             options.input,
                             0,
                             0,
                             "value " + std::to_string(k + 1) + " (" + shortest(series[k]) +
                                 ") lies too far outside the scale " + shortest(scale->min) + ".." +
                                 shortest(scale->max) + ": scaled by it, it would exceed the largest float",
                             kExitFailure};
            }
            series[k] = v;
        }
    }
    return success();
}

// Window w starts at value w, counted from 0. The values 1 to 6 with n = 2, m = 1 and train = 2
// make 4 windows: training gets "1 2 3" and "2 3 4", propagation "3 4" and "4 5", real "5" and
// "6", and origin "3 4".
SeriesFiles windowFiles(const std::vector<float>& series, std::int32_t n, std::int32_t m, std::size_t train) {
    const std::size_t width = std::size_t(n) + std::size_t(m);
    // Counted again from the series itself, so the function does not depend on countWindows. A
    // series that is too short gives four empty texts.
    const std::size_t windows = series.size() >= width ? series.size() - width + 1 : 0;
    SeriesFiles files;
    for (std::size_t w = 0; w < windows; ++w) {
        if (w < train) {
            appendValues(files.training, series, w, width);
        } else {
            appendValues(files.propagation, series, w, std::size_t(n));
            appendValues(files.real, series, w + std::size_t(n), std::size_t(m));
        }
    }
    // The same values as the first line of the propagation text. The test keeps the read inside
    // the series when there is no such window.
    if (windows > train) {
        appendValues(files.origin, series, train, std::size_t(n));
    }
    return files;
}

Status runSeries(const SeriesOptions& options, SeriesReport& report) {
    std::vector<float> series;
    std::size_t windows = 0;
    std::optional<Scale> scale;
    if (Status s = checkSeriesOptions(options); !s) {
        return s;
    }
    if (Status s = readSeries(options, series); !s) {
        return s;
    }
    // As at least one training window is required, success here also means that the series is not
    // empty when it is scaled.
    if (Status s = countWindows(options, series.size(), windows); !s) {
        return s;
    }
    if (Status s = scaleSeries(options, series, scale); !s) {
        return s;
    }
    const std::size_t train = std::size_t(options.trainCount);
    SeriesFiles text = windowFiles(series, options.inputs, options.outputs, train);
    std::vector<FileContent> files;
    // The pairs hold pointers so that each text can be moved out of `text` instead of copied. The
    // first pair is spelled out to give the list its element type.
    for (auto [name, content] : {std::pair{&options.training, &text.training},
                                 {&options.propagation, &text.propagation},
                                 {&options.real, &text.real},
                                 {&options.origin, &text.origin}}) {
        if (!name->empty()) {
            files.push_back({*name, std::move(*content)});
        }
    }
    if (Status s = writeFilesAtomically(files); !s) {
        return s;
    }
    // Assigned only after the files are written, so a failed run leaves the caller's report
    // unchanged.
    report = SeriesReport{
        series.size(),       windows,      train,         options.inputs, options.outputs, scale, options.training,
        options.propagation, options.real, options.origin};
    return success();
}

nlohmann::json seriesJson(const SeriesReport& r) {
    // The subtraction below cannot wrap, since countWindows refuses fewer windows than training
    // windows. "observations" repeats the training window count under the name of the
    // --observations option.
    return {
        {"values", r.values},
        {"windows", r.windows},
        {"inputs", r.inputs},
        {"outputs", r.outputs},
        {"trainingWindows", r.train},
        {"propagationWindows", r.windows - r.train},
        {"observations", r.train},
        {"scale", r.scale ? nlohmann::json{{"min", floatJson(r.scale->min)}, {"max", floatJson(r.scale->max)}}
                          : nlohmann::json(nullptr)},
        {"training", r.training},
        {"propagation", nameOrNull(r.propagation)},
        {"real", nameOrNull(r.real)},
        {"origin", nameOrNull(r.origin)},
    };
}

// Windows are numbered from 1 here, so the first one after training is r.train + 1. Lines for
// files without a name are left out, and so is the scale line when the values were not scaled.
std::string seriesText(const SeriesReport& r) {
    std::string out;
    appendf(out, "values: %zu, windows: %zu (inputs %d, targets %d)\n", r.values, r.windows, int(r.inputs),
            int(r.outputs));
    appendf(out, "training data: windows 1..%zu in %s (--observations %zu)\n", r.train, r.training.c_str(), r.train);
    if (!r.propagation.empty()) {
        appendf(out, "propagation data: the inputs of windows %zu..%zu in %s\n", r.train + 1, r.windows,
                r.propagation.c_str());
    }
    if (!r.real.empty()) {
        appendf(out, "real results: the targets of windows %zu..%zu in %s\n", r.train + 1, r.windows, r.real.c_str());
    }
    if (!r.origin.empty()) {
        appendf(out, "forecast origin: window %zu in %s\n", r.train + 1, r.origin.c_str());
    }
    if (r.scale) {
        const std::string min = shortest(r.scale->min), max = shortest(r.scale->max);
        appendf(out, "scaled from %s..%s to 0.1..0.9 (compare --scale %s,%s)\n", min.c_str(), max.c_str(), min.c_str(),
                max.c_str());
    }
    return out;
}

}  // namespace quarvel::cli
