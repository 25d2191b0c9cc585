/*
 * Draws the result grid into a real chart window and compares pels and drawn texts with values
 * worked out from the layout: origin (150, 20), cells of 30 pels, y growing upward. Each test
 * fills state, sends msgDrawGrid through draw(), which handles it at once, and then reads the
 * client back. The first tests cover lines and cell numbers. Those on Matches fix a 10 x 10 grid,
 * where cell n stands for n / 100, and check the crosses of predictions and the white numbers of
 * real results. The last two check clipping at the client's edges.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "datafiles/number_text.h"
#include "engine/result_grid.h"
#include "tests/chart/chart_fixture.h"

namespace quarvel::chart::testing {
namespace {

using ResultGridChart = ChartTest;

// The order, x first and then y, is what lets std::set hold pels and drop the repeats where two
// lines meet.
struct Pel {
    int x = 0;
    int y = 0;
    bool operator<(const Pel& o) const { return x != o.x ? x < o.x : y < o.y; }
};

// The pels of the grid's lines for columns x rows, clipped to the client.
std::set<Pel> linePels(int columns, int rows, int width, int height) {
    std::set<Pel> pels;
    const auto add = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pels.insert({x, y});
        }
    };
    // Line k = columns closes the last cell, so 3 columns give 4 lines. A negative column count
    // gives no vertical lines, while min and max let the horizontal ones run leftward: -2 x 1
    // covers x = 90 .. 150 at y = 20 and y = 50.
    for (int k = 0; k <= columns; ++k) {
        for (int y = std::min(20, 20 + 30 * rows); y <= std::max(20, 20 + 30 * rows); ++y) {
            add(150 + 30 * k, y);
        }
    }
    for (int k = 0; k <= rows; ++k) {
        for (int x = std::min(150, 150 + 30 * columns); x <= std::max(150, 150 + 30 * columns); ++x) {
            add(x, 20 + 30 * k);
        }
    }
    add(150, 20);
    return pels;
}

TEST_F(ResultGridChart, LinesRunFromTheGridOriginWithBothEndsSet) {
    struct Case {
        int columns;
        int rows;
    };
    // 0 x 0 is the start-up grid: one pel at (150, 20). Negative counts run
    // their lines leftward or downward and give no cells.
    const Case cases[] = {{0, 0}, {10, 0}, {0, 3}, {3, 2}, {10, 10}, {-2, 1}, {1, -2}};
    // The cases share one window, so each drawing must also clear the one before: 10 x 0 leaves a
    // line up to x = 450 that 0 x 3 must not show.
    for (const Case& c : cases) {
        state.settings.gridColumns = std::int16_t(c.columns);
        state.settings.gridRows = std::int16_t(c.rows);
        draw(resources::msgDrawGrid);
        const std::set<Pel> lines = linePels(c.columns, c.rows, 480, 520);
        for (int y = 0; y < 520; ++y) {
            for (int x = 0; x < 480; ++x) {
                const bool onLine = lines.count({x, y}) != 0;
                // Pels inside a cell are left unchecked below, because the cell's number may ink
                // them. All others must be line or plain background.
                const bool inCell = x > 150 && x < 150 + 30 * c.columns && y > 20 && y < 20 + 30 * c.rows &&
                                    (x - 150) % 30 != 0 && (y - 20) % 30 != 0;
                const Color pel = pixel(x, y);
                if (onLine) {
                    ASSERT_EQ(pel, kDarkBlue) << c.columns << " x " << c.rows << " at " << x << "," << y;
                } else if (!inCell) {
                    ASSERT_EQ(pel, kRed) << c.columns << " x " << c.rows << " at " << x << "," << y;
                }
            }
        }
        const bool cells = c.columns > 0 && c.rows > 0;
        EXPECT_EQ(test::drawnTexts(client_).size(), cells ? std::size_t(c.columns * c.rows) : 0u)
            << c.columns << " x " << c.rows;
    }
}

// Keeps the order of drawing, so the expected lists check the order of the cells as well as their
// texts.
std::vector<std::string> cellTexts(const ChartTest& chart) {
    std::vector<std::string> texts;
    for (const auto& t : chart.texts()) {
        texts.push_back(t.text);
    }
    return texts;
}

TEST_F(ResultGridChart, CellsAreNumberedFromTheTopLeftInThreeCharacters) {
    struct Case {
        std::int16_t from;
        std::int16_t step;
        std::vector<std::string> texts;  // 3 x 2, top row first
    };
    // Cell n shows from + n * step in 16 bits, padded or cut to three characters. With -123 by
    // 1357, cell 0 is -123 and shows "-12", cell 1 is 1234 and shows "123". With 32767 by 1, cell
    // 1 wraps to -32768 and shows "-32".
    const Case cases[] = {
        {0, 1, {"0  ", "1  ", "2  ", "3  ", "4  ", "5  "}},       {5, 1, {"5  ", "6  ", "7  ", "8  ", "9  ", "10 "}},
        {-123, 1357, {"-12", "123", "259", "394", "530", "666"}},  // 1234, 2591, 3948, 5305, 6662
        {32767, 1, {"327", "-32", "-32", "-32", "-32", "-32"}},   {7, 0, {"7  ", "7  ", "7  ", "7  ", "7  ", "7  "}},
        {10, -3, {"10 ", "7  ", "4  ", "1  ", "-2 ", "-5 "}},
    };
    state.settings.gridColumns = 3;
    state.settings.gridRows = 2;
    for (const Case& c : cases) {
        state.settings.rangeFrom = c.from;
        state.settings.rangeStep = c.step;
        draw(resources::msgDrawGrid);
        EXPECT_EQ(cellTexts(*this), c.texts) << c.from << " by " << c.step;
    }
    // Text points: (left + 5, bottom + 12), the top row at y = 20 + 30 + 12.
    const auto texts = test::drawnTexts(client_);
    EXPECT_EQ(texts.front().x, 155);
    EXPECT_EQ(texts.front().y, 62);
    // The last cell is column 2 of the bottom row: x = 150 + 2 * 30 + 5 = 215, y = 20 + 12 = 32.
    EXPECT_EQ(texts.back().x, 215);
    EXPECT_EQ(texts.back().y, 32);
}

TEST_F(ResultGridChart, TheTopLeftNumberOfATenByTenGridStandsAt155By302) {
    state.settings.gridColumns = 10;
    state.settings.gridRows = 10;
    draw(resources::msgDrawGrid);
    const auto texts = test::drawnTexts(client_);
    ASSERT_EQ(texts.size(), 100u);
    // Nine rows lie below the top one: y = 20 + 9 * 30 + 12 = 302. The last cell has nine columns
    // to its left: x = 150 + 9 * 30 + 5 = 425.
    EXPECT_EQ(texts.front(), (test::DrawnText{155, 302, "0  ", kDarkBlue}));
    EXPECT_EQ(texts.back(), (test::DrawnText{425, 32, "99 ", kDarkBlue}));
}

TEST_F(ResultGridChart, ACellsNumberIsInkedInsideItsCellOnly) {
    // One cell, box x 150 .. 180, y 20 .. 50; its text point is (155, 32).
    // The widest and tallest texts: a minus sign, descending and full digits.
    state.settings.gridColumns = 1;
    state.settings.gridRows = 1;
    state.settings.rangeStep = 1;
    for (const std::int16_t number : {std::int16_t(-12), std::int16_t(888), std::int16_t(479), std::int16_t(0)}) {
        state.settings.rangeFrom = number;
        draw(resources::msgDrawGrid);
        int glyphPels = 0;
        for (int y = 0; y < 520; ++y) {
            for (int x = 0; x < 480; ++x) {
                const bool inside = x > 150 && x < 180 && y > 20 && y < 50;
                // The box itself is line colour whatever the number does, so its pels say nothing
                // about the text and are skipped.
                const bool onBox = !inside && x >= 150 && x <= 180 && y >= 20 && y <= 50;
                const Color pel = pixel(x, y);
                if (inside) {
                    // Transparent text: only glyph pels, in the foreground colour.
                    ASSERT_TRUE(pel == kRed || pel == kDarkBlue) << number << " at " << x << "," << y;
                    glyphPels += pel == kDarkBlue;
                } else if (!onBox) {
                    ASSERT_EQ(pel, kRed) << number << " reaches out of its cell at " << x << "," << y;
                }
            }
        }
        // Without a least amount of ink, a cell with no number at all would pass the checks above.
        EXPECT_GT(glyphPels, 20) << number;
    }
}

class Matches : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        state.settings.gridColumns = 10;
        state.settings.gridRows = 10;
    }

    // The text point of cell 0 .. 99.
    static Point textPoint(int cell) {
        // Cells count from the top left but y grows upward, hence 9 - row. Cell 47 is row 4,
        // column 7, so its text point is (150 + 210 + 5, 20 + 150 + 12) = (365, 182).
        const int row = cell / 10;
        const int column = cell % 10;
        return {150 + 30 * column + 5, 20 + 30 * (9 - row) + 12};
    }

    // Cells whose cross shows in `colour` at both test pels: P + (14, 13) on
    // the rising line, P + (6, 13) on the falling one, above the digits.
    std::vector<int> crossed(Color colour = kDarkBlue) const {
        std::vector<int> cells;
        for (int cell = 0; cell < 100; ++cell) {
            const Point p = textPoint(cell);
            const bool rising = pixel(p.x + 14, p.y + 13) == colour;
            const bool falling = pixel(p.x + 6, p.y + 13) == colour;
            // Both strokes must agree, so half a cross is reported here instead of counting as a
            // cross or as none.
            EXPECT_EQ(rising, falling) << "cell " << cell;
            if (rising) {
                cells.push_back(cell);
            }
        }
        return cells;
    }

    // Adds to the predictions already held. A failed ASSERT leaves this helper only; the calling
    // test goes on.
    void predict(const std::vector<float>& values) { ASSERT_TRUE(state.results.predictions.append(values).ok()); }
};

// Goes through the scanner for data files, so a case tests the float that reading its text gives,
// including nan, inf and -0.0.
float asRead(const char* text) {
    float value = 0.0f;
    NumberScanner scanner(text);
    EXPECT_TRUE(scanner.readFloat(value)) << text;
    return value;
}

struct CrossCase {
    const char* value;  // as a data file holds it
    // In ascending order, as crossed() collects them; empty when the value crosses no cell.
    std::vector<int> cells;
};

class Crosses : public Matches, public ::testing::WithParamInterface<CrossCase> {};

// One value can cross no cell, one or two: 0.085 crosses none, 0.125 only cell 13, and 0.475 both
// 47 and 48. A value beyond the grid, such as 5.0, crosses none.
TEST_P(Crosses, APropagatedValueCrossesTheCellsWithinHalfAHundredth) {
    predict({asRead(GetParam().value)});
    draw(resources::msgDrawGrid);
    EXPECT_EQ(crossed(), GetParam().cells) << GetParam().value;
}

// Bounds in float would miss 0.475 in cell 47; rounding p * 100 would give
// one cell where the strict double bounds give two.
INSTANTIATE_TEST_SUITE_P(OneValue, Crosses,
                         ::testing::Values(CrossCase{"0.4749", {47}}, CrossCase{"0.4751", {48}},
                                           CrossCase{"0.475", {47, 48}}, CrossCase{"0.085", {}},
                                           CrossCase{"0.125", {13}}, CrossCase{"0.005", {0, 1}}, CrossCase{"-0.0", {0}},
                                           CrossCase{"0.0", {0}}, CrossCase{"nan", {}}, CrossCase{"inf", {}},
                                           CrossCase{"-inf", {}}, CrossCase{"5.0", {}}));

TEST_F(Matches, ARealResultTurnsItsCellWhiteAndOnlyThatCell) {
    struct Case {
        std::vector<float> reals;
        int white;  // -1: none
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A real result has to meet a cell's own value: 0.5 is cell 50, but 0.505 lies between two
    // cells and whitens neither. Minus zero counts as cell 0, nan matches nothing, and a repeated
    // value changes nothing.
    const Case cases[] = {{{0.5f}, 50}, {{0.505f}, -1}, {{-0.0f}, 0}, {{nan}, -1}, {{0.5f, 0.5f}, 50}};
    for (const Case& c : cases) {
        state.results.realResults = c.reals;
        state.results.realResultsRead = std::int16_t(c.reals.size());
        draw(resources::msgDrawGrid);
        const auto texts = test::drawnTexts(client_);
        ASSERT_EQ(texts.size(), 100u);
        for (int cell = 0; cell < 100; ++cell) {
            // The texts come in cell order, so the index is the cell number; the size check above
            // keeps it in range.
            EXPECT_EQ(texts[std::size_t(cell)].color, cell == c.white ? kWhite : kDarkBlue)
                << "real " << c.reals[0] << ", cell " << cell;
        }
    }
}

TEST_F(Matches, TheCrossOfAWhiteCellIsWhite) {
    state.results.realResults = {0.5f};
    state.results.realResultsRead = 1;
    // Cell 51 has a prediction but no real result. Its cross must stay dark blue, which shows that
    // the white does not carry over to the next cell.
    predict({0.5f, 0.51f});
    draw(resources::msgDrawGrid);
    EXPECT_EQ(crossed(kWhite), std::vector<int>{50});
    EXPECT_EQ(crossed(kDarkBlue), std::vector<int>{51});
}

TEST_F(Matches, FortyThousandValuesPutTheirCrossesWhereTheyBelong) {
    std::vector<float> values;
    for (int k = 0; k < 40000; ++k) {
        // The values repeat after 50: k = 1 gives 0.021 for cell 2, k = 49 gives 0.981 for cell
        // 98. Each even cell is hit 800 times, the odd ones never.
        values.push_back(float(2 * (k % 50)) / 100.0f + 0.001f);  // near the even cells
    }
    predict(values);
    draw(resources::msgDrawGrid);
    std::vector<int> even;
    for (int cell = 0; cell < 100; cell += 2) {
        even.push_back(cell);
    }
    EXPECT_EQ(crossed(), even);
}

TEST_F(Matches, ALongBarCoversAWhiteNumberAfterARepaint) {
    state.results.realResults = {0.5f};
    state.results.realResultsRead = 1;
    draw(resources::msgDrawGrid);
    // Cell 50's number: P = (155, 152); row 29 of the bars is y = 155.
    const auto whiteOnRow = [&] {
        int white = 0;
        // Three characters of 7 pels, x = 155 .. 175.
        for (int x = 155; x < 176; ++x) {
            white += pixel(x, 155) == kWhite;
        }
        return white;
    };
    // The number must ink this row before the bar comes, or finding no white afterwards would
    // prove nothing.
    ASSERT_GT(whiteOnRow(), 0);
    state.progress.errorHistory[29] = 200;  // to x = 208
    // A repaint draws the grid first and the chart after it, so the bar lands on top of the
    // number.
    platform::invalidate(frame_);
    test::runUntilIdle();
    EXPECT_EQ(whiteOnRow(), 0);
    EXPECT_EQ(pixel(208, 155), kDarkBlue);
}

TEST_F(ResultGridChart, ASmallClientDrawsOnlyTheCellsItShows) {
    open(300, 200);
    state.settings.gridColumns = 10;
    state.settings.gridRows = 10;
    draw(resources::msgDrawGrid);
    // Columns 0 .. 4 start left of x = 300; rows 4 .. 9 below y = 200.
    std::vector<std::string> expected;
    // Column 5 would start at x = 300 and row 3 at y = 200, both just outside the client. The
    // first number drawn is therefore 40, not 0.
    for (int row = 4; row <= 9; ++row) {
        for (int column = 0; column <= 4; ++column) {
            expected.push_back(gridCellText(std::int16_t(10 * row + column)));
        }
    }
    EXPECT_EQ(cellTexts(*this), expected);
}

// This grid has over a thousand million cells, so the work has to follow the client's size. Column
// 10 starts at x = 450 and column 11 at 480; the 17th row from the bottom starts at y = 500 and
// the next at 530.
TEST_F(ResultGridChart, TheLargestGridDrawsWhatTheClientShows) {
    state.settings.gridColumns = 32767;
    state.settings.gridRows = 32767;
    ASSERT_TRUE(state.results.predictions.append(std::vector<float>{0.5f}).ok());
    draw(resources::msgDrawGrid);
    // 480 wide: columns 0 .. 10; 520 high: the bottom 17 rows.
    EXPECT_EQ(test::drawnTexts(client_).size(), std::size_t(11 * 17));
    EXPECT_EQ(pixel(150, 519), kDarkBlue) << "the first vertical line runs out of the top";
    EXPECT_EQ(pixel(479, 20), kDarkBlue) << "the bottom line runs out of the right";
}

}  // namespace
}  // namespace quarvel::chart::testing
