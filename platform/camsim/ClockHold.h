#pragma once
// The hold by which a grabbing camera keeps a virtual clock from running ahead of its consumer.
//
// In virtual time (platform/win/TimeSource.h) a thread's Sleep returns at once in wall time
// when every participating thread sleeps, so a worker that moves the head and then waits 100 ms
// would give a capture thread that does not participate no wall time to process a fresh frame.
// Rule: from a consumer's first grab on, the camera counts as one participant of the installed
// time source on the consumer's behalf. While the consumer waits inside a grab the camera
// counts as asleep; from the moment a frame is delivered until the consumer asks for the next
// frame, stops grabbing or closes, it counts as running, so no sleeping thread can see the
// clock pass the delivery time meanwhile (GT_ calls still cost their bus time). A consumer that
// itself participates needs no hold: its own participation holds the clock while it processes.
// A wall-clock watchdog (default 5 s) releases a hold that the consumer does not honour, with
// one log line, so that a stuck thread cannot hang a test; the next grab takes the hold again.
// On the steady clock (the application) holding costs nothing: the steady clock never waits.
// A hold must be released (stop grabbing or close) before the time source is removed.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace ruviri::win {
class TimeSource;
}

namespace ruviri::camsim {

class ClockHold {
public:
    explicit ClockHold(std::string owner);
    ~ClockHold();
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;

    // A grab starts on the calling thread; true when its waits count as a participant's.
    bool Enter();
    // The grab returned to the consumer (a frame or not).
    void Leave();
    // Grabbing stopped or the device closed.
    void Release();
    bool Held() const;

    // Wall-clock limit for a hold between two grabs; applies to holds taken afterwards.
    static void SetWatchdog(std::chrono::milliseconds limit);
    static std::chrono::milliseconds Watchdog();

private:
    void ReleaseLocked();
    void WatchdogLoop();

    std::string m_owner;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    ruviri::win::TimeSource* m_source = nullptr;  // the source the hold counts on, null: none
    bool m_inGrab = false;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_lastLeave;
    std::chrono::milliseconds m_limit{5000};
    std::thread m_watchdog;
};

}  // namespace ruviri::camsim
