#pragma once
// Time for the Windows calls Sleep and GetTickCount, taken from an installable time source.
//
// The default source is the steady clock: Sleep really sleeps. The simulated motion card
// installs a source of its own (platform/gts/SimCard.h): in its real-time mode it is the steady
// clock again, in its virtual mode time moves only when the program acts, so that tests run
// minutes of machine time in milliseconds.
//
// Thread registration (matters only for a virtual source).
// A clock that moves only when the program acts must know when nobody can act any more: it
// jumps to the earliest wake time once every *participating* thread is asleep in Sleep or waits
// inside a WaitScope. Therefore:
//  - a thread started with ruviri::win::Thread (Thread.h) participates from before its start
//    until its body returns, so the clock cannot jump while it is being started;
//  - any other thread participates while it holds a ThreadRegistration (nesting is allowed);
//    a test's main thread that drives the card while workers sleep registers this way, or the
//    clock may jump ahead while it is still busy; so does a thread that starts several workers
//    whose sleeps must overlap, or the first one's sleep may run out before the next starts;
//  - a thread that does not participate never holds the clock back; its Sleep still waits
//    until the clock reaches its wake time, and may itself move the clock when no participant
//    is running;
//  - a participating thread that blocks on anything but Sleep (joining a thread, waiting for a
//    condition or a mutex held by another participant) blocks inside a WaitScope
//    (Thread::Join does this), or the clock stops and both threads wait for ever.
// Install or remove a source only while no thread participates.
#include <cstdint>

namespace ruviri::win {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    // Microseconds since the source's own zero.
    virtual std::int64_t NowMicroseconds() = 0;
    // Blocks the calling thread for the given milliseconds of this source's time.
    virtual void Sleep(std::uint32_t milliseconds, bool participant) = 0;
    // A platform call that does not block (a message peek, a tick read) was made; a virtual
    // source lets a little time pass so that loops polling such calls make progress.
    virtual void ChargeCall() {}
    virtual void AddParticipant() {}
    virtual void RemoveParticipant() {}
    // A participant starts and ends a blocking wait outside Sleep.
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

// nullptr restores the steady clock.
void InstallTimeSource(TimeSource* source);
TimeSource& CurrentTimeSource();
// The installed source, nullptr while the steady clock serves.
TimeSource* InstalledTimeSource();

std::int64_t NowMicroseconds();

// Sleeps on the steady clock whatever source is installed (0: gives up the processor).
void SleepSteady(std::uint32_t milliseconds);

// True while the calling thread participates (see above).
bool IsParticipant();

// The calling thread participates while an object of this class lives.
class ThreadRegistration {
public:
    ThreadRegistration();
    ~ThreadRegistration();
    ThreadRegistration(const ThreadRegistration&) = delete;
    ThreadRegistration& operator=(const ThreadRegistration&) = delete;
};

// A participating thread that blocks outside Sleep does so while an object of this class lives.
// On a thread that does not participate it does nothing.
class WaitScope {
public:
    WaitScope();
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    TimeSource* m_source = nullptr;
};

namespace detail {
// Used by Thread: the new thread takes over a participation its creator opened for it.
void AdoptParticipation(TimeSource* source);
void EndAdoptedParticipation();
}  // namespace detail

}  // namespace ruviri::win

// The Windows calls. Sleep (0) gives up the processor; GetTickCount is the source's time in
// milliseconds as a 32-bit count that wraps after about 49.7 days.
void Sleep(std::uint32_t milliseconds);
std::uint32_t GetTickCount();
