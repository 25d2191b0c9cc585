// evaluate: the whole command, from the series to the figures and the plot.
#include "cli/evaluate.h"

namespace quarvel::cli {

namespace {

// Carries the command from the options to the finished report. It prepares the data, settles the
// settings, trains the networks and fits the autoregression on the training span, then forecasts
// and judges the training span and each test span. The networks read the scaled values, while
// persistence, the autoregression and the error figures use series units. In the lists of names,
// forecasts and results, index 0 is the training span and test k stands at k + 1. The report is
// built in a local and reaches the caller only after the plot step has succeeded.
std::vector<double> inUnits(const std::vector<float>& scaled, const Scale& scale) {
    std::vector<double> out;
    out.reserve(scaled.size());
    for (float v : scaled) {
        out.push_back(fromUnitRange(double(v), scale));
    }
    return out;
}

// The three forecasts of one span, judged.
struct SpanForecasts {
    std::vector<double> network, persistence, ar;
};

// The network's forecasts are mapped back to series units first, so that all three can be judged
// against the same observed values.
Status forecastAll(const EvaluationData& d, std::vector<Network>& members, const ArModel& ar, Span span,
                   SpanForecasts& f) {
    f.network = inUnits(forecastSpan(members, d.scaled, d.inputs, span), d.scale);
    if (Status s = persistenceForecast(d.values, span, f.persistence); !s) {
        return s;
    }
    return arForecast(ar, d.values, span, f.ar);
}

Status judge(const EvaluationData& d, Span span, const SpanForecasts& f, double variance, Judged& out) {
    // A view into d.values, not a copy. It covers the same targets, in the same order, as each of
    // the three forecasts.
    const std::span<const double> observed(d.values.data() + span.begin, span.size());
    for (const auto& [forecast, errors] : {std::pair{&f.network, &out.network},
                                           std::pair{&f.persistence, &out.persistence}, std::pair{&f.ar, &out.ar}}) {
        if (Status s = spanErrors(observed, *forecast, variance, *errors); !s) {
            return s;
        }
    }
    return success();
}

Status choose(const EvaluateOptions& o, const EvaluationData& d, EvaluateReport& r) {
    r.chosen = o.model;
    if (!o.select) {
        return success();
    }
    // The test spans stay out of the choice: only the training windows'
    // values are handed on. They are scaled as the winner's are, so the
    // default scaling's range (which the test values share) is the one thing
    // of them the choice can see; --scale train keeps that out too.
    const std::vector<float> trainingValues(d.scaled.begin(), d.scaled.begin() + std::ptrdiff_t(d.train.end));
    if (Status s = scoreCandidates(selectionGrid(o.model), trainingValues, d.inputs, o.jobs, r.grid); !s) {
        return s;
    }
    // min_element returns the first of equal scores, so the grid's order breaks ties. The grid is
    // not empty here, which makes the dereference valid.
    const auto best = std::min_element(r.grid.begin(), r.grid.end(),
                                       [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    r.chosen = best->settings;
    return success();
}

ForecastPlot plotOf(const EvaluateOptions& o, const EvaluationData& d, const std::vector<SpanForecasts>& f,
                    const EvaluateReport& r) {
    ForecastPlot p;
    p.title = "One-step forecasts of " + baseName(o.input);
    p.xLabel = o.yearColumn ? "year" : "index";
    const auto from = std::ptrdiff_t(d.plotFrom);
    p.x.assign(d.labels.begin() + from, d.labels.end());
    p.observed.assign(d.values.begin() + from, d.values.end());
    // Only test spans are marked in the plot. Their forecasts and results are read at k + 1
    // because entry 0 belongs to the training span.
    for (std::size_t k = 0; k < d.tests.size(); ++k) {
        p.spans.push_back({d.names[k + 1], d.tests[k].begin - d.plotFrom, d.tests[k].end - d.plotFrom, f[k + 1].network,
                           f[k + 1].persistence, r.spans[k + 1].network.arvGiven});
    }
    return p;
}

}  // namespace

Status runEvaluate(const EvaluateOptions& o, EvaluateReport& report) {
    EvaluationData d;
    if (Status s = prepareEvaluation(o, d); !s) {
        return s;
    }
    EvaluateReport r;
    if (Status s = choose(o, d, r); !s) {
        return s;
    }
    // Each training target closes one window, so the span's size is the number of windows: a span
    // from 3 to 43 has 40.
    const std::size_t windows = d.train.size();
    std::vector<Network> members;
    // After --select the winner is trained afresh on all training windows; the networks scored on
    // the blocks saw fewer of them and are not kept.
    if (Status s = trainModel(r.chosen, o.inputs, trainingText(d.scaled, d.inputs, windows), windows, o.jobs, members,
                              &r.training);
        !s) {
        return s;
    }
    ArModel ar;
    if (Status s = fitAr(d.values, d.inputs, d.train, ar); !s) {
        return s;
    }
    std::vector<Span> spans{d.train};
    spans.insert(spans.end(), d.tests.begin(), d.tests.end());
    // Taken once over all the run's values, training and test alike, so that the whole-run ARV has
    // the same denominator in every span.
    const double variance = populationVariance(d.values);
    std::vector<SpanForecasts> forecasts(spans.size());
    r.spans.resize(spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (Status s = forecastAll(d, members, ar, spans[k], forecasts[k]); !s) {
            return s;
        }
        if (Status s = judge(d, spans[k], forecasts[k], variance, r.spans[k]); !s) {
            return s;
        }
    }
    r.names = d.names;
    r.scaleTrain = o.scaleTrain;
    r.scale = d.scale;
    r.beyondRange = d.beyondRange;
    // Has to follow the loop, because plotOf reads the forecasts and the ARV of each test span
    // from r.spans.
    if (Status s = drawRequestedPlot(
            o.plot, [&] { return plotOf(o, d, forecasts, r); }, r.plot);
        !s) {
        return s;
    }
    report = std::move(r);
    return success();
}

}  // namespace quarvel::cli
