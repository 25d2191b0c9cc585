// Matrix arithmetic of the forward pass.
//
// Numerics, which fix the last bit of every result: each product and sum is
// formed in double and rounded to float when stored; a running sum is rounded
// to float after every addition, in ascending index order. None of these
// can fail: the shapes are checked when the network is allocated.
#pragma once

#include <vector>

#include "engine/matrix.h"
#include "engine/network.h"

namespace quarvel {

// destination[k] = table[k](source[k]) for k below source.rows; source and
// destination may be the same vector.
void applyUnitFunctions(const std::vector<UnitFunction>& table, const Matrix& source, Matrix& destination);

// R = A x B into R's first A.rows x B.cols entries; the inner loop runs over
// A.cols in ascending order. R must be neither A nor B.
void multiplyMatrices(const Matrix& a, const Matrix& b, Matrix& r);

// Computes netInputs and outputs of every layer above the input layer of
// `net` from outputs[0], which must hold 1.0 in entry 0 and the inputs after
// it. Reads the weights; writes nothing else.
void forwardPass(Network& net);

}  // namespace quarvel
