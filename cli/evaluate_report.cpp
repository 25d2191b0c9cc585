// evaluate: the report, as JSON and as a table for a person.
#include "cli/evaluate.h"
#include "cli/report_format.h"

namespace quarvel::cli {

namespace {

// Renders a finished report in two forms, as JSON and as a text table, without computing any error
// figure itself. Both walk the parallel lists of names and spans, and number the trained networks
// from the first chosen seed. Parts that apply only to some runs depend on the report: an empty
// grid stands for a run without --select, an empty plot path for no plot. An ARV that is not
// defined becomes null in JSON and n/d in the table.
nlohmann::json optionalJson(const std::optional<double>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

// arvWhole is taken from arvGiven, the ARV against the variance that runEvaluate passes in, which
// is that of all the run's values.
nlohmann::json errorsJson(const SpanErrors& e) {
    return {
        {"mse", e.mse}, {"arvWhole", optionalJson(e.arvGiven)}, {"arvSpan", optionalJson(e.arvSpan)}, {"mae", e.mae}};
}

// Serves both the chosen settings and each grid entry, so the two have the same keys. seeds is a
// pair of first and last seed, both included, not a count. A holdout of 0 windows means none and
// is written as null.
nlohmann::json settingsJson(const ModelSettings& m) {
    return {{"hidden", m.hidden},
            {"seeds", {m.firstSeed, m.lastSeed}},
            {"learnRate", floatJson(m.learnRate)},
            {"tolerance", floatJson(m.tolerance)},
            {"maxCycles", m.maxCycles},
            {"penalty", penaltyJson(m.penalty)},
            {"holdout", m.holdout.windows == 0 ? nlohmann::json(nullptr)
                                               : nlohmann::json{{"windows", m.holdout.windows},
                                                                {"checkEvery", m.holdout.checkEvery},
                                                                {"patience", m.holdout.patience}}}};
}

// Both forms are 10 characters wide, to stay under the two ARV headings of the table.
std::string arvText(const std::optional<double>& v) {
    std::string out;
    v ? appendf(out, "%10.4f", *v) : appendf(out, "%10s", "n/d");
    return out;
}

std::string settingsText(const ModelSettings& m) {
    std::string out = "hidden";
    for (std::int16_t h : m.hidden) {
        out += " " + std::to_string(h);
    }
    // Both seeds are included, hence the + 1: seeds 3..10 are 8 networks.
    appendf(out, ", %d network%s (seeds %d..%d)", m.lastSeed - m.firstSeed + 1, m.lastSeed > m.firstSeed ? "s" : "",
            int(m.firstSeed), int(m.lastSeed));
    if (penaltyApplies(m.penalty)) {
        appendf(out, ", weight %s %g", m.penalty.kind == PenaltyKind::Decay ? "decay" : "elimination",
                double(m.penalty.strength));
    }
    if (m.holdout.windows > 0) {
        appendf(out, ", holdout %d", int(m.holdout.windows));
    }
    return out;
}

}  // namespace

nlohmann::json evaluateJson(const EvaluateReport& r) {
    nlohmann::json spans = nlohmann::json::array();
    // names must be at least as long as spans. Entry 0 is the training span and the tests follow
    // in the order given.
    for (std::size_t k = 0; k < r.spans.size(); ++k) {
        const Judged& j = r.spans[k];
        spans.push_back({{"name", r.names[k]},
                         {"n", j.network.n},
                         {"network", errorsJson(j.network)},
                         {"persistence", errorsJson(j.persistence)},
                         {"ar", errorsJson(j.ar)}});
    }
    nlohmann::json chosen = settingsJson(r.chosen);
    chosen["scale"] = r.scaleTrain ? "train" : "all";
    chosen["scaledFrom"] = {floatJson(r.scale.min), floatJson(r.scale.max)};
    nlohmann::json training = nlohmann::json::array();
    for (std::size_t k = 0; k < r.training.size(); ++k) {
        nlohmann::json one = trainingJson(r.training[k]);
        // The reports carry no seed of their own here; it follows from their position, so they
        // must stay in seed order. With first seed 5, the third report gets seed 7.
        one["seed"] = r.chosen.firstSeed + std::int32_t(k);
        training.push_back(one);
    }
    nlohmann::json out{{"spans", spans}, {"chosen", chosen}, {"training", training}};
    // With --scale train the count is written even when it is 0, so a reader of the JSON can tell
    // none from not applicable. The text report mentions it only above 0.
    if (r.scaleTrain) {
        out["testTargetsBeyondRange"] = r.beyondRange;
    }
    if (!r.grid.empty()) {
        nlohmann::json grid = nlohmann::json::array();
        for (const Candidate& c : r.grid) {
            nlohmann::json one = settingsJson(c.settings);
            one["score"] = c.score;
            grid.push_back(one);
        }
        out["grid"] = grid;
    }
    out["plot"] = r.plot.written.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.plot.written);
    return out;
}

std::string evaluateText(const EvaluateReport& r) {
    std::string out;
    if (!r.grid.empty()) {
        out +=
            "--select: rolling-origin scores inside the training span (mean MSE of its last three 10 % blocks, "
            "as scaled)\n";
        for (const Candidate& c : r.grid) {
            appendf(out, "  %-60s %.6g\n", settingsText(c.settings).c_str(), c.score);
        }
    }
    // After --select these are the winner's settings, and the label changes to tell them from
    // settings given by the user.
    out += (r.grid.empty() ? "network: " : "chosen: ") + settingsText(r.chosen) + "\n";
    for (std::size_t k = 0; k < r.training.size(); ++k) {
        const TrainingReport& t = r.training[k];
        appendf(out, "  seed %d: trained %d cycles, %s\n", int(r.chosen.firstSeed) + int(k), int(t.cycles),
                trainingEndText(t.end));
        if (const std::string held = holdoutText(t.holdoutUsed, t.holdout); !held.empty()) {
            out += "    " + held;
        }
    }
    appendf(out, "scaled from %g..%g (%s) to 0.1..0.9\n", double(r.scale.min), double(r.scale.max),
            r.scaleTrain ? "the training windows' range" : "the range of all values the run uses");
    if (r.scaleTrain && r.beyondRange > 0) {
        appendf(out, "%zu test targets lie outside what a logistic output reaches after that scaling\n", r.beyondRange);
    }
    appendf(out, "%-12s %5s %-12s %12s %10s %10s %12s\n", "span", "n", "forecast", "MSE", "ARV whole", "ARV span",
            "MAE");
    for (std::size_t k = 0; k < r.spans.size(); ++k) {
        const Judged& j = r.spans[k];
        // Each span gives three rows, one per forecast, with the span's name repeated on each. The
        // pairs hold pointers, so the error figures are not copied.
        for (const auto& [name, e] :
             {std::pair{"network", &j.network}, std::pair{"persistence", &j.persistence}, std::pair{"AR", &j.ar}}) {
            appendf(out, "%-12s %5zu %-12s %12.6g %s %s %12.6g\n", r.names[k].c_str(), e->n, name, e->mse,
                    arvText(e->arvGiven).c_str(), arvText(e->arvSpan).c_str(), e->mae);
        }
    }
    // A separate pass over all the figures, so that the explanation of n/d is printed once below
    // the table however many cells need it.
    bool undefined = false;
    for (const Judged& j : r.spans) {
        for (const SpanErrors* e : {&j.network, &j.persistence, &j.ar}) {
            undefined = undefined || !e->arvGiven || !e->arvSpan;
        }
    }
    if (undefined) {
        out += std::string("n/d: ") + kArvNotDefined + "\n";
    }
    if (!r.plot.written.empty()) {
        out += "plot written to " + r.plot.written + "\n";
    }
    return out;
}

}  // namespace quarvel::cli
