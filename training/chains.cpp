#include "training/chains.h"

#include <utility>

#include "datafiles/propagation.h"
#include "datafiles/real_results.h"
#include "datafiles/structure_file.h"
#include "datafiles/training_set.h"
#include "engine/create_network.h"
#include "training/virtual_loop.h"

namespace quarvel {

namespace {

void commit(AppState& state, Network& net, PatternBuffer& patterns) {
    state.network = std::move(net);
    state.patterns = std::move(patterns);
    state.forecastInputPrepared = false;
    applyEnteredParameters(state);
    resetTrainingProgress(state);
}

}  // namespace

Status prepareNewNetwork(AppState& state) {
    Network net;
    if (Status s = buildNetwork(state, net); !s) {
        return s;
    }
    PatternBuffer patterns;
    if (Status s = readTrainingSet(state, net, patterns); !s) {
        return s;
    }
    commit(state, net, patterns);
    return success();
}

Status prepareOpenedNetwork(AppState& state, const NetworkCheck& check) {
    Network net;
    float fileRate = 0.0f;  // the entered learning rate replaces it
    if (Status s = readStructureFile(state.structureFileName, net, fileRate); !s) {
        return s;
    }
    if (check) {
        if (Status s = check(net); !s) {
            return s;
        }
    }
    PatternBuffer patterns;
    if (Status s = readTrainingSet(state, net, patterns); !s) {
        return s;
    }
    commit(state, net, patterns);
    return success();
}

bool trainingDataFit(const AppState& state) {
    const Network& net = state.network;
    if (!net.exists() || !state.patterns.loaded()) {
        return false;
    }
    return std::int64_t(state.patterns.width) == std::int64_t(net.inputCount()) + net.outputCount();
}

bool forecastFits(const Network& net) {
    return net.outputCount() <= net.inputCount();
}

bool virtualStepsRemain(const AppState& state) {
    return state.virtualRuns.load(std::memory_order_relaxed) > state.virtualRunNumber.load(std::memory_order_relaxed);
}

Status openNetworkFile(AppState& state, const std::string& fileName) {
    std::string before = std::exchange(state.structureFileName, fileName);
    if (Status s = loadStructureFile(state); !s) {
        state.structureFileName = std::move(before);
        return s;
    }
    return success();
}

void prepareVirtualTraining(AppState& state) {
    applyStepReduction(state);
    resetTrainingProgress(state);
}

Status propagateInto(AppState& state, const std::string& resultFile, std::int16_t runs, bool& propagated) {
    propagated = false;
    if (runs > 1 && state.network.exists() && !forecastFits(state.network)) {
        return Error{ErrorKind::BadShape,
                     resultFile,
                     0,
                     0,
                     "a forecast needs no more outputs than inputs; the network has " +
                         std::to_string(state.network.inputCount()) + " inputs and " +
                         std::to_string(state.network.outputCount()) + " outputs",
                     kExitFailure};
    }
    std::string nameBefore = std::exchange(state.resultFileName, resultFile);
    const std::int16_t runsBefore = std::exchange(state.propagationRuns, runs);
    if (Status s = runPropagation(state); !s) {
        state.resultFileName = std::move(nameBefore);
        state.propagationRuns = runsBefore;
        return s;
    }
    propagated = true;
    if (runs > 1) {
        return runForecast(state);
    }
    return success();
}

Status saveNetworkAs(AppState& state, const std::string& fileName) {
    std::string before = std::exchange(state.structureFileName, fileName);
    if (Status s = saveStructureFile(state); !s) {
        state.structureFileName = std::move(before);
        return s;
    }
    return success();
}

Status loadRealResultsFrom(AppState& state, const std::string& fileName) {
    std::string before = std::exchange(state.realResultFileName, fileName);
    if (Status s = loadRealResults(state); !s) {
        state.realResultFileName = std::move(before);
        return s;
    }
    return success();
}

}  // namespace quarvel
