#include "engine/kernels.h"

#include <atomic>

#include "engine/backprop.h"
#include "engine/forward_pass.h"
#include "engine/units.h"

#if QUARVEL_AVX2_KERNELS
#include "engine/kernels_avx2.h"
#endif

namespace quarvel {

namespace {

std::atomic<Kernels>& choice() {
    static std::atomic<Kernels> current{avx2Supported() ? Kernels::Avx2 : Kernels::Scalar};
    return current;
}

#if QUARVEL_AVX2_KERNELS

// logisticDerivative at a net input whose logistic output f is already known:
// the same (1 - f) * f in double, rounded once.
inline float derivativeAtOutput(float f) { return static_cast<float>((1.0 - double(f)) * double(f)); }

std::int16_t learnPatternAvx2(AppState& state) {
    Network& net = state.network;
    const std::int32_t L = net.layerCount;

    for (std::int32_t l = 0; l + 1 < L; ++l) {
        const Matrix& w = net.weights[l];
        float* netInput = net.netInputs[l + 1].block.data();
        float* out = net.outputs[l + 1].block.data();
        const bool hidden = l + 1 < L - 1;
        const std::int32_t first = hidden ? 1 : 0;
        avx2::netInputs(w.block.data(), w.rows, w.cols, first, net.outputs[l].block.data(), netInput);
        if (hidden) {
            out[0] = 1.0f;
        }
        for (std::int32_t j = first; j < w.rows; ++j) {
            out[j] = logistic(netInput[j]);
        }
    }

    const std::int16_t within = computeOutputError(state);
    if (within != 0) {
        return within;
    }

    // The outputs are the logistic of the net inputs of this pattern, so the
    // derivatives follow from them without a second exp.
    {
        const Matrix& out = net.outputs[L - 1];
        Matrix& delta = net.deltas[L - 1];
        for (std::int32_t k = 0; k < delta.rows; ++k) {
            delta[k] = derivativeAtOutput(out[k]);
        }
        multiplyElementwise(delta, net.targetVector, delta);
    }
    for (std::int32_t l = L - 2; l >= 1; --l) {
        const Matrix& w = net.weights[l];
        avx2::transposedProduct(w.block.data(), w.rows, w.cols, net.deltas[l + 1].block.data(),
                                net.deltas[l].block.data());
        Matrix& derivative = net.netInputs[l];
        const Matrix& out = net.outputs[l];
        derivative[0] = 0.0f;  // the bias unit's
        for (std::int32_t j = 1; j < w.cols; ++j) {
            derivative[j] = derivativeAtOutput(out[j]);
        }
        multiplyElementwise(net.deltas[l], derivative, net.deltas[l]);
    }

    const float rate = state.learnRate.load(std::memory_order_relaxed);
    for (std::int32_t l = 0; l + 1 < L; ++l) {
        Matrix& w = net.weights[l];
        avx2::updateWeights(w.block.data(), w.rows, w.cols, rate, net.deltas[l + 1].block.data(),
                            net.outputs[l].block.data());
    }
    return within;
}

#endif

}  // namespace

bool avx2Supported() {
#if QUARVEL_AVX2_KERNELS
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
#else
    return false;
#endif
}

Kernels kernelChoice() { return choice().load(std::memory_order_relaxed); }

bool setKernelChoice(Kernels kernels) {
    if (kernels == Kernels::Avx2 && !avx2Supported()) {
        return false;
    }
    choice().store(kernels, std::memory_order_relaxed);
    return true;
}

TrainingPlan planTraining(const Network& net) {
    TrainingPlan plan;
    plan.kernels = kernelChoice();
    plan.standardUnits = net.exists();
    const std::int32_t L = net.layerCount;
    for (std::int32_t l = 1; l < L && plan.standardUnits; ++l) {
        for (std::int32_t j = 0; j < net.layerSizes[l]; ++j) {
            const bool bias = j == 0 && l < L - 1;
            if (net.unitFunctions[l][j] != (bias ? constantOne : logistic) ||
                net.derivFunctions[l][j] != (bias ? constantZero : logisticDerivative)) {
                plan.standardUnits = false;
                break;
            }
        }
    }
    return plan;
}

std::int16_t learnPattern(AppState& state, const TrainingPlan& plan) {
#if QUARVEL_AVX2_KERNELS
    if (plan.kernels == Kernels::Avx2 && plan.standardUnits) {
        return learnPatternAvx2(state);
    }
#else
    (void)plan;
#endif
    forwardPass(state.network);
    const std::int16_t within = computeOutputError(state);
    if (within == 0) {
        backPropagate(state.network);
        updateWeights(state);
    }
    return within;
}

}  // namespace quarvel
