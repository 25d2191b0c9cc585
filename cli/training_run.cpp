/*
 * Takes a training command from its entries to a saved network and a report, with one AppState
 * that the steps fill and read in turn. runNew and runTrain differ only in how they prepare that
 * state; both then go through trainAndSave. The order is fixed: entries, network, training,
 * saving, report. The report is filled last, so a run that fails at any step leaves the caller's
 * report unchanged.
 */
#include "cli/training_run.h"

#include <algorithm>

#include "datafiles/structure_file.h"
#include "engine/network.h"
#include "training/chains.h"

namespace quarvel::cli {

// The learn rate and tolerance go into the "entered" fields, while the reports read learnRate and
// errorTolerance. The held-out options are not stored in the state: they travel to the Trainer as
// an argument.
void enterLearningEntries(AppState& state, const LearningEntries& entries) {
    state.files.trainingFileName = entries.training;
    state.entries.observationCount = entries.observations;
    state.learning.enteredLearnRate = entries.learnRate;
    state.learning.enteredTolerance = entries.tolerance;
    state.learning.maxCycles = entries.maxCycles;
    state.learning.penalty = entries.penalty;
}

// Has the signature of a Trainer and can be passed as one. The call fills both parts of the
// outcome, the held-out result by reference and the end through a pointer.
Status trainQuietly(AppState& state, const HoldoutOptions& holdout, TrainingOutcome& outcome) {
    return runTrainingWithHoldout(state.network, state.patterns, state.learning, state.progress,
                                  state.files.trainingFileName, holdout, outcome.holdout, &outcome.end);
}

// Copies each figure out with load(), so the report no longer depends on the state and stays as it
// is when the state changes.
TrainingReport trainingReportOf(const AppState& state, const HoldoutOptions& holdout, const TrainingOutcome& outcome) {
    TrainingReport r;
    r.cycles = state.progress.cycleCount.load();
    r.end = outcome.end;
    r.maxCycles = state.learning.maxCycles.load();
    r.lastMaxError = state.progress.lastMaxError.load();
    r.maxError = state.progress.maxError.load();
    r.learnRate = state.learning.learnRate.load();
    r.tolerance = state.learning.errorTolerance.load();
    r.penalty = state.learning.penalty;
    r.holdoutUsed = holdout;
    r.holdout = outcome.holdout;
    return r;
}

// Call it right after the step, because the forecast is taken from the predictions as they stand
// in the state.
VirtualStepReport virtualStepReportOf(const AppState& state, const VirtualStep& step) {
    VirtualStepReport r{step.runNumber,
                        step.fileName,
                        step.cycles,
                        step.training == TrainingEnd::Converged,
                        step.lastMaxError,
                        state.learning.errorTolerance.load(),
                        state.learning.learnRate.load(),
                        {}};
    const std::int32_t m = state.network.outputCount();
    const std::int32_t last = state.results.predictions.count();
    // Positions count from 1, so the last one equals the count: with 10 predictions and m = 3 this
    // reads 8, 9 and 10. There must be at least m predictions, or k would start below 1.
    for (std::int32_t k = last - m + 1; k <= last; ++k) {
        r.forecast.push_back(state.results.predictions.value(k));
    }
    return r;
}

namespace {

// Trains the prepared state and saves its network as `save`.
Status trainAndSave(AppState& state, const Trainer& train, const HoldoutOptions& holdout, const std::string& save,
                    TrainingReport& report) {
    TrainingOutcome outcome;
    // A failed training returns before the save, so the file named by `save` is not touched.
    if (Status s = train(state, holdout, outcome); !s) {
        return s;
    }
    // After runTrain's preparation this name is still that of the opened file. It is changed
    // before saving so that the network goes to `save`.
    state.files.structureFileName = save;
    if (Status s = saveStructureFile(state.files.structureFileName, state.network, state.learning.learnRate.load());
        !s) {
        return s;
    }
    report = trainingReportOf(state, holdout, outcome);
    return success();
}

}  // namespace

Status prepareNewState(const NewOptions& options, AppState& state) {
    // Must come before the copy into hiddenSizes below, since std::copy does not check the room
    // there.
    if (options.hidden.size() > std::size_t(kMaxHiddenLayers)) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "a network has 2 to " + std::to_string(kMaxLayers) + " layers, not " +
                         std::to_string(options.hidden.size() + 2),
                     kExitFailure};
    }
    // The 2 stands for the input and output layers: hidden sizes {8, 4} make 4 layers.
    state.entries.layerCountEntry = static_cast<std::int16_t>(options.hidden.size() + 2);
    state.entries.inputCountEntry = options.inputs;
    state.entries.outputCountEntry = options.outputs;
    // Sizes beyond those copied keep what the state held before.
    std::copy(options.hidden.begin(), options.hidden.end(), state.entries.hiddenSizes.begin());
    state.entries.randomSeed = options.seed;
    enterLearningEntries(state, options.learning);
    state.files.structureFileName = options.save;
    // Takes nothing but the state, so all the entries above have to be in place by now.
    return prepareNewNetwork(state);
}

Status runNew(const NewOptions& options, const Trainer& train, TrainingReport& report) {
    AppState state;
    if (Status s = prepareNewState(options, state); !s) {
        return s;
    }
    return trainAndSave(state, train, options.learning.holdout, options.save, report);
}

Status runTrain(const TrainOptions& options, const Trainer& train, TrainingReport& report) {
    AppState state;
    // prepareOpenedNetwork gets only the state, so the name of the file to open is set before the
    // call.
    state.files.structureFileName = options.structure;
    enterLearningEntries(state, options.learning);
    if (Status s = prepareOpenedNetwork(state); !s) {
        return s;
    }
    return trainAndSave(state, train, options.learning.holdout, options.save, report);
}

std::string trainingReportText(const TrainingReport& report, const std::string& saved, bool json) {
    if (!json) {
        return trainingText(report, saved);
    }
    nlohmann::json object = trainingJson(report);
    // Added here because the training report itself does not know the file name.
    object["saved"] = saved.empty() ? nlohmann::json(nullptr) : nlohmann::json(saved);
    return object.dump() + "\n";
}

}  // namespace quarvel::cli
