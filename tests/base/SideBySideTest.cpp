#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/SideBySide.h"

namespace {

struct RangeCase {
    std::size_t first;
    std::size_t last;
};

// Every index of the range run once and no other, however the range compares with the slices
// and with the count below which the calling thread works alone.
const RangeCase kRanges[] = {{0, 0},  {5, 5},  {9, 3},    {0, 1},     {0, 15},
                             {0, 16}, {7, 24}, {3, 1003}, {0, 100000}};

void ExpectEachIndexOnce(const std::vector<std::atomic<int>>& runs, const RangeCase& range) {
    int wrong = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int expected = i >= range.first && i < range.last ? 1 : 0;
        if (runs[i].load() != expected && ++wrong <= 3) {
            ADD_FAILURE() << "index " << i << " of [" << range.first << ", " << range.last << ") ran "
                          << runs[i].load() << " times";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SideBySide, EveryIndexRunsOnceInOneCallAndInEachRoundOfLastingThreads) {
    ruviri::SideBySideThreads threads;
    for (const RangeCase& range : kRanges) {
        const std::size_t size = std::max(range.first, range.last) + 2;
        {
            std::vector<std::atomic<int>> runs(size);
            ruviri::ForEachIndexSideBySide(range.first, range.last,
                                           [&](std::size_t i) { runs[i].fetch_add(1); });
            ExpectEachIndexOnce(runs, range);
        }
        {
            std::vector<std::atomic<int>> runs(size);
            threads.ForEachIndex(range.first, range.last, [&](std::size_t i) { runs[i].fetch_add(1); });
            ExpectEachIndexOnce(runs, range);
        }
    }
}

// What the helpers wrote in a round (plain writes, no atomics) is there when the round returns,
// round after round on the same threads, and every round uses only the threads started once.
TEST(SideBySide, ARoundsResultsAreCompleteWhenItReturns) {
    ruviri::SideBySideThreads threads;
    std::set<std::thread::id> workers;
    std::vector<std::thread::id> ranOn(4096);
    for (int round = 0; round < 300; ++round) {
        std::vector<long> values(static_cast<std::size_t>(100 + round * 13), -1);
        threads.ForEachIndex(0, values.size(), [&](std::size_t i) {
            values[i] = static_cast<long>(i) * round;
            ranOn[i] = std::this_thread::get_id();
        });
        for (std::size_t i = 0; i < values.size(); ++i) {
            ASSERT_EQ(values[i], static_cast<long>(i) * round) << "round " << round << ", index " << i;
        }
        workers.insert(ranOn.begin(), ranOn.begin() + static_cast<std::ptrdiff_t>(values.size()));
    }
    EXPECT_LE(workers.size(), threads.Threads());
}

// A failure on the calling thread comes out of the round only once the helpers have left it (they
// work on the round's state), and the same threads take the next round.
TEST(SideBySide, AFailureComesOutOnceTheHelpersLeftTheRound) {
    ruviri::SideBySideThreads threads;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> working{0};
    std::atomic<bool> failed{false};
    auto work = [&](std::size_t) {
        working.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        const bool fail = std::this_thread::get_id() == caller && !failed.exchange(true);
        working.fetch_sub(1);
        if (fail) {
            throw std::runtime_error("no room");
        }
    };
    EXPECT_THROW(threads.ForEachIndex(0, 2000, work), std::runtime_error);
    EXPECT_EQ(working.load(), 0) << "a helper was still working when the failure came out";
    std::vector<std::atomic<int>> runs(500);
    threads.ForEachIndex(0, runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
    ExpectEachIndexOnce(runs, {0, runs.size()});
}

}  // namespace
