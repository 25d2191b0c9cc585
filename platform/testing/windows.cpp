// Menus, keys, closing, titles, icons and places of the frames.
#include "platform/testing/recorder.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace quarvel::platform::test {

namespace pd = platform::detail;

std::vector<MenuItemState> menuItems(Window frame) {
    std::vector<MenuItemState> items;
    if (pd::FrameState* state = pd::frameState(frame)) {
        for (const pd::MenuEntry& entry : state->entries) {
            // The action holds Qt's mnemonic form, so the text is turned back into the "~" form of
            // the templates.
            items.push_back({entry.pullDown, entry.id, pd::fromQtMnemonics(entry.action->text().toStdString()),
                             entry.action->isEnabled()});
        }
    }
    return items;
}

void openMenu(Window frame, int pullDownId) {
    pd::FrameState* state = pd::frameState(frame);
    if (state == nullptr) {
        return;
    }
    const auto it = state->pullDowns.find(pullDownId);
    if (it == state->pullDowns.end()) {
        return;
    }
    // popup() returns without waiting for a choice, but emits aboutToShow on its way, and that
    // delivers WM_INITMENU before hide() runs.
    it->second->popup(state->widget->mapToGlobal(QPoint(0, 0)));
    it->second->hide();
}

bool chooseMenuItem(Window frame, int itemId) {
    pd::FrameState* state = pd::frameState(frame);
    if (state == nullptr) {
        return false;
    }
    for (const pd::MenuEntry& entry : state->entries) {
        // Entries with pullDown 0 stand for the menu bar itself and cannot be chosen.
        if (entry.id == itemId && entry.pullDown != 0) {
            // The user opens the pull-down first, and its WM_INITMENU may
            // change the item.
            openMenu(frame, entry.pullDown);
            if (!entry.action->isEnabled()) {
                return false;
            }
            // The action's handler only posts WM_COMMAND to the frame, so a true result means the
            // command is queued; the caller must still serve the queue to see its effect.
            entry.action->trigger();
            return true;
        }
    }
    return false;
}

void pressKey(Window window, std::string_view key) {
    const auto record = pd::findWindow(window);
    if (!record || record->widget == nullptr) {
        return;
    }
    QWidget* top = record->widget->window();
    top->activateWindow();
    // activateWindow() only asks the window system; this makes the window active for Qt at once,
    // so that the focus looked up below belongs to it.
    QApplication::setActiveWindow(top);
    const QKeySequence sequence(pd::qs(key));
    if (sequence.isEmpty()) {
        return;
    }
    // Only the first key combination is pressed: "Ctrl+F3" yields the key F3 with the Control
    // modifier.
    const QKeyCombination combination = sequence[0];
    QWidget* target = QApplication::focusWidget();
    // The focus may be nowhere or still in another window; the key then goes to the top-level
    // widget, so it cannot land in the wrong window.
    if (target == nullptr || target->window() != top) {
        target = top;
    }
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void hideFrame(Window frame) {
    if (pd::FrameState* state = pd::frameState(frame)) {
        state->widget->hide();
    }
}

void closeFrame(Window frame) {
    if (pd::FrameState* state = pd::frameState(frame)) {
        // close() raises a close event, which the frame widget ignores after posting WM_CLOSE if
        // it is closable. The frame therefore still exists when this returns.
        state->widget->close();
    }
}

std::string windowTitle(Window window) {
    const auto record = pd::findWindow(window);
    if (!record || record->widget == nullptr) {
        return {};
    }
    return record->widget->window()->windowTitle().toStdString();
}

bool isActive(Window window) {
    const auto record = pd::findWindow(window);
    // The top-level window is asked, so a frame and its client give the same answer.
    return record && record->widget != nullptr && record->widget->window()->isActiveWindow();
}

bool hasIcon(Window frame) {
    pd::FrameState* state = pd::frameState(frame);
    return state != nullptr && !state->widget->windowIcon().isNull();
}

ScreenPlace framePlace(Window frame) {
    pd::FrameState* state = pd::frameState(frame);
    if (state == nullptr) {
        return {};
    }
    // frameGeometry() includes the window's decorations, which geometry() leaves out.
    const QPoint corner = state->widget->frameGeometry().topLeft();
    return {corner.x(), corner.y()};
}

ScreenPlace dialogPlace(Window dialog) {
    const auto record = pd::findWindow(dialog);
    if (!record || record->widget == nullptr || record->widget->screen() == nullptr) {
        return {};
    }
    const QRect desktop = record->widget->screen()->geometry();
    const QRect frame = record->widget->frameGeometry();
    const QRect client = record->widget->geometry();
    // QRect::bottom() is the last row inside the rectangle, so the two inclusive values cancel
    // out: a desktop ending at row 1079 and a client ending at row 979 give 100.
    return {frame.left() - desktop.left(), desktop.bottom() - client.bottom()};
}

}  // namespace quarvel::platform::test
