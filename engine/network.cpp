/*
 * Turns layer sizes into a network's storage and copies its weights to and from flat arrays.
 * allocateNetwork lets checkLayerSizes reject a bad shape, builds into a local Network, has
 * fillUnitFunctions complete the function tables and moves the result into the caller's last. The
 * copy functions walk the matrices in the order weightCount sums them, so an array filled by
 * copyWeightsOut fits copyWeightsIn while the shape stays the same.
 */
#include "engine/network.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

namespace quarvel {

namespace {

Status shapeError(std::string detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, std::move(detail), kExitFailure};
}

}  // namespace

Status checkLayerSizes(const std::vector<std::int32_t>& sizes) {
    if (sizes.size() < 2) {
        return shapeError("a network needs at least 2 layers, not " + std::to_string(sizes.size()));
    }
    for (std::size_t l = 0; l < sizes.size(); ++l) {
        if (sizes[l] < 1) {
            return shapeError("layer " + std::to_string(l) + " has " + std::to_string(sizes[l]) +
                              " units; every layer needs at least 1");
        }
    }
    // Every layer has four vectors and two function tables; every pair of
    // layers a weight matrix. Sum the element count in 64 bits, which cannot
    // overflow for sizes below 2^31 and layer counts below 2^31.
    constexpr unsigned __int128 limit = std::numeric_limits<std::size_t>::max() / 16;
    // Starts with the target vector, one element per output unit: sizes {3, 2} give 2 + 18 + 6 +
    // 12 = 38.
    unsigned __int128 elements = sizes.back();
    for (std::size_t l = 0; l < sizes.size(); ++l) {
        elements += 6 * static_cast<unsigned __int128>(sizes[l]);
        if (l + 1 < sizes.size()) {
            elements += static_cast<unsigned __int128>(sizes[l]) * sizes[l + 1];
        }
        // The limit leaves 16 bytes per element before a byte count would overflow size_t.
        if (elements > limit) {
            return Error{ErrorKind::OutOfMemory, "", 0, 0, "the network is too large to be held in memory",
                         kExitTrainingData};
        }
    }
    return success();
}

Status allocateNetwork(const std::vector<std::int32_t>& sizes, Network& out) {
    if (Status shape = checkLayerSizes(sizes); !shape) {
        return shape;
    }
    const auto L = static_cast<std::int32_t>(sizes.size());
    Network net;
    try {
        net.layerSizes = sizes;
        net.unitFunctions.resize(L);
        net.derivFunctions.resize(L);
        net.netInputs.resize(L);
        net.outputs.resize(L);
        net.deltas.resize(L);
        net.savedOutputs.resize(L);
        // Cannot go below 1, since the shape check demands two layers.
        net.weights.resize(L - 1);
        // The order of the matrices decides which shape a failure names.
        if (Status s = newMatrix(sizes[L - 1], 1, net.targetVector); !s) {
            return s;
        }
        for (std::int32_t l = 0; l < L; ++l) {
            // Layer 0 keeps these constants, because fillUnitFunctions starts at layer 1.
            net.derivFunctions[l].assign(sizes[l], constantZero);
            net.unitFunctions[l].assign(sizes[l], constantOne);
            for (std::vector<Matrix>* vectors : {&net.deltas, &net.netInputs, &net.outputs, &net.savedOutputs}) {
                if (Status s = newMatrix(sizes[l], 1, (*vectors)[l]); !s) {
                    return s;
                }
            }
            if (l < L - 1) {
                if (Status s = newMatrix(sizes[l + 1], sizes[l], net.weights[l]); !s) {
                    return s;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Reached when a vector throws; newMatrix reports a failed block through its Status
        // instead.
        return Error{ErrorKind::OutOfMemory, "", 0, 0, "not enough memory for a network of this size",
                     kExitTrainingData};
    }
    // Must precede fillUnitFunctions, which loops up to layerCount and would do nothing at 0.
    net.layerCount = L;
    fillUnitFunctions(net);
    out = std::move(net);
    return success();
}

void fillUnitFunctions(Network& net) {
    const std::int32_t L = net.layerCount;
    for (std::int32_t l = 1; l < L; ++l) {
        auto& units = net.unitFunctions[l];
        auto& derivs = net.derivFunctions[l];
        // Needs one unit in every layer. In the output layer the loop below starts at 0 and
        // overwrites this pair.
        units[0] = constantOne;
        derivs[0] = constantZero;
        // The output layer has no bias unit: its unit 0 is logistic too.
        for (std::int32_t j = (l < L - 1 ? 1 : 0); j < net.layerSizes[l]; ++j) {
            units[j] = logistic;
            derivs[j] = logisticDerivative;
        }
    }
}

std::size_t weightCount(const Network& net) {
    std::size_t count = 0;
    for (const Matrix& w : net.weights) {
        count += w.block.size();
    }
    return count;
}

void copyWeightsOut(const Network& net, float* to) {
    for (const Matrix& w : net.weights) {
        // copy_n returns the end of what it wrote, where the next matrix begins.
        to = std::copy_n(w.block.data(), w.block.size(), to);
    }
}

void copyWeightsIn(Network& net, const float* from) {
    for (Matrix& w : net.weights) {
        std::copy_n(from, w.block.size(), w.block.data());
        // Advanced by hand, as copy_n returns the end of the destination, not of the source.
        from += w.block.size();
    }
}

void freeNetwork(Network& net) {
    net = Network{};
}

}  // namespace quarvel
