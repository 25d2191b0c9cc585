/*
 * Carries messages between windows, each window being served from its owner thread's queue. A post
 * is queued for the window's thread and returns; a send from another thread queues an item there
 * and waits on the sender's queue until the owner completes it. The main thread is brought to its
 * queue by Qt events, so whichever event loop it is running serves it, while a worker sleeps on
 * the queue's condition variable. Both end in deliver, which looks up the handle and runs the
 * procedure. No registry or queue mutex is held while a procedure runs.
 */
#include "platform/messages.h"

#include "platform/internal.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// Qt's own locking is invisible to ThreadSanitizer (Debian's Qt is not
// instrumented), so the hand-over of a wake-up event from a worker to the main
// thread is announced by hand. The messages themselves pass through a
// std::mutex, which it sees.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define HANDOFF_RELEASE(p) __tsan_release(p)
#define HANDOFF_ACQUIRE(p) __tsan_acquire(p)
#else
#define HANDOFF_RELEASE(p) ((void)(p))
#define HANDOFF_ACQUIRE(p) ((void)(p))
#endif

namespace quarvel::platform {
namespace detail {

namespace {

// Carries no message itself: it makes the main thread look at its queue, so an event that finds
// the queue already emptied does nothing.
class WakeEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x151);
    WakeEvent() : QEvent(kType) {}
};

void serveMainQueue();

// Receives one wake-up event per message posted or sent to the main queue;
// Qt delivers them in every event loop, the modal ones included.
class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        HANDOFF_ACQUIRE(e);
        if (e->type() == WakeEvent::kType) {
            serveMainQueue();
            return true;
        }
        return QObject::event(e);
    }
};

struct Globals {
    std::mutex mutex;  // windows, queues, nextHandle
    std::unordered_map<Window, std::shared_ptr<WindowRecord>> windows;
    std::vector<std::weak_ptr<Queue>> queues;
    Window nextHandle = 1;
    std::shared_ptr<Queue> mainQueue;  // set and cleared by Application only
    Dispatcher* dispatcher = nullptr;  // guarded by mainQueue->mutex
};

// Never destroyed, so a late worker never meets a destroyed registry.
Globals& globals() {
    static Globals* g = new Globals;
    return *g;
}

thread_local std::shared_ptr<Queue> tQueue;
// The innermost loop started by runMessageLoop, not a modal one; WM_QUIT ends this loop. It lies
// on that function's stack, hence the reset after exec.
QEventLoop* gMainLoop = nullptr;  // main thread only
std::atomic<Observer*> gObserver{nullptr};

// An unregistered queue only lends its mutex and condition to a thread waiting for a reply. No
// window belongs to it, so nothing is queued there and beginShutdown need not know it.
std::shared_ptr<Queue> makeQueue(bool registered) {
    auto queue = std::make_shared<Queue>();
    if (registered) {
        Globals& g = globals();
        std::lock_guard lock(g.mutex);
        std::erase_if(g.queues, [](const std::weak_ptr<Queue>& q) { return q.expired(); });
        g.queues.push_back(queue);
    }
    return queue;
}

// With queue.mutex held.
void wakeLocked(Queue& queue) {
    // The lock also protects the dispatcher pointer: the Application's destructor clears it under
    // the same mutex before deleting the object, so no event is posted to a deleted one. postEvent
    // takes ownership of the event.
    if (queue.isMain && globals().dispatcher != nullptr) {
        auto* e = new WakeEvent;
        HANDOFF_RELEASE(e);
        QCoreApplication::postEvent(globals().dispatcher, e);
    }
    // Needed for the main queue too: its thread may be blocked in waitForReply, where no Qt event
    // reaches it.
    queue.cv.notify_all();
}

// The caller's reference keeps the item and its reply queue alive while complete unlocks, although
// the woken sender may already have dropped its own.
void serve(const std::shared_ptr<SentItem>& item) {
    const Message& m = item->message;
    complete(*item, deliver(m.window, m.msg, m.p1, m.p2));
}

void closeQueue(Queue& queue) {
    std::deque<std::shared_ptr<SentItem>> waiting;
    {
        std::lock_guard lock(queue.mutex);
        // post and send test this flag under the same mutex, so nothing can join the queue after
        // it has been emptied here.
        queue.closed = true;
        queue.posted.clear();
        waiting.swap(queue.sent);
        queue.cv.notify_all();
    }
    // Completed outside the lock: a sender's own queue may be closing too.
    for (const auto& item : waiting) {
        complete(*item, 0);
    }
}

// Runs every waiting send, then at most one posted message. With one send and two posts queued
// there are three events: the first serves the send and the first post, the second the other post,
// and the third finds nothing.
void serveMainQueue() {
    const std::shared_ptr<Queue> queue = globals().mainQueue;
    if (!queue) {
        return;
    }
    for (;;) {
        std::unique_lock lock(queue->mutex);
        if (!queue->sent.empty()) {
            auto item = std::move(queue->sent.front());
            queue->sent.pop_front();
            lock.unlock();
            serve(item);
            continue;
        }
        if (queue->posted.empty()) {
            return;
        }
        const Message m = queue->posted.front();
        queue->posted.pop_front();
        lock.unlock();
        if (m.msg == WM_QUIT) {
            closeQueue(*queue);
            if (gMainLoop != nullptr) {
                // If a modal loop is running on top, this loop returns once that one has ended.
                gMainLoop->exit(0);
            }
            return;
        }
        // One posted message per wake-up: the next one has its own event, so
        // a modal loop opened by this message goes on serving the queue.
        deliver(m.window, m.msg, m.p1, m.p2);
        return;
    }
}

void runWorkerLoop(Queue& queue) {
    for (;;) {
        std::unique_lock lock(queue.mutex);
        queue.cv.wait(lock, [&] { return queue.closed || !queue.sent.empty() || !queue.posted.empty(); });
        if (!queue.sent.empty()) {
            auto item = std::move(queue.sent.front());
            queue.sent.pop_front();
            lock.unlock();
            serve(item);
            continue;
        }
        // A closed queue has no posted messages left, so this test must come before front(), which
        // needs a non-empty deque.
        if (queue.closed) {
            return;
        }
        const Message m = queue.posted.front();
        queue.posted.pop_front();
        lock.unlock();
        if (m.msg == WM_QUIT) {
            closeQueue(queue);
            return;
        }
        deliver(m.window, m.msg, m.p1, m.p2);
    }
}

// Serves sends to this thread while it waits, and leaves posted messages for the message loop. If
// two threads send to each other, each finds the other's item in its own queue, runs it and
// completes it, and then both get their results.
long waitForReply(SentItem& item) {
    Queue& own = *item.replyTo;
    std::unique_lock lock(own.mutex);
    for (;;) {
        if (item.done) {
            return item.result;
        }
        if (!own.sent.empty()) {
            auto incoming = std::move(own.sent.front());
            own.sent.pop_front();
            lock.unlock();
            serve(incoming);
            lock.lock();
            continue;
        }
        own.cv.wait(lock);
    }
}

}  // namespace

std::atomic<bool> gShutdown{false};
std::atomic<int> gWaitingSends{0};

void complete(SentItem& item, long result) {
    std::lock_guard lock(item.replyTo->mutex);
    item.result = result;
    item.done = true;
    item.replyTo->cv.notify_all();
}

std::shared_ptr<Queue> mainQueue() {
    return globals().mainQueue;
}

void destroyWindowsOf(const std::shared_ptr<Queue>& queue) {
    std::vector<Window> owned;
    {
        Globals& g = globals();
        std::lock_guard lock(g.mutex);
        for (const auto& [handle, record] : g.windows) {
            // Clients go with their frames; a dialog ends with its dialogBox.
            if (record->queue == queue && (record->kind == Kind::Object || record->kind == Kind::Frame)) {
                owned.push_back(handle);
            }
        }
    }
    // Handles count upwards, so this is creation order. destroyWindow locks the registry itself
    // and runs procedures, so it waits until the lock above is gone; a handle that a procedure has
    // already destroyed is skipped.
    std::sort(owned.begin(), owned.end());
    for (Window w : owned) {
        destroyWindow(w);
    }
}

Window addWindow(std::shared_ptr<WindowRecord> record) {
    if (!tQueue) {
        return 0;
    }
    record->queue = tQueue;
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    const Window handle = g.nextHandle++;
    g.windows.emplace(handle, std::move(record));
    return handle;
}

void removeWindow(Window window) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    g.windows.erase(window);
}

std::shared_ptr<WindowRecord> findWindow(Window window) {
    Globals& g = globals();
    std::lock_guard lock(g.mutex);
    const auto it = g.windows.find(window);
    return it == g.windows.end() ? nullptr : it->second;
}

long deliver(Window window, unsigned msg, long p1, long p2) {
    auto record = findWindow(window);
    if (!record) {
        return 0;
    }
    // With a frame 5 and its client 6, a message to 5 runs the client's procedure with window 6.
    if (record->kind == Kind::Frame) {
        window = record->client;
        record = findWindow(window);
        if (!record) {
            return 0;
        }
    }
    if (msg == kRepaintMessage) {
        repaintNow(window);
        return 0;
    }
    if (!record->proc) {
        return defaultProc(window, msg, p1, p2);
    }
    // record is held here, so a procedure that destroys its own window is not freed while it runs.
    return record->proc(window, msg, p1, p2);
}

bool onMainThread() {
    return tQueue && tQueue->isMain;
}

}  // namespace detail

using detail::globals;
using detail::Kind;

std::optional<std::string> missingDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::nullopt;
        }
    }
    return std::string(
        "no display to open the windows on: DISPLAY and WAYLAND_DISPLAY are not set "
        "(set QT_QPA_PLATFORM=offscreen to run without one)");
}

struct Application::Impl {
    QApplication* app = nullptr;
    detail::Dispatcher* dispatcher = nullptr;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    impl_->app = new QApplication(argc, argv);
    // Qt has just set the user's locale for everything; numbers in the
    // windows use the decimal point whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);

    // An earlier Application leaves the flag set when it ends.
    detail::gShutdown = false;
    auto queue = detail::makeQueue(true);
    queue->isMain = true;
    detail::tQueue = queue;
    globals().mainQueue = queue;
    impl_->dispatcher = new detail::Dispatcher;
    std::lock_guard lock(queue->mutex);
    globals().dispatcher = impl_->dispatcher;
}

// The order matters: closing the queues frees waiting senders, the windows release their widgets
// while Qt still runs, the dispatcher is unpublished before it is deleted, and the QApplication
// goes last.
Application::~Application() {
    beginShutdown();
    const auto queue = globals().mainQueue;
    detail::destroyWindowsOf(queue);
    {
        std::lock_guard lock(queue->mutex);
        globals().dispatcher = nullptr;
    }
    delete impl_->dispatcher;
    detail::tQueue.reset();
    globals().mainQueue.reset();
    delete impl_->app;
}

MessageQueue::MessageQueue() {
    if (!detail::tQueue) {
        detail::tQueue = detail::makeQueue(true);
    }
}

MessageQueue::~MessageQueue() {
    const auto queue = detail::tQueue;
    if (!queue || queue->isMain) {
        return;
    }
    // Closed first, so other threads waiting on this one get 0 and no new message arrives while
    // the windows are destroyed.
    detail::closeQueue(*queue);
    detail::destroyWindowsOf(queue);
    detail::tQueue.reset();
}

Window createObjectWindow(WindowProc proc) {
    auto record = std::make_shared<detail::WindowRecord>();
    record->kind = Kind::Object;
    record->proc = std::move(proc);
    const Window window = detail::addWindow(std::move(record));
    if (window != 0) {
        detail::deliver(window, WM_CREATE, 0, 0);
    }
    return window;
}

void destroyWindow(Window window) {
    const auto record = detail::findWindow(window);
    // Only the owner may: the procedure runs there, and widgets live on the
    // main thread.
    if (!record || record->queue->owner != std::this_thread::get_id()) {
        return;
    }
    if (record->kind == Kind::Client && record->frame != 0) {
        destroyWindow(record->frame);
        return;
    }
    // A frame's WM_DESTROY reaches its client like every other message.
    detail::deliver(window, WM_DESTROY, 0, 0);
    if (record->kind == Kind::Frame) {
        detail::removeWindow(record->client);
    }
    detail::removeWindow(window);
    if (record->release) {
        record->release();
    }
}

bool post(Window window, unsigned msg, long p1, long p2) {
    if (Observer* watcher = observer()) {
        watcher->posting(window, msg, p1, p2);
    }
    if (detail::gShutdown) {
        return false;
    }
    const auto record = detail::findWindow(window);
    if (!record) {
        return false;
    }
    detail::Queue& queue = *record->queue;
    std::lock_guard lock(queue.mutex);
    if (queue.closed) {
        return false;
    }
    // If the window is removed before its turn, the message stays queued and deliver drops it.
    queue.posted.push_back({window, msg, p1, p2});
    detail::wakeLocked(queue);
    return true;
}

long send(Window window, unsigned msg, long p1, long p2) {
    if (Observer* watcher = observer()) {
        watcher->sending(window, msg, p1, p2);
    }
    if (detail::gShutdown) {
        return 0;
    }
    const auto record = detail::findWindow(window);
    if (!record) {
        return 0;
    }
    const std::shared_ptr<detail::Queue> target = record->queue;
    if (target->owner == std::this_thread::get_id()) {
        return detail::deliver(window, msg, p1, p2);
    }
    // A thread without a queue of its own waits on a private one.
    auto replyTo = detail::tQueue ? detail::tQueue : detail::makeQueue(false);
    auto item = std::make_shared<detail::SentItem>();
    item->message = {window, msg, p1, p2};
    item->replyTo = replyTo;
    {
        std::lock_guard lock(target->mutex);
        if (target->closed) {
            return 0;
        }
        target->sent.push_back(item);
        detail::wakeLocked(*target);
    }
    ++detail::gWaitingSends;
    const long result = detail::waitForReply(*item);
    --detail::gWaitingSends;
    return result;
}

long defaultProc(Window window, unsigned msg, long /*p1*/, long /*p2*/) {
    if (msg == WM_CLOSE) {
        // The quit goes to the back of the window's queue, so messages posted earlier still run.
        post(window, WM_QUIT);
    }
    return 0;
}

void runMessageLoop() {
    const auto queue = detail::tQueue;
    if (!queue) {
        return;
    }
    if (!queue->isMain) {
        detail::runWorkerLoop(*queue);
        return;
    }
    {
        std::lock_guard lock(queue->mutex);
        // A closed queue takes no WM_QUIT, so nothing here would end the loop.
        if (queue->closed) {
            return;
        }
    }
    QEventLoop loop;
    QEventLoop* outer = std::exchange(detail::gMainLoop, &loop);
    loop.exec();
    detail::gMainLoop = outer;
}

void beginShutdown() {
    // Set before the queues are closed: a send that passed its test just earlier then finds its
    // queue closed, or has its item served or answered with 0.
    detail::gShutdown = true;
    std::vector<std::shared_ptr<detail::Queue>> queues;
    {
        auto& g = globals();
        std::lock_guard lock(g.mutex);
        for (const auto& weak : g.queues) {
            if (auto queue = weak.lock()) {
                queues.push_back(std::move(queue));
            }
        }
    }
    for (const auto& queue : queues) {
        detail::closeQueue(*queue);
    }
}

void setObserver(Observer* observer) {
    detail::gObserver = observer;
}

Observer* observer() {
    return detail::gObserver.load();
}

}  // namespace quarvel::platform
