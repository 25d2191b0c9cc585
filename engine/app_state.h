// The state of one program run: the network, its training data and
// parameters, progress counters, results and settings.
//
// The desktop program owns one AppState for the whole run; tests and the
// batch front end make their own. Members that a worker thread writes while
// the windows read them, or that the settings dialog may change during a run,
// are atomics used with relaxed order: each read sees a whole value, which is
// all the display needs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/defaults.h"
#include "engine/network.h"
#include "engine/pattern_buffer.h"
#include "engine/prediction_store.h"

namespace quarvel {

template <typename T>
using Shared = std::atomic<T>;

struct AppState {
    // The network and the patterns it is trained on.
    Network network;
    PatternBuffer patterns;

    // Entries that create a network (16-bit, as the dialogs hold them).
    std::int16_t layerCountEntry = 0;
    std::int16_t inputCountEntry = 0;
    std::int16_t outputCountEntry = 0;
    std::array<std::int16_t, kMaxHiddenLayers> hiddenSizes{};  // each counts its bias unit
    std::int16_t randomSeed = 0;
    float randomSeedValue = 0.0f;  // the seed field read as a real: shown, never computed with
    std::int16_t observationCount = 0;

    // Training parameters. learnRate is the step size (labelled "Error" in the
    // dialogs), errorTolerance the tolerance (labelled "Learningrate").
    Shared<float> learnRate{0.0f};
    Shared<float> errorTolerance{0.0f};
    float enteredLearnRate = 0.0f;
    float enteredTolerance = 0.0f;
    Shared<float> toleranceStep{0.0f};
    Shared<float> learnRateStep{0.0f};
    Shared<std::int16_t> maxCycles{kDefaultMaxCycles};

    // Progress of the current training run.
    Shared<std::int32_t> cycleCount{0};
    Shared<float> maxError{0.0f};
    Shared<float> lastMaxError{0.0f};
    Shared<std::int16_t> virtualRuns{kDefaultVirtualRuns};
    Shared<std::int16_t> virtualRunNumber{0};
    Shared<std::int64_t> startTime{0};
    Shared<std::int16_t> startTimeValid{0};

    // Error history for the chart: entry 0 never holds a sample.
    std::array<Shared<std::int16_t>, kHistoryEntries> errorHistory{};
    Shared<std::int32_t> historyLength{0};

    // Results kept for display.
    PredictionStore predictions;  // predictionCount is predictions.count()
    std::int16_t propagationRuns = 0;
    std::vector<float> realResults;
    std::int16_t realResultsRead = 0;
    std::int16_t realResultCount = kDefaultRealResultCount;

    // File names, kept whole.
    std::string structureFileName;
    std::string trainingFileName;
    std::string propagationFileName;
    std::string resultFileName;
    SharedText virtualResultFileName;  // bare name; a virtual loop sets it on its worker
    std::string realResultFileName;

    // Presentation and program settings.
    std::int16_t languageOffset = 0;
    std::int16_t rangeFrom = 0;
    std::int16_t rangeTo = 0;
    std::int16_t rangeStep = kDefaultRangeStep;
    std::int16_t gridColumns = 0;
    std::int16_t gridRows = 0;
    std::int16_t threadPriorityClass = kDefaultPriorityClass;
    std::int16_t threadPriorityDelta = kDefaultPriorityDelta;

    // Set when a slide has prepared savedOutputs[0] since the network was
    // created or opened; a virtual propagation needs it.
    Shared<bool> forecastInputPrepared{false};
};

// Sets the progress counters to their values before a training run:
// cycleCount, historyLength, maxError and lastMaxError to 0, and the read
// position to the start of the pattern buffer.
void resetTrainingProgress(AppState& state);

}  // namespace quarvel
