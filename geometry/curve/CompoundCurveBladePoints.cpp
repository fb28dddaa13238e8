// Blade records of the straight runs and the smooth runs of a compound curve's working chain.
// On a straight run the blade is lifted, turned and plunged again at every sharp corner; on a
// smooth run (a flattened arc) it follows the run while cutting, and where the run is entered and
// left without a sharp turn the turn at its exit is spread evenly over its points.
#include <cmath>
#include <numbers>

#include "geometry/curve/BladePoints.h"
#include "geometry/entities/Line.h"

namespace blade_points {

namespace {

constexpr double kDegToRad = 2.0 * std::numbers::pi / 360.0;

// Turns the offset (ex, ey) by theta and subtracts it from the vertex; a double blade's second
// position gets the same offset added, so the vertex lies midway between the two. With ex = 1, ey
// = 0 and theta = 90, the first position is 1 below the vertex and the second 1 above it.
void SetPosition(const State& state, CDot* dot, const CDot* v, double theta) {
    const double c = std::cos(theta * kDegToRad);
    const double s = std::sin(theta * kDegToRad);
    dot->m_dX = v->m_dX - state.ex * c + state.ey * s;
    dot->m_dY = v->m_dY - state.ey * c - state.ex * s;
    dot->m_dZ = 0.0;
    if (state.doubleBlade) {
        dot->SetX2(v->m_dX + state.ex * c - state.ey * s);
        dot->SetY2(v->m_dY + state.ey * c + state.ex * s);
    }
}

}  // namespace

double Direction(const CDot* a, const CDot* b) {
    return CLine::GetDirectionAngle(a, b);
}

// The unsigned angle between two directions, taken the short way round: 350 and 10 differ by 340,
// which folds to 20. One fold is enough only while the inputs differ by at most 360.
double Turn(double alpha, double beta) {
    double d = std::fabs(alpha - beta);
    if (d > 180.0) {
        d = 360.0 - d;
    }
    return d;
}

// Both comparisons are strict, so a turn equal to largeAngle is not sharp by the first test. The
// second test lets a smaller turn count after a long segment; only the arriving segment's length
// matters, not the leaving one's.
bool IsSharp(const State& state, double incomingLength, double turn) {
    return turn > state.largeAngle || (incomingLength > kLongSegment && turn > kLongSegmentTurn);
}

CDot* OffsetPosition(const State& state, const CDot* v, double theta) {
    auto* dot = new CDot();
    SetPosition(state, dot, v, theta);
    return dot;
}

// Averages the two positions, not the two angles, so directions such as 350 and 10 need no wrap
// handling. The mean lies closer to the vertex than either position: with ex = 1, ey = 0 and
// directions 0 and 90, it is (-0.5, -0.5) from the vertex, about 0.71 away.
CDot* AveragedPosition(const State& state, const CDot* v, double alpha, double beta) {
    CDot a;
    CDot b;
    SetPosition(state, &a, v, alpha);
    SetPosition(state, &b, v, beta);
    auto* dot = new CDot((a.m_dX + b.m_dX) / 2.0, (a.m_dY + b.m_dY) / 2.0, 0.0);
    if (state.doubleBlade) {
        dot->SetX2((a.GetX2() + b.GetX2()) / 2.0);
        dot->SetY2((a.GetY2() + b.GetY2()) / 2.0);
    }
    return dot;
}

// Moves the position forward along theta by state.up. Like SubtractPlunge, it changes the dot in
// place, so it must follow the call that positions the dot.
void AddLift(const State& state, CDot* dot, double theta) {
    dot->m_dX += state.up * std::cos(theta * kDegToRad);
    dot->m_dY += state.up * std::sin(theta * kDegToRad);
}

void SubtractPlunge(const State& state, CDot* dot, double theta) {
    dot->m_dX -= state.down * std::cos(theta * kDegToRad);
    dot->m_dY -= state.down * std::sin(theta * kDegToRad);
}

}  // namespace blade_points

namespace {

using blade_points::AddLift;
using blade_points::AveragedPosition;
using blade_points::Direction;
using blade_points::IsSharp;
using blade_points::OffsetPosition;
using blade_points::SubtractPlunge;
using blade_points::Turn;
using Record = CuttingPointStruct;

// The turn limit of an open path's start and end: no real turn is that large.
constexpr double kNoTurnBefore = 1000.0;
constexpr double kNoTurnBeforeSmooth = 10000.0;
// A smooth run is not entered while cutting when the records before it already turned there.
constexpr double kSameAngle = 0.001;

// The record keeps the pointer itself, so two records must not be given the same dot; callers that
// need one place twice pass a copy. The returned record may still be changed, which the end of a
// smooth run relies on.
CuttingPointStruct* Append(CCompoundCurve& curve, int code, CDot* dot, double angle, double distance) {
    CuttingPointStruct* record = curve.AddCuttingPoint();
    record->nType = code;
    record->pDot = dot;
    record->dAngle = angle;
    record->dDistance = distance;
    return record;
}

// The last vertex of a run: the direction and length of the segment arriving there and, where the
// path ends there on a closed curve, the direction leaving it again (towards vertex 1) and the turn
// between the two; an open path's end turns by kNoTurnBefore.
struct PathEnd {
    double in = 0.0;
    double length = 0.0;
    double next = 0.0;
    double turn = kNoTurnBefore;
};

// Needs last >= 1, which both callers ensure by rejecting first < 0 and first >= last. On a closed
// curve the final vertex stands for the start again, hence the leaving direction towards v[1].
PathEnd EndOfRun(const CDotArray& v, int last, bool closed) {
    PathEnd end;
    end.in = Direction(v[last - 1], v[last]);
    end.length = v[last - 1]->DistanceTo(v[last]);
    if (closed && last == v.GetSize() - 1) {
        end.next = Direction(v[last], v[1]);
        end.turn = Turn(end.next, end.in);
    }
    return end;
}

// Counts from the back, with 1 as the newest record, and gives 0 when the list is too short, so
// callers can look back without checking the size.
int CodeFromEnd(const CCuttingPointArray& points, int back) {
    const INT_PTR index = points.GetSize() - back;
    return index >= 0 ? points[index]->nType : 0;
}

}  // namespace

// Writes records for the vertices after first up to and including last, plus the path's start if
// nothing has been written yet. Since a run also writes its last vertex, the next run skips its
// own first one. Runs must therefore come in path order and share one state, whose s carries the
// distance along the path.
void CCompoundCurve::BuildStraightRunPoints(const CDotArray& v, int first, int last, BladePathState& state) {
    const int n = static_cast<int>(v.GetSize());
    if (first < 0 || last >= n || first >= last) {
        return;
    }
    const double limit = state.largeAngle;
    // Without offset or compensation there is nothing to lift or plunge, so even a sharp corner
    // gets a single record.
    const bool bladeMoves = state.hasOffset || state.hasComp;
    for (int b = first; b < last; ++b) {
        const double theta = Direction(v[b], v[b + 1]);
        if (!state.started) {
            state.started = true;
            double before = 0.0;
            double turn = kNoTurnBefore;
            if (m_bClosed != 0 && n >= 2) {
                before = Direction(v[n - 2], v[b]);
                turn = Turn(before, theta);
            }
            // An open path keeps kNoTurnBefore here and so takes the position for theta alone. A
            // closed one that starts without a large turn takes the mean with the closing
            // segment's direction.
            CDot* dot = turn > limit ? OffsetPosition(state, v[b], theta)
                                     : AveragedPosition(state, v[b], before, theta);
            SubtractPlunge(state, dot, theta);
            Append(*this, Record::kStart, dot, theta, state.s);
        } else if (b == first) {
            // The vertex got its records at the end of the run before.
        } else {
            const double before = Direction(v[b - 1], v[b]);
            const double length = v[b - 1]->DistanceTo(v[b]);
            state.s += length;
            const double turn = Turn(before, theta);
            // Take a corner at (10, 0) from direction 0 to 90, with ex = 1, ey = 0, up = 0.5 and
            // down = 0.25. The lift lands at (9.5, 0) and the plunge at (10, -1.25). Both carry
            // the same distance, as the blade turns at one vertex.
            if (bladeMoves && IsSharp(state, length, turn)) {
                CDot* lift = OffsetPosition(state, v[b], before);
                AddLift(state, lift, before);
                Append(*this, Record::kLift, lift, theta, state.s);
                CDot* plunge = OffsetPosition(state, v[b], theta);
                SubtractPlunge(state, plunge, theta);
                Append(*this, Record::kVertex, plunge, theta, state.s);
            } else if (state.hasOffset) {
                Append(*this, Record::kVertex, AveragedPosition(state, v[b], before, theta), theta, state.s);
            } else {
                Append(*this, Record::kVertex, new CDot(*v[b]), theta, state.s);
            }
        }
    }

    const CDot* end = v[last];
    const PathEnd arrival = EndOfRun(v, last, m_bClosed != 0);
    const double in = arrival.in;
    const double length = arrival.length;
    state.s += length;
    if (last == n - 1) {
        const double next = arrival.next;
        const double turn = arrival.turn;
        // An open end has a turn of kNoTurnBefore and keeps the arriving angle. A closed path that
        // joins its start gently ends at the angle of its first segment instead.
        const double angle = m_bClosed != 0 && turn < limit ? next : in;
        CDot* dot = turn > limit ? OffsetPosition(state, end, angle) : AveragedPosition(state, end, next, in);
        AddLift(state, dot, in);
        Append(*this, Record::kEnd, dot, angle, state.s);
        return;
    }
    // v[last + 1] exists here because the path's final vertex has already returned above.
    const double out = Direction(end, v[last + 1]);
    const double turn = Turn(out, in);
    if (bladeMoves && IsSharp(state, length, turn)) {
        CDot* lift = OffsetPosition(state, end, in);
        AddLift(state, lift, in);
        Append(*this, Record::kLift, lift, in, state.s);
        CDot* plunge = OffsetPosition(state, end, out);
        SubtractPlunge(state, plunge, out);
        Append(*this, Record::kVertex, plunge, out, state.s);
    } else if (state.hasOffset) {
        Append(*this, Record::kVertex, AveragedPosition(state, end, in, out), in, state.s);
    } else {
        Append(*this, Record::kVertex, new CDot(*end), turn > limit ? out : in, state.s);
    }
}

// Works in three stages: start record, inner points, end records. The start decides the mode for
// the inner points: after a turn at the start the blade takes each leaving segment's direction,
// otherwise the arriving direction plus a growing share of the exit turn. An invalid run returns
// before the state is touched.
void CCompoundCurve::BuildSmoothRunPoints(const CDotArray& v, int first, int last, BladePathState& state) {
    const int n = static_cast<int>(v.GetSize());
    if (first < 0 || last >= n || first >= last) {
        return;
    }
    const double limit = state.largeAngle;
    const bool closed = m_bClosed != 0;
    const double theta0 = Direction(v[first], v[first + 1]);
    CCuttingPointArray& points = m_aCuttingPoints;

    // Whether the run is entered and left while cutting; only then is the exit turn spread.
    bool entersSmoothly = false;
    if (state.started && first > 0) {
        const INT_PTR count = points.GetSize();
        // This pattern arises when a smooth run that ended gently is followed by a single straight
        // segment: kSmoothRun and kVertex from the smooth run, then the straight run's end record,
        // already at the new run's first direction.
        const bool turnedAlready = count > 2 && CodeFromEnd(points, 2) == Record::kVertex &&
                                   CodeFromEnd(points, 3) == Record::kSmoothRun &&
                                   std::fabs(points[count - 1]->dAngle - theta0) < kSameAngle;
        entersSmoothly = Turn(Direction(v[first - 1], v[first]), theta0) <= limit && !turnedAlready;
    } else if (!state.started) {
        entersSmoothly = closed && n >= 2 && Turn(Direction(v[n - 2], v[first]), theta0) <= limit;
    }
    double spread = 0.0;
    if (entersSmoothly) {
        const double arriving = Direction(v[last - 1], v[last]);
        bool leavesSmoothly = false;
        double leaving = 0.0;
        if (last == n - 1) {
            if (closed) {
                leaving = Direction(v[last], v[1]);
                leavesSmoothly = Turn(leaving, arriving) <= limit;
            }
        } else {
            leaving = Direction(v[last], v[last + 1]);
            leavesSmoothly = Turn(leaving, arriving) <= limit;
        }
        if (leavesSmoothly) {
            // The signed difference is brought to the short way round so the blade turns in the
            // right sense: arriving at 350 and leaving at 10 gives -340, corrected to +20. Over
            // four segments the spread is 5, so the inner points add 5, 10 and 15, and the end
            // record takes the full 20.
            double delta = leaving - arriving;
            if (std::fabs(delta) > 180.0) {
                delta = delta > 0.0 ? delta - 360.0 : delta + 360.0;
            }
            spread = delta / (last - first);
        }
    }

    // The start record: turn the blade at the start, or enter the run while cutting.
    const bool wasStarted = state.started;
    double before = 0.0;
    double turn = kNoTurnBeforeSmooth;
    bool turnAtStart = false;
    int code = Record::kSmoothRun;
    if (wasStarted && first > 0) {
        before = Direction(v[first - 1], v[first]);
        turn = Turn(before, theta0);
        // The second condition catches a smooth run directly after one that ended gently: its
        // closing kVertex already carries the leaving angle, so this run follows its own segments
        // from the start.
        turnAtStart = turn > limit || (CodeFromEnd(points, 1) == Record::kVertex &&
                                       CodeFromEnd(points, 2) == Record::kSmoothRun);
    } else {
        state.started = true;
        code = Record::kStart;
        if (closed && n >= 2) {
            before = Direction(v[n - 2], v[first]);
            turn = Turn(before, theta0);
        }
        turnAtStart = turn > limit;
    }
    CDot* startDot = nullptr;
    double startAngle = theta0;
    // The averaged branch is reached only with an offset, because the other condition requires
    // turn > limit, which also sets turnAtStart.
    if (state.hasOffset || (state.down != 0.0 && turn > limit)) {
        if (turnAtStart) {
            startDot = OffsetPosition(state, v[first], theta0);
            SubtractPlunge(state, startDot, theta0);
        } else {
            startDot = AveragedPosition(state, v[first], before, theta0);
            startAngle = before;
        }
    } else {
        startDot = new CDot(*v[first]);
        startAngle = turnAtStart ? theta0 : before;
    }
    const CuttingPointStruct* start = Append(*this, code, startDot, startAngle, state.s);
    const bool follow = turnAtStart;
    // A path that begins with a smooth run needs both a kStart and a kSmoothRun record at the same
    // place; the second gets its own copy of the dot.
    if (!wasStarted) {
        Append(*this, Record::kSmoothRun, new CDot(*start->pDot), start->dAngle, start->dDistance);
    }

    // Inner points: the blade follows the leaving segment, or the arriving one plus the spread.
    int spreadCount = 0;
    for (int b = first + 1; b < last; ++b) {
        state.s += v[b - 1]->DistanceTo(v[b]);
        double angle = 0.0;
        if (follow) {
            angle = Direction(v[b], v[b + 1]);
        } else {
            ++spreadCount;
            angle = Direction(v[b - 1], v[b]) + spread * spreadCount;
        }
        CDot* dot = state.hasOffset ? OffsetPosition(state, v[b], angle) : new CDot(*v[b]);
        Append(*this, Record::kSmoothRun, dot, angle, state.s);
    }

    // The end records.
    const CDot* end = v[last];
    const PathEnd arrival = EndOfRun(v, last, closed);
    const double in = arrival.in;
    const double length = arrival.length;
    state.s += length;
    if (last == n - 1) {
        const double next = arrival.next;
        const double endTurn = arrival.turn;
        // The next direction is used only when the blade has been following leaving segments;
        // otherwise the run ends at its arriving angle. Unlike in the straight run, the lift below
        // goes along this angle.
        const double angle = closed && endTurn < limit && follow ? next : in;
        CDot* dot = nullptr;
        if (state.hasOffset || state.up != 0.0) {
            dot =
                endTurn > limit ? OffsetPosition(state, end, angle) : AveragedPosition(state, end, next, in);
            if (state.up != 0.0) {
                AddLift(state, dot, angle);
            }
        } else {
            dot = new CDot(*end);
        }
        Append(*this, Record::kSmoothRun, dot, angle, state.s);
        Append(*this, Record::kEnd, new CDot(*dot), angle, state.s);
        return;
    }
    const double out = Direction(end, v[last + 1]);
    const double endTurn = Turn(out, in);
    // Added without a position, since its type and place depend on the corner test below. Each
    // path from here must set pDot before returning.
    CuttingPointStruct* e = Append(*this, Record::kSmoothRun, nullptr, endTurn > limit ? in : out, state.s);
    if (IsSharp(state, length, endTurn)) {
        CDot* lift = OffsetPosition(state, end, in);
        AddLift(state, lift, in);
        CuttingPointStruct* corner = e;
        CDot* position = lift;
        // With no lift and no offset, both positions would fall on the vertex, so this one record
        // becomes the kVertex and no kLift is written. Otherwise it becomes the lift, and a second
        // record takes the plunge at the leaving angle.
        if (state.up != 0.0 || state.ex != 0.0 || state.ey != 0.0) {
            e->nType = Record::kLift;
            e->pDot = lift;
            e->dAngle = in;
            position = OffsetPosition(state, end, out);
            corner = Append(*this, Record::kVertex, nullptr, out, state.s);
        }
        if (state.down != 0.0) {
            SubtractPlunge(state, position, out);
        }
        corner->nType = Record::kVertex;
        corner->dAngle = out;
        corner->dDistance = state.s;
        corner->pDot = position;
        return;
    }
    // A gentle exit leaves a kSmoothRun and a kVertex at one averaged position. The next smooth
    // run looks for this pair when it decides how to start, so their order and types matter.
    e->pDot = AveragedPosition(state, end, in, out);
    Append(*this, Record::kVertex, new CDot(*e->pDot), out, state.s);
}
