/*
 * Turns option texts into checked penalties, counts and seed ranges, and turns the settings and
 * outcomes of these modes into report parts. The parsers let the shared number parsers read the
 * text, then test the range themselves and throw UsageError with the option's name. The report
 * functions take both "off" and "on" settings and give null or an empty string for "off".
 */
#include "cli/training_modes.h"

#include <thread>

#include "cli/number_options.h"
#include "cli/report_format.h"

namespace quarvel::cli {

namespace {

// Shared by both penalties, so the option is passed in for the message. A strength of 0 is
// accepted.
float strength(const std::string& text, const std::string& option) {
    const float value = parseReal(text, option);
    if (value < 0.0f) {
        throw UsageError(option + ": the strength L must be at least 0, not " + text);
    }
    return value;
}

}  // namespace

WeightPenalty parseWeightDecay(const std::string& text) {
    // The 1.0f only fills the scale field, which penaltyJson reports as null for decay.
    return {PenaltyKind::Decay, strength(text, "--weight-decay"), 1.0f};
}

// Splits at the first comma: "0.001,2" gives L = 0.001 and W0 = 2. W0 is read first, so its error
// is the one shown when both parts are bad.
WeightPenalty parseWeightElimination(const std::string& text) {
    const std::string option = "--weight-elimination";
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        throw UsageError(option + " takes L,W0, not " + text);
    }
    const float scale = parseReal(text.substr(comma + 1), option);
    // Negated so that a NaN is refused too.
    if (!(scale > 0.0f)) {
        throw UsageError(option + ": the scale W0 must be above 0, not " + text.substr(comma + 1));
    }
    return {PenaltyKind::Elimination, strength(text.substr(0, comma), option), scale};
}

std::int32_t parseAtLeastOne(const std::string& text, const std::string& option) {
    const std::int32_t value = parseInt32(text, option);
    if (value < 1) {
        throw UsageError(option + " must be at least 1, not " + text);
    }
    return value;
}

// For "3..7" the dots are at 1, so the parts are "3" and, two characters further on, "7". Equal
// ends such as "5..5" are a range of one seed.
SeedRange parseSeedRange(const std::string& text) {
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos) {
        throw UsageError("--seeds takes A..B, not " + text);
    }
    const SeedRange r{parseInt16(text.substr(0, dots), "--seeds"), parseInt16(text.substr(dots + 2), "--seeds")};
    if (r.first > r.last) {
        throw UsageError("--seeds " + text + ": the first seed may not exceed the last");
    }
    return r;
}

std::int32_t machineJobs() {
    const unsigned n = std::thread::hardware_concurrency();
    // The standard library returns 0 when it cannot tell the number of threads.
    return n == 0 ? 1 : std::int32_t(n);
}

nlohmann::json penaltyJson(const WeightPenalty& p) {
    if (!penaltyApplies(p)) {
        return nullptr;
    }
    nlohmann::json out{{"kind", p.kind == PenaltyKind::Decay ? "decay" : "elimination"},
                       {"strength", floatJson(p.strength)}};
    // The key is present for both kinds, so a reader of the JSON need not test for it.
    out["scale"] = p.kind == PenaltyKind::Elimination ? floatJson(p.scale) : nlohmann::json(nullptr);
    return out;
}

nlohmann::json holdoutJson(const HoldoutOptions& o, const HoldoutOutcome& r) {
    if (o.windows == 0) {
        return nullptr;
    }
    return {{"windows", o.windows},          {"checkEvery", o.checkEvery}, {"patience", o.patience},
            {"bestCycle", r.bestCycle},      {"bestMse", r.bestMse},       {"checks", r.checks},
            {"stoppedEarly", r.stoppedEarly}};
}

std::string holdoutText(const HoldoutOptions& o, const HoldoutOutcome& r) {
    std::string out;
    if (o.windows == 0) {
        return out;
    }
    appendf(out, "held out the last %d windows: the best of %d checks was at cycle %d (MSE %g)", int(o.windows),
            int(r.checks), int(r.bestCycle), r.bestMse);
    // The count shown is the patience asked for, not r.checks, which is the number of all checks.
    // The sentence is closed below in either case.
    if (r.stoppedEarly) {
        appendf(out, "; stopped after %d checks without improvement", int(o.patience));
    }
    out += "; its weights were kept\n";
    return out;
}

}  // namespace quarvel::cli
