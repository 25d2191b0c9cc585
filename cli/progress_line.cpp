/*
 * Redraws a status line from a second thread while the calling thread works. The mutex guards
 * done_ and also keeps the redraws and printAside from writing at the same time. Without a
 * terminal no thread is started, and thread_.joinable() tells the other methods so.
 */
#include "cli/progress_line.h"

#include "cli/training_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace quarvel::cli {

ProgressLine::ProgressLine(std::function<std::string()> text) : text_(std::move(text)) {
    if (::isatty(STDERR_FILENO)) {
        thread_ = std::thread([this] { loop(); });
    }
}

ProgressLine::~ProgressLine() {
    if (!thread_.joinable()) {
        return;
    }
    {
        // Set under the mutex so that the loop cannot test done_, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

void ProgressLine::printAside(const std::function<void()>& print) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    print();
    std::fflush(stdout);
}

void ProgressLine::loop() {
    std::unique_lock lock(mutex_);
    // A timeout with done_ still false returns false and draws the line; the wait releases the
    // lock, which is held again while drawing.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
        std::fprintf(stderr, "\r\033[K%s", text_().c_str());
        std::fflush(stderr);
    }
}

Status trainWithProgress(AppState& state, const HoldoutOptions& holdout, TrainingOutcome& outcome) {
    ProgressLine progress([&state] {
        char text[96];
        std::snprintf(text, sizeof text, "cycle %d, largest error %g", state.progress.cycleCount.load(),
                      double(state.progress.lastMaxError.load()));
        return std::string(text);
    });
    return trainQuietly(state, holdout, outcome);
}

}  // namespace quarvel::cli
