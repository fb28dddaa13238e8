// Profiles: trapezoid moves with smoothing, stops, gears, limits, captures and the status word.
#include <algorithm>
#include <cmath>

#include "platform/gts/Controller.h"

namespace ruviri::gts::detail {
namespace {

// The highest speed from which a profile still stops within `distance` when it slows down by
// `deceleration` every tick: the discrete braking curve, on which each step is exactly
// `deceleration` shorter than the one before and the last lands on the target.
double StoppingSpeed(double distance, double deceleration) {
    // The steps v, v - d, ... down to d add up to v(v + d) / 2d; solving that for v gives this
    // formula. For distance 6 and deceleration 1 it yields 3, and 3 + 2 + 1 is indeed 6.
    return std::sqrt(2 * deceleration * distance + deceleration * deceleration / 4) - deceleration / 2;
}

// One tick of the trapezoid planner on the raw position.
void PlanStep(Profile& p) {
    const double remaining = p.planTarget - p.rawPosition;
    const double v = p.rawVelocity;
    const double dec = p.moveDeceleration;
    if (std::abs(remaining) < 1e-9 && std::abs(v) < 1e-9) {
        p.rawPosition = p.planTarget;
        p.rawVelocity = 0;
        p.planDone = true;
        return;
    }
    // Being exactly on the target with speed left also belongs here: the profile overruns and
    // returns, as it cannot stop at once.
    if (v != 0 && (remaining == 0 || (v > 0) != (remaining > 0))) {
        // Moving away from the target (it was moved behind us): brake, then come back.
        const double speed = std::max(0.0, std::abs(v) - dec);
        p.rawVelocity = std::copysign(speed, v);
        p.rawPosition += p.rawVelocity;
        return;
    }
    const double direction = remaining > 0 ? 1.0 : -1.0;
    const double distance = std::abs(remaining);
    const double speed = std::abs(v);
    const double vmax = p.moveVelocity;
    // When the commanded velocity was lowered during the move, the speed ramps down to it instead
    // of jumping.
    double next = speed > vmax ? std::max(vmax, speed - dec) : std::min(vmax, speed + p.moveAcceleration);
    // The start velocity lets the first tick skip part of the ramp, though never beyond the move
    // velocity.
    if (speed < p.moveStartVelocity)
        next = std::max(next, std::min(p.moveStartVelocity, vmax));
    const double brake = StoppingSpeed(distance, dec);
    if (next > brake)
        next = std::max(brake, speed - dec);  // never brake harder than the deceleration
    // The last step is set onto the target exactly, so no rounding residue remains. It is taken
    // only when the speed lies on or below the braking curve; a faster profile passes the target
    // and comes back.
    if (next >= distance && next <= brake + 1e-9) {
        p.rawPosition = p.planTarget;
        p.rawVelocity = 0;
        p.planDone = true;
        return;
    }
    p.rawVelocity = direction * next;
    p.rawPosition += p.rawVelocity;
}

// Moving average of the raw displacements over the smoothing window.
double Smooth(Profile& p, double displacement) {
    // A ring buffer with a running sum. In a window of 4, a single displacement of 8 comes out as
    // 2 on each of four ticks, so the total travel is preserved. zeroRun counts the zeros in a
    // row, from which StepProfile knows when the window is empty.
    const std::size_t size = p.window.size();
    if (size <= 1)
        return displacement;
    const double old = p.window[p.windowNext];
    p.window[p.windowNext] = displacement;
    p.windowNext = (p.windowNext + 1) % size;
    p.windowSum += displacement - old;
    p.zeroRun = displacement == 0 ? p.zeroRun + 1 : 0;
    return p.windowSum / static_cast<double>(size);
}

// The size is at least 1, so a smoothing time of 0 means that displacements pass straight through.
void ResetWindow(Profile& p, std::size_t size) {
    p.window.assign(std::max<std::size_t>(1, size), 0.0);
    p.windowNext = 0;
    p.windowSum = 0;
    p.zeroRun = 0;
}

bool InBand(const Profile& p, double physical) {
    return physical >= p.homeFrom && physical <= p.homeTo;
}

}  // namespace

// A profile that stands beyond a soft limit may only move back towards the allowed range.
bool Controller::SoftLimitAllows(const Profile& p, long target) {
    const double to = static_cast<double>(target);
    if (p.position > static_cast<double>(p.softPositive) && to > p.position)
        return false;
    if (p.position < static_cast<double>(p.softNegative) && to < p.position)
        return false;
    return true;
}

bool Controller::HeldByRunningCrd(short index) const {
    return CrdOf(index) >= 0;
}

// Only a configured system that is running holds its profiles; -1 means that the profile is free.
int Controller::CrdOf(short index) const {
    for (int ci = 0; ci < 2; ++ci) {
        const Crd& c = crds[ci];
        if (!c.configured || !c.Running())
            continue;
        for (int k = 0; k < c.dimension; ++k)
            if (c.axisProfile[k] == index)
                return ci;
    }
    return -1;
}

bool Controller::ProfileMoving(short index) const {
    const Profile& p = profiles[index - 1];
    return p.moving || p.gearActive || HeldByRunningCrd(index);
}

// Checks and starts a move, while the motion itself comes from StepProfile on the ticks. Returns 1
// when the state of the profile forbids the move and 4 when velocity, acceleration or deceleration
// is not positive; state is checked first.
short Controller::Update(short index, const EntrySource& source) {
    Profile& p = profiles[index - 1];
    if (!p.servoOn || p.FaultLatched() || HeldByRunningCrd(index) || p.mode != Profile::Mode::Trap)
        return 1;
    if (p.velocity <= 0 || p.trap.acceleration <= 0 || p.trap.deceleration <= 0)
        return 4;
    // Inside an enabled limit zone only a move back inwards is allowed.
    if (p.positiveLimitEnabled && PositiveLimitActive(p) && p.target > p.position)
        return 1;
    if (p.negativeLimitEnabled && NegativeLimitActive(p) && p.target < p.position)
        return 1;
    if (!SoftLimitAllows(p, p.target))
        return 1;
    BeginTrapMove(p, index, p.target, p.velocity, p.trap.acceleration, p.trap.deceleration, p.trap.smoothTime,
                  source);
    // Must follow BeginTrapMove, which sets the start velocity to 0.
    p.moveStartVelocity = p.trap.startVelocity;
    return 0;
}

// Serves both a new move and a change of target on the way. In the second case raw position, speed
// and smoothing window are kept so that the motion continues without a jump, and the journal keeps
// one move with its original start.
void Controller::BeginTrapMove(Profile& p, short index, long target, double velocity, double acceleration,
                               double deceleration, short smoothTime, const EntrySource& source) {
    // The target is pulled inside the soft limits, or onto where the profile stands when that
    // lies beyond one of them: a move never heads the wrong way to reach a limit.
    const long stand = std::lround(p.position);
    // With limits -100 and 100 and the profile standing at 150, target 200 becomes 150 and target
    // 50 stays 50.
    const long clamped = std::clamp(target, std::min(p.softNegative, stand), std::max(p.softPositive, stand));
    p.planTarget = static_cast<double>(clamped);
    p.endsOnSoftLimit = clamped != target;
    p.moveVelocity = velocity;
    p.moveAcceleration = acceleration;
    p.moveDeceleration = deceleration;
    p.moveStartVelocity = 0;
    p.stoppedBit = false;
    p.softLimitBit = false;
    if (!p.moving) {
        // Already there: no move starts and none is journaled, but a target cut off by a soft
        // limit still sets its status bit.
        if (std::abs(p.planTarget - p.position) < 1e-9) {
            p.softLimitBit = p.endsOnSoftLimit;
            return;
        }
        p.rawPosition = p.position;
        p.rawVelocity = 0;
        ResetWindow(p, static_cast<std::size_t>(std::max<short>(0, smoothTime)));
        p.moving = true;
        p.move = ProfileMoveEvent{};
        p.move.profile = index;
        p.move.startTime = now;
        p.move.startPosition = p.position;
    }
    p.planDone = false;
    // A new target given during a stop cancels that stop.
    p.stop = StopKind::None;
    p.move.target = target;
    p.move.source = source;
}

// The planner or the stop ramp advances the raw position, and the smoothed displacement then
// advances the actual one. The actual position therefore lags behind the raw one while a window is
// in use.
void Controller::StepProfile(Profile& p, short index) {
    const double before = p.rawPosition;
    if (p.stop != StopKind::None) {
        const double dec = p.stop == StopKind::Smooth ? p.stopSmooth : p.stopEmergency;
        const double speed = std::max(0.0, std::abs(p.rawVelocity) - dec);
        p.rawVelocity = std::copysign(speed, p.rawVelocity);
        p.rawPosition += p.rawVelocity;
        if (speed == 0) {
            // A stop ends on a whole pulse.
            p.rawPosition = std::round(p.rawPosition);
            p.planDone = true;
        }
    } else if (!p.planDone) {
        PlanStep(p);
    }
    const double step = Smooth(p, p.rawPosition - before);
    p.position += step;
    p.speed = step;
    p.move.peakVelocity = std::max(p.move.peakVelocity, std::abs(step));
    // The plan being done is not enough: the window must first have received as many zeros as it
    // has places, or the travel still held in it would be lost. With a window of 4 that takes four
    // more ticks.
    const bool drained = p.window.size() <= 1 || p.zeroRun >= p.window.size();
    if (p.planDone && drained) {
        // Removes the rounding error gathered in the running sum.
        p.position = p.rawPosition;
        FinishMove(p, index, p.stop != StopKind::None ? MoveEnd::Stopped : MoveEnd::Reached);
    }
}

void Controller::FinishMove(Profile& p, short index, MoveEnd end) {
    p.moving = false;
    p.planDone = true;
    p.rawVelocity = 0;
    p.rawPosition = p.position;
    if (end == MoveEnd::Stopped) {
        // The target follows the place of the stop, so that a later Update without a new target
        // does not resume the old move.
        p.target = std::lround(p.position);
        p.stoppedBit = true;
    } else if (p.endsOnSoftLimit) {
        p.target = static_cast<long>(p.planTarget);
        p.softLimitBit = true;
    }
    p.stop = StopKind::None;
    p.move.profile = index;
    p.move.endTime = now;
    p.move.endPosition = p.position;
    p.move.end = end;
    AppendMove(journal.events, std::move(p.move));
    p.move = ProfileMoveEvent{};
}

// A profile held by a running system cannot stop alone, so the request goes to the whole system.
void Controller::StopProfile(short index, StopKind kind, StopCause cause) {
    const int ci = CrdOf(index);
    if (ci >= 0) {
        StopCrd(ci, kind, cause);
        return;
    }
    Profile& p = profiles[index - 1];
    if (!p.moving)
        return;
    // An abrupt stop is never softened and a repeated smooth stop is ignored, but an abrupt stop
    // may replace a smooth one.
    if (p.stop == StopKind::Abrupt || (p.stop == kind && kind == StopKind::Smooth))
        return;
    if (kind == StopKind::Abrupt) {
        // An abrupt stop acts on the actual motion, past the smoothing.
        p.rawPosition = p.position;
        p.rawVelocity = p.speed;
        ResetWindow(p, 1);
    }
    p.stop = kind;
    // The plan may already be done while the window is still draining; without this, StepProfile
    // could finish the move before the stop ramp has run.
    p.planDone = false;
    AppendStop(journal.events,
               StopEvent{now, false, index, 0, cause, kind == StopKind::Abrupt, std::abs(p.speed)});
}

// Ends the motion at the current position without a ramp. Unlike StopProfile it goes on after
// halting the system, because the profile may also have a move of its own to close.
void Controller::HaltProfileNow(short index, StopCause cause) {
    const int ci = CrdOf(index);
    if (ci >= 0)
        HaltCrdNow(ci, cause);
    Profile& p = profiles[index - 1];
    if (!p.moving)
        return;
    AppendStop(journal.events, StopEvent{now, false, index, 0, cause, true, std::abs(p.speed)});
    ResetWindow(p, 1);
    FinishMove(p, index, MoveEnd::Stopped);
}

void Controller::StepGear(Profile& p) {
    if (!p.gearStarted || !ValidProfile(p.gearMaster) || p.masterEven == 0)
        return;
    const Profile& master = profiles[p.gearMaster - 1];
    // The motion of the master within this tick, so the master must have been stepped before its
    // slave. A master step of 10 with masterEven 2 and slaveEven 1 moves the slave by 5.
    const double delta = master.position - master.tickStart;
    if (delta == 0)
        return;
    const double step = delta * static_cast<double>(p.slaveEven) / static_cast<double>(p.masterEven);
    ShiftProfile(p, step);
    p.speed = step;
    p.gearActive = true;
}

// Both positions shift together; otherwise the next FinishMove or smoothing step would see a false
// difference between them.
void Controller::ShiftProfile(Profile& p, double delta) {
    p.position += delta;
    p.rawPosition += delta;
}

// Works on the net displacement since tickStart, whether it came from a move, a gear or a system,
// so it has to run once all positions of the tick are final.
void Controller::AfterTick() {
    for (short i = 1; i <= kProfiles; ++i) {
        Profile& p = profiles[i - 1];
        const double delta = p.position - p.tickStart;
        const bool moved = delta != 0;
        // A profile that has just come to rest gets one more pass, in which its rest is recorded.
        if (!moved && !p.wasMoving)
            continue;
        const int ci = CrdOf(i);

        // Hardware limits stop a profile that moves outwards in an enabled limit zone.
        const bool intoPositive = delta > 0 && p.positiveLimitEnabled && PositiveLimitActive(p);
        const bool intoNegative = delta < 0 && p.negativeLimitEnabled && NegativeLimitActive(p);
        // The sign of the displacement matters: driving back out of a limit zone neither latches
        // nor stops anything.
        if (intoPositive || intoNegative) {
            if (intoPositive)
                p.positiveLatched = true;
            if (intoNegative)
                p.negativeLatched = true;
            if (ci >= 0)
                StopCrd(ci, StopKind::Abrupt, StopCause::HardwareLimit);
            else if (p.moving && p.stop != StopKind::Abrupt)
                StopProfile(i, StopKind::Abrupt, StopCause::HardwareLimit);
        }
        // A system move that crosses a soft limit stops the system.
        if (ci >= 0 &&
            ((delta > 0 && p.position > p.softPositive) || (delta < 0 && p.position < p.softNegative))) {
            p.softLimitBit = true;
            StopCrd(ci, StopKind::Abrupt, StopCause::SoftLimit);
        }

        // Home capture: the first time the home switch becomes active after arming.
        if (moved && p.captureMode == 1 && p.captureStatus == 0 && !p.captureNeverFires && p.hasHome &&
            p.homeFault == HomeSwitchFault::None) {
            const double from = p.tickStart + p.offset;
            const double to = p.Physical();
            // Tests the whole path of the tick, so a switch narrower than one step is not missed.
            // Starting inside the band does not count as entering it.
            const bool entered =
                !InBand(p, from) && (std::min(from, to) <= p.homeTo && std::max(from, to) >= p.homeFrom);
            if (entered) {
                // The captured value is the edge that was crossed, not the position at the end of
                // the tick. For a band of 100 to 120, going from 90 to 130 gives 100 and going
                // from 125 to 115 gives 120; subtracting the offset turns this back into a profile
                // position.
                const double edge = from > p.homeTo ? p.homeTo : p.homeFrom;
                p.captureStatus = 1;
                p.captureValue = std::lround(edge - p.offset);
                AppendCapture(journal.events, CaptureEvent{now, i, p.captureValue});
            }
        }

        double& peak = journal.events.peakVelocity[i - 1];
        peak = std::max(peak, std::abs(delta));
        std::vector<TrajectorySample>& trail = journal.events.trajectory[i - 1];
        if (moved && !p.wasMoving) {
            // The extra sample one tick back marks the standstill, so that Journal::PositionAt
            // does not spread the start of the motion over the whole rest before it.
            AppendSample(trail, TrajectorySample{now - kTickUs, p.tickStart, 0});
            AppendSample(trail, TrajectorySample{now, p.position, delta});
            p.lastSample = now;
        } else if (moved && now - p.lastSample >= std::int64_t{journal.trajectoryIntervalMs} * kTickUs) {
            AppendSample(trail, TrajectorySample{now, p.position, delta});
            p.lastSample = now;
        } else if (!moved) {
            // Written regardless of the sampling interval, so the decimated trail ends on the
            // exact rest position.
            AppendSample(trail, TrajectorySample{now, p.position, 0});
            AppendRest(journal.events, RestEvent{now, i, p.position});
            p.lastSample = now;
        }
        p.wasMoving = moved;
    }
}

void Controller::SampleTrajectory(short index, bool) {
    const Profile& p = profiles[index - 1];
    AppendSample(journal.events.trajectory[index - 1], TrajectorySample{now, p.position, 0});
}

// The alarm counts only while the input is active and its evaluation is enabled; the latch then
// outlasts the input until ClearStatus.
void Controller::ApplyAlarm(short index) {
    Profile& p = profiles[index - 1];
    if (!p.alarmInput || !p.alarmEnabled)
        return;
    p.alarmLatched = true;
    HaltProfileNow(index, StopCause::ServoAlarm);
}

void Controller::ApplyEmergency() {
    for (short i = 1; i <= kProfiles; ++i) {
        // Latched for profiles at rest too, so that none can be started before its status is
        // cleared.
        profiles[i - 1].emergencyLatched = true;
        HaltProfileNow(i, StopCause::EmergencyStop);
    }
    for (int ci = 0; ci < 2; ++ci)
        HaltCrdNow(ci, StopCause::EmergencyStop);
}

// Alarm and emergency latches survive while their cause persists. Limit latches are always
// dropped, and AfterTick sets them again only when the profile moves further outwards.
void Controller::ClearStatus(short index) {
    Profile& p = profiles[index - 1];
    if (!p.alarmInput || !p.alarmEnabled)
        p.alarmLatched = false;
    if (!emergencyActive)
        p.emergencyLatched = false;
    p.positiveLatched = false;
    p.negativeLatched = false;
    p.stoppedBit = false;
    p.softLimitBit = false;
}

long Controller::StatusWord(short index) const {
    const Profile& p = profiles[index - 1];
    long status = 0;
    if (p.FaultLatched())
        status |= kGtsStatusFault;
    if (p.alarmLatched)
        status |= kGtsStatusServoAlarm;
    if (p.emergencyLatched)
        status |= kGtsStatusEmergency;
    if (p.positiveLatched)
        status |= kGtsStatusPositiveLimit;
    if (p.negativeLatched)
        status |= kGtsStatusNegativeLimit;
    if (p.stoppedBit)
        status |= kGtsStatusStopped;
    if (p.servoOn)
        status |= kGtsStatusServoOn;
    if (p.softLimitBit)
        status |= kGtsStatusSoftLimit;
    if (ProfileMoving(index))
        status |= kGtsStatusMoving;
    else if (!p.stoppedBit && std::abs(p.position - static_cast<double>(p.target)) < 0.5)
        status |= kGtsStatusArrived;
    return status;
}

// Restores the defaults but keeps the position, with the target set onto it. Halting comes first
// so that a running move is still journaled.
void Controller::ResetProfiles() {
    for (short i = 1; i <= kProfiles; ++i) {
        HaltProfileNow(i, StopCause::Reset);
        Profile& p = profiles[i - 1];
        p.servoOn = false;
        p.alarmEnabled = true;
        p.positiveLimitEnabled = true;
        p.negativeLimitEnabled = true;
        p.softPositive = kLongMax;
        p.softNegative = kLongMin;
        p.stopSmooth = 1;
        p.stopEmergency = 100;
        p.mode = Profile::Mode::None;
        p.trap = GtsTrapParameters{0.1, 0.1, 0, 0};
        p.velocity = 0;
        p.target = std::lround(p.position);
        p.gearMaster = 0;
        p.masterEven = 1;
        p.slaveEven = 1;
        p.gearStarted = false;
        p.captureMode = 0;
        p.captureStatus = 0;
        p.captureValue = 0;
        // Comes last because halting may have set the stopped bit, and because the alarm must be
        // enabled again for an active input to keep its latch.
        ClearStatus(i);
    }
}

}  // namespace ruviri::gts::detail
