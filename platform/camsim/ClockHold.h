#pragma once
// The hold by which a grabbing camera keeps a virtual clock from running ahead of its consumer.
//
// In virtual time (platform/win/TimeSource.h) Sleep returns at once in wall time when every
// participating thread sleeps, so a worker that moves the head and then waits 100 ms would give
// a capture thread that does not participate no wall time to process a fresh frame.
// Rule: a thread that grabs from a simulated camera participates in the installed time source
// from its first grab on, as if it held a ruviri::win::ThreadRegistration: while it waits in a
// grab or sleeps it counts as asleep; from the moment a frame is delivered until it asks for the
// next frame (or sleeps, or stops grabbing) it counts as running, so no sleeping thread sees the
// clock pass the frame's delivery meanwhile (GT_ calls still cost their bus time). The
// participation ends when the thread stops grabbing or closes the camera itself, when a grab
// of it finds the camera stopped or closed, or when the thread ends. A thread that already
// participates (ruviri::win::Thread, a ThreadRegistration) is left as it is; its own
// participation holds the clock while it processes.
// A consumer that neither grabs nor sleeps for a wall-clock watchdog (default 5 s) after a
// frame, blocked elsewhere, does not honour the hold: the watchdog releases it with one log
// line, so that a stuck thread cannot hang a test (the thread's later sleeps then no longer
// hold the clock back; its next grab takes the hold again).
// On the steady clock (the application) holding costs nothing. Close the cameras before the
// time source is removed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ruviri::win {
class TimeSource;
}

namespace ruviri::camsim {

// One consumer thread's participation taken by a grab.
struct Adoption {
    ruviri::win::TimeSource* source = nullptr;
    std::atomic<bool> counted{false};  // the participant count we added still stands
};

class ClockHold {
public:
    explicit ClockHold(std::string owner);
    ~ClockHold();
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;

    // A grab starts on the calling thread; returns whether its waits count as a participant's.
    bool Enter();
    // The grab returned to the consumer.
    void Leave();
    // Grabbing stopped or the device closed; ends the participation when called by the consumer.
    void Release();
    // A grab of the calling thread found the camera stopped or closed.
    void EndOnThisThread();
    // True while a consumer's participation taken by this camera stands.
    bool Held() const;

    // Wall-clock limit between a delivery and the next grab; applies to grabs afterwards.
    static void SetWatchdog(std::chrono::milliseconds limit);
    static std::chrono::milliseconds Watchdog();

private:
    void WatchdogLoop();

    std::string m_owner;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::shared_ptr<Adoption> m_adoption;
    bool m_inGrab = false;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_lastLeave;
    std::chrono::milliseconds m_limit{5000};
    std::thread m_watchdog;
};

}  // namespace ruviri::camsim
