#include "platform/camsim/ClockHold.h"

#include <atomic>

#include "platform/camsim/Simulation.h"
#include "platform/win/TimeSource.h"

namespace ruviri::camsim {
namespace {
std::atomic<long long> g_watchdogMs{5000};
}

ClockHold::ClockHold(std::string owner) : m_owner(std::move(owner)) {}

ClockHold::~ClockHold() {
    Release();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
}

void ClockHold::SetWatchdog(std::chrono::milliseconds limit) {
    g_watchdogMs = limit.count();
}

std::chrono::milliseconds ClockHold::Watchdog() {
    return std::chrono::milliseconds(g_watchdogMs.load());
}

bool ClockHold::Enter() {
    if (ruviri::win::IsParticipant())
        return true;
    std::lock_guard lock(m_mutex);
    m_inGrab = true;
    if (!m_source) {
        m_source = &ruviri::win::CurrentTimeSource();
        m_source->AddParticipant();
        m_limit = Watchdog();
        if (!m_watchdog.joinable())
            m_watchdog = std::thread([this] { WatchdogLoop(); });
    }
    m_changed.notify_all();
    return true;
}

void ClockHold::Leave() {
    std::lock_guard lock(m_mutex);
    m_inGrab = false;
    m_lastLeave = std::chrono::steady_clock::now();
    m_changed.notify_all();
}

void ClockHold::Release() {
    std::lock_guard lock(m_mutex);
    ReleaseLocked();
    m_changed.notify_all();
}

bool ClockHold::Held() const {
    std::lock_guard lock(m_mutex);
    return m_source != nullptr;
}

void ClockHold::ReleaseLocked() {
    if (m_source) {
        m_source->RemoveParticipant();
        m_source = nullptr;
    }
}

void ClockHold::WatchdogLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_source || m_inGrab) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = m_lastLeave + m_limit;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_source && !m_inGrab &&
            std::chrono::steady_clock::now() >= m_lastLeave + m_limit) {
            ReleaseLocked();
            lock.unlock();
            Log(m_owner + ": the consumer did not ask for a frame within " + std::to_string(m_limit.count()) +
                " ms; the clock hold is released");
            lock.lock();
        }
    }
}

}  // namespace ruviri::camsim
