// Modal dialogs built from templates, message boxes and the file selection
// box. All of it runs on the main thread. While a dialog or box is open the
// main queue is still served, so posted messages and worker sends go on.
#pragma once

#include "platform/messages.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

enum class ItemKind { Static, Entry, Button };

// One field, in dialog units with the origin at the dialog's bottom left
// (a unit is a quarter of a character's width, an eighth of its height:
// 7/4 pel either way). A button's "~" marks its mnemonic.
struct DialogItem {
    ItemKind kind = ItemKind::Static;
    int id = 0;
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The dialog opens where its template places it; the tab order is the items'
// order.
// No button is the default one: Return presses nothing, Space presses the
// button that has the focus, Escape and the frame's close act as Cancel.
struct DialogTemplate {
    int id = 0;
    std::string title;
    // The frame's place on the desktop, from the desktop's bottom left, y
    // upward (dialog units).
    int x = 0;
    int y = 0;
    int width = 0;  // dialog units
    int height = 0;
    std::vector<DialogItem> items;
};

inline constexpr int DID_OK = 1;
inline constexpr int DID_CANCEL = 2;
inline constexpr int kDefaultTextLimit = 32;  // characters an entry field holds until set otherwise

// Opens the dialog modally and returns the result given to dismissDialog.
// When it has gone, its owner's window is active again (as after a message
// box or the file box), so that the keyboard goes on where it was.
// The procedure receives WM_INITDLG before the dialog shows (the focus then
// goes to the first entry field in template order, unless the procedure gave
// it to a field with setDialogItemFocus), WM_COMMAND (button id, CMDSRC_PUSHBUTTON)
// for a pressed button, and WM_COMMAND (DID_CANCEL, CMDSRC_OTHER) for Escape
// or the close button. Pass defaultDialogProc for what it does not handle.
int dialogBox(Window owner, const DialogTemplate& dialogTemplate, WindowProc dialogProc);

// Closes the dialog; dialogBox returns `result`. Also allowed in WM_INITDLG.
void dismissDialog(Window dialog, int result);

// WM_COMMAND closes the dialog with the command's id as result; every other
// message goes to defaultProc.
long defaultDialogProc(Window dialog, unsigned msg, long p1, long p2);

// The whole text of a field (UTF-8); empty for an unknown id.
std::string dialogItemText(Window dialog, int itemId);

// Sets a field's text; an entry field keeps only as many characters as its
// limit allows.
void setDialogItemText(Window dialog, int itemId, std::string_view text);

// How many characters an entry field holds, for typing and set texts alike.
void setTextLimit(Window dialog, int itemId, int limit);

// Gives the field (an entry or a button) the keyboard focus; in WM_INITDLG it
// chooses where the focus starts.
void setDialogItemFocus(Window dialog, int itemId);

// Message box styles (one of the buttons, one of the icons) and its answers.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_OKCANCEL = 0x0001;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_INFORMATION = 0x0030;
inline constexpr unsigned MB_WARNING = 0x0020;
inline constexpr unsigned MB_ERROR = 0x0040;
inline constexpr int MBID_OK = 1;
inline constexpr int MBID_CANCEL = 2;
inline constexpr int MBID_YES = 6;
inline constexpr int MBID_NO = 7;

// A modal message box; returns the MBID_ of the button pressed.
int messageBox(Window owner, std::string_view text, std::string_view title, unsigned style = MB_OK | MB_ERROR);

// A modal message box without an icon and with one button: "Ok", or
// "Cancel" ("Abbruch" in German). Returns MBID_OK or MBID_CANCEL, whether the
// button, Return, Escape or the frame's close ended it.
enum class BoxButton { Ok, Cancel };
int messageBox(Window owner, std::string_view text, std::string_view title, BoxButton button, bool german);

// The file selection box for opening an existing file, starting in the
// current folder. The full path chosen, or nothing on cancel.
std::optional<std::string> fileBox(Window owner, std::string_view title);

// The language of Qt's own texts (the file box, standard buttons): German
// installs Qt's German translations, English removes them. Call it after the
// Application exists and again after every change of the program's language.
// False when the German translations are not installed (the texts stay
// English).
bool setLanguage(bool german);

}  // namespace quarvel::platform
