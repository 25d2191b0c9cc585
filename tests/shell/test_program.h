// The desktop program started headless as main() starts it, up to its
// message loop: the test then serves the main queue itself (or runs the loop)
// and reads what happened from the recorded trace.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/testing.h"
#include "shell/shell.h"

namespace quarvel::platform::test {

inline void PrintTo(const DrawnText& t, std::ostream* out) {
    *out << "{" << t.x << ", " << t.y << ", \"" << t.text << "\", rgb " << int(t.color.red) << "/" << int(t.color.green)
         << "/" << int(t.color.blue) << "}";
}

}  // namespace quarvel::platform::test

namespace quarvel::shell::testing {

// One traced event with the thread it happened on.
struct Traced {
    TraceEvent event;
    bool onMainThread = false;
    int nice = 0;  // the thread's nice value at that moment
};

class TestProgram {
public:
    // args: the command-line arguments after the program's name.
    explicit TestProgram(const std::vector<std::string>& args = {});
    // Ends the program as after its message loop (unless end() ran), then
    // leaves a clean main thread for the next one.
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    Shell& shell() { return *shell_; }
    AppState& state() { return shell_->state; }
    bool started() const { return started_; }

    // What follows the message loop: stop a worker, close the queues, join,
    // destroy the main window.
    void end();

    // Serves the main queue until the main window has handled the worker's
    // msgWorkerDone, one more than at the last wait (false after a minute),
    // then until nothing is left.
    bool waitForWorkerDone();

    std::vector<Traced> trace() const;
    // The trace as lines such as "worker: post msgWorkerRun -> trainWorker",
    // leaving out the repaint messages and the chart samples.
    std::vector<std::string> handOffs() const;
    // The dialogs and boxes the shell opened and closed, in order: "open 1504
    // @ mainFrame", "close 1504", "open box @ mainClient" for a file or
    // message box, "close box".
    std::vector<std::string> boxes() const;
    // How often the event happened, on any thread.
    int count(TraceKind kind, unsigned msg) const;

    std::string windowName(Window window) const;

private:
    std::unique_ptr<Shell> shell_;
    mutable std::mutex mutex_;
    std::vector<Traced> trace_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    bool started_ = false;
    bool ended_ = false;
    int doneSeen_ = 0;
};

std::string messageName(unsigned msg);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(platform::test::platformName(), "offscreen"); }
};

}  // namespace quarvel::shell::testing
