/*
 * Starts the shell on the constructing thread, with a trace hook that appends each event to a list
 * guarded by a mutex. The hook is the list's only writer. The readers copy or count it under the
 * same lock, so a test may call them while a worker is still running. Text lines for comparison
 * are built from such a copy, with window handles turned into names through the shell's current
 * fields.
 */
#include "tests/shell/test_program.h"

#include <sys/resource.h>
#include <unistd.h>

#include "platform/windows.h"
#include "resources/program_messages.h"
#include "shell/startup.h"
#include "shell/workers.h"

namespace quarvel::shell::testing {

TestProgram::TestProgram(const std::vector<std::string>& args) : shell_(std::make_unique<Shell>()) {
    // Installed before the start-up calls below, so that their events are recorded too. It runs on
    // whichever thread raises the event, and the lock is held only for the append.
    shell_->trace = [this](const TraceEvent& event) {
        const bool onMain = std::this_thread::get_id() == mainThread_;
        // On Linux, PRIO_PROCESS with a thread id reads the nice value of that one thread, so a
        // worker's lowered priority shows up here.
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        std::lock_guard lock(mutex_);
        trace_.push_back({event, onMain, nice});
    };
    // Holds pointers into the strings of args, not copies, so args must outlive their use.
    std::vector<const char*> argv{"quarvel"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    // The closing null is not counted: with args {"D"} the vector has three entries and the count
    // passed is 2.
    setInitialState(*shell_, int(argv.size() - 1), argv.data());
    addStringTables();
    started_ = createWindows(*shell_);
}

TestProgram::~TestProgram() {
    // Ending comes first, then whatever is still queued is served, and only then is the test
    // platform reset.
    end();
    platform::test::runUntilIdle();
    platform::test::reset();
}

void TestProgram::end() {
    if (!ended_) {
        // Set before the call, so the destructor does nothing more when a test has already ended
        // the program.
        ended_ = true;
        endProgram(*shell_);
    }
}

bool TestProgram::waitForWorkerDone() {
    // The trace only grows, so the last count serves as a baseline: after one finished worker it
    // is 1, and the next wait needs a count of 2. A message that arrived before this call but
    // after the last wait counts as well.
    const int seen = doneSeen_;
    const bool done = platform::test::runUntil(
        [&] { return count(TraceKind::Receive, resources::msgWorkerDone) > seen && !isWorkerRunning(*shell_); });
    doneSeen_ = count(TraceKind::Receive, resources::msgWorkerDone);
    platform::test::runUntilIdle();
    return done;
}

std::vector<Traced> TestProgram::trace() const {
    std::lock_guard lock(mutex_);
    return trace_;
}

int TestProgram::count(TraceKind kind, unsigned msg) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Traced& t : trace_) {
        n += t.event.kind == kind && t.event.msg == msg;
    }
    return n;
}

std::string TestProgram::windowName(Window window) const {
    const Shell& s = *shell_;
    // Comes before the handle comparisons, so 0 gives "none" even if a shell field is 0 as well.
    if (window == 0) {
        return "none";
    }
    if (window == s.mainFrame) {
        return "mainFrame";
    }
    if (window == s.mainClient) {
        return "mainClient";
    }
    // The chart's frame and the windows inside it share one name, whereas the main frame and its
    // client are kept apart.
    if (window == s.chartFrame || platform::frameOf(window) == s.chartFrame) {
        return "chart";
    }
    if (window == s.trainWorker) {
        return "trainWorker";
    }
    if (window == s.loopWorker) {
        return "loopWorker";
    }
    // Events keep only the handle, so a window that the shell's fields no longer hold comes out as
    // a number.
    return "window " + std::to_string(window);
}

std::vector<std::string> TestProgram::handOffs() const {
    std::vector<std::string> lines;
    for (const Traced& t : trace()) {
        const TraceEvent& e = t.event;
        // The filter looks at the message whatever the event's kind, so posting and receiving a
        // chart sample are both dropped. Invalidate events that carry none of these messages
        // remain as "repaint" lines.
        const bool paints =
            e.msg == resources::msgPaintStatus || e.msg == platform::WM_PAINT || e.msg == platform::WM_ERASEBACKGROUND;
        const bool chartSample = e.msg == resources::msgDrawChart;
        const bool box = e.kind == TraceKind::BoxOpens || e.kind == TraceKind::BoxCloses;
        if (paints || chartSample || box) {
            continue;
        }
        std::string line = t.onMainThread ? "main: " : "worker: ";
        switch (e.kind) {
            case TraceKind::Post:
                line += "post " + messageName(e.msg) + " -> " + windowName(e.window);
                break;
            case TraceKind::Send:
                line += "send " + messageName(e.msg) + " -> " + windowName(e.window);
                break;
            case TraceKind::Receive:
                line += messageName(e.msg) + " @ " + windowName(e.window);
                break;
            case TraceKind::Invalidate:
                line += "repaint " + windowName(e.window);
                break;
            case TraceKind::WorkBegin:
                line += "work begins";
                break;
            case TraceKind::WorkEnd:
                line += "work ends";
                break;
            // Never reached, because the filter above skips box events; boxes() lists them.
            case TraceKind::BoxOpens:
            case TraceKind::BoxCloses:
                break;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TestProgram::boxes() const {
    std::vector<std::string> lines;
    for (const Traced& t : trace()) {
        const TraceEvent& e = t.event;
        // For a box event the message field holds the dialog's id, so 1504 gives "open 1504"; 0
        // means there is no id.
        const std::string what = e.msg == 0 ? std::string("box") : std::to_string(e.msg);
        if (e.kind == TraceKind::BoxOpens) {
            lines.push_back("open " + what + " @ " + windowName(e.window));
        } else if (e.kind == TraceKind::BoxCloses) {
            lines.push_back("close " + what);
        }
    }
    return lines;
}

// Names are spelled as in the source, so expected lines can be written with the constants' names.
// A message without a case here appears as its decimal number.
std::string messageName(unsigned msg) {
    switch (msg) {
        case platform::WM_CREATE:
            return "WM_CREATE";
        case platform::WM_DESTROY:
            return "WM_DESTROY";
        case platform::WM_COMMAND:
            return "WM_COMMAND";
        case platform::WM_PAINT:
            return "WM_PAINT";
        case platform::WM_CLOSE:
            return "WM_CLOSE";
        case platform::WM_QUIT:
            return "WM_QUIT";
        case platform::WM_INITMENU:
            return "WM_INITMENU";
        case platform::WM_ERASEBACKGROUND:
            return "WM_ERASEBACKGROUND";
        case resources::msgLearnParams:
            return "resources::msgLearnParams";
        case resources::msgLayerSizes:
            return "resources::msgLayerSizes";
        case resources::msgWorkerDone:
            return "resources::msgWorkerDone";
        case resources::msgPaintStatus:
            return "resources::msgPaintStatus";
        case resources::msgWorkerGo:
            return "resources::msgWorkerGo";
        case resources::msgDrawChart:
            return "resources::msgDrawChart";
        case resources::msgWorkerRun:
            return "resources::msgWorkerRun";
        case resources::msgDrawGrid:
            return "resources::msgDrawGrid";
        case resources::msgTrainWorkerReady:
            return "resources::msgTrainWorkerReady";
        case resources::msgLoopWorkerReady:
            return "resources::msgLoopWorkerReady";
        case resources::msgVirtualStepDone:
            return "resources::msgVirtualStepDone";
        case resources::msgSettingsChanged:
            return "resources::msgSettingsChanged";
        default:
            return std::to_string(msg);
    }
}

}  // namespace quarvel::shell::testing
