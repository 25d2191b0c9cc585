/*
 * Makes a network from the dialog entries in stages: sizes are derived and checked, tables
 * allocated, then weights filled from the seeded generator. The work is done on a local network
 * that is moved out only at the end, so a failure leaves the caller's network untouched. The same
 * seed and sizes give the same weights.
 */
#include "engine/create_network.h"

#include <cmath>
#include <string>

namespace quarvel {

void applyEnteredParameters(LearningValues& learning) {
    learning.learnRate.store(std::fabs(learning.enteredLearnRate), std::memory_order_relaxed);
    learning.errorTolerance.store(std::fabs(learning.enteredTolerance), std::memory_order_relaxed);
}

Status layerSizesFromEntries(const NetworkEntries& entries, std::vector<std::int32_t>& sizes) {
    const std::int32_t layers = entries.layerCountEntry;
    if (layers < 2 || layers > kMaxLayers) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "a network has 2 to " + std::to_string(kMaxLayers) + " layers, not " + std::to_string(layers),
                     kExitFailure};
    }
    sizes.assign(layers, 0);
    // The extra input unit is the bias unit; hidden entries already count theirs. Three layers
    // with entries 3, 5 and 1 give sizes 4, 5 and 1.
    sizes[0] = std::int32_t(entries.inputCountEntry) + 1;
    for (std::int32_t l = 1; l < layers - 1; ++l) {
        sizes[l] = entries.hiddenSizes[l - 1];
    }
    sizes[layers - 1] = entries.outputCountEntry;
    return checkLayerSizes(sizes);
}

Status buildNetwork(const NetworkEntries& entries, Network& out) {
    std::vector<std::int32_t> sizes;
    if (Status s = layerSizesFromEntries(entries, sizes); !s) {
        return s;
    }
    Network net;
    if (Status s = allocateNetwork(sizes, net); !s) {
        return s;
    }
    RandomGenerator random(entries.randomSeed);
    for (Matrix& w : net.weights) {
        float* element = w.block.data();
        for (std::size_t e = 0, n = std::size_t(w.rows) * std::size_t(w.cols); e < n; ++e) {
            // The draws are separate statements so that their order is fixed, and both are taken
            // even when r2 is 0, which keeps the sequence in step.
            const std::int32_t r1 = random.draw();
            const std::int32_t r2 = random.draw();
            // r2 = 0 gives +0.0 on both sides.
            const double magnitude = r2 / 32767.0;
            // r1 = 16383 with r2 = 32767 gives -1.0; r1 = 16384 with the same r2 gives 1.0.
            const double v = (r1 <= 16383 && r2 != 0) ? -magnitude : magnitude;
            element[e] = static_cast<float>(v);
        }
    }
    out = std::move(net);
    return success();
}

Status createNetwork(const NetworkEntries& entries, Network& net, LearningValues& learning, Results& results) {
    Network fresh;
    if (Status s = buildNetwork(entries, fresh); !s) {
        return s;
    }
    net = std::move(fresh);
    results.forecastInputPrepared = false;
    applyEnteredParameters(learning);
    return success();
}

}  // namespace quarvel
