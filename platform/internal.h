// What the platform's own .cpp files share, and what the tests' library
// (platform/testing/) reaches through. Nothing else includes this, and it
// names Qt classes only by declaration.
#pragma once

#include "platform/messages.h"
#include "platform/observer.h"
#include "platform/windows.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QAction;
class QFont;
class QImage;
class QMainWindow;
class QMenu;
class QString;
class QWidget;

namespace quarvel::platform::detail {

struct Message {
    Window window = 0;
    unsigned msg = 0;
    long p1 = 0;
    long p2 = 0;
};

struct Queue;

struct SentItem {
    Message message;
    std::shared_ptr<Queue> replyTo;  // the sender waits on this queue's condition
    long result = 0;
    bool done = false;  // guarded by replyTo->mutex
};

struct Queue {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Message> posted;
    std::deque<std::shared_ptr<SentItem>> sent;  // served before posted messages
    bool closed = false;
    bool isMain = false;
    std::thread::id owner = std::this_thread::get_id();
};

// Gives the waiting sender its result.
void complete(SentItem& item, long result);

// The main thread's queue (empty before the Application and after it).
std::shared_ptr<Queue> mainQueue();

// Destroys the object windows and frames that belong to the queue.
void destroyWindowsOf(const std::shared_ptr<Queue>& queue);

// Set by beginShutdown(); posts and sends fail while it is set.
extern std::atomic<bool> gShutdown;
// How many sends wait for their target thread.
extern std::atomic<int> gWaitingSends;

enum class Kind { Object, Frame, Client, Dialog };

struct WindowRecord {
    Kind kind = Kind::Object;
    std::shared_ptr<Queue> queue;   // of the owning thread; set by addWindow
    WindowProc proc;                // frames have none
    Window frame = 0;               // a client's frame
    Window client = 0;              // a frame's client
    Window owner = 0;               // a dialog's or box's owner, as given
    QWidget* widget = nullptr;      // main thread only
    std::function<void()> release;  // frees the widgets; main thread
    std::atomic<bool> repaintPending{false};
};

// Registers the window on the calling thread's queue and returns its handle;
// 0 when the thread has no queue. Fill the record before: other threads may
// look at it at once.
Window addWindow(std::shared_ptr<WindowRecord> record);
void removeWindow(Window window);
std::shared_ptr<WindowRecord> findWindow(Window window);

// Runs the window's procedure on this thread; a frame's messages go to its
// client, and kRepaintMessage to the platform's repaint.
long deliver(Window window, unsigned msg, long p1, long p2);

bool onMainThread();

// Posted by invalidate(); never reaches a procedure.
inline constexpr unsigned kRepaintMessage = 0xFFFF0001u;
void repaintNow(Window client);  // windows.cpp

// A client's backing image (main thread only).
struct Surface {
    Window client = 0;
    QImage* image = nullptr;
    QWidget* widget = nullptr;
};
Surface* surfaceOf(Window window);                                   // a client, or a frame's client; else nullptr
void fillSurface(Surface& surface, const Rect& area, unsigned rgb);  // drawing.cpp

// A frame's widgets and its menu, in template order (main thread only).
struct MenuEntry {
    int pullDown = 0;  // 0: an entry of the menu bar itself
    int id = 0;
    QAction* action = nullptr;
};
struct FrameState {
    QMainWindow* widget = nullptr;
    QWidget* client = nullptr;
    Window clientHandle = 0;
    std::vector<MenuEntry> entries;
    std::map<int, QMenu*> pullDowns;
};
FrameState* frameState(Window frameOrClient);

// An open dialog built from a template (main thread only).
struct DialogState {
    QWidget* widget = nullptr;  // the QDialog
    int templateId = 0;
    std::vector<std::pair<int, QWidget*>> items;  // template order
    bool focusSet = false;                        // the procedure chose the first focus
    bool dismissed = false;
    int result = 0;
};
DialogState* dialogState(Window dialog);
QWidget* dialogItem(Window dialog, int itemId);
std::string itemText(QWidget* widget);  // as dialogItemText gives it

// The string tables; any thread, under the mutex.
struct Strings {
    std::mutex mutex;
    std::map<int, std::string> texts;
};
Strings& strings();

// UTF-8 text as Qt's string.
QString qs(std::string_view utf8);

// DejaVu Sans Mono, 12 pels, no smoothing: for drawing and dialogs alike.
QFont defaultFont();

// Menu and button texts: our "~x" is Qt's "&x", and a plain "&" is "&&".
std::string toQtMnemonics(std::string_view text);
std::string fromQtMnemonics(std::string_view text);

}  // namespace quarvel::platform::detail
