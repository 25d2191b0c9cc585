// What the platform's own .cpp files share. Nothing outside platform/
// includes this, and it names Qt classes only by declaration.
#pragma once

#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/windows.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QImage;
class QWidget;

namespace quarvel::platform::detail {

struct Queue;

enum class Kind { Object, Frame, Client, Dialog };

struct WindowRecord {
    Kind kind = Kind::Object;
    std::shared_ptr<Queue> queue;   // of the owning thread; set by addWindow
    WindowProc proc;                // frames have none
    Window frame = 0;               // a client's frame
    Window client = 0;              // a frame's client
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
bool seamsEnabled();

// Posted by invalidate(); never reaches a procedure.
inline constexpr unsigned kRepaintMessage = 0xFFFF0001u;
void repaintNow(Window client);  // windows.cpp

// A client's backing image and the texts drawn into it (main thread only).
struct Surface {
    QImage* image = nullptr;
    QWidget* widget = nullptr;
    std::vector<test::DrawnText> texts;
};
Surface* surfaceOf(Window window);                                   // a client, or a frame's client; else nullptr
void fillSurface(Surface& surface, const Rect& area, unsigned rgb);  // drawing.cpp; forgets the texts there

// DejaVu Sans Mono, 12 pels, no smoothing: for drawing and dialogs alike.
QFont defaultFont();

// Menu and button texts: our "~x" is Qt's "&x", and a plain "&" is "&&".
std::string toQtMnemonics(std::string_view text);
std::string fromQtMnemonics(std::string_view text);

// Forget the seams' answers and records, and the string tables (for reset()).
void resetDialogSeams();
void resetStrings();

}  // namespace quarvel::platform::detail
