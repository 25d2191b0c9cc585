// The hot loops of training done four rows (or columns) per 256-bit
// register of doubles, two per 128-bit register for small blocks. Only for
// CPUs with AVX2: call them only when avx2Supported() (engine/kernels.h)
// says so.
//
// Each lane keeps its own running sum and does exactly what the scalar loops
// of forward_pass.cpp and backprop.cpp do, in the same order: the product of
// two floats in double, the sum with the float running sum in double, the
// result rounded to float after every addition, in ascending index order.
// The results are therefore the same to the bit.
//
// The functions take plain row-major blocks (a Matrix's storage) and nothing
// else, so that this file, compiled for AVX2, shares no inline function with
// the rest of the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/weight_penalty.h"

namespace quarvel::avx2 {

// net[i] = sum over k < cols, ascending, of w(i, k) * x[k], for the rows
// firstRow <= i < rows of the rows x cols block w. Entries of net below
// firstRow are not written.
void netInputs(const float* w, std::int32_t rows, std::int32_t cols, std::int32_t firstRow, const float* x, float* net);

// out[k] = logistic(net[k]) for k < count, exactly as units.cpp forms it
// (the C library's exp, the rest in double, rounded once).
void logistic(const float* net, float* out, std::int32_t count);

// The outputs of a hidden layer: 1.0 for the bias unit 0 (its net input is
// not read), the logistic for the others.
void hiddenOutputs(const float* net, float* out, std::int32_t units);

// hiddenOutputs, and interleaved with it netInputs for the layer above
// (netAbove[i] for firstRow <= i < rows from the rows x units block w), for
// a layer above of at most kInterleavedRows rows from firstRow: its sums
// advance while the exps of this layer are computed. A layer above with
// more rows keeps the vector units busy by itself.
constexpr std::int32_t kInterleavedRows = 3;
void hiddenOutputsThenNetInputs(const float* net, float* out, std::int32_t units, const float* w, std::int32_t rows,
                                std::int32_t firstRow, float* netAbove);

// The output layer's error terms from its outputs and errors:
// delta[k] = logisticDerivative * error[k], the derivative found from the
// output f as (1 - f) * f and rounded to float before the product, as
// backPropagate forms it.
void outputErrorTerms(const float* out, const float* error, float* delta, std::int32_t count);

// A hidden layer's error terms: delta = transposedProduct(w, above) (the
// rows x cols block w of the weights above the layer, above their error
// terms), then derivative[j] = (1 - f) * f for the output f of unit j (0.0
// for the bias unit 0) and delta[j] = delta[j] * derivative[j], as
// backPropagate forms them.
void hiddenErrorTerms(const float* w, std::int32_t rows, std::int32_t cols, const float* above, const float* out,
                      float* derivative, float* delta);

// s[j] = sum over i < rows, ascending, of w(i, j) * d[i], for every column
// j < cols: the transposed block times d.
void transposedProduct(const float* w, std::int32_t rows, std::int32_t cols, const float* d, float* s);

// w(i, j) = w(i, j) - (rate * delta[i]) * out[j], every element, formed in
// double and rounded to float once.
void updateWeights(float* w, std::int32_t rows, std::int32_t cols, float rate, const float* delta, const float* out);

// updateWeights with a weight penalty (engine/weight_penalty.h, which fixes
// the operation order) on every weight but column 0, the bias weights: for
// the rows of a block that are not a bias unit's.
void updateWeightsWithPenalty(float* w, std::int32_t rows, std::int32_t cols, float rate, const float* delta,
                              const float* out, const PenaltyTerms& terms);

// Up to this many rows a block's net inputs are computed two rows per
// 128-bit register, from the rows as they are.
constexpr std::int32_t kMaxPairRows = 12;

// A block of `count` rows kept as a panel: groups of four rows, each column
// of a group four floats in a row (panel[(g * cols + j) * 4 + r] is row
// 4 g + r, column j), the lanes past count 0. Read this way the net inputs
// need no tiles turned into columns. panelFloats is the panel's size.
std::size_t panelFloats(std::int32_t count, std::int32_t cols);
void toPanel(const float* w, std::int32_t count, std::int32_t cols, float* panel);
void fromPanel(const float* panel, std::int32_t count, std::int32_t cols, float* w);

// netInputs and updateWeights on a panel of `count` rows: net and delta
// hold the entries of those rows.
void panelNetInputs(const float* panel, std::int32_t count, std::int32_t cols, const float* x, float* net);
void panelUpdate(float* panel, std::int32_t count, std::int32_t cols, float rate, const float* delta, const float* out);
void panelUpdateWithPenalty(float* panel, std::int32_t count, std::int32_t cols, float rate, const float* delta,
                            const float* out, const PenaltyTerms& terms);

}  // namespace quarvel::avx2
