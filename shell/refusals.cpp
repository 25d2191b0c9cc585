/*
 * Decides whether a menu command may run now and, if not, which message box explains it. Small
 * checks each look at one condition and give a Refusal or nothing; a command's function strings
 * together the checks it needs, and the earliest refusal is its answer. The checks only read the
 * shell, so asking changes nothing. showRefused then turns the answer into a box and tells the
 * caller whether there was one.
 */
#include "shell/refusals.h"

#include <string_view>

#include "shell/command_support.h"
#include "shell/workers.h"
#include "training/chains.h"

namespace quarvel::shell {

namespace {

using resources::MessageId;

Refused noNetwork(const Shell& shell, int itemId) {
    if (!shell.state.network.exists()) {
        return Refusal{MessageId::NeedsNetwork, itemId, {}};
    }
    return std::nullopt;
}

Refused noFittingData(const Shell& shell, int itemId) {
    if (!trainingDataFit(shell.state)) {
        return Refusal{MessageId::NeedsTrainingData, itemId, {}};
    }
    return std::nullopt;
}

Refused moreOutputsThanInputs(const Shell& shell) {
    const Network& net = shell.state.network;
    if (!forecastFits(net)) {
        // Item 0, since this text names no command. The input count goes before the output count:
        // 4 inputs and 6 outputs give the values "4" and "6".
        return Refusal{
            MessageId::MoreOutputsThanInputs, 0, {std::to_string(net.inputCount()), std::to_string(net.outputCount())}};
    }
    return std::nullopt;
}

Refused noForecastInput(const Shell& shell, int itemId) {
    if (!shell.state.results.forecastInputPrepared.load()) {
        return Refusal{MessageId::NeedsForecastInput, itemId, {}};
    }
    return std::nullopt;
}

// The first refusal of the checks, in order.
template <typename... Checks>
Refused first(Checks&&... checks) {
    // The fold runs left to right, and once found holds a refusal the conditional calls no further
    // check. A later check may therefore rely on the earlier ones having passed.
    Refused found;
    ((found = found ? found : checks()), ...);
    return found;
}

}  // namespace

Refused refuseWhileWorkerRuns(const Shell& shell, int itemId) {
    if (isWorkerRunning(shell)) {
        return Refusal{MessageId::WorkerRuns, itemId, {}};
    }
    return std::nullopt;
}

Refused refusePropLoad(const Shell& shell) {
    return refuseWhileWorkerRuns(shell, resources::kPropLoadItem);
}

namespace {

// A worker runs; no network.
Refused refuseWithoutNetwork(const Shell& shell, int item) {
    // A running worker is handed this same network to work on, so the worker is asked about before
    // the network is looked at.
    return first([&] { return refuseWhileWorkerRuns(shell, item); }, [&] { return noNetwork(shell, item); });
}

}  // namespace

Refused refusePropagate(const Shell& shell) {
    return refuseWithoutNetwork(shell, resources::kPropagateItem);
}

Refused refuseSave(const Shell& shell) {
    return refuseWithoutNetwork(shell, resources::kSaveItem);
}

Refused refuseVirtuell(const Shell& shell) {
    constexpr int item = resources::kVirtuellItem;
    return first([&] { return refuseWhileWorkerRuns(shell, item); }, [&] { return noNetwork(shell, item); },
                 [&] { return noFittingData(shell, item); }, [&] { return moreOutputsThanInputs(shell); });
}

Refused refuseVirtStru(const Shell& shell) {
    constexpr int item = resources::kVirtStruItem;
    return first([&] { return refuseWhileWorkerRuns(shell, item); }, [&] { return noNetwork(shell, item); },
                 [&] { return noFittingData(shell, item); });
}

Refused refuseVirtProp(const Shell& shell) {
    constexpr int item = resources::kVirtPropItem;
    return first([&] { return refuseWhileWorkerRuns(shell, item); }, [&] { return noNetwork(shell, item); },
                 [&] { return noForecastInput(shell, item); });
}

Refused refuseVirtCycle(const Shell& shell) {
    constexpr int item = resources::kVirtCycleItem;
    if (Refused r = refuseWhileWorkerRuns(shell, item)) {
        return r;
    }
    // With no step to do, a missing network or missing data must not refuse the command. This
    // cannot be one more check in first(), where an empty answer means "ask the next one" and not
    // "accept".
    if (!virtualStepsRemain(shell.state.settings, shell.state.results)) {
        return std::nullopt;  // the worker starts and ends at once
    }
    return first([&] { return noNetwork(shell, item); }, [&] { return noFittingData(shell, item); },
                 [&] { return moreOutputsThanInputs(shell); });
}

bool showRefused(const Shell& shell, Window owner, const Refused& refusal) {
    if (!refusal) {
        return false;
    }
    // The arguments are only views: this string and the refusal's values must outlive the
    // showRefusal call.
    const std::string command = refusal->command != 0 ? commandName(shell, refusal->command) : std::string();
    std::vector<std::string_view> args;
    // Without a command nothing is put in its place, so the values "4" and "6" become the text's
    // first and second arguments.
    if (refusal->command != 0) {
        args.push_back(command);
    }
    args.insert(args.end(), refusal->values.begin(), refusal->values.end());
    showRefusal(shell, owner, refusal->message, args);
    return true;
}

}  // namespace quarvel::shell
