// Coordinate systems: look-ahead queue, FIFOs, segment execution, stops and resume.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/gts/Controller.h"

namespace ruviri::gts::detail {
namespace {

// Buffers motion for two coordinate systems with two FIFOs each and turns it into axis positions
// tick by tick. The Send calls check a segment, build its geometry from the last accepted end
// point and pass it to Enqueue, which may hold it in the look-ahead queue until PlanQueue has
// settled its end velocity. CrdStart sets a FIFO running, and StepCrd then drives StepFifo, which
// takes entries from the front, applies the buffered actions and moves the axes along each
// segment. A stop leaves the current segment and its progress in the FIFO, so that a later
// CrdStart continues from the same place.
constexpr double kInfinite = std::numeric_limits<double>::infinity();

double Norm(const std::array<double, kAxes>& v, int dimension) {
    double sum = 0;
    for (int k = 0; k < dimension; ++k)
        sum += v[k] * v[k];
    return std::sqrt(sum);
}

// Unit tangent of an arc at angle `angle`, in the direction of its sweep.
std::array<double, kAxes> ArcTangent(double angle, double sweep) {
    // Turning the radius vector by +90 degrees gives the counter-clockwise tangent, and a negative
    // sweep reverses it. At angle 0 the result is (0, 1) for a positive sweep and (0, -1) for a
    // negative one.
    const double sign = sweep >= 0 ? 1.0 : -1.0;
    return {-std::sin(angle) * sign, std::cos(angle) * sign, 0, 0};
}

// The highest speed at a joint between two segments whose direction turns by `angle`: the
// velocity change 2 v sin (angle / 2) must fit into the turn time at the look-ahead's
// acceleration.
double CornerSpeed(const Entry& from, const Entry& to, const Fifo& f) {
    double dot = 0;
    for (int k = 0; k < kAxes; ++k)
        dot += from.directionEnd[k] * to.directionStart[k];
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    dot = std::clamp(dot, -1.0, 1.0);
    const double angle = std::acos(dot);
    // Nearly straight joints set no limit. This also keeps the division below away from a zero
    // sine.
    if (angle < 1e-6)
        return kInfinite;
    const double allowance = f.lookAheadAcceleration * f.turnTime;
    if (allowance <= 0)
        return 0;
    // With an allowance of 10, a right-angle corner gives 10 / (2 sin 45°), about 7.07, and a full
    // reversal gives 5.
    return allowance / (2 * std::sin(angle / 2));
}

bool ValidCrd(short crd) {
    return crd == 1 || crd == 2;
}
bool ValidFifo(short fifo) {
    return fifo == 0 || fifo == 1;
}

}  // namespace

// Reads the axes in the coordinate system's own frame, with the origin subtracted if one was set.
// Elements beyond the dimension stay 0, so they add nothing to later differences. The entries of
// axisProfile count from 1, hence the index minus one.
void Controller::CrdPosition(const Crd& c, std::array<double, kAxes>& out) const {
    out.fill(0);
    for (int k = 0; k < c.dimension; ++k) {
        const double origin = c.parameters.setOrigin ? static_cast<double>(c.parameters.origin[k]) : 0.0;
        out[k] = profiles[c.axisProfile[k] - 1].position - origin;
    }
}

// The inverse of CrdPosition: it adds the origin back, so point 250 with origin 1000 puts the
// profile at 1250. The raw position is set along with it to keep the two equal.
void Controller::PlaceAxes(int ci, const std::array<double, kAxes>& point) {
    const Crd& c = crds[ci];
    for (int k = 0; k < c.dimension; ++k) {
        Profile& p = profiles[c.axisProfile[k] - 1];
        const double origin = c.parameters.setOrigin ? static_cast<double>(c.parameters.origin[k]) : 0.0;
        p.position = point[k] + origin;
        p.rawPosition = p.position;
    }
}

std::array<double, kAxes> Controller::PointAt(const Entry& e, double s) const {
    // Returning the stored end avoids a division by zero length and lands exactly on the
    // programmed point, which on an arc may lie slightly off the computed circle.
    if (e.length <= 0 || s >= e.length)
        return e.end;
    const double fraction = s / e.length;
    std::array<double, kAxes> point{};
    for (int k = 0; k < kAxes; ++k)
        point[k] = e.start[k] + (e.end[k] - e.start[k]) * fraction;
    // On an arc only the first two axes follow the circle; the others keep the linear value
    // computed above.
    if (e.kind == EntryKind::Arc) {
        const double angle = e.startAngle + e.sweep * fraction;
        point[0] = e.centreX + e.radius * std::cos(angle);
        point[1] = e.centreY + e.radius * std::sin(angle);
    }
    return point;
}

// The start for the next segment to be sent. While the FIFO still has work this is the end of the
// last accepted segment, because the axes have not got there yet; otherwise it is where the axes
// stand now.
std::array<double, kAxes> Controller::SendPoint(int ci, int fi) const {
    const Fifo& f = crds[ci].fifo[fi];
    if (f.sendPointValid && !f.Idle())
        return f.sendPoint;
    std::array<double, kAxes> point{};
    CrdPosition(crds[ci], point);
    return point;
}

// Drops all FIFO contents, including look-ahead settings, sequence numbers and any remainder of a
// stopped run. The parameters are left for the caller to replace.
void Controller::ResetCrd(Crd& c) {
    for (Fifo& f : c.fifo)
        f = Fifo{};
    c.velocity = 0;
}

// Checks everything before the first change, so a rejected call leaves the previous configuration
// and FIFOs as they were. It is refused with 1 while the coordinate system runs.
short Controller::SetCrdPrm(short crd, const GtsCrdParameters& prm) {
    if (!ValidCrd(crd))
        return 7;
    Crd& c = crds[crd - 1];
    if (c.Running())
        return 1;
    // The negated comparisons also reject NaN, which a plain "<= 0" test would let through.
    if (prm.dimension < 1 || prm.dimension > kAxes || !(prm.maxVelocity > 0) || !(prm.maxAcceleration > 0))
        return 7;
    std::array<short, kAxes> axisProfile{};
    // Inverts the caller's table, which gives an axis for each profile, into a profile for each
    // axis. With dimension 2 and profile {2, 1, 0, ...}, axis 1 uses profile 2 and axis 2 uses
    // profile 1. Zero means the profile is unused, and two profiles on one axis are rejected.
    for (short p = 1; p <= 8; ++p) {
        const short axis = prm.profile[p - 1];
        if (axis == 0)
            continue;
        if (axis < 0 || axis > prm.dimension || axisProfile[axis - 1] != 0)
            return 7;
        axisProfile[axis - 1] = p;
    }
    // Every axis up to the dimension needs a profile, since other methods index with
    // axisProfile[k] - 1 unchecked.
    for (int k = 0; k < prm.dimension; ++k)
        if (axisProfile[k] == 0)
            return 7;
    ResetCrd(c);
    c.configured = true;
    c.parameters = prm;
    c.dimension = prm.dimension;
    c.axisProfile = axisProfile;
    // Speeds are distances per tick, so these are the amounts StepFifo takes off the speed in each
    // tick of a stop. A maximum acceleration of 2 gives 2 for a smooth stop and 20 for an abrupt
    // one.
    c.stopSmooth = prm.maxAcceleration;
    c.stopAbrupt = 10 * prm.maxAcceleration;
    return 0;
}

// Has to pass before a caller indexes crds or a FIFO with these numbers. Bad selectors and
// non-finite values give 7, values out of range give 4. An acceleration above the maximum is
// accepted here and lowered in FinishMotion.
short Controller::CheckMotion(short crd, short fifo, double velocity, double acceleration,
                              double endVelocity) const {
    if (!ValidCrd(crd) || !ValidFifo(fifo) || !crds[crd - 1].configured)
        return 7;
    if (!std::isfinite(velocity) || !std::isfinite(acceleration) || !std::isfinite(endVelocity))
        return 7;
    if (velocity <= 0 || acceleration <= 0 || endVelocity < 0)
        return 4;
    if (velocity > crds[crd - 1].parameters.maxVelocity)
        return 4;
    return 0;
}

// Common last step of the line and arc calls. The sequence number and send point advance only if
// Enqueue accepts the entry, so after a refusal the same segment can be sent again and starts from
// the same point.
short Controller::FinishMotion(int ci, int fi, Entry& e) {
    const Crd& c = crds[ci];
    Fifo& f = crds[ci].fifo[fi];
    e.acceleration = std::min(e.acceleration, c.parameters.maxAcceleration);
    e.endVelocity = std::min(e.endVelocity, e.velocity);
    e.userSegment = f.userSegment;
    e.sequence = f.sequence + 1;
    // Copied first because the entry is moved away by the call below.
    const std::array<double, kAxes> end = e.end;
    const short result = Enqueue(ci, fi, std::move(e));
    if (result == 0) {
        ++f.sequence;
        f.sendPoint = end;
        f.sendPointValid = true;
    }
    return result;
}

short Controller::SendLine(short crd, short fifo, int axes, const long* coordinates, double velocity,
                           double acceleration, double endVelocity) {
    if (const short r = CheckMotion(crd, fifo, velocity, acceleration, endVelocity))
        return r;
    const int ci = crd - 1;
    const Crd& c = crds[ci];
    if (axes > c.dimension)
        return 7;
    for (int k = 0; k < axes; ++k)
        if (!FitsCardLong(static_cast<double>(coordinates[k])))
            return 3;
    Entry e;
    e.kind = EntryKind::Line;
    e.start = SendPoint(ci, fifo);
    // Axes without a given coordinate keep the start value and so do not move.
    e.end = e.start;
    for (int k = 0; k < axes; ++k)
        e.end[k] = static_cast<double>(coordinates[k]);
    std::array<double, kAxes> delta{};
    for (int k = 0; k < kAxes; ++k)
        delta[k] = e.end[k] - e.start[k];
    // A move of 300 and 400 has length 500 and direction (0.6, 0.8). The direction divides by this
    // length, so segments that are too short are refused first.
    e.length = Norm(delta, c.dimension);
    if (e.length < 1e-6)
        return 3;
    for (int k = 0; k < kAxes; ++k)
        e.directionStart[k] = e.directionEnd[k] = delta[k] / e.length;
    e.velocity = velocity;
    e.acceleration = acceleration;
    e.endVelocity = endVelocity;
    return FinishMotion(ci, fifo, e);
}

// The centre is given relative to the start point. Direction 1 runs counter-clockwise and 0
// clockwise in the plane of the first two axes; further axes hold their position.
short Controller::SendArcByCentre(short crd, short fifo, long x, long y, double xCentre, double yCentre,
                                  short direction, double velocity, double acceleration, double endVelocity) {
    if (const short r = CheckMotion(crd, fifo, velocity, acceleration, endVelocity))
        return r;
    if ((direction != 0 && direction != 1) || !std::isfinite(xCentre) || !std::isfinite(yCentre))
        return 7;
    const int ci = crd - 1;
    if (crds[ci].dimension < 2)
        return 7;
    if (!FitsCardLong(static_cast<double>(x)) || !FitsCardLong(static_cast<double>(y)))
        return 3;
    Entry e;
    e.kind = EntryKind::Arc;
    e.start = SendPoint(ci, fifo);
    e.end = e.start;
    e.end[0] = static_cast<double>(x);
    e.end[1] = static_cast<double>(y);
    e.radius = std::hypot(xCentre, yCentre);
    if (e.radius < 1e-9)
        return 2;
    e.centreX = e.start[0] + xCentre;
    e.centreY = e.start[1] + yCentre;
    const double endRadius = std::hypot(e.end[0] - e.centreX, e.end[1] - e.centreY);
    // The end must lie on the circle to within 2 units or 1 % of the radius, whichever is larger:
    // 2 for radius 100, 10 for radius 1000.
    if (std::abs(endRadius - e.radius) > std::max(2.0, 0.01 * e.radius))
        return 7;
    e.startAngle = std::atan2(e.start[1] - e.centreY, e.start[0] - e.centreX);
    const double endAngle = std::atan2(e.end[1] - e.centreY, e.end[0] - e.centreX);
    // An end within half a unit of the start means a whole turn. The angles alone could not tell
    // that from a tiny arc.
    const bool fullCircle = std::hypot(e.end[0] - e.start[0], e.end[1] - e.start[1]) < 0.5;
    constexpr double kTurn = 2 * std::numbers::pi;
    // Measures the travel as a positive angle in the chosen direction, brought into the range up
    // to one turn. From 0° to -90°, counter-clockwise gives -90° + 360° = 270° and clockwise gives
    // 90°. The sign is put back when e.sweep is set.
    double sweep = direction == 1 ? endAngle - e.startAngle : e.startAngle - endAngle;
    while (sweep <= 1e-12)
        sweep += kTurn;
    while (sweep > kTurn)
        sweep -= kTurn;
    if (fullCircle)
        sweep = kTurn;
    e.sweep = direction == 1 ? sweep : -sweep;
    e.length = e.radius * sweep;
    e.directionStart = ArcTangent(e.startAngle, e.sweep);
    e.directionEnd = ArcTangent(e.startAngle + e.sweep, e.sweep);
    e.velocity = velocity;
    e.acceleration = acceleration;
    e.endVelocity = endVelocity;
    return FinishMotion(ci, fifo, e);
}

// Works out the centre and leaves the rest to SendArcByCentre. A positive radius picks the arc of
// at most half a turn, a negative one the longer arc. Start and end must differ, so a full circle
// cannot be given this way.
short Controller::SendArcByRadius(short crd, short fifo, long x, long y, double radius, short direction,
                                  double velocity, double acceleration, double endVelocity) {
    if (const short r = CheckMotion(crd, fifo, velocity, acceleration, endVelocity))
        return r;
    if ((direction != 0 && direction != 1) || !std::isfinite(radius))
        return 7;
    const int ci = crd - 1;
    if (crds[ci].dimension < 2)
        return 7;
    const std::array<double, kAxes> start = SendPoint(ci, fifo);
    const double dx = static_cast<double>(x) - start[0];
    const double dy = static_cast<double>(y) - start[1];
    const double chord = std::hypot(dx, dy);
    if (std::abs(radius) < 1e-9 || chord < 1e-9)
        return 2;
    // No circle of this radius reaches both points if the chord is longer than its diameter. The
    // small margin admits half circles with rounding error, for which the square root below is
    // held at 0.
    if (chord > 2 * std::abs(radius) + 1e-6)
        return 5;
    // The centre lies on the chord's perpendicular bisector; a counter-clockwise arc of at most
    // half a turn has it on the left of the chord, the other three cases follow by symmetry.
    const double half = chord / 2;
    const double rise = std::sqrt(std::max(0.0, radius * radius - half * half));
    const bool counterClockwise = direction == 1;
    const bool shortArc = radius > 0;
    const double side = counterClockwise == shortArc ? 1.0 : -1.0;
    // For a chord from (0, 0) to (100, 0), direction 1 and radius 100, the rise is 86.6 and the
    // centre is (50, 86.6), a 60° arc. Radius -100 puts the centre at (50, -86.6), a 300° arc.
    const double centreX = start[0] + dx / 2 - side * rise * dy / chord;
    const double centreY = start[1] + dy / 2 + side * rise * dx / chord;
    return SendArcByCentre(crd, fifo, x, y, centreX - start[0], centreY - start[1], direction, velocity,
                           acceleration, endVelocity);
}

// Queues an action in order with the segments. Unlike FinishMotion it advances neither the
// sequence number nor the send point.
short Controller::SendBuffered(short crd, short fifo, Entry entry) {
    if (!ValidCrd(crd) || !ValidFifo(fifo) || !crds[crd - 1].configured)
        return 7;
    Fifo& f = crds[crd - 1].fifo[fifo];
    entry.userSegment = f.userSegment;
    return Enqueue(crd - 1, fifo, std::move(entry));
}

// With look-ahead on, entries gather in the queue and a segment moves to the FIFO only when a new
// one arrives at a full queue. A return of 1 means no room, and nothing has been changed then.
short Controller::Enqueue(int ci, int fi, Entry entry) {
    Fifo& f = crds[ci].fifo[fi];
    if (f.LookAheadActive()) {
        if (entry.IsMotion() && f.queueSegments >= f.lookAheadLength) {
            // The oldest segment leaves, with the entries queued ahead of it.
            std::size_t leaving = 0;
            // With a queue of delay, line, output, line, the first two entries leave: the delay
            // has to stay ahead of the line it precedes.
            while (leaving < f.queue.size() && !f.queue[leaving].IsMotion())
                ++leaving;
            ++leaving;
            if (static_cast<long>(f.entries.size() + leaving) > kGtsFifoPlaces)
                return 1;
            f.queue.push_back(std::move(entry));
            ++f.queueSegments;
            // Planning must include the new segment and come before the oldest one leaves, because
            // a segment in the FIFO is not planned again.
            PlanQueue(f);
            for (std::size_t i = 0; i < leaving; ++i) {
                f.entries.push_back(std::move(f.queue.front()));
                f.queue.pop_front();
            }
            --f.queueSegments;
        } else {
            if (entry.IsMotion())
                ++f.queueSegments;
            f.queue.push_back(std::move(entry));
        }
    } else {
        if (static_cast<long>(f.entries.size()) >= kGtsFifoPlaces)
            return 1;
        // Without look-ahead there is no later segment to consider, so the segment ends at its own
        // programmed end velocity.
        if (entry.IsMotion())
            entry.plannedEnd = std::min(entry.endVelocity, entry.velocity);
        f.entries.push_back(std::move(entry));
    }
    // New data reopens a stream that Flush had marked as ended.
    f.dataEnded = false;
    return 0;
}

// Backward pass over the queue: each segment ends no faster than its own end velocity, the
// corner towards the next segment, the next segment's velocity and what still lets the
// machine stop at the end of the queue; a stream-holding entry between two segments makes the
// first end at rest.
// A segment's end depends only on itself, the entries after it and the end of the next segment,
// and entries only join at the back: once a segment planned by an earlier pass comes out as it
// was, every segment before it would too, and the pass ends there.
void Controller::PlanQueue(Fifo& f) const {
    const Entry* next = nullptr;
    double nextStartLimit = 0;
    bool holdBetween = false;
    for (auto it = f.queue.rbegin(); it != f.queue.rend(); ++it) {
        Entry& e = *it;
        if (!e.IsMotion()) {
            holdBetween = holdBetween || e.HoldsStream();
            continue;
        }
        // The last segment in the queue, and one followed by a holding entry, keeps 0 and ends at
        // rest.
        double end = 0;
        if (next && !holdBetween)
            end = std::min(
                {e.endVelocity, e.velocity, next->velocity, nextStartLimit, CornerSpeed(e, *next, f)});
        // The planned flag keeps a new entry from ending the pass just because its initial value
        // happens to match.
        if (e.planned && e.plannedEnd == end)
            return;
        e.plannedEnd = end;
        e.planned = true;
        // The highest speed at which this segment can be entered and still brake to its end: with
        // end 0, acceleration 2 and length 100 it is 20. It limits the end of the segment before.
        nextStartLimit = std::sqrt(end * end + 2 * e.acceleration * e.length);
        next = &e;
        holdBetween = false;
    }
}

// Plans and hands over what is still queued, so the last segment ends at rest. The ended mark is
// set even with an empty queue, since FIFO 0 finishes its run only with it.
short Controller::Flush(short crd, short fifo) {
    if (!ValidCrd(crd) || !ValidFifo(fifo) || !crds[crd - 1].configured)
        return 7;
    Fifo& f = crds[crd - 1].fifo[fifo];
    if (!f.queue.empty()) {
        PlanQueue(f);
        for (Entry& e : f.queue)
            f.entries.push_back(std::move(e));
        f.queue.clear();
        f.queueSegments = 0;
    }
    f.dataEnded = true;
    return 0;
}

// Bit 0 of each argument belongs to coordinate system 1 and bit 1 to system 2; the option bit
// picks the FIFO. Mask 3 with option 2 starts system 1 on FIFO 0 and system 2 on FIFO 1. One
// failure does not keep the other system from starting, and the first error is returned. A FIFO
// that already runs counts as success.
short Controller::CrdStart(short mask, short option) {
    short result = 0;
    for (int ci = 0; ci < 2; ++ci) {
        if (!(mask & (1 << ci)))
            continue;
        const int fi = (option >> ci) & 1;
        Crd& c = crds[ci];
        short r = 0;
        if (!c.configured) {
            r = 7;
        } else if (c.fifo[1 - fi].running) {
            r = 1;
        } else if (!c.fifo[fi].running) {
            Fifo& f = c.fifo[fi];
            // Each axis must be enabled, free of a latched fault, at rest and not in use by a
            // running coordinate system.
            for (int k = 0; k < c.dimension && r == 0; ++k) {
                const short index = c.axisProfile[k];
                const Profile& p = profiles[index - 1];
                if (!p.servoOn || p.FaultLatched() || p.moving || HeldByRunningCrd(index))
                    r = 1;
            }
            // A resumed segment goes on from its stored progress, so axes that were moved away in
            // the meantime would jump back. More than one unit of difference on any axis refuses
            // the start.
            if (r == 0 && f.remainder) {
                std::array<double, kAxes> here{};
                CrdPosition(c, here);
                for (int k = 0; k < c.dimension; ++k)
                    if (std::abs(here[k] - f.stopPoint[k]) > 1.0 + 1e-9)
                        r = 1;
            }
            if (r == 0) {
                // StopFifoHere saved the unexpired part of a delay; it is counted again from the
                // present time.
                if (f.remainder && f.remainingDelay > 0) {
                    f.inDelay = true;
                    f.delayUntil = now + f.remainingDelay;
                }
                f.remainder = false;
                f.remainingDelay = 0;
                f.running = true;
                f.stopping = StopKind::None;
                f.speed = 0;
                Lifecycle(LifecycleKind::RunStart, static_cast<short>((ci + 1) * 10 + fi), 0);
            }
        }
        if (r != 0 && result == 0)
            result = r;
    }
    return result;
}

// Requests a stop that StepFifo carries out over the next ticks. A smooth stop can be raised to an
// abrupt one but not the reverse, and only the first request is put in the journal.
void Controller::StopCrd(int ci, StopKind kind, StopCause cause) {
    Crd& c = crds[ci];
    for (int fi = 0; fi < 2; ++fi) {
        Fifo& f = c.fifo[fi];
        if (!f.running)
            continue;
        if (f.stopping == StopKind::Abrupt || (f.stopping == kind))
            continue;
        if (f.stopping == StopKind::None)
            AppendStop(journal.events,
                       StopEvent{now, true, static_cast<short>(ci + 1), static_cast<short>(fi), cause,
                                 kind == StopKind::Abrupt, f.speed});
        f.stopping = kind;
        f.stopCause = cause;
        // A FIFO at rest has nothing to slow down, so it stops at once.
        if (f.speed <= 0)
            StopFifoHere(ci, fi);
    }
}

// Stops without any deceleration. The event is recorded first because StopFifoHere clears the
// speed it reports.
void Controller::HaltCrdNow(int ci, StopCause cause) {
    Crd& c = crds[ci];
    for (int fi = 0; fi < 2; ++fi) {
        Fifo& f = c.fifo[fi];
        if (!f.running)
            continue;
        AppendStop(journal.events, StopEvent{now, true, static_cast<short>(ci + 1), static_cast<short>(fi),
                                             cause, true, f.speed});
        StopFifoHere(ci, fi);
    }
}

// Ends the run but keeps the entries, the current segment and its progress. The remainder flag
// tells CrdStart that this is a resume.
void Controller::StopFifoHere(int ci, int fi) {
    Crd& c = crds[ci];
    Fifo& f = c.fifo[fi];
    f.running = false;
    f.remainder = true;
    f.speed = 0;
    f.stopping = StopKind::None;
    c.velocity = 0;
    if (f.inDelay) {
        // A delay due at 5000 and stopped at 3500 keeps 1500.
        f.remainingDelay = std::max<std::int64_t>(0, f.delayUntil - now);
        f.inDelay = false;
    }
    if (f.hasCurrent)
        f.segment.interrupted = true;
    // Kept for CrdStart, which compares it with the axes' position before resuming.
    CrdPosition(c, f.stopPoint);
    for (int k = 0; k < c.dimension; ++k) {
        Profile& p = profiles[c.axisProfile[k] - 1];
        p.target = std::lround(p.position);
    }
    Lifecycle(LifecycleKind::RunEnd, static_cast<short>((ci + 1) * 10 + fi), 1, "stopped");
}

// Empties a FIFO that is not running, including the remainder of a stopped run. The look-ahead
// settings survive, and the sequence carries on so that segment numbers do not start over.
short Controller::CrdClear(short crd, short fifo) {
    if (!ValidCrd(crd) || !ValidFifo(fifo))
        return 7;
    Fifo& f = crds[crd - 1].fifo[fifo];
    if (f.running)
        return 1;
    Fifo cleared;
    cleared.lookAheadSetup = f.lookAheadSetup;
    cleared.lookAheadInit = f.lookAheadInit;
    cleared.lookAheadLength = f.lookAheadLength;
    cleared.turnTime = f.turnTime;
    cleared.lookAheadAcceleration = f.lookAheadAcceleration;
    cleared.axisScale = f.axisScale;
    cleared.sequence = f.sequence;
    f = std::move(cleared);
    return 0;
}

void Controller::StepCrd(int ci) {
    Crd& c = crds[ci];
    if (!c.configured || !c.Running())
        return;
    // StepFifo raises this to the speed it used, so it must start from zero in each tick.
    c.velocity = 0;
    for (int fi = 0; fi < 2; ++fi)
        if (c.fifo[fi].running)
            StepFifo(ci, fi);
    for (int k = 0; k < c.dimension; ++k) {
        Profile& p = profiles[c.axisProfile[k] - 1];
        // Taken from the actual change in position, so it includes travel across a joint between
        // two segments. It relies on tickStart holding the position from before this step.
        p.speed = p.position - p.tickStart;
    }
}

// Makes the front entry the current segment; the caller has checked that it is a motion entry. An
// arc keeps the geometry computed when it was sent.
void Controller::StartSegment(int ci, int fi) {
    Crd& c = crds[ci];
    Fifo& f = c.fifo[fi];
    f.current = std::move(f.entries.front());
    f.entries.pop_front();
    f.hasCurrent = true;
    f.progress = 0;
    Entry& s = f.current;
    if (s.kind == EntryKind::Line) {
        // A line runs from wherever the axes stand to its end point.
        std::array<double, kAxes> here{};
        CrdPosition(c, here);
        for (int k = 0; k < c.dimension; ++k)
            s.start[k] = here[k];
        std::array<double, kAxes> delta{};
        for (int k = 0; k < kAxes; ++k)
            delta[k] = s.end[k] - s.start[k];
        // The length must match the new start, since progress and braking are measured against it.
        s.length = Norm(delta, c.dimension);
    }
    f.speed = std::min(f.speed, s.velocity);
    // Gear moves met since the last segment began are spread over this one. The explicit clear is
    // needed because a moved-from container has no defined content.
    f.activeGears = std::move(f.pendingGears);
    f.pendingGears.clear();
    f.currentUserSegment = s.userSegment;
    f.segment = SegmentEvent{};
    f.segment.crd = static_cast<short>(ci + 1);
    f.segment.fifo = static_cast<short>(fi);
    f.segment.kind = s.kind == EntryKind::Arc ? SegmentKind::Arc : SegmentKind::Line;
    f.segment.sequence = s.sequence;
    f.segment.userSegment = s.userSegment;
    f.segment.start = s.start;
    f.segment.end = s.end;
    f.segment.startTime = now;
}

// Puts the axes exactly on the end point and gives each gear profile what it still lacks: with
// distance 100 and 97.5 applied, the last shift is 2.5.
void Controller::CompleteSegment(int ci, int fi) {
    Fifo& f = crds[ci].fifo[fi];
    const Entry& s = f.current;
    f.progress = s.length;
    PlaceAxes(ci, s.end);
    for (GearSpread& g : f.activeGears) {
        Profile& p = profiles[g.profile - 1];
        ShiftProfile(p, g.distance - g.applied);
        p.gearActive = true;
    }
    f.activeGears.clear();
    ++f.executed;
    // During a stop the speed is left to the stop's own deceleration.
    if (f.stopping == StopKind::None)
        f.speed = std::min(f.speed, s.plannedEnd);
    f.segment.endTime = now;
    f.segment.endVelocity = f.speed;
    // The event is recorded after its end velocity is set, and then replaced because it has been
    // moved from.
    AppendSegment(journal.events, std::move(f.segment));
    f.segment = SegmentEvent{};
    f.hasCurrent = false;
}

void Controller::ApplyEntry(int ci, int fi, Entry& e) {
    Fifo& f = crds[ci].fifo[fi];
    const EntrySource source{true, static_cast<short>(ci + 1), static_cast<short>(fi), f.currentUserSegment};
    switch (e.kind) {
        case EntryKind::Output:
            // Changes only the bits in the mask: outputs 1100 with mask 0110 and value 0010 become
            // 1010.
            WriteOutputs(0, static_cast<unsigned short>((outputs & ~e.mask) | (e.value & e.mask)), source);
            break;
        case EntryKind::Delay:
            if (e.milliseconds > 0) {
                f.inDelay = true;
                f.delayUntil = now + e.milliseconds * kTickUs;
                f.delay =
                    DelayEvent{static_cast<short>(ci + 1), static_cast<short>(fi), e.milliseconds, now, 0};
            }
            break;
        case EntryKind::AxisMove: {
            Profile& p = profiles[e.profile - 1];
            // If the axis cannot take the move, the entry is dropped and the stream goes on. The
            // wait is set only for a move that was begun, and only in mode 1.
            if (p.servoOn && !p.FaultLatched() && !HeldByRunningCrd(e.profile) &&
                SoftLimitAllows(p, e.position)) {
                p.mode = Profile::Mode::Trap;
                p.target = e.position;
                BeginTrapMove(p, e.profile, e.position, e.moveVelocity, e.moveAcceleration,
                              e.moveAcceleration, 0, source);
                if (e.mode == 1)
                    f.waitProfile = e.profile;
            }
            break;
        }
        case EntryKind::GearMove:
            // Nothing moves yet; the next segment to start takes it over.
            f.pendingGears.push_back(GearSpread{e.profile, static_cast<double>(e.distance), 0});
            break;
        default:
            break;
    }
}

// Called when the FIFO has no entry left. Speed still present here is cut to zero and recorded as
// an underrun. FIFO 0 without its ended mark stays running and picks up entries sent later.
void Controller::EndOfStream(int ci, int fi) {
    Crd& c = crds[ci];
    Fifo& f = c.fifo[fi];
    if (f.speed > 0) {
        AppendStop(journal.events, StopEvent{now, true, static_cast<short>(ci + 1), static_cast<short>(fi),
                                             StopCause::Underrun, true, f.speed});
        f.speed = 0;
    }
    if (f.stopping != StopKind::None) {
        StopFifoHere(ci, fi);
        return;
    }
    // FIFO 1 ends with its last entry; FIFO 0 only once everything was pushed.
    if (fi == 1 || (f.dataEnded && f.queue.empty())) {
        f.running = false;
        for (int k = 0; k < c.dimension; ++k) {
            Profile& p = profiles[c.axisProfile[k] - 1];
            p.target = std::lround(p.position);
        }
        Lifecycle(LifecycleKind::RunEnd, static_cast<short>((ci + 1) * 10 + fi), 0);
    }
}

// Advances one FIFO by one tick. The loop applies any number of actions without using up time, and
// returns once the axes have moved or something has to be waited for.
void Controller::StepFifo(int ci, int fi) {
    Crd& c = crds[ci];
    Fifo& f = c.fifo[fi];
    bool completed = false;  // one motion segment completes per tick at most
    double leftover = 0;
    for (;;) {
        if (f.inDelay) {
            // At rest in a delay a stop takes effect at once, and StopFifoHere saves the time that
            // is left.
            if (f.stopping != StopKind::None) {
                StopFifoHere(ci, fi);
                return;
            }
            if (now < f.delayUntil)
                return;
            f.inDelay = false;
            f.delay.endTime = now;
            AppendDelay(journal.events, std::move(f.delay));
        }
        if (f.waitProfile != 0) {
            if (f.stopping != StopKind::None) {
                StopFifoHere(ci, fi);
                return;
            }
            if (profiles[f.waitProfile - 1].moving)
                return;
            f.waitProfile = 0;
        }
        if (!f.hasCurrent) {
            if (f.entries.empty()) {
                EndOfStream(ci, fi);
                return;
            }
            if (!f.entries.front().IsMotion()) {
                Entry e = std::move(f.entries.front());
                f.entries.pop_front();
                // The entry needs the axes at rest. If the segment before did not end at zero
                // speed, the motion is cut off here and recorded as an underrun.
                if (e.HoldsStream() && f.speed > 0) {
                    AppendStop(journal.events,
                               StopEvent{now, true, static_cast<short>(ci + 1), static_cast<short>(fi),
                                         StopCause::Underrun, true, f.speed});
                    f.speed = 0;
                }
                ApplyEntry(ci, fi, e);
                continue;
            }
            // The stop ran out exactly at a joint. The next segment stays in the FIFO for the
            // resume.
            if (f.stopping != StopKind::None && f.speed <= 0) {
                StopFifoHere(ci, fi);
                return;
            }
            StartSegment(ci, fi);
            // The next segment is ready but there is no travel left over, so it begins to move in
            // the next tick.
            if (completed && leftover <= 0)
                return;
        }
        Entry& seg = f.current;
        const double remaining = std::max(0.0, seg.length - f.progress);
        double distance = 0;
        if (!completed) {
            double v = f.speed;
            if (f.stopping != StopKind::None) {
                v = std::max(0.0, v - (f.stopping == StopKind::Smooth ? c.stopSmooth : c.stopAbrupt));
            } else {
                // Accelerate towards the segment's velocity, but stay under the braking curve
                // that reaches the planned end velocity at the segment's end.
                const double a = seg.acceleration;
                const double target = seg.velocity;
                const double raised = v < target ? std::min(target, v + a) : std::max(target, v - a);
                const double endLead = seg.plannedEnd + a / 2;
                // The a / 2 terms make the curve exact for steps of one tick. With acceleration 2,
                // planned end 0 and 6 units left, the limit is sqrt(24 + 1) - 1 = 4; the next tick
                // has 2 left and a limit of 2, which ends on the point.
                v = std::min(raised, std::sqrt(2 * a * remaining + endLead * endLead) - a / 2);
            }
            f.speed = v;
            c.velocity = std::max(c.velocity, v);
            f.segment.peakVelocity = std::max(f.segment.peakVelocity, v);
            if (v <= 0 && f.stopping != StopKind::None) {
                StopFifoHere(ci, fi);
                return;
            }
            distance = v;
            if (distance >= remaining - 1e-9) {
                // At speed 10 with 4 units left, 6 carry over into the next segment, so a joint
                // passed at speed costs no travel.
                leftover = distance - remaining;
                CompleteSegment(ci, fi);
                completed = true;
                continue;
            }
        } else {
            // The rest of this tick's travel carries into the next segment, which cannot complete.
            distance = std::min(leftover, std::max(0.0, remaining - 1e-6));
            leftover = 0;
            f.segment.peakVelocity = std::max(f.segment.peakVelocity, f.speed);
        }
        f.progress += distance;
        PlaceAxes(ci, PointAt(seg, f.progress));
        if (seg.length > 0) {
            for (GearSpread& g : f.activeGears) {
                // Working from the total wanted so far keeps rounding from building up. With
                // distance 200, a quarter of the segment done and 40 applied, the shift is 50 - 40
                // = 10.
                const double wanted = g.distance * std::min(1.0, f.progress / seg.length);
                Profile& p = profiles[g.profile - 1];
                ShiftProfile(p, wanted - g.applied);
                p.gearActive = true;
                g.applied = wanted;
            }
        }
        return;
    }
}

}  // namespace ruviri::gts::detail
