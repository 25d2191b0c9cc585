/*
 * Builds frames and their clients out of Qt widgets and turns Qt's events into window messages.
 * createFrame registers a record for each of the two windows and keeps their widgets in gFrames
 * and gClients, where frameState and surfaceOf find them; both maps belong to the main thread.
 * Each client has a backing image: invalidate posts a single repaint message, repaintNow lets the
 * client's procedure draw, and the widget's paint event just copies the image to the screen. The
 * string table is separate from all this and guarded by its own mutex.
 */
#include "platform/windows.h"

#include "platform/internal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QWidget>

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarvel::platform {
namespace detail {
namespace {

// The client's widget and the owner of its backing image. The surface points back at the widget
// and the image, so it is valid only as long as the widget lives.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(Window client) : client_(client) {
        // Qt no longer clears the background before a paint event, so paintEvent must cover the
        // whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        surface.client = client;
        surface.widget = this;
        surface.image = &image_;
        newImage();
    }

    Surface surface;

protected:
    // Sends no message: when the window system asks for a repaint, the image is copied again
    // without the client's procedure taking part.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(0, 0, image_);
    }

    void resizeEvent(QResizeEvent*) override {
        // The new image starts out white, so the client is asked to draw again. A resize to the
        // same size keeps what was drawn.
        if (image_.size() != size()) {
            newImage();
            invalidate(client_);
        }
    }

    // Shown for the first time, again after being hidden, or restored from
    // the task list: what the window showed before may be gone.
    void showEvent(QShowEvent*) override { invalidate(client_); }

private:
    void newImage() {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(Qt::white);
        // Nothing drawn earlier survives in the new image, so the observer hears that the whole
        // area was erased. The constructor's call reports this too, before the client is in
        // gClients.
        if (Observer* watcher = observer()) {
            watcher->areaErased(client_, {0, 0, image_.width(), image_.height()}, true);
        }
    }

    Window client_;
    QImage image_;
};

class FrameWidget : public QMainWindow {
public:
    FrameWidget(Window frame, bool closable) : frame_(frame), closable_(closable) {
        if (!closable) {
            // With CustomizeWindowHint the title bar gets only the parts named here, and the close
            // button is not among them.
            setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
        }
    }

protected:
    // The frame stays until the program destroys it; closing is the client's
    // decision (by default it ends the message loop).
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (closable_) {
            // Posted, not delivered, so the client decides from the message loop, after Qt has
            // finished with this event, and may then destroy the frame.
            post(frame_, WM_CLOSE);
        }
    }

private:
    Window frame_;
    bool closable_;
};

// Main thread only.
std::unordered_map<Window, FrameState> gFrames;
// These pointers do not own the widgets; each client widget belongs to its frame's widget.
std::unordered_map<Window, ClientWidget*> gClients;

// Maps a client to its frame and leaves any other known window as it is, so a dialog's handle
// simply finds nothing in gFrames. An unknown window gives 0.
Window frameHandleOf(Window window) {
    const auto record = findWindow(window);
    if (!record) {
        return 0;
    }
    return record->kind == Kind::Client ? record->frame : window;
}

// Searches the pull-downs' own entries as well as their items, so a pull-down can be renamed or
// disabled by its id. If an id occurs twice, the first in template order wins.
QAction* findItem(FrameState& state, int id) {
    for (const MenuEntry& entry : state.entries) {
        if (entry.id == id) {
            return entry.action;
        }
    }
    return nullptr;
}

// Qt can only resize the whole frame, so what surrounds the client is measured and added. With a
// widget of 640 x 505 and a client of 640 x 480, asking for 800 x 600 resizes the widget to 800 x
// 625. The layout is activated first, because the measurement is wrong while a layout change is
// pending.
void fitClient(FrameState& state, int width, int height) {
    if (state.widget->layout() != nullptr) {
        state.widget->layout()->activate();
    }
    const QSize extra = state.widget->size() - state.client->size();
    state.widget->resize(width + extra.width(), height + extra.height());
}

// Fills the pull-downs and entries in template order. The handlers capture handles and ids by
// value, never the state, which is still a local of createFrame here and is copied into gFrames
// later. WM_INITMENU is delivered on the spot, so the client can change items before the menu
// appears, while a chosen item is posted as WM_COMMAND.
void buildMenu(FrameState& state, Window frame, Window client, const std::vector<PullDown>& menu) {
    QMenuBar* bar = state.widget->menuBar();
    for (const PullDown& pullDown : menu) {
        QMenu* qmenu = bar->addMenu(qs(toQtMnemonics(pullDown.text)));
        state.pullDowns[pullDown.id] = qmenu;
        state.entries.push_back({0, pullDown.id, qmenu->menuAction()});
        QObject::connect(qmenu, &QMenu::aboutToShow,
                         [client, id = pullDown.id] { deliver(client, WM_INITMENU, id, 0); });
        for (const MenuItem& item : pullDown.items) {
            QAction* action = qmenu->addAction(qs(toQtMnemonics(item.text)));
            action->setEnabled(!item.disabled);
            QObject::connect(action, &QAction::triggered,
                             [frame, id = item.id] { post(frame, WM_COMMAND, id, CMDSRC_MENU); });
            state.entries.push_back({pullDown.id, item.id, action});
        }
    }
}

}  // namespace

QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Allocated once and never destroyed, so the table can still be used while the program's static
// objects are being torn down.
Strings& strings() {
    static Strings* s = new Strings;
    return *s;
}

// Accepts the handle of a frame or of its client. The pointer stays good while other frames come
// and go, but not beyond the removal of its own entry.
FrameState* frameState(Window window) {
    const auto it = gFrames.find(frameHandleOf(window));
    return it == gFrames.end() ? nullptr : &it->second;
}

// Qt marks a mnemonic with "&", so a literal "&" has to be doubled: "~Cut & Paste" becomes "&Cut
// && Paste".
std::string toQtMnemonics(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '~') {
            out += '&';
        } else if (c == '&') {
            out += "&&";
        } else {
            out += c;
        }
    }
    return out;
}

std::string fromQtMnemonics(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The doubled "&" must be tested before the single one, or a literal "&" would come back
        // as two mnemonic marks.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (text[i] == '&') {
            out += '~';
        } else {
            out += text[i];
        }
    }
    return out;
}

void repaintNow(Window client) {
    const auto record = findWindow(client);
    if (!record || record->kind != Kind::Client) {
        return;
    }
    // Cleared first: an invalidation during the repaint asks for another.
    record->repaintPending = false;
    // A result other than 0 leaves the erasing to this function, which fills the client with
    // white; 0 means that the procedure has dealt with it. The procedure may destroy the window,
    // so the surface is looked up afresh after each delivery instead of being kept.
    if (deliver(client, WM_ERASEBACKGROUND, 0, 0) != 0) {
        if (Surface* surface = surfaceOf(client)) {
            fillSurface(*surface, {0, 0, surface->widget->width(), surface->widget->height()}, 0xFFFFFFu);
        }
    }
    deliver(client, WM_PAINT, 0, 0);
    if (Surface* surface = surfaceOf(client)) {
        // Only schedules the widget's paint event, which then brings the finished image to the
        // screen.
        surface->widget->update();
    }
}

Surface* surfaceOf(Window window) {
    // The maps have no lock, so other threads get nothing rather than a look at them.
    if (!onMainThread()) {
        return nullptr;
    }
    // A frame has no surface of its own; its handle stands for its client's.
    if (const auto frame = gFrames.find(window); frame != gFrames.end()) {
        window = frame->second.clientHandle;
    }
    const auto client = gClients.find(window);
    return client == gClients.end() ? nullptr : &client->second->surface;
}

}  // namespace detail

using detail::findWindow;
using detail::Kind;
using detail::qs;

FrameWindows createFrame(const FrameTemplate& frameTemplate, WindowProc clientProc) {
    if (!detail::onMainThread()) {
        return {};
    }
    auto clientRecord = std::make_shared<detail::WindowRecord>();
    clientRecord->kind = Kind::Client;
    clientRecord->proc = std::move(clientProc);
    // Each record needs the other's handle, so the client is added first and learns its frame's
    // handle once that exists.
    const Window client = detail::addWindow(clientRecord);

    auto frameRecord = std::make_shared<detail::WindowRecord>();
    frameRecord->kind = Kind::Frame;
    frameRecord->client = client;
    const Window frame = detail::addWindow(frameRecord);
    clientRecord->frame = frame;

    detail::FrameState state;
    state.widget = new detail::FrameWidget(frame, frameTemplate.closable);
    state.widget->setWindowTitle(qs(frameTemplate.title));
    auto* clientWidget = new detail::ClientWidget(client);
    state.client = clientWidget;
    state.clientHandle = client;
    // The frame's widget becomes the owner of the client's widget and deletes it along with
    // itself.
    state.widget->setCentralWidget(state.client);
    frameRecord->widget = state.widget;
    clientRecord->widget = state.client;

    // menuBar() creates a bar when there is none, so a frame without a menu must not reach
    // buildMenu.
    if (!frameTemplate.menu.empty()) {
        detail::buildMenu(state, frame, client, frameTemplate.menu);
    }
    for (const Accelerator& accelerator : frameTemplate.accelerators) {
        auto* shortcut = new QShortcut(QKeySequence(qs(accelerator.key)), state.widget);
        // The key works wherever the focus is inside this frame's window, and not while another
        // window is active.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, [frame, command = accelerator.command] {
            post(frame, WM_COMMAND, command, CMDSRC_ACCELERATOR);
        });
    }
    const Icon& icon = frameTemplate.icon;
    // An icon whose pixel count does not match its size is left out, because QImage would read
    // beyond the data. The factors are widened before multiplying, so the product does not
    // overflow an int.
    if (icon.width > 0 && icon.height > 0 &&
        icon.argb.size() == static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
        const QImage image(reinterpret_cast<const uchar*>(icon.argb.data()), icon.width, icon.height,
                           qsizetype(icon.width) * 4, QImage::Format_ARGB32);
        // The image above only borrows the template's pixels; the copy has its own, so the icon
        // does not depend on how long the template lives.
        state.widget->setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
    }

    // Deleting the frame's widget takes the client's widget with it, so gClients merely drops its
    // pointer. A second call finds no entry and deletes nothing.
    frameRecord->release = [frame, client] {
        const auto it = detail::gFrames.find(frame);
        if (it != detail::gFrames.end()) {
            delete it->second.widget;
            detail::gFrames.erase(it);
        }
        detail::gClients.erase(client);
    };
    // Both maps are filled before WM_CREATE is delivered, so the client's procedure can already
    // draw, change menu items or ask for its frame.
    detail::gClients[client] = clientWidget;
    detail::FrameState& stored = detail::gFrames[frame] = state;

    detail::deliver(client, WM_CREATE, 0, 0);
    // A first size for the whole frame, menu bar included. Once the frame is shown and laid out,
    // fitClient corrects it so that the client alone has the template's size, which also replaces
    // a size set during WM_CREATE.
    stored.widget->resize(frameTemplate.clientWidth, frameTemplate.clientHeight);
    stored.widget->show();
    detail::fitClient(stored, frameTemplate.clientWidth, frameTemplate.clientHeight);
    // Showing the frame may have asked for a repaint already; the pending flag then keeps this
    // from queueing a second one.
    invalidate(client);
    return {frame, client};
}

Window frameOf(Window client) {
    const auto record = findWindow(client);
    return record && record->kind == Kind::Client ? record->frame : 0;
}

Rect windowRect(Window window) {
    if (!detail::onMainThread()) {
        return {};
    }
    const auto record = findWindow(window);
    if (!record || record->widget == nullptr) {
        return {};
    }
    // Gives the size only, with the origin at 0, 0 whatever the window's place on the screen. For
    // a frame, the menu bar counts as part of the height.
    return {0, 0, record->widget->width(), record->widget->height()};
}

void setClientSize(Window window, int width, int height) {
    if (detail::FrameState* state = detail::frameState(window)) {
        detail::fitClient(*state, width, height);
    }
}

void invalidate(Window window) {
    auto record = findWindow(window);
    if (record && record->kind == Kind::Frame) {
        window = record->client;
        record = findWindow(window);
    }
    if (!record || record->kind != Kind::Client) {
        return;
    }
    // exchange() sets the flag and tells whether it was set before, so many calls ahead of one
    // repaint queue a single message. repaintNow clears the flag.
    if (!record->repaintPending.exchange(true)) {
        if (!post(window, detail::kRepaintMessage)) {
            // Without this, a failed post would leave the flag set with no message under way, and
            // every later call would skip its post.
            record->repaintPending = false;
        }
    }
}

void placeFrame(Window window, int left, int top) {
    if (detail::FrameState* state = detail::frameState(window)) {
        state->widget->move(left, top);
    }
}

void showWindow(Window window) {
    if (detail::FrameState* state = detail::frameState(window)) {
        // The frame appears without taking the keyboard from the active window; setFocus is the
        // call that does so.
        state->widget->setAttribute(Qt::WA_ShowWithoutActivating);
        state->widget->show();
    }
}

void setFocus(Window window) {
    if (!detail::onMainThread()) {
        return;
    }
    const auto record = findWindow(window);
    if (!record || record->widget == nullptr) {
        return;
    }
    // The focus widget of an inactive window receives no keys, so the window is activated as well.
    record->widget->window()->activateWindow();
    record->widget->setFocus();
}

void setMenuItemText(Window frame, int itemId, std::string_view text) {
    if (detail::FrameState* state = detail::frameState(frame)) {
        if (QAction* action = detail::findItem(*state, itemId)) {
            action->setText(qs(detail::toQtMnemonics(text)));
        }
    }
}

void setMenuItemEnabled(Window frame, int itemId, bool enabled) {
    if (detail::FrameState* state = detail::frameState(frame)) {
        if (QAction* action = detail::findItem(*state, itemId)) {
            action->setEnabled(enabled);
        }
    }
}

void addStrings(std::span<const StringEntry> entries) {
    auto& s = detail::strings();
    std::lock_guard lock(s.mutex);
    for (const StringEntry& entry : entries) {
        // An id that is already there gets the new text, so the last entry added wins.
        s.texts[entry.id] = entry.text;
    }
}

std::string loadString(int id, int bufferSize) {
    // The size counts a terminating zero, as for a C buffer: 2 leaves room for one character, and
    // anything less for none.
    if (bufferSize < 2) {
        return {};
    }
    auto& s = detail::strings();
    std::lock_guard lock(s.mutex);
    const auto it = s.texts.find(id);
    if (it == s.texts.end()) {
        return {};
    }
    return firstCharacters(it->second, static_cast<std::size_t>(bufferSize - 1));
}

std::string firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < utf8.size(); ++end) {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx. Counting only first
        // bytes, and stopping at the one that would exceed the count, never splits a character:
        // for the bytes C3 A9 31 and a count of 1, C3 is counted, A9 passes and 31 ends the loop,
        // so two bytes are kept.
        const bool continuation = (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80;
        if (!continuation) {
            if (characters == count) {
                break;
            }
            ++characters;
        }
    }
    return std::string(utf8.substr(0, end));
}

}  // namespace quarvel::platform
