// evaluate: the series read, the spans found in it, and the run's values
// scaled and read back as the files hold them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/evaluate.h"
#include "cli/number_options.h"
#include "cli/report_format.h"
#include "cli/series.h"
#include "cli/value_files.h"
#include "datafiles/number_text.h"

namespace quarvel::cli {

namespace {

// Turns the input file into the values, labels and index spans that the rest of the command works
// on. prepareEvaluation checks the options, reads the series, labels each value with its year or
// position and looks the spans up by label. It then cuts the series to the stretch the spans need,
// and from there on indices count from the start of that run, not of the series. The cut values
// are scaled and passed through text, and the values in series units are derived from those
// rounded numbers. The result is built in a local and handed over at the end, so a failure leaves
// the caller's data as it was.
Error badShape(const std::string& detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, detail};
}

// The index of the series value that `label` names (a year or a position).
Status findTarget(const std::vector<double>& labels, std::int64_t label, const std::string& option,
                  std::size_t& index) {
    const auto at = std::find(labels.begin(), labels.end(), double(label));
    // Only an exact match counts, so a year missing between two present ones fails too. The
    // message reads the first and last label, so the labels must not be empty.
    if (at == labels.end()) {
        char range[96];
        std::snprintf(range, sizeof range, " (it runs from %g to %g)", labels.front(), labels.back());
        return badShape(option + ": " + std::to_string(label) + " lies outside the series" + range);
    }
    index = std::size_t(at - labels.begin());
    return success();
}

Status readLabels(const EvaluateOptions& o, std::size_t count, std::vector<double>& labels) {
    labels.clear();
    if (!o.yearColumn) {
        for (std::size_t k = 1; k <= count; ++k) {
            labels.push_back(double(k));
        }
        return success();
    }
    std::vector<float> years;
    if (Status s = readColumn(o.input, *o.yearColumn, years); !s) {
        return s;
    }
    for (std::size_t k = 0; k < years.size(); ++k) {
        if (k > 0 && !(years[k] > years[k - 1])) {
            return Error{ErrorKind::BadShape, o.input, 0, 0,
                         "--year-column " + std::to_string(*o.yearColumn) + ": the years do not increase at line " +
                             std::to_string(k + 2)};
        }
        labels.push_back(double(years[k]));
    }
    return success();
}

// The spans in series indices: [first, last] of each entry.
Status findSpans(const EvaluateOptions& o, const std::vector<double>& labels, std::vector<Span>& spans) {
    spans.clear();
    // The training entry goes first, so spans[0] is the training span and entries[k], spans[k] and
    // o.tests[k - 1] belong together for k from 1. The later checks and prepareEvaluation count on
    // this order.
    std::vector<std::pair<const SpanEntry*, std::string>> entries{{&o.train, "--train " + o.train.text}};
    for (const SpanEntry& t : o.tests) {
        entries.push_back({&t, "--test " + t.text});
    }
    for (const auto& [entry, option] : entries) {
        if (entry->first > entry->last) {
            return badShape(option + " is empty: its first target comes after its last");
        }
        std::size_t first = 0, last = 0;
        if (Status s = findTarget(labels, entry->first, option, first); !s) {
            return s;
        }
        if (Status s = findTarget(labels, entry->last, option, last); !s) {
            return s;
        }
        // Entries include both ends, spans exclude the end: 10:12 by position finds indices 9 and
        // 11 and becomes 9 to 12, three targets.
        spans.push_back({first, last + 1});
    }
    // The index of the first target is also the number of values before it. With 3 inputs,
    // position 4 (index 3) is the earliest target that passes. This also keeps the subtraction of
    // the inputs in prepareEvaluation from wrapping below zero.
    if (spans[0].begin < std::size_t(o.inputs)) {
        return badShape(entries[0].second + ": its first target needs the " + std::to_string(o.inputs) +
                        " values before it, and the series has " + std::to_string(spans[0].begin));
    }
    for (std::size_t k = 1; k < spans.size(); ++k) {
        if (spans[k].begin < spans[0].end) {
            return badShape(entries[k].second + " begins before the training span ends");
        }
        for (std::size_t j = 1; j < k; ++j) {
            // Two spans overlap when each begins before the other ends. 10:12 and 13:15 touch
            // without overlapping and pass. Test spans may come in any order and leave gaps
            // between them.
            if (spans[k].begin < spans[j].end && spans[j].begin < spans[k].end) {
                return badShape(entries[k].second + " overlaps " + entries[j].second);
            }
        }
    }
    return success();
}

// Runs before anything is read. Later code converts the inputs to an unsigned size and sizes
// windows by it, which needs the lower bound of 1 set here.
Status checkOptions(const EvaluateOptions& o) {
    if (o.inputs < 1) {
        return badShape("--inputs must be at least 1, not " + std::to_string(o.inputs));
    }
    if (o.outputs != 1) {
        return badShape("evaluate forecasts one step ahead: --outputs must be 1, not " + std::to_string(o.outputs));
    }
    if (o.yearColumn && !o.column) {
        return badShape("--year-column needs --column: the years stand beside the values in a CSV file");
    }
    if (o.column && *o.column < 1) {
        return badShape("--column must be at least 1, not " + std::to_string(*o.column));
    }
    return success();
}

// The values of `run` (labelled by `labels`) scaled as series does, from the
// range of the first `rangeEnd`, and read back from their text as the files
// hold them. A value beyond that range may scale past the largest float,
// which the files cannot hold.
Status scaleAsFiles(const EvaluateOptions& o, const std::vector<float>& run, const std::vector<double>& labels,
                    std::size_t rangeEnd, Scale& scale, std::vector<float>& scaled) {
    // rangeEnd covers at least one input and one target, so both iterators point at real values.
    const auto [low, high] = std::minmax_element(run.begin(), run.begin() + std::ptrdiff_t(rangeEnd));
    // A range of zero width has nothing to scale by. The message names the training windows only
    // when the range covers less than the run; with --scale train and no test span the two are the
    // same stretch.
    if (!(*low < *high)) {
        return Error{ErrorKind::BadShape, o.input, 0, 0,
                     std::string(rangeEnd < run.size() ? "the training windows' values" : "the values the run uses") +
                         " do not vary: they cannot be scaled, and ARV is not defined"};
    }
    scale = Scale{*low, *high};
    std::string text;
    for (std::size_t k = 0; k < run.size(); ++k) {
        const float v = toUnitRange(run[k], scale);
        if (!std::isfinite(v)) {
            return Error{ErrorKind::BadShape, o.input, 0, 0,
                         std::string("the value of ") + (o.yearColumn ? "year " : "target ") +
                             shortest(float(labels[k])) + " (" + shortest(run[k]) +
                             ") lies too far outside the training windows' range " + shortest(scale.min) + ".." +
                             shortest(scale.max) + ": scaled by it, it would exceed the largest float"};
        }
        appendValue(text, v);
    }
    // Reading back gives the values with the rounding of their text form, and every later step
    // uses these. The text holds one value for each element of run, so the scan asks for as many
    // as were written.
    NumberScanner scan(text);
    scaled.assign(run.size(), 0.0f);
    for (float& v : scaled) {
        scan.readFloat(v);
    }
    return success();
}

}  // namespace

// Only the form is checked here. An entry such as 20:10 parses and is refused later by findSpans.
// The text is kept as typed because it becomes the span's name in the report.
SpanEntry parseSpanEntry(const std::string& text, const std::string& option) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        throw UsageError(option + " takes FIRST:LAST, not " + text);
    }
    return {parseInt32(text.substr(0, colon), option), parseInt32(text.substr(colon + 1), option), text};
}

Status prepareEvaluation(const EvaluateOptions& o, EvaluationData& d) {
    if (Status s = checkOptions(o); !s) {
        return s;
    }
    std::vector<float> series;
    if (Status s = o.column ? readColumn(o.input, *o.column, series) : readValues(o.input, AtWord::IsRefused, series);
        !s) {
        return s;
    }
    if (series.empty()) {
        return Error{ErrorKind::EndedEarly, o.input, 0, 0, "holds no values"};
    }
    std::vector<double> labels;
    std::vector<Span> spans;
    if (Status s = readLabels(o, series.size(), labels); !s) {
        return s;
    }
    if (Status s = findSpans(o, labels, spans); !s) {
        return s;
    }
    // With 3 inputs, --train 11:50 and --test 61:70 by position, the spans are 10 to 50 and 60 to
    // 70. The run then covers 7 to 70, the training span becomes 3 to 43 and the test span 53 to
    // 63. The values between the spans stay in the run.
    const std::size_t begin = spans[0].begin - std::size_t(o.inputs);
    std::size_t end = 0;
    // The furthest end is searched for because the last test span given need not be the latest
    // one.
    for (const Span& s : spans) {
        end = std::max(end, s.end);
    }
    const std::vector<float> run(series.begin() + std::ptrdiff_t(begin), series.begin() + std::ptrdiff_t(end));
    EvaluationData data;
    data.inputs = std::size_t(o.inputs);
    const std::size_t trainingEnd = spans[0].end - begin;
    data.labels.assign(labels.begin() + std::ptrdiff_t(begin), labels.begin() + std::ptrdiff_t(end));
    if (Status s = scaleAsFiles(o, run, data.labels, o.scaleTrain ? trainingEnd : run.size(), data.scale, data.scaled);
        !s) {
        return s;
    }
    for (float v : data.scaled) {
        data.values.push_back(fromUnitRange(double(v), data.scale));
    }
    data.train = {spans[0].begin - begin, spans[0].end - begin};
    data.names.push_back("train");
    for (std::size_t k = 1; k < spans.size(); ++k) {
        const Span t{spans[k].begin - begin, spans[k].end - begin};
        data.tests.push_back(t);
        data.names.push_back(o.tests[k - 1].text);
        for (std::size_t i = t.begin; i < t.end; ++i) {
            // Scaling maps its range to 0.1..0.9, so a test target a little beyond the training
            // range can still fall within 0..1 and is not counted. Values in gaps between spans
            // are not counted either.
            data.beyondRange += data.scaled[i] < 0.0f || data.scaled[i] > 1.0f ? 1 : 0;
        }
    }
    if (o.plotFrom) {
        const std::string option = "--plot-from " + std::to_string(*o.plotFrom);
        std::size_t from = 0;
        // The search runs over the run's labels, so the index found is already relative to the
        // run. findTarget's wording speaks of the whole series, so the detail is replaced while
        // the kind of error stays.
        if (Status s = findTarget(data.labels, *o.plotFrom, option, from); !s) {
            Error e = s.error();
            e.detail = option + " lies outside the values the run uses (from " + shortest(float(data.labels.front())) +
                       " to " + shortest(float(data.labels.back())) + ")";
            return e;
        }
        if (!data.tests.empty() && from > data.tests.front().begin) {
            return badShape(option + " comes after the first target of the first test span");
        }
        data.plotFrom = from;
    }
    d = std::move(data);
    return success();
}

// Window i takes its inputs from index i on and its target at i + inputs, so n windows need inputs
// + n values: 40 windows of 3 inputs use the first 43. The caller must supply at least that many.
std::string trainingText(const std::vector<float>& scaled, std::size_t inputs, std::size_t windows) {
    const std::vector<float> part(scaled.begin(), scaled.begin() + std::ptrdiff_t(inputs + windows));
    return windowFiles(part, std::int32_t(inputs), 1, windows).training;
}

}  // namespace quarvel::cli
