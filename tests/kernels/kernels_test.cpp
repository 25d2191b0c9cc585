// The AVX2 kernels against the scalar loops: the same networks trained from
// the same start with each must end with the same bits in every weight,
// output, error term and error.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "datafiles/training_set.h"
#include "engine/app_state.h"
#include "engine/backprop.h"
#include "engine/forward_pass.h"
#include "engine/kernels.h"
#include "engine/network.h"
#include "engine/units.h"
#include "training/training_cycles.h"

namespace quarvel {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

enum class Inputs {
    Ordinary,    // in [0, 1)
    NonFinite,   // some inputs +inf, -inf, NaN and -NaN
    NaNTargets,  // ordinary inputs, some targets NaN
};

// What a case is meant to bring about, checked on its scalar run so that a
// case cannot silently stop testing what its name says.
enum class Reaches {
    Anything,
    SaturatedUnits,  // a net input beyond +-40
    NaNWeights,
    InfiniteWeights,
    NonFiniteNetInputs,  // in the output layer
    UntouchedPatterns,   // some patterns within tolerance, some not
};

struct Case {
    const char* name;
    std::vector<std::int32_t> sizes;
    float weightScale = 1.0f;  // initial weights uniform in [-scale, scale)
    float learnRate = 0.5f;
    float tolerance = 0.0f;
    Inputs inputs = Inputs::Ordinary;
    Reaches reaches = Reaches::Anything;
    std::int32_t cycles = 4;
    std::int32_t patterns = 12;
    std::uint32_t seed = 1;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

// A small generator of its own, so the cases do not depend on the standard
// library's distributions.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : state_(seed) {}
    // Uniform in [0, 1).
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return float(state_ >> 8) / 16777216.0f;
    }

private:
    std::uint32_t state_;
};

// A state with the case's network, patterns and learning values, ready to
// train. Built twice from the same case, it is the same to the bit.
std::unique_ptr<AppState> makeState(const Case& c) {
    auto state = std::make_unique<AppState>();
    Status s = allocateNetwork(c.sizes, state->network);
    EXPECT_TRUE(s.ok());
    Draws draws(c.seed);
    for (Matrix& w : state->network.weights) {
        for (std::size_t k = 0; k < w.block.size(); ++k) {
            w.block.data()[k] = (2.0f * draws.next() - 1.0f) * c.weightScale;
        }
    }
    const std::int32_t n = state->network.inputCount();
    const std::int32_t m = state->network.outputCount();
    PatternBuffer& patterns = state->patterns;
    EXPECT_TRUE(patterns.values.allocate(std::size_t(c.patterns) * std::size_t(n + m)));
    patterns.patternCount = c.patterns;
    patterns.width = n + m;
    const float special[] = {kInf, -kInf, kNaN, -kNaN};
    for (std::int32_t p = 0; p < c.patterns; ++p) {
        float* v = patterns.pattern(p);
        for (std::int32_t j = 0; j < n; ++j) {
            v[j] = draws.next();
        }
        for (std::int32_t k = 0; k < m; ++k) {
            v[n + k] = 0.1f + 0.8f * draws.next();
        }
        // Every third pattern carries one special value, in a varying place.
        if (p % 3 == 2 && c.inputs == Inputs::NonFinite && n > 0) {
            v[(p / 3) % n] = special[(p / 3) % 4];
        }
        if (p % 3 == 2 && c.inputs == Inputs::NaNTargets) {
            v[n + (p / 3) % m] = (p / 3) % 2 == 0 ? kNaN : -kNaN;
        }
    }
    state->learning.learnRate.store(c.learnRate);
    state->learning.errorTolerance.store(c.tolerance);
    state->learning.maxCycles.store(std::int16_t(c.cycles - 1));
    resetTrainingProgress(state->progress, state->patterns);
    return state;
}

std::string hex(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::ostringstream os;
    os << v << " (0x" << std::hex << bits << ")";
    return os.str();
}

// memcmp of two vectors or matrices; on a difference, names the first entry.
void expectSameBits(const Matrix& scalar, const Matrix& avx2, const std::string& what) {
    ASSERT_EQ(scalar.block.size(), avx2.block.size()) << what;
    const std::size_t n = scalar.block.size();
    if (std::memcmp(scalar.block.data(), avx2.block.data(), n * sizeof(float)) == 0) {
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (std::bit_cast<std::uint32_t>(scalar.block.data()[k]) !=
            std::bit_cast<std::uint32_t>(avx2.block.data()[k])) {
            ADD_FAILURE() << what << ", entry " << k << ": scalar " << hex(scalar.block.data()[k]) << ", AVX2 "
                          << hex(avx2.block.data()[k]);
            return;
        }
    }
}

void expectSameBits(float scalar, float avx2, const std::string& what) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(scalar), std::bit_cast<std::uint32_t>(avx2))
        << what << ": scalar " << hex(scalar) << ", AVX2 " << hex(avx2);
}

// Everything training leaves behind. The net inputs of hidden bias units are
// left out: the fused AVX2 step skips them (their output is 1.0 whatever they
// are), so they may differ after a pattern within tolerance.
void expectSameNetwork(AppState& scalar, AppState& avx2, bool withBiasNetInputs) {
    Network& a = scalar.network;
    Network& b = avx2.network;
    const std::int32_t L = a.layerCount;
    for (std::int32_t l = 0; l < L; ++l) {
        const std::string layer = " of layer " + std::to_string(l);
        if (l + 1 < L) {
            expectSameBits(a.weights[l], b.weights[l], "weights" + layer);
        }
        expectSameBits(a.outputs[l], b.outputs[l], "outputs" + layer);
        if (l > 0) {
            expectSameBits(a.deltas[l], b.deltas[l], "error terms" + layer);
            if (!withBiasNetInputs && l < L - 1) {
                a.netInputs[l][0] = b.netInputs[l][0] = 0.0f;
            }
            expectSameBits(a.netInputs[l], b.netInputs[l], "net inputs" + layer);
        }
    }
    expectSameBits(a.targetVector, b.targetVector, "errors");
    expectSameBits(scalar.progress.maxError.load(), avx2.progress.maxError.load(), "maxError");
    expectSameBits(scalar.progress.lastMaxError.load(), avx2.progress.lastMaxError.load(), "lastMaxError");
    EXPECT_EQ(scalar.progress.cycleCount.load(), avx2.progress.cycleCount.load());
}

std::vector<std::int32_t> deepSizes() {
    // 22 layers, the most the program allows, sizes around the vector width.
    return {9, 5, 4, 3, 8, 7, 6, 2, 1, 5, 13, 4, 9, 12, 3, 5, 8, 16, 7, 2, 6, 3};
}

constexpr auto kOrdinary = Inputs::Ordinary;

const Case kCases[] = {
    {"Net_2_1", {2, 1}},
    {"Net_1_1", {1, 1}},
    {"Net_1_2", {1, 2}},
    {"Net_3_3_1", {3, 3, 1}},
    {"Net_2_2_2", {2, 2, 2}},
    {"Net_4_1_3_HiddenBiasOnly", {4, 1, 3}},
    {"Net_7_13_9_5", {7, 13, 9, 5}},
    {"Net_12_8_1", {12, 8, 1}},
    {"Net_13_9_1", {13, 9, 1}},
    {"Net_8_16_4", {8, 16, 4}},
    {"Net_6_25_3", {6, 25, 3}},
    {"Net_6_20_30_4_WideHiddenAbove", {6, 20, 30, 4}},
    {"Net_3_40_14_2", {3, 40, 14, 2}},
    {"Net_50_100_10", {50, 100, 10}, 0.3f, 0.2f, 0.0f, kOrdinary, Reaches::Anything, 3, 8},
    {"Net_51_101_10", {51, 101, 10}, 0.3f, 0.2f, 0.0f, kOrdinary, Reaches::Anything, 3, 8},
    {"Net_22Layers", deepSizes(), 1.5f},
    {"Net_10_20_NoHidden", {10, 20}},
    {"SaturatingNetInputs", {9, 14, 5}, 60.0f, 0.5f, 0.0f, kOrdinary, Reaches::SaturatedUnits},
    {"SaturatingWide", {9, 40, 5}, 60.0f, 0.5f, 0.0f, kOrdinary, Reaches::SaturatedUnits},
    {"SaturatingDeep", {5, 7, 6, 3}, 200.0f, 2.0f, 0.0f, kOrdinary, Reaches::SaturatedUnits},
    {"OverflowingNetInputs", {6, 9, 3}, 3.0e38f, 0.5f, 0.0f, kOrdinary, Reaches::NonFiniteNetInputs},
    {"NonFiniteInputs", {6, 10, 3}, 1.0f, 0.5f, 0.0f, Inputs::NonFinite, Reaches::NaNWeights, 3},
    {"NonFiniteInputsDeep", {7, 13, 9, 5}, 1.0f, 0.5f, 0.0f, Inputs::NonFinite, Reaches::NaNWeights, 3},
    {"NonFiniteInputsNoHidden", {5, 3}, 1.0f, 0.5f, 0.0f, Inputs::NonFinite, Reaches::NaNWeights, 3},
    {"NonFiniteInputsWide", {6, 30, 3}, 1.0f, 0.5f, 0.0f, Inputs::NonFinite, Reaches::NaNWeights, 3},
    {"NaNTargets", {6, 9, 3}, 1.0f, 0.5f, 0.0f, Inputs::NaNTargets, Reaches::NaNWeights, 3},
    {"NaNTargetsWide", {6, 25, 3}, 1.0f, 0.5f, 0.0f, Inputs::NaNTargets, Reaches::NaNWeights, 3},
    {"DivergingWeights", {6, 9, 7, 3}, 2.0f, 1.0e30f, 0.0f, kOrdinary, Reaches::Anything, 3},
    {"InfiniteLearnRate", {6, 9, 7, 3}, 1.0f, kInf, 0.0f, kOrdinary, Reaches::InfiniteWeights, 3},
    {"InfiniteLearnRateWide", {17, 33, 6}, 1.0f, kInf, 0.0f, kOrdinary, Reaches::InfiniteWeights, 3},
    {"ZeroLearnRate", {5, 6, 2}, 1.0f, 0.0f},
    {"NegativeLearnRate", {5, 6, 2}, 1.0f, -0.75f},
    {"NegativeLearnRateDeep", {7, 13, 9, 5}, 1.0f, -3.0f},
    {"ToleranceLeavesSomePatterns", {4, 6, 2}, 1.0f, 0.5f, 0.3f, kOrdinary, Reaches::UntouchedPatterns, 6},
    {"ToleranceLeavesSomePatternsWide", {7, 20, 3}, 1.0f, 0.5f, 0.25f, kOrdinary, Reaches::UntouchedPatterns, 6},
    {"ToleranceLeavesSomePatternsDeep", {7, 13, 9, 5}, 1.0f, 0.5f, 0.25f, kOrdinary, Reaches::UntouchedPatterns, 6},
};

bool any(const std::vector<Matrix>& matrices, bool (*test)(float)) {
    for (const Matrix& m : matrices) {
        for (std::size_t k = 0; k < m.block.size(); ++k) {
            if (test(m.block.data()[k])) {
                return true;
            }
        }
    }
    return false;
}

// Trains a fresh state of the case pattern by pattern and checks that it
// gets where the case means to go.
void expectCaseReachesItsPoint(const Case& c) {
    auto state = makeState(c);
    Network& net = state->network;
    TrainingPlan plan = planTraining(net);
    std::int32_t within = 0;
    std::int32_t outside = 0;
    bool saturated = false;
    bool nonFiniteNet = false;
    for (std::int32_t cycle = 0; cycle < c.cycles; ++cycle) {
        state->patterns.cursor = 0;
        for (std::int32_t p = 0; p < c.patterns; ++p) {
            feedNextPattern(state->network, state->patterns);
            (learnPattern(state->network, state->learning, state->progress, plan) != 0 ? within : outside) += 1;
            // Hidden net inputs may be derivatives by now, which are below 1.
            saturated |= any(net.netInputs, [](float v) { return std::fabs(v) > 40.0f; });
            const Matrix& top = net.netInputs.back();
            for (std::int32_t k = 0; k < top.rows; ++k) {
                nonFiniteNet |= !std::isfinite(top[k]);
            }
        }
    }
    endTraining(net, plan);
    switch (c.reaches) {
        case Reaches::Anything:
            break;
        case Reaches::SaturatedUnits:
            EXPECT_TRUE(saturated);
            break;
        case Reaches::NaNWeights:
            EXPECT_TRUE(any(net.weights, [](float v) { return std::isnan(v); }));
            break;
        case Reaches::InfiniteWeights:
            EXPECT_TRUE(any(net.weights, [](float v) { return std::isinf(v); }));
            break;
        case Reaches::NonFiniteNetInputs:
            EXPECT_TRUE(nonFiniteNet);
            break;
        case Reaches::UntouchedPatterns:
            EXPECT_GT(within, 0);
            EXPECT_GT(outside, 0);
            break;
    }
}

class KernelSameness : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!avx2Supported()) {
            GTEST_SKIP() << "this CPU has no AVX2";
        }
        previous_ = kernelChoice();
    }
    void TearDown() override {
        if (avx2Supported()) {
            ASSERT_TRUE(setKernelChoice(previous_));
        }
    }

private:
    Kernels previous_ = Kernels::Scalar;
};

// The case's cycles pattern by pattern through a training plan, as the
// training loop runs them but without its divergence check: weights that
// stop being finite go on through the kernels.
void trainThroughThePlan(AppState& state, const Case& c) {
    Network& net = state.network;
    TrainingPlan plan = planTraining(net);
    for (std::int32_t cycle = 0; cycle < c.cycles; ++cycle) {
        state.patterns.cursor = 0;
        for (std::int32_t p = 0; p < c.patterns; ++p) {
            feedNextPattern(net, state.patterns);
            (void)learnPattern(net, state.learning, state.progress, plan);
        }
    }
    endTraining(net, plan);
}

// Both kernels trained through the plan from fresh states of the case,
// `prepare` applied to each first.
void expectSameBitsThroughThePlan(const Case& c, void (*prepare)(AppState&), bool withBiasNetInputs) {
    auto scalar = makeState(c);
    auto avx2 = makeState(c);
    for (auto [state, kernels] : {std::pair{scalar.get(), Kernels::Scalar}, std::pair{avx2.get(), Kernels::Avx2}}) {
        prepare(*state);
        ASSERT_TRUE(setKernelChoice(kernels));
        trainThroughThePlan(*state, c);
    }
    expectSameNetwork(*scalar, *avx2, withBiasNetInputs);
}

// The training loop with each kernel: the same end, or for weights that stop
// being finite the same failure with the weights put back; those cases go on
// through the plan, so that the kernels still meet non-finite weights. The
// net inputs of hidden bias units are compared `withBiasNetInputs`.
void expectSameTraining(AppState& scalar, AppState& avx2, const Case& c, void (*prepare)(AppState&),
                        bool withBiasNetInputs) {
    ASSERT_TRUE(setKernelChoice(Kernels::Scalar));
    TrainingEnd scalarEnd{};
    const Status scalarRun = runTrainingCycles(scalar.network, scalar.patterns, scalar.learning, scalar.progress,
                                               scalar.files.trainingFileName, {}, &scalarEnd);
    ASSERT_TRUE(setKernelChoice(Kernels::Avx2));
    TrainingEnd avx2End{};
    const Status avx2Run = runTrainingCycles(avx2.network, avx2.patterns, avx2.learning, avx2.progress,
                                             avx2.files.trainingFileName, {}, &avx2End);
    const bool nonFinite = c.reaches == Reaches::NaNWeights || c.reaches == Reaches::InfiniteWeights;
    ASSERT_EQ(scalarRun.ok(), avx2Run.ok());
    if (nonFinite) {
        ASSERT_FALSE(scalarRun.ok());
        EXPECT_EQ(scalarRun.error().kind, ErrorKind::Diverged);
        EXPECT_EQ(avx2Run.error().kind, ErrorKind::Diverged);
        expectSameBitsThroughThePlan(c, prepare, withBiasNetInputs);
    } else if (scalarRun.ok()) {
        EXPECT_EQ(scalarEnd, avx2End);
    }
    expectSameNetwork(scalar, avx2, withBiasNetInputs);
}

void asMade(AppState&) {}

TEST_P(KernelSameness, TrainingGivesTheSameBits) {
    const Case& c = GetParam();
    auto scalar = makeState(c);
    auto avx2 = makeState(c);
    expectSameTraining(*scalar, *avx2, c, asMade, false);
    ASSERT_TRUE(setKernelChoice(Kernels::Scalar));
    expectCaseReachesItsPoint(c);
    for (std::int32_t k = 0; k < kHistoryEntries; ++k) {
        EXPECT_EQ(scalar->progress.errorHistory[k].load(), avx2->progress.errorHistory[k].load()) << "sample " << k;
    }
}

// The public steps one by one, as the propagation runs and the tests of the
// core call them: here the AVX2 path computes every net input.
TEST_P(KernelSameness, SingleStepsGiveTheSameBits) {
    const Case& c = GetParam();
    auto scalar = makeState(c);
    auto avx2 = makeState(c);
    for (std::int32_t p = 0; p < c.patterns; ++p) {
        for (auto [state, kernels] : {std::pair{scalar.get(), Kernels::Scalar}, std::pair{avx2.get(), Kernels::Avx2}}) {
            ASSERT_TRUE(setKernelChoice(kernels));
            feedNextPattern(state->network, state->patterns);
            forwardPass(state->network);
            // Every pattern back-propagated, whatever its error.
            (void)computeOutputError(state->network, state->learning.errorTolerance.load(), state->progress);
            backPropagate(state->network);
            updateWeights(state->network, state->learning.learnRate.load());
        }
        expectSameNetwork(*scalar, *avx2, true);
        if (HasFailure()) {
            FAIL() << "after pattern " << p;
        }
    }
}

// Unit tables other than the standard ones (no caller makes them today) take
// the unfused path, which must still agree with the scalar loops.
void withNonStandardUnits(AppState& state) {
    Network& net = state.network;
    net.unitFunctions.back()[0] = constantOne;
    net.derivFunctions.back()[0] = constantZero;
    EXPECT_FALSE(planTraining(net).standardUnits);
}

TEST_P(KernelSameness, NonStandardUnitTablesGiveTheSameBits) {
    const Case& c = GetParam();
    auto scalar = makeState(c);
    auto avx2 = makeState(c);
    withNonStandardUnits(*scalar);
    withNonStandardUnits(*avx2);
    expectSameTraining(*scalar, *avx2, c, withNonStandardUnits, true);
}

INSTANTIATE_TEST_SUITE_P(Networks, KernelSameness, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Every test here changes the kernel choice of the process; the fixture puts
// the earlier one back, also after a failed assertion.
class KernelChoice : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(setKernelChoice(previous_)); }

private:
    Kernels previous_ = kernelChoice();
};

TEST_F(KernelChoice, ScalarCanAlwaysBeChosenAndAvx2OnlyWhereSupported) {
    EXPECT_TRUE(setKernelChoice(Kernels::Scalar));
    EXPECT_EQ(kernelChoice(), Kernels::Scalar);
    EXPECT_EQ(setKernelChoice(Kernels::Avx2), avx2Supported());
    EXPECT_EQ(kernelChoice(), avx2Supported() ? Kernels::Avx2 : Kernels::Scalar);
}

// The panel path must stay covered by the wide cases above.
TEST_F(KernelChoice, LargeFirstLayersTrainFromAPanel) {
    if (!avx2Supported()) {
        GTEST_SKIP() << "this CPU has no AVX2";
    }
    ASSERT_TRUE(setKernelChoice(Kernels::Avx2));
    for (const auto& [sizes, panel] :
         {std::pair{std::vector<std::int32_t>{50, 100, 10}, true}, std::pair{std::vector<std::int32_t>{10, 20}, true},
          std::pair{std::vector<std::int32_t>{5, 9, 1}, false}}) {
        Network net;
        ASSERT_TRUE(allocateNetwork(sizes, net).ok());
        EXPECT_EQ(!planTraining(net).panel.empty(), panel) << sizes[0] << "-" << sizes[1];
    }
}

// A stop request ends the run between two patterns; the weights held in a
// panel must be back in the network then.
TEST_F(KernelChoice, AStoppedRunGivesTheSameBits) {
    if (!avx2Supported()) {
        GTEST_SKIP() << "this CPU has no AVX2";
    }
    const Case c{"Stopped", {50, 100, 10}, 0.3f, 0.2f, 0.0f, kOrdinary, Reaches::Anything, 100, 8};
    std::unique_ptr<AppState> states[2];
    const Kernels kernels[2] = {Kernels::Scalar, Kernels::Avx2};
    for (int k = 0; k < 2; ++k) {
        states[k] = makeState(c);
        ASSERT_TRUE(setKernelChoice(kernels[k]));
        std::stop_source stop;
        TrainingHooks hooks;
        hooks.stop = stop.get_token();
        hooks.chartSample = [&] {
            stop.request_stop();
        };
        TrainingEnd end{};
        ASSERT_TRUE(runTrainingCycles(states[k]->network, states[k]->patterns, states[k]->learning, states[k]->progress,
                                      states[k]->files.trainingFileName, hooks, &end)
                        .ok());
        EXPECT_EQ(end, TrainingEnd::Stopped);
        EXPECT_EQ(states[k]->progress.cycleCount.load(), kCyclesPerSample);
    }
    expectSameNetwork(*states[0], *states[1], false);
}

TEST_F(KernelChoice, StandardTablesAreRecognised) {
    Network net;
    ASSERT_TRUE(allocateNetwork({3, 4, 1}, net).ok());
    EXPECT_TRUE(planTraining(net).standardUnits);
    EXPECT_FALSE(planTraining(Network{}).standardUnits);
}

}  // namespace
}  // namespace quarvel
