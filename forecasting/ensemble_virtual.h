// The virtual loop of a seed ensemble. Every member runs the loop of
// training/virtual_loop.h on a state of its own: its own sliding training
// window, step reduction and retraining. Each step's virtual result file
// holds the means of the members' forecast inputs and of their forecasts,
// taken as propagate takes its means (ensembleMean, in member order), so that
// one member alone writes the files of the plain loop, to the byte. The
// members of a step run side by side on several threads and the means are
// taken once all have ended, so the files are the same whatever the number of
// threads. Only the current step's figures are held: a long loop runs in
// constant memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app_state.h"
#include "engine/status.h"
#include "training/virtual_loop.h"

namespace quarvel {

// What one finished step of the ensemble reports.
struct EnsembleVirtualStep {
    std::int16_t runNumber = 0;        // the number of the file written
    std::string fileName;              // its bare name
    std::vector<float> forecast;       // the m means the file holds
    std::vector<VirtualStep> members;  // each member's step, in seed order
};

struct EnsembleVirtualHooks {
    // Called after each step's file is written, on the calling thread. The
    // step it is given is reused for the next one.
    std::function<void(const EnsembleVirtualStep&)> stepDone;
};

// Whether the members could run the loop together: each as
// checkVirtualLoopReady says, all with the inputs and outputs of the first
// and at its virtualRunNumber. Member k is seed firstSeed + k; a refusal
// names its seed and structure file (files.structureFileName). BadShape for
// no members. Reads only.
Status checkEnsembleVirtualReady(const std::vector<std::unique_ptr<AppState>>& members, std::int16_t firstSeed);

// The loop: while the first member's settings.virtualRuns is above its
// results.virtualRunNumber (both read at every step), one step: every member,
// on up to `jobs` threads, trainVirtualStep and propagateNextVirtualForecast;
// then virtualResultPath(folder, the step's number) is written with the
// means. With no step to do it returns at once. A loop with steps to do is
// refused, before anything changes, with BadShape for jobs < 1 and by
// checkEnsembleVirtualReady. A step that fails in a member (a training that
// diverged, no memory) writes no file and ends the loop with the member's
// kind and exit status, naming the step's file, the seed and the member's
// structure file (the lowest seed, when several failed); a file that cannot
// be written ends it with CannotWrite. The files of the steps before are
// kept; the members stay as the failed step left them.
Status runEnsembleVirtualLoop(std::vector<std::unique_ptr<AppState>>& members, std::int16_t firstSeed,
                              std::int32_t jobs, const std::string& folder, const EnsembleVirtualHooks& hooks = {});

}  // namespace quarvel
