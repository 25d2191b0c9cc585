// How long a test waits for another thread: at most 10 s, so that a broken
// test fails with a message that says what it waited for, instead of at
// CTest's timeout with nothing said.
#pragma once

#include <chrono>
#include <thread>

namespace quarvel::test {

inline constexpr std::chrono::seconds kWaitLimit{10};

// Calls `step` (by default a yield) until `done()` holds; false when it still
// does not after kWaitLimit.
template <class Done, class Step>
bool waitUntil(Done done, Step step) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        step();
    }
    return true;
}

template <class Done>
bool waitUntil(Done done) {
    return waitUntil(done, [] { std::this_thread::yield(); });
}

}  // namespace quarvel::test
