// virtual --seeds A..B: the stored network of every seed, NAME.seedS.str for
// the --structure NAME[.str], trained and moved along the series as virtual
// moves one (forecasting/ensemble_virtual.h), each step's virtual result
// file holding the members' mean. The members run side by side on --jobs
// threads; the files are the same to the byte whatever their number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/virtual_run.h"

namespace quarvel::cli {

struct VirtualMember {
    std::int16_t seed = 0;
    std::string structure;  // the file opened
    TrainingReport training;
    std::string saved;  // empty: not saved
};

// One step: the file written, the mean it holds, each member's figures.
struct VirtualEnsembleStepReport {
    std::int32_t run = 0;
    std::string file;
    std::vector<float> forecast;
    std::vector<VirtualStepReport> members;  // in seed order
};

struct VirtualEnsembleHooks {
    // After the first training of every member.
    std::function<void(const std::vector<VirtualMember>&)> trained;
    // After each step's file is written; the report then keeps no figures
    // of that step.
    std::function<void(const VirtualEnsembleStepReport&)> stepDone;
};

struct VirtualEnsembleReport {
    std::vector<VirtualMember> members;            // in seed order
    std::vector<VirtualEnsembleStepReport> steps;  // only when no stepDone hook takes them
    std::size_t stepCount = 0;                     // virtual result files written
    std::int16_t virtualRunNumber = 0;
    std::string dir;  // "." for the current directory
};

// Opens every member as virtual opens its network (options.structure is the
// base name), trains each, runs the ensemble's virtual loop and, when
// options.save is given, saves each member as NAME.seedS.str for the --save
// NAME[.str], in seed order. Refuses members of different inputs or outputs
// before any training. Fails as runVirtual and runEnsembleVirtualLoop do, for
// the lowest seed that failed; no structure file is written unless every
// step was done.
Status runVirtualEnsemble(const VirtualOptions& options, const SeedRange& seeds, std::int32_t jobs,
                          const VirtualEnsembleHooks& hooks, VirtualEnsembleReport& report);

// {"members": [{"seed", "structure", "training", "saved"}, …], "steps": [{"run",
// "file", "forecast", "members": [{"seed", …the step's figures…}, …]}, …],
// "virtualRunNumber", "dir"}
nlohmann::json virtualEnsembleJson(const VirtualEnsembleReport& report);
// "seed S: " and the lines of trainingText, for each member.
std::string virtualMembersText(const std::vector<VirtualMember>& members);
// "virt1a.erg: forecast 0.612345, the mean of 3 networks (12 to 40 cycles,
// 2 converged)\n"; a value that is not finite as #NAN.
std::string virtualEnsembleStepText(const VirtualEnsembleStepReport& step);
// The closing lines: how many files were written where, and each network
// saved.
std::string virtualEnsembleText(const VirtualEnsembleReport& report);

}  // namespace quarvel::cli
