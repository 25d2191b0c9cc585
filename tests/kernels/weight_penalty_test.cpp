// Weight decay and weight elimination: the scalar loops and the AVX2 kernels
// against a plain model of the update written from engine/weight_penalty.h,
// bit for bit, and a strength of 0 against today's training.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app_state.h"
#include "engine/backprop.h"
#include "engine/forward_pass.h"
#include "engine/kernels.h"
#include "engine/network.h"
#include "engine/weight_penalty.h"
#include "tests/engine/reference_network.h"

namespace quarvel {
namespace {

// How one pattern is trained.
enum class Path {
    Scalar,     // learnPattern on the scalar loops
    Fused,      // learnPattern on the fused AVX2 step (panel included)
    StepByStep  // the public steps with the AVX2 kernels chosen
};

const char* nameOf(Path p) {
    switch (p) {
        case Path::Scalar:
            return "scalar";
        case Path::Fused:
            return "fused AVX2";
        case Path::StepByStep:
            return "AVX2 step by step";
    }
    return "?";
}

struct Training {
    std::vector<std::int32_t> sizes;
    WeightPenalty penalty;
    float learnRate = 0.5f;
    bool nonFinite = false;  // some inputs infinite or NaN
    std::int32_t cycles = 3;
    std::int32_t patterns = 6;
};

std::string describe(const Training& s) {
    std::ostringstream text;
    for (std::size_t k = 0; k < s.sizes.size(); ++k) {
        text << (k == 0 ? "" : "-") << s.sizes[k];
    }
    const PenaltyKind kind = s.penalty.kind;
    text << (kind == PenaltyKind::Decay         ? " decay"
             : kind == PenaltyKind::Elimination ? " elim"
                                                : "")
         << " L=" << s.penalty.strength;
    return text.str();
}

// Deterministic draws in [0, 1), independent of the standard library.
struct Draws {
    std::uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    }
};

struct Data {
    std::vector<float> weights;               // layer, row, column
    std::vector<std::vector<float>> inputs;   // per pattern
    std::vector<std::vector<float>> targets;  // per pattern
};

Data dataFor(const Training& s) {
    Draws d{7};
    Data data;
    for (std::size_t l = 0; l + 1 < s.sizes.size(); ++l) {
        for (std::int32_t k = 0; k < s.sizes[l] * s.sizes[l + 1]; ++k) {
            data.weights.push_back(2.0f * d.next() - 1.0f);
        }
    }
    const float special[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (std::int32_t p = 0; p < s.patterns; ++p) {
        std::vector<float> in;
        for (std::int32_t j = 1; j < s.sizes.front(); ++j) {
            in.push_back(d.next());
        }
        if (s.nonFinite && p % 2 == 1) {
            in[std::size_t(p) % in.size()] = special[(p / 2) % 2];
        }
        std::vector<float> out;
        for (std::int32_t k = 0; k < s.sizes.back(); ++k) {
            out.push_back(0.1f + 0.8f * d.next());
        }
        data.inputs.push_back(in);
        data.targets.push_back(out);
    }
    return data;
}

std::vector<std::uint32_t> bitsOf(const std::vector<float>& v) {
    std::vector<std::uint32_t> bits;
    for (float x : v) {
        bits.push_back(std::bit_cast<std::uint32_t>(x));
    }
    return bits;
}

std::vector<float> weightsOf(const Network& net) {
    std::vector<float> w;
    for (const Matrix& m : net.weights) {
        w.insert(w.end(), m.block.data(), m.block.data() + m.block.size());
    }
    return w;
}

// The update as weight_penalty.h writes it, on the reference network.
void referenceUpdate(test::ReferenceNetwork& ref, float learnRate, const WeightPenalty& penalty) {
    const std::size_t L = ref.layers();
    const double eta = learnRate;
    const double etaL = eta * double(penalty.strength);
    const double inverse = 1.0 / double(penalty.scale);
    for (std::size_t l = 0; l + 1 < L; ++l) {
        const std::int32_t rows = ref.sizes[l + 1];
        const std::int32_t cols = ref.sizes[l];
        for (std::int32_t i = 0; i < rows; ++i) {
            const bool intoBias = l + 2 < L && i == 0;
            for (std::int32_t j = 0; j < cols; ++j) {
                float& w = ref.weights[l][std::size_t(i) * std::size_t(cols) + std::size_t(j)];
                const double plain =
                    double(w) - (eta * double(ref.delta[l + 1][std::size_t(i)])) * double(ref.out[l][j]);
                double p = 0.0;
                if (j != 0 && !intoBias) {
                    if (penalty.kind == PenaltyKind::Decay) {
                        p = etaL * double(w);
                    } else {
                        const double s = double(w) * inverse;
                        const double q = 1.0 + s * s;
                        p = ((((2.0 * etaL) * inverse) * inverse) * double(w)) / (q * q);
                    }
                }
                w = j != 0 && !intoBias ? float(plain - p) : float(plain);
            }
        }
    }
}

std::vector<float> trainReference(const Training& s, const Data& data) {
    test::ReferenceNetwork ref;
    ref.sizes = s.sizes;
    std::size_t k = 0;
    for (std::size_t l = 0; l + 1 < s.sizes.size(); ++l) {
        const std::size_t n = std::size_t(s.sizes[l]) * std::size_t(s.sizes[l + 1]);
        ref.weights.emplace_back(data.weights.begin() + std::ptrdiff_t(k),
                                 data.weights.begin() + std::ptrdiff_t(k + n));
        k += n;
    }
    for (std::int32_t c = 0; c < s.cycles; ++c) {
        for (std::size_t p = 0; p < data.inputs.size(); ++p) {
            ref.forward(data.inputs[p]);
            if (!ref.within(data.targets[p], 0.0f)) {
                ref.backward();
                referenceUpdate(ref, s.learnRate, s.penalty);
            }
        }
    }
    std::vector<float> w;
    for (const auto& m : ref.weights) {
        w.insert(w.end(), m.begin(), m.end());
    }
    return w;
}

// Trains a network of the setup on `path` and returns its weights.
std::vector<float> trainOn(Path path, const Training& s, const Data& data) {
    auto state = std::make_unique<AppState>();
    Network& net = state->network;
    EXPECT_TRUE(allocateNetwork(s.sizes, net).ok());
    std::size_t k = 0;
    for (Matrix& m : net.weights) {
        for (std::size_t e = 0; e < m.block.size(); ++e) {
            m.block.data()[e] = data.weights[k++];
        }
    }
    state->learning.learnRate.store(s.learnRate);
    state->learning.errorTolerance.store(0.0f);
    EXPECT_TRUE(setKernelChoice(path == Path::Scalar ? Kernels::Scalar : Kernels::Avx2));
    // The steps one by one read and write the matrices, never a panel.
    TrainingPlan plan = path == Path::StepByStep ? TrainingPlan{} : planTraining(net, s.penalty);
    for (std::int32_t c = 0; c < s.cycles; ++c) {
        for (std::size_t p = 0; p < data.inputs.size(); ++p) {
            net.outputs[0][0] = 1.0f;
            for (std::size_t j = 0; j < data.inputs[p].size(); ++j) {
                net.outputs[0][std::int32_t(j) + 1] = data.inputs[p][j];
            }
            for (std::size_t t = 0; t < data.targets[p].size(); ++t) {
                net.targetVector[std::int32_t(t)] = data.targets[p][t];
            }
            if (path != Path::StepByStep) {
                (void)learnPattern(net, state->learning, state->progress, plan);
                continue;
            }
            forwardPass(net);
            if (computeOutputError(net, 0.0f, state->progress) == 0) {
                backPropagate(net);
                updateWeightsWithPenalty(net, s.learnRate, s.penalty);
            }
        }
    }
    endTraining(net, plan);
    return weightsOf(net);
}

class WeightPenaltyPaths : public ::testing::Test {
protected:
    void SetUp() override { previous_ = kernelChoice(); }
    void TearDown() override { ASSERT_TRUE(setKernelChoice(previous_)); }

    static std::vector<Path> paths() {
        if (avx2Supported()) {
            return {Path::Scalar, Path::Fused, Path::StepByStep};
        }
        return {Path::Scalar};
    }

private:
    Kernels previous_ = Kernels::Scalar;
};

// Shapes with and without hidden layers, with a hidden layer of its bias
// unit only, with column counts of every remainder modulo 4 (tails of 1, 2
// and 3 lanes), small blocks (two rows per register) and first layers kept
// as a panel (6-25-3, 51-101-10, 10-20).
const std::vector<std::vector<std::int32_t>> kShapes = {
    {2, 1}, {3, 3, 1}, {4, 1, 3}, {13, 9, 1}, {12, 8, 1}, {5, 6, 2}, {7, 13, 9, 5}, {6, 25, 3}, {10, 20}, {51, 101, 10},
};

const WeightPenalty kPenalties[] = {
    {PenaltyKind::Decay, 0.05f, 1.0f},
    {PenaltyKind::Elimination, 0.05f, 0.7f},
    {PenaltyKind::Elimination, 0.5f, 0.3f},
};

TEST_F(WeightPenaltyPaths, EveryPathMatchesTheModelBitForBit) {
    for (const auto& sizes : kShapes) {
        for (const WeightPenalty& penalty : kPenalties) {
            const Training s{sizes, penalty};
            const Data data = dataFor(s);
            const auto expected = bitsOf(trainReference(s, data));
            Training plain = s;
            plain.penalty = {};
            // The penalty changes the training unless every weight is a bias
            // weight or leads into a bias unit (4-1-3), which it must leave.
            bool penalised = false;
            for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
                const bool hiddenAbove = l + 2 < sizes.size();
                penalised |= sizes[l] > 1 && sizes[l + 1] > (hiddenAbove ? 1 : 0);
            }
            EXPECT_EQ(expected != bitsOf(trainReference(plain, data)), penalised) << describe(s);
            for (Path path : paths()) {
                EXPECT_EQ(bitsOf(trainOn(path, s, data)), expected) << describe(s) << ", " << nameOf(path);
            }
        }
    }
}

// Infinite and NaN inputs, and an infinite step size, drive weights to
// infinities and NaNs: the AVX2 kernels must give the scalar loops' bits,
// the signs of the NaNs included.
TEST_F(WeightPenaltyPaths, NonFiniteValuesGiveTheScalarBits) {
    if (!avx2Supported()) {
        GTEST_SKIP() << "this CPU has no AVX2";
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& sizes : {std::vector<std::int32_t>{6, 10, 3}, std::vector<std::int32_t>{17, 33, 6}}) {
        for (const WeightPenalty& penalty : kPenalties) {
            for (const auto& [learnRate, nonFinite] : {std::pair{0.5f, true}, std::pair{inf, false}}) {
                Training s{sizes, penalty, learnRate, nonFinite};
                const Data data = dataFor(s);
                const auto scalar = trainOn(Path::Scalar, s, data);
                bool reached = false;
                for (float w : scalar) {
                    reached |= !std::isfinite(w);
                }
                EXPECT_TRUE(reached) << describe(s) << ": no weight became infinite or NaN";
                for (Path path : {Path::Fused, Path::StepByStep}) {
                    EXPECT_EQ(bitsOf(trainOn(path, s, data)), bitsOf(scalar)) << describe(s) << ", " << nameOf(path);
                }
            }
        }
    }
}

// A strength of 0 is today's training, whatever the kind.
TEST_F(WeightPenaltyPaths, ZeroStrengthTrainsAsWithoutPenalty) {
    for (const auto& sizes : kShapes) {
        const Training plain{sizes, {}};
        const Data data = dataFor(plain);
        for (Path path : paths()) {
            const auto expected = bitsOf(trainOn(path, plain, data));
            for (PenaltyKind kind : {PenaltyKind::Decay, PenaltyKind::Elimination}) {
                const Training zero{sizes, {kind, 0.0f, 0.5f}};
                EXPECT_EQ(bitsOf(trainOn(path, zero, data)), expected) << describe(zero) << ", " << nameOf(path);
            }
        }
    }
}

// One pattern on a 1-1 network (a bias weight 0.5 and an input weight 0.25)
// with input 0: the input weight changes by the penalty alone, the bias
// weight by the error term alone.
TEST_F(WeightPenaltyPaths, ShrinksTheInputWeightAndLeavesTheBiasWeightToTheError) {
    struct Row {
        WeightPenalty penalty;
        float expected;  // the input weight after the pattern
    };
    const Row rows[] = {
        // 0.25 - 0.5 * 0.1 * 0.25 = 0.2375
        {{PenaltyKind::Decay, 0.1f, 1.0f}, 0.2375f},
        // 0.25 - 0.5 * 0.1 * (2 * 0.25 / 0.5^2) / (1 + (0.25 / 0.5)^2)^2
        //      = 0.25 - 0.05 * 2 / 1.5625 = 0.25 - 0.064 = 0.186
        {{PenaltyKind::Elimination, 0.1f, 0.5f}, 0.186f},
    };
    const Training plainTraining{{2, 1}, {}, 0.5f, false, 1, 1};
    Data data;
    data.weights = {0.5f, 0.25f};
    data.inputs = {{0.0f}};
    data.targets = {{0.9f}};
    for (Path path : paths()) {
        const auto plain = trainOn(path, plainTraining, data);
        EXPECT_EQ(plain[1], 0.25f);
        for (const Row& row : rows) {
            Training s = plainTraining;
            s.penalty = row.penalty;
            const auto w = trainOn(path, s, data);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(w[0]), std::bit_cast<std::uint32_t>(plain[0])) << nameOf(path);
            EXPECT_FLOAT_EQ(w[1], row.expected) << describe(s) << ", " << nameOf(path);
        }
    }
}

// The weights into a hidden layer's bias unit feed nothing: a penalty leaves
// them as they were.
TEST_F(WeightPenaltyPaths, LeavesTheWeightsIntoAHiddenBiasUnit) {
    for (Path path : paths()) {
        const Training s{{5, 9, 1}, {PenaltyKind::Decay, 0.2f, 1.0f}};
        const Data data = dataFor(s);
        const auto w = trainOn(path, s, data);
        for (std::size_t j = 0; j < 5; ++j) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(w[j]), std::bit_cast<std::uint32_t>(data.weights[j]))
                << "weight " << j << ", " << nameOf(path);
        }
    }
}

}  // namespace
}  // namespace quarvel
