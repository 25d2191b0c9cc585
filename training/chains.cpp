#include "training/chains.h"

#include "datafiles/structure_file.h"
#include "datafiles/training_set.h"
#include "engine/create_network.h"
#include "training/error_history.h"

namespace quarvel {

namespace {

void commit(AppState& state, Network& net, PatternBuffer& patterns) {
    state.network = std::move(net);
    state.patterns = std::move(patterns);
    state.results.forecastInputPrepared = false;
    applyEnteredParameters(state.learning);
    resetTrainingProgress(state.progress, state.patterns);
    resetErrorHistory(state.progress);
}

}  // namespace

Status prepareNewNetwork(AppState& state) {
    Network net;
    if (Status s = buildNetwork(state.entries, net); !s) {
        return s;
    }
    PatternBuffer patterns;
    if (Status s = readTrainingSet(state.files.trainingFileName, state.entries.observationCount, net, patterns); !s) {
        return s;
    }
    commit(state, net, patterns);
    return success();
}

Status prepareNewNetworkFromText(AppState& state, std::string_view text, const std::string& fileName) {
    Network net;
    if (Status s = buildNetwork(state.entries, net); !s) {
        return s;
    }
    PatternBuffer patterns;
    if (Status s = parseTrainingSet(text, fileName, state.entries.observationCount, net.inputCount(), net.outputCount(),
                                    patterns);
        !s) {
        return s;
    }
    commit(state, net, patterns);
    return success();
}

Status prepareOpenedNetwork(AppState& state, const NetworkCheck& check) {
    Network net;
    float fileRate = 0.0f;  // the entered learning rate replaces it
    if (Status s = readStructureFile(state.files.structureFileName, net, fileRate); !s) {
        return s;
    }
    if (check) {
        if (Status s = check(net); !s) {
            return s;
        }
    }
    PatternBuffer patterns;
    if (Status s = readTrainingSet(state.files.trainingFileName, state.entries.observationCount, net, patterns); !s) {
        return s;
    }
    commit(state, net, patterns);
    return success();
}

}  // namespace quarvel
