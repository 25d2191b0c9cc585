// Setting the seams up, resetting the main thread between tests, serving the
// main queue, and the trace of posts, sends and boxes.
#include "platform/testing/recorder.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

namespace quarvel::platform::test {
namespace seams {

Recorder& recorder() {
    static Recorder* r = new Recorder;
    return *r;
}

void Recorder::trace(TraceKind kind, Window window, unsigned msg, long p1, long p2) {
    if (msg >= 0xFFFF0000u) {
        return;  // the platform's own, such as a repaint
    }
    const bool onMain = std::this_thread::get_id() == mainThread;
    std::lock_guard lock(traceMutex);
    if (tracing) {
        traced.push_back({kind, window, msg, p1, p2, onMain});
    }
}

void Recorder::posting(Window window, unsigned msg, long p1, long p2) {
    trace(TraceKind::Post, window, msg, p1, p2);
}

void Recorder::sending(Window window, unsigned msg, long p1, long p2) {
    trace(TraceKind::Send, window, msg, p1, p2);
}

void Recorder::clear() {
    dialogs.clear();
    messageBoxes.clear();
    fileBoxes.clear();
    records.clear();
    open.clear();
    texts.clear();
    std::lock_guard lock(traceMutex);
    tracing = false;
    traced.clear();
}

}  // namespace seams

void enable() {
    seams::recorder().mainThread = std::this_thread::get_id();
    setObserver(&seams::recorder());
}

void reset() {
    platform::detail::gShutdown = false;
    const auto queue = platform::detail::mainQueue();
    if (!queue) {
        return;
    }
    platform::detail::destroyWindowsOf(queue);
    std::deque<std::shared_ptr<platform::detail::SentItem>> waiting;
    {
        std::lock_guard lock(queue->mutex);
        queue->closed = false;
        queue->posted.clear();
        waiting.swap(queue->sent);
    }
    for (const auto& item : waiting) {
        platform::detail::complete(*item, 0);
    }
    seams::recorder().clear();
    {
        auto& strings = platform::detail::strings();
        std::lock_guard lock(strings.mutex);
        strings.texts.clear();
    }
    setLanguage(false);
}

namespace {

bool mainQueueBusy() {
    const auto queue = platform::detail::mainQueue();
    if (!queue) {
        return false;
    }
    std::lock_guard lock(queue->mutex);
    return !queue->posted.empty() || !queue->sent.empty();
}

}  // namespace

void runUntilIdle() {
    // A message may post further ones; each round serves what is there.
    for (int round = 0; round < 1000000; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!mainQueueBusy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!mainQueueBusy()) {
                return;
            }
        }
    }
}

bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // A steady tick, so that done() is looked at again even when the
    // condition changes without any event for the main thread.
    QTimer tick;
    tick.start(5);
    QEventLoop loop;
    while (!done()) {
        if (clock.elapsed() > 10000) {
            return false;
        }
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int waitingSends() {
    return platform::detail::gWaitingSends;
}

std::string platformName() {
    return QGuiApplication::platformName().toStdString();
}

void traceMessages(bool on) {
    auto& r = seams::recorder();
    std::lock_guard lock(r.traceMutex);
    r.tracing = on;
}

std::vector<TraceEntry> takeTrace() {
    auto& r = seams::recorder();
    std::lock_guard lock(r.traceMutex);
    return std::exchange(r.traced, {});
}

}  // namespace quarvel::platform::test
