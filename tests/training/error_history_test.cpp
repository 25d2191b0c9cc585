/*
 * Checks the history of chart samples that the training loop appends to and the display shortens.
 * Samples stand from entry 1 on, and historyLength is the index of the newest. Appending, shifting
 * and resetting change entries and length together under historyMutex, so the later tests run them
 * from two threads and accept only results that some order of whole steps can give. Numbering the
 * samples 1, 2, 3 and so on lets an entry's value show where it came from.
 */
#include "training/error_history.h"

#include "engine/app_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <thread>

namespace quarvel {
namespace {

// A history of `count` samples numbered 1 .. count.
void fill(AppState& state, int count) {
    // The history takes 201 samples, so a larger `count` fails here. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    resetErrorHistory(state.progress);
    for (int k = 1; k <= count; ++k) {
        ASSERT_TRUE(appendErrorSample(state.progress, std::int16_t(k)));
    }
}

std::int16_t entry(const AppState& state, int k) {
    return state.progress.errorHistory[std::size_t(k)].load();
}

TEST(ErrorHistory, ShiftsFiftyDownOnceMoreThan98SamplesAreHeld) {
    struct Case {
        int samples;
        bool shifted;
        int length;
    };
    // 98 is the longest history left alone; 99 becomes 99 - 50 = 49, and the full 201 becomes 151.
    const Case cases[] = {{0, false, 0}, {98, false, 98}, {99, true, 49}, {150, true, 100}, {201, true, 151}};
    for (const Case& c : cases) {
        AppState state;
        fill(state, c.samples);
        EXPECT_EQ(shiftErrorHistory(state.progress), c.shifted) << c.samples;
        ASSERT_EQ(state.progress.historyLength.load(), c.length) << c.samples;
        const int moved = c.shifted ? 50 : 0;
        for (int k = 1; k <= c.length; ++k) {
            // After a shift entry 1 holds sample 51; of 99 samples the last one lands in entry 49.
            ASSERT_EQ(entry(state, k), k + moved) << c.samples << " samples, entry " << k;
        }
        // The entries behind the new end must read 0, or the moved samples would appear twice.
        for (int k = c.length + 1; k < kHistoryEntries; ++k) {
            ASSERT_EQ(entry(state, k), 0) << c.samples << " samples, entry " << k;
        }
    }
}

TEST(ErrorHistory, A150SampleBacklogTakesTwoShiftsAndKeepsTheNewest) {
    AppState state;
    fill(state, 150);
    // 150 goes to 100, which is still more than 98, and then to 50, where the third call finds
    // nothing to do.
    EXPECT_TRUE(shiftErrorHistory(state.progress));
    EXPECT_TRUE(shiftErrorHistory(state.progress));
    EXPECT_FALSE(shiftErrorHistory(state.progress));
    ASSERT_EQ(state.progress.historyLength.load(), 50);
    const auto rows = copyErrorRows(state.progress);
    for (int k = 1; k <= 50; ++k) {
        // Two shifts have dropped samples 1 to 100, so row 1 is sample 101 and row 50 is sample
        // 150.
        EXPECT_EQ(rows[std::size_t(k)], 100 + k) << "row " << k;
    }
    EXPECT_EQ(rows[51], 0);
}

TEST(ErrorHistory, AFullHistoryDropsTheNextSample) {
    AppState state;
    fill(state, 201);
    EXPECT_FALSE(appendErrorSample(state.progress, 999));
    EXPECT_EQ(state.progress.historyLength.load(), 201);
    EXPECT_EQ(entry(state, 201), 201);
}

TEST(ErrorHistory, ResetAndClearAreSeparateSteps) {
    AppState state;
    // Filled to the end, so that entries 200 and 201, which the clear does not reach, hold
    // something to compare.
    fill(state, 201);
    clearErrorHistory(state.progress);
    EXPECT_EQ(state.progress.historyLength.load(), 201) << "the loop's clear keeps the length";
    EXPECT_EQ(entry(state, 199), 0);
    EXPECT_EQ(entry(state, 200), 200) << "entries 200 and 201 stay";
    resetErrorHistory(state.progress);
    EXPECT_EQ(state.progress.historyLength.load(), 0);
    EXPECT_EQ(entry(state, 200), 200) << "a reset leaves the entries";
}

// Two steps started together from two threads, many times: whichever takes
// the lock first, the result is the same, which it could not be if either
// step could run inside the other (a shift undoing an append's length, or a
// shift's -50 landing on a reset).
template <typename First, typename Second, typename Check>
void raceSteps(int samples, First first, Second second, Check check) {
    for (int round = 0; round < 300; ++round) {
        AppState state;
        fill(state, samples);
        // Both threads meet here first; otherwise the time to start the second one would nearly
        // always let `first` win.
        std::barrier start(2);
        std::thread other([&] {
            start.arrive_and_wait();
            second(state);
        });
        start.arrive_and_wait();
        first(state);
        other.join();
        check(state);
        // An ASSERT inside `check` leaves only that lambda, so the loop has to look for the
        // failure itself.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(ErrorHistory, AnAppendDuringAShiftLandsAfterTheMovedSamples) {
    // Either order: the shift moves 1 .. 99 (+ the new one) down by 50.
    raceSteps(
        99, [](AppState& s) { shiftErrorHistory(s.progress); }, [](AppState& s) { appendErrorSample(s.progress, 1000); },
        [](AppState& s) {
            // Shift first: 99 - 50 = 49, and the append makes 50. Append first: 100 - 50 = 50.
            // Sample 1000 is the newest both ways.
            ASSERT_EQ(s.progress.historyLength.load(), 50);
            for (int k = 1; k <= 49; ++k) {
                ASSERT_EQ(entry(s, k), k + 50);
            }
            ASSERT_EQ(entry(s, 50), 1000);
        });
}

TEST(ErrorHistory, AResetDuringAShiftLeavesAnEmptyHistory) {
    raceSteps(
        120, [](AppState& s) { shiftErrorHistory(s.progress); }, [](AppState& s) { resetErrorHistory(s.progress); },
        [](AppState& s) { ASSERT_EQ(s.progress.historyLength.load(), 0); });
}

TEST(ErrorHistory, AStepWaitsWhileTheLockIsHeld) {
    AppState state;
    fill(state, 99);
    std::atomic<bool> appended{false};
    // Declared outside the block, because it can be joined only after the lock is released: a join
    // inside would wait forever for a worker that waits for the mutex.
    std::thread worker;
    {
        std::lock_guard held(state.progress.historyMutex);
        worker = std::thread([&] {
            appendErrorSample(state.progress, 1000);
            appended = true;
        });
        // Whatever the worker has reached, it cannot have stored yet.
        for (int k = 0; k < 1000; ++k) {
            std::this_thread::yield();
        }
        EXPECT_FALSE(appended.load());
        EXPECT_EQ(state.progress.historyLength.load(), 99);
    }
    worker.join();
    EXPECT_EQ(state.progress.historyLength.load(), 100);
    EXPECT_EQ(entry(state, 100), 1000);
}

}  // namespace
}  // namespace quarvel
