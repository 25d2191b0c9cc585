#include "chart/chart_window.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/result_grid.h"
#include "platform/drawing.h"
#include "platform/windows.h"
#include "resources/program_messages.h"
#include "resources/resources.h"
#include "training/error_history.h"

namespace quarvel::chart {

namespace {

using platform::Canvas;
using platform::Point;

constexpr int kLabelLength = 20;  // a buffer of 20: 19 characters and blanks
constexpr int kBarLeft = 10;
constexpr int kGridLeft = 150;
constexpr int kGridBottom = 20;
constexpr int kCell = 30;

// The label's 20 characters: the string, then blanks.
std::string label(const AppState& state) {
    std::string text = platform::loadString(resources::kLastErrorLabel + state.settings.languageOffset, kLabelLength);
    std::size_t characters = 0;
    for (const char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    text.append(kLabelLength - characters, ' ');
    return text;
}

void drawGridLines(Canvas& canvas, int columns, int rows) {
    for (int k = 0; k <= columns; ++k) {
        canvas.moveTo({kGridLeft + kCell * k, kGridBottom});
        canvas.lineTo({kGridLeft + kCell * k, kGridBottom + kCell * rows});
    }
    for (int k = 0; k <= rows; ++k) {
        canvas.moveTo({kGridLeft, kGridBottom + kCell * k});
        canvas.lineTo({kGridLeft + kCell * columns, kGridBottom + kCell * k});
    }
}

// One cell's number and cross at its text point P, in the cell's colour.
void drawCell(Canvas& canvas, const GridMatches& matches, std::int16_t number, Point p) {
    canvas.setColor(matches.isReal(number) ? platform::kWhite : platform::kDarkBlue);
    canvas.text(p, gridCellText(number), 3);
    if (matches.isCrossed(number)) {
        canvas.moveTo(p);
        canvas.lineTo({p.x + 20, p.y + 18});
        canvas.moveTo({p.x + 20, p.y});
        canvas.lineTo({p.x, p.y + 18});
    }
}

// How many of `count` cells, from `origin` on in steps of 30, reach into a
// client `limit` pels long; the others lie wholly beyond its edge. (Cells
// never lie before it: the grid starts right of and above its corner.)
int cellsShown(int origin, int count, int limit) {
    if (count <= 0 || limit - 1 < origin) {
        return 0;
    }
    return std::min(count, (limit - 1 - origin) / kCell + 1);
}

}  // namespace

long chartWindowProc(AppState& state, platform::Window window, unsigned msg, long p1, long p2) {
    switch (msg) {
        case platform::WM_CREATE:
            platform::showWindow(window);
            return 0;
        case platform::WM_ERASEBACKGROUND:
            platform::post(window, resources::msgDrawGrid);
            platform::post(window, resources::msgDrawChart);
            return 1;
        case resources::msgDrawChart:
            drawErrorHistory(state, window);
            if (shiftErrorHistory(state.progress)) {
                platform::invalidate(platform::frameOf(window));
            }
            return 0;
        case resources::msgDrawGrid:
            drawResultGrid(state, window);
            return 0;
        default:
            return platform::defaultProc(window, msg, p1, p2);
    }
}

void drawErrorHistory(AppState& state, platform::Window window) {
    const auto rows = copyErrorRows(state.progress);
    const int frameHeight = platform::windowRect(platform::frameOf(window)).height();
    Canvas canvas(window);
    const int clientHeight = canvas.rect().height();
    canvas.setBackColor(platform::kRed);
    canvas.setColor(platform::kDarkBlue);
    // Opaque, so that the label of a new language replaces the old one.
    canvas.textOpaque({1, 1}, label(state), kLabelLength);
    for (int i = 1; i <= kChartRows; ++i) {
        const int y = 10 + 5 * i;
        const int length = static_cast<std::uint16_t>(rows[std::size_t(i)]);
        if (y >= frameHeight || y >= clientHeight || length <= 1) {
            continue;
        }
        canvas.moveTo({kBarLeft, y});
        canvas.lineTo({kBarLeft + length - 2, y});
    }
}

void drawResultGrid(const AppState& state, platform::Window window) {
    const GridMatches matches(state.results.predictions, std::span<const float>(state.results.realResults),
                              state.results.realResultsRead);
    Canvas canvas(window);
    const platform::Rect client = canvas.rect();
    canvas.setBackColor(platform::kRed);
    canvas.setColor(platform::kDarkBlue);
    canvas.erase();
    const int columns = state.settings.gridColumns;
    const int rows = state.settings.gridRows;
    drawGridLines(canvas, columns, rows);
    // Top row first; rows above the client and columns right of it are
    // skipped, so a grid of 32767 x 32767 costs what the client shows.
    const int shownColumns = cellsShown(kGridLeft, columns, client.width());
    for (int r = rows - cellsShown(kGridBottom, rows, client.height()); r < rows; ++r) {
        const int bottom = kGridBottom + kCell * (rows - 1 - r);
        for (int c = 0; c < shownColumns; ++c) {
            const std::int16_t number =
                gridCellNumber(state.settings.rangeFrom, state.settings.rangeStep, state.settings.gridColumns, r, c);
            drawCell(canvas, matches, number, {kGridLeft + kCell * c + 5, bottom + 12});
        }
    }
}

}  // namespace quarvel::chart
