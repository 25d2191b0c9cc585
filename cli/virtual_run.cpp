/*
 * Takes one stored network through opening, training, the virtual loop and an optional save, and
 * reports on the run. runVirtual keeps all of it in one AppState, which each stage reads and
 * changes, so the stages must run in this order and the first failure ends the run.
 * openVirtualNetwork stands apart from it because the ensemble opens each of its members the same
 * way. The front end takes part through hooks: it can replace the training, wrap the loop and take
 * each step's figures as they come.
 */
#include "cli/virtual_run.h"

#include "cli/report_format.h"
#include "datafiles/structure_file.h"
#include "training/chains.h"

namespace quarvel::cli {

namespace {

// The shape is checked against the steps asked for after the structure file
// and before the observation count and the training file.
Status feedsBack(const VirtualOptions& options, const std::string& structure, const Network& net) {
    // With 0 steps nothing is fed back, so a network of any shape passes and can still be trained
    // and saved.
    if (options.steps > 0 && !forecastFits(net)) {
        return Error{ErrorKind::BadShape,
                     structure,
                     0,
                     0,
                     "holds a network of " + std::to_string(net.inputCount()) + " inputs and " +
                         std::to_string(net.outputCount()) +
                         " outputs; the virtual loop feeds the outputs back as inputs, so it needs "
                         "no more outputs than inputs",
                     kExitFailure};
    }
    return success();
}

// Adds to `report` while the loop runs, so after a failure it may hold the steps done so far;
// runVirtual passes its local report and drops it then.
Status runLoop(AppState& state, const VirtualOptions& options, const VirtualHooks& hooks, VirtualReport& report) {
    VirtualLoopHooks loopHooks;
    loopHooks.stepDone = [&](const VirtualStep& step) {
        ++report.stepCount;
        VirtualStepReport figures = virtualStepReportOf(state, step);
        // A caller that takes each step as it ends gets it only there, so a
        // long loop runs in constant memory; otherwise the report keeps it.
        if (hooks.stepDone) {
            hooks.stepDone(figures);
        } else {
            report.steps.push_back(std::move(figures));
        }
    };
    const auto loop = [&] {
        return runVirtualLoop(state, options.dir, loopHooks);
    };
    // The status of aroundLoop stands for that of the loop, so a hook has to call `loop` and
    // return what it gives; otherwise steps are left out or a failure is lost.
    return hooks.aroundLoop ? hooks.aroundLoop(state, loop) : loop();
}

}  // namespace

// The entries and step settings go into the state first, because prepareOpenedNetwork works from
// that state. The shape check is passed in as a callback so that it can run in the middle of the
// opening, under the name of the file being opened.
Status openVirtualNetwork(const VirtualOptions& options, const std::string& structure, AppState& state) {
    state.files.structureFileName = structure;
    enterLearningEntries(state, options.learning);
    state.settings.virtualRuns = options.steps;
    state.learning.toleranceStep = options.toleranceStep;
    state.learning.learnRateStep = options.learnRateStep;
    return prepareOpenedNetwork(state, [&](const Network& net) { return feedsBack(options, structure, net); });
}

Status runVirtual(const VirtualOptions& options, const VirtualHooks& hooks, VirtualReport& report) {
    AppState state;
    if (Status s = openVirtualNetwork(options, options.structure, state); !s) {
        return s;
    }
    TrainingOutcome outcome;
    // `train` is called without a test for empty, unlike the other hooks: it starts as
    // trainQuietly, and a caller may replace it but not clear it.
    if (Status s = hooks.train(state, options.learning.holdout, outcome); !s) {
        return s;
    }
    VirtualReport r;
    r.training = trainingReportOf(state, options.learning.holdout, outcome);
    if (hooks.trained) {
        hooks.trained(r.training);
    }
    if (Status s = runLoop(state, options, hooks, r); !s) {
        return s;
    }
    if (!options.save.empty()) {
        // From here on the state carries the new name in place of the one it was opened under.
        // This follows the loop, so the network saved is the one the last step left, with its
        // current learning rate.
        state.files.structureFileName = options.save;
        if (Status s = saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load());
            !s) {
            return s;
        }
    }
    r.virtualRunNumber = state.results.virtualRunNumber.load();
    r.dir = options.dir.empty() ? "." : options.dir;
    r.saved = options.save;
    report = std::move(r);
    return success();
}

nlohmann::json virtualJson(const VirtualReport& r) {
    nlohmann::json steps = nlohmann::json::array();
    for (const VirtualStepReport& step : r.steps) {
        steps.push_back(virtualStepJson(step));
    }
    return {
        {"training", trainingJson(r.training)},
        {"steps", steps},
        {"virtualRunNumber", r.virtualRunNumber},
        {"dir", r.dir},
        {"saved", r.saved.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.saved)},
    };
}

std::string virtualText(const VirtualReport& r) {
    std::string out;
    // Uses stepCount rather than the size of r.steps, which is 0 when a stepDone hook took the
    // figures.
    appendf(out, "%zu virtual result files written to %s\n", r.stepCount, r.dir.c_str());
    if (!r.saved.empty()) {
        appendf(out, "network written to %s\n", r.saved.c_str());
    }
    return out;
}

}  // namespace quarvel::cli
