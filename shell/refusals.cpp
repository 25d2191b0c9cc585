#include "shell/refusals.h"

#include "resources/messages.h"
#include "resources/resources.h"
#include "shell/workers.h"
#include "training/chains.h"

namespace quarvel::shell {

namespace {

using resources::MessageId;

Refused workerRuns(const Shell& shell, int itemId) {
    if (isWorkerRunning(shell)) {
        return Refusal{MessageId::WorkerRuns, itemId, {}};
    }
    return std::nullopt;
}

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
        return Refusal{
            MessageId::MoreOutputsThanInputs, 0, {std::to_string(net.inputCount()), std::to_string(net.outputCount())}};
    }
    return std::nullopt;
}

Refused noForecastInput(const Shell& shell, int itemId) {
    if (!shell.state.forecastInputPrepared.load()) {
        return Refusal{MessageId::NeedsForecastInput, itemId, {}};
    }
    return std::nullopt;
}

// The first refusal of the checks, in order.
template <typename... Checks>
Refused first(Checks&&... checks) {
    Refused found;
    ((found = found ? found : checks()), ...);
    return found;
}

}  // namespace

Refused refusePropLoad(const Shell& shell) {
    return workerRuns(shell, resources::kPropLoadItem);
}

Refused refusePropagate(const Shell& shell) {
    constexpr int item = resources::kPropagateItem;
    return first([&] { return workerRuns(shell, item); }, [&] { return noNetwork(shell, item); });
}

Refused refuseSave(const Shell& shell) {
    constexpr int item = resources::kSaveItem;
    return first([&] { return workerRuns(shell, item); }, [&] { return noNetwork(shell, item); });
}

Refused refuseVirtuell(const Shell& shell) {
    constexpr int item = resources::kVirtuellItem;
    return first([&] { return workerRuns(shell, item); }, [&] { return noNetwork(shell, item); },
                 [&] { return noFittingData(shell, item); }, [&] { return moreOutputsThanInputs(shell); });
}

Refused refuseVirtStru(const Shell& shell) {
    constexpr int item = resources::kVirtStruItem;
    return first([&] { return workerRuns(shell, item); }, [&] { return noNetwork(shell, item); },
                 [&] { return noFittingData(shell, item); });
}

Refused refuseVirtProp(const Shell& shell) {
    constexpr int item = resources::kVirtPropItem;
    return first([&] { return workerRuns(shell, item); }, [&] { return noNetwork(shell, item); },
                 [&] { return noForecastInput(shell, item); });
}

Refused refuseVirtCycle(const Shell& shell) {
    constexpr int item = resources::kVirtCycleItem;
    if (Refused r = workerRuns(shell, item)) {
        return r;
    }
    if (!virtualStepsRemain(shell.state)) {
        return std::nullopt;  // the worker starts and ends at once
    }
    return first([&] { return noNetwork(shell, item); }, [&] { return noFittingData(shell, item); },
                 [&] { return moreOutputsThanInputs(shell); });
}

std::string commandName(int itemId, int languageOffset) {
    return std::string(
        resources::stringText(resources::kFirstMenuString + languageOffset + (itemId - resources::kFirstMenuItem)));
}

std::string refusalText(const Refusal& refusal, int languageOffset) {
    std::vector<std::string> args;
    if (refusal.command != 0) {
        args.push_back(commandName(refusal.command, languageOffset));
    }
    args.insert(args.end(), refusal.values.begin(), refusal.values.end());
    switch (args.size()) {
        case 0:
            return resources::formatMessage(refusal.message, languageOffset);
        case 1:
            return resources::formatMessage(refusal.message, languageOffset, {args[0]});
        default:
            return resources::formatMessage(refusal.message, languageOffset, {args[0], args[1]});
    }
}

}  // namespace quarvel::shell
