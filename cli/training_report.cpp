/*
 * Formats the plain figures of a training run, or of one virtual step, as JSON and as text. The
 * penalty and held-out parts come from the helpers in the training modes, and a run without them
 * shows only the basic figures. Nothing here reads the program's state, so the reports can be made
 * at any time after the run.
 */
#include "cli/training_report.h"

#include "cli/report_format.h"
#include "cli/training_modes.h"

namespace quarvel::cli {

const char* trainingEndText(TrainingEnd end) {
    // Without a default label a compiler can warn about an enumerator that has no case. The return
    // after the switch serves a value outside the enumerators.
    switch (end) {
        case TrainingEnd::Converged:
            return "converged";
        case TrainingEnd::CycleLimit:
            return "stopped at the cycle limit";
        case TrainingEnd::Stopped:
            return "stopped";
    }
    return "";
}

// "converged" is false both for the cycle limit and for a stop; only the text report tells these
// apart. The text also gives the cycle limit, while maxError, the learn rate and the tolerance are
// in the JSON alone.
nlohmann::json trainingJson(const TrainingReport& r) {
    nlohmann::json out = {
        {"cycles", r.cycles},
        {"converged", r.end == TrainingEnd::Converged},
        {"lastMaxError", floatJson(r.lastMaxError)},
        {"maxError", floatJson(r.maxError)},
        {"learnRate", floatJson(r.learnRate)},
        {"tolerance", floatJson(r.tolerance)},
    };
    // The key is left out when no penalty applies, although penaltyJson would give null for it.
    if (penaltyApplies(r.penalty)) {
        out["penalty"] = penaltyJson(r.penalty);
    }
    if (r.holdoutUsed.windows > 0) {
        out["holdout"] = holdoutJson(r.holdoutUsed, r.holdout);
    }
    return out;
}

std::string trainingText(const TrainingReport& r, const std::string& saved) {
    std::string out;
    appendf(out, "trained %d cycles: %s (cycle limit %d)\n", int(r.cycles), trainingEndText(r.end), int(r.maxCycles));
    appendf(out, "largest error in the last cycle: %g\n", double(r.lastMaxError));
    if (penaltyApplies(r.penalty)) {
        const WeightPenalty& p = r.penalty;
        p.kind == PenaltyKind::Decay
            ? appendf(out, "weight decay %g on every weight but the bias weights\n", double(p.strength))
            : appendf(out, "weight elimination %g with scale %g on every weight but the bias weights\n",
                      double(p.strength), double(p.scale));
    }
    // Needs no test, as the text is empty when held-out stopping was off.
    out += holdoutText(r.holdoutUsed, r.holdout);
    if (!saved.empty()) {
        appendf(out, "network written to %s\n", saved.c_str());
    }
    return out;
}

nlohmann::json virtualStepJson(const VirtualStepReport& step) {
    // Created as an array so that an empty forecast appears as [] and not as null.
    nlohmann::json forecast = nlohmann::json::array();
    for (float v : step.forecast) {
        forecast.push_back(floatJson(v));
    }
    return {
        {"run", step.run},
        {"file", step.file},
        {"cycles", step.cycles},
        {"converged", step.converged},
        {"lastMaxError", floatJson(step.lastMaxError)},
        {"tolerance", floatJson(step.tolerance)},
        {"learnRate", floatJson(step.learnRate)},
        {"forecast", forecast},
    };
}

std::string forecastText(const std::vector<float>& forecast) {
    std::string out;
    for (float value : forecast) {
        // The value the JSON report holds, so that both say the same.
        const nlohmann::json v = floatJson(value);
        // floatJson gives null for a value that JSON cannot hold as a number, and get<double>()
        // would throw on it.
        if (v.is_null()) {
            out += " #NAN";
        } else {
            appendf(out, " %f", v.get<double>());
        }
    }
    return out;
}

std::string virtualStepText(const VirtualStepReport& step) {
    // Each value brings its own leading blank, so none is added after "forecast".
    std::string out = step.file + ": forecast" + forecastText(step.forecast);
    appendf(out, " (%d cycles, %s)\n", int(step.cycles), step.converged ? "converged" : "stopped at the cycle limit");
    return out;
}

}  // namespace quarvel::cli
