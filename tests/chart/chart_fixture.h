// A chart window on an AppState of the test's own, with a recording
// procedure in front of chartWindowProc that keeps the messages in order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "chart/chart_window.h"
#include "engine/app_state.h"
#include "platform/drawing.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "resources/program_messages.h"
#include "resources/resources.h"
#include "tests/platform/platform_fixture.h"

namespace quarvel::chart::testing {

using platform::Color;
using platform::kDarkBlue;
using platform::kRed;
using platform::kWhite;
using platform::Point;
using platform::Window;
namespace test = platform::test;

class ChartTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::addStrings(resources::strings());
        open(480, 520);
    }

    void TearDown() override {
        platform::destroyWindow(frame_);
        PlatformTest::TearDown();
    }

    // A new chart window with this client size; the first repaint is done
    // and forgotten.
    void open(int width, int height) {
        if (frame_ != 0) {
            platform::destroyWindow(frame_);
        }
        platform::FrameTemplate frameTemplate;
        frameTemplate.title = resources::kChartTitle;
        frameTemplate.clientWidth = width;
        frameTemplate.clientHeight = height;
        frameTemplate.closable = false;
        const auto windows = platform::createFrame(frameTemplate, [this](Window w, unsigned msg, long p1, long p2) {
            received_.push_back(msg);
            if (onReceive) {
                onReceive(msg);
            }
            return chartWindowProc(state, w, msg, p1, p2);
        });
        frame_ = windows.frame;
        client_ = windows.client;
        test::runUntilIdle();
        received_.clear();
    }

    // Handles one drawing message now, as the queue would.
    void draw(unsigned msg) { platform::send(frame_, msg); }

public:
    Color pixel(int x, int y) const { return test::pixel(client_, x, y); }
    std::vector<test::DrawnText> texts() const { return test::drawnTexts(client_); }

    std::vector<unsigned> taken() {
        std::vector<unsigned> out;
        out.swap(received_);
        return out;
    }

protected:
    AppState state;
    std::function<void(unsigned msg)> onReceive;
    Window frame_ = 0;
    Window client_ = 0;

private:
    std::vector<unsigned> received_;
};

}  // namespace quarvel::chart::testing
