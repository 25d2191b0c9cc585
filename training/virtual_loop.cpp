/*
 * Alternates training and propagation until the run number reaches the wanted count, a stop is
 * requested or a call fails. Each pass slides the training window, lowers the tolerance and
 * learning rate, trains, propagates and reports through stepDone. The passes work on one AppState,
 * so each starts from the weights and learning values the last one left.
 */
#include "training/virtual_loop.h"

#include "datafiles/virtual_forecast.h"
#include "training/chains.h"

namespace quarvel {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// The load and the store are separate operations, so no other thread may write the value during
// the call.
void reduce(Shared<float>& value, const Shared<float>& step) {
    value.store(reducedByStep(value.load(relaxed), step.load(relaxed)), relaxed);
}

}  // namespace

float reducedByStep(float value, float step) {
    // 0.5 with step 0.125 gives 0.375, while 0.1 with the same step stays 0.1, so a positive value
    // never drops below zero. A value equal to its step becomes 0 and then stays there.
    if (value > 0.0f && value >= step) {
        return float(double(value) - double(step));
    }
    return value;
}

void applyStepReduction(LearningValues& learning) {
    reduce(learning.errorTolerance, learning.toleranceStep);
    reduce(learning.learnRate, learning.learnRateStep);
}

// The network is tested first because the later tests use its counts. Only the pattern error names
// the training file, as the others do not concern it.
Status checkVirtualLoopReady(const Network& net, const PatternBuffer& patterns, const std::string& trainingFileName) {
    if (!net.exists()) {
        return Error{ErrorKind::NotReady, "", 0, 0, "the virtual loop cannot run: there is no network", kExitFailure};
    }
    if (net.outputCount() > net.inputCount()) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "the virtual loop feeds the outputs back as inputs, so it needs no more "
                     "outputs than inputs; the network has " +
                         std::to_string(net.inputCount()) + " inputs and " + std::to_string(net.outputCount()) +
                         " outputs",
                     kExitFailure};
    }
    const std::int64_t width = std::int64_t(net.inputCount()) + net.outputCount();
    if (!patterns.loaded() || patterns.width != width) {
        return Error{ErrorKind::NotReady,
                     trainingFileName,
                     0,
                     0,
                     patterns.loaded() ? "the training patterns do not fit the network"
                                       : "the virtual loop cannot run: no training patterns are loaded",
                     kExitFailure};
    }
    return success();
}

Status trainVirtualStep(AppState& state, const TrainingHooks& training, TrainingEnd& how) {
    // Sliding comes before the reduction, so a failure here leaves the learning values unreduced.
    if (Status s = slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName);
        !s) {
        return s;
    }
    // Also resets the progress, which runTrainingCycles expects of its caller.
    prepareVirtualTraining(state);
    return runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                             state.files.trainingFileName, training, &how);
}

// Takes runs as an argument because the setting may have changed since the pass began; the report
// shows the count that pass was started with.
VirtualStep virtualStepOf(const AppState& state, std::int16_t runs, TrainingEnd how) {
    VirtualStep step;
    step.runNumber = state.results.virtualRunNumber.load(relaxed);
    step.runs = runs;
    step.training = how;
    step.cycles = state.progress.cycleCount.load(relaxed);
    step.lastMaxError = state.progress.lastMaxError.load(relaxed);
    step.fileName = virtualFileName(step.runNumber);
    return step;
}

Status runVirtualLoop(AppState& state, const std::string& folder, const VirtualLoopHooks& hooks, VirtualLoopEnd* end) {
    // Set before any check, so a failing call also leaves Done here; callers must look at the
    // Status first.
    if (end != nullptr) {
        *end = VirtualLoopEnd::Done;
    }
    // Comes before the readiness check, so with no steps left the call succeeds even without a
    // network.
    if (!virtualStepsRemain(state.settings, state.results)) {
        return success();
    }
    if (Status s = checkVirtualLoopReady(state.network, state.patterns, state.files.trainingFileName); !s) {
        return s;
    }
    // The empty last member is cycleDone: within this loop, only a stop request can end training
    // as Stopped.
    const TrainingHooks training{hooks.chartSample, hooks.stop, {}};
    for (;;) {
        if (hooks.stop.stop_requested()) {
            if (end != nullptr) {
                *end = VirtualLoopEnd::Stopped;
            }
            return success();
        }
        // Read anew on each pass, so a change of the setting during training lengthens or shortens
        // the loop. Nothing in this function raises virtualRunNumber; that is up to the calls
        // given state.results.
        const std::int16_t runs = state.settings.virtualRuns.load(relaxed);
        if (!(runs > state.results.virtualRunNumber.load(relaxed))) {
            return success();
        }
        TrainingEnd how = TrainingEnd::Converged;
        if (Status s = trainVirtualStep(state, training, how); !s) {
            return s;
        }
        // The second test catches a stop requested after training had already ended by itself.
        if (how == TrainingEnd::Stopped || hooks.stop.stop_requested()) {
            continue;  // reported as a stop at the top, with no file written
        }
        if (Status s =
                runNextVirtualPropagation(state.network, state.results, state.files.virtualResultFileName, folder);
            !s) {
            return s;
        }
        if (hooks.stepDone) {
            hooks.stepDone(virtualStepOf(state, runs, how));
        }
    }
}

}  // namespace quarvel
