/*
 * Checks drawing through a Canvas by reading the client's image back pel by pel, with y counted
 * upwards from the bottom row. A shared fixture opens one small frame per test, and its window
 * procedure counts erase and paint messages. The usual path is to draw on a canvas in an inner
 * scope, let it go, and then compare single pels, the list of non-white pels or the list of
 * recorded texts with worked-out values. The first tests cover pels, lines and clipping, the next
 * ones text and filling. The last ones cover when the client is repainted and what its image then
 * holds.
 */
#include "platform/drawing.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "tests/platform/platform_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quarvel::platform::testing {
namespace {

// Expected values further down are computed from this size, such as the baselines 29, 16 and 3 for
// text in the client's rectangle, so changing either number means working them out again.
constexpr int kWidth = 80;
constexpr int kHeight = 40;

// Gives each test a new frame with a settled, counted client. The window procedure captures the
// fixture itself; messages that arrive while TearDown runs the queue still find it, because the
// object is destroyed only after TearDown.
class Drawing : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        FrameTemplate frameTemplate;
        frameTemplate.title = "canvas";
        frameTemplate.clientWidth = kWidth;
        frameTemplate.clientHeight = kHeight;
        windows_ = createFrame(frameTemplate, [this](Window w, unsigned msg, long p1, long p2) -> long {
            if (msg == WM_ERASEBACKGROUND) {
                ++erases_;
                // The test picks the answer through eraseResult_: non-zero has the client's image
                // whitened before the paint, zero leaves the old picture in place.
                return eraseResult_;
            }
            if (msg == WM_PAINT) {
                ++paints_;
                return 0;
            }
            return defaultProc(w, msg, p1, p2);
        });
        // Messages left over from creating the frame are handled here, before the counters are
        // zeroed, so later counts belong to the test alone.
        test::runUntilIdle();
        // A client of another size would falsify the numbers in the tests. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_EQ(windowRect(client()), (Rect{0, 0, kWidth, kHeight}));
        erases_ = paints_ = 0;
    }

    Window client() const { return windows_.client; }

    // The pels that are not white, bottom-left coordinates.
    std::vector<Point> inked() const {
        // Points come out row by row from the bottom, and by x within a row. An expected list must
        // be in that order or both sides must be sorted. Any colour but white counts, so a filled
        // background is inked too.
        std::vector<Point> points;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (test::pixel(client(), x, y) != kWhite) {
                    points.push_back({x, y});
                }
            }
        }
        return points;
    }

    FrameWindows windows_;
    long eraseResult_ = 1;
    int erases_ = 0;
    int paints_ = 0;
};

TEST_F(Drawing, ALineAtYZeroLiesOnTheBottomRow) {
    {
        Canvas canvas(client());
        canvas.setColor(kRed);
        canvas.moveTo({0, 0});
        // A line includes its end point, so the last column is kWidth - 1 and the stroke covers
        // all 80 columns.
        canvas.lineTo({kWidth - 1, 0});
    }
    for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(test::pixel(client(), x, 0), kRed) << "x " << x;
        // The row above must stay white, which catches a stroke that is too thick as well as one
        // that is shifted.
        ASSERT_EQ(test::pixel(client(), x, 1), kWhite) << "x " << x;
    }
}

TEST_F(Drawing, AFilledBottomRowLandsOnRowZeroToo) {
    // Strokes and fills take different paths; both must meet the same row.
    {
        Canvas canvas(client());
        canvas.setBackColor(kRed);
        // The rectangle reads left, bottom, right, top, with right and top excluded: {0, 0, 80, 1}
        // is row 0 alone.
        canvas.textInRect({0, 0, kWidth, 1}, "", DT_ERASERECT);
    }
    for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(test::pixel(client(), x, 0), kRed) << "x " << x;
        ASSERT_EQ(test::pixel(client(), x, 1), kWhite) << "x " << x;
    }
}

TEST_F(Drawing, APelLandsExactlyWhereItIsSet) {
    // The corners show off-by-one errors at the edges. {30, 12} lies off centre, so a picture
    // turned upside down would put it on row 39 - 12 = 27.
    const Point cases[] = {{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}, {30, 12}};
    for (const Point at : cases) {
        {
            Canvas canvas(client());
            // Removes the pel of the previous case; without this the comparison below would find
            // two.
            canvas.erase();
            canvas.setColor(kDarkBlue);
            canvas.pel(at);
        }
        // Comparing the whole list proves that the pel is set and that nothing else is.
        EXPECT_EQ(inked(), std::vector<Point>{at}) << "pel at " << at.x << "," << at.y;
    }
}

TEST_F(Drawing, PelsAndLinesOutsideTheClientAreClipped) {
    {
        Canvas canvas(client());
        canvas.setColor(kRed);
        // Each point lies one pel beyond a different side. In an image stored row after row, an
        // unchecked write at x = 80 would show up in a neighbouring row.
        for (const Point at : {Point{-1, 0}, Point{kWidth, 0}, Point{0, -1}, Point{0, kHeight}}) {
            canvas.pel(at);
        }
        // From below the client up through it: only the pels inside show.
        canvas.moveTo({5, -10});
        // The line has 13 pels, from row -10 to row 2, of which rows 0, 1 and 2 are inside.
        canvas.lineTo({5, 2});
    }
    EXPECT_EQ(inked(), (std::vector<Point>{{5, 0}, {5, 1}, {5, 2}}));
}

TEST_F(Drawing, ALineSetsBothEndsAndMovesTheCurrentPosition) {
    {
        Canvas canvas(client());
        canvas.setColor(kDarkBlue);
        canvas.moveTo({10, 5});
        canvas.lineTo({20, 15});  // 11 pels on the diagonal
        // There is no moveTo in between, so this line starts where the last one ended, at {20,
        // 15}. Had the position stayed at {10, 5}, a second slanted line would appear.
        canvas.lineTo({20, 20});  // 5 more above its end
    }
    std::vector<Point> expected;
    for (int i = 0; i <= 10; ++i) {
        expected.push_back({10 + i, 5 + i});
    }
    // Starts at 16 because the joint {20, 15} is already in the list from the loop above; inked()
    // reports a pel once however often it was drawn.
    for (int y = 16; y <= 20; ++y) {
        expected.push_back({20, y});
    }
    std::vector<Point> got = inked();
    auto byXThenY = [](Point a, Point b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    };
    std::sort(got.begin(), got.end(), byXThenY);
    std::sort(expected.begin(), expected.end(), byXThenY);
    EXPECT_EQ(got, expected);
}

// Makes a drawing comparable with a table: shifts the points so that origin becomes {0, 0} and
// sorts them by x, then y. With {0, 0} as origin it only sorts.
std::vector<Point> offsetsFrom(Point origin, const std::vector<Point>& points) {
    std::vector<Point> out;
    for (const Point p : points) {
        out.push_back({p.x - origin.x, p.y - origin.y});
    }
    std::sort(out.begin(), out.end(), [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

TEST_F(Drawing, ALineRoundsToTheNearestPelWithTiesTowardItsFirstPoint) {
    // The two lines of a result grid's cross: half-way rows (x 5 and 15,
    // where 18 * x / 20 ends in .5) go to the row nearer the first point.
    const std::vector<Point> rising = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 4},   {6, 5},
                                       {7, 6},   {8, 7},   {9, 8},   {10, 9},  {11, 10}, {12, 11}, {13, 12},
                                       {14, 13}, {15, 13}, {16, 14}, {17, 15}, {18, 16}, {19, 17}, {20, 18}};
    // This line is drawn from its right-hand end, {20, 0}. At x = 5 the exact row is 13.5 and at x
    // = 15 it is 4.5; the first point lies lower, so they become 13 and 4.
    const std::vector<Point> falling = {{0, 18}, {1, 17}, {2, 16}, {3, 15}, {4, 14}, {5, 13}, {6, 13},
                                        {7, 12}, {8, 11}, {9, 10}, {10, 9}, {11, 8}, {12, 7}, {13, 6},
                                        {14, 5}, {15, 4}, {16, 4}, {17, 3}, {18, 2}, {19, 1}, {20, 0}};
    struct Case {
        Point from;
        Point to;
        // Refers to one of the tables above instead of copying it, so the tables must outlive the
        // cases.
        const std::vector<Point>& expected;
    };
    // Far enough from the edges that nothing is clipped: the lines reach from {30, 10} to {50, 28}
    // at most.
    const Point p{30, 10};
    const Case cases[] = {
        {p, {p.x + 20, p.y + 18}, rising},
        {{p.x + 20, p.y}, {p.x, p.y + 18}, falling},
    };
    for (const Case& c : cases) {
        {
            Canvas canvas(client());
            canvas.erase();
            canvas.setColor(kDarkBlue);
            canvas.moveTo(c.from);
            canvas.lineTo(c.to);
        }
        EXPECT_EQ(offsetsFrom(p, inked()), c.expected) << "from " << c.from.x << "," << c.from.y;
    }
    // Drawn from its other end a line is the mirror image: ties go the other way.
    {
        Canvas canvas(client());
        canvas.erase();
        // No colour is set here because only positions are compared, and inked() accepts any
        // colour that is not white.
        canvas.moveTo({p.x + 20, p.y + 18});
        canvas.lineTo(p);
    }
    const std::vector<Point> backward = offsetsFrom(p, inked());
    // From {20, 18} the tie at 4.5 goes up to row 5 and the one at 13.5 up to row 14, where the
    // forward line had 4 and 13.
    EXPECT_NE(std::find(backward.begin(), backward.end(), Point{5, 5}), backward.end());
    EXPECT_NE(std::find(backward.begin(), backward.end(), Point{15, 14}), backward.end());
}

TEST_F(Drawing, LinesReachingFarBeyondTheClientSetOnlyTheirPelsInside) {
    // This is 983160, so a line from -far to far spans 1966320 pels. The product of two such spans
    // is about 3.9 million million, far beyond a 32-bit int, which matters to any change in the
    // clipping arithmetic.
    const int far = 150 + 30 * 32767;  // the right end of the widest result grid
    std::vector<Point> row;            // y = 5 from x = 70 to the right edge
    for (int x = 70; x < kWidth; ++x) {
        row.push_back({x, 5});
    }
    std::vector<Point> diagonal;  // y = x + 10 across the client
    // Stops at x = 29, where y = x + 10 reaches the top row, 39.
    for (int x = 0; x + 10 < kHeight; ++x) {
        diagonal.push_back({x, x + 10});
    }
    std::vector<Point> column;  // x = 3, every row
    for (int y = 0; y < kHeight; ++y) {
        column.push_back({3, y});
    }
    struct Case {
        Point from;
        Point to;
        // Held by value, unlike in the test before, because some cases write their list in place.
        const std::vector<Point> expected;
    };
    // The first three lines cross or leave the client at great length and the fourth enters
    // through its corner. The last two miss it altogether, one to the right and one far above, and
    // must leave no pel.
    const Case cases[] = {
        {{70, 5}, {far, 5}, row},
        {{-far, -far + 10}, {far, far + 10}, diagonal},
        {{3, far}, {3, -far}, column},
        {{-5, -5}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
        {{kWidth + 100, 0}, {kWidth + 200, 0}, {}},
        {{-far, far}, {far, far}, {}},
    };
    for (const Case& c : cases) {
        {
            Canvas canvas(client());
            canvas.erase();
            canvas.setColor(kDarkBlue);
            canvas.moveTo(c.from);
            canvas.lineTo(c.to);
        }
        // Both sides go through the sorting helper because inked() lists by row while the tables
        // are built in their own order.
        EXPECT_EQ(offsetsFrom({0, 0}, inked()), offsetsFrom({0, 0}, c.expected)) << c.from.x << "," << c.from.y;
    }
}

TEST_F(Drawing, OpaqueTextReplacesWhatItsCharacterCellsHeld) {
    {
        Canvas canvas(client());
        canvas.setBackColor(kRed);
        canvas.setColor(kDarkBlue);
        canvas.textOpaque({1, 5}, "Last Error");
        // The two trailing blanks are cells like any other and paint over the "st" of "Last" in
        // the back colour.
        canvas.textOpaque({1, 5}, "ab  ");  // shorter: its cells only
    }
    // Four cells of 7 pels from x = 1, rows 5 - 3 .. 5 + 10: red where no glyph is.
    EXPECT_EQ(test::pixel(client(), 1, 2), kRed);
    // The opposite corner of the four cells: column 1 + 4 * 7 - 1 = 28 and row 5 + 10 = 15. The
    // three checks after it look just outside, to the left, above and below.
    EXPECT_EQ(test::pixel(client(), 28, 15), kRed);
    EXPECT_EQ(test::pixel(client(), 0, 5), kWhite);
    EXPECT_EQ(test::pixel(client(), 1, 16), kWhite);
    EXPECT_EQ(test::pixel(client(), 28, 1), kWhite);
    int bluePastFourCells = 0;
    for (int y = 2; y <= 15; ++y) {
        for (int x = 1; x < 29; ++x) {
            const Color c = test::pixel(client(), x, y);
            // Inside the cells no white may remain and no blended shade may appear, only the two
            // colours that were set.
            EXPECT_TRUE(c == kRed || c == kDarkBlue) << x << "," << y;
        }
        // The ten characters of the longer text end before column 1 + 10 * 7 = 71, so this range
        // holds its last six cells.
        for (int x = 29; x < 71; ++x) {
            bluePastFourCells += test::pixel(client(), x, y) == kDarkBlue;
        }
    }
    EXPECT_GT(bluePastFourCells, 0) << "the longer text's later characters stay";
    // The record of the longer text is gone although some of its pels remain: opaque text drawn
    // over a text replaces its entry.
    EXPECT_EQ(test::drawnTexts(client()), (std::vector<test::DrawnText>{{1, 5, "ab  ", kDarkBlue}}));
}

TEST_F(Drawing, TextStandsUprightWithItsFeetOnTheBaselineRow) {
    {
        Canvas canvas(client());
        canvas.setColor(kDarkCyan);
        canvas.text({10, 20}, "F");
    }
    const std::vector<Point> points = inked();
    ASSERT_FALSE(points.empty());
    // The limits start beyond the opposite edges, so the first point sets all four.
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    for (const Point p : points) {
        EXPECT_EQ(test::pixel(client(), p.x, p.y), kDarkCyan) << "every pel in the text colour, unsmoothed";
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_EQ(minY, 20);
    EXPECT_LE(maxY, 20 + 10) << "11 rows of ascent, the baseline row included";
    // Together with the bottom on row 20 this asks for a letter at least seven rows high, so a
    // squashed glyph fails.
    EXPECT_GE(maxY, 20 + 6);
    EXPECT_GE(minX, 10);
    EXPECT_LT(maxX, 10 + 7);
    // An upright F has its bar on top and its stem on the left: the top row is
    // the widest, and the stem's column is inked from the bottom row to the top.
    auto widthOfRow = [&](int y) {
        return std::count_if(points.begin(), points.end(), [&](Point p) { return p.y == y; });
    };
    // Upside down, the wide bar would be on the bottom row and this comparison would turn round.
    EXPECT_GT(widthOfRow(maxY), widthOfRow(minY));
    for (int y = minY; y <= maxY; ++y) {
        EXPECT_EQ(test::pixel(client(), minX, y), kDarkCyan) << "stem at row " << y;
    }
    EXPECT_EQ(test::drawnTexts(client()), (std::vector<test::DrawnText>{{10, 20, "F", kDarkCyan}}));
}

TEST_F(Drawing, DescendersReachThreeRowsBelowTheBaseline) {
    {
        Canvas canvas(client());
        canvas.text({10, 20}, "p");
    }
    int minY = kHeight;
    for (const Point p : inked()) {
        minY = std::min(minY, p.y);
    }
    // The tail must go below the baseline but stay within the three rows of descent, 17 to 19.
    EXPECT_LT(minY, 20);
    EXPECT_GE(minY, 20 - 3);
}

TEST_F(Drawing, TheFontIsMonospacedAtSevenPelsACharacter) {
    const test::FontMetrics metrics = test::fontMetrics();
    // Other tests calculate with these three numbers: a character cell is 7 pels wide and 11 + 3 =
    // 14 high.
    EXPECT_EQ(metrics.advance, 7);
    EXPECT_EQ(metrics.ascent, 11);
    EXPECT_EQ(metrics.descent, 3);
    {
        Canvas canvas(client());
        canvas.text({0, 10}, "|||");
    }
    // The three bars' left edges on the middle row stand 7 pels apart.
    std::vector<int> leftEdges;
    for (int x = 0; x < kWidth; ++x) {
        const bool inkedHere = test::pixel(client(), x, 14) != kWhite;
        // A left edge is an inked pel with a white one before it, so a bar several pels thick
        // counts once. Column 0 has no neighbour to read.
        const bool inkedBefore = x > 0 && test::pixel(client(), x - 1, 14) != kWhite;
        if (inkedHere && !inkedBefore) {
            leftEdges.push_back(x);
        }
    }
    ASSERT_EQ(leftEdges.size(), 3u);
    EXPECT_EQ(leftEdges[1] - leftEdges[0], 7);
    EXPECT_EQ(leftEdges[2] - leftEdges[1], 7);
}

TEST_F(Drawing, TheCountTakesThatManyCharactersNotBytes) {
    struct Case {
        const char* text;
        int count;
        const char* drawn;
    };
    const Case cases[] = {
        {"Hello", 3, "Hel"},    {"Über", 2, "Üb"},  // Ü is two bytes
        {"ab", 5, "ab"},                            // a count beyond the end draws what is there
        {"Hello", -1, "Hello"},                     // no count: all of it
        {"Hello", 0, ""},
    };
    for (const Case& c : cases) {
        {
            Canvas canvas(client());
            canvas.erase();
            canvas.text({0, 5}, c.text, c.count);
        }
        const auto texts = test::drawnTexts(client());
        // Erasing forgets the earlier texts, so only this case's entry is left. A count of 0 still
        // leaves one, with empty text.
        ASSERT_EQ(texts.size(), 1u) << c.text;
        EXPECT_EQ(texts[0].text, c.drawn) << c.text << " count " << c.count;
        int maxX = -1;
        for (const Point p : inked()) {
            maxX = std::max(maxX, p.x);
        }
        // For "Hel" the limit is 21, so a fourth letter would cross it. With a count of 0 the
        // limit is 0, and maxX stays at -1 only if nothing was inked.
        EXPECT_LT(maxX, 7 * static_cast<int>(std::string_view(c.drawn).size())) << c.text;
    }
}

TEST_F(Drawing, TextInARectanglePlacesItByTheFlags) {
    struct Case {
        unsigned flags;
        // The left edge of the first cell and the baseline row, as drawnTexts reports them. For
        // DT_BOTTOM the cell stands on row 0 and its three rows of descent put the baseline on row
        // 3.
        Point baseline;
    };
    // "Net" is 21 pels wide: centred in 80 it starts at (80 - 21) / 2 = 29.
    // DT_TOP: top row 39 = baseline + 10, so the baseline is 40 - 11 = 29.
    // DT_VCENTER: the 14-pel cell from (40 - 14) / 2 = 13, baseline 13 + 3 = 16.
    const Case cases[] = {
        {DT_TOP | DT_CENTER, {29, 29}},
        {DT_TOP | DT_LEFT, {0, 29}},
        {DT_VCENTER | DT_CENTER, {29, 16}},
        {DT_BOTTOM | DT_LEFT, {0, 3}},
    };
    for (const Case& c : cases) {
        {
            Canvas canvas(client());
            canvas.erase();
            canvas.setColor(kDarkCyan);
            canvas.textInRect(canvas.rect(), "Net", c.flags | DT_TEXTATTRS);
        }
        EXPECT_EQ(test::drawnTexts(client()),
                  (std::vector<test::DrawnText>{{c.baseline.x, c.baseline.y, "Net", kDarkCyan}}))
            << "flags " << c.flags;
    }
    // The cases above compare the recorded position; this part looks at the ink itself, whose
    // highest pel must lie in the top four rows, 36 to 39.
    int maxY = -1;
    {
        Canvas canvas(client());
        canvas.erase();
        canvas.textInRect(canvas.rect(), "Net", DT_TOP | DT_CENTER);
    }
    for (const Point p : inked()) {
        maxY = std::max(maxY, p.y);
    }
    EXPECT_LE(maxY, kHeight - 1);
    EXPECT_GE(maxY, kHeight - 4);
}

TEST_F(Drawing, ErasingFillsWithTheBackColourAndForgetsTheTextsThere) {
    {
        Canvas canvas(client());
        canvas.text({2, 2}, "low");
        canvas.text({2, 30}, "high");
        canvas.setBackColor(kRed);
        // Fills rows 0 to 19. The cell of "low" lies within them, while that of "high" begins at
        // row 30 - 3 = 27 and is untouched.
        canvas.textInRect({0, 0, kWidth, 20}, " ", DT_ERASERECT | DT_VCENTER | DT_CENTER);
    }
    EXPECT_EQ(test::pixel(client(), 0, 0), kRed);
    EXPECT_EQ(test::pixel(client(), kWidth - 1, 19), kRed);
    EXPECT_EQ(test::pixel(client(), 0, 20), kWhite);
    const auto texts = test::drawnTexts(client());
    // The fill drops "low" before the call's own blank is recorded, so the blank comes last and
    // survives.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "high");
    EXPECT_EQ(texts[1].text, " ");
    {
        Canvas canvas(client());
        canvas.setBackColor(kRed);
        canvas.erase();
    }
    EXPECT_EQ(test::pixel(client(), kWidth - 1, kHeight - 1), kRed);
    EXPECT_TRUE(test::drawnTexts(client()).empty());
}

TEST_F(Drawing, ThePaintShowsTheBackingImage) {
    {
        Canvas canvas(client());
        canvas.setColor(kRed);
        canvas.moveTo({0, 0});
        canvas.lineTo({kWidth - 1, 0});
        canvas.setColor(kDarkBlue);
        // The bottom line, this pel in the top right corner and the letter are placed unevenly, so
        // a shown picture that is mirrored or shifted cannot match the image.
        canvas.pel({kWidth - 1, kHeight - 1});
        canvas.setColor(kDarkCyan);
        canvas.text({10, 20}, "F");
    }
    test::runUntilIdle();
    // A repaint would have whitened the image, since the erase answer is 1 here, and the
    // comparison below would then prove little.
    EXPECT_EQ(erases_, 0) << "drawing alone asks for no repaint";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(test::shownPixel(client(), x, y), test::pixel(client(), x, y)) << x << "," << y;
        }
    }
}

TEST_F(Drawing, ARepaintErasesOnlyWhenTheClientAsks) {
    for (const long answer : {1L, 0L}) {
        eraseResult_ = answer;
        // Reset for each answer, because the loop uses the same window twice.
        erases_ = paints_ = 0;
        {
            Canvas canvas(client());
            canvas.setColor(kRed);
            canvas.pel({3, 3});
        }
        invalidate(windows_.frame);
        invalidate(client());  // the same repaint: one follows
        test::runUntilIdle();
        EXPECT_EQ(erases_, 1);
        EXPECT_EQ(paints_, 1);
        // With answer 1 the red pel is wiped before the paint; with answer 0 it is still there
        // afterwards.
        EXPECT_EQ(test::pixel(client(), 3, 3), answer != 0 ? kWhite : kRed) << "erase answer " << answer;
    }
}

TEST_F(Drawing, ResizingGivesAWhiteImageOfTheNewSizeAndARepaint) {
    {
        Canvas canvas(client());
        canvas.setColor(kRed);
        canvas.pel({0, 0});
    }
    // With erasing declined, the white at {0, 0} checked below can come only from the new image
    // and not from an erase.
    eraseResult_ = 0;
    setClientSize(windows_.frame, 120, 60);
    test::runUntilIdle();
    EXPECT_EQ(windowRect(client()), (Rect{0, 0, 120, 60}));
    EXPECT_EQ(Canvas(client()).rect(), (Rect{0, 0, 120, 60}));
    EXPECT_EQ(test::pixel(client(), 0, 0), kWhite);
    EXPECT_EQ(erases_, 1);
    EXPECT_EQ(paints_, 1);
}

TEST_F(Drawing, ShownAgainAfterBeingHiddenTheClientIsRepainted) {
    test::hideFrame(windows_.frame);
    test::runUntilIdle();
    EXPECT_EQ(erases_, 0) << "hiding asks for nothing";
    // Neither size nor content has changed, yet becoming visible again brings one erase and one
    // paint.
    showWindow(windows_.frame);
    test::runUntilIdle();
    EXPECT_EQ(erases_, 1);
    EXPECT_EQ(paints_, 1);
    // Showing the picture again (a Qt paint, as when uncovered) is no repaint.
    (void)test::shownPixel(client(), 0, 0);
    // Gives a wrongly requested repaint the chance to arrive before the count is checked again.
    test::runUntilIdle();
    EXPECT_EQ(erases_, 1);
}

TEST_F(Drawing, ACanvasOnAnObjectWindowDrawsNothing) {
    const Window object = createObjectWindow(defaultProc);
    // An object window has no client area, hence the empty rectangle; the calls below only have to
    // return. The canvas outlives the window, as its destructor runs after destroyWindow.
    Canvas canvas(object);
    EXPECT_EQ(canvas.rect(), Rect{});
    canvas.pel({0, 0});
    canvas.text({0, 0}, "x");
    destroyWindow(object);
}

}  // namespace
}  // namespace quarvel::platform::testing
