// Values that one thread writes while another reads them.
//
// A worker thread writes the training progress and the results while the
// windows read them, and the settings dialog may change some learning values
// during a run. Those members are atomics used with relaxed order: each read
// sees a whole value, which is all the display needs.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace quarvel {

template <typename T>
using Shared = std::atomic<T>;

// A text one thread sets while another reads it: get() returns a copy, set()
// replaces the text; neither fails except as std::string's copy does.
class SharedText {
public:
    SharedText() = default;
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    std::string get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void set(std::string text) {
        std::lock_guard lock(mutex_);
        text_.swap(text);
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace quarvel
