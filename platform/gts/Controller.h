#pragma once
// The simulated controller behind SimCard and the GT_ calls. Internal to platform/gts: every
// member is used under `mutex`.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/gts/Gts.h"
#include "platform/gts/Journal.h"
#include "platform/gts/SimCard.h"
#include "platform/gts/SimMachine.h"

namespace ruviri::gts::detail {

inline constexpr int kProfiles = 10;
inline constexpr int kAxes = 4;  // axes of a coordinate system
inline constexpr std::int64_t kTickUs = 1000;
inline constexpr int kBanks = 5;  // general, then extended modules 0 to 3
inline constexpr int kDacChannels = 12;
inline constexpr int kAdcChannels = 8;
inline constexpr long kLongMax = 2147483647L;
inline constexpr long kLongMin = -2147483647L - 1;

enum class StopKind { None, Smooth, Abrupt };

struct Profile {
    // The simulated mechanics (physical pulses = position + offset).
    double offset = 0;
    bool hasHome = false;
    double homeFrom = 0;
    double homeTo = 0;
    std::optional<double> negativeLimit;
    std::optional<double> positiveLimit;
    double encoderRatio = 1;
    double encoderZero = 0;  // encoder = ratio * physical + encoderZero
    HomeSwitchFault homeFault = HomeSwitchFault::None;
    bool captureNeverFires = false;
    bool forcedPositive = false;
    bool forcedNegative = false;
    bool alarmInput = false;

    // The card's set-up.
    bool servoOn = false;
    bool alarmEnabled = true;
    bool positiveLimitEnabled = true;
    bool negativeLimitEnabled = true;
    long softPositive = kLongMax;
    long softNegative = kLongMin;
    double stopSmooth = 1;
    double stopEmergency = 100;
    enum class Mode { None, Trap, Gear } mode = Mode::None;
    GtsTrapParameters trap{0.1, 0.1, 0, 0};
    double velocity = 0;  // commanded
    long target = 0;

    // Motion. `position` is the profile position; the trapezoid planner runs on the raw
    // position, which the smoothing window turns into `position`.
    double position = 0;
    double speed = 0;  // signed displacement of the last tick
    double tickStart = 0;
    bool moving = false;  // a trapezoid move or its smoothing tail runs
    bool planDone = true;
    double rawPosition = 0;
    double rawVelocity = 0;
    double planTarget = 0;
    // The parameters of the running move, taken when it was started or re-planned.
    double moveVelocity = 0;
    double moveAcceleration = 0;
    double moveDeceleration = 0;
    double moveStartVelocity = 0;
    bool endsOnSoftLimit = false;
    StopKind stop = StopKind::None;
    std::vector<double> window;
    std::size_t windowNext = 0;
    double windowSum = 0;
    std::size_t zeroRun = 0;
    bool gearActive = false;  // moved by a gear this tick

    // Gear.
    short gearMaster = 0;
    long masterEven = 1;
    long slaveEven = 1;
    bool gearStarted = false;

    // Status latches.
    bool alarmLatched = false;
    bool emergencyLatched = false;
    bool positiveLatched = false;
    bool negativeLatched = false;
    bool stoppedBit = false;
    bool softLimitBit = false;

    // Capture.
    short captureMode = 0;
    short captureStatus = 0;
    long captureValue = 0;

    // Journal.
    ProfileMoveEvent move;
    bool wasMoving = false;
    std::int64_t lastSample = 0;

    double Physical() const { return position + offset; }
    bool FaultLatched() const {
        return alarmLatched || emergencyLatched || positiveLatched || negativeLatched;
    }
};

enum class EntryKind { Line, Arc, Output, Delay, AxisMove, GearMove, StopIo };

struct Entry {
    EntryKind kind = EntryKind::Line;
    long sequence = 0;
    long userSegment = 0;
    // Motion.
    std::array<double, kAxes> start{};
    std::array<double, kAxes> end{};
    double length = 0;
    double centreX = 0;
    double centreY = 0;
    double radius = 0;
    double startAngle = 0;
    double sweep = 0;  // radians, counter-clockwise positive
    double velocity = 0;
    double acceleration = 0;
    double endVelocity = 0;
    double plannedEnd = 0;
    bool planned = false;  // plannedEnd was set by a planning pass over the look-ahead queue
    std::array<double, kAxes> directionStart{};
    std::array<double, kAxes> directionEnd{};
    // Buffered commands.
    unsigned short mask = 0;
    unsigned short value = 0;
    long milliseconds = 0;
    short profile = 0;
    long position = 0;
    double moveVelocity = 0;
    double moveAcceleration = 0;
    short mode = 0;
    long distance = 0;

    bool IsMotion() const { return kind == EntryKind::Line || kind == EntryKind::Arc; }
    bool HoldsStream() const {
        return (kind == EntryKind::Delay && milliseconds > 0) || (kind == EntryKind::AxisMove && mode == 1);
    }
};

struct GearSpread {
    short profile = 0;
    double distance = 0;
    double applied = 0;
};

struct Fifo {
    std::deque<Entry> entries;
    // Look-ahead queue in front of the FIFO.
    std::deque<Entry> queue;
    long queueSegments = 0;
    bool lookAheadSetup = false;
    bool lookAheadInit = false;
    long lookAheadLength = 0;
    double turnTime = 0;
    double lookAheadAcceleration = 0;
    std::array<double, 8> axisScale{};
    bool LookAheadActive() const { return lookAheadSetup && lookAheadInit && lookAheadLength > 0; }

    bool dataEnded = false;  // GT_CrdDataEx since the last entry
    bool sendPointValid = false;
    std::array<double, kAxes> sendPoint{};
    long userSegment = 0;  // carried by the segments sent from now on
    long sequence = 0;
    long executed = 0;
    long currentUserSegment = 0;

    // Execution.
    bool running = false;
    bool hasCurrent = false;
    Entry current;
    double progress = 0;
    double speed = 0;
    SegmentEvent segment;
    std::vector<GearSpread> pendingGears;
    std::vector<GearSpread> activeGears;
    bool inDelay = false;
    std::int64_t delayUntil = 0;
    DelayEvent delay;
    short waitProfile = 0;
    StopKind stopping = StopKind::None;
    StopCause stopCause = StopCause::Command;
    bool remainder = false;
    std::array<double, kAxes> stopPoint{};
    std::int64_t remainingDelay = 0;

    bool Idle() const { return entries.empty() && queue.empty() && !running && !hasCurrent && !remainder; }
};

struct Crd {
    bool configured = false;
    GtsCrdParameters parameters;
    int dimension = 0;
    std::array<short, kAxes> axisProfile{};  // profile number of each system axis
    double stopSmooth = 0;
    double stopAbrupt = 0;
    GtsAxisLimitMode limitMode;
    std::array<Fifo, 2> fifo;
    double velocity = 0;

    bool Running() const { return fifo[0].running || fifo[1].running; }
};

struct Follower {
    FollowerInput definition;
    bool active = false;
};

struct AdcNoise {
    double sigma = 0;
    std::mt19937 random;
};

struct JournalStore {
    bool callsOn = true;
    std::size_t callCapacity = 16384;
    std::vector<CallRecord> callRing;
    std::size_t callNext = 0;
    bool callWrapped = false;
    Journal events;  // everything but the calls
    int trajectoryIntervalMs = 10;
};

class Controller {
public:
    explicit Controller(const SimCardOptions& options);

    // One recursive mutex around everything: the user-interface thread, the workers and the
    // real-time stepper call at once, and scheduled actions may call back into the card.
    mutable std::recursive_mutex mutex;
    std::condition_variable_any wake;

    // ---- Clock (Clock.cpp)
    TimeMode mode = TimeMode::Virtual;
    std::int64_t now = 0;
    std::int64_t nextTick = 0;
    std::uint64_t ticks = 0;
    std::int64_t busTime = 20;
    bool advancing = false;
    int participants = 0;
    int blocked = 0;
    std::multiset<std::int64_t> sleepers;
    std::int64_t realZero = 0;  // steady clock microseconds at the card's zero

    struct Event {
        std::int64_t time = 0;
        std::uint64_t order = 0;
        std::function<void()> action;
        bool operator>(const Event& other) const {
            return time != other.time ? time > other.time : order > other.order;
        }
    };
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> events;
    std::uint64_t eventOrder = 0;

    void AdvanceTo(std::int64_t target);
    void Tick();
    void ChargeBus();
    void CatchUp();  // real-time mode: move to the steady clock's present
    void ScheduleAt(std::int64_t time, std::function<void()> action);
    void SleepFor(std::uint32_t milliseconds, bool participant);
    std::int64_t RealNow() const;

    // ---- Card state
    bool present = true;
    std::vector<short> openable{0};
    short selectedCard = 0;
    bool open = false;
    bool communicationLost = false;
    std::map<GtsCall, std::pair<int, short>> scripted;
    std::array<Profile, kProfiles> profiles;
    std::array<Crd, 2> crds;

    // ---- I/O image and the machine around it (MachineIo.cpp)
    unsigned short outputs = 0xFFFF;  // general outputs as commanded
    std::array<unsigned short, 4> extOutputs{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::array<unsigned short, kBanks> stuckMask{};
    std::array<unsigned short, kBanks> stuckValue{};
    std::array<unsigned short, kBanks> manualInputs{};  // bit set = active
    std::array<unsigned short, kBanks> neverSwitches{};
    bool extOpen = false;
    int extModules = 4;
    std::array<short, kDacChannels> dac{};
    std::array<double, kAdcChannels> adcVolts{};
    std::array<AdcNoise, kAdcChannels> adcNoise;
    int emergencyInput = 0;
    bool emergencyActive = false;
    std::vector<BoxSensor> boxes;
    std::vector<Follower> followers;
    std::optional<DistanceSensor> sensor;
    TablePlane plane;
    std::vector<Material> materials;

    unsigned short PhysicalOutputs(int bank) const;
    unsigned short InputWord(int bank) const;  // active low
    bool InputActive(int bank, int bit) const;
    void WriteOutputs(int bank, unsigned short word, const EntrySource& source);
    void OutputsChanged(int bank, unsigned short beforePhysical);
    long DiWord(short type) const;
    double AdcReading(int channel);
    double SensorDistance() const;
    bool HomeActive(const Profile& p) const;
    bool PositiveLimitActive(const Profile& p) const;
    bool NegativeLimitActive(const Profile& p) const;
    // False when the profile stands beyond a soft limit and the target lies further out.
    static bool SoftLimitAllows(const Profile& p, long target);

    // ---- Profiles (Profiles.cpp)
    short Update(short index, const EntrySource& source);
    void BeginTrapMove(Profile& p, short index, long target, double velocity, double acceleration,
                       double deceleration, short smoothTime, const EntrySource& source);
    void StopProfile(short index, StopKind kind, StopCause cause);
    void HaltProfileNow(short index, StopCause cause);
    void StepProfile(Profile& p, short index);
    void StepGear(Profile& p);
    void FinishMove(Profile& p, short index, MoveEnd end);
    void AfterTick();
    void ApplyAlarm(short index);
    void ApplyEmergency();
    void ClearStatus(short index);
    long StatusWord(short index) const;
    bool HeldByRunningCrd(short index) const;
    int CrdOf(short index) const;  // running system holding the profile, -1 none
    bool ProfileMoving(short index) const;
    void ShiftProfile(Profile& p, double delta);
    void SampleTrajectory(short index, bool force);
    void ResetProfiles();

    // ---- Coordinate systems (CoordinateSystems.cpp)
    short SetCrdPrm(short crd, const GtsCrdParameters& prm);
    short SendLine(short crd, short fifo, int axes, const long* coordinates, double velocity,
                   double acceleration, double endVelocity);
    short SendArcByCentre(short crd, short fifo, long x, long y, double xCentre, double yCentre,
                          short direction, double velocity, double acceleration, double endVelocity);
    short SendArcByRadius(short crd, short fifo, long x, long y, double radius, short direction,
                          double velocity, double acceleration, double endVelocity);
    short SendBuffered(short crd, short fifo, Entry entry);
    short Flush(short crd, short fifo);
    short CrdStart(short mask, short option);
    void StopCrd(int ci, StopKind kind, StopCause cause);
    void HaltCrdNow(int ci, StopCause cause);
    short CrdClear(short crd, short fifo);
    void CrdPosition(const Crd& c, std::array<double, kAxes>& out) const;
    void StepCrd(int ci);
    void ResetCrd(Crd& c);

    // ---- Configuration file (CardConfig.cpp)
    short LoadConfigFile(const std::string& path);
    short LoadExtConfigFile(const std::string& path);

    // ---- Journal (ControllerJournal in Clock.cpp)
    JournalStore journal;
    void RecordCall(GtsCall call, std::initializer_list<double> arguments, short result);
    void Lifecycle(LifecycleKind kind, short index, short result, std::string detail = {});
    void Fault(FaultKind kind, short index, bool active);
    Journal CopyJournal() const;

private:
    // Coordinate-system helpers.
    short Enqueue(int ci, int fi, Entry entry);
    void PlanQueue(Fifo& f) const;
    void StartSegment(int ci, int fi);
    void CompleteSegment(int ci, int fi);
    void ApplyEntry(int ci, int fi, Entry& entry);
    void StepFifo(int ci, int fi);
    void EndOfStream(int ci, int fi);
    void StopFifoHere(int ci, int fi);
    void PlaceAxes(int ci, const std::array<double, kAxes>& point);
    std::array<double, kAxes> PointAt(const Entry& e, double s) const;
    std::array<double, kAxes> SendPoint(int ci, int fi) const;
    short CheckMotion(short crd, short fifo, double velocity, double acceleration, double endVelocity) const;
    short FinishMotion(int ci, int fi, Entry& e);
};

// Acquires the installed card's controller with its lock; used by the GT_ calls.
class Lock {
public:
    explicit Lock(Controller& controller);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    std::unique_lock<std::recursive_mutex>& Unique() { return m_lock; }
    // How many Locks the calling thread holds.
    static int Depth();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
};

// Journal appends that keep the lists bounded.
void AppendOutput(Journal& journal, OutputEvent&& event);
void AppendMove(Journal& journal, ProfileMoveEvent&& event);
void AppendSegment(Journal& journal, SegmentEvent&& event);
void AppendDelay(Journal& journal, DelayEvent&& event);
void AppendStop(Journal& journal, StopEvent&& event);
void AppendCapture(Journal& journal, CaptureEvent&& event);
void AppendRest(Journal& journal, RestEvent&& event);
void AppendSample(std::vector<TrajectorySample>& list, TrajectorySample&& sample);

// Shared helpers.
inline bool ValidProfile(short p) {
    return p >= 1 && p <= kProfiles;
}
inline bool FitsCardLong(double v) {
    return v >= double(kLongMin) && v <= double(kLongMax);
}

}  // namespace ruviri::gts::detail
