#pragma once
// The journal of the simulated card: every call, and what the machine did. Times are virtual
// (or real-time) microseconds of the card's clock; positions are profile pulses and system
// coordinates, velocities pulses per ms.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruviri::gts {

#define RUVIRI_GTS_CALLS(X)                                                                                 \
    X(SetCardNo)                                                                                            \
    X(Open)                                                                                                 \
    X(GetClock)                                                                                             \
    X(Reset) X(Close) X(LoadConfig) X(AxisOn) X(AxisOff) X(AlarmOn) X(AlarmOff) X(LmtsOn) X(LmtsOff)        \
        X(SetSoftLimit) X(GetSoftLimit) X(SetBacklash) X(ClrSts) X(SetStopDec) X(OpenExtMdl)                \
            X(LoadExtConfig) X(ResetExtMdl) X(CloseExtMdl) X(SetExtIoBit) X(GetExtIoValue) X(PrfTrap)       \
                X(GetTrapPrm) X(SetTrapPrm) X(SetPos) X(GetPos) X(SetVel) X(GetVel) X(Update) X(Stop)       \
                    X(GetPrfPos) X(GetEncPos) X(SetPrfPos) X(SynchAxisPos) X(ZeroPos) X(GetSts) X(PrfGear)  \
                        X(SetGearMaster) X(SetGearRatio) X(GearStart) X(SetCaptureMode) X(GetCaptureStatus) \
                            X(GoHome) X(GetHomeStatus) X(GetHomePrm) X(GetDi) X(SetDo) X(GetDo) X(SetDac)   \
                                X(GetDac) X(GetAdc) X(SetCrdPrm) X(GetCrdPrm) X(SetupLookAheadCrd)          \
                                    X(InitLookAheadEx) X(InitLookAhead) X(SetAxisLimitModeLa) X(LnXY)       \
                                        X(LnXYZ) X(LnXYEx) X(LnXYZEx) X(ArcXYCEx) X(ArcXYREx) X(BufIO)      \
                                            X(BufIOEx) X(BufDelayEx) X(BufDelay) X(BufMoveEx) X(BufGearEx)  \
                                                X(BufSetStopIo) X(SetUserSegNumEx) X(GetUserSegNum)         \
                                                    X(CrdSpace) X(CrdDataEx) X(CrdStart) X(CrdStatus)       \
                                                        X(CrdClear) X(GetCrdPos) X(GetCrdVel)               \
                                                            X(SetCrdStopDec) X(GetCrdStopDec)

// One value per GT_ call, named after it without the prefix.
enum class GtsCall : std::uint8_t {
#define RUVIRI_GTS_ENUM(name) name,
    RUVIRI_GTS_CALLS(RUVIRI_GTS_ENUM)
#undef RUVIRI_GTS_ENUM
        Count
};

// "GT_Update" for GtsCall::Update.
const char* CallName(GtsCall call);

inline constexpr std::size_t kCallArguments = 10;

struct CallRecord {
    std::int64_t time = 0;
    std::uint32_t thread = 0;  // ruviri::win::CurrentThreadId of the caller
    GtsCall call = GtsCall::Count;
    short result = 0;
    std::uint8_t argumentCount = 0;
    std::array<double, kCallArguments> arguments{};  // numeric arguments in call order
};

// Where a change came from: a direct call, or an entry of a coordinate-system stream.
struct EntrySource {
    bool buffered = false;
    short crd = 0;
    short fifo = 0;
    long userSegment = 0;
};

enum class OutputKind { General, Extended, Dac };

struct OutputEvent {
    std::int64_t time = 0;
    OutputKind kind = OutputKind::General;
    short index = 0;  // extended module 0 to 3, DAC channel
    long before = 0;  // the commanded word (active low for the digital outputs)
    long after = 0;
    EntrySource source;
};

enum class MoveEnd { Reached, Stopped };

struct ProfileMoveEvent {
    short profile = 0;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    double startPosition = 0;
    double endPosition = 0;
    long target = 0;
    MoveEnd end = MoveEnd::Reached;
    double peakVelocity = 0;
    EntrySource source;
};

enum class SegmentKind { Line, Arc };

struct SegmentEvent {
    short crd = 0;
    short fifo = 0;
    SegmentKind kind = SegmentKind::Line;
    long sequence = 0;  // 1, 2, ... in sending order per system and FIFO
    long userSegment = 0;
    std::array<double, 4> start{};
    std::array<double, 4> end{};
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    double peakVelocity = 0;
    double endVelocity = 0;
    bool interrupted = false;  // stopped on the way and resumed
};

struct DelayEvent {
    short crd = 0;
    short fifo = 0;
    long milliseconds = 0;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
};

enum class StopCause {
    Command,
    HardwareLimit,
    SoftLimit,
    ServoAlarm,
    EmergencyStop,
    ServoOff,
    Underrun,
    Reset
};

struct StopEvent {
    std::int64_t time = 0;
    bool system = false;  // a coordinate system (index 1, 2) or a profile (1 to 10)
    short index = 0;
    short fifo = 0;
    StopCause cause = StopCause::Command;
    bool abrupt = false;
    double velocity = 0;  // when the stop began
};

struct CaptureEvent {
    std::int64_t time = 0;
    short profile = 0;
    long value = 0;
};

enum class FaultKind {
    ServoAlarm,
    ForcedLimit,
    EmergencyStop,
    CommunicationLoss,
    CardAbsent,
    ScriptedResult,
    StuckOutput,
    HomeSwitch,
    CaptureNeverFires,
    SensorNeverSwitches,
    AdcNoise
};

struct FaultEvent {
    std::int64_t time = 0;
    FaultKind kind = FaultKind::ServoAlarm;
    short index = 0;
    bool active = false;
};

enum class LifecycleKind {
    Open,
    Reset,
    Close,
    LoadConfig,
    OpenExtModule,
    LoadExtConfig,
    ResetExtModule,
    CloseExtModule,
    RunStart,
    RunEnd
};

struct LifecycleEvent {
    std::int64_t time = 0;
    LifecycleKind kind = LifecycleKind::Open;
    short index = 0;  // card number, or system * 10 + FIFO for runs
    short result = 0;
    std::string detail;
};

struct RestEvent {
    std::int64_t time = 0;
    short profile = 0;
    double position = 0;
};

struct TrajectorySample {
    std::int64_t time = 0;
    double position = 0;
    double velocity = 0;
};

// A copy of the journal taken under the card's lock.
class Journal {
public:
    std::vector<CallRecord> calls;  // oldest first; the ring keeps the newest
    std::vector<OutputEvent> outputs;
    std::vector<ProfileMoveEvent> moves;
    std::vector<SegmentEvent> segments;
    std::vector<DelayEvent> delays;
    std::vector<StopEvent> stops;
    std::vector<CaptureEvent> captures;
    std::vector<FaultEvent> faults;
    std::vector<LifecycleEvent> lifecycle;
    std::vector<RestEvent> rests;
    std::array<std::vector<TrajectorySample>, 10> trajectory;  // per profile, decimated
    std::array<double, 10> peakVelocity{};                     // per profile, all motion

    // Output changes with from <= time <= to.
    std::vector<OutputEvent> OutputChangesBetween(std::int64_t from, std::int64_t to) const;
    std::vector<SegmentEvent> SegmentsWithUserNumber(long userSegment) const;
    // Profile position at a time, interpolated in the decimated trajectory.
    double PositionAt(short profile, std::int64_t time) const;
    double HighestVelocity(short profile) const;
    std::size_t CountCalls(GtsCall call) const;
};

}  // namespace ruviri::gts
