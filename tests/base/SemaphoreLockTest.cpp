/*
 * Checks that CSemaphoreLock holds a CSemaphore from construction until Unlock or the end of its
 * scope. The section can be entered again by the thread that holds it, so whether it is free can
 * only be tested from a second thread, which OtherThreadCanEnter does.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "base/SemaphoreLock.h"

namespace {

// True when another thread enters the section within a second. When it cannot, this thread
// still holds the section once too often: it leaves it so that the other thread can finish.
bool OtherThreadCanEnter(CSemaphore& semaphore) {
    std::promise<void> entered;
    std::future<void> enteredFuture = entered.get_future();
    std::thread other([&] {
        CSemaphoreLock lock(&semaphore);
        entered.set_value();
    });
    const bool inTime = enteredFuture.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    // Without this the join below would wait forever.
    if (!inTime) {
        semaphore.Unlock();
    }
    other.join();
    return inTime;
}

TEST(SemaphoreLock, NestedLocksInOneThreadDoNotBlock) {
    CSemaphore semaphore;
    CSemaphoreLock outer(&semaphore);
    {
        CSemaphoreLock inner(&semaphore);
        EXPECT_TRUE(inner.IsLocked());
    }
    // The inner lock gave back only its own entry.
    EXPECT_TRUE(outer.IsLocked());
}

TEST(SemaphoreLock, ASecondThreadWaitsUntilTheHolderLeaves) {
    CSemaphore semaphore;
    std::atomic<int> stage{0};
    std::thread holder;
    {
        CSemaphoreLock lock(&semaphore);
        holder = std::thread([&] {
            stage = 1;
            CSemaphoreLock waiting(&semaphore);
            stage = 2;
        });
        // Waits until the thread runs, so that the pause below measures blocking and not a slow
        // start.
        while (stage.load() == 0) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(stage.load(), 1);
    }
    holder.join();
    EXPECT_EQ(stage.load(), 2);
}

TEST(SemaphoreLock, UnlockLeavesEarlyAndOnlyOnce) {
    CSemaphore semaphore;
    CSemaphoreLock lock(&semaphore);
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    // The second call must not leave the section again. The lock object is still in scope during
    // the check below, so its destructor cannot be what frees the section.
    lock.Unlock();
    EXPECT_TRUE(OtherThreadCanEnter(semaphore));
}

TEST(SemaphoreLock, LeavingThroughAnExceptionReleasesTheSection) {
    CSemaphore semaphore;
    auto guarded = [&] {
        // Unwinding the stack destroys this lock, which is the only release here.
        CSemaphoreLock lock(&semaphore);
        throw std::runtime_error("leaves early");
    };
    EXPECT_THROW(guarded(), std::runtime_error);
    EXPECT_TRUE(OtherThreadCanEnter(semaphore));
}

TEST(SemaphoreLock, TheGlobalSectionIsUsable) {
    CSemaphoreLock lock(&g_csGlobal);
    CSemaphoreLock again(&g_csGlobal);
    EXPECT_TRUE(again.IsLocked());
}

}  // namespace
