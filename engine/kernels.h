// Which implementation of the hot loops runs, and one training pattern done
// with the fastest of them.
//
// Both implementations give the same bits. The scalar loops in
// forward_pass.cpp and backprop.cpp are the reference and the path for CPUs
// without AVX2; the AVX2 kernels (engine/kernels_avx2.h) do the same
// operations in the same order, several rows at a time. The choice is made
// once from the CPU's features and may be forced (tests and the benchmark
// compare the two). Nothing here fails except as noted at planTraining.
#pragma once

#include <cstdint>

#include "engine/learning_values.h"
#include "engine/network.h"
#include "engine/training_progress.h"
#include "engine/weight_penalty.h"

namespace quarvel {

enum class Kernels {
    Scalar,  // the plain loops
    Avx2,    // several rows per 256-bit register
};

// True when the CPU and the operating system support AVX2.
bool avx2Supported();

// The implementation in use: Avx2 when supported, unless set otherwise.
Kernels kernelChoice();

// Selects the implementation for the whole process. Returns false, and keeps
// the current choice, for Avx2 on a CPU without it. May be called from any
// thread at any time: both give the same bits.
bool setKernelChoice(Kernels kernels);

// What one training run needs to know about its network, found once before
// the first pattern. A plan belongs to one run on one network.
struct TrainingPlan {
    Kernels kernels = Kernels::Scalar;
    // The unit tables are the ones fillUnitFunctions makes (bias units at 0
    // of hidden layers, logistic everywhere else): the fused pattern step may
    // then use outputs for the derivatives and skip the bias units' net inputs.
    bool standardUnits = false;
    // For a large first weight matrix, the fused AVX2 step keeps its rows
    // from firstPanelRow on as a panel (engine/kernels_avx2.h) for the run:
    // the net inputs then read four rows' weights of a column in one load.
    // Until endTraining, those rows of weights[0] are older than the panel.
    FloatBlock panel;
    std::int32_t firstPanelRow = 0;
    // The weight penalty of every update (none by default: the plain update).
    WeightPenalty penalty;
};

// Fails only as far as a panel cannot be allocated: the plan then has none,
// and training runs without it.
TrainingPlan planTraining(const Network& net, const WeightPenalty& penalty = {});

// One pattern as the training loop presents it, after feedNextPattern:
// forwardPass, computeOutputError with learning.errorTolerance and, when that
// returns 0, backPropagate and updateWeights with learning.learnRate
// (updateWeightsWithPenalty with the plan's penalty; each value read once, as
// it stands now); returns what computeOutputError returned.
// Writes the network and progress.maxError. Weights, outputs,
// error terms, errors and maxError come out exactly as from those four calls
// (the weights of a panel once endTraining has written them back). The one
// other difference: the fused AVX2 step does not compute the net inputs of
// hidden bias units (their output is 1.0 whatever they are), so after a
// pattern within tolerance those entries of netInputs hold older values.
std::int16_t learnPattern(Network& net, const LearningValues& learning, TrainingProgress& progress, TrainingPlan& plan);

// True when every weight of `net` is a finite number, the rows of weights[0]
// that the plan's panel holds read from the panel. One pass over the
// weights; cannot fail.
bool weightsFinite(const Network& net, const TrainingPlan& plan);

// Writes the plan's panel, if any, back into weights[0]. Call it when the
// run ends, whatever ends it, before anything else reads the weights.
void endTraining(Network& net, const TrainingPlan& plan);

}  // namespace quarvel
