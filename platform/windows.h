// Frames with a client, their menu bar and accelerators, repaints, and the
// string tables. Everything here runs on the main thread, except invalidate()
// and loadString(), which any thread may call.
#pragma once

#include "platform/messages.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// In pels, origin bottom left, y upward; right and top are outside it.
struct Rect {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    int width() const { return right - left; }
    int height() const { return top - bottom; }
    bool operator==(const Rect&) const = default;
};

// Menu texts: "~" marks the mnemonic letter, a tab separates the accelerator
// text shown at the right ("~Exit\tF3").
struct MenuItem {
    int id = 0;
    std::string text;
    bool disabled = false;
};

struct PullDown {
    int id = 0;
    std::string text;
    std::vector<MenuItem> items;
};

// A key (in the usual spelling, "F3") that posts WM_COMMAND with `command`
// and CMDSRC_ACCELERATOR while the frame is the active window.
struct Accelerator {
    std::string key;
    int command = 0;
};

// Pixels 0xAARRGGBB, row after row from the top.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct FrameTemplate {
    std::string title;
    int clientWidth = 640;  // the client area's size in pels
    int clientHeight = 480;
    std::vector<PullDown> menu;  // empty: no menu bar
    std::vector<Accelerator> accelerators;
    Icon icon;             // empty: none
    bool closable = true;  // false: no close button, the user cannot close it
};

struct FrameWindows {
    Window frame = 0;
    Window client = 0;
};

// Makes and shows a frame with a client whose procedure is clientProc.
// The client receives WM_CREATE before this returns, and a repaint follows.
// The frame has no procedure: every message addressed to it (posted, sent,
// menu commands, accelerators, WM_CLOSE) reaches clientProc with the client's
// handle. A menu item posts WM_COMMAND (id, CMDSRC_MENU) to the frame; a
// pull-down about to open sends WM_INITMENU (its id) to the client.
FrameWindows createFrame(const FrameTemplate& frameTemplate, WindowProc clientProc);

// The frame of a client; 0 for any other window.
Window frameOf(Window client);

// The window's own rectangle, {0, 0, width, height}: for a frame the whole
// frame with its menu bar, for a client its client area.
Rect windowRect(Window window);

// Resizes a frame (given it or its client) so that the client area is
// width x height. The client is erased to white and repainted.
void setClientSize(Window window, int width, int height);

// Asks for a repaint of the window (a frame: its client) from any thread. The
// request is posted to the owner's queue at once, in order with the messages
// posted there; when it comes up, WM_ERASEBACKGROUND is sent (a nonzero result
// fills the client white), then WM_PAINT. At most one request waits per
// window: invalidations before its repaint give that one repaint. The platform
// asks for one itself when the client is first shown, shown again after being
// hidden or minimised, and resized; never for what the screen only needs to
// show again (uncovered parts show the backing image).
void invalidate(Window window);

// Places a frame (given it or its client) on the screen: its outer top-left
// corner `left` pels from the screen's left edge and `top` pels below its top
// edge. Screen positions count from the top, unlike drawing: a frame is
// placed by its top edge whatever its height.
void placeFrame(Window window, int left, int top);

// Shows the frame (given it or its client) without making it the active
// window.
void showWindow(Window window);

// Makes the window's frame the active window and gives it the keyboard.
void setFocus(Window window);

// Set the text or enable/disable the menu item (or menu bar entry) with this
// id, searching every pull-down of the frame. Unknown ids are ignored.
void setMenuItemText(Window frame, int itemId, std::string_view text);
void setMenuItemEnabled(Window frame, int itemId, bool enabled);

// String tables: texts (UTF-8) by id, added at start-up; a later entry with
// the same id replaces the earlier.
struct StringEntry {
    int id = 0;
    const char* text = "";
};
void addStrings(std::span<const StringEntry> entries);

// The string with this id as a buffer of bufferSize characters would receive
// it: at most bufferSize - 1 characters (characters, not bytes: "Über" in a
// buffer of 4 gives "Übe"). Empty for an unknown id or a size below 2.
std::string loadString(int id, int bufferSize);

// The first `count` characters of a UTF-8 text (all of it when shorter).
std::string firstCharacters(std::string_view utf8, std::size_t count);

}  // namespace quarvel::platform
