/*
 * Carries out the program's network commands as chains of calls over one shared AppState. The
 * preparations that bring in another network fill a local Network and PatternBuffer and hand both
 * to commit, so an early return just drops the locals. The functions that open, save or compare
 * files record the file name only after the call has succeeded. Errors travel up to the caller
 * unchanged as Status values.
 */
#include "training/chains.h"

#include <utility>

#include "datafiles/propagation.h"
#include "datafiles/real_results.h"
#include "datafiles/structure_file.h"
#include "datafiles/training_set.h"
#include "engine/create_network.h"
#include "training/error_history.h"
#include "training/virtual_loop.h"

namespace quarvel {

namespace {

// Moves out of both arguments, so the caller's locals are spent afterwards. It has no way to
// report a failure: whatever can fail has to run before it.
void commit(AppState& state, Network& net, PatternBuffer& patterns) {
    state.network = std::move(net);
    state.patterns = std::move(patterns);
    // The flag may have been set for the network just replaced, so it goes with it.
    state.results.forecastInputPrepared = false;
    applyEnteredParameters(state.learning);
    // Needs the move above to be done, because it is given state.patterns and not the local
    // buffer.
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
    // Reads for the local net; state.network still holds the previous network at this point.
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
    // An empty std::function tests false, and calling one would throw, so the default argument
    // skips this step.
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

bool trainingDataFit(const AppState& state) {
    const Network& net = state.network;
    if (!net.exists() || !state.patterns.loaded()) {
        return false;
    }
    // The first operand is widened before the addition, so the sum is formed in 64 bits. A network
    // with 3 inputs and 1 output needs patterns of width 4.
    return std::int64_t(state.patterns.width) == std::int64_t(net.inputCount()) + net.outputCount();
}

bool forecastFits(const Network& net) {
    return net.outputCount() <= net.inputCount();
}

bool virtualStepsRemain(const Settings& settings, const Results& results) {
    // Strictly greater: with 5 runs wanted, run number 4 leaves a step to do and 5 leaves none.
    return settings.virtualRuns.load(std::memory_order_relaxed) >
           results.virtualRunNumber.load(std::memory_order_relaxed);
}

Status openNetworkFile(AppState& state, const std::string& fileName) {
    if (Status s = loadStructureFile(fileName, state.network, state.learning, state.results); !s) {
        return s;
    }
    state.files.structureFileName = fileName;
    return success();
}

// Lowers the values now in use and does not call applyEnteredParameters as commit does, so the
// reductions add up from one call to the next.
void prepareVirtualTraining(AppState& state) {
    applyStepReduction(state.learning);
    resetTrainingProgress(state.progress, state.patterns);
    resetErrorHistory(state.progress);
}

Status propagateInto(AppState& state, const std::string& resultFile, std::int16_t runs, bool& propagated) {
    propagated = false;
    const Network& net = state.network;
    // Only a second run feeds outputs back, so 3 inputs with 4 outputs pass when runs is 1 and are
    // refused when it is 2. A missing network is not refused here but left to runPropagation.
    if (runs > 1 && net.exists() && !forecastFits(net)) {
        return Error{ErrorKind::BadShape,
                     resultFile,
                     0,
                     0,
                     "a forecast needs no more outputs than inputs; the network has " +
                         std::to_string(net.inputCount()) + " inputs and " + std::to_string(net.outputCount()) +
                         " outputs",
                     kExitFailure};
    }
    if (Status s =
            runPropagation(state.network, state.files.propagationFileName, resultFile, state.results.predictions);
        !s) {
        return s;
    }
    // Set between the two calls because the forecast's Status is returned directly below; if that
    // fails, these already describe the propagation that succeeded.
    state.files.resultFileName = resultFile;
    state.results.propagationRuns = runs;
    propagated = true;
    if (runs > 1) {
        return runForecast(state.network, runs, resultFile, state.results.predictions);
    }
    return success();
}

Status saveNetworkAs(AppState& state, const std::string& fileName) {
    // Saves the rate now in use, which includes any step reductions made so far.
    if (Status s = saveStructureFile(fileName, state.network, state.learning.learnRate.load()); !s) {
        return s;
    }
    state.files.structureFileName = fileName;
    return success();
}

Status loadRealResultsFrom(AppState& state, const std::string& fileName) {
    if (Status s = loadRealResults(fileName, state.results); !s) {
        return s;
    }
    state.files.realResultFileName = fileName;
    return success();
}

Status prepareLoadedNetwork(AppState& state) {
    PatternBuffer patterns;
    if (Status s =
            readTrainingSet(state.files.trainingFileName, state.entries.observationCount, state.network, patterns);
        !s) {
        return s;
    }
    // Only the buffer is replaced, without commit, since state.network is already the one to
    // train. forecastInputPrepared is not written here.
    state.patterns = std::move(patterns);
    applyEnteredParameters(state.learning);
    resetTrainingProgress(state.progress, state.patterns);
    return success();
}

}  // namespace quarvel
