// The card release notice calls its listeners with no lock held: a listener may end subscriptions
// on its own thread or wait for another thread that ends one, and an ended subscription is never
// called again; one ended on another thread while its listener runs waits for the listener.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "app/document/CardRelease.h"
#include "machine/card/NewMotionCard.h"

namespace {

using namespace std::chrono_literals;

// Long enough for a thread that is not blocked to get through a few locks, short enough that a
// deadlock shows as a failure rather than a hang.
constexpr auto kNoDeadlockWithin = 5s;

// Runs the release on a thread of its own; false when it had not returned in time (the thread is
// then left behind, blocked).
bool ReleaseReturnsInTime(const CNewMotionCard& card) {
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> done = returned->get_future();
    std::thread([&card, returned] {
        ruviri::ReleaseCard(card);
        returned->set_value();
    }).detach();
    return done.wait_for(kNoDeadlockWithin) == std::future_status::ready;
}

}  // namespace

// A listener ends a later subscription, on its own thread or from another thread that it waits
// for: the wait ends, and the ended subscription is not called.
TEST(CardRelease, AListenerEndsAnotherSubscriptionOnItsThreadOrFromAnother) {
    for (const bool fromAnotherThread : {false, true}) {
        SCOPED_TRACE(fromAnotherThread ? "from another thread" : "on its own thread");
        const CNewMotionCard card;
        std::atomic<int> laterCalls{0};
        std::unique_ptr<ruviri::CardReleaseSubscription> later;
        std::thread ender;
        bool endedInTime = false;
        const ruviri::CardReleaseSubscription first([&](const CNewMotionCard&) {
            if (!fromAnotherThread) {
                later.reset();
                endedInTime = true;
                return;
            }
            // As a holder that joins a worker whose end stops listening; the join itself waits
            // after the release, so a failing case cannot hang the test.
            std::promise<void> ended;
            std::future<void> endedFuture = ended.get_future();
            ender = std::thread([&later, ended = std::move(ended)]() mutable {
                later.reset();
                ended.set_value();
            });
            endedInTime = endedFuture.wait_for(kNoDeadlockWithin) == std::future_status::ready;
        });
        later =
            std::make_unique<ruviri::CardReleaseSubscription>([&](const CNewMotionCard&) { ++laterCalls; });

        ruviri::ReleaseCard(card);
        if (ender.joinable())
            ender.join();
        EXPECT_TRUE(endedInTime) << "the subscription's end waited for the listener's call";
        EXPECT_EQ(later, nullptr);
        EXPECT_EQ(laterCalls.load(), 0) << "called after it ended";
    }
}

// A listener ends its own subscription and goes on: the release returns, the rest of the
// listener runs, the other listeners are still called, and a later release calls it no more.
TEST(CardRelease, AListenerEndsItsOwnSubscription) {
    const CNewMotionCard card;
    int calls = 0;
    bool wentOn = false;
    int otherCalls = 0;
    std::unique_ptr<ruviri::CardReleaseSubscription> own;
    own = std::make_unique<ruviri::CardReleaseSubscription>([&](const CNewMotionCard& released) {
        ++calls;
        own.reset();
        wentOn = &released == &card;
    });
    const ruviri::CardReleaseSubscription other([&](const CNewMotionCard&) { ++otherCalls; });

    ASSERT_TRUE(ReleaseReturnsInTime(card));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(own, nullptr);
    EXPECT_EQ(otherCalls, 1);
    ruviri::ReleaseCard(card);
    EXPECT_EQ(calls, 1) << "called after it ended";
    EXPECT_EQ(otherCalls, 2);
}

// A holder that ends on another thread while its listener runs must not go before the listener
// is done with it: the end returns only after the listener has.
TEST(CardRelease, AnEndOnAnotherThreadWaitsForTheRunningListener) {
    const CNewMotionCard card;
    std::promise<void> entered;
    std::promise<void> go;
    std::shared_future<void> goFuture = go.get_future().share();
    std::atomic<bool> listenerReturned{false};
    auto subscription = std::make_unique<ruviri::CardReleaseSubscription>([&](const CNewMotionCard&) {
        entered.set_value();
        goFuture.wait_for(kNoDeadlockWithin);
        listenerReturned = true;
    });
    std::thread releaser([&card] { ruviri::ReleaseCard(card); });
    ASSERT_EQ(entered.get_future().wait_for(kNoDeadlockWithin), std::future_status::ready);

    std::atomic<bool> ended{false};
    bool listenerHadReturned = false;
    std::thread ender([&] {
        subscription.reset();
        listenerHadReturned = listenerReturned.load();
        ended = true;
    });
    // An end that did not wait has returned by now.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(ended.load()) << "the end did not wait for the listener";
    go.set_value();
    ender.join();
    releaser.join();
    EXPECT_TRUE(listenerHadReturned);
}
