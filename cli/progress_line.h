// One status line on standard error, redrawn while work runs.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "cli/training_run.h"
#include "engine/app_state.h"
#include "engine/status.h"

namespace quarvel::cli {

// While it exists, and only when standard error is a terminal, redraws the
// text that `text` gives (read from the atomics of the state) at most ten
// times a second from a thread of its own; the line is cleared at the end.
class ProgressLine {
public:
    explicit ProgressLine(std::function<std::string()> text);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Runs `print` with the line cleared, so that other output is not mixed
    // into it.
    void printAside(const std::function<void()>& print);

private:
    void loop();

    std::function<std::string()> text_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// A Trainer (cli/training_run.h) that shows the cycle and the largest error
// on a terminal while the training runs.
Status trainWithProgress(AppState& state, const HoldoutOptions& holdout, TrainingOutcome& outcome);

}  // namespace quarvel::cli
