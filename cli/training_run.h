// What the training commands (new, train, virtual) compute: the entries put
// into a state as the dialogs put them, a network built or opened, trained
// and saved, and the report of the run. Training itself goes through a
// Trainer, so that the front end can show progress while it runs and tests
// can train without a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/training_modes.h"
#include "cli/training_report.h"
#include "engine/app_state.h"
#include "engine/defaults.h"
#include "engine/status.h"
#include "training/training_cycles.h"
#include "training/virtual_loop.h"

namespace quarvel::cli {

// The entries every training command takes.
struct LearningEntries {
    std::string training;
    std::int16_t observations = 0;
    float learnRate = 0.0f;
    float tolerance = 0.0f;
    std::int16_t maxCycles = kDefaultMaxCycles;
    WeightPenalty penalty;   // --weight-decay, --weight-elimination
    HoldoutOptions holdout;  // --holdout, --check-every, --patience
};

// Puts the entries into the state, as the dialogs do.
void enterLearningEntries(AppState& state, const LearningEntries& entries);

// How a training run ended.
struct TrainingOutcome {
    TrainingEnd end = TrainingEnd::Converged;
    HoldoutOutcome holdout;  // with held-out stopping
};

// Runs the training cycles on the state's network and patterns, with
// held-out stopping as `holdout` asks.
using Trainer = std::function<Status(AppState& state, const HoldoutOptions& holdout, TrainingOutcome& outcome)>;
// runTrainingWithHoldout with no observer.
Status trainQuietly(AppState& state, const HoldoutOptions& holdout, TrainingOutcome& outcome);

// The figures of the run just ended.
TrainingReport trainingReportOf(const AppState& state, const HoldoutOptions& holdout, const TrainingOutcome& outcome);
// The figures of a virtual step just done: its forecast is the last m values
// of the predictions.
VirtualStepReport virtualStepReportOf(const AppState& state, const VirtualStep& step);

struct NewOptions {
    LearningEntries learning;
    std::int16_t inputs = 0;
    std::int16_t outputs = 0;
    std::vector<std::int16_t> hidden;
    std::int16_t seed = 0;
    std::string save;
    bool json = false;
    std::optional<SeedRange> seeds;  // an ensemble (cli/ensemble_run.h)
    std::int32_t jobs = machineJobs();
};

struct TrainOptions {
    std::string structure;
    LearningEntries learning;
    std::string save;
    bool json = false;
    std::optional<SeedRange> seeds;  // an ensemble (cli/ensemble_run.h)
    std::int32_t jobs = machineJobs();
};

// The state `new` trains: the entries of `options` put in, the training
// file read and the network built. Fails as runNew does before training.
Status prepareNewState(const NewOptions& options, AppState& state);
// new: a network built from the entries and the seed, trained and saved.
// Fails with BadShape for more hidden layers than a network may have, and as
// prepareNewNetwork, the training and saveStructureFile do.
Status runNew(const NewOptions& options, const Trainer& train, TrainingReport& report);
// train: a stored network opened, trained further and saved. Fails as
// prepareOpenedNetwork, the training and saveStructureFile do.
Status runTrain(const TrainOptions& options, const Trainer& train, TrainingReport& report);

// The report of new and train: one JSON object, with "saved" (null when
// nothing was saved), or the lines of trainingText.
std::string trainingReportText(const TrainingReport& report, const std::string& saved, bool json);

}  // namespace quarvel::cli
