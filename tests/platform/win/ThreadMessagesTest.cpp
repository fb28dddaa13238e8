/*
 * Checks the message queue that belongs to a thread: messages are posted to a thread id and taken
 * out by that thread itself. The first two tests post to their own thread, so posting and peeking
 * run in sequence on one queue. The later ones post to a worker and to threads that have ended.
 * Tests on the main thread share its queue, so those that peek there drain it first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win/Thread.h"
#include "platform/win/ThreadMessages.h"

namespace {

using ruviri::win::ThreadMessage;

// Empties the calling thread's queue so that one test's messages do not reach the next.
void DrainOwnQueue() {
    ThreadMessage message;
    // An unbounded peek removes what it returns, so the loop ends once the queue is empty.
    while (ruviri::win::PeekThreadMessage(message)) {
    }
}

TEST(ThreadMessages, RangePeekTakesOnlyMessagesInRange) {
    DrainOwnQueue();
    const auto self = ruviri::win::CurrentThreadId();
    ASSERT_NE(self, 0u);
    ASSERT_TRUE(ruviri::win::PostThreadMessage(self, 1000, 1, 2));
    ASSERT_TRUE(ruviri::win::PostThreadMessage(self, 1125, 3, 4));
    ASSERT_TRUE(ruviri::win::PostThreadMessage(self, 1127));

    ThreadMessage message;
    // 1125 and 1127 lie within 1124 to 1144 and come out in posting order; 1000 is older but is
    // passed over.
    ASSERT_TRUE(ruviri::win::PeekThreadMessage(message, 1124, 1144));
    EXPECT_EQ(message.message, 1125u);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.lParam, 4);
    ASSERT_TRUE(ruviri::win::PeekThreadMessage(message, 1124, 1144));
    EXPECT_EQ(message.message, 1127u);
    EXPECT_FALSE(ruviri::win::PeekThreadMessage(message, 1124, 1144));

    // The message outside the range kept its place.
    EXPECT_EQ(ruviri::win::PendingThreadMessages(), 1u);
    ASSERT_TRUE(ruviri::win::PeekThreadMessage(message));
    EXPECT_EQ(message.message, 1000u);
    EXPECT_EQ(ruviri::win::PendingThreadMessages(), 0u);
}

TEST(ThreadMessages, PeekWithoutRemoveLeavesTheMessage) {
    DrainOwnQueue();
    const auto self = ruviri::win::CurrentThreadId();
    ruviri::win::PostThreadMessage(self, 1126);
    ThreadMessage message;
    ASSERT_TRUE(ruviri::win::PeekThreadMessage(message, 1124, 1144, false));
    EXPECT_EQ(message.message, 1126u);
    EXPECT_EQ(ruviri::win::PendingThreadMessages(), 1u);
    DrainOwnQueue();
}

TEST(ThreadMessages, WorkerReceivesMessagesPostedRightAfterItsStart) {
    std::atomic<bool> go{false};
    std::vector<std::uint32_t> received;
    ruviri::win::Thread worker([&] {
        // Holds the worker back until both posts are queued; otherwise its peek loop could meet an
        // empty queue and end early.
        while (!go) {
        }
        ThreadMessage message;
        while (ruviri::win::PeekThreadMessage(message, 1124, 1144))
            received.push_back(message.message);
    });
    ASSERT_NE(worker.Id(), 0u);
    ASSERT_NE(worker.Id(), ruviri::win::CurrentThreadId());
    EXPECT_TRUE(ruviri::win::PostThreadMessage(worker.Id(), 1125));
    EXPECT_TRUE(ruviri::win::PostThreadMessage(worker.Id(), 1127));
    go = true;
    worker.Join();
    EXPECT_EQ(received, (std::vector<std::uint32_t>{1125, 1127}));
    EXPECT_TRUE(worker.Finished());
}

TEST(ThreadMessages, PostToAnEndedThreadIsDropped) {
    ruviri::win::Thread worker([] {});
    const auto id = worker.Id();
    worker.Join();
    EXPECT_FALSE(ruviri::win::PostThreadMessage(id, 1127));
    EXPECT_FALSE(ruviri::win::PostThreadMessage(0, 1127));

    // A plain thread's queue ends with the thread too.
    ruviri::win::ThreadId plainId = 0;
    // The id is taken inside the thread, and the join makes it readable here.
    std::thread plain([&] { plainId = ruviri::win::CurrentThreadId(); });
    plain.join();
    EXPECT_FALSE(ruviri::win::PostThreadMessage(plainId, 1125));
}

TEST(ThreadMessages, ThreadIdsAreDistinct) {
    ruviri::win::Thread a([] {});
    ruviri::win::Thread b([] {});
    EXPECT_NE(a.Id(), b.Id());
}

}  // namespace
