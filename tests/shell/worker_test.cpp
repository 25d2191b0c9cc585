// The worker threads: the hand-off between the main window and a worker as a
// trace of messages and threads, the results that follow, and the end of the
// program while a worker runs.
#include <gtest/gtest.h>

#include <latch>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/network.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "resources/dialog_templates.h"
#include "resources/program_messages.h"
#include "shell/workers.h"
#include "tests/shell/test_program.h"
#include "tests/support/series_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace quarvel::shell::testing {
namespace {

namespace test = platform::test;
using quarvel::test::readFile;
using quarvel::test::TempDir;
using Lines = std::vector<std::string>;

// The two-pattern series of the virtual-loop tests, with a cycle limit.
void prepareSeries(AppState& state) {
    quarvel::test::prepareTwoPatternSeries(state);
    state.learning.maxCycles = 10;
}

// A training that would take many seconds: tolerance 0 is never met, so it
// runs to the largest cycle limit over 500 patterns of a 20-19-1 network.
void prepareLongTraining(AppState& state) {
    ASSERT_TRUE(allocateNetwork({21, 20, 1}, state.network).ok());
    constexpr int kPatterns = 500;
    constexpr std::size_t kValues = std::size_t{kPatterns} * 21;
    ASSERT_TRUE(state.patterns.values.allocate(kValues));
    for (std::size_t k = 0; k < kValues; ++k) {
        state.patterns.values.data()[k] = float(k % 7) / 8.0f;
    }
    state.patterns.patternCount = kPatterns;
    state.patterns.width = 21;
    state.learning.learnRate = 0.0f;
    state.learning.errorTolerance = 0.0f;
    state.learning.maxCycles = 32767;
}

Lines without(Lines lines, const std::string& line) {
    std::erase(lines, line);
    return lines;
}

Lines onWorker(const Lines& lines) {
    Lines out;
    for (const std::string& l : lines) {
        if (l.starts_with("worker: ")) {
            out.push_back(l);
        }
    }
    return out;
}

// The hand-off that both kinds of worker share, around what happens inside
// the work.
Lines handOff(const std::string& worker, const std::string& ready, const Lines& work) {
    Lines lines{
        "worker: WM_CREATE @ " + worker,
        "worker: send " + ready + " -> mainClient",
        "main: " + ready + " @ mainClient",
        "main: post resources::msgWorkerGo -> " + worker,
        "worker: resources::msgWorkerGo @ " + worker,
        "worker: post resources::msgWorkerRun -> " + worker,
        "worker: resources::msgWorkerRun @ " + worker,
        "worker: work begins",
    };
    lines.insert(lines.end(), work.begin(), work.end());
    const Lines end{
        "worker: work ends",
        "worker: post WM_QUIT -> " + worker,
        "worker: post resources::msgWorkerDone -> mainFrame",
        "main: resources::msgWorkerDone @ mainClient",
        "main: repaint mainFrame",
    };
    lines.insert(lines.end(), end.begin(), end.end());
    return lines;
}

// The lines after start-up.
Lines since(const Lines& all, std::size_t start) {
    return Lines(all.begin() + long(start), all.end());
}

void answerResults() {
    test::answerNextDialog({{}, resources::kResultsOk, {}});
}

using Workers = ShellTest;

TEST_F(Workers, ATrainingRunHandsOverInOrderAndEndsWithTheResultsDialog) {
    TestProgram program;
    ASSERT_TRUE(program.started());
    Shell& shell = program.shell();
    prepareSeries(program.state());
    program.state().learning.errorTolerance = 0.0f;  // never met: 11 + 1 cycles, chart samples after 6 and 12
    program.state().learning.maxCycles = 11;
    test::runUntilIdle();
    const std::size_t start = program.handOffs().size();
    test::takeBoxes();

    const std::time_t before = std::time(nullptr);
    answerResults();
    ASSERT_TRUE(startTrainingWorker(shell));
    EXPECT_TRUE(isWorkerRunning(shell));
    EXPECT_FALSE(startLoopWorker(shell)) << "one worker at a time";
    ASSERT_TRUE(program.waitForWorkerDone());
    const std::time_t after = std::time(nullptr);
    EXPECT_FALSE(isWorkerRunning(shell));

    const Lines lines = since(program.handOffs(), start);
    const std::string destroyed = "worker: WM_DESTROY @ trainWorker";
    // The first chart sample repaints the main window to show the progress;
    // the second, a few microseconds later, is within the tenth of a second.
    EXPECT_EQ(without(lines, destroyed),
              handOff("trainWorker", "resources::msgTrainWorkerReady", {"worker: repaint mainFrame"}));
    EXPECT_EQ(onWorker(lines).back(), destroyed) << "the object window goes after resources::msgWorkerDone";

    // Each chart sample is posted from the training to the chart, which
    // takes it on the main thread (the chart's own repaint at start-up took
    // one before).
    EXPECT_EQ(program.state().progress.historyLength.load(), 2);
    int posted = 0;
    int taken = 0;
    bool working = false;
    for (const Traced& t : program.trace()) {
        if (t.event.msg == resources::msgDrawChart && working) {
            posted += t.event.kind == TraceKind::Post && !t.onMainThread && t.event.window == shell.chartFrame;
            taken +=
                t.event.kind == TraceKind::Receive && t.onMainThread && program.windowName(t.event.window) == "chart";
        }
        if (t.event.kind == TraceKind::WorkBegin) {
            working = true;
            // Priority class 1 (idle time) runs the worker at the lowest priority.
            EXPECT_EQ(t.nice, 19);
        }
    }
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(taken, 2);

    EXPECT_EQ(program.state().progress.startTimeValid.load(), 1);
    EXPECT_GE(program.state().progress.startTime.load(), std::int64_t(before));
    EXPECT_LE(program.state().progress.startTime.load(), std::int64_t(after));

    // The results dialog shows the counters after the loop; then items 1005
    // to 1010 are unlocked.
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].dialogId, resources::kResultsDialog);
    EXPECT_EQ(boxes[0].title, "Training Results");
    EXPECT_TRUE(boxes[0].answered);
    EXPECT_EQ(boxes[0].result, resources::kResultsOk);
    // The run ends as the twelfth cycle passes the limit of 11; that cycle
    // was out of tolerance, so the next one's maxError was already set to 0.
    const std::map<int, std::string> shown{
        {resources::kResultsCycles, "12"},
        {resources::kResultsMaxError, "0.000000 "},
        {resources::kResultsLearnRate, "0.000000 "},
        {resources::kResultsTolerance, "0.000000 "},
        {resources::kResultsLayers, "2"},
        {resources::kResultsLastMaxError, "0.200000 "},
        {resources::kResultsSeed, ""},
    };
    for (const auto& [id, text] : shown) {
        EXPECT_EQ(boxes[0].items.at(id), text) << "field " << id;
    }
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Workers, AWorkerHeldAtTheGateHasNotBegunItsRunUntilReleased) {
    TestProgram program;
    ASSERT_TRUE(program.started());
    Shell& shell = program.shell();
    prepareSeries(program.state());
    std::latch atGate{1};
    std::latch release{1};
    std::atomic<bool> training{false};
    shell.workerGate = [&](WorkerKind kind) {
        training = kind == WorkerKind::Training;
        atGate.count_down();
        release.wait();
    };
    answerResults();
    ASSERT_TRUE(startTrainingWorker(shell));
    ASSERT_TRUE(test::runUntil([&] { return atGate.try_wait(); }));
    test::runUntilIdle();
    EXPECT_TRUE(training);
    EXPECT_TRUE(isWorkerRunning(shell));
    EXPECT_EQ(program.count(TraceKind::WorkBegin, 0), 0);
    EXPECT_EQ(program.state().progress.cycleCount.load(), 0);
    release.count_down();
    ASSERT_TRUE(program.waitForWorkerDone());
    EXPECT_EQ(program.count(TraceKind::WorkBegin, 0), 1);
    EXPECT_GT(program.state().progress.cycleCount.load(), 0);
}

TEST_F(Workers, AVirtualLoopOfThreeStepsRepaintsBothWindowsAfterEachStep) {
    const TempDir dir;
    TestProgram program;
    Shell& shell = program.shell();
    prepareSeries(program.state());
    program.state().settings.virtualRuns = 3;
    shell.virtualFolder = dir.path().string();
    // The run number at each step's message: the step's file is written before it.
    std::vector<int> runNumbers;
    const TraceHook record = shell.trace;
    const std::thread::id mainThread = std::this_thread::get_id();
    shell.trace = [&, record, mainThread](const TraceEvent& e) {
        if (e.kind == TraceKind::Post && e.msg == resources::msgVirtualStepDone &&
            std::this_thread::get_id() != mainThread) {
            runNumbers.push_back(program.state().results.virtualRunNumber.load());
        }
        record(e);
    };
    test::runUntilIdle();
    const std::size_t start = program.handOffs().size();

    answerResults();
    ASSERT_TRUE(startLoopWorker(shell));
    ASSERT_TRUE(program.waitForWorkerDone());

    // The worker only posts; the main window repaints itself and the chart
    // (whose grid shows the new forecast) when the message arrives.
    const Lines steps(3, "worker: post resources::msgVirtualStepDone -> mainFrame");
    const Lines lines = since(program.handOffs(), start);
    EXPECT_EQ(without(onWorker(lines), "worker: WM_DESTROY @ loopWorker"),
              onWorker(handOff("loopWorker", "resources::msgLoopWorkerReady", steps)));
    EXPECT_EQ(runNumbers, (std::vector<int>{1, 2, 3}));
    // The main thread's own order; the worker's lines may fall in between.
    Lines onMain;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(onMain),
                 [](const std::string& l) { return l.starts_with("main: "); });
    for (std::size_t k = 0; k + 2 < onMain.size(); ++k) {
        if (onMain[k] == "main: resources::msgVirtualStepDone @ mainClient") {
            EXPECT_EQ(onMain[k + 1], "main: repaint mainFrame");
            EXPECT_EQ(onMain[k + 2], "main: repaint chart");
        }
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "main: resources::msgVirtualStepDone @ mainClient"), 3);
    for (const char* name : {"virt1a.erg", "virt2a.erg", "virt3a.erg"}) {
        EXPECT_NE(readFile(dir.file(name)), "<missing>") << name;
    }
    EXPECT_EQ(readFile(dir.file("virt4a.erg")), "<missing>");
    EXPECT_EQ(program.state().progress.startTimeValid.load(), 0) << "only the training worker sets the start time";

    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].dialogId, resources::kResultsDialog);
    EXPECT_EQ(boxes[0].items.at(resources::kResultsCycles), "1") << "the counters of the last step";

    // The status display shows the last virtual result file.
    const int height = platform::windowRect(shell.mainClient).height();
    const platform::test::DrawnText fileRow{200, height - 140, "virt3a.erg", platform::kDarkCyan};
    const auto texts = test::drawnTexts(shell.mainClient);
    EXPECT_NE(std::find(texts.begin(), texts.end(), fileRow), texts.end());
}

TEST_F(Workers, AVirtualLoopWithNothingToDoStillShowsTheResults) {
    struct Case {
        const char* name;
        bool network;
        std::int16_t runs;
        std::int16_t runNumber;
    };
    const Case cases[] = {
        {"RunNumberReachedRuns", true, 3, 3},
        {"RunNumberBeyondRuns", true, 3, 5},
        {"NoNetworkAtAll", false, 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program({"D"});
        if (c.network) {
            prepareSeries(program.state());
        }
        program.state().settings.virtualRuns = c.runs;
        program.state().results.virtualRunNumber = c.runNumber;
        test::runUntilIdle();
        const std::size_t start = program.handOffs().size();
        answerResults();
        ASSERT_TRUE(startLoopWorker(program.shell()));
        ASSERT_TRUE(program.waitForWorkerDone());
        EXPECT_EQ(without(since(program.handOffs(), start), "worker: WM_DESTROY @ loopWorker"),
                  handOff("loopWorker", "resources::msgLoopWorkerReady", {}));
        EXPECT_EQ(program.state().results.virtualRunNumber.load(), c.runNumber);
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "no message box: there was nothing to do";
        EXPECT_EQ(boxes[0].dialogId, 4031);
        EXPECT_EQ(boxes[0].title, "Ergebnisse");
    }
}

TEST_F(Workers, ARefusedTrainingIsReportedAndTheResultsStillFollow) {
    TestProgram program;  // no network
    answerResults();
    test::answerNextMessageBox(platform::MBID_OK);
    ASSERT_TRUE(startTrainingWorker(program.shell()));
    ASSERT_TRUE(program.waitForWorkerDone());
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, test::BoxKind::MessageBox);
    EXPECT_NE(boxes[0].text.find("no network"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].dialogId, resources::kResultsDialog);
    EXPECT_EQ(program.shell().menuLocks, (std::array<std::int16_t, 7>{0, 0, 0, 0, 0, 0, 0}));
}

// Fifty programs in a row each: no hang, no crash, no results dialog, and the
// worker ended by the stop request.
constexpr int kRepeats = 50;

TEST_F(Workers, ClosingTheMainWindowDuringATrainingRunEndsTheProgramAtOnce) {
    for (int run = 0; run < kRepeats; ++run) {
        SCOPED_TRACE(run);
        TestProgram program;
        prepareLongTraining(program.state());
        ASSERT_TRUE(startTrainingWorker(program.shell()));
        ASSERT_TRUE(test::runUntil([&] { return program.state().progress.cycleCount.load() > 0; }));
        test::closeFrame(program.shell().mainFrame);
        platform::runMessageLoop();
        program.end();
        EXPECT_FALSE(isWorkerRunning(program.shell()));
        EXPECT_LE(program.state().progress.cycleCount.load(), 32767) << "the run was cut short";
        EXPECT_EQ(program.count(TraceKind::Receive, resources::msgWorkerDone), 0);
        EXPECT_TRUE(test::takeBoxes().empty());
    }
}

TEST_F(Workers, EndingTheProgramWhileTheWorkerWaitsInItsReadyMessageReleasesIt) {
    // The main queue is not served here, so the worker's ready message waits,
    // as it does when the loop has taken WM_QUIT just before it arrived.
    for (int run = 0; run < kRepeats; ++run) {
        SCOPED_TRACE(run);
        TestProgram program;
        prepareLongTraining(program.state());
        test::runUntilIdle();
        const std::size_t start = program.handOffs().size();
        ASSERT_TRUE(startTrainingWorker(program.shell()));
        ASSERT_TRUE(quarvel::test::waitUntil([] { return test::waitingSends() > 0; },
                                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }))
            << "the worker's ready message never waited";
        ASSERT_EQ(test::waitingSends(), 1);
        program.end();
        EXPECT_EQ(onWorker(since(program.handOffs(), start)),
                  (Lines{"worker: WM_CREATE @ trainWorker", "worker: send resources::msgTrainWorkerReady -> mainClient",
                         "worker: post resources::msgWorkerDone -> mainFrame", "worker: WM_DESTROY @ trainWorker"}));
        EXPECT_EQ(program.count(TraceKind::WorkBegin, 0), 0);
        EXPECT_EQ(test::waitingSends(), 0);
    }
}

TEST_F(Workers, ClosingTheMainWindowAsAWorkerStartsEndsTheProgramWhereverTheWorkerIs) {
    for (int run = 0; run < kRepeats; ++run) {
        SCOPED_TRACE(run);
        TestProgram program;
        prepareLongTraining(program.state());
        ASSERT_TRUE(run % 2 == 0 ? startTrainingWorker(program.shell()) : startLoopWorker(program.shell()));
        test::closeFrame(program.shell().mainFrame);
        platform::runMessageLoop();
        program.end();
        EXPECT_FALSE(isWorkerRunning(program.shell()));
        EXPECT_TRUE(test::takeBoxes().empty());
    }
}

}  // namespace
}  // namespace quarvel::shell::testing
