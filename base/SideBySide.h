#pragma once
// Work on many independent items spread over a few threads: each index is handed to exactly one
// thread, so an item's result does not depend on which thread made it.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace ruviri {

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
    // Slices small enough that the threads end together, large enough to share few counters.
    const std::size_t slice = std::clamp<std::size_t>(count / (8 * threads), 1, 32);
    std::atomic<std::size_t> next{first};
    auto run = [&] {
        for (std::size_t start = next.fetch_add(slice); start < last; start = next.fetch_add(slice)) {
            const std::size_t end = std::min(last, start + slice);
            for (std::size_t i = start; i < end; ++i) {
                work(i);
            }
        }
    };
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

}  // namespace ruviri
