#include "training/training_cycles.h"

#include <cmath>

#include "datafiles/training_set.h"
#include "engine/kernels.h"
#include "training/error_history.h"

namespace quarvel {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

Status checkReady(const Network& net, const PatternBuffer& patterns, const std::string& trainingFileName) {
    const auto refuse = [&](const std::string& why) {
        return Error{ErrorKind::NotReady, trainingFileName, 0, 0, why, kExitFailure};
    };
    if (!net.exists()) {
        return refuse("cannot train: there is no network");
    }
    if (!patterns.loaded()) {
        return refuse("cannot train: no training patterns are loaded");
    }
    const std::int64_t width = std::int64_t(net.inputCount()) + net.outputCount();
    if (patterns.width != width) {
        return refuse("cannot train: the patterns hold " + std::to_string(patterns.width) +
                      " values each, the network needs " + std::to_string(width));
    }
    return success();
}

void storeSample(TrainingProgress& progress, const TrainingHooks& hooks) {
    // The chart shifts the history when it handles the message; should it
    // fall far behind, a sample that has no room is dropped.
    appendErrorSample(progress, chartSample(progress.maxError.load(relaxed)));
    if (hooks.chartSample) {
        hooks.chartSample();
    }
}

// A copy of the weights in `before`, taken as a run starts.
Status keepWeights(const Network& net, const std::string& trainingFileName, FloatBlock& before) {
    if (!before.allocate(weightCount(net))) {
        return Error{ErrorKind::OutOfMemory,
                     trainingFileName,
                     0,
                     0,
                     "not enough memory to keep the weights while the network trains",
                     kExitTrainingData};
    }
    copyWeightsOut(net, before.data());
    return success();
}

// The end of a cycle: its count, its largest error and, every
// kCyclesPerSample cycles, a chart sample.
void countCycle(TrainingProgress& progress, const TrainingHooks& hooks, std::int32_t& sinceSample) {
    const std::int32_t cycles = progress.cycleCount.load(relaxed) + 1;
    progress.cycleCount.store(cycles, relaxed);
    progress.lastMaxError.store(progress.maxError.load(relaxed), relaxed);
    if (++sinceSample >= kCyclesPerSample) {
        storeSample(progress, hooks);
        sinceSample = 0;
    }
}

// Ends the run's work on the weights; a run whose weights stopped being
// finite gets the weights of `before` back and fails, naming the data it was
// trained on. A run that ended within a cycle (`unchecked`) has not been
// checked since its last weight update.
Status endRun(Network& net, const TrainingPlan& plan, bool diverged, bool unchecked, const float* before,
              const std::string& trainingFileName) {
    endTraining(net, plan);
    if (diverged || (unchecked && !weightsFinite(net, TrainingPlan{}))) {
        copyWeightsIn(net, before);
        return Error{ErrorKind::Diverged,
                     trainingFileName,
                     0,
                     0,
                     "the training diverged: the weights are no longer finite numbers",
                     kExitFailure};
    }
    return success();
}

}  // namespace

std::int16_t chartSample(float maxError) {
    const double product = double(maxError) * 200.0;
    if (!std::isfinite(product)) {
        return 10;
    }
    // Low 16 bits of the truncated product, exact for any magnitude.
    double low = std::fmod(std::trunc(product), 65536.0);
    if (low < 0) {
        low += 65536.0;
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(low) + 10u));
}

Status runTrainingCycles(Network& net, PatternBuffer& patterns, const LearningValues& learning,
                         TrainingProgress& progress, const std::string& trainingFileName, const TrainingHooks& hooks,
                         TrainingEnd* end) {
    if (Status s = checkReady(net, patterns, trainingFileName); !s) {
        return s;
    }
    // A run whose weights stop being finite puts these back.
    FloatBlock before;
    if (Status s = keepWeights(net, trainingFileName, before); !s) {
        return s;
    }
    enum class Phase { AllWithin, SomeOutside, Finished };
    const std::int32_t patternCount = patterns.patternCount;
    std::int32_t remaining = patternCount;
    Phase phase = Phase::AllWithin;
    clearErrorHistory(progress);
    std::int32_t sinceSample = 0;
    TrainingEnd how = TrainingEnd::CycleLimit;
    TrainingPlan plan = planTraining(net, learning.penalty);
    bool diverged = false;
    bool uncheckedPatterns = false;  // patterns learnt since the last check

    while (phase != Phase::Finished) {
        if (hooks.stop.stop_requested()) {
            how = TrainingEnd::Stopped;
            break;
        }
        feedNextPattern(net, patterns);
        // forwardPass, computeOutputError and, out of tolerance,
        // backPropagate and updateWeights.
        if (learnPattern(net, learning, progress, plan) == 0) {
            phase = Phase::SomeOutside;
            uncheckedPatterns = true;
        }
        if (--remaining == 0) {
            countCycle(progress, hooks, sinceSample);
            // Once a cycle: weights that are no longer finite stay so.
            if (uncheckedPatterns && !weightsFinite(net, plan)) {
                diverged = true;
                break;
            }
            uncheckedPatterns = false;
            if (phase == Phase::AllWithin) {
                phase = Phase::Finished;
                how = TrainingEnd::Converged;
            } else {
                remaining = patternCount;
                patterns.cursor = 0;
                phase = Phase::AllWithin;
                progress.maxError.store(0.0f, relaxed);
                if (hooks.cycleDone) {
                    endTraining(net, plan);  // the hook reads the weights
                    if (!hooks.cycleDone()) {
                        how = TrainingEnd::Stopped;
                        break;
                    }
                }
            }
        }
        // The limit is tested after every pattern, but cycleCount changes only
        // at the end of a cycle: a run that does not converge completes
        // maxCycles + 1 cycles, and a negative limit stops after one pattern.
        if (progress.cycleCount.load(relaxed) > std::int32_t(learning.maxCycles.load(relaxed))) {
            phase = Phase::Finished;
        }
    }
    if (Status s = endRun(net, plan, diverged, uncheckedPatterns, before.data(), trainingFileName); !s) {
        return s;
    }
    if (end != nullptr) {
        *end = how;
    }
    return success();
}

}  // namespace quarvel
