/*
 * Runs a body on a std::thread that is counted in the time source before it starts and leaves it
 * as its last step. The finished and stop flags are shared with the running lambda, so they stay
 * valid when the Thread object is moved.
 */
#include "platform/win/Thread.h"

#include <system_error>
#include <utility>

#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace ruviri::win {

Thread::Thread(std::function<void()> body)
    : m_id(detail::ReserveThreadId()),
      m_finished(std::make_shared<std::atomic<bool>>(false)),
      m_stop(std::make_shared<std::atomic<bool>>(false)) {
    TimeSource* source = &CurrentTimeSource();
    source->AddParticipant();
    try {
        m_thread =
            std::thread([id = m_id, source, finished = m_finished, stop = m_stop, body = std::move(body)] {
                detail::BindCurrentThread(id);
                detail::AdoptParticipation(source);
                SetMessageBoxStopOfThisThread(stop);
                body();
                detail::CloseCurrentThreadQueue();
                // Set after the queue is closed, so whoever sees Finished() true can rely on that.
                finished->store(true);
                detail::EndAdoptedParticipation();
            });
    } catch (...) {
        // No thread will end the participation or close the queue: a virtual clock would wait
        // for ever for a participant that never runs.
        source->RemoveParticipant();
        detail::ReleaseThreadId(std::exchange(m_id, 0));
        throw;
    }
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // Assigning over a joinable std::thread would terminate the program.
        Join();
        m_thread = std::move(other.m_thread);
        m_id = std::exchange(other.m_id, 0);
        m_finished = std::move(other.m_finished);
        m_stop = std::move(other.m_stop);
    }
    return *this;
}

Thread::~Thread() {
    Join();
}

void Thread::AskStop() {
    if (m_stop)
        m_stop->store(true);
}

void Thread::Join() {
    // Covers default-made, moved-from and already joined objects, so Join can be repeated.
    if (!m_thread.joinable())
        return;
    WaitScope wait;
    m_thread.join();
}

}  // namespace ruviri::win
