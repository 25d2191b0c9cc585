/*
 * Checks startThread() and the Thread it returns: the stack size, the nice value that follows from
 * a priority class and delta, and ownership after a move. Thread bodies write what they see into
 * locals captured by reference, so a test joins the thread before it reads them. niceForPriority()
 * is checked by a table of its own and also supplies the permitted result where the system may
 * refuse a priority.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <optional>

namespace quarvel::platform {
namespace {

// Linux keeps a nice value per thread, and getpriority accepts a thread id here. The process id
// would give the main thread's value instead.
int niceOfThisThread() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

TEST(Threads, AThreadGetsAtLeastAQuarterMebibyteOfStack) {
    std::size_t stack = 0;
    Thread thread = startThread(
        [&] {
            pthread_attr_t attributes;
            // A failed ASSERT leaves only the lambda, not the test; stack then stays 0 and the
            // size check after the join fails too.
            ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        },
        0, 0);
    ASSERT_TRUE(thread.started());
    thread.join();
    EXPECT_GE(stack, 256u * 1024u);
}

TEST(Threads, IdleTimeClassRunsAtNiceNineteenAndLeavesTheCallerAlone) {
    const int before = niceOfThisThread();
    // Outside the nice range of -20 to 19, so a body that never ran cannot pass by chance.
    int inside = -100;
    Thread thread = startThread([&] { inside = niceOfThisThread(); }, 1, -30);
    thread.join();
    // Lowering the priority needs no privilege, so the exact value can be demanded. The delta of
    // -30 makes no difference in class 1.
    EXPECT_EQ(inside, 19);
    EXPECT_EQ(niceOfThisThread(), before);
}

TEST(Threads, ARefusedPriorityIsIgnoredAndTheBodyStillRuns) {
    // Raising the priority needs a privilege this process may or may not have;
    // either way the thread runs, at the new nice or at the old one.
    const int before = niceOfThisThread();
    // Mixes raised priorities with requests such as delta 99, which is beyond the limit of 31.
    for (const auto& [priorityClass, delta] : {std::pair{2, 31}, {3, 0}, {4, 31}, {9, 0}, {2, 99}}) {
        std::atomic<bool> ran{false};
        int inside = -100;
        Thread thread = startThread(
            [&] {
                ran = true;
                inside = niceOfThisThread();
            },
            priorityClass, delta);
        thread.join();
        EXPECT_TRUE(ran) << "class " << priorityClass;
        const std::optional<int> asked = niceForPriority(priorityClass, delta);
        // Where niceForPriority() gives no value, only the unchanged nice passes.
        EXPECT_TRUE(inside == before || (asked && inside == *asked))
            << "class " << priorityClass << " delta " << delta << ": nice " << inside;
    }
}

TEST(Threads, PriorityClassesMapOntoNiceValues) {
    struct Case {
        int priorityClass;
        int delta;
        std::optional<int> nice;
    };
    // In class 1 the legal deltas all give 19. Class 2 scales the delta by 19/31, drops the
    // fraction and turns the sign, so 31 gives -19 and -31 gives 19.
    const Case cases[] = {
        {1, -30, 19},
        {1, 0, 19},
        {1, 31, 19},
        {2, -31, 19},
        {2, -30, 18},  // 30 * 19 / 31 = 18.4
        {2, 0, 0},
        {2, 31, -19},
        {0, 0, std::nullopt},  // no change
        {5, 0, std::nullopt},
        {-1, 0, std::nullopt},
        {1, 32, std::nullopt},
        {2, -32, std::nullopt},  // deltas run from -31 to 31
    };
    for (const Case& c : cases) {
        EXPECT_EQ(niceForPriority(c.priorityClass, c.delta), c.nice)
            << "class " << c.priorityClass << " delta " << c.delta;
    }
    // For these classes only the range is fixed: no lower priority than normal, and within the
    // system's limit of -20.
    for (const int priorityClass : {3, 4}) {
        const std::optional<int> nice = niceForPriority(priorityClass, 0);
        ASSERT_TRUE(nice.has_value());
        EXPECT_LE(*nice, 0);
        EXPECT_GE(*nice, -20);
    }
}

TEST(Threads, AMovedThreadIsJoinedOnceByItsNewOwner) {
    std::atomic<int> runs{0};
    Thread first = startThread([&] { ++runs; }, 0, 0);
    Thread second = std::move(first);
    EXPECT_FALSE(first.started());  // NOLINT(bugprone-use-after-move): the moved-from thread is what is checked
    EXPECT_TRUE(second.started());
    second.join();
    // After the join there is no thread left to own, so started() is false again, as it is for the
    // moved-from object.
    EXPECT_FALSE(second.started());
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace quarvel::platform
