/*
 * Checks how messages travel between threads: posts, which are queued, and sends, which wait for
 * the procedure's result. Most tests create an object window on one thread, address it from
 * another and check order, results and the thread the procedure ran on. Atomics, latches and joins
 * carry the findings back to the main thread, which has to serve its own queue whenever a worker's
 * send waits for it. The remaining tests cover what happens once a loop has ended or shutdown has
 * begun, the merging of repaint requests, and the message trace.
 */
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/testing/testing.h"
#include "platform/threads.h"
#include "platform/windows.h"
#include "tests/platform/platform_fixture.h"
#include "tests/support/wait_limit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace quarvel::platform::testing {
namespace {

// The procedures pick out their messages by these numbers and mostly hand the rest to defaultProc,
// so they must differ from each other and from the platform's own messages.
constexpr unsigned kSeq = 1200;
constexpr unsigned kTwiceAndOne = 1201;
constexpr unsigned kAskBack = 1202;

// A worker with its own queue and object window that runs its loop until
// WM_QUIT, as the training worker does. Its procedure answers kTwiceAndOne
// with 2 * p1 + 1 and kAskBack by sending kTwiceAndOne to `peer`.
class LoopWorker {
public:
    explicit LoopWorker(Window peer = 0) : peer_(peer) {
        thread_ = startThread(
            [this] {
                id_ = std::this_thread::get_id();
                // Must come before the window: on a thread without a queue createObjectWindow
                // returns 0, as a test below shows.
                MessageQueue queue;
                window_ = createObjectWindow([this](Window w, unsigned msg, long p1, long p2) -> long {
                    ranOnWorker_ = std::this_thread::get_id() == id_;
                    if (msg == kTwiceAndOne) {
                        return 2 * p1 + 1;
                    }
                    if (msg == kAskBack) {
                        // Sends from inside a procedure, so the thread that sent kAskBack is still
                        // waiting when this message reaches `peer`.
                        return send(peer_, kTwiceAndOne, p1, 0);
                    }
                    return defaultProc(w, msg, p1, p2);
                });
                // Counted down only after window_ is written. The constructor waits on this latch,
                // which makes the plain member readable from the test's thread.
                ready_.count_down();
                runMessageLoop();
                loopEnded_.count_down();
                finish_.wait();  // the queue stays until the test lets it go
            },
            0, 0);
        // Without this wait window() could still return 0 when the test uses it.
        ready_.wait();
    }
    ~LoopWorker() {
        // Lets the thread leave its last wait; joining first would block for ever. The loop must
        // have ended too, so a test has to post WM_QUIT before its worker goes out of scope.
        finish_.count_down();
        thread_.join();
    }

    Window window() const { return window_; }
    bool ranOnWorker() const { return ranOnWorker_; }
    void waitForLoopEnd() { loopEnded_.wait(); }

private:
    Window peer_;
    Window window_ = 0;
    std::thread::id id_;
    // Written by the worker for each message it handles and read by the test's thread, hence
    // atomic.
    std::atomic<bool> ranOnWorker_{false};
    std::latch ready_{1};
    std::latch loopEnded_{1};
    std::latch finish_{1};
    Thread thread_;
};

using Queues = PlatformTest;

TEST_F(Queues, TenThousandPostsFromAWorkerArriveInOrderDuringAModalDialog) {
    constexpr int kCount = 10000;
    std::vector<long> arrived;
    int arrivedOnMain = 0;
    int arrivedDuringDialog = 0;
    bool dialogOpen = false;
    Window dialog = 0;
    const std::thread::id mainThread = std::this_thread::get_id();
    const Window sink = createObjectWindow([&](Window w, unsigned msg, long p1, long p2) -> long {
        if (msg != kSeq) {
            return defaultProc(w, msg, p1, p2);
        }
        // The list and the counters need no lock, as the window belongs to the main thread and its
        // procedure runs there; arrivedOnMain checks just that.
        arrived.push_back(p1);
        arrivedOnMain += std::this_thread::get_id() == mainThread;
        arrivedDuringDialog += dialogOpen;
        // Number 9999 closes the dialog, so dialogBox returns only once the last post has been
        // handled.
        if (p1 == kCount - 1) {
            dismissDialog(dialog, DID_OK);
        }
        return 0;
    });

    std::atomic<int> refused{0};
    Thread producer;
    test::answerNextDialog({{}, 0, [&](Window d) {
                                dialog = d;
                                dialogOpen = true;
                                // Started while the dialog runs its own loop.
                                producer = startThread(
                                    [&] {
                                        for (long i = 0; i < kCount; ++i) {
                                            refused += post(sink, kSeq, i) ? 0 : 1;
                                        }
                                    },
                                    0, 0);
                            }});
    DialogTemplate t;
    t.id = 1031;
    t.title = "waiting";
    t.width = 100;
    t.height = 40;
    EXPECT_EQ(dialogBox(0, t, defaultDialogProc), DID_OK);
    dialogOpen = false;
    // After the join no post is still under way and the count of refused ones is final.
    producer.join();

    EXPECT_EQ(refused, 0);
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kCount));
    for (long i = 0; i < kCount; ++i) {
        ASSERT_EQ(arrived[static_cast<std::size_t>(i)], i) << "out of order at " << i;
    }
    EXPECT_EQ(arrivedOnMain, kCount);
    // dialogOpen is cleared only after dialogBox returns, so a full count means that the dialog's
    // own loop delivered every message.
    EXPECT_EQ(arrivedDuringDialog, kCount);
    destroyWindow(sink);
}

TEST_F(Queues, ASendFromAWorkerWaitsForTheMainThreadAndReturnsItsResult) {
    std::thread::id ranOn;
    const Window target = createObjectWindow([&](Window w, unsigned msg, long p1, long p2) -> long {
        if (msg == kTwiceAndOne) {
            ranOn = std::this_thread::get_id();
            return 2 * p1 + 1;
        }
        return defaultProc(w, msg, p1, p2);
    });
    // Starts at a value the procedure does not return for 20, so an untouched result cannot pass
    // for an answer.
    std::atomic<long> result{-1};
    std::atomic<bool> returned{false};
    Thread worker = startThread(
        [&] {
            result = send(target, kTwiceAndOne, 20);
            returned = true;
        },
        0, 0);
    // Not serving the main queue yet: the worker must be waiting, not done.
    ASSERT_TRUE(quarvel::test::waitUntil([&] { return test::waitingSends() > 0 || returned; }))
        << "the worker's send neither waited nor returned";
    // The wait above also ends if the send returns early, which makes a send that does not block
    // fail here and not by running into the time limit.
    EXPECT_FALSE(returned);
    // Only now does the main thread serve its queue, which lets the procedure run and answer 2 *
    // 20 + 1 = 41.
    ASSERT_TRUE(test::runUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(result, 41);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    destroyWindow(target);
}

TEST_F(Queues, ASendFromTheMainThreadRunsOnTheWorkerAndReturnsItsResult) {
    LoopWorker worker;
    EXPECT_EQ(send(worker.window(), kTwiceAndOne, 5), 11);
    EXPECT_TRUE(worker.ranOnWorker());
    // Ends the worker's loop; without it the destructor's join would never return.
    EXPECT_TRUE(post(worker.window(), WM_QUIT));
    worker.waitForLoopEnd();
}

TEST_F(Queues, TwoThreadsSendingToEachOtherDoNotLockUp) {
    // The main thread waits in its send to the worker while the worker's
    // procedure sends back to the main thread: the waiting send serves it.
    const Window mainWindow = createObjectWindow([](Window w, unsigned msg, long p1, long p2) -> long {
        return msg == kTwiceAndOne ? 2 * p1 + 1 : defaultProc(w, msg, p1, p2);
    });
    LoopWorker worker(mainWindow);
    // The 7 goes to the worker and from there back to the main window, whose 2 * 7 + 1 = 15
    // returns through both sends.
    EXPECT_EQ(send(worker.window(), kAskBack, 7), 15);
    post(worker.window(), WM_QUIT);
    worker.waitForLoopEnd();
    destroyWindow(mainWindow);
}

TEST_F(Queues, AfterItsLoopEndedAQueueTakesNothingAndSendsReturnZeroAtOnce) {
    LoopWorker worker;
    ASSERT_TRUE(post(worker.window(), WM_QUIT));
    worker.waitForLoopEnd();
    // The worker still holds its queue object at this point, so the refusal comes from the ended
    // loop and not from a destroyed queue. A running loop would have answered 11.
    EXPECT_EQ(send(worker.window(), kTwiceAndOne, 5), 0);
    EXPECT_FALSE(post(worker.window(), kTwiceAndOne));
}

TEST_F(Queues, AWaitingSendReturnsZeroWhenShutdownBeginsAndLaterOnesAtOnce) {
    // The worker announces itself to a main window that never gets to serve
    // it, as a worker does while the program closes.
    int served = 0;
    const Window mainClient = createObjectWindow([&](Window w, unsigned msg, long p1, long p2) -> long {
        served += msg == kTwiceAndOne;
        return msg == kTwiceAndOne ? 2 * p1 + 1 : defaultProc(w, msg, p1, p2);
    });
    // All three start at values other than the expected ones, so a call that never ran would be
    // noticed.
    std::atomic<long> waited{-1};
    std::atomic<long> later{-1};
    std::atomic<bool> posted{true};
    Thread worker = startThread(
        [&] {
            waited = send(mainClient, kTwiceAndOne, 1);
            later = send(mainClient, kTwiceAndOne, 2);
            posted = post(mainClient, kTwiceAndOne, 3);
        },
        0, 0);
    ASSERT_TRUE(quarvel::test::waitUntil([] { return test::waitingSends() > 0; }))
        << "the worker's send to the main thread never waited";
    // Called only once the first send is known to be waiting, so `waited` tests the release of a
    // blocked send and `later` the refusal of a new one. The join depends on that release, as the
    // main thread serves nothing.
    beginShutdown();
    worker.join();
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(posted);
    EXPECT_EQ(send(mainClient, kTwiceAndOne, 4), 0) << "not even on the owning thread";
    // Runs whatever is left in the queue, to show that the abandoned send is not carried out late.
    test::runUntilIdle();
    EXPECT_EQ(served, 0);
    destroyWindow(mainClient);
}

TEST_F(Queues, WmQuitEndsTheMainLoopAfterTheMessagesPostedBeforeIt) {
    std::vector<long> order;
    const Window window = createObjectWindow([&](Window w, unsigned msg, long p1, long p2) -> long {
        if (msg == kSeq) {
            order.push_back(p1);
        }
        return defaultProc(w, msg, p1, p2);
    });
    Thread worker = startThread(
        [&] {
            post(window, kSeq, 1);
            post(window, kSeq, 2);
            post(window, WM_QUIT);
            post(window, kSeq, 3);  // after the quit: never handled
        },
        0, 0);
    // Joined before the loop starts, so all four posts have been made and their order is fixed.
    worker.join();
    runMessageLoop();
    EXPECT_EQ(order, (std::vector<long>{1, 2}));
    // The main queue refuses posts after its loop has ended, just as a worker's does.
    EXPECT_FALSE(post(window, kSeq, 4));
    destroyWindow(window);
}

TEST_F(Queues, AnObjectWindowNeedsAQueueOnItsThread) {
    // Starts at 1 so that the 0 expected below must have come from the call.
    std::atomic<Window> window{1};
    Thread worker = startThread([&] { window = createObjectWindow(defaultProc); }, 0, 0);
    worker.join();
    EXPECT_EQ(window, 0u);
}

TEST_F(Queues, AWorkerCanInvalidateAFrameAndOneRepaintFollows) {
    int repaints = 0;
    const FrameWindows w = createFrame({}, [&](Window win, unsigned msg, long p1, long p2) -> long {
        repaints += msg == WM_PAINT;
        return defaultProc(win, msg, p1, p2);
    });
    test::runUntilIdle();
    // Drops the repaints that belong to creating the frame.
    repaints = 0;
    Thread worker = startThread(
        [&] {
            // Both requests are made before the main thread handles either, and they merge into
            // one paint.
            invalidate(w.frame);
            invalidate(w.frame);
        },
        0, 0);
    worker.join();
    test::runUntilIdle();
    EXPECT_EQ(repaints, 1);
    destroyWindow(w.frame);
}

TEST_F(Queues, TheTraceKeepsPostsSendsAndBoxesInOrderWithTheirThread) {
    const Window target = createObjectWindow([](Window w, unsigned msg, long p1, long p2) -> long {
        return msg == kTwiceAndOne ? 2 * p1 + 1 : defaultProc(w, msg, p1, p2);
    });
    const FrameWindows frame = createFrame({}, defaultProc);
    ASSERT_TRUE(post(target, kTwiceAndOne, 1));  // before the trace: not kept
    test::runUntilIdle();

    test::traceMessages(true);
    std::atomic<bool> sent{false};
    Thread worker = startThread(
        [&] {
            // One post and one send from the worker become the first two entries. The different p1
            // values, 2 and 4, tell them apart.
            post(target, kTwiceAndOne, 2, 3);
            send(target, kTwiceAndOne, 4);
            sent = true;
        },
        0, 0);
    // The main thread has to serve its queue here, or the worker's send would not return.
    ASSERT_TRUE(test::runUntil([&] { return sent.load(); }));
    worker.join();
    invalidate(frame.frame);  // the platform's own repaint: left out
    // Arranges the answer beforehand, so the box closes by itself and leaves an opening and a
    // closing entry.
    test::answerNextMessageBox(MBID_OK);
    messageBox(frame.client, "text", "title", BoxButton::Ok, false);
    test::traceMessages(false);
    ASSERT_TRUE(post(target, kTwiceAndOne, 5));  // after the trace: not kept
    test::runUntilIdle();

    const auto trace = test::takeTrace();
    // Post, send, box opened and box closed. The posts with 1 and 5 and the repaint would each add
    // to the count if they were kept.
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0].kind, test::TraceKind::Post);
    EXPECT_EQ(trace[0].window, target);
    EXPECT_EQ(trace[0].msg, kTwiceAndOne);
    EXPECT_EQ(trace[0].p1, 2);
    EXPECT_EQ(trace[0].p2, 3);
    EXPECT_FALSE(trace[0].onMainThread);
    EXPECT_EQ(trace[1].kind, test::TraceKind::Send);
    EXPECT_EQ(trace[1].p1, 4);
    EXPECT_FALSE(trace[1].onMainThread);
    EXPECT_EQ(trace[2].kind, test::TraceKind::BoxOpen);
    EXPECT_TRUE(trace[2].onMainThread);
    EXPECT_EQ(trace[3].kind, test::TraceKind::BoxClose);
    // The same window in both entries ties the closing to its opening.
    EXPECT_EQ(trace[3].window, trace[2].window);
    EXPECT_EQ(trace[3].p1, MBID_OK) << "the box's result";
    destroyWindow(target);
}

}  // namespace
}  // namespace quarvel::platform::testing
