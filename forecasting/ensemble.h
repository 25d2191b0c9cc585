// Ensembles: one network per seed, trained side by side on several threads.
//
// Each member trains on a state of its own (its network, a copy of the
// patterns, its learning values and progress), and members share nothing
// that changes, so every member comes out the same to the bit whatever the
// number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app_state.h"
#include "engine/status.h"
#include "training/holdout.h"

namespace quarvel {

// Runs work(k) once for every k < count, on min(jobs, count) threads that
// take the next k when they are free, and returns when all have ended: the
// failure of the lowest k that failed, or success. work(k) must touch only
// what belongs to k. Fails with BadShape, running nothing, for jobs < 1.
Status runInParallel(std::size_t count, std::int32_t jobs, const std::function<Status(std::size_t)>& work);

// One network per seed firstSeed..lastSeed, each as `new` trains one: a
// state with the entries, the learning values, the training file's name and
// a copy of the patterns of `prepared`, its entries.randomSeed the member's
// seed; createNetwork from the entries, the progress reset, then
// runTrainingWithHoldout with `holdout` (off by default). members[k]
// receives the state of seed firstSeed + k, and (*runs)[k], when runs is
// given, how its training ended. Fails with BadShape for lastSeed < firstSeed or
// jobs < 1, else with the failure of the lowest seed that failed (a shape
// the entries cannot build, patterns that do not fit, no memory); `members`
// is replaced only on success. `prepared` is read, never changed.
struct MemberRun {
    TrainingEnd end = TrainingEnd::Converged;
    HoldoutOutcome holdout;
};
Status trainSeedEnsemble(const AppState& prepared, std::int16_t firstSeed, std::int16_t lastSeed, std::int32_t jobs,
                         std::vector<std::unique_ptr<AppState>>& members, const HoldoutOptions& holdout = {},
                         std::vector<MemberRun>* runs = nullptr);

// The structure file of one member: NAME.seedS.str for the base name NAME.
std::string memberFileName(const std::string& name, std::int16_t seed);

}  // namespace quarvel
