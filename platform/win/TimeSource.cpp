/*
 * Sends time reads and sleeps to the installed source, or to a steady clock when none is
 * installed, and records per thread whether it takes part in that source's clock. The thread-local
 * record holds a source and a nesting depth: registrations raise and lower the depth, and the
 * source is told at the outermost ones. Sleep and WaitScope consult the same record.
 */
#include "platform/win/TimeSource.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace ruviri::win {
namespace {

class SteadyTimeSource final : public TimeSource {
public:
    std::int64_t NowMicroseconds() override {
        const auto elapsed = std::chrono::steady_clock::now() - m_zero;
        return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    }
    void Sleep(std::uint32_t milliseconds, bool) override { SleepSteady(milliseconds); }

private:
    const std::chrono::steady_clock::time_point m_zero = std::chrono::steady_clock::now();
};

SteadyTimeSource& Steady() {
    // Built on first use, which is also when its clock's zero is taken.
    static SteadyTimeSource source;
    return source;
}

std::atomic<TimeSource*> g_source{nullptr};

// The source this thread participates with and how often it registered.
struct Participation {
    TimeSource* source = nullptr;
    int depth = 0;
};
thread_local Participation t_participation;

}  // namespace

void InstallTimeSource(TimeSource* source) {
    g_source.store(source);
}

TimeSource* InstalledTimeSource() {
    return g_source.load();
}

TimeSource& CurrentTimeSource() {
    TimeSource* source = g_source.load();
    return source ? *source : Steady();
}

std::int64_t NowMicroseconds() {
    return CurrentTimeSource().NowMicroseconds();
}

void SleepSteady(std::uint32_t milliseconds) {
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool IsParticipant() {
    // The source is compared too: a registration with a source that has since been replaced does
    // not count for the current one.
    return t_participation.depth > 0 && t_participation.source == &CurrentTimeSource();
}

ThreadRegistration::ThreadRegistration() {
    if (t_participation.depth++ == 0) {
        // Remembered so that the matching RemoveParticipant reaches the source that counted this
        // thread, whatever is installed by then.
        t_participation.source = &CurrentTimeSource();
        t_participation.source->AddParticipant();
    }
}

ThreadRegistration::~ThreadRegistration() {
    if (--t_participation.depth == 0) {
        t_participation.source->RemoveParticipant();
        t_participation.source = nullptr;
    }
}

WaitScope::WaitScope() {
    if (IsParticipant()) {
        m_source = t_participation.source;
        m_source->BeginWait();
    }
}

WaitScope::~WaitScope() {
    // Still null if the thread did not participate at construction, so EndWait is sent just where
    // BeginWait was.
    if (m_source)
        m_source->EndWait();
}

namespace detail {

// Does not call AddParticipant, as the creator has already done so for this thread; the depth of 1
// makes any ThreadRegistration inside the thread a nested one.
void AdoptParticipation(TimeSource* source) {
    t_participation.source = source;
    t_participation.depth = 1;
}

void EndAdoptedParticipation() {
    if (t_participation.depth > 0 && t_participation.source)
        t_participation.source->RemoveParticipant();
    t_participation = {};
}

}  // namespace detail
}  // namespace ruviri::win

void Sleep(std::uint32_t milliseconds) {
    ruviri::win::CurrentTimeSource().Sleep(milliseconds, ruviri::win::IsParticipant());
}

std::uint32_t GetTickCount() {
    ruviri::win::TimeSource& source = ruviri::win::CurrentTimeSource();
    // Whole milliseconds, cut to 32 bits: 1999 microseconds give 1, and 4294967296 milliseconds
    // give 0. The tick is read before the charge, so it does not include it.
    const auto ticks =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(source.NowMicroseconds() / 1000));
    source.ChargeCall();
    return ticks;
}
