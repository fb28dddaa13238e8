#include "platform/camsim/ClockHold.h"

#include "platform/camsim/Simulation.h"
#include "platform/win/TimeSource.h"

namespace ruviri::camsim {
namespace {

std::atomic<long long> g_watchdogMs{5000};

// The calling thread's participation taken by a grab; ended at the latest when the thread ends.
struct Holder {
    std::shared_ptr<Adoption> adoption;
    ~Holder() { End(); }
    void End() {
        if (!adoption)
            return;
        const bool sameSource = adoption->source == ruviri::win::InstalledTimeSource();
        if (adoption->counted.exchange(false) && sameSource) {
            ruviri::win::detail::EndAdoptedParticipation();  // removes our count
        } else {
            // Already released by the watchdog, or the source is gone: only forget it here.
            ruviri::win::detail::AdoptParticipation(nullptr);
            ruviri::win::detail::EndAdoptedParticipation();
        }
        adoption.reset();
    }
};
thread_local Holder t_holder;

}  // namespace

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
    ruviri::win::TimeSource* source = ruviri::win::InstalledTimeSource();
    if (!source)
        return false;  // the steady clock: nothing to hold
    if (t_holder.adoption && t_holder.adoption->source != source)
        t_holder.End();  // taken on a time source that has gone since
    if (!t_holder.adoption) {
        if (ruviri::win::IsParticipant())
            return true;  // participates by itself
        auto adoption = std::make_shared<Adoption>();
        adoption->source = source;
        source->AddParticipant();
        adoption->counted = true;
        ruviri::win::detail::AdoptParticipation(source);
        t_holder.adoption = std::move(adoption);
    } else if (!t_holder.adoption->counted.load() && t_holder.adoption->source == source) {
        // Released by a watchdog: this grab takes the hold again.
        source->AddParticipant();
        t_holder.adoption->counted = true;
    }
    std::lock_guard lock(m_mutex);
    m_adoption = t_holder.adoption;
    m_inGrab = true;
    m_limit = Watchdog();
    if (!m_watchdog.joinable())
        m_watchdog = std::thread([this] { WatchdogLoop(); });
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
    if (m_adoption && t_holder.adoption == m_adoption)
        t_holder.End();
    // A consumer on another thread ends its participation at its next grab or when it ends.
    m_adoption.reset();
    m_changed.notify_all();
}

void ClockHold::EndOnThisThread() {
    std::lock_guard lock(m_mutex);
    if (t_holder.adoption && t_holder.adoption == m_adoption)
        m_adoption.reset();
    t_holder.End();
    m_changed.notify_all();
}

bool ClockHold::Held() const {
    std::lock_guard lock(m_mutex);
    return m_adoption && m_adoption->counted.load();
}

void ClockHold::WatchdogLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_adoption || !m_adoption->counted.load() || m_inGrab) {
            m_changed.wait_for(lock, std::chrono::milliseconds(200));
            continue;
        }
        const auto deadline = m_lastLeave + m_limit;
        m_changed.wait_until(lock, deadline);
        if (m_stop || !m_adoption || m_inGrab || std::chrono::steady_clock::now() < m_lastLeave + m_limit)
            continue;
        // The consumer has not asked for a frame for the whole limit: give the clock back.
        std::shared_ptr<Adoption> adoption = m_adoption;
        if (adoption->counted.exchange(false) && adoption->source == ruviri::win::InstalledTimeSource()) {
            adoption->source->RemoveParticipant();
            lock.unlock();
            Log(m_owner + ": the consumer did not ask for a frame within " + std::to_string(m_limit.count()) +
                " ms; the clock hold is released");
            lock.lock();
        }
    }
}

}  // namespace ruviri::camsim
