// One repaint of the result grid as the chart draws it on msgDrawGrid: 40 000
// propagated values over a 10 x 10 grid, drawn into the offscreen chart
// window's picture. A repaint must stay below 20 ms in the release build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "chart/chart_window.h"
#include "engine/app_state.h"
#include "platform/messages.h"
#include "platform/windows.h"

namespace {

using namespace quarvel;

void GridRepaint(benchmark::State& run) {
    AppState state;
    state.settings.gridColumns = 10;
    state.settings.gridRows = 10;
    std::vector<float> values;
    for (int k = 0; k < 40000; ++k) {
        values.push_back(float(k % 1000) / 1000.0f);  // every cell crossed
    }
    (void)state.results.predictions.append(values);
    state.results.realResults = {0.25f, 0.5f, 0.75f};
    state.results.realResultsRead = 3;
    platform::FrameTemplate frameTemplate;
    frameTemplate.clientWidth = 480;
    frameTemplate.clientHeight = 520;
    const platform::Window frame =
        platform::createFrame(frameTemplate, [](platform::Window w, unsigned msg, long p1, long p2) {
            return platform::defaultProc(w, msg, p1, p2);
        }).frame;
    for (auto _ : run) {
        chart::drawResultGrid(state, frame);
    }
    platform::destroyWindow(frame);
}
BENCHMARK(GridRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
