/*
 * Runs the virtual loop for a whole range of seeds together and turns the outcome into JSON or
 * text. runVirtualEnsemble is the way in: openAndTrain fills one AppState and one VirtualMember
 * per seed, the loop then drives the states together and hands back each step, and saving comes
 * last. Position k stands for the same seed in the states, the members and the figures of a step,
 * so they are joined by index alone. The functions for JSON and text only read a report, or parts
 * of it, and change nothing.
 */
#include "cli/virtual_ensemble.h"

#include <algorithm>
#include <memory>

#include "cli/ensemble_run.h"
#include "cli/report_format.h"
#include "forecasting/ensemble.h"
#include "forecasting/ensemble_virtual.h"

namespace quarvel::cli {

namespace {

using States = std::vector<std::unique_ptr<AppState>>;

// Opens and trains every member, each on a thread of its own as `jobs`
// allows; the members' shapes are compared before any training.
Status openAndTrain(const VirtualOptions& options, const SeedRange& seeds, std::int32_t jobs, States& states,
                    std::vector<VirtualMember>& members) {
    const std::string base = ensembleBaseName(options.structure);
    for (std::int32_t seed = seeds.first; seed <= seeds.last; ++seed) {
        // Both vectors are filled completely before the first job starts, so no reallocation can
        // move an element while the jobs below refer to it. Seeds 3 to 5, for example, give
        // positions 0 to 2.
        states.push_back(std::make_unique<AppState>());
        members.push_back({std::int16_t(seed), memberFileName(base, std::int16_t(seed)), {}, ""});
    }
    // Job k is given only states[k] and members[k] to write to, so the lambdas here and below need
    // no lock of their own.
    if (Status s =
            runInParallel(states.size(), jobs,
                          [&](std::size_t k) { return openVirtualNetwork(options, members[k].structure, *states[k]); });
        !s) {
        return s;
    }
    // The shapes are known only once the networks are open, and a mismatch found here costs no
    // training time. With 0 steps this check is passed over.
    if (options.steps > 0) {
        if (Status s = checkEnsembleVirtualReady(states, seeds.first); !s) {
            return s;
        }
    }
    return runInParallel(states.size(), jobs, [&](std::size_t k) {
        TrainingOutcome outcome;
        if (Status s = trainQuietly(*states[k], options.learning.holdout, outcome); !s) {
            return s;
        }
        members[k].training = trainingReportOf(*states[k], options.learning.holdout, outcome);
        return success();
    });
}

// Pairs states[k] with step.members[k], so the loop must report its members in the order in which
// the states were handed to it.
VirtualEnsembleStepReport stepReportOf(const States& states, const EnsembleVirtualStep& step) {
    VirtualEnsembleStepReport r{step.runNumber, step.fileName, step.forecast, {}};
    for (std::size_t k = 0; k < states.size(); ++k) {
        r.members.push_back(virtualStepReportOf(*states[k], step.members[k]));
    }
    return r;
}

}  // namespace

// Works on a local report that is moved out at the end: on a failure the caller's `report` keeps
// what it held, although hooks may have been called and step files written by then.
Status runVirtualEnsemble(const VirtualOptions& options, const SeedRange& seeds, std::int32_t jobs,
                          const VirtualEnsembleHooks& hooks, VirtualEnsembleReport& report) {
    States states;
    VirtualEnsembleReport r;
    if (Status s = openAndTrain(options, seeds, jobs, states, r.members); !s) {
        return s;
    }
    // Called once, before the first step; `saved` is still empty in the members the hook sees.
    if (hooks.trained) {
        hooks.trained(r.members);
    }
    EnsembleVirtualHooks loopHooks;
    loopHooks.stepDone = [&](const EnsembleVirtualStep& step) {
        // Counted apart from r.steps, which stays empty when a hook takes the figures.
        ++r.stepCount;
        VirtualEnsembleStepReport figures = stepReportOf(states, step);
        // A caller that takes each step as it ends gets it only there, so a
        // long loop runs in constant memory.
        if (hooks.stepDone) {
            hooks.stepDone(figures);
        } else {
            r.steps.push_back(std::move(figures));
        }
    };
    if (Status s = runEnsembleVirtualLoop(states, seeds.first, jobs, options.dir, loopHooks); !s) {
        return s;
    }
    if (!options.save.empty()) {
        // The callback notes each written name at the member's own position, where the JSON and
        // the closing text later look for it.
        if (Status s = saveEnsembleMembers(states, options.save, seeds.first,
                                           [&r](std::size_t k, const std::string& file) { r.members[k].saved = file; });
            !s) {
            return s;
        }
    }
    // Read from the first member's state, so the seed range must hold at least one seed.
    r.virtualRunNumber = states.front()->results.virtualRunNumber.load();
    r.dir = options.dir.empty() ? "." : options.dir;
    report = std::move(r);
    return success();
}

nlohmann::json virtualEnsembleJson(const VirtualEnsembleReport& r) {
    nlohmann::json members = nlohmann::json::array();
    for (const VirtualMember& m : r.members) {
        members.push_back({
            {"seed", m.seed},
            {"structure", m.structure},
            {"training", trainingJson(m.training)},
            {"saved", m.saved.empty() ? nlohmann::json(nullptr) : nlohmann::json(m.saved)},
        });
    }
    nlohmann::json steps = nlohmann::json::array();
    for (const VirtualEnsembleStepReport& step : r.steps) {
        nlohmann::json forecast = nlohmann::json::array();
        for (float v : step.forecast) {
            forecast.push_back(floatJson(v));
        }
        nlohmann::json figures = nlohmann::json::array();
        for (std::size_t k = 0; k < step.members.size(); ++k) {
            nlohmann::json one = virtualStepJson(step.members[k]);
            // A member writes no file of its own: its forecast is in the mean.
            one.erase("file");
            one.erase("run");
            // The seed comes from the report's member at the same position, so a step may not list
            // more members than the report does.
            one["seed"] = r.members[k].seed;
            figures.push_back(one);
        }
        steps.push_back({{"run", step.run}, {"file", step.file}, {"forecast", forecast}, {"members", figures}});
    }
    return {
        {"members", members},
        {"steps", steps},
        {"virtualRunNumber", r.virtualRunNumber},
        {"dir", r.dir},
    };
}

std::string virtualMembersText(const std::vector<VirtualMember>& members) {
    std::string out;
    for (const VirtualMember& m : members) {
        out += "seed " + std::to_string(m.seed) + ": " + trainingText(m.training, "");
    }
    return out;
}

std::string virtualEnsembleStepText(const VirtualEnsembleStepReport& step) {
    std::int32_t fewest = 0, most = 0;
    std::size_t converged = 0;
    for (std::size_t k = 0; k < step.members.size(); ++k) {
        const VirtualStepReport& m = step.members[k];
        // The first member sets both bounds, so the initial zeros never count as a minimum. Cycles
        // of 25, 12 and 40 give 12 to 40; three members of 12 each give the single figure "12
        // cycles".
        fewest = k == 0 ? m.cycles : std::min(fewest, m.cycles);
        most = k == 0 ? m.cycles : std::max(most, m.cycles);
        converged += m.converged ? 1 : 0;
    }
    std::string out = step.file + ": forecast" + forecastText(step.forecast);
    appendf(out, ", the mean of %zu networks (", step.members.size());
    fewest == most ? appendf(out, "%d cycles", int(most)) : appendf(out, "%d to %d cycles", int(fewest), int(most));
    appendf(out, ", %zu converged)\n", converged);
    return out;
}

std::string virtualEnsembleText(const VirtualEnsembleReport& r) {
    std::string out;
    appendf(out, "%zu virtual result files written to %s\n", r.stepCount, r.dir.c_str());
    for (const VirtualMember& m : r.members) {
        if (!m.saved.empty()) {
            appendf(out, "network written to %s\n", m.saved.c_str());
        }
    }
    return out;
}

}  // namespace quarvel::cli
