// Threads with a usable stack and the program's priority classes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace quarvel::platform {

// Every thread started here gets this much stack (the C library and the
// sanitizers need far more than the 16 KiB that once sufficed).
inline constexpr std::size_t kThreadStackBytes = std::size_t{1024} * 1024;

// A started thread. Joins in its destructor if nobody joined it before.
class Thread {
public:
    Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool started() const { return handle_ != nullptr; }
    void join();

private:
    friend Thread startThread(std::function<void()> body, int priorityClass, int priorityDelta);
    struct Handle;  // the system's thread, known only to threads.cpp
    std::unique_ptr<Handle> handle_;
};

// Starts `body` on a new thread, which first sets its own priority from the
// class and delta (niceForPriority); a priority the system refuses is ignored
// and the body runs all the same. started() is false when no thread could be
// made.
Thread startThread(std::function<void()> body, int priorityClass, int priorityDelta);

// The nice value a thread of this priority class and delta takes, or nothing
// to leave it as it is:
//   class 1 (idle time)            19, whatever the delta;
//   class 2 (regular)              -delta * 19 / 31 for a delta of -31..31
//                                  (-30 gives 18, 0 gives 0, 31 gives -19);
//   class 3 and 4 (time-critical,  the highest an unprivileged process may
//   foreground server)             take: 20 - RLIMIT_NICE, at most 0;
//   class 0, other classes or a delta outside -31..31: nothing.
std::optional<int> niceForPriority(int priorityClass, int priorityDelta);

}  // namespace quarvel::platform
