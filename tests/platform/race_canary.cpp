// Two deliberate data races. Under ThreadSanitizer each run must be reported
// (and so fail); if one ever passes, something hides real races.
//   through_queue    a worker posts to a main-thread window and writes a
//                    plain variable after the post; the procedure reads it
//   between_threads  two threads count up one plain variable
#include "platform/messages.h"
#include "platform/testing/testing.h"
#include "platform/threads.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int gShared = 0;
volatile int gSink = 0;

}  // namespace

int main(int argc, char** argv) {
    using namespace quarvel::platform;
    if (argc != 2) {
        std::fprintf(stderr, "usage: platform_race_canary through_queue|between_threads\n");
        return 2;
    }
    const bool throughQueue = std::strcmp(argv[1], "through_queue") == 0;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application application(argc, argv);
    if (throughQueue) {
        bool handled = false;
        const Window window = createObjectWindow([&](Window w, unsigned msg, long p1, long p2) -> long {
            if (msg == 1300) {
                gSink = gShared;  // races with the write after the post
                handled = true;
            }
            return defaultProc(w, msg, p1, p2);
        });
        // On a loaded machine one round now and then goes unseen: the worker
        // may end, and its end be ordered before the read, before the main
        // thread gets to it. A race seen in any round fails the run.
        for (int round = 0; round < 20; ++round) {
            handled = false;
            Thread worker = startThread(
                [window] {
                    post(window, 1300);
                    gShared = 42;  // after the hand-off: nothing orders it
                },
                0, 0);
            test::runUntil([&] { return handled; });
            worker.join();
        }
    } else {
        auto count = [] {
            for (int i = 0; i < 1000; ++i) {
                gShared = gShared + 1;
            }
        };
        Thread first = startThread(count, 0, 0);
        Thread second = startThread(count, 0, 0);
        first.join();
        second.join();
    }
    std::printf("no race reported\n");
    return 0;
}
