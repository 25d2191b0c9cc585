/*
 * Turns the outputs of one forward pass into weight changes. computeOutputError replaces the
 * targets by errors, backPropagate carries these down through the weights into error terms for
 * each layer, and an update subtracts rate times error term times the output below. The steps
 * share and overwrite the vectors inside Network, so their order is fixed and computeOutputError
 * must run only once per pattern. The AVX2 branches stand in for the loops beside them.
 */
#include "engine/backprop.h"

#include <algorithm>
#include <cmath>

#include "engine/forward_pass.h"
#include "engine/kernels.h"
#include "engine/ordered_arithmetic.h"
#if QUARVEL_AVX2_KERNELS
#include "engine/kernels_avx2.h"
#endif

namespace quarvel {

std::int16_t computeOutputError(Network& net, float tolerance, TrainingProgress& progress) {
    const Matrix& out = net.outputs[net.layerCount - 1];
    Matrix& target = net.targetVector;
    // The maximum starts from the value already in progress, so it covers all patterns since it
    // was last reset. An error within tolerance can still raise it.
    float largest = progress.maxError.load(std::memory_order_relaxed);
    const float before = largest;
    std::int16_t result = 1;
    for (std::int32_t k = 0; k < target.rows; ++k) {
        const float e = static_cast<float>(double(out[k]) - double(target[k]));
        // The sign is kept for backPropagate and only the size is tested: output 0.75 with target
        // 1.0 stores -0.25, which fails a tolerance of 0.1.
        target[k] = e;
        const float a = std::fabs(e);
        if (a > tolerance) {
            result = 0;
        }
        if (a > largest) {
            largest = a;
        }
    }
    if (largest != before) {
        progress.maxError.store(largest, std::memory_order_relaxed);
    }
    return result;
}

void multiplyElementwise(const Matrix& a, const Matrix& b, Matrix& r) {
    for (std::int32_t i = 0; i < a.rows; ++i) {
        for (std::int32_t j = 0; j < a.cols; ++j) {
            r.at(i, j) = static_cast<float>(ordered::mul(a.at(i, j), b.at(i, j)));
        }
    }
}

namespace {

// delta = the transposed weights times the error terms of the layer above,
// its bias unit included (whose error term is 0).
void transposedProduct(const Matrix& w, const Matrix& above, Matrix& delta) {
#if QUARVEL_AVX2_KERNELS
    if (kernelChoice() == Kernels::Avx2) {
        avx2::transposedProduct(w.block.data(), w.rows, w.cols, above.block.data(), delta.block.data());
        return;
    }
#endif
    // Walks down a column of the weights: entry j gathers the error terms of the units that unit j
    // feeds. The sum is rounded to float after each addition, so the row order decides the last
    // bit.
    for (std::int32_t j = 0; j < w.cols; ++j) {
        float s = 0.0f;
        for (std::int32_t i = 0; i < w.rows; ++i) {
            s = static_cast<float>(ordered::add(ordered::mul(w.at(i, j), above[i]), s));
        }
        delta[j] = s;
    }
}

}  // namespace

void backPropagate(Network& net) {
    const std::int32_t L = net.layerCount;
    applyUnitFunctions(net.derivFunctions[L - 1], net.netInputs[L - 1], net.deltas[L - 1]);
    multiplyElementwise(net.deltas[L - 1], net.targetVector, net.deltas[L - 1]);
    // Runs downwards because each layer reads the finished error terms of the one above. With two
    // layers L - 2 is 0 and the loop does nothing.
    for (std::int32_t l = L - 2; l >= 1; --l) {
        const Matrix& w = net.weights[l];
        const Matrix& above = net.deltas[l + 1];
        Matrix& delta = net.deltas[l];
        transposedProduct(w, above, delta);
        // The net inputs serve as scratch space for the derivatives here; they are net inputs
        // again only after the next forwardPass.
        applyUnitFunctions(net.derivFunctions[l], net.netInputs[l], net.netInputs[l]);
        multiplyElementwise(delta, net.netInputs[l], delta);
    }
}

void updateWeights(Network& net, float learnRate) {
    const double rate = learnRate;
    // Row i belongs to unit i of the layer above, column j to unit j below. With rate 0.5, error
    // term 0.5 and output 1.0 a weight of 0.75 becomes 0.5.
    for (std::int32_t l = 0; l + 1 < net.layerCount; ++l) {
        Matrix& w = net.weights[l];
        const Matrix& delta = net.deltas[l + 1];
        const Matrix& below = net.outputs[l];
#if QUARVEL_AVX2_KERNELS
        if (kernelChoice() == Kernels::Avx2) {
            avx2::updateWeights(w.block.data(), w.rows, w.cols, learnRate, delta.block.data(), below.block.data());
            continue;
        }
#endif
        for (std::int32_t i = 0; i < w.rows; ++i) {
            // learnRate times the error term first, then times the output;
            // the whole step is formed in double and rounded once, when the
            // weight is stored.
            const double step = ordered::mul(rate, delta[i]);
            float* wi = w.row(i);
            for (std::int32_t j = 0; j < w.cols; ++j) {
                wi[j] = static_cast<float>(double(wi[j]) - ordered::mul(step, below[j]));
            }
        }
    }
}

namespace {

// w(i, j) -= step * out[j] for one row: the plain update.
void updateRow(float* wi, std::int32_t cols, double step, const Matrix& below) {
    for (std::int32_t j = 0; j < cols; ++j) {
        wi[j] = static_cast<float>(double(wi[j]) - ordered::mul(step, below[j]));
    }
}

// The penalty term of one weight, in the order weight_penalty.h fixes.
double penaltyOf(double w, const PenaltyTerms& t) {
    if (t.kind == PenaltyKind::Decay) {
        return ordered::mul(t.factor, w);
    }
    // When w times inverseScale is 1, q is 2 and the penalty is a quarter of the decay term; for
    // much larger weights it fades, so they are hardly pulled back.
    const double s = ordered::mul(w, t.inverseScale);
    const double q = ordered::add(1.0, ordered::mul(s, s));
    return ordered::mul(t.factor, w) / ordered::mul(q, q);
}

}  // namespace

void updateWeightsWithPenalty(Network& net, float learnRate, const WeightPenalty& penalty) {
    if (!penaltyApplies(penalty)) {
        updateWeights(net, learnRate);
        return;
    }
    const PenaltyTerms terms = penaltyTerms(penalty, learnRate);
    const double rate = learnRate;
    const std::int32_t L = net.layerCount;
    for (std::int32_t l = 0; l + 1 < L; ++l) {
        Matrix& w = net.weights[l];
        const Matrix& delta = net.deltas[l + 1];
        const Matrix& below = net.outputs[l];
        // Row 0 of a matrix below a hidden layer leads into its bias unit.
        const std::int32_t first = l + 1 < L - 1 ? std::min(1, w.rows) : 0;
#if QUARVEL_AVX2_KERNELS
        if (kernelChoice() == Kernels::Avx2) {
            avx2::updateWeights(w.block.data(), first, w.cols, learnRate, delta.block.data(), below.block.data());
            if (first < w.rows) {
                avx2::updateWeightsWithPenalty(w.row(first), w.rows - first, w.cols, learnRate,
                                               delta.block.data() + first, below.block.data(), terms);
            }
            continue;
        }
#endif
        for (std::int32_t i = 0; i < first; ++i) {
            updateRow(w.row(i), w.cols, ordered::mul(rate, delta[i]), below);
        }
        for (std::int32_t i = first; i < w.rows; ++i) {
            const double step = ordered::mul(rate, delta[i]);
            float* wi = w.row(i);
            // Column 0 is the bias weight: the plain update.
            wi[0] = static_cast<float>(double(wi[0]) - ordered::mul(step, below[0]));
            for (std::int32_t j = 1; j < w.cols; ++j) {
                // The old weight is kept so that the penalty is taken from its value before the
                // step; both subtractions happen in double and are rounded once.
                const double wj = wi[j];
                wi[j] = static_cast<float>((wj - ordered::mul(step, below[j])) - penaltyOf(wj, terms));
            }
        }
    }
}

}  // namespace quarvel
