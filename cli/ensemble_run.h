// new and train with --seeds: one network per seed, trained side by side on
// --jobs threads, each written as NAME.seedS.str. The files come out the
// same to the byte whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/training_run.h"

namespace quarvel::cli {

struct EnsembleMember {
    std::int16_t seed = 0;
    std::string file;  // the structure file written
    TrainingReport training;
};

struct EnsembleReport {
    std::vector<EnsembleMember> members;  // in seed order
};

// NAME for a --save or --structure of an ensemble: the name without a
// trailing ".str", so that "net.str" gives net.seed1.str, net.seed2.str, ...
std::string ensembleBaseName(const std::string& name);

// Writes member k of `states`, seed firstSeed + k, as memberFileName(NAME, seed)
// for the --save NAME[.str], in seed order, stopping at the first write that
// fails; `saved(k, file)` follows each write that succeeded.
Status saveEnsembleMembers(const std::vector<std::unique_ptr<AppState>>& states, const std::string& name,
                           std::int16_t firstSeed, const std::function<void(std::size_t, const std::string&)>& saved);

// new --seeds A..B: the network of `new` for every seed (options.seed is
// not used), trained and saved as memberFileName(NAME, S). Fails as runNew
// and trainSeedEnsemble do; no file is written unless every member trained.
Status runNewEnsemble(const NewOptions& options, const SeedRange& seeds, std::int32_t jobs, EnsembleReport& report);

// train --seeds A..B: the stored member of every seed,
// memberFileName(NAME, S) for the --structure NAME, trained further and saved
// under the --save NAME. Fails as runTrain does, for the lowest seed that
// failed; no file is written unless every member trained.
Status runTrainEnsemble(const TrainOptions& options, const SeedRange& seeds, std::int32_t jobs, EnsembleReport& report);

// {"members": [{"seed": S, …the training report…, "saved": file}, …]}
nlohmann::json ensembleJson(const EnsembleReport& report);
// Per member: "seed S: " and the lines of trainingText.
std::string ensembleText(const EnsembleReport& report);

}  // namespace quarvel::cli
