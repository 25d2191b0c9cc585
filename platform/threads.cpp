/*
 * Runs a function on a new POSIX thread with a set stack size and a nice value worked out from a
 * priority class and delta. startThread packs these into a heap-allocated Start, which changes
 * hands to the new thread only once that thread exists; runThread then sets the priority before it
 * calls the body. The Thread object holds the handle until join(), which its destructor and move
 * assignment also call, so either may block until the body ends.
 */
#include "platform/threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace quarvel::platform {

struct Thread::Handle {
    pthread_t thread{};
};

namespace {

struct Start {
    std::function<void()> body;
    int priorityClass = 0;
    int priorityDelta = 0;
};

void* runThread(void* argument) {
    // Takes over the Start that startThread released, and frees it once the body has returned.
    const std::unique_ptr<Start> start(static_cast<Start*>(argument));
    // Set by the thread itself: on Linux a thread id names just this thread,
    // and a refusal (EACCES for a raise) leaves the priority as it was.
    if (const auto nice = niceForPriority(start->priorityClass, start->priorityDelta)) {
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), *nice);
    }
    start->body();
    return nullptr;
}

}  // namespace

std::optional<int> niceForPriority(int priorityClass, int priorityDelta) {
    if (priorityDelta < -31 || priorityDelta > 31) {
        return std::nullopt;
    }
    switch (priorityClass) {
        case 1:
            return 19;
        case 2:
            // Integer division cuts toward zero: a delta of 10 gives -190 / 31 = -6, and a delta
            // of 1 gives 0.
            return -priorityDelta * 19 / 31;
        case 3:
        case 4: {
            rlimit limit{};
            if (getrlimit(RLIMIT_NICE, &limit) != 0) {
                return 0;
            }
            // The limit runs from 0 to 40 and means a nice value of 20 minus itself: 30 allows
            // -10, while 0 would give 20 and is held at 0 below. The cap also brings an unlimited
            // value into range before the cast to int.
            const rlim_t ceiling = std::min<rlim_t>(limit.rlim_cur, 40);
            return std::min(0, 20 - static_cast<int>(ceiling));
        }
        default:
            return std::nullopt;
    }
}

Thread startThread(std::function<void()> body, int priorityClass, int priorityDelta) {
    Thread thread;
    auto start = std::make_unique<Start>(Start{std::move(body), priorityClass, priorityDelta});
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return thread;
    }
    auto handle = std::make_unique<Thread::Handle>();
    // pthread_attr_setstacksize refuses a size below PTHREAD_STACK_MIN, hence the larger of the
    // two.
    if (pthread_attr_setstacksize(&attributes, std::max<std::size_t>(kThreadStackBytes, PTHREAD_STACK_MIN)) == 0 &&
        pthread_create(&handle->thread, &attributes, runThread, start.get()) == 0) {
        (void)start.release();  // the thread owns it now
        // Stored only on success; otherwise the handle stays empty, started() is false and the
        // unique_ptr still frees the Start.
        thread.handle_ = std::move(handle);
    }
    pthread_attr_destroy(&attributes);
    return thread;
}

Thread::Thread() = default;

Thread::Thread(Thread&& other) noexcept : handle_(std::move(other.handle_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // The thread held so far is joined before its handle is replaced, since afterwards nothing
        // could join it.
        join();
        handle_ = std::move(other.handle_);
    }
    return *this;
}

Thread::~Thread() {
    join();
}

void Thread::join() {
    // The handle is empty after a move, a failed start or an earlier join, so a thread is joined
    // at most once.
    if (handle_) {
        pthread_join(handle_->thread, nullptr);
        handle_.reset();
    }
}

}  // namespace quarvel::platform
