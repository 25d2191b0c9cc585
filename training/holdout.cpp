/*
 * Wraps runTrainingCycles so that the last patterns of the buffer are used only for measuring. The
 * run sees a lowered patternCount, and a cycleDone hook lets Checker measure the held-out error
 * and copy the weights aside when it improves. Afterwards the count is restored and the best
 * weights are copied back into the network.
 */
#include "training/holdout.h"

#include "engine/float_block.h"
#include "engine/forward_pass.h"

namespace quarvel {

namespace {

Error badShape(const std::string& detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, detail};
}

Status checkHoldout(const PatternBuffer& patterns, const HoldoutOptions& h) {
    // At least one pattern must stay on each side of the split. Zero windows would fail here, but
    // the caller handles that case first.
    if (h.windows < 1 || h.windows >= patterns.patternCount) {
        return badShape("--holdout must be at least 1 and below the " + std::to_string(patterns.patternCount) +
                        " training windows, not " + std::to_string(h.windows));
    }
    if (h.checkEvery < 1) {
        return badShape("--check-every must be at least 1, not " + std::to_string(h.checkEvery));
    }
    if (h.patience < 1) {
        return badShape("--patience must be at least 1, not " + std::to_string(h.patience));
    }
    return success();
}

// The checks of one run: the best error so far and the checks since.
struct Checker {
    Network& net;
    const PatternBuffer& patterns;
    // Half-open range of pattern indexes: 100 patterns with 10 held out give 90 and 100.
    std::int32_t first, last;
    const HoldoutOptions& options;
    const TrainingProgress& progress;
    FloatBlock best;
    HoldoutOutcome outcome;
    std::int32_t sinceBest = 0;
    // Lies below any count reached from 0, so a run without a single check still gets the final
    // one.
    std::int32_t lastChecked = -1;

    // Measures the current weights; false once patience has run out.
    bool check() {
        const std::int32_t cycle = progress.cycleCount.load(std::memory_order_relaxed);
        lastChecked = cycle;
        const double error = heldOutError(net, patterns, first, last);
        ++outcome.checks;
        // The first check is taken unconditionally, as no squared error is below the initial
        // bestMse of 0. Later, an equal or NaN error fails the comparison and counts as no
        // improvement.
        if (outcome.checks == 1 || error < outcome.bestMse) {
            outcome.bestMse = error;
            outcome.bestCycle = cycle;
            copyWeightsOut(net, best.data());
            sinceBest = 0;
            return true;
        }
        // With patience 3, two checks in a row without improvement return true and the third
        // returns false.
        return ++sinceBest < options.patience;
    }
};

}  // namespace

// Needs last above first, since the sum is divided by the number of patterns.
double heldOutError(Network& net, const PatternBuffer& patterns, std::int32_t first, std::int32_t last) {
    const std::int32_t n = net.inputCount();
    const std::int32_t m = net.outputCount();
    double sum = 0.0;
    for (std::int32_t k = first; k < last; ++k) {
        const float* value = patterns.values.data() + std::size_t(k) * std::size_t(patterns.width);
        Matrix& input = net.outputs[0];
        // Slot 0 is the constant 1, so input j comes from value j - 1; the targets follow the n
        // inputs.
        input[0] = 1.0f;
        for (std::int32_t j = 1; j <= n; ++j) {
            input[j] = value[j - 1];
        }
        forwardPass(net);
        const Matrix& output = net.outputs.back();
        for (std::int32_t i = 0; i < m; ++i) {
            const double e = double(output[i]) - double(value[n + i]);
            sum += e * e;
        }
    }
    // Two patterns with two outputs and errors 1, 1, 0 and 2 sum to 6, giving 6 / 4 = 1.5.
    return sum / (double(last - first) * double(m));
}

Status runTrainingWithHoldout(Network& net, PatternBuffer& patterns, const LearningValues& learning,
                              TrainingProgress& progress, const std::string& trainingFileName,
                              const HoldoutOptions& holdout, HoldoutOutcome& outcome, TrainingEnd* end,
                              const TrainingHooks& hooks) {
    if (holdout.windows == 0) {
        outcome = {};
        return runTrainingCycles(net, patterns, learning, progress, trainingFileName, hooks, end);
    }
    if (Status s = checkHoldout(patterns, holdout); !s) {
        return s;
    }
    const std::int32_t all = patterns.patternCount;
    Checker checker{net, patterns, all - holdout.windows, all, holdout, progress, {}, {}};
    if (!checker.best.allocate(weightCount(net))) {
        return Error{ErrorKind::OutOfMemory, "", 0, 0, "no memory for the held-out weights"};
    }
    TrainingHooks withChecks = hooks;
    // Takes the place of a cycleDone passed in by the caller; chartSample and stop are kept from
    // the copy.
    withChecks.cycleDone = [&] {
        const std::int32_t cycle = progress.cycleCount.load(std::memory_order_relaxed);
        return cycle % holdout.checkEvery != 0 || checker.check();
    };
    TrainingEnd how{};
    // The buffer shows the training windows only: the loop wraps at their end.
    patterns.patternCount = all - holdout.windows;
    Status s = runTrainingCycles(net, patterns, learning, progress, trainingFileName, withChecks, &how);
    // Restored before the status is tested, so a failed run also gives the whole buffer back.
    patterns.patternCount = all;
    if (!s) {
        return s;
    }
    // Stopped can come from a stop request or from the hook returning false; without a request it
    // was patience.
    checker.outcome.stoppedEarly = how == TrainingEnd::Stopped && !hooks.stop.stop_requested();
    // The hook is not called for a converged cycle. With checkEvery 10 and convergence at cycle
    // 37, the last check was at 30, so the final weights are measured here.
    if (checker.lastChecked != progress.cycleCount.load(std::memory_order_relaxed)) {
        checker.check();
    }
    copyWeightsIn(net, checker.best.data());
    outcome = checker.outcome;
    if (end != nullptr) {
        *end = how;
    }
    return success();
}

}  // namespace quarvel
