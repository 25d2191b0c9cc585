/*
 * Carries a pattern from the input layer to the output layer: for each weight matrix the outputs
 * below are multiplied into net inputs, which the unit functions turn into the outputs that the
 * next matrix reads.
 */
#include "engine/forward_pass.h"

#include "engine/kernels.h"
#include "engine/ordered_arithmetic.h"
#if QUARVEL_AVX2_KERNELS
#include "engine/kernels_avx2.h"
#endif

namespace quarvel {

void applyUnitFunctions(const std::vector<UnitFunction>& table, const Matrix& source, Matrix& destination) {
    for (std::int32_t k = 0; k < source.rows; ++k) {
        destination[k] = table[k](source[k]);
    }
}

void multiplyMatrices(const Matrix& a, const Matrix& b, Matrix& r) {
#if QUARVEL_AVX2_KERNELS
    // The kernel is used for a single column only, which is the case forwardPass needs; the 0
    // makes it start at the first row.
    if (b.cols == 1 && kernelChoice() == Kernels::Avx2) {
        avx2::netInputs(a.block.data(), a.rows, a.cols, 0, b.block.data(), r.block.data());
        return;
    }
#endif
    for (std::int32_t i = 0; i < a.rows; ++i) {
        const float* ai = a.row(i);
        for (std::int32_t j = 0; j < b.cols; ++j) {
            float s = 0.0f;
            for (std::int32_t k = 0; k < a.cols; ++k) {
                s = static_cast<float>(ordered::add(ordered::mul(ai[k], b.at(k, j)), s));
            }
            r.at(i, j) = s;
        }
    }
}

void forwardPass(Network& net) {
    for (std::int32_t l = 0; l + 1 < net.layerCount; ++l) {
        multiplyMatrices(net.weights[l], net.outputs[l], net.netInputs[l + 1]);
        applyUnitFunctions(net.unitFunctions[l + 1], net.netInputs[l + 1], net.outputs[l + 1]);
    }
}

}  // namespace quarvel
