// The virtual loop: for a time series, step after step, slide the training
// window, lower the learning values, retrain and write the next virtual
// forecast. A caller runs it on any thread; the windows read the progress
// and results while it runs (engine/shared.h, engine/prediction_store.h). A
// refused loop changes nothing; a failed step keeps the steps before it.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "engine/app_state.h"
#include "engine/learning_values.h"
#include "engine/network.h"
#include "engine/pattern_buffer.h"
#include "engine/status.h"
#include "training/training_cycles.h"

namespace quarvel {

// The step reduction: `value` less `step` (rounded to float) when value > 0
// and value >= step, otherwise `value` unchanged. So a value equal to its step
// becomes 0, a step larger than the value changes nothing, and a negative step
// makes a positive value grow. Cannot fail.
float reducedByStep(float value, float step);

// Applies the step reduction to learning.errorTolerance with toleranceStep,
// then to learnRate with learnRateStep, reading the steps as they stand now.
// Virt.Stru and every step of the virtual loop do this. Cannot fail.
void applyStepReduction(LearningValues& learning);

// What one finished step reports.
struct VirtualStep {
    std::int16_t runNumber = 0;                     // virtualRunNumber: the number of the file written
    std::int16_t runs = 0;                          // virtualRuns as read at the start of the step
    TrainingEnd training = TrainingEnd::Converged;  // how the step's training ended
    std::int32_t cycles = 0;                        // cycleCount of the step's training
    float lastMaxError = 0.0f;                      // largest error of its last cycle
    std::string fileName;                           // bare name of the virtual result file
};

// The figures of the step that `state` has just done, its forecast made: its
// number and file name, and the cycles and the last cycle's largest error of
// its training, which ended as `how`; `runs` is the virtualRuns read at the
// start of the step. Cannot fail.
VirtualStep virtualStepOf(const AppState& state, std::int16_t runs, TrainingEnd how);

struct VirtualLoopHooks {
    // Passed to each step's training: called after each chart sample.
    std::function<void()> chartSample;
    // Called after each step's file is written, on the loop's thread (the
    // desktop program repaints its status display there). Must not block.
    std::function<void(const VirtualStep&)> stepDone;
    // Tested before each step and during training; after a stop no further
    // virtual result file is written.
    std::stop_token stop;
};

enum class VirtualLoopEnd {
    Done,     // virtualRunNumber reached virtualRuns
    Stopped,  // the stop request ended it
};

// Whether the loop could do a step now: a network with no more outputs than
// inputs (BadShape) and a loaded pattern buffer of its width (NotReady, naming
// `trainingFileName`, the patterns' file). Reads only.
Status checkVirtualLoopReady(const Network& net, const PatternBuffer& patterns, const std::string& trainingFileName);

// The training of one step, without its forecast: slideTrainingWindow,
// applyStepReduction, resetTrainingProgress and the error history reset,
// then runTrainingCycles with `training`; `how` says how it ended. Fails as
// those do; a diverged training has its weights put back, the slide and the
// reduction stay.
Status trainVirtualStep(AppState& state, const TrainingHooks& training, TrainingEnd& how);

// The loop on the whole state: while settings.virtualRuns >
// results.virtualRunNumber (16-bit, both read again at every
// step), performs one step: slideTrainingWindow, applyStepReduction,
// resetTrainingProgress, runTrainingCycles, then virtualRunNumber + 1 and
// runVirtualPropagation into `folder` (the current directory when empty).
// With no step to do it returns at once. A loop with steps to do is refused
// by checkVirtualLoopReady before anything changes; a failing step (a
// training that diverged, a file that cannot be written) ends the loop with
// its error, its file not written, the steps before it kept and the run
// number of the failed one put back.
Status runVirtualLoop(AppState& state, const std::string& folder, const VirtualLoopHooks& hooks = {},
                      VirtualLoopEnd* end = nullptr);

}  // namespace quarvel
