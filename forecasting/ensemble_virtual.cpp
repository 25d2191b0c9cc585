/*
 * Runs the virtual loop for several networks in lockstep and writes one file of means per step.
 * runEnsembleVirtualLoop checks the members once, then repeats: train and propagate the members in
 * parallel, wait for all, average their input and output layers, write the file, call the hook.
 * The first member stands for the rest in the step count and the layer sizes, which is why the
 * check demands that the others match it. The step record and the buffers are allocated once and
 * overwritten at each step.
 */
#include "forecasting/ensemble_virtual.h"

#include "datafiles/ensemble_propagation.h"
#include "datafiles/file_io.h"
#include "datafiles/virtual_forecast.h"
#include "forecasting/ensemble.h"
#include "training/chains.h"

namespace quarvel {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

std::string memberText(std::int16_t seed, const AppState& member) {
    std::string text = "the network of seed " + std::to_string(seed);
    if (!member.files.structureFileName.empty()) {
        text += " (" + member.files.structureFileName + ")";
    }
    return text;
}

// A member's failure as the ensemble reports it: the member's kind and exit
// status, its own message after the member's name.
Error memberError(const Error& failed, const std::string& file, const std::string& what) {
    // The copy keeps the kind and whatever else is not overwritten below. The message is made from
    // the untouched `failed`, so replacing file, value and line in the copy does not alter it.
    Error e = failed;
    e.file = file;
    e.value = 0;
    e.line = 0;
    e.detail = what + ": " + describe(failed);
    return e;
}

// One member's step: its training and its forecast, no file.
Status memberStep(AppState& state, VirtualStep& step) {
    // Read before the training starts, so a change of the setting meanwhile does not alter the
    // number handed to virtualStepOf.
    const std::int16_t runs = state.settings.virtualRuns.load(relaxed);
    TrainingEnd how = TrainingEnd::Converged;
    if (Status s = trainVirtualStep(state, {}, how); !s) {
        return s;
    }
    if (Status s = propagateNextVirtualForecast(state.network, state.results); !s) {
        return s;
    }
    step = virtualStepOf(state, runs, how);
    return success();
}

// Into `mean`: the mean over the members of layer(network)[from + i] for
// every i below mean.size(), summed in member order.
template <typename Layer>
void meanOf(const std::vector<std::unique_ptr<AppState>>& members, Layer layer, std::int32_t from,
            std::vector<double>& sums, std::vector<float>& mean) {
    // assign also clears the sums of the previous call, which may have had another length: the
    // same vector serves inputs and outputs. Adding in double and in member order keeps the result
    // independent of which thread ended first.
    sums.assign(mean.size(), 0.0);
    for (const auto& member : members) {
        const Matrix& values = layer(member->network);
        for (std::size_t i = 0; i < mean.size(); ++i) {
            sums[i] += double(values[from + std::int32_t(i)]);
        }
    }
    for (std::size_t i = 0; i < mean.size(); ++i) {
        mean[i] = ensembleMean(sums[i], members.size());
    }
}

const Matrix& inputLayer(const Network& net) {
    return net.outputs.front();
}

const Matrix& outputLayer(const Network& net) {
    return net.outputs.back();
}

}  // namespace

Status checkEnsembleVirtualReady(const std::vector<std::unique_ptr<AppState>>& members, std::int16_t firstSeed) {
    if (members.empty()) {
        return Error{ErrorKind::BadShape, "", 0, 0, "an ensemble needs at least one network"};
    }
    // Comparing each member with the first is enough to make all of them agree with one another.
    // The first is compared with itself, which passes, but it still needs its own readiness check.
    const AppState& first = *members.front();
    for (std::size_t k = 0; k < members.size(); ++k) {
        const AppState& member = *members[k];
        const std::string what = memberText(std::int16_t(firstSeed + std::int32_t(k)), member);
        if (Status s = checkVirtualLoopReady(member.network, member.patterns, member.files.trainingFileName); !s) {
            return memberError(s.error(), "", what);
        }
        if (member.network.inputCount() != first.network.inputCount() ||
            member.network.outputCount() != first.network.outputCount()) {
            return Error{ErrorKind::BadShape, "", 0, 0,
                         what + " has " + std::to_string(member.network.inputCount()) + " inputs and " +
                             std::to_string(member.network.outputCount()) + " outputs, the first " +
                             std::to_string(first.network.inputCount()) + " and " +
                             std::to_string(first.network.outputCount()) +
                             ": the networks of an ensemble must have the same inputs and outputs"};
        }
        if (member.results.virtualRunNumber.load(relaxed) != first.results.virtualRunNumber.load(relaxed)) {
            return Error{ErrorKind::BadShape, "", 0, 0, what + " is at another virtual step than the first network"};
        }
    }
    return success();
}

Status runEnsembleVirtualLoop(std::vector<std::unique_ptr<AppState>>& members, std::int16_t firstSeed,
                              std::int32_t jobs, const std::string& folder, const EnsembleVirtualHooks& hooks) {
    // members.front() is evaluated at each call, not here, so defining this ahead of the test for
    // no members is harmless. Each call reads the settings and results afresh, so a changed limit
    // takes effect at the next step.
    const auto stepsToDo = [&] {
        return virtualStepsRemain(members.front()->settings, members.front()->results);
    };
    // Must come before stepsToDo, since front() of an empty vector is undefined; the check called
    // here returns the error for no members.
    if (members.empty()) {
        return checkEnsembleVirtualReady(members, firstSeed);
    }
    // Comes before the test of jobs, so a finished loop succeeds even with jobs 0.
    if (!stepsToDo()) {
        return success();
    }
    if (jobs < 1) {
        return Error{ErrorKind::BadShape, "", 0, 0, "at least 1 job is needed, not " + std::to_string(jobs)};
    }
    if (Status s = checkEnsembleVirtualReady(members, firstSeed); !s) {
        return s;
    }
    const Network& shape = members.front()->network;
    std::vector<double> sums;
    // The sizes of inputs and step.forecast tell meanOf how many units to average. They are set
    // from the first member after the check has shown that the others have the same counts.
    std::vector<float> inputs(std::size_t(shape.inputCount()));
    EnsembleVirtualStep step;
    step.forecast.resize(std::size_t(shape.outputCount()));
    step.members.resize(members.size());
    while (stepsToDo()) {
        // Adding in unsigned arithmetic avoids signed overflow: 4 gives 5, and 32767 wraps to
        // -32768. The number is taken before the members run, so a failure can name the file that
        // was not written.
        const std::int16_t next =
            std::int16_t(std::uint16_t(members.front()->results.virtualRunNumber.load(relaxed)) + 1u);
        const std::string path = virtualResultPath(folder, next);
        // Runs on several threads at once: each call changes member k and step.members[k] and only
        // reads path and firstSeed. step.members must therefore keep its size while the threads
        // run.
        const auto stepOf = [&](std::size_t k) -> Status {
            Status done = memberStep(*members[k], step.members[k]);
            if (!done) {
                const std::int16_t seed = std::int16_t(firstSeed + std::int32_t(k));
                return memberError(done.error(), path, "not written: " + memberText(seed, *members[k]));
            }
            return done;
        };
        // runInParallel reports the lowest member that failed, whichever
        // thread ended first.
        if (Status s = runInParallel(members.size(), jobs, stepOf); !s) {
            return s;
        }
        // All threads have been joined by now, so the layers no longer change. Inputs start at
        // index 1 because unit 0 of the input layer is the bias unit; the output layer has none
        // and starts at 0.
        meanOf(members, inputLayer, 1, sums, inputs);
        meanOf(members, outputLayer, 0, sums, step.forecast);
        if (Status s = writeFileAtomically(path, virtualResultText(inputs, step.forecast)); !s) {
            return s;
        }
        // Number and name are set only after the file has been written, so the hook is not called
        // for a step whose file failed.
        step.runNumber = next;
        step.fileName = virtualFileName(next);
        if (hooks.stepDone) {
            hooks.stepDone(step);
        }
    }
    return success();
}

}  // namespace quarvel
