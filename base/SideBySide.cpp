#include "base/SideBySide.h"

#include <exception>

namespace ruviri {

SideBySideThreads::SideBySideThreads(unsigned maxThreads, std::size_t minItems)
    : m_threads(std::max(1u, std::min(maxThreads, std::thread::hardware_concurrency()))),
      m_minItems(minItems) {}

SideBySideThreads::~SideBySideThreads() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : m_helpers) {
        helper.join();
    }
}

void SideBySideThreads::RunRound(const std::function<void()>& run) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_helpers.empty()) {
            m_helpers.reserve(m_threads - 1);
            for (unsigned t = 1; t < m_threads; ++t) {
                m_helpers.emplace_back([this] { Help(); });
            }
        }
        m_run = &run;
        ++m_round;
        m_busy = static_cast<unsigned>(m_helpers.size());
    }
    m_wake.notify_all();
    // The helpers work on this round's state (on this thread's stack) until they leave it: a
    // failure here is handed on only after they have.
    std::exception_ptr failure;
    try {
        run();
    } catch (...) {
        failure = std::current_exception();
    }
    // The round's items were all taken; the helpers still running theirs are waited for, so
    // everything they wrote is seen here once they have left the round.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_busy == 0; });
        m_run = nullptr;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void SideBySideThreads::Help() {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this, &seen] { return m_stop || m_round != seen; });
        if (m_stop) {
            return;
        }
        seen = m_round;
        const std::function<void()>* run = m_run;
        lock.unlock();
        (*run)();
        lock.lock();
        if (--m_busy == 0) {
            m_done.notify_one();
        }
    }
}

}  // namespace ruviri
