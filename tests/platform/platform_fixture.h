// Every platform test starts from a clean main thread and leaves one behind.
#pragma once

#include "platform/messages.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::platform::testing {

struct Received {
    Window window = 0;
    unsigned msg = 0;
    long p1 = 0;
    long p2 = 0;
    bool operator==(const Received&) const = default;
};

inline void PrintTo(const Received& r, std::ostream* out) {
    *out << "{window " << r.window << ", msg " << r.msg << ", " << r.p1 << ", " << r.p2 << "}";
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(test::platformName(), "offscreen"); }
    void TearDown() override {
        test::runUntilIdle();
        test::reset();
    }
};

}  // namespace quarvel::platform::testing
