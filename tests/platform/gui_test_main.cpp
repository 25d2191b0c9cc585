// main() for test programs that open windows: headless unless the caller
// chose a platform, the window system up before the first test, and the
// boxes' seams on, so that an unanswered box fails a test instead of waiting.
#include "platform/messages.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Also for test discovery, which runs the program outside CTest's
    // environment.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    quarvel::platform::Application application(argc, argv);
    quarvel::platform::test::enable();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
