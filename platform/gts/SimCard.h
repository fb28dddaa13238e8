#pragma once
// The simulated motion card: the controller behind the GT_ calls (Gts.h), its clock, the
// simulated machine, fault injection and the journal.
//
// A SimCard installs itself as the card the GT_ calls act on and its clock as the time source of
// Sleep and GetTickCount (platform/win/TimeSource.h); its destructor restores what was installed
// before. Create at most one at a time, and destroy it only after every thread that calls it
// has ended. When the program makes a GT_ call with no SimCard installed, a process-wide card in
// real-time mode is created for it (the application's built-in machine); it is configured by the
// GT_LoadConfig of the card start-up.
//
// Time. The controller runs in integer microseconds with a servo tick of 1 ms; every tick
// moves the profiles and the coordinate systems. Events scheduled at a time (faults, input
// changes, delayed follower inputs, Schedule) run at exactly that time, before the tick of the
// same time, on whichever thread moves the clock past them.
// - Virtual mode (tests): time moves only when the program acts. Every GT_ call, message peek,
//   GetTickCount and Sleep (0) costs a fixed bus time (default 20 us), so the wait loops that poll
//   without sleeping make progress. Sleep (n) blocks until the clock reaches the thread's wake
//   time; the clock jumps to the earliest wake time once every participating thread is asleep
//   or waiting in a platform wait, so concurrent sleeps do not add up. How a thread
//   participates is told in platform/win/TimeSource.h: start workers with ruviri::win::Thread,
//   or hold a ruviri::win::ThreadRegistration; a test's main thread that only waits may stay
//   unregistered. Scheduled actions run with the card's lock held; GT_ calls made from them
//   cost no bus time, and Sleep inside them returns at once.
// - Real-time mode (the application): a background thread steps the controller against the
//   steady clock, every call first catches up with it, and Sleep really sleeps.
//
// Units of this class: profiles 1 to 10, physical positions in pulses (see SimMachine.h),
// input and output numbers 1 to 16, times in microseconds of the card's clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gts/Journal.h"
#include "platform/gts/SimMachine.h"

namespace ruviri::gts {

namespace detail {
class Controller;
}

enum class TimeMode { Virtual, RealTime };

struct SimCardOptions {
    TimeMode mode = TimeMode::Virtual;
    std::int64_t busTimeUs = 20;
    std::int64_t startTimeUs = 0;  // the clock's first value (virtual mode)
    std::vector<short> openableCardNumbers{0};
    bool journalCalls = true;
    std::size_t callJournalCapacity = 16384;
    int trajectoryIntervalMs = 10;  // sampling interval of the decimated trajectory
};

class SimCard {
public:
    explicit SimCard(SimCardOptions options = {});
    ~SimCard();
    SimCard(const SimCard&) = delete;
    SimCard& operator=(const SimCard&) = delete;

    // The card the GT_ calls act on (creating the real-time default when none is installed).
    static SimCard& Current();

    TimeMode Mode() const;

    // The simulated machine.
    void SetPhysicalPosition(short profile, double pulses);  // places the axis; the profile follows
    void SetHomeSwitch(short profile, double from, double to);
    void ClearHomeSwitch(short profile);
    void SetHardwareLimits(short profile, std::optional<double> negative, std::optional<double> positive);
    void SetEncoderRatio(short profile, double ratio);
    int AddBoxSensor(const BoxSensor& sensor);
    int AddFollower(const FollowerInput& follower);
    void SetDistanceSensor(const DistanceSensor& sensor);
    void SetTablePlane(const TablePlane& plane);
    void AddMaterial(const Material& material);
    void ClearMaterials();
    void SetEmergencyStopInput(int generalInput);   // the general input wired to the button, 0 none
    void SetAdcVolts(short channel, double volts);  // fixed reading of a channel without sensor
    void SetOpenableCardNumbers(std::vector<short> numbers);
    // Loads a configuration file (GT_LoadConfig without the card having to be open).
    short LoadConfig(const std::string& path);

    // Manual inputs: buttons, pressure switches and the like.
    void SetInput(InputBank bank, int number, bool active);

    // Faults. Each can be scheduled: card.Schedule (t, [](SimCard& c) { c.SetServoAlarm (1, true); }).
    void SetServoAlarm(short profile, bool active);
    void ForceLimit(short profile, LimitSide side, bool active);
    void SetEmergencyStop(bool active);  // every profile stops at once; the button's input is active
    // From now on every call returns -1 and changes nothing; the card goes on executing.
    void SetCommunicationLost(bool lost);
    void SetCardPresent(bool present);  // no card: GT_Open fails for every number
    // The next `count` calls of `call` do nothing and return `code`.
    void ScriptResult(GtsCall call, int count, short code);
    void SetStuckOutput(OutputBank bank, int number, std::optional<bool> on);  // nullopt releases it
    void SetHomeSwitchFault(short profile, HomeSwitchFault fault);
    void SetCaptureNeverFires(short profile, bool never);
    void SetSensorNeverSwitches(InputBank bank, int number, bool never);
    void SetAdcNoise(short channel, double sigmaVolts, std::uint32_t seed);

    // Time.
    std::int64_t Now() const;
    void Schedule(std::int64_t atUs, std::function<void(SimCard&)> action);
    void SetBusTime(std::int64_t us);

    // State for tests.
    double PhysicalPosition(short profile) const;
    double ProfilePosition(short profile) const;
    long OutputWord() const;  // the general outputs as the machine sees them (stuck bits applied)
    bool IsOpen() const;

    // Journal.
    Journal JournalCopy() const;
    void ClearJournal();
    void SetCallJournal(bool on);

    detail::Controller& Controller() { return *m_controller; }

private:
    struct Parts;
    std::unique_ptr<detail::Controller> m_controller;
    std::unique_ptr<Parts> m_parts;  // time source and real-time stepper
    SimCard* m_previous = nullptr;
};

}  // namespace ruviri::gts
