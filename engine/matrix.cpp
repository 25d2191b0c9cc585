/*
 * Allocates into a local matrix and moves it out last, so a failure never touches the target.
 */
#include "engine/matrix.h"

namespace quarvel {

Status newMatrix(std::int32_t rows, std::int32_t cols, Matrix& out) {
    Matrix fresh;
    // Negative counts are caught before the cast, which would turn -1 into 4294967295.
    if (rows < 0 || cols < 0 ||
        !fresh.block.allocate(std::size_t(std::uint32_t(rows)) * std::size_t(std::uint32_t(cols)))) {
        return Error{ErrorKind::OutOfMemory,
                     "",
                     0,
                     0,
                     "Not enough memory for this " + std::to_string(rows) + " X " + std::to_string(cols) + " matrix.",
                     kExitTrainingData};
    }
    fresh.rows = rows;
    fresh.cols = cols;
    out = std::move(fresh);
    return success();
}

}  // namespace quarvel
