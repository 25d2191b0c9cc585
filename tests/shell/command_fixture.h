// What the tests of the commands that use, move and save a network share: a
// trained network and its series written by quarvel-cli, the answers to the
// dialogs, and a gate that holds a worker at a traced event.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/testing.h"
#include "resources/ids.h"
#include "shell/menu.h"
#include "tests/cli/run_cli.h"
#include "tests/shell/test_program.h"
#include "tests/support/temp_dir.h"
#include "training/chains.h"
#include "training/training_cycles.h"

namespace quarvel::shell::testing {

namespace test = platform::test;
using quarvel::test::readFile;
using quarvel::test::runCli;
using quarvel::test::TempDir;
using namespace resources;

// A series of 12 values as 9 patterns for a network of 3 inputs and 1
// output, one a line: (v[k], v[k+1], v[k+2] | v[k+3]); and two records to
// propagate.
inline std::string seriesText() {
    std::vector<double> v;
    for (int k = 0; k < 12; ++k) {
        v.push_back(0.5 + 0.4 * std::sin(0.6 * k));
    }
    std::string text;
    for (int k = 0; k < 9; ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f\n", v[k], v[k + 1], v[k + 2], v[k + 3]);
        text += line;
    }
    return text;
}
inline constexpr const char* kRecords = "0.2 0.4 0.6\n0.3 0.5 0.7\n";

// What the CLI writes, the desktop program must write too: a trained 3-4-1
// network (the hidden size counts its bias unit) and its training data.
struct Files {
    TempDir dir;
    std::string training = dir.write("series.dat", seriesText());
    std::string records = dir.write("records.dat", kRecords);
    std::string network = dir.file("net.str");
    Files() {
        const auto run =
            runCli({"new",  "--training",   training, "--observations", "9",    "--learn-rate", "0.5", "--tolerance",
                    "0.05", "--max-cycles", "300",    "--inputs",       "3",    "--outputs",    "1",   "--hidden",
                    "4",    "--seed",       "3",      "--save",         network});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }
};

inline int invalidations(const TestProgram& program, Window window) {
    int n = 0;
    for (const Traced& t : program.trace()) {
        n += t.event.kind == TraceKind::Invalidate && t.event.window == window && t.onMainThread;
    }
    return n;
}

inline void dump(const std::vector<test::BoxRecord>& boxes) {
    for (const auto& b : boxes) {
        std::fprintf(stderr, "BOX kind %d id %d title '%s' text '%s' result %d answered %d\n", int(b.kind), b.dialogId,
                     b.title.c_str(), b.text.c_str(), b.result, int(b.answered));
    }
}

inline void answerDialog(std::vector<std::pair<int, std::string>> fields, int button) {
    test::answerNextDialog({std::move(fields), button, {}});
}

inline bool choose(TestProgram& program, int item) {
    const bool chosen = test::chooseMenuItem(program.shell().mainFrame, item);
    test::runUntilIdle();
    return chosen;
}

inline void unlockAll(Shell& shell) {
    clearMenuLocks(shell, kPropLoadItem, kSaveItem);
}

// Holds a worker on its own thread at the first traced event that `at`
// picks, until the test opens the gate.
class Gate {
public:
    using Pick = std::function<bool(const TraceEvent&)>;
    Gate(Shell& shell, Pick at) : pick_(std::move(at)) {
        const TraceHook record = shell.trace;
        const std::thread::id main = std::this_thread::get_id();
        shell.trace = [this, record, main](const TraceEvent& e) {
            record(e);
            if (std::this_thread::get_id() != main) {
                hold(e);
            }
        };
    }
    ~Gate() { open(); }
    bool reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    void hold(const TraceEvent& e) {
        std::unique_lock lock(mutex_);
        if (reached_ || !pick_(e)) {
            return;
        }
        reached_ = true;
        changed_.wait(lock, [this] { return open_; });
    }
    Pick pick_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

// The state quarvel-cli virtual trains before its loop: net.str opened and
// trained on the series with these entries.
inline void trainLikeTheCli(AppState& state, const Files& files) {
    state.files.structureFileName = files.network;
    state.files.trainingFileName = files.training;
    state.entries.observationCount = 9;
    state.learning.enteredLearnRate = 0.5f;
    state.learning.enteredTolerance = 0.05f;
    state.learning.maxCycles = 300;
    ASSERT_TRUE(prepareOpenedNetwork(state).ok());
    ASSERT_TRUE(
        runTrainingCycles(state.network, state.patterns, state.learning, state.progress, state.files.trainingFileName)
            .ok());
}

}  // namespace quarvel::shell::testing
