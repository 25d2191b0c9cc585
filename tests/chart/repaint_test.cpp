/*
 * Checks which messages the chart window gets for a repaint, in what order and how often. The
 * fixture's recording procedure notes each message before chartWindowProc handles it; a test
 * causes something, runs the queue until idle and compares taken() with kRepaint. Since taken()
 * also empties the record, each comparison covers only what came after the one before.
 */
#include <vector>

#include "tests/chart/chart_fixture.h"

namespace quarvel::chart::testing {
namespace {

using platform::WM_CREATE;
using platform::WM_ERASEBACKGROUND;
using platform::WM_PAINT;
using resources::msgDrawChart;
using resources::msgDrawGrid;

using Messages = std::vector<unsigned>;
const Messages kRepaint = {WM_ERASEBACKGROUND, WM_PAINT, msgDrawGrid, msgDrawChart};

class ChartRepaint : public ChartTest {
protected:
    // Whether the client was white when each msgDrawGrid came.
    void SetUp() override {
        ChartTest::SetUp();
        // The hook runs before chartWindowProc sees the message, so these pels show what the erase
        // left, before the grid turns the background red.
        onReceive = [this](unsigned msg) {
            if (msg == msgDrawGrid) {
                whiteAtGrid_.push_back(pixel(100, 100) == kWhite && pixel(20, 15) == kWhite);
            }
        };
    }

    std::vector<bool> whiteAtGrid_;
};

TEST_F(ChartRepaint, TheFirstShowRepaintsWhiteThenGridThenChart) {
    open(480, 520);
    // open() forgot the messages; make another and keep them.
    platform::destroyWindow(frame_);
    // The window is already gone; this keeps TearDown from destroying the same handle again.
    frame_ = 0;
    platform::FrameTemplate frameTemplate;
    frameTemplate.clientWidth = 200;
    frameTemplate.clientHeight = 100;
    frameTemplate.closable = false;
    Messages received;
    const auto windows = platform::createFrame(frameTemplate, [&](Window w, unsigned msg, long p1, long p2) {
        received.push_back(msg);
        return chartWindowProc(state, w, msg, p1, p2);
    });
    test::runUntilIdle();
    // Creation is reported once, ahead of the first repaint.
    Messages expected = {WM_CREATE};
    expected.insert(expected.end(), kRepaint.begin(), kRepaint.end());
    EXPECT_EQ(received, expected);
    EXPECT_EQ(test::pixel(windows.client, 100, 50), kRed);
    // The window's procedure holds a reference to the local received, so the window must go before
    // the test body ends.
    platform::destroyWindow(windows.frame);
}

TEST_F(ChartRepaint, AResizeAnInvalidateAndShowingAgainEachRepaintOnce) {
    platform::setClientSize(frame_, 400, 300);
    test::runUntilIdle();
    EXPECT_EQ(taken(), kRepaint) << "resize";
    platform::invalidate(frame_);
    test::runUntilIdle();
    EXPECT_EQ(taken(), kRepaint) << "invalidate";
    test::hideFrame(frame_);
    platform::showWindow(frame_);
    test::runUntilIdle();
    EXPECT_EQ(taken(), kRepaint) << "shown again";
    EXPECT_EQ(whiteAtGrid_, (std::vector<bool>{true, true, true}));
}

TEST_F(ChartRepaint, TwoInvalidatesBeforeTheLoopRunsGiveOneRepaint) {
    platform::invalidate(frame_);
    // Frame and client share one pending repaint, so invalidating both still gives a single
    // sequence.
    platform::invalidate(client_);
    test::runUntilIdle();
    EXPECT_EQ(taken(), kRepaint);
}

TEST_F(ChartRepaint, TheRepaintQueuesBehindTheMessagesPostedBeforeIt) {
    for (int k = 0; k < 3; ++k) {
        platform::post(frame_, msgDrawChart);
    }
    platform::invalidate(frame_);
    test::runUntilIdle();
    Messages expected = {msgDrawChart, msgDrawChart, msgDrawChart};
    // The repaint's own msgDrawChart comes last and does not merge with the three posted earlier.
    expected.insert(expected.end(), kRepaint.begin(), kRepaint.end());
    EXPECT_EQ(taken(), expected);
}

TEST_F(ChartRepaint, ShowingThePictureAloneDrawsNothing) {
    // A Qt paint event, as when the window is uncovered, only shows the image.
    (void)test::shownPixel(client_, 0, 0);
    test::runUntilIdle();
    EXPECT_TRUE(taken().empty());
}

TEST_F(ChartRepaint, ACloseRequestLeavesTheChartOpen) {
    test::closeFrame(frame_);
    test::runUntilIdle();
    EXPECT_TRUE(taken().empty());
    // A successful post shows that the window still exists after the close request.
    EXPECT_TRUE(platform::post(frame_, msgDrawGrid)) << "the chart and the loop go on";
    test::runUntilIdle();
    EXPECT_EQ(taken(), Messages{msgDrawGrid});
}

}  // namespace
}  // namespace quarvel::chart::testing
