// What the procedures of the parameter dialogs share: the switch of a dialog
// that fills its fields when it opens and reads them on Ok, and the boxes an
// Ok shows while the dialog stays open.
#pragma once

#include <initializer_list>
#include <string_view>

#include "dialogs/message_boxes.h"
#include "engine/status.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "resources/ids.h"

namespace quarvel::dialogs {

// WM_INITDLG calls fill(), a WM_COMMAND from the button `okId` calls
// confirm(); every other command (Cancel, Help, Escape and the frame's
// close: closed, nothing read) and every other message goes to the default
// dialog procedure.
template <typename Fill, typename Confirm>
long okDialogProc(platform::Window dialog, unsigned msg, long p1, long p2, int okId, Fill&& fill, Confirm&& confirm) {
    switch (msg) {
        case platform::WM_INITDLG:
            fill();
            return 0;
        case platform::WM_COMMAND:
            if ((p1 & 0xFFFF) == okId) {
                confirm();
                return 0;
            }
            return platform::defaultDialogProc(dialog, msg, p1, p2);
        default:
            return platform::defaultDialogProc(dialog, msg, p1, p2);
    }
}

// The box of a refusal, owned by the dialog, which stays open with what was
// typed.
inline void showRefusal(platform::Window dialog, int languageOffset, resources::MessageId id,
                        std::initializer_list<std::string_view> args = {}) {
    showBox(dialog, refusalBox(id, languageOffset, args), languageOffset);
}

// The refusal's box, then the focus back in the field concerned.
inline void refuseField(platform::Window dialog, int languageOffset, int itemId, resources::MessageId id,
                        std::initializer_list<std::string_view> args = {}) {
    showRefusal(dialog, languageOffset, id, args);
    platform::setDialogItemFocus(dialog, itemId);
}

// The box of a failure of the core (not one of the training data file's),
// owned by the dialog.
inline void showFailure(platform::Window dialog, int languageOffset, const Error& error) {
    showBox(dialog, errorBox(error, languageOffset, false), languageOffset);
}

}  // namespace quarvel::dialogs
