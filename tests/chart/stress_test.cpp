// A worker changes what the chart shows while the main thread draws it. Sized
// by time, not by count, so that a slow machine (or a sanitizer) still ends in
// about two seconds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/result_grid.h"
#include "tests/chart/chart_fixture.h"
#include "training/error_history.h"

namespace quarvel::chart::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunFor = std::chrono::seconds(2);

using ChartUnderLoad = ChartTest;

// What the worker saw of one run just before its reset.
struct RunCheck {
    int stored = 0;   // samples the history took
    int dropped = 0;  // samples it had no room for
    int length = 0;
    bool contiguous = true;  // entries 1 .. length are the newest samples in order
};

// Entries 1 .. length must be samples stored - length + 1 .. stored, and the
// samples gone must have gone 50 at a time.
RunCheck checkRun(AppState& state, int stored, int dropped) {
    std::lock_guard lock(state.progress.historyMutex);
    RunCheck check{stored, dropped, state.progress.historyLength.load(), true};
    for (int k = 1; k <= check.length; ++k) {
        check.contiguous =
            check.contiguous && state.progress.errorHistory[std::size_t(k)].load() == stored - check.length + k;
    }
    return check;
}

TEST_F(ChartUnderLoad, TheTrainingAppendsWhileTheChartDrawsAndShiftsEverySample) {
    std::atomic<int> handled{0};
    std::atomic<bool> lengthOutside{false};
    onReceive = [&](unsigned msg) {
        if (msg == resources::msgDrawChart) {
            handled.fetch_add(1);
            const std::int32_t length = state.progress.historyLength.load();
            lengthOutside = lengthOutside || length < 0 || length > 201;
        }
    };
    std::atomic<bool> done{false};
    std::vector<RunCheck> runs;
    std::thread worker([&] {
        const auto end = Clock::now() + kRunFor;
        int posted = 0;
        while (Clock::now() < end) {
            int stored = 0;
            int dropped = 0;
            for (int k = 0; k < 500; ++k) {
                while (posted - handled.load() > 100 && Clock::now() < end) {
                    std::this_thread::yield();  // let the chart catch up a little
                }
                (appendErrorSample(state.progress, std::int16_t(stored + 1)) ? stored : dropped) += 1;
                const std::int32_t length = state.progress.historyLength.load();
                lengthOutside = lengthOutside || length < 0 || length > 201;
                posted += platform::post(frame_, resources::msgDrawChart) ? 1 : 0;
            }
            runs.push_back(checkRun(state, stored, dropped));
            resetErrorHistory(state.progress);
        }
        done = true;
    });
    ASSERT_TRUE(test::runUntil([&] { return done.load(); }));
    worker.join();
    test::runUntilIdle();
    EXPECT_FALSE(lengthOutside.load());
    ASSERT_FALSE(runs.empty());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RunCheck& run = runs[r];
        EXPECT_EQ(run.stored + run.dropped, 500) << "run " << r;
        EXPECT_TRUE(run.contiguous) << "run " << r;
        EXPECT_EQ((run.stored - run.length) % 50, 0) << "run " << r << ": samples lost or moved twice";
    }
}

TEST_F(ChartUnderLoad, TheGridReadsThePredictionsWhileAWorkerAppends) {
    state.settings.gridColumns = 10;
    state.settings.gridRows = 10;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const auto end = Clock::now() + kRunFor;
        std::vector<float> batch;
        for (int k = 0; k < 10; ++k) {
            batch.push_back(float(2 * k) / 100.0f);  // cells 0, 2, .. 18
        }
        while (Clock::now() < end) {
            EXPECT_TRUE(state.results.predictions.append(batch).ok());
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        done = true;
    });
    int repaints = 0;
    while (!done) {
        draw(resources::msgDrawGrid);
        ++repaints;
    }
    worker.join();
    draw(resources::msgDrawGrid);
    EXPECT_GT(repaints, 0);
    for (int cell = 0; cell < 100; ++cell) {
        const Point p{150 + 30 * (cell % 10) + 5, 20 + 30 * (9 - cell / 10) + 12};
        EXPECT_EQ(pixel(p.x + 14, p.y + 13) == kDarkBlue, cell < 20 && cell % 2 == 0) << "cell " << cell;
    }
}

}  // namespace
}  // namespace quarvel::chart::testing
