// What running the network leaves for display: the propagated values, the
// real results they are compared with, the forecast and virtual run counts,
// and whether a virtual forecast input is ready.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/defaults.h"
#include "engine/prediction_store.h"
#include "engine/shared.h"

namespace quarvel {

struct Results {
    PredictionStore predictions;       // predictionCount is predictions.count()
    std::int16_t propagationRuns = 0;  // forecast steps after a propagation
    std::vector<float> realResults;
    std::int16_t realResultsRead = 0;
    std::int16_t realResultCount = kDefaultRealResultCount;
    Shared<std::int16_t> virtualRunNumber{0};
    // Set when a slide has prepared savedOutputs[0] since the network was
    // created or opened; a virtual propagation needs it.
    Shared<bool> forecastInputPrepared{false};
};

}  // namespace quarvel
