// The three hot loops of training done four rows (or columns) per 256-bit
// register of doubles. Only for CPUs with AVX2: call them only when
// avx2Supported() (engine/kernels.h) says so.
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

#include <cstdint>

namespace quarvel::avx2 {

// net[i] = sum over k < cols, ascending, of w(i, k) * x[k], for the rows
// firstRow <= i < rows of the rows x cols block w. Entries of net below
// firstRow are not written.
void netInputs(const float* w, std::int32_t rows, std::int32_t cols, std::int32_t firstRow,
               const float* x, float* net);

// s[j] = sum over i < rows, ascending, of w(i, j) * d[i], for every column
// j < cols: the transposed block times d.
void transposedProduct(const float* w, std::int32_t rows, std::int32_t cols, const float* d, float* s);

// w(i, j) = w(i, j) - (rate * delta[i]) * out[j], every element, formed in
// double and rounded to float once.
void updateWeights(float* w, std::int32_t rows, std::int32_t cols, float rate, const float* delta,
                   const float* out);

}  // namespace quarvel::avx2
