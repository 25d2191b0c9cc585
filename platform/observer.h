// One injection point for a watcher of the platform: the program itself never
// sets one. With an observer set, the platform tells it about posts and sends,
// every dialog and box that opens, shows and closes, and every text drawn and
// area erased; a box shown gives the observer the chance to act in it (type,
// press, close) from inside the box's own modal loop. Without one, none of
// this happens and the boxes wait for the user.
#pragma once

#include "platform/drawing.h"
#include "platform/messages.h"
#include "platform/windows.h"

#include <string_view>

namespace quarvel::platform {

class Observer {
public:
    virtual ~Observer() = default;

    // Any thread: a message is about to be posted or sent (also when the post
    // or send then fails).
    virtual void posting(Window /*window*/, unsigned /*msg*/, long /*p1*/, long /*p2*/) {}
    virtual void sending(Window /*window*/, unsigned /*msg*/, long /*p1*/, long /*p2*/) {}

    // Main thread. A dialog, message box or file box has its handle and is
    // about to open (a dialog: before its WM_INITDLG); then, unless a dialog
    // was closed in its WM_INITDLG, it shows and boxShown runs inside its own
    // loop; boxClosed follows with what dialogBox, messageBox or fileBox
    // returns (a file box: DID_OK or DID_CANCEL, and the path or "").
    virtual void boxOpening(Window /*box*/) {}
    virtual void boxShown(Window /*box*/) {}
    virtual void boxClosed(Window /*box*/, int /*result*/, std::string_view /*path*/) {}

    // Main thread: a text was drawn into the client, its first character's
    // baseline point at `baseline`; an area of the client was filled, which
    // hides the texts drawn there (`whole`: the whole client, including texts
    // whose point lies outside it).
    virtual void textDrawn(Window /*client*/, Point /*baseline*/, std::string_view /*text*/, Color /*color*/) {}
    virtual void areaErased(Window /*client*/, const Rect& /*area*/, bool /*whole*/) {}
};

// Sets the observer (nullptr: none) before the threads that post begin; it
// must outlive its use. The program never calls this.
void setObserver(Observer* observer);
Observer* observer();

}  // namespace quarvel::platform
