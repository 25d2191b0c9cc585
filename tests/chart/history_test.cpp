#include <cstdint>
#include <string>
#include <vector>

#include "tests/chart/chart_fixture.h"
#include "training/error_history.h"

namespace quarvel::chart::testing {
namespace {

using ErrorHistoryChart = ChartTest;

int rowY(int i) {
    return 10 + 5 * i;
}

// Samples 1 .. count, sample k = 10 + k (a bar of 9 + k pels).
void holdSamples(AppState& state, int count) {
    resetErrorHistory(state.progress);
    for (int k = 1; k <= count; ++k) {
        appendErrorSample(state.progress, std::int16_t(10 + k));
    }
}

// The last dark blue pel of row i's bar, 9 when there is none.
int barEnd(const ChartTest& chart, int i) {
    int end = 9;
    while (end + 1 < 480 && chart.pixel(end + 1, rowY(i)) == kDarkBlue) {
        ++end;
    }
    return end;
}

TEST_F(ErrorHistoryChart, ARowRunsFromXTenToEightPlusItsSample) {
    // Sample s (read unsigned) sets x = 10 .. 8 + s: nothing for 0 and 1.
    const std::int16_t samples[] = {0, 1, 2, 10, 200, -1};  // -1 is 65535
    for (int i = 1; i <= 6; ++i) {
        state.progress.errorHistory[std::size_t(i)] = samples[i - 1];
    }
    state.progress.historyLength = 6;
    draw(resources::msgDrawGrid);  // the red background
    draw(resources::msgDrawChart);
    const int ends[] = {9, 9, 10, 18, 208, 479};  // 65535 runs to the edge of 480
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(pixel(9, rowY(i)), kRed) << "row " << i;
        EXPECT_EQ(barEnd(*this, i), ends[i - 1]) << "row " << i;
        EXPECT_EQ(pixel(ends[i - 1] + 1, rowY(i)), ends[i - 1] == 479 ? platform::kBlack : kRed) << "row " << i;
        EXPECT_EQ(pixel(12, rowY(i) + 1), kRed) << "one row only";
    }
}

TEST_F(ErrorHistoryChart, WithNoSamplesOnlyTheLabelIsDrawnBelowTheFirstRow) {
    draw(resources::msgDrawGrid);
    draw(resources::msgDrawChart);
    int inked = 0;
    for (int y = 0; y < 520; ++y) {
        for (int x = 0; x < 150; ++x) {
            if (pixel(x, y) != kRed) {
                ++inked;
                EXPECT_EQ(pixel(x, y), kDarkBlue) << x << "," << y;
                EXPECT_LT(y, 15) << "the label stays below the first row";
                EXPECT_LE(x, 140) << "20 cells of 7 pels from x = 1";
            }
        }
    }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(test::drawnTexts(client_).back(), (platform::test::DrawnText{1, 1, "Last Error          ", kDarkBlue}));
}

TEST_F(ErrorHistoryChart, AFullHistoryShiftsAndTheRepaintShowsTheNewestSamples) {
    struct Case {
        int samples;
        int lengthAfter;
        int firstShown;  // the sample row 1 shows after idle
    };
    // 150: the main thread fell behind; two shifts, the newest 50 stay.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {98, 98, 1}, {99, 49, 51}, {150, 50, 101}};
    for (const Case& c : cases) {
        holdSamples(state, c.samples);
        platform::invalidate(frame_);  // a clean red picture first
        test::runUntilIdle();
        draw(resources::msgDrawChart);
        test::runUntilIdle();
        ASSERT_EQ(state.progress.historyLength.load(), c.lengthAfter) << c.samples;
        for (int i = 1; i <= 99; ++i) {
            const int sample = i <= c.lengthAfter ? c.firstShown + i - 1 : 0;
            ASSERT_EQ(barEnd(*this, i), sample == 0 ? 9 : 8 + 10 + sample) << c.samples << " samples, row " << i;
        }
    }
}

TEST_F(ErrorHistoryChart, ALowWindowSkipsTheRowsAtOrAboveItsHeight) {
    open(300, 100);
    holdSamples(state, 30);
    draw(resources::msgDrawGrid);
    draw(resources::msgDrawChart);
    EXPECT_EQ(barEnd(*this, 17), 8 + 10 + 17) << "y = 95";
    EXPECT_EQ(platform::windowRect(frame_).height(), 100);
}

TEST_F(ErrorHistoryChart, TheDrawingNeverErasesABarUntilTheNextRepaint) {
    holdSamples(state, 3);
    draw(resources::msgDrawGrid);
    draw(resources::msgDrawChart);
    // A new run: the history is reset with no repaint, and shorter bars come.
    resetErrorHistory(state.progress);
    appendErrorSample(state.progress, 5);
    draw(resources::msgDrawChart);
    EXPECT_EQ(barEnd(*this, 1), 8 + 11) << "the longer, old bar still shows";
    platform::invalidate(frame_);
    test::runUntilIdle();
    EXPECT_EQ(barEnd(*this, 1), 8 + 5);
}

// The label's pels: x 0 .. 149, y 0 .. 14.
std::vector<Color> labelArea(const ChartTest& chart) {
    std::vector<Color> pels;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 150; ++x) {
            pels.push_back(chart.pixel(x, y));
        }
    }
    return pels;
}

TEST_F(ErrorHistoryChart, TheLabelFollowsTheLanguageAndANewOneReplacesTheOld) {
    draw(resources::msgDrawGrid);
    draw(resources::msgDrawChart);
    const std::vector<Color> english = labelArea(*this);
    state.settings.languageOffset = resources::kGermanOffset;
    draw(resources::msgDrawChart);
    const std::vector<Color> german = labelArea(*this);
    EXPECT_NE(german, english);
    EXPECT_EQ(test::drawnTexts(client_).back().text, "Letzter Fehler      ");
    state.settings.languageOffset = 0;
    draw(resources::msgDrawChart);
    EXPECT_EQ(labelArea(*this), english) << "no pel of the German label is left";
    // A fresh German picture shows the same label as the switch did.
    state.settings.languageOffset = resources::kGermanOffset;
    draw(resources::msgDrawGrid);
    draw(resources::msgDrawChart);
    EXPECT_EQ(labelArea(*this), german);
}

}  // namespace
}  // namespace quarvel::chart::testing
