/*
 * Chooses between the scalar loops and the AVX2 kernels and runs training patterns with the
 * choice. planTraining records the implementation for a run, checks that the unit functions permit
 * the fused step and may copy rows of the first weight matrix into a panel. learnPattern then
 * works on that plan, and weightsFinite reads the weights from wherever the current ones are.
 * While a panel exists its rows are the current ones, so endTraining has to copy them back before
 * other code uses weights[0].
 */
#include "engine/kernels.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>

#include "engine/backprop.h"
#include "engine/forward_pass.h"
#include "engine/units.h"

#if QUARVEL_AVX2_KERNELS
#include "engine/kernels_avx2.h"
#endif

namespace quarvel {

namespace {

// No element is an infinity or a NaN, whose exponent bits are all set.
bool allFinite(const float* values, std::size_t count) {
    // For example, 1.0 is 0x3f800000, which the mask leaves unequal to the full exponent, so it
    // passes; infinity is 0x7f800000 and is caught.
    constexpr std::uint32_t exponent = 0x7f800000u;
    std::uint32_t found = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Findings are gathered without leaving the loop early, so every element is read whatever
        // the earlier ones held.
        found |= std::uint32_t((std::bit_cast<std::uint32_t>(values[k]) & exponent) == exponent);
    }
    return found == 0;
}

std::atomic<Kernels>& choice() {
    // Initialised on first use, so the CPU is asked before any caller can read the choice.
    static std::atomic<Kernels> current{avx2Supported() ? Kernels::Avx2 : Kernels::Scalar};
    return current;
}

#if QUARVEL_AVX2_KERNELS

// The update of learnPatternAvx2 with the plan's penalty: the rows into a
// hidden bias unit (those before a panel) keep the plain update.
void updateWithPenaltyAvx2(Network& net, TrainingPlan& plan, float rate) {
    const PenaltyTerms terms = penaltyTerms(plan.penalty, rate);
    const std::int32_t L = net.layerCount;
    for (std::int32_t l = 0; l + 1 < L; ++l) {
        Matrix& w = net.weights[l];
        const float* delta = net.deltas[l + 1].block.data();
        const float* below = net.outputs[l].block.data();
        // 1 when the layer above is hidden, 0 when it is the output layer, which has no bias unit.
        // planTraining uses the same rule for firstPanelRow, so a panel starts at exactly this
        // row.
        const std::int32_t first = l + 1 < L - 1 ? std::min(1, w.rows) : 0;
        if (first != 0) {
            avx2::updateWeights(w.block.data(), first, w.cols, rate, delta, below);
        }
        // A hidden layer made of its bias unit alone has no rows left to penalise.
        if (first == w.rows) {
            continue;
        }
        if (l == 0 && !plan.panel.empty()) {
            avx2::panelUpdateWithPenalty(plan.panel.data(), w.rows - first, w.cols, rate, delta + first, below, terms);
        } else {
            avx2::updateWeightsWithPenalty(w.row(first), w.rows - first, w.cols, rate, delta + first, below, terms);
        }
    }
}

std::int16_t learnPatternAvx2(Network& net, const LearningValues& learning, TrainingProgress& progress,
                              TrainingPlan& plan) {
    const std::int32_t L = net.layerCount;

    // Hidden bias units: their output is 1.0 whatever their net input, so
    // the net input is not computed.
    const auto firstRowOf = [&](std::int32_t l) {
        // In a three-layer network matrix 0 leads to the hidden layer and gives 1, while matrix 1
        // leads to the output layer and gives 0.
        return l + 1 < L - 1 ? 1 : 0;
    };
    {
        const Matrix& w = net.weights[0];
        // Panel row 0 is matrix row firstPanelRow, so the destination is shifted by the same
        // amount to land at the right units.
        if (!plan.panel.empty()) {
            avx2::panelNetInputs(plan.panel.data(), w.rows - plan.firstPanelRow, w.cols, net.outputs[0].block.data(),
                                 net.netInputs[1].block.data() + plan.firstPanelRow);
        } else {
            avx2::netInputs(w.block.data(), w.rows, w.cols, firstRowOf(0), net.outputs[0].block.data(),
                            net.netInputs[1].block.data());
        }
    }
    // Each pass turns the net inputs of layer l into outputs and from those makes the net inputs
    // of layer l + 1; the output layer's own outputs are left to the call after the loop.
    for (std::int32_t l = 1; l + 1 < L; ++l) {
        const Matrix& w = net.weights[l];
        const float* netInput = net.netInputs[l].block.data();
        float* out = net.outputs[l].block.data();
        float* above = net.netInputs[l + 1].block.data();
        // A layer above with few rows cannot keep the vector units busy with
        // its own sums: those advance while this layer's exps are computed.
        if (w.rows - firstRowOf(l) <= avx2::kInterleavedRows) {
            avx2::hiddenOutputsThenNetInputs(netInput, out, w.cols, w.block.data(), w.rows, firstRowOf(l), above);
        } else {
            avx2::hiddenOutputs(netInput, out, w.cols);
            avx2::netInputs(w.block.data(), w.rows, w.cols, firstRowOf(l), out, above);
        }
    }
    avx2::logistic(net.netInputs[L - 1].block.data(), net.outputs[L - 1].block.data(), net.layerSizes[L - 1]);

    const std::int16_t within =
        computeOutputError(net, learning.errorTolerance.load(std::memory_order_relaxed), progress);
    if (within != 0) {
        return within;
    }

    // The outputs are the logistic of the net inputs of this pattern, so the
    // derivatives follow from them without a second exp.
    avx2::outputErrorTerms(net.outputs[L - 1].block.data(), net.targetVector.block.data(),
                           net.deltas[L - 1].block.data(), net.layerSizes[L - 1]);
    // All error terms are finished before the first weight changes, since they must be formed with
    // the weights that the forward pass used.
    for (std::int32_t l = L - 2; l >= 1; --l) {
        const Matrix& w = net.weights[l];
        avx2::hiddenErrorTerms(w.block.data(), w.rows, w.cols, net.deltas[l + 1].block.data(),
                               net.outputs[l].block.data(), net.netInputs[l].block.data(), net.deltas[l].block.data());
    }

    const float rate = learning.learnRate.load(std::memory_order_relaxed);
    if (penaltyApplies(plan.penalty)) {
        updateWithPenaltyAvx2(net, plan, rate);
        return within;
    }
    for (std::int32_t l = 0; l + 1 < L; ++l) {
        Matrix& w = net.weights[l];
        const float* delta = net.deltas[l + 1].block.data();
        const float* below = net.outputs[l].block.data();
        if (l == 0 && !plan.panel.empty()) {
            // The rows before the panel (the hidden bias unit's) stay in the
            // matrix.
            const std::int32_t first = plan.firstPanelRow;
            avx2::updateWeights(w.block.data(), first, w.cols, rate, delta, below);
            avx2::panelUpdate(plan.panel.data(), w.rows - first, w.cols, rate, delta + first, below);
        } else {
            avx2::updateWeights(w.block.data(), w.rows, w.cols, rate, delta, below);
        }
    }
    return within;
}

#endif

}  // namespace

bool avx2Supported() {
#if QUARVEL_AVX2_KERNELS
    // Runs once and is then remembered. __builtin_cpu_init comes first because
    // __builtin_cpu_supports relies on the data it collects.
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
#else
    return false;
#endif
}

Kernels kernelChoice() {
    return choice().load(std::memory_order_relaxed);
}

bool setKernelChoice(Kernels kernels) {
    if (kernels == Kernels::Avx2 && !avx2Supported()) {
        return false;
    }
    choice().store(kernels, std::memory_order_relaxed);
    return true;
}

TrainingPlan planTraining(const Network& net, const WeightPenalty& penalty) {
    TrainingPlan plan;
    plan.penalty = penalty;
    // Filled in below once the units are known to be standard.
    const auto panelFor = [&] {
#if QUARVEL_AVX2_KERNELS
        if (plan.kernels != Kernels::Avx2 || !plan.standardUnits) {
            return;
        }
        const Matrix& w = net.weights[0];
        const std::int32_t first = net.layerCount > 2 ? 1 : 0;
        const std::int32_t count = w.rows - first;
        // Small blocks take the two-row kernels, which have no panel form.
        if (count <= avx2::kMaxPairRows) {
            return;
        }
        // firstPanelRow is set only together with a panel; if the allocation fails the panel stays
        // empty and the later steps work on the matrix.
        if (plan.panel.allocate(avx2::panelFloats(count, w.cols))) {
            avx2::toPanel(w.row(first), count, w.cols, plan.panel.data());
            plan.firstPanelRow = first;
        }
#endif
    };
    plan.kernels = kernelChoice();
    plan.standardUnits = net.exists();
    const std::int32_t L = net.layerCount;
    for (std::int32_t l = 1; l < L && plan.standardUnits; ++l) {
        for (std::int32_t j = 0; j < net.layerSizes[l]; ++j) {
            // Unit 0 counts as a bias unit in hidden layers only: with three layers, unit 0 of
            // layer 1 must be constantOne, while unit 0 of layer 2 must be logistic.
            const bool bias = j == 0 && l < L - 1;
            if (net.unitFunctions[l][j] != (bias ? constantOne : logistic) ||
                net.derivFunctions[l][j] != (bias ? constantZero : logisticDerivative)) {
                plan.standardUnits = false;
                break;
            }
        }
    }
    // Has to come last, as it depends on both the kernels and the outcome of the unit check.
    panelFor();
    return plan;
}

bool weightsFinite(const Network& net, const TrainingPlan& plan) {
    for (std::size_t l = 0; l < net.weights.size(); ++l) {
        const Matrix& w = net.weights[l];
        // With a panel only the rows in front of it, at most one, are read from the matrix,
        // because the rest there may be out of date.
        const std::int32_t rows = l == 0 && !plan.panel.empty() ? plan.firstPanelRow : w.rows;
        if (!allFinite(w.block.data(), std::size_t(rows) * std::size_t(w.cols))) {
            return false;
        }
    }
    return allFinite(plan.panel.data(), plan.panel.size());
}

void endTraining(Network& net, const TrainingPlan& plan) {
#if QUARVEL_AVX2_KERNELS
    if (!plan.panel.empty()) {
        Matrix& w = net.weights[0];
        avx2::fromPanel(plan.panel.data(), w.rows - plan.firstPanelRow, w.cols, w.row(plan.firstPanelRow));
    }
#else
    (void)net;
    (void)plan;
#endif
}

std::int16_t learnPattern(Network& net, const LearningValues& learning, TrainingProgress& progress,
                          TrainingPlan& plan) {
#if QUARVEL_AVX2_KERNELS
    // The choice stored in the plan counts, not the current one: if setKernelChoice could switch
    // the path during a run, the scalar code would read matrix rows that the panel has overtaken.
    if (plan.kernels == Kernels::Avx2 && plan.standardUnits) {
        return learnPatternAvx2(net, learning, progress, plan);
    }
#endif
    // A plan that gets here holds no panel, as one is made only for the fused step, so weights[0]
    // is complete.
    forwardPass(net);
    const std::int16_t within =
        computeOutputError(net, learning.errorTolerance.load(std::memory_order_relaxed), progress);
    if (within == 0) {
        backPropagate(net);
        const float rate = learning.learnRate.load(std::memory_order_relaxed);
        if (penaltyApplies(plan.penalty)) {
            updateWeightsWithPenalty(net, rate, plan.penalty);
        } else {
            updateWeights(net, rate);
        }
    }
    return within;
}

}  // namespace quarvel
