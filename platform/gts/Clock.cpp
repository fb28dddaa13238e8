// The controller's clock, its lock and its journal store.
#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/gts/Controller.h"
#include "platform/win/ThreadMessages.h"

namespace ruviri::gts::detail {
namespace {

// Counted per thread because a recursive mutex does not tell how often its owner holds it.
// SleepFor uses it to recognise a nested call.
thread_local int t_lockDepth = 0;

// Records beyond these many are dropped, oldest half first, so that a long session of the
// application does not grow without end.
constexpr std::size_t kEventLimit = 200'000;
constexpr std::size_t kSampleLimit = 100'000;  // per profile: over 15 minutes of motion

// At the limit half the list goes at once, so the costly shift of the remaining records happens
// rarely: a list of 200,000 drops to 100,000 before the new item is added.
template <class T>
void Append(std::vector<T>& list, T&& item, std::size_t limit = kEventLimit) {
    if (list.size() >= limit)
        list.erase(list.begin(), list.begin() + static_cast<long>(limit / 2));
    list.push_back(std::forward<T>(item));
}

// The steady clock does not jump when the system time is changed.
std::int64_t SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The count rises only after the mutex is held.
Lock::Lock(Controller& controller) : m_lock(controller.mutex) {
    ++t_lockDepth;
}
Lock::~Lock() {
    --t_lockDepth;
}
int Lock::Depth() {
    return t_lockDepth;
}

Controller::Controller(const SimCardOptions& options)
    : mode(options.mode), busTime(options.busTimeUs), openable(options.openableCardNumbers) {
    // The start time counts in virtual mode only, and a negative one becomes 0.
    now = mode == TimeMode::Virtual ? std::max<std::int64_t>(0, options.startTimeUs) : 0;
    realZero = SteadyMicroseconds();
    // The first tick lies strictly after now: 2500 gives 3000, and 3000 gives 4000.
    nextTick = (now / kTickUs + 1) * kTickUs;
    journal.callsOn = options.journalCalls;
    // At least 1, because RecordCall takes a remainder by the capacity.
    journal.callCapacity = std::max<std::size_t>(1, options.callJournalCapacity);
    journal.trajectoryIntervalMs = std::max(1, options.trajectoryIntervalMs);
    for (short i = 1; i <= kProfiles; ++i)
        SampleTrajectory(i, true);
}

std::int64_t Controller::RealNow() const {
    return SteadyMicroseconds() - realZero;
}

// tickStart keeps each position from before the tick. Coordinate systems move first, then the
// profiles' own moves, and gears last, when those positions are settled.
void Controller::Tick() {
    ++ticks;
    for (Profile& p : profiles) {
        p.tickStart = p.position;
        p.gearActive = false;
    }
    for (int ci = 0; ci < 2; ++ci)
        StepCrd(ci);
    for (short i = 1; i <= kProfiles; ++i) {
        Profile& p = profiles[i - 1];
        if (p.moving && !HeldByRunningCrd(i))
            StepProfile(p, i);
    }
    for (Profile& p : profiles)
        if (p.mode == Profile::Mode::Gear)
            StepGear(p);
    AfterTick();
}

// Runs scheduled actions and ticks in time order up to and including target. While it runs, a call
// made from an action returns at once, so the loop is never entered twice.
void Controller::AdvanceTo(std::int64_t target) {
    if (advancing || target <= now)
        return;
    advancing = true;
    for (;;) {
        const std::int64_t nextEvent =
            events.empty() ? std::numeric_limits<std::int64_t>::max() : events.top().time;
        const std::int64_t next = std::min(nextEvent, nextTick);
        if (next > target)
            break;
        // An action scheduled for a time already past must not turn the clock back.
        now = std::max(now, next);
        // At equal times the action goes first and the tick follows on the next turn of the loop.
        if (nextEvent <= nextTick) {
            // Copied and popped before the call: pop destroys the top element, and the action may
            // schedule further ones.
            const std::function<void()> action = events.top().action;
            events.pop();
            action();
        } else {
            Tick();
            nextTick += kTickUs;
        }
    }
    now = target;
    advancing = false;
    if (!sleepers.empty() && *sleepers.begin() <= now)
        wake.notify_all();
}

void Controller::ChargeBus() {
    if (advancing)
        return;
    if (mode == TimeMode::Virtual)
        AdvanceTo(now + busTime);
    else
        CatchUp();
}

void Controller::CatchUp() {
    if (mode == TimeMode::RealTime)
        AdvanceTo(RealNow());
}

// The running number keeps actions with the same time in the order they were scheduled.
void Controller::ScheduleAt(std::int64_t time, std::function<void()> action) {
    events.push(Event{time, eventOrder++, std::move(action)});
}

void Controller::SleepFor(std::uint32_t milliseconds, bool participant) {
    Lock lock(*this);
    // A scheduled action cannot wait: the clock is busy moving it.
    if (Lock::Depth() > 1)
        return;
    if (milliseconds == 0) {
        ChargeBus();
        // Lets other threads take the lock before this one goes on.
        lock.Unique().unlock();
        std::this_thread::yield();
        lock.Unique().lock();
        return;
    }
    const std::int64_t wakeAt = now + std::int64_t{milliseconds} * 1000;
    // The iterator is kept so that only this entry is erased later; erasing by value would remove
    // other sleepers with the same wake time.
    const auto mine = sleepers.insert(wakeAt);
    if (participant)
        ++blocked;
    while (now < wakeAt) {
        // Jump when nobody can act any more and no other sleeper is about to wake.
        if (*sleepers.begin() > now && blocked >= participants) {
            // Goes only as far as the earliest sleeper. With wake times 5000 and 8000 the clock
            // stops at 5000, and the later thread waits until the earlier one has left the set.
            AdvanceTo(*sleepers.begin());
            continue;
        }
        // The wait releases the mutex once, so a nested Lock would keep it held; the depth test
        // above rules that out.
        wake.wait(lock.Unique());
    }
    sleepers.erase(mine);
    if (participant)
        --blocked;
    // With this entry gone, another sleeper's condition for a jump may now hold.
    wake.notify_all();
}

// The ring grows to its capacity and then overwrites the oldest record. With capacity 3, the third
// call sets callNext to 0 and callWrapped, and the fourth reuses slot 0.
void Controller::RecordCall(GtsCall call, std::initializer_list<double> arguments, short result) {
    if (!journal.callsOn)
        return;
    if (journal.callRing.size() < journal.callCapacity)
        journal.callRing.emplace_back();
    CallRecord& record = journal.callRing[journal.callNext];
    journal.callNext = (journal.callNext + 1) % journal.callCapacity;
    if (journal.callNext == 0)
        journal.callWrapped = true;
    record.time = now;
    record.thread = ruviri::win::CurrentThreadId();
    record.call = call;
    record.result = result;
    // Arguments beyond kCallArguments are dropped. A reused slot keeps old values behind
    // argumentCount, so readers must respect the count.
    record.argumentCount = static_cast<std::uint8_t>(std::min(arguments.size(), kCallArguments));
    std::copy_n(arguments.begin(), record.argumentCount, record.arguments.begin());
}

void Controller::Lifecycle(LifecycleKind kind, short index, short result, std::string detail) {
    Append(journal.events.lifecycle, LifecycleEvent{now, kind, index, result, std::move(detail)});
}

void Controller::Fault(FaultKind kind, short index, bool active) {
    Append(journal.events.faults, FaultEvent{now, kind, index, active});
}

Journal Controller::CopyJournal() const {
    Journal copy = journal.events;
    const std::vector<CallRecord>& ring = journal.callRing;
    // After a wrap callNext is the oldest record: with capacity 3 and callNext 1 the copy takes
    // slots 1, 2, 0.
    if (journal.callWrapped) {
        copy.calls.assign(ring.begin() + static_cast<long>(journal.callNext), ring.end());
        copy.calls.insert(copy.calls.end(), ring.begin(), ring.begin() + static_cast<long>(journal.callNext));
    } else {
        copy.calls = ring;
    }
    return copy;
}

// Journal helpers used by the other parts of the controller.
void AppendOutput(Journal& j, OutputEvent&& e) {
    Append(j.outputs, std::move(e));
}
void AppendMove(Journal& j, ProfileMoveEvent&& e) {
    Append(j.moves, std::move(e));
}
void AppendSegment(Journal& j, SegmentEvent&& e) {
    Append(j.segments, std::move(e));
}
void AppendDelay(Journal& j, DelayEvent&& e) {
    Append(j.delays, std::move(e));
}
void AppendStop(Journal& j, StopEvent&& e) {
    Append(j.stops, std::move(e));
}
void AppendCapture(Journal& j, CaptureEvent&& e) {
    Append(j.captures, std::move(e));
}
void AppendRest(Journal& j, RestEvent&& e) {
    Append(j.rests, std::move(e));
}
void AppendSample(std::vector<TrajectorySample>& list, TrajectorySample&& s) {
    Append(list, std::move(s), kSampleLimit);
}

}  // namespace ruviri::gts::detail
