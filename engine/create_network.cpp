#include "engine/create_network.h"

#include <cmath>
#include <string>

namespace quarvel {

void applyEnteredParameters(AppState& state) {
    state.learnRate.store(std::fabs(state.enteredLearnRate), std::memory_order_relaxed);
    state.errorTolerance.store(std::fabs(state.enteredTolerance), std::memory_order_relaxed);
}

Status layerSizesFromEntries(const AppState& state, std::vector<std::int32_t>& sizes) {
    const std::int32_t layers = state.layerCountEntry;
    if (layers < 2 || layers > kMaxLayers) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "a network has 2 to " + std::to_string(kMaxLayers) + " layers, not " + std::to_string(layers),
                     kExitFailure};
    }
    sizes.assign(layers, 0);
    sizes[0] = std::int32_t(state.inputCountEntry) + 1;
    for (std::int32_t l = 1; l < layers - 1; ++l) {
        sizes[l] = state.hiddenSizes[l - 1];
    }
    sizes[layers - 1] = state.outputCountEntry;
    return checkLayerSizes(sizes);
}

Status buildNetwork(const AppState& state, Network& out) {
    std::vector<std::int32_t> sizes;
    if (Status s = layerSizesFromEntries(state, sizes); !s) {
        return s;
    }
    Network net;
    if (Status s = allocateNetwork(sizes, net); !s) {
        return s;
    }
    RandomGenerator random(state.randomSeed);
    for (Matrix& w : net.weights) {
        float* element = w.block.data();
        for (std::size_t e = 0, n = std::size_t(w.rows) * std::size_t(w.cols); e < n; ++e) {
            const std::int32_t r1 = random.draw();
            const std::int32_t r2 = random.draw();
            // r2 = 0 gives +0.0 on both sides.
            const double magnitude = r2 / 32767.0;
            const double v = (r1 <= 16383 && r2 != 0) ? -magnitude : magnitude;
            element[e] = static_cast<float>(v);
        }
    }
    out = std::move(net);
    return success();
}

Status createNetwork(AppState& state) {
    Network net;
    if (Status s = buildNetwork(state, net); !s) {
        return s;
    }
    state.network = std::move(net);
    state.forecastInputPrepared = false;
    applyEnteredParameters(state);
    return success();
}

}  // namespace quarvel
