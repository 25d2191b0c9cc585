/*
 * Trains one network per seed in parallel and hands the set over only when all have succeeded.
 * trainSeedEnsemble makes an empty state for each seed, and runInParallel lets worker threads draw
 * indices from a shared counter. For each index, trainMember copies the prepared state, sets the
 * seed, builds the network and trains it. Apart from the counter, a worker writes only to the
 * slots of its own index, so no lock is needed.
 */
#include "forecasting/ensemble.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/create_network.h"
#include "training/holdout.h"

namespace quarvel {

namespace {

Error badShape(std::string detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, std::move(detail)};
}

// What a member takes over from the prepared state.
Status copyForMember(const AppState& from, AppState& to) {
    // The atomics are copied value by value, with no ordering between them; the members' threads
    // only read `from`.
    constexpr auto relaxed = std::memory_order_relaxed;
    to.entries = from.entries;
    const LearningValues& a = from.learning;
    LearningValues& b = to.learning;
    b.learnRate.store(a.learnRate.load(relaxed), relaxed);
    b.errorTolerance.store(a.errorTolerance.load(relaxed), relaxed);
    b.enteredLearnRate = a.enteredLearnRate;
    b.enteredTolerance = a.enteredTolerance;
    b.toleranceStep.store(a.toleranceStep.load(relaxed), relaxed);
    b.learnRateStep.store(a.learnRateStep.load(relaxed), relaxed);
    b.maxCycles.store(a.maxCycles.load(relaxed), relaxed);
    b.penalty = a.penalty;
    to.files.trainingFileName = from.files.trainingFileName;
    const PatternBuffer& p = from.patterns;
    // With no values nothing is allocated and the member's buffer stays as it was made, while the
    // count and width are still copied.
    if (p.values.size() != 0) {
        if (!to.patterns.values.allocate(p.values.size())) {
            return Error{ErrorKind::OutOfMemory, "", 0, 0, "no memory for the patterns of an ensemble member"};
        }
        std::memcpy(to.patterns.values.data(), p.values.data(), p.values.size() * sizeof(float));
    }
    to.patterns.patternCount = p.patternCount;
    to.patterns.width = p.width;
    to.patterns.cursor = 0;
    return success();
}

Status trainMember(const AppState& prepared, std::int16_t seed, const HoldoutOptions& holdout, AppState& member,
                   MemberRun& run) {
    if (Status s = copyForMember(prepared, member); !s) {
        return s;
    }
    // The seed must be in place before createNetwork, which is given these entries; both forms of
    // it are set so that they agree.
    member.entries.randomSeed = seed;
    member.entries.randomSeedValue = float(seed);
    if (Status s = createNetwork(member.entries, member.network, member.learning, member.results); !s) {
        return s;
    }
    resetTrainingProgress(member.progress, member.patterns);
    return runTrainingWithHoldout(member.network, member.patterns, member.learning, member.progress,
                                  member.files.trainingFileName, holdout, run.holdout, &run.end);
}

}  // namespace

Status runInParallel(std::size_t count, std::int32_t jobs, const std::function<Status(std::size_t)>& work) {
    if (jobs < 1) {
        return badShape("at least 1 job is needed, not " + std::to_string(jobs));
    }
    std::vector<Status> results(count);
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // fetch_add gives each index to one thread. A worker ends when it draws an index at or
        // past count, so the counter finishes above count; with count 0 the first draw already
        // ends it.
        for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            results[k] = work(k);
        }
    };
    // The calling thread is one of the jobs. jthreads join when they go out
    // of scope; when no further thread can be started, those running (and
    // this one) do all the work.
    const std::size_t helpers = std::min(count, std::size_t(jobs)) - (count == 0 ? 0 : 1);
    {
        // The inner block ends before the results are read: leaving it joins the helpers, which
        // makes their writes to results visible here. With count 5 and jobs 3, two helpers start
        // and the calling thread is the third.
        std::vector<std::jthread> pool;
        pool.reserve(helpers);
        for (std::size_t t = 0; t < helpers; ++t) {
            try {
                pool.emplace_back(worker);
            } catch (const std::system_error&) {
                break;
            }
        }
        worker();
    }
    for (Status& s : results) {
        if (!s) {
            return s;
        }
    }
    return success();
}

Status trainSeedEnsemble(const AppState& prepared, std::int16_t firstSeed, std::int16_t lastSeed, std::int32_t jobs,
                         std::vector<std::unique_ptr<AppState>>& members, const HoldoutOptions& holdout,
                         std::vector<MemberRun>* runs) {
    if (lastSeed < firstSeed) {
        return badShape("the seeds " + std::to_string(firstSeed) + ".." + std::to_string(lastSeed) +
                        " are empty: the first may not exceed the last");
    }
    std::vector<std::unique_ptr<AppState>> trained;
    // The subtraction is done in int, so the full range -32768..32767 gives 65536 without
    // overflow; seeds 3..5 give 3.
    const std::size_t count = std::size_t(lastSeed - firstSeed) + 1;
    for (std::size_t k = 0; k < count; ++k) {
        trained.push_back(std::make_unique<AppState>());
    }
    std::vector<MemberRun> ends(count);
    Status s = runInParallel(count, jobs, [&](std::size_t k) {
        // The sum is formed in 32 bits and fits back into 16, as k < count keeps it at or below
        // lastSeed: firstSeed 3 and k = 2 give 5.
        return trainMember(prepared, std::int16_t(firstSeed + std::int32_t(k)), holdout, *trained[k], ends[k]);
    });
    if (!s) {
        return s;
    }
    // Reached only when no member failed, so on failure the caller's members and runs are
    // untouched and the new states are freed.
    members = std::move(trained);
    if (runs != nullptr) {
        *runs = std::move(ends);
    }
    return success();
}

std::string memberFileName(const std::string& name, std::int16_t seed) {
    return name + ".seed" + std::to_string(seed) + ".str";
}

}  // namespace quarvel
