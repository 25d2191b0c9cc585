// quarvel-cli virtual: a stored network trained on a series, then moved along
// it step by step by the virtual loop, one virtual result file per step, and
// the report of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/training_run.h"

namespace quarvel::cli {

struct VirtualOptions {
    std::string structure;
    LearningEntries learning;
    std::int16_t steps = kDefaultVirtualRuns;
    float toleranceStep = 0.0f;
    float learnRateStep = 0.0f;
    std::string dir;   // empty: the current directory
    std::string save;  // empty: not saved
    bool json = false;
    std::optional<SeedRange> seeds;  // an ensemble (cli/virtual_ensemble.h)
    std::int32_t jobs = machineJobs();
};

// What the front end sees while the run goes on.
struct VirtualHooks {
    Trainer train = trainQuietly;
    // After the first training.
    std::function<void(const TrainingReport&)> trained;
    // Runs `loop`, the virtual loop on `state`: the front end may show its
    // progress meanwhile. Empty: the loop just runs.
    std::function<Status(const AppState& state, const std::function<Status()>& loop)> aroundLoop;
    // After each step's file is written; the report then keeps no figures
    // of that step.
    std::function<void(const VirtualStepReport&)> stepDone;
};

struct VirtualReport {
    TrainingReport training;               // of the first training
    std::vector<VirtualStepReport> steps;  // only when no stepDone hook takes them
    std::size_t stepCount = 0;             // virtual result files written
    std::int16_t virtualRunNumber = 0;
    std::string dir;    // "." for the current directory
    std::string saved;  // empty: not saved
};

// The state of `virtual` for the structure file `structure`: the options'
// entries, steps and step sizes put in, then the network opened with its
// training set, refusing, before the training file is read, one of more
// outputs than inputs when steps are asked for. Fails as
// prepareOpenedNetwork does.
Status openVirtualNetwork(const VirtualOptions& options, const std::string& structure, AppState& state);

// Opens the network (refusing, before the training file is read, one of more
// outputs than inputs when steps are asked for), trains it, runs the loop and
// saves the network when asked. Fails as the chain's steps do.
Status runVirtual(const VirtualOptions& options, const VirtualHooks& hooks, VirtualReport& report);

nlohmann::json virtualJson(const VirtualReport& report);
// The closing lines: how many files were written where, and the network saved.
std::string virtualText(const VirtualReport& report);

}  // namespace quarvel::cli
