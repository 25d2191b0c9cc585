// Windows known by handle, one message queue per thread, and post and send
// between them.
//
// Every window belongs to the thread that created it and its procedure runs
// only there. The main thread's queue is the desktop's event loop, so its
// windows keep receiving messages while a modal dialog or box is open. Any
// other thread that owns windows (a worker's object window) makes its own
// MessageQueue and runs runMessageLoop().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quarvel::platform {

// A frame, its client, a dialog or an object window; 0 is no window. Handles
// are never reused: a handle kept after its window is gone makes post return
// false and send return 0, nothing worse.
using Window = std::uint32_t;

// A window or dialog procedure: switches on msg and returns the result.
using WindowProc = std::function<long(Window window, unsigned msg, long p1, long p2)>;

// System messages. The program's own messages may use any other number below
// 0xFFFF0000 (that range is the platform's own).
inline constexpr unsigned WM_CREATE = 0x0001;           // sent once the window exists
inline constexpr unsigned WM_DESTROY = 0x0002;          // sent just before it goes
inline constexpr unsigned WM_COMMAND = 0x0020;          // p1: command or button id; p2: CMDSRC_*
inline constexpr unsigned WM_PAINT = 0x0023;            // sent in a repaint, after WM_ERASEBACKGROUND
inline constexpr unsigned WM_CLOSE = 0x0029;            // the user closes a frame; defaultProc posts WM_QUIT
inline constexpr unsigned WM_QUIT = 0x002A;             // posted: ends the loop of the queue that takes it
inline constexpr unsigned WM_INITMENU = 0x0033;         // sent to a frame's client as a pull-down opens; p1: its id
inline constexpr unsigned WM_INITDLG = 0x003B;          // sent to a dialog before it shows
inline constexpr unsigned WM_ERASEBACKGROUND = 0x004F;  // sent first in a repaint; nonzero: erase the client to white

// Where a WM_COMMAND came from (its p2).
inline constexpr long CMDSRC_PUSHBUTTON = 1;
inline constexpr long CMDSRC_MENU = 2;
inline constexpr long CMDSRC_ACCELERATOR = 3;
inline constexpr long CMDSRC_OTHER = 0;

// Why the desktop cannot start: none of QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY is set. Ask before making the Application, which would
// otherwise abort the process. Nothing when a display is there.
std::optional<std::string> missingDisplay();

// The window system, made once on the main thread before any window. Starts
// Qt, sets the C library's numeric locale back to "C" (Qt sets the user's, and
// a German one would format 0.5 as "0,500000" and read "0.5" as 0), and makes
// the calling thread's queue the main queue. Its end begins the shutdown and
// destroys the windows that are left.
class Application {
public:
    Application(int& argc, char** argv);  // argc and argv must outlive the object
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The calling thread's message queue, for threads other than the main thread.
// When it goes, its windows go with it and sends to them return 0.
class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;
};

// A window with no picture, on the calling thread's queue (0 if the thread has
// none). Sends WM_CREATE before it returns.
Window createObjectWindow(WindowProc proc);

// Sends WM_DESTROY and removes the window; a frame takes its client with it.
// Call it on the thread that owns the window.
void destroyWindow(Window window);

// Queues the message for the window's thread and returns at once; messages to
// one queue arrive in the order they were posted, from whatever thread.
// False when the window does not exist, its loop has ended or shutdown began.
bool post(Window window, unsigned msg, long p1 = 0, long p2 = 0);

// Runs the window's procedure and returns its result. On the owning thread the
// procedure runs at once; from another thread the call waits until the owner
// has run it (serving sends to its own windows meanwhile, so two threads that
// send to each other do not lock up). Returns 0 at once when the window does
// not exist, its queue's loop has ended or shutdown began, and a waiting send
// returns 0 when either happens while it waits.
long send(Window window, unsigned msg, long p1 = 0, long p2 = 0);

// What a procedure returns for messages it does not handle: WM_CLOSE posts
// WM_QUIT to the window; everything else gives 0.
long defaultProc(Window window, unsigned msg, long p1, long p2);

// Serves the calling thread's queue until it takes WM_QUIT (or shutdown
// begins). Afterwards the queue accepts nothing more: posts fail, sends give 0.
void runMessageLoop();

// Closes every queue: loops end, waiting sends return 0, later posts fail and
// later sends return 0. For the end of the program, before joining workers.
void beginShutdown();

}  // namespace quarvel::platform
