// Seams for tests (the library quarvel_platform_testing, which only tests
// link): answer the boxes a command opens, serve the main queue, press keys
// and menu items, and read back what the windows show and what was posted.
// They work through the platform's observer (platform/observer.h), which the
// program itself never sets. Everything runs on the main thread.
#pragma once

#include "platform/dialogs.h"
#include "platform/drawing.h"
#include "platform/messages.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::platform::test {

// Sets the seams' observer: from now on a dialog or box opened with no answer
// waiting for it is cancelled at once (and recorded as unanswered), so a test
// fails instead of waiting for a user. The test main calls this after making
// the Application.
void enable();

// Back to a clean main thread between tests: ends a shutdown, destroys the
// main thread's windows, empties and reopens the main queue, forgets waiting
// answers, records, the trace and the string tables. The windows destroyed here receive
// WM_DESTROY: a test destroys the windows whose procedures use its locals.
void reset();

// Serves the main queue and the desktop's events until nothing is left to do
// (a message handled may post further ones; those are served too).
void runUntilIdle();

// Serves the main queue until done() holds. Gives up after 10 s and
// returns false, so a broken test fails rather than hangs.
bool runUntil(const std::function<bool()>& done);

// How many sends are waiting for their target thread right now.
int waitingSends();

// "offscreen" in the tests; anything else means a real display was used.
std::string platformName();

// The answer for the next dialog: once its WM_INITDLG is done, the texts are
// typed into the fields by id, in this order, then `action` runs (if any),
// then `button` is pressed (0: none; then `action` must end the dialog).
struct DialogAnswer {
    std::vector<std::pair<int, std::string>> fields;
    int button = 0;
    std::function<void(Window dialog)> action;
};
void answerNextDialog(DialogAnswer answer);
void answerNextMessageBox(int mbid);
void answerNextFileBox(std::optional<std::string> path);  // nothing: cancel

// As the user would: typing stops at the field's limit; a button press sends
// its WM_COMMAND.
void typeText(Window dialog, int itemId, std::string_view text);
void pressButton(Window dialog, int itemId);

// A key pressed and released in the dialog, as a user would: the event goes
// to the field that has the focus (Return there presses nothing, Space
// presses a focused button, Tab moves on, Escape cancels).
void pressReturn(Window dialog);
void pressEscape(Window dialog);
void pressTab(Window dialog);
void pressSpace(Window dialog);

// Closes a dialog or box as the close button of its frame would.
void closeBox(Window dialogOrBox);

// The id of the dialog's field that has the focus; 0 for none.
int focusedItem(Window dialog);
// An entry field's limit (characters); -1 for anything else. Its text is
// platform::dialogItemText.
int textLimit(Window dialog, int itemId);
// The template id a dialog was opened with, and the owner it was given (also
// for message and file boxes); 0 for an unknown window.
int dialogTemplateId(Window dialog);
Window ownerOf(Window dialogOrBox);

enum class BoxKind { Dialog, MessageBox, FileBox };

// One dialog or box that opened, in the order they opened.
struct BoxRecord {
    BoxKind kind = BoxKind::Dialog;
    Window window = 0;  // its handle while it was open
    Window owner = 0;   // as given to dialogBox, messageBox or fileBox
    int dialogId = 0;   // dialogs: the template's id
    std::string title;
    std::string text;                  // message boxes
    std::vector<std::string> buttons;  // message and file boxes: the buttons' texts as shown
    bool icon = false;                 // message boxes: an icon is shown
    std::map<int, std::string> items;  // dialogs: every field's text after WM_INITDLG
    int focus = 0;                     // dialogs: the field that had the focus when it showed
    int result = 0;                    // what dialogBox or messageBox returned
    std::string path;                  // file boxes: the path returned, empty on cancel
    bool answered = false;             // false: no answer was waiting, it was cancelled
};
std::vector<BoxRecord> takeBoxes();  // and forget them

// The frame's menu: each menu bar entry (pullDown 0) followed by its items,
// in template order, with the texts as the menu shows them ("~" for the
// mnemonic, a tab before the accelerator text).
struct MenuItemState {
    int pullDown = 0;
    int id = 0;
    std::string text;
    bool enabled = false;
    bool operator==(const MenuItemState&) const = default;
};
std::vector<MenuItemState> menuItems(Window frame);

// Opens and closes the pull-down, as a click on the menu bar would: the
// client receives WM_INITMENU with its id.
void openMenu(Window frame, int pullDownId);

// Chooses the item as the user would; false (and nothing happens) if the item
// is unknown or disabled.
bool chooseMenuItem(Window frame, int itemId);

// Presses and releases the key ("F3") in the window's frame, which becomes the
// active window first.
void pressKey(Window window, std::string_view key);

// Hides the frame, as minimising it would (showWindow shows it again).
void hideFrame(Window frame);

// Closes the frame as its close button would: WM_CLOSE reaches the client,
// unless the frame was made with closable false.
void closeFrame(Window frame);

std::string windowTitle(Window window);
// True while the window (frame, client or dialog) is the one that takes the
// keyboard.
bool isActive(Window window);
bool hasIcon(Window frame);

// Where placeFrame put the frame: its outer top-left corner from the
// screen's top left.
struct ScreenPlace {
    int left = 0;
    int top = 0;
    bool operator==(const ScreenPlace&) const = default;
};
ScreenPlace framePlace(Window frame);
// Where an open dialog stands, from the screen's bottom left in pels: the left
// edge of its frame and the bottom edge of its client.
ScreenPlace dialogPlace(Window dialog);

// What the threads posted and sent, and which boxes opened and closed, in
// order, from traceMessages(true) on (the platform's own repaint messages
// left out). takeTrace() hands it over and forgets it.
enum class TraceKind { Post, Send, BoxOpen, BoxClose };
struct TraceEntry {
    TraceKind kind = TraceKind::Post;
    Window window = 0;  // the target, or the box
    unsigned msg = 0;   // posts and sends
    long p1 = 0;        // posts and sends; a box's result at BoxClose
    long p2 = 0;
    bool onMainThread = false;
};
void traceMessages(bool on);
std::vector<TraceEntry> takeTrace();

// A text drawn into a client: where its baseline starts, the characters drawn,
// the colour. Erasing a client (or the part that holds a text's point)
// forgets the texts drawn there.
struct DrawnText {
    int x = 0;
    int y = 0;
    std::string text;
    Color color;
    bool operator==(const DrawnText&) const = default;
};
std::vector<DrawnText> drawnTexts(Window window);

// A pel of the client's backing image, or of what the window paints on the
// screen; bottom-left coordinates. Outside the client: black.
Color pixel(Window window, int x, int y);
Color shownPixel(Window window, int x, int y);

struct FontMetrics {
    int advance = 0;
    int ascent = 0;
    int descent = 0;
};
FontMetrics fontMetrics();

}  // namespace quarvel::platform::test
