// The chart shows each change of what its grid shows at once: after 1220's
// Ok, 1033's Ok, Virt.Prop, Compare Data and each step of the virtual loop
// the chart's picture is the grid of the state as it now is, where before it
// showed the grid of the state before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>

#include "engine/result_grid.h"
#include "platform/drawing.h"
#include "resources/program_messages.h"
#include "tests/shell/command_fixture.h"

namespace quarvel::shell::testing {
namespace {

// The 10 x 10 cells of a grid from 0.00 to 0.99 (rangeFrom 0, rangeStep 1),
// row after row from the top, one character each: '-' no number drawn, '.'
// a plain number, 'x' a crossed one, 'w' a white one, 'W' white and crossed.
constexpr int kSide = 10;

char cellMark(bool drawn, bool white, bool crossed) {
    if (!drawn) {
        return '-';
    }
    return white ? (crossed ? 'W' : 'w') : (crossed ? 'x' : '.');
}

// What the chart's picture shows.
std::string shownGrid(const Shell& shell) {
    const auto texts = test::drawnTexts(shell.chartFrame);
    std::string cells;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            // The cell's text point; its cross runs from there to 20 right
            // and 18 up, and the other way.
            const int x = 150 + 30 * c + 5;
            const int y = 20 + 30 * (kSide - 1 - r) + 12;
            const auto text = std::find_if(texts.begin(), texts.end(),
                                           [&](const test::DrawnText& t) { return t.x == x && t.y == y; });
            const bool crossed = test::pixel(shell.chartFrame, x + 14, y + 13) != platform::kRed &&
                                 test::pixel(shell.chartFrame, x + 6, y + 13) != platform::kRed;
            cells += cellMark(text != texts.end(), text != texts.end() && text->color == platform::kWhite, crossed);
        }
    }
    return cells;
}

// What the state asks the grid to show.
std::string expectedGrid(const AppState& state) {
    const Settings& s = state.settings;
    const GridMatches matches(state.results.predictions, std::span<const float>(state.results.realResults),
                              state.results.realResultsRead);
    std::string cells;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            const bool drawn = r < s.gridRows && c < s.gridColumns;
            const std::int16_t number = gridCellNumber(s.rangeFrom, s.rangeStep, s.gridColumns, r, c);
            cells += cellMark(drawn, drawn && matches.isReal(number), drawn && matches.isCrossed(number));
        }
    }
    return cells;
}

// A program whose chart shows a grid of 10 x 10 cells of its state.
void showTheGrid(TestProgram& program, std::int16_t side = kSide) {
    Settings& settings = program.shell().state.settings;
    settings.gridColumns = side;
    settings.gridRows = side;
    settings.rangeFrom = 0;
    settings.rangeStep = 1;
    platform::invalidate(program.shell().chartFrame);
    test::runUntilIdle();
    ASSERT_EQ(shownGrid(program.shell()), expectedGrid(program.shell().state));
}

using ChartUpdates = ShellTest;

TEST_F(ChartUpdates, EachChangeOfTheGridsContentShowsAtOnce) {
    const Files files;
    const std::string real = files.dir.write("real.dat", "0.25 0.5\n");
    struct Case {
        const char* name;
        std::int16_t side;                          // of the grid shown before
        std::function<void(TestProgram&)> prepare;  // before the grid is shown
        std::function<void(TestProgram&)> run;
    };
    const Case cases[] = {
        {"1220's Ok: a grid where there was none",
         0,
         {},
         [](TestProgram& p) {
             answerDialog({{kSettingsGridColumns, "10"}, {kSettingsGridRows, "10"}}, kOkButton);
             choose(p, kDefaultItem);
         }},
        {"1033's Ok: the records' values crossed",
         kSide,
         {},
         [&files](TestProgram& p) {
             test::answerNextFileBox(files.network);
             test::answerNextFileBox(files.records);
             answerDialog({{kPropagationResultFile, files.dir.file("r.erg")}, {kPropagationRuns, "0"}}, kOkButton);
             choose(p, kPropLoadItem);
         }},
        {"1033's Ok with a forecast: its steps crossed too",
         kSide,
         {},
         [&files](TestProgram& p) {
             test::answerNextFileBox(files.network);
             test::answerNextFileBox(files.records);
             answerDialog({{kPropagationResultFile, files.dir.file("r.erg")}, {kPropagationRuns, "3"}}, kOkButton);
             choose(p, kPropLoadItem);
         }},
        {"Virt.Prop: the forecast crossed", kSide,
         [&files](TestProgram& p) {
             trainLikeTheCli(p.state(), files);
             p.shell().virtualFolder = files.dir.path().string();
             unlockAll(p.shell());
             choose(p, kVirtuellItem);
         },
         [](TestProgram& p) {
             choose(p, kVirtPropItem);
         }},
        {"Compare Data: the real results white",
         kSide,
         {},
         [&real](TestProgram& p) {
             test::answerNextFileBox(real);
             choose(p, kCompareDataItem);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program;
        test::runUntilIdle();
        if (c.prepare) {
            c.prepare(program);
        }
        showTheGrid(program, c.side);
        const std::string before = shownGrid(program.shell());
        c.run(program);
        test::takeBoxes();
        const std::string expected = expectedGrid(program.state());
        EXPECT_NE(expected, before) << "the case changes what the grid shows";
        EXPECT_EQ(shownGrid(program.shell()), expected);
    }
}

TEST_F(ChartUpdates, EachStepOfTheVirtualLoopShowsItsForecastAtOnce) {
    const Files files;
    TestProgram program;
    Shell& shell = program.shell();
    test::runUntilIdle();
    trainLikeTheCli(shell.state, files);
    shell.state.settings.virtualRuns = 2;
    shell.state.learning.errorTolerance = 0.0f;  // so that each step's training draws chart samples
    shell.state.learning.maxCycles = 12;
    shell.virtualFolder = files.dir.path().string();
    unlockAll(shell);
    showTheGrid(program);
    const std::string atStart = shownGrid(shell);
    // Held in the second step's training, after the first step's file.
    bool stepDone = false;
    Gate gate(shell, [&stepDone](const TraceEvent& e) {
        stepDone = stepDone || (e.kind == TraceKind::Post && e.msg == resources::msgVirtualStepDone);
        return stepDone && e.kind == TraceKind::Post && e.msg == resources::msgDrawChart;
    });
    test::answerNextDialog({{}, kResultsOk, {}});
    ASSERT_TRUE(choose(program, kVirtCycleItem));
    ASSERT_TRUE(test::runUntil([&] { return gate.reached(); }));
    ASSERT_TRUE(test::runUntil([&] { return program.count(TraceKind::Receive, resources::msgVirtualStepDone) == 1; }));
    test::runUntilIdle();
    ASSERT_EQ(shell.state.results.virtualRunNumber.load(), 1);
    const std::string afterFirst = expectedGrid(shell.state);
    EXPECT_NE(afterFirst, atStart);
    EXPECT_EQ(shownGrid(shell), afterFirst) << "the first step's forecast shows while the second trains";

    gate.open();
    ASSERT_TRUE(program.waitForWorkerDone());
    ASSERT_EQ(shell.state.results.virtualRunNumber.load(), 2);
    EXPECT_EQ(shownGrid(shell), expectedGrid(shell.state));
    EXPECT_EQ(test::takeBoxes().size(), 1u);
}

}  // namespace
}  // namespace quarvel::shell::testing
