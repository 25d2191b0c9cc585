/*
 * Trains one network per seed and writes each to a file of its own. A new ensemble starts from a
 * single prepared state, while a further training opens one stored file per seed; both then go
 * through the same saving step. Member k stands for the first seed plus k in the states and the
 * report alike, and that shared index ties results to files. Saving starts only after the training
 * of the whole ensemble has succeeded.
 */
#include "cli/ensemble_run.h"

#include <memory>

#include "datafiles/structure_file.h"
#include "forecasting/ensemble.h"
#include "training/chains.h"

namespace quarvel::cli {

namespace {

// Saves every member as NAME.seedS.str, in seed order.
Status saveMembers(const std::vector<std::unique_ptr<AppState>>& states, const std::string& name,
                   std::int16_t firstSeed, EnsembleReport& report) {
    // The callback writes into report.members[k], so the report must already hold one member per
    // state, in the same order.
    return saveEnsembleMembers(states, name, firstSeed,
                               [&report](std::size_t k, const std::string& file) { report.members[k].file = file; });
}

}  // namespace

std::string ensembleBaseName(const std::string& name) {
    const std::string suffix = ".str";
    // The strict comparison leaves a name that is just ".str" alone instead of making it empty.
    // One suffix is removed at most: "net.str.str" gives "net.str".
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
        return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

Status saveEnsembleMembers(const std::vector<std::unique_ptr<AppState>>& states, const std::string& name,
                           std::int16_t firstSeed, const std::function<void(std::size_t, const std::string&)>& saved) {
    const std::string base = ensembleBaseName(name);
    for (std::size_t k = 0; k < states.size(); ++k) {
        const std::string file = memberFileName(base, std::int16_t(firstSeed + std::int32_t(k)));
        const AppState& state = *states[k];
        // The learning rate is stored along with the network. If a write fails, the files of the
        // earlier seeds stay on disk.
        if (Status s = saveStructureFile(file, state.network, state.learning.learnRate.load()); !s) {
            return s;
        }
        saved(k, file);
    }
    return success();
}

Status runNewEnsemble(const NewOptions& options, const SeedRange& seeds, std::int32_t jobs, EnsembleReport& report) {
    AppState prepared;
    if (Status s = prepareNewState(options, prepared); !s) {
        return s;
    }
    std::vector<std::unique_ptr<AppState>> states;
    std::vector<MemberRun> runs;
    // Fills `states` and `runs` with matching indices, which the loop below depends on.
    if (Status s = trainSeedEnsemble(prepared, seeds.first, seeds.last, jobs, states, options.learning.holdout, &runs);
        !s) {
        return s;
    }
    EnsembleReport r;
    for (std::size_t k = 0; k < states.size(); ++k) {
        const TrainingOutcome outcome{runs[k].end, runs[k].holdout};
        // The file name stays empty until saveMembers has written the file.
        r.members.push_back({std::int16_t(seeds.first + std::int32_t(k)), "",
                             trainingReportOf(*states[k], options.learning.holdout, outcome)});
    }
    if (Status s = saveMembers(states, options.save, seeds.first, r); !s) {
        return s;
    }
    report = std::move(r);
    return success();
}

Status runTrainEnsemble(const TrainOptions& options, const SeedRange& seeds, std::int32_t jobs,
                        EnsembleReport& report) {
    // Both ends count: seeds 3..5 make 3 members. The range must not be reversed.
    const std::size_t count = std::size_t(seeds.last - seeds.first) + 1;
    std::vector<std::unique_ptr<AppState>> states;
    EnsembleReport r;
    // Creates every state and member before the threads start. Each job then touches only slot k
    // and the vectors never grow meanwhile, so the jobs need no lock.
    for (std::size_t k = 0; k < count; ++k) {
        states.push_back(std::make_unique<AppState>());
        r.members.push_back({std::int16_t(seeds.first + std::int32_t(k)), "", {}});
    }
    const std::string base = ensembleBaseName(options.structure);
    Status s = runInParallel(count, jobs, [&](std::size_t k) {
        AppState& state = *states[k];
        // The member's file name and the entered values go into its own state first, as
        // prepareOpenedNetwork receives nothing but that state.
        state.files.structureFileName = memberFileName(base, r.members[k].seed);
        enterLearningEntries(state, options.learning);
        if (Status opened = prepareOpenedNetwork(state); !opened) {
            return opened;
        }
        TrainingOutcome outcome;
        if (Status trained = trainQuietly(state, options.learning.holdout, outcome); !trained) {
            return trained;
        }
        r.members[k].training = trainingReportOf(state, options.learning.holdout, outcome);
        return success();
    });
    if (!s) {
        return s;
    }
    if (Status saved = saveMembers(states, options.save, seeds.first, r); !saved) {
        return saved;
    }
    // Handed over only after every file is written; on an earlier failure the caller's report is
    // unchanged.
    report = std::move(r);
    return success();
}

nlohmann::json ensembleJson(const EnsembleReport& report) {
    nlohmann::json members = nlohmann::json::array();
    for (const EnsembleMember& m : report.members) {
        // Extends the object of a single training, so a key added there appears for each member
        // too.
        nlohmann::json one = trainingJson(m.training);
        one["seed"] = m.seed;
        one["saved"] = m.file;
        members.push_back(one);
    }
    return {{"members", members}};
}

std::string ensembleText(const EnsembleReport& report) {
    std::string out;
    for (const EnsembleMember& m : report.members) {
        // Adds no newline, so the line ends have to come from trainingText.
        out += "seed " + std::to_string(m.seed) + ": " + trainingText(m.training, m.file);
    }
    return out;
}

}  // namespace quarvel::cli
