#include "platform/win/Thread.h"

#include <utility>

#include "platform/win/TimeSource.h"

namespace ruviri::win {

Thread::Thread(std::function<void()> body)
    : m_id(detail::ReserveThreadId()), m_finished(std::make_shared<std::atomic<bool>>(false)) {
    TimeSource* source = &CurrentTimeSource();
    source->AddParticipant();
    m_thread = std::thread([id = m_id, source, finished = m_finished, body = std::move(body)] {
        detail::BindCurrentThread(id);
        detail::AdoptParticipation(source);
        body();
        detail::CloseCurrentThreadQueue();
        finished->store(true);
        detail::EndAdoptedParticipation();
    });
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Join();
        m_thread = std::move(other.m_thread);
        m_id = std::exchange(other.m_id, 0);
        m_finished = std::move(other.m_finished);
    }
    return *this;
}

Thread::~Thread() {
    Join();
}

void Thread::Join() {
    if (!m_thread.joinable())
        return;
    WaitScope wait;
    m_thread.join();
}

}  // namespace ruviri::win
