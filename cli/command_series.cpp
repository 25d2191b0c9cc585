// quarvel-cli series: a time series turned into the program's own files, as
// windows of n inputs followed by their m targets, one value apart.
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/command.h"
#include "cli/number_options.h"
#include "cli/training_run.h"
#include "datafiles/file_io.h"
#include "datafiles/number_text.h"

namespace quarvel::cli {

namespace {

struct Scale {
    float min = 0.0f;
    float max = 0.0f;
};

struct SeriesOptions {
    std::string input;
    std::optional<std::int32_t> column;  // none: one number per line, no header
    std::int16_t inputs = 0;
    std::int16_t outputs = 0;
    std::int16_t trainCount = 0;
    bool autoScale = true;
    std::optional<Scale> scale;  // given as MIN,MAX
    std::string training;
    std::string propagation;
    std::string real;
    std::string origin;
    bool json = false;
};

Status entryError(std::string detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, std::move(detail), kExitFailure};
}

// Every value of the text, one after another, whatever the layout.
Status readPlain(const std::string& file, const std::string& text, std::vector<float>& series) {
    NumberScanner scan(text);
    float v = 0.0f;
    while (scan.readFloat(v)) {
        series.push_back(v);
    }
    if (!scan.atEnd()) {
        return Error{ErrorKind::NotANumber, file, scan.valuesRead() + 1, scan.line(), "is not a number", kExitFailure};
    }
    return success();
}

// Column `column` (from 1) of each line after the header line; lines of
// nothing but blanks are skipped.
Status readColumn(const std::string& file, const std::string& text, std::int32_t column, std::vector<float>& series) {
    std::size_t start = 0;
    for (std::int64_t line = 1; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view row(text.data() + start, end - start);
        start = end + 1;
        if (line == 1 || row.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        std::size_t from = 0;
        for (std::int32_t k = 1; k < column && from != std::string_view::npos; ++k) {
            from = row.find(',', from);
            from = from == std::string_view::npos ? from : from + 1;
        }
        const auto where = [&] {
            return "line " + std::to_string(line) + ", column " + std::to_string(column);
        };
        if (from == std::string_view::npos) {
            return Error{ErrorKind::EndedEarly, file, 0, 0, where() + ": the line has fewer columns", kExitFailure};
        }
        const std::string_view field = row.substr(from, row.find(',', from) - from);
        NumberScanner scan(field);
        float v = 0.0f;
        if (!scan.readFloat(v) || !scan.atEnd()) {
            return Error{ErrorKind::NotANumber, file, 0, 0, where() + ": '" + std::string(field) + "' is not a number",
                         kExitFailure};
        }
        series.push_back(v);
    }
    return success();
}

std::string shortest(float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

void appendValues(std::string& out, const std::vector<float>& series, std::size_t from, std::size_t count) {
    for (std::size_t k = from; k < from + count; ++k) {
        appendValue(out, series[k]);
    }
}

Status runSeries(const SeriesOptions& options) {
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
    if (options.scale && !(options.scale->min < options.scale->max)) {
        return entryError("--scale " + shortest(options.scale->min) + "," + shortest(options.scale->max) +
                          ": MIN must be below MAX");
    }

    std::string text;
    if (Status s = readTextFile(options.input, text); !s) {
        return s;
    }
    std::vector<float> series;
    if (Status s = options.column ? readColumn(options.input, text, *options.column, series)
                                  : readPlain(options.input, text, series);
        !s) {
        return s;
    }
    const std::size_t width = std::size_t(n + m);
    const std::size_t windows = series.size() >= width ? series.size() - width + 1 : 0;
    const std::size_t train = std::size_t(options.trainCount);
    if (windows < train) {
        return Error{ErrorKind::EndedEarly,
                     options.input,
                     0,
                     0,
                     "holds " + std::to_string(series.size()) + " values, which make " + std::to_string(windows) +
                         " windows of " + std::to_string(width) + "; --train-count asks for " + std::to_string(train),
                     kExitFailure};
    }
    if (!options.origin.empty() && windows == train) {
        return Error{ErrorKind::EndedEarly,
                     options.input,
                     0,
                     0,
                     "has no window after the " + std::to_string(train) + " training windows for --origin",
                     kExitFailure};
    }

    std::optional<Scale> scale = options.scale;
    if (options.autoScale) {
        Scale s{series.front(), series.front()};
        for (float v : series) {
            s.min = std::min(s.min, v);
            s.max = std::max(s.max, v);
        }
        if (!(s.min < s.max)) {
            return Error{ErrorKind::BadShape,
                         options.input,
                         0,
                         0,
                         "holds the same value everywhere, which cannot be scaled; give --scale none or MIN,MAX",
                         kExitFailure};
        }
        scale = s;
    }
    if (scale) {
        // Logistic outputs stay inside (0, 1); the series goes to [0.1, 0.9].
        const double min = scale->min;
        const double range = double(scale->max) - min;
        for (float& v : series) {
            v = float(0.1 + 0.8 * (double(v) - min) / range);
        }
    }

    std::string trainingText, propagationText, realText, originText;
    for (std::size_t w = 0; w < windows; ++w) {
        if (w < train) {
            appendValues(trainingText, series, w, width);
            trainingText += '\n';
        } else {
            appendValues(propagationText, series, w, std::size_t(n));
            propagationText += '\n';
            appendValues(realText, series, w + std::size_t(n), std::size_t(m));
            realText += '\n';
        }
    }
    if (windows > train) {
        appendValues(originText, series, train, std::size_t(n));
        originText += '\n';
    }
    const std::pair<const std::string*, const std::string*> files[] = {
        {&options.training, &trainingText},
        {&options.propagation, &propagationText},
        {&options.real, &realText},
        {&options.origin, &originText},
    };
    for (const auto& [name, content] : files) {
        if (!name->empty()) {
            if (Status s = writeFileAtomically(*name, *content); !s) {
                return s;
            }
        }
    }

    const std::size_t later = windows - train;  // propagation windows
    const auto nameOrNull = [](const std::string& name) {
        return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
    };
    if (options.json) {
        nlohmann::json report = {
            {"values", series.size()},
            {"windows", windows},
            {"inputs", n},
            {"outputs", m},
            {"trainingWindows", train},
            {"propagationWindows", later},
            {"observations", train},
            {"scale", scale ? nlohmann::json{{"min", floatJson(scale->min)}, {"max", floatJson(scale->max)}}
                            : nlohmann::json(nullptr)},
            {"training", options.training},
            {"propagation", nameOrNull(options.propagation)},
            {"real", nameOrNull(options.real)},
            {"origin", nameOrNull(options.origin)},
        };
        std::printf("%s\n", report.dump().c_str());
        return success();
    }
    std::printf("values: %zu, windows: %zu (inputs %d, targets %d)\n", series.size(), windows, int(n), int(m));
    std::printf("training data: windows 1..%zu in %s (--observations %zu)\n", train, options.training.c_str(), train);
    if (!options.propagation.empty()) {
        std::printf("propagation data: the inputs of windows %zu..%zu in %s\n", train + 1, windows,
                    options.propagation.c_str());
    }
    if (!options.real.empty()) {
        std::printf("real results: the targets of windows %zu..%zu in %s\n", train + 1, windows, options.real.c_str());
    }
    if (!options.origin.empty()) {
        std::printf("forecast origin: window %zu in %s\n", train + 1, options.origin.c_str());
    }
    if (scale) {
        std::printf("scaled from %s..%s to 0.1..0.9 (compare --scale %s,%s)\n", shortest(scale->min).c_str(),
                    shortest(scale->max).c_str(), shortest(scale->min).c_str(), shortest(scale->max).c_str());
    }
    return success();
}

}  // namespace

void bindSeriesCommand(CommandLine& commandLine) {
    auto options = std::make_shared<SeriesOptions>();
    SeriesOptions& o = *options;
    commandLine
        .add("series",
             "Turn a series into the program's files: windows of n inputs and the m targets after "
             "them, one value apart. The first W windows go to the training data file, one window per "
             "line; the inputs of the remaining windows to the propagation data file and their targets "
             "to the real results file, in order. The input is one number per line, or column K of a "
             "CSV file whose first line is a header.")
        .text("--input", o.input, "the series", kRequired)
        .custom(
            "--column", [&o](const std::string& v) { o.column = parseInt32(v, "--column"); },
            "read column K (from 1) of a CSV file with a header line", "INT")
        .int16("--inputs", o.inputs, "values per window that are inputs (n)", kRequired)
        .int16("--outputs", o.outputs, "values per window that are targets (m)", kRequired)
        .int16("--train-count", o.trainCount, "training windows (W); give it to new and train as --observations",
               kRequired)
        .custom(
            "--scale",
            [&o](const std::string& v) {
                o.autoScale = v == "auto";
                o.scale.reset();
                if (v == "auto" || v == "none") {
                    return;
                }
                const std::size_t comma = v.find(',');
                if (comma == std::string::npos) {
                    throw UsageError("--scale: '" + v + "' is not auto, none or MIN,MAX");
                }
                o.scale = Scale{parseReal(v.substr(0, comma), "--scale"), parseReal(v.substr(comma + 1), "--scale")};
            },
            "auto (the default): the series' MIN..MAX mapped linearly to 0.1..0.9, as logistic outputs "
            "stay inside (0, 1); MIN,MAX: that range mapped; none: the values as they are",
            "auto|none|MIN,MAX")
        .text("--training", o.training, "training data file to write", kRequired)
        .text("--propagation", o.propagation, "propagation data file to write")
        .text("--real", o.real, "real results file to write")
        .text("--origin", o.origin,
              "propagation data file to write with the one window after the training windows, "
              "for a forecast of many steps from the end of training")
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] { return runSeries(*options); });
}

}  // namespace quarvel::cli
