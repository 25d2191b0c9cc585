// The desktop program's own state: the core's AppState that the main window
// owns for the whole run, the window handles that connect the threads, the
// last menu command, the menu locks and the worker thread. None of the
// shell's members belong in the core's AppState.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "engine/app_state.h"
#include "engine/status.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "resources/ids.h"

namespace quarvel::shell {

using platform::Window;

// What a window or a worker did, for a test that follows the hand-offs
// between the threads. The program itself sets no hook.
enum class TraceKind {
    Post,        // about to post msg to window
    Send,        // about to send msg to window (and wait)
    Receive,     // window's procedure is given msg
    Invalidate,  // asks for a repaint of window
    WorkBegin,   // a worker begins its training or virtual loop
    WorkEnd,     // and has ended it
    BoxOpens,    // the shell opens a dialog (msg: its template id) or a box (msg 0), owned by window
    BoxCloses,   // and it has closed
};
struct TraceEvent {
    TraceKind kind = TraceKind::Post;
    unsigned msg = 0;
    Window window = 0;
};
// Called on the thread that acts, before the act. It must never block the
// main thread; a test may hold a worker's thread in it at a chosen event (a
// chart sample of a known cycle) and release it later.
using TraceHook = std::function<void(const TraceEvent&)>;

enum class WorkerKind { Training, VirtualLoop };

// The worker thread; at most one runs at a time.
struct WorkerSlot {
    platform::Thread thread;
    std::stop_source stop;
    WorkerKind kind = WorkerKind::Training;
    // The work's result and whether a stop request ended it: written by the
    // worker before it posts msgWorkerDone, read by the main thread after
    // joining it.
    Status status;
    bool stopped = false;
};

// Menu items 1004 to 1010 have one lock each; a lock of 0 lets the next menu
// initialisation enable its item.
inline constexpr int kFirstLockedItem = resources::kPropLoadItem;
inline constexpr int kLastLockedItem = resources::kSaveItem;
inline constexpr int kLockedItemCount = kLastLockedItem - kFirstLockedItem + 1;

struct Shell {
    AppState state;

    // Set on the main thread before any worker starts.
    Window mainFrame = 0;
    Window mainClient = 0;
    Window chartFrame = 0;
    // Each worker stores its object window here before it announces itself;
    // the handle stays after the worker has ended.
    std::atomic<Window> trainWorker{0};
    std::atomic<Window> loopWorker{0};

    std::int16_t commandState = 0;  // the code of the last menu command
    std::array<std::int16_t, kLockedItemCount> menuLocks{};
    // The hidden layer the units-per-layer dialog asks for next (0-based);
    // lives only in the New chain.
    std::int16_t layerIndex = 0;

    WorkerSlot worker;
    // When the worker last asked for a repaint of the main window to show its
    // progress (steady clock, milliseconds); only the worker uses it.
    std::int64_t lastProgressRepaint = 0;
    std::string virtualFolder;  // where the virtual loop writes its files; empty: the current folder
    TraceHook trace;
    // Called by a worker on its own thread just before its training or
    // virtual loop; unlike the trace it may block, so that a test holds the
    // worker inside its run (and releases it before the program ends). The
    // program itself sets none.
    std::function<void(WorkerKind)> workerGate;
};

}  // namespace quarvel::shell
