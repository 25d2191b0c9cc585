// Dense single-precision matrices over one contiguous row-major block.
// A vector is a matrix of one column. A failed allocation leaves the matrix
// as it was.
#pragma once

#include <cstdint>

#include "engine/float_block.h"
#include "engine/status.h"

namespace quarvel {

struct Matrix {
    FloatBlock block;  // rows x cols floats, row after row
    std::int32_t rows = 0;
    std::int32_t cols = 0;

    // The row table: row i starts at element i * cols of the block.
    float* row(std::int32_t i) { return block.data() + std::size_t(i) * std::size_t(cols); }
    const float* row(std::int32_t i) const { return block.data() + std::size_t(i) * std::size_t(cols); }
    float& at(std::int32_t i, std::int32_t j) { return row(i)[j]; }
    float at(std::int32_t i, std::int32_t j) const { return row(i)[j]; }
    // Entry k of a column vector.
    float& operator[](std::int32_t k) { return block.data()[k]; }
    float operator[](std::int32_t k) const { return block.data()[k]; }
};

// Makes `out` a rows x cols matrix of 0.0. Fails with OutOfMemory, naming the
// shape ("Not enough memory for this R X C matrix."), when the block cannot be
// allocated; `out` is then unchanged. Rows and cols must not be negative.
Status newMatrix(std::int32_t rows, std::int32_t cols, Matrix& out);

}  // namespace quarvel
