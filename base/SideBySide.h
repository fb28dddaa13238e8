#pragma once
// Work on many independent items spread over a few threads: each index is handed to exactly one
// thread, so an item's result does not depend on which thread made it.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ruviri {

namespace side_by_side {

// Slices small enough that the threads end together, large enough to share few counters.
inline std::size_t SliceOf(std::size_t count, unsigned threads) {
    return std::clamp<std::size_t>(count / (8 * static_cast<std::size_t>(threads)), 1, 32);
}

// Takes slices of [next, last) until none is left.
template <class Work>
void RunSlices(std::atomic<std::size_t>& next, std::size_t last, std::size_t slice, const Work& work) {
    for (std::size_t start = next.fetch_add(slice); start < last; start = next.fetch_add(slice)) {
        const std::size_t end = std::min(last, start + slice);
        for (std::size_t i = start; i < end; ++i) {
            work(i);
        }
    }
}

}  // namespace side_by_side

// Runs work(i) for every i in [first, last), on up to maxThreads threads (the calling thread one
// of them); fewer than minItems items run on the calling thread alone. Returns when all ran.
template <class Work>
void ForEachIndexSideBySide(std::size_t first, std::size_t last, const Work& work, unsigned maxThreads = 8,
                            std::size_t minItems = 16) {
    const std::size_t count = last > first ? last - first : 0;
    const unsigned threads = std::min(maxThreads, std::max(1u, std::thread::hardware_concurrency()));
    if (count < minItems || threads < 2) {
        for (std::size_t i = first; i < last; ++i) {
            work(i);
        }
        return;
    }
    const std::size_t slice = side_by_side::SliceOf(count, threads);
    std::atomic<std::size_t> next{first};
    auto run = [&] { side_by_side::RunSlices(next, last, slice, work); };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        helpers.emplace_back(run);
    }
    run();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

// The same work in many rounds (a batch at a time) on helper threads that last: they start with
// the first round that needs them and are joined when this ends, instead of starting and ending
// with every round. One thread hands out the rounds; a round returns when all its items ran.
class SideBySideThreads {
public:
    explicit SideBySideThreads(unsigned maxThreads = 8, std::size_t minItems = 16);
    ~SideBySideThreads();
    SideBySideThreads(const SideBySideThreads&) = delete;
    SideBySideThreads& operator=(const SideBySideThreads&) = delete;

    // The threads a round runs on, the calling one included.
    unsigned Threads() const { return m_threads; }

    template <class Work>
    void ForEachIndex(std::size_t first, std::size_t last, const Work& work) {
        const std::size_t count = last > first ? last - first : 0;
        if (count < m_minItems || m_threads < 2) {
            for (std::size_t i = first; i < last; ++i) {
                work(i);
            }
            return;
        }
        const std::size_t slice = side_by_side::SliceOf(count, m_threads);
        std::atomic<std::size_t> next{first};
        RunRound([&] { side_by_side::RunSlices(next, last, slice, work); });
    }

private:
    // Hands run to every helper, runs it here too and returns when all have run it.
    void RunRound(const std::function<void()>& run);
    void Help();

    const unsigned m_threads;
    const std::size_t m_minItems;
    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // Guarded by m_mutex: the round's work, its number, the helpers still in it, the end.
    const std::function<void()>* m_run = nullptr;
    unsigned long m_round = 0;
    unsigned m_busy = 0;
    bool m_stop = false;
};

}  // namespace ruviri
