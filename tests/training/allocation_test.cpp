// The training loop allocates nothing once it runs, in any mode: a run of many
// cycles makes exactly as many allocations as a run of a few (what a run
// needs is allocated before its first pattern). This program counts every
// operator new of the process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "datafiles/training_set.h"
#include "engine/kernels.h"
#include "tests/engine/test_networks.h"
#include "training/holdout.h"

namespace {
std::atomic<std::int64_t> allocations{0};
}  // namespace

// Kept out of line: inlined, GCC would see free() called on the pointer of a
// new-expression and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace quarvel {
namespace {

struct Mode {
    const char* name;
    WeightPenalty penalty;
    HoldoutOptions holdout;
};

// The allocations of one training run of `cycles` cycles (it never
// converges: tolerance 0) on a network large enough for the vector kernels'
// panel.
std::int64_t allocationsOfARun(const Mode& mode, std::int16_t cycles) {
    AppState state;
    std::vector<float> weights;
    for (std::size_t k = 0; k < 17 * 40 + 41 * 3; ++k) {
        weights.push_back(float(std::int32_t((k * 37) % 101) - 50) / 400.0f);
    }
    state.network = test::networkWithWeights({17, 41, 3}, weights);
    std::string text;
    for (std::int32_t p = 0; p < 8; ++p) {
        for (std::int32_t v = 0; v < 19; ++v) {
            text += std::to_string(0.1 + 0.8 * double((p * 7 + v * 3) % 11) / 10.0) + " ";
        }
        text += "\n";
    }
    EXPECT_TRUE(parseTrainingSet(text, "t.dat", 8, 16, 3, state.patterns).ok());
    state.learning.learnRate = 0.2f;
    state.learning.errorTolerance = 0.0f;
    state.learning.maxCycles = cycles;
    state.learning.penalty = mode.penalty;
    resetTrainingProgress(state.progress, state.patterns);
    HoldoutOutcome outcome;
    const std::int64_t before = allocations.load();
    const Status s = runTrainingWithHoldout(state.network, state.patterns, state.learning, state.progress, "t.dat",
                                            mode.holdout, outcome);
    const std::int64_t made = allocations.load() - before;
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(state.progress.cycleCount.load(), cycles + 1);
    return made;
}

TEST(TrainingAllocations, AreTheSameForFewAndManyCyclesInEveryMode) {
    const Mode modes[] = {
        {"plain", {}, {}},
        {"weight decay", {PenaltyKind::Decay, 1e-3f, 1.0f}, {}},
        {"weight elimination", {PenaltyKind::Elimination, 1e-3f, 1.0f}, {}},
        // A check after every cycle, and patience that never runs out here.
        {"held-out stopping", {}, {2, 1, 1000}},
        {"held-out stopping and elimination", {PenaltyKind::Elimination, 1e-3f, 0.5f}, {3, 2, 1000}},
    };
    for (const Kernels kernels : {Kernels::Scalar, Kernels::Avx2}) {
        if (kernels == Kernels::Avx2 && !avx2Supported()) {
            continue;
        }
        ASSERT_TRUE(setKernelChoice(kernels));
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(mode.name) + (kernels == Kernels::Avx2 ? ", AVX2" : ", scalar"));
            EXPECT_EQ(allocationsOfARun(mode, 3), allocationsOfARun(mode, 60));
        }
    }
    setKernelChoice(avx2Supported() ? Kernels::Avx2 : Kernels::Scalar);
}

}  // namespace
}  // namespace quarvel
