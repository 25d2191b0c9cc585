// The input of quarvel-cli evaluate: the first line holds its series and
// span options as on the command line (--column K, --year-column K,
// --inputs N, --outputs N, --train A:B, --test A:B up to 8 times, --scale
// all|train, --plot-from A), read by the command's own value parsers; the
// rest (at most 4 096 bytes) is the series file. No network is trained.
//
// Checked: a usage error names its option; a failure names a file or an
// option; what prepareEvaluation accepts holds together (the spans inside
// the run's values, in order and apart, the training span after the first
// window's inputs, the labels increasing, the scaled values finite, those of
// the series file as the files give them back and, by default, inside
// 0.1..0.9); and the steps the command takes next on it (the training
// windows' text, persistence, the autoregression of up to 8 inputs, the
// forecasts of a small untrained network, the span errors) all succeed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/evaluate.h"
#include "cli/number_options.h"
#include "cli/scale.h"
#include "cli/value_files.h"
#include "engine/create_network.h"
#include "engine/network_entries.h"
#include "fuzz/scratch.h"

namespace {

using namespace quarvel;
using namespace quarvel::cli;

constexpr std::size_t kMaxTests = 8;
constexpr std::size_t kMaxSeriesBytes = 4096;
constexpr std::size_t kMaxModelInputs = 8;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

enum class Parsed { Ok, UsageError, Rejected };

// The options of the first line; Rejected for a word that is not one of them.
Parsed parseOptions(std::string_view line, EvaluateOptions& o) {
    std::istringstream words{std::string(line)};
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) {
        tokens.push_back(w);
    }
    bool trainGiven = false;
    for (std::size_t k = 0; k < tokens.size(); k += 2) {
        if (k + 1 == tokens.size()) {
            return Parsed::Rejected;
        }
        const std::string& name = tokens[k];
        const std::string& value = tokens[k + 1];
        try {
            if (name == "--column") {
                o.column = parseInt32(value, name);
            } else if (name == "--year-column") {
                o.yearColumn = parseInt32(value, name);
            } else if (name == "--inputs") {
                o.inputs = parseInt16(value, name);
            } else if (name == "--outputs") {
                o.outputs = parseInt16(value, name);
            } else if (name == "--train") {
                o.train = parseSpanEntry(value, name);
                trainGiven = true;
            } else if (name == "--test" && o.tests.size() < kMaxTests) {
                o.tests.push_back(parseSpanEntry(value, name));
            } else if (name == "--scale" && (value == "all" || value == "train")) {
                o.scaleTrain = value == "train";
            } else if (name == "--plot-from") {
                o.plotFrom = parseInt32(value, name);
            } else {
                return Parsed::Rejected;
            }
        } catch (const UsageError& e) {
            check(std::string_view(e.what()).starts_with(name));
            return Parsed::UsageError;
        }
    }
    return trainGiven ? Parsed::Ok : Parsed::Rejected;
}

// The invariants of what prepareEvaluation accepted.
void checkData(const EvaluateOptions& o, const EvaluationData& d) {
    const std::size_t n = d.scaled.size();
    check(d.values.size() == n && d.labels.size() == n);
    check(d.inputs == std::size_t(o.inputs) && d.inputs >= 1);
    check(d.train.begin >= d.inputs && d.train.begin < d.train.end && d.train.end <= n);
    check(d.tests.size() == o.tests.size() && d.names.size() == d.tests.size() + 1);
    // The run starts at the first training window's first input and ends
    // at the last target of a span.
    check(d.train.begin == d.inputs);
    std::size_t end = d.train.end;
    for (std::size_t k = 0; k < d.tests.size(); ++k) {
        const Span& t = d.tests[k];
        check(t.begin < t.end && t.end <= n && t.begin >= d.train.end);
        for (std::size_t j = 0; j < k; ++j) {
            check(t.end <= d.tests[j].begin || d.tests[j].end <= t.begin);
        }
        end = std::max(end, t.end);
    }
    check(end == n);
    for (std::size_t k = 1; k < n; ++k) {
        check(d.labels[k] > d.labels[k - 1]);
    }
    std::size_t beyond = 0;
    for (std::size_t k = 0; k < n; ++k) {
        check(std::isfinite(d.scaled[k]) && std::isfinite(d.values[k]));
        if (!o.scaleTrain || k < d.train.end) {
            check(d.scaled[k] >= 0.1f && d.scaled[k] <= 0.9f);
        }
        beyond += d.scaled[k] < 0.0f || d.scaled[k] > 1.0f ? 1 : 0;
    }
    // Only test targets can be beyond the range (a test span's inputs that
    // are no target of any span are not counted).
    check(d.beyondRange <= beyond);
    check(d.plotFrom < n);
    check(d.tests.empty() || d.plotFrom <= d.tests.front().begin);
}

// The run's values as the series file holds them: from the first training
// window's first input on.
std::vector<float> runValues(const EvaluateOptions& o, const EvaluationData& d) {
    std::vector<float> series;
    check((o.column ? readColumn(o.input, *o.column, series) : readValues(o.input, AtWord::IsRefused, series)).ok());
    std::size_t begin = 0;
    if (o.yearColumn) {
        std::vector<float> years;
        check(readColumn(o.input, *o.yearColumn, years).ok());
        const auto first = [&](float y) {
            return double(y) == d.labels.front();
        };
        begin = std::size_t(std::find_if(years.begin(), years.end(), first) - years.begin());
    } else {
        begin = std::size_t(d.labels.front()) - 1;
    }
    check(begin + d.labels.size() <= series.size());
    return {series.begin() + std::ptrdiff_t(begin), series.begin() + std::ptrdiff_t(begin + d.labels.size())};
}

// Each scaled value is the run's value mapped from the scale's range, as the
// six decimals of the files give it back.
void checkScaling(const EvaluateOptions& o, const EvaluationData& d) {
    const std::vector<float> run = runValues(o, d);
    check(d.scale.min < d.scale.max);
    for (std::size_t k = 0; k < run.size(); ++k) {
        const float expected = toUnitRange(run[k], d.scale);
        check(std::isfinite(expected));
        check(std::fabs(double(d.scaled[k]) - double(expected)) <= 5.01e-7 + std::fabs(double(expected)) * 1.2e-7);
    }
}

// The steps runEvaluate takes after the training, with an untrained network.
void checkSteps(const EvaluateOptions& o, const EvaluationData& d) {
    (void)trainingText(d.scaled, d.inputs, d.train.size());
    std::vector<Span> spans{d.train};
    spans.insert(spans.end(), d.tests.begin(), d.tests.end());
    ArModel ar;
    const bool arFitted = d.inputs <= kMaxModelInputs && fitAr(d.values, d.inputs, d.train, ar).ok();
    std::vector<Network> members;
    if (d.inputs <= kMaxModelInputs) {
        NetworkEntries entries;
        entries.layerCountEntry = 3;
        entries.inputCountEntry = o.inputs;
        entries.outputCountEntry = 1;
        entries.hiddenSizes[0] = 3;
        entries.randomSeed = 7;
        members.emplace_back();
        check(buildNetwork(entries, members.back()).ok());
    }
    const double variance = populationVariance(d.values);
    for (const Span& span : spans) {
        const std::span<const double> observed(d.values.data() + span.begin, span.size());
        SpanErrors errors;
        std::vector<double> forecast;
        check(persistenceForecast(d.values, span, forecast).ok());
        check(spanErrors(observed, forecast, variance, errors).ok() && errors.n == span.size());
        if (arFitted) {
            check(arForecast(ar, d.values, span, forecast).ok());
            check(spanErrors(observed, forecast, variance, errors).ok());
        }
        if (!members.empty()) {
            const std::vector<float> f = forecastSpan(members, d.scaled, d.inputs, span);
            check(f.size() == span.size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos || size - newline - 1 > kMaxSeriesBytes) {
        return -1;
    }
    EvaluateOptions o;
    const Parsed parsed = parseOptions(text.substr(0, newline), o);
    if (parsed != Parsed::Ok) {
        return parsed == Parsed::Rejected ? -1 : 0;
    }
    o.input = fuzz::writeScratch("series.csv", data + newline + 1, size - newline - 1);
    EvaluationData d;
    const Status s = prepareEvaluation(o, d);
    if (!s.ok()) {
        const Error& e = s.error();
        const std::string message = describe(e);
        check(!message.empty());
        check(!e.file.empty() || message.find("--") != std::string::npos);
        return 0;
    }
    checkData(o, d);
    checkScaling(o, d);
    checkSteps(o, d);
    return 0;
}
