/*
 * Connects a simulated motion controller to the rest of the program: constructing a card installs
 * its clock as the platform time source and makes it the current card, and destruction undoes
 * both. The public setters and getters share one pattern: a Guard locks the controller and brings
 * it up to date, arguments are range-checked, then controller state is read or changed. Fault
 * setters also report the change through Controller::Fault, and some apply its immediate effect.
 * In virtual mode time moves through VirtualSource and the controller; in real-time mode a stepper
 * thread and every Guard catch up with the steady clock.
 */
#include "platform/gts/SimCard.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gts/Controller.h"
#include "platform/win/TimeSource.h"

namespace ruviri::gts {
namespace {

using detail::Controller;
using detail::Lock;

// Atomic because Current reads it without a lock from whichever thread makes a call. Cards chain
// through m_previous, so they have to be destroyed in reverse order of creation.
std::atomic<SimCard*> g_current{nullptr};

// The card's clock as the time source of Sleep and GetTickCount, virtual mode.
class VirtualSource final : public ruviri::win::TimeSource {
public:
    explicit VirtualSource(Controller& c) : m_c(c) {}
    std::int64_t NowMicroseconds() override {
        Lock lock(m_c);
        return m_c.now;
    }
    // Unlike its neighbours this takes no Lock before calling the controller; SleepFor is entered
    // unlocked.
    void Sleep(std::uint32_t milliseconds, bool participant) override {
        m_c.SleepFor(milliseconds, participant);
    }
    void ChargeCall() override {
        Lock lock(m_c);
        m_c.ChargeBus();
    }
    void AddParticipant() override {
        Lock lock(m_c);
        ++m_c.participants;
    }
    // Waiters are woken because the clock may jump once every participant is asleep or waiting,
    // and one participant fewer can make that true. AddParticipant can only make it less true, so
    // it wakes nobody.
    void RemoveParticipant() override {
        Lock lock(m_c);
        --m_c.participants;
        m_c.wake.notify_all();
    }
    // One more blocked thread can complete the condition for a clock jump, so sleepers are woken
    // to check it again. EndWait moves away from that condition and needs no wake-up.
    void BeginWait() override {
        Lock lock(m_c);
        ++m_c.blocked;
        m_c.wake.notify_all();
    }
    void EndWait() override {
        Lock lock(m_c);
        --m_c.blocked;
    }

private:
    Controller& m_c;
};

// Real-time mode: the steady clock, and Sleep really sleeps.
class RealTimeSource final : public ruviri::win::TimeSource {
public:
    explicit RealTimeSource(Controller& c) : m_c(c) {}
    std::int64_t NowMicroseconds() override { return m_c.RealNow(); }
    // The participant flag is ignored, since a real sleep does not depend on what other threads
    // do.
    void Sleep(std::uint32_t milliseconds, bool) override { ruviri::win::SleepSteady(milliseconds); }

private:
    Controller& m_c;
};

// The enumerator's position is the index into the controller's per-bank arrays: General is 0,
// Extended0 is 1, up to Extended3 at 4. Reordering the enumeration would redirect inputs and
// outputs and change the numbers reported with faults.
int Bank(InputBank bank) {
    return static_cast<int>(bank);
}
int Bank(OutputBank bank) {
    return static_cast<int>(bank);
}
bool ValidNumber(int number) {
    return number >= 1 && number <= 16;
}

// Sets or clears the bit of input or output `number` (1 to 16) in a word.
void SetNumberBit(unsigned short& word, int number, bool on) {
    // Number 3 gives mask 4 and number 16 gives 0x8000. Callers check ValidNumber first, because
    // number 0 would shift by -1, which is undefined. The casts bring the promoted int back to 16
    // bits.
    const unsigned short mask = static_cast<unsigned short>(1u << (number - 1));
    word = static_cast<unsigned short>(on ? word | mask : word & ~mask);
}

}  // namespace

// Holds the time source the card owns, the one it displaced, and the stepper with its stop flag.
// The source refers to the controller, which is declared before m_parts in SimCard and so is
// destroyed after it.
struct SimCard::Parts {
    std::unique_ptr<ruviri::win::TimeSource> source;
    ruviri::win::TimeSource* previousSource = nullptr;
    std::thread stepper;
    std::atomic<bool> stop{false};
};

SimCard::SimCard(SimCardOptions options)
    : m_controller(std::make_unique<detail::Controller>(options)), m_parts(std::make_unique<Parts>()) {
    Parts* parts = m_parts.get();
    // Must be read before this card installs its own source, or the destructor would have nothing
    // earlier to restore.
    parts->previousSource = ruviri::win::InstalledTimeSource();
    if (options.mode == TimeMode::Virtual)
        parts->source = std::make_unique<VirtualSource>(*m_controller);
    else
        parts->source = std::make_unique<RealTimeSource>(*m_controller);
    ruviri::win::InstallTimeSource(parts->source.get());
    if (options.mode == TimeMode::RealTime) {
        // Started only after the controller and its source exist, since the thread uses the
        // controller at once. It sleeps before taking the lock, so other threads can get in
        // between steps.
        parts->stepper = std::thread([this, stop = &parts->stop] {
            while (!stop->load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Lock lock(*m_controller);
                m_controller->CatchUp();
            }
        });
    }
    // Done last, so threads calling Current never receive a card that is still being set up.
    m_previous = g_current.exchange(this);
}

// The card is withdrawn first so that new calls go to the previous one. The stepper must be joined
// before the members go, because it uses the controller and the stop flag, and the time source is
// put back before m_parts frees it.
SimCard::~SimCard() {
    g_current.store(m_previous);
    m_parts->stop = true;
    if (m_parts->stepper.joinable())
        m_parts->stepper.join();
    ruviri::win::InstallTimeSource(m_parts->previousSource);
}

SimCard& SimCard::Current() {
    if (SimCard* card = g_current.load())
        return *card;
    // The application's built-in machine; it lives until the program ends.
    static SimCard* builtIn = [] {
        SimCardOptions options;
        options.mode = TimeMode::RealTime;
        options.journalCalls = false;
        return new SimCard(options);
    }();
    return *builtIn;
}

TimeMode SimCard::Mode() const {
    return m_controller->mode;
}

namespace {
// Locks the controller and, in real-time mode, brings it to the present first.
class Guard {
public:
    // The lock is taken before CatchUp, and m_lock holds it until the Guard leaves scope, so a
    // method sees one unchanging moment. Scheduled actions call these methods with the card's lock
    // already held, which relies on Lock being re-enterable by the same thread.
    explicit Guard(Controller& c) : m_lock(c) { c.CatchUp(); }

private:
    Lock m_lock;
};
}  // namespace

void SimCard::SetPhysicalPosition(short profile, double pulses) {
    detail::Controller& c = *m_controller;
    Guard guard(c);
    if (!detail::ValidProfile(profile))
        return;
    detail::Profile& p = c.profiles[profile - 1];
    // Shifts by the difference: an axis at physical 1000 placed at 1500 moves by 500.
    c.ShiftProfile(p, pulses - p.Physical());
    // A standing axis takes its new place as target; a running move keeps the target it was given.
    if (!p.moving)
        p.target = std::lround(p.position);
    c.SampleTrajectory(profile, true);
}

void SimCard::SetHomeSwitch(short profile, double from, double to) {
    Guard guard(*m_controller);
    if (!detail::ValidProfile(profile))
        return;
    detail::Profile& p = m_controller->profiles[profile - 1];
    p.hasHome = true;
    // The ends may come in either order; 500 and 200 are stored as 200 to 500.
    p.homeFrom = std::min(from, to);
    p.homeTo = std::max(from, to);
}

void SimCard::ClearHomeSwitch(short profile) {
    Guard guard(*m_controller);
    if (detail::ValidProfile(profile))
        m_controller->profiles[profile - 1].hasHome = false;
}

void SimCard::SetHardwareLimits(short profile, std::optional<double> negative,
                                std::optional<double> positive) {
    Guard guard(*m_controller);
    if (!detail::ValidProfile(profile))
        return;
    m_controller->profiles[profile - 1].negativeLimit = negative;
    m_controller->profiles[profile - 1].positiveLimit = positive;
}

void SimCard::SetEncoderRatio(short profile, double ratio) {
    Guard guard(*m_controller);
    if (detail::ValidProfile(profile))
        m_controller->profiles[profile - 1].encoderRatio = ratio;
}

// Returns the zero-based index of the new sensor.
int SimCard::AddBoxSensor(const BoxSensor& sensor) {
    Guard guard(*m_controller);
    m_controller->boxes.push_back(sensor);
    return static_cast<int>(m_controller->boxes.size()) - 1;
}

int SimCard::AddFollower(const FollowerInput& follower) {
    detail::Controller& c = *m_controller;
    Guard guard(c);
    // Outputs are active low, so a 0 bit means on. The physical word is used, so a stuck output
    // counts as the machine sees it. An invalid output number counts as off.
    const bool on = ValidNumber(follower.outputNumber) &&
                    !(c.PhysicalOutputs(Bank(follower.output)) & (1u << (follower.outputNumber - 1)));
    // The starting state is taken from the output at once, without the delay. An output that is on
    // starts a plain follower active and an inverted one inactive.
    c.followers.push_back(detail::Follower{follower, on != follower.inverted});
    return static_cast<int>(c.followers.size()) - 1;
}

void SimCard::SetDistanceSensor(const DistanceSensor& sensor) {
    Guard guard(*m_controller);
    m_controller->sensor = sensor;
}

void SimCard::SetTablePlane(const TablePlane& plane) {
    Guard guard(*m_controller);
    m_controller->plane = plane;
}

void SimCard::AddMaterial(const Material& material) {
    Guard guard(*m_controller);
    m_controller->materials.push_back(material);
}

void SimCard::ClearMaterials() {
    Guard guard(*m_controller);
    m_controller->materials.clear();
}

void SimCard::SetEmergencyStopInput(int generalInput) {
    Guard guard(*m_controller);
    // A number outside 1 to 16 disconnects the button instead of keeping the former wiring.
    m_controller->emergencyInput = ValidNumber(generalInput) ? generalInput : 0;
}

void SimCard::SetAdcVolts(short channel, double volts) {
    Guard guard(*m_controller);
    if (channel >= 1 && channel <= detail::kAdcChannels)
        m_controller->adcVolts[channel - 1] = volts;
}

void SimCard::SetOpenableCardNumbers(std::vector<short> numbers) {
    Guard guard(*m_controller);
    m_controller->openable = std::move(numbers);
}

short SimCard::LoadConfig(const std::string& path) {
    Guard guard(*m_controller);
    return m_controller->LoadConfigFile(path);
}

void SimCard::SetInput(InputBank bank, int number, bool active) {
    Guard guard(*m_controller);
    if (!ValidNumber(number))
        return;
    SetNumberBit(m_controller->manualInputs[Bank(bank)], number, active);
}

void SimCard::SetServoAlarm(short profile, bool active) {
    detail::Controller& c = *m_controller;
    Guard guard(c);
    if (!detail::ValidProfile(profile))
        return;
    // Clearing the alarm only lowers the input and reports it; what ApplyAlarm did is not undone
    // here.
    c.profiles[profile - 1].alarmInput = active;
    c.Fault(FaultKind::ServoAlarm, profile, active);
    if (active)
        c.ApplyAlarm(profile);
}

void SimCard::ForceLimit(short profile, LimitSide side, bool active) {
    Guard guard(*m_controller);
    if (!detail::ValidProfile(profile))
        return;
    detail::Profile& p = m_controller->profiles[profile - 1];
    (side == LimitSide::Positive ? p.forcedPositive : p.forcedNegative) = active;
    // The sign of the reported number tells the side: the negative limit of profile 3 is reported
    // as -3.
    m_controller->Fault(FaultKind::ForcedLimit, side == LimitSide::Positive ? profile : short(-profile),
                        active);
}

void SimCard::SetEmergencyStop(bool active) {
    detail::Controller& c = *m_controller;
    Guard guard(c);
    c.emergencyActive = active;
    c.Fault(FaultKind::EmergencyStop, 0, active);
    if (active)
        c.ApplyEmergency();
}

void SimCard::SetCommunicationLost(bool lost) {
    Guard guard(*m_controller);
    m_controller->communicationLost = lost;
    m_controller->Fault(FaultKind::CommunicationLoss, 0, lost);
}

void SimCard::SetCardPresent(bool present) {
    Guard guard(*m_controller);
    m_controller->present = present;
    // The fault is the card's absence, hence the inversion.
    m_controller->Fault(FaultKind::CardAbsent, 0, !present);
}

void SimCard::ScriptResult(GtsCall call, int count, short code) {
    Guard guard(*m_controller);
    // A new script replaces the one pending for the same call, so counts do not add up. Zero or
    // less cancels it.
    if (count <= 0)
        m_controller->scripted.erase(call);
    else
        m_controller->scripted[call] = {count, code};
    m_controller->Fault(FaultKind::ScriptedResult, static_cast<short>(call), count > 0);
}

void SimCard::SetStuckOutput(OutputBank bank, int number, std::optional<bool> on) {
    detail::Controller& c = *m_controller;
    Guard guard(c);
    if (!ValidNumber(number))
        return;
    const int b = Bank(bank);
    // Taken before the mask changes, because OutputsChanged needs the former word to tell which
    // outputs the machine sees switching.
    const unsigned short physicalBefore = c.PhysicalOutputs(b);
    // The mask decides whether a bit is stuck. Releasing clears only the mask and leaves the old
    // stuck value behind it unused.
    SetNumberBit(c.stuckMask[b], number, on.has_value());
    // Outputs are active low: a bit stuck on reads 0.
    if (on)
        SetNumberBit(c.stuckValue[b], number, !*on);
    // Bank and number share one value: output 5 of Extended0 is reported as 105, output 5 of
    // General as 5.
    c.Fault(FaultKind::StuckOutput, static_cast<short>(b * 100 + number), on.has_value());
    c.OutputsChanged(b, physicalBefore);
}

void SimCard::SetHomeSwitchFault(short profile, HomeSwitchFault fault) {
    Guard guard(*m_controller);
    if (!detail::ValidProfile(profile))
        return;
    m_controller->profiles[profile - 1].homeFault = fault;
    m_controller->Fault(FaultKind::HomeSwitch, profile, fault != HomeSwitchFault::None);
}

void SimCard::SetCaptureNeverFires(short profile, bool never) {
    Guard guard(*m_controller);
    if (!detail::ValidProfile(profile))
        return;
    m_controller->profiles[profile - 1].captureNeverFires = never;
    m_controller->Fault(FaultKind::CaptureNeverFires, profile, never);
}

void SimCard::SetSensorNeverSwitches(InputBank bank, int number, bool never) {
    Guard guard(*m_controller);
    if (!ValidNumber(number))
        return;
    SetNumberBit(m_controller->neverSwitches[Bank(bank)], number, never);
    m_controller->Fault(FaultKind::SensorNeverSwitches, static_cast<short>(Bank(bank) * 100 + number), never);
}

void SimCard::SetAdcNoise(short channel, double sigmaVolts, std::uint32_t seed) {
    Guard guard(*m_controller);
    if (channel < 1 || channel > detail::kAdcChannels)
        return;
    // A negative sigma becomes 0, which also reports the fault as ended. Seeding on each call
    // restarts the noise, so the same seed repeats the same sequence.
    m_controller->adcNoise[channel - 1].sigma = std::max(0.0, sigmaVolts);
    m_controller->adcNoise[channel - 1].random.seed(seed);
    m_controller->Fault(FaultKind::AdcNoise, channel, sigmaVolts > 0);
}

// Const for the caller, yet in real-time mode the Guard first advances the controller, so even a
// query can run events that are due.
std::int64_t SimCard::Now() const {
    Guard guard(*m_controller);
    return m_controller->now;
}

void SimCard::Schedule(std::int64_t atUs, std::function<void(SimCard&)> action) {
    Guard guard(*m_controller);
    // The action is moved into a wrapper that supplies this card, so the controller can keep it
    // without knowing SimCard.
    m_controller->ScheduleAt(atUs, [this, action = std::move(action)] { action(*this); });
}

void SimCard::SetBusTime(std::int64_t us) {
    Guard guard(*m_controller);
    // Negative times are raised to 0, so a call can never turn the clock back.
    m_controller->busTime = std::max<std::int64_t>(0, us);
}

// An invalid profile yields 0, which cannot be told from a real position of 0.
double SimCard::PhysicalPosition(short profile) const {
    Guard guard(*m_controller);
    return detail::ValidProfile(profile) ? m_controller->profiles[profile - 1].Physical() : 0;
}

double SimCard::ProfilePosition(short profile) const {
    Guard guard(*m_controller);
    return detail::ValidProfile(profile) ? m_controller->profiles[profile - 1].position : 0;
}

long SimCard::OutputWord() const {
    Guard guard(*m_controller);
    // Bank 0 is General; a 0 bit means the output is on.
    return m_controller->PhysicalOutputs(0);
}

bool SimCard::IsOpen() const {
    Guard guard(*m_controller);
    return m_controller->open;
}

// Returns a copy made under the lock, so the caller can read it while the controller goes on
// recording.
Journal SimCard::JournalCopy() const {
    Guard guard(*m_controller);
    return m_controller->CopyJournal();
}

void SimCard::ClearJournal() {
    Guard guard(*m_controller);
    detail::JournalStore& j = m_controller->journal;
    // The ring, its write position and its wrap flag belong together; a position left over from
    // before would point past the emptied ring. Whether calls are recorded stays as set.
    j.callRing.clear();
    j.callNext = 0;
    j.callWrapped = false;
    j.events = Journal{};
}

void SimCard::SetCallJournal(bool on) {
    Guard guard(*m_controller);
    m_controller->journal.callsOn = on;
}

}  // namespace ruviri::gts
