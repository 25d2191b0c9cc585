// The storage of one layered feed-forward network.
//
// Layer l runs from 0 (input) to layerCount - 1 (output). Unit 0 of the input
// layer and of every hidden layer is a bias unit with output 1.0; the output
// layer has none. weights[l](i, j) connects unit j of layer l to unit i of
// layer l + 1. Building a network checks its shape first; a failed build
// leaves the network it was to replace as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/matrix.h"
#include "engine/status.h"
#include "engine/units.h"

namespace quarvel {

struct Network {
    std::int32_t layerCount = 0;           // 0 while no network exists
    std::vector<std::int32_t> layerSizes;  // units per layer, bias units counted
    std::vector<Matrix> weights;           // layerCount - 1 matrices
    std::vector<Matrix> netInputs;         // one column vector per layer
    std::vector<Matrix> outputs;           // outputs[0] is the input layer
    std::vector<Matrix> deltas;            // error terms of back-propagation
    std::vector<Matrix> savedOutputs;      // only [0]: the next virtual forecast input
    Matrix targetVector;                   // targets, then errors, of the current pattern
    std::vector<std::vector<UnitFunction>> unitFunctions;
    std::vector<std::vector<UnitFunction>> derivFunctions;

    bool exists() const { return layerCount > 0; }
    // Input values per pattern (the bias unit not counted) and output units.
    std::int32_t inputCount() const { return layerSizes.front() - 1; }
    std::int32_t outputCount() const { return layerSizes.back(); }
};

// The one check of a network's shape, made before anything is allocated: at
// least 2 layers, every size at least 1, and an element count that fits memory
// arithmetic. Fails with BadShape or OutOfMemory.
Status checkLayerSizes(const std::vector<std::int32_t>& sizes);

// Builds all tables and matrices for `sizes` into `out` (every element 0.0)
// and fills the unit-function tables. `out` is replaced only on success; on
// failure (bad shape, no memory) it is unchanged.
Status allocateNetwork(const std::vector<std::int32_t>& sizes, Network& out);

// Fills unitFunctions and derivFunctions: bias pair for unit 0 of hidden
// layers, logistic everywhere else (also unit 0 of the output layer). The
// tables must have their rows (allocateNetwork makes them); cannot fail.
void fillUnitFunctions(Network& net);

// The number of weights of `net`, one matrix after another. Cannot fail.
std::size_t weightCount(const Network& net);
// Copies every weight of `net` into `to` (weightCount floats), one matrix
// after another, or back from `from`. Cannot fail.
void copyWeightsOut(const Network& net, float* to);
void copyWeightsIn(Network& net, const float* from);

// Releases the network's storage; afterwards layerCount is 0. Cannot fail.
void freeNetwork(Network& net);

}  // namespace quarvel
