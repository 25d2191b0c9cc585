// Output error, back-propagation and the weight update of one pattern.
//
// Order for one pattern: forwardPass, computeOutputError, and when that
// returns 0, backPropagate then updateWeights. Numerics as in
// forward_pass.h: double within a step, float when stored. None of these
// can fail; the network must exist and have its tables allocated.
#pragma once

#include <cstdint>

#include "engine/matrix.h"
#include "engine/network.h"
#include "engine/training_progress.h"
#include "engine/weight_penalty.h"

namespace quarvel {

// Replaces each target in net.targetVector by the error output - target.
// Returns 1 when every |error| <= tolerance, else 0, and raises
// progress.maxError to the largest |error| (never lowers it). A NaN error
// counts as within tolerance and leaves maxError alone, as every comparison
// with it is false.
std::int16_t computeOutputError(Network& net, float tolerance, TrainingProgress& progress);

// R(i, j) = A(i, j) * B(i, j) over A's shape; R may be A or B.
void multiplyElementwise(const Matrix& a, const Matrix& b, Matrix& r);

// Computes the error terms of every layer above the input layer from the
// errors in targetVector; overwrites the hidden layers' net inputs with their
// derivatives. Changes no weight.
void backPropagate(Network& net);

// weights[l](i, j) -= (learnRate * deltas[l+1][i]) * outputs[l][j], every
// weight of `net`.
void updateWeights(Network& net, float learnRate);

// updateWeights with the step size learnRate and a weight penalty
// (engine/weight_penalty.h, which fixes the operation order). A penalty that
// does not apply gives exactly updateWeights.
void updateWeightsWithPenalty(Network& net, float learnRate, const WeightPenalty& penalty);

}  // namespace quarvel
