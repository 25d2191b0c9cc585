#include "cli/training_run.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace quarvel::cli {

nlohmann::json floatJson(float value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // The shortest float text read as a double is the double that prints as
    // that same text, so the JSON writer reproduces it.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

namespace {

// Redraws one status line on standard error until it is destroyed.
class ProgressLine {
public:
    ProgressLine(const AppState& state, std::string prefix) : state_(state), prefix_(std::move(prefix)) {
        if (::isatty(STDERR_FILENO)) {
            thread_ = std::thread([this] { loop(); });
        }
    }
    ~ProgressLine() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            wake_.notify_all();
            thread_.join();
            std::fputs("\r\033[K", stderr);
        }
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
            std::fprintf(stderr, "\r\033[K%scycle %d, largest error %g", prefix_.c_str(),
                         state_.cycleCount.load(std::memory_order_relaxed),
                         double(state_.lastMaxError.load(std::memory_order_relaxed)));
            std::fflush(stderr);
        }
    }

    const AppState& state_;
    std::string prefix_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

const char* endText(TrainingEnd end) {
    switch (end) {
    case TrainingEnd::Converged:
        return "converged";
    case TrainingEnd::CycleLimit:
        return "stopped at the cycle limit";
    case TrainingEnd::Stopped:
        return "stopped";
    }
    return "";
}

}  // namespace

Status trainWithProgress(AppState& state, TrainingEnd& end, const std::string& prefix) {
    ProgressLine progress(state, prefix);
    return runTrainingCycles(state, {}, &end);
}

nlohmann::json trainingFigures(const AppState& state, TrainingEnd end) {
    return {
        {"cycles", state.cycleCount.load()},
        {"converged", end == TrainingEnd::Converged},
        {"lastMaxError", floatJson(state.lastMaxError.load())},
        {"maxError", floatJson(state.maxError.load())},
        {"learnRate", floatJson(state.learnRate.load())},
        {"tolerance", floatJson(state.errorTolerance.load())},
    };
}

void printTrainingReport(const AppState& state, TrainingEnd end, const std::string& saved, bool json) {
    if (json) {
        nlohmann::json report = trainingFigures(state, end);
        report["saved"] = saved.empty() ? nlohmann::json(nullptr) : nlohmann::json(saved);
        std::printf("%s\n", report.dump().c_str());
        return;
    }
    std::printf("trained %d cycles: %s (cycle limit %d)\n", state.cycleCount.load(), endText(end),
                int(state.maxCycles.load()));
    std::printf("largest error in the last cycle: %g\n", double(state.lastMaxError.load()));
    if (!saved.empty()) {
        std::printf("network written to %s\n", saved.c_str());
    }
}

}  // namespace quarvel::cli
