// The cutting points of a carpet head. Its tangentially steered blade cannot be lifted to turn at
// a corner, so at every corner that turns more sharply than the limit the blade leaves the corner
// along the outer bisector in steps of at most 0.5 mm while it turns from the incoming direction
// to the bisector's, and comes back along the same line while it turns on to the outgoing one (a
// corner loop). The loop's length R = c / sin(a/2) is where a blade of half size c, standing on
// the bisector, just clears both edges. At the ends of a closed curve a blunt corner is overcut
// instead: the first point moves back, the last on, along its edge by c tan(pi/2 - a/2).
#include <cmath>
#include <numbers>
#include <string>

#include "base/Log.h"
#include "geometry/curve/BladePoints.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"
#include "geometry/settings/MachinePointSettings.h"

namespace {

using Record = CuttingPointStruct;

constexpr double kPi = std::numbers::pi;
constexpr double kRadToDeg = 180.0 / kPi;
// Loop steps are at most this long (mm).
constexpr double kLoopStep = 0.5;
constexpr double kStepSlack = 1e-9;
constexpr int kSimplifyMethod = 6;
constexpr double kSimplifyTolerance = 0.005;
constexpr int kStraightRun = 1;
constexpr int kSmoothRun = 2;
// The start-pattern test of a smooth run compares angles to this (degrees).
constexpr double kSameDirection = 0.001;

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

Vec At(const CDot* dot) {
    return {dot->m_dX, dot->m_dY};
}

Vec Unit(double x, double y) {
    const double length = std::hypot(x, y);
    return length > 0.0 ? Vec{x / length, y / length} : Vec{0.0, 0.0};
}

double Dir(const CDot* a, const CDot* b) {
    return blade_points::Direction(a, b);
}

double Len(const CDot* a, const CDot* b) {
    return std::hypot(b->m_dX - a->m_dX, b->m_dY - a->m_dY);
}

// A direction difference brought into -180..180 by one turn at most.
double Signed(double delta) {
    if (delta > 180.0) {
        return delta - 360.0;
    }
    if (delta < -180.0) {
        return delta + 360.0;
    }
    return delta;
}

// The geometry of one corner loop, with the obstacle limit applied.
struct Loop {
    Vec p;
    Vec b;              // the outer bisector
    double a = 0.0;     // the corner's angle, radians
    double c = 0.0;     // half the tool size
    double r = 0.0;     // the loop's full length
    double ain = 0.0;   // incoming direction, degrees
    double aout = 0.0;  // outgoing direction, degrees
    double sg = 1.0;
    int n = 1;
    double h = 0.0;      // step of the full loop, which the blade angles follow
    double step = 0.0;   // step as placed: h, or h scaled to a shortened loop
    double reach = 0.0;  // distance of the tip from the corner as placed
    double speed = 1.0;
    bool made = false;

    // Blade offset from the travel direction at distance d from the corner on the bisector,
    // degrees: 90 at the corner's apex region, 0 at R where the blade clears both edges.
    double Theta(double d) const {
        double v = d * std::sin(a / 2.0) / c;
        if (std::fabs(v) > 1.0) {
            v = v > 0.0 ? 1.0 : -1.0;
        }
        return 90.0 - std::asin(v) * kRadToDeg;
    }
    Vec Along(double distance) const { return {p.x + distance * b.x, p.y + distance * b.y}; }
    Vec LastBackStep(int k) const { return Along(reach - k * step); }
};

class CarpetPoints {
public:
    CarpetPoints(CCompoundCurve& curve, const CDotArray& p, double toolSize, bool bothTurns,
                 const MachinePointSettings& settings)
        : m_curve(curve),
          m_p(p),
          m_n(static_cast<int>(p.GetSize())),
          m_closed(curve.m_bClosed != 0),
          m_c(toolSize / 2.0),
          m_bothTurns(bothTurns),
          m_limit(settings.m_dLargeAngle * kPi / 180.0),
          m_slowAngle(settings.m_dAngle4RationOneLarge * kPi / 180.0),
          m_minimal(settings.m_dMinimalVel4Large),
          m_slowDown(settings.m_dAngle4RationOneLarge > 0.0 && settings.m_dMinimalVel4Large >= 0.0) {}

    void Straight(int r0, int r1);
    void Smooth(int r0, int r1);

private:
    // The folded change between two directions (degrees) is compared with the limit in radians:
    // with 30 degrees the limit here is 0.5236 degrees, so only a nearly straight junction keeps
    // its incoming direction. This is the machine's established behaviour; kept on purpose.
    bool ChangeAbove(double alpha, double beta) const { return blade_points::Turn(alpha, beta) > m_limit; }
    bool ChangeAtMost(double alpha, double beta) const { return !ChangeAbove(alpha, beta); }
    bool ChangeBelow(double alpha, double beta) const { return blade_points::Turn(alpha, beta) < m_limit; }

    // A corner with the interior angle f gets a loop or an overcut. A tool of no size treats none.
    bool Treated(double f) const {
        if (!(m_c > 0.0)) {
            return false;
        }
        return (f > 0.0 && f < kPi - m_limit) || (m_bothTurns && f < 0.0 && std::fabs(f) < kPi - m_limit);
    }
    static bool Blunt(double a) { return kPi / 2.0 <= a; }
    // The speed factor rises linearly from the minimal one at a hairpin to 1 at the slow angle.
    double SpeedFactor(double a) const {
        if (m_slowDown && a < m_slowAngle) {
            return m_minimal + (1.0 - m_minimal) * a / m_slowAngle;
        }
        return 1.0;
    }
    double Overcut(double a) const { return m_c * std::tan(kPi / 2.0 - a / 2.0); }

    Record* Emit(int type, double x, double y, double angle, double distance, double speed = 1.0) {
        Record* record = m_curve.AddCuttingPoint();
        record->nType = type;
        record->pDot = new CDot(x, y, 0.0);
        record->dAngle = angle;
        record->dDistance = distance;
        record->dSpeedFactor = speed;
        return record;
    }
    Record* Emit(int type, const CDot* at, double angle, double distance) {
        return Emit(type, at->m_dX, at->m_dY, angle, distance);
    }
    Record* Emit(int type, Vec at, double angle, double distance, double speed = 1.0) {
        return Emit(type, at.x, at.y, angle, distance, speed);
    }
    Record* Repeat(int type) {
        const Record* last = m_curve.m_aCuttingPoints[m_curve.m_aCuttingPoints.GetSize() - 1];
        return Emit(type, last->pDot, last->dAngle, last->dDistance);
    }
    const Record* RecordFromEnd(INT_PTR back) const {
        const INT_PTR size = m_curve.m_aCuttingPoints.GetSize();
        return back < size ? m_curve.m_aCuttingPoints[size - 1 - back] : nullptr;
    }

    Loop MakeLoop(const CDot* q, const CDot* p, const CDot* s, double a, double ain, double aout) const;
    void OutSteps(const Loop& loop) {
        for (int j = 1; j <= loop.n; ++j) {
            Emit(Record::kCornerLoopStep, loop.Along(j * loop.step),
                 loop.ain + loop.sg * loop.Theta(loop.r - j * loop.h), m_acc, loop.speed);
        }
    }
    void BackSteps(const Loop& loop, int count) {
        for (int k = 1; k <= count; ++k) {
            Emit(Record::kCornerLoopStep, loop.LastBackStep(k),
                 loop.aout - loop.sg * loop.Theta(m_c + k * loop.h), m_acc, loop.speed);
        }
    }
    // A treated corner inside the path: its type 11 record at the corner, then the whole loop.
    // False, with nothing written, for an untreated corner or a loop that is not made.
    bool CornerLoop(const CDot* q, const CDot* p, const CDot* s, double ain, double aout) {
        const double f = m_curve.CornerInterior(q, p, s);
        if (!Treated(f)) {
            return false;
        }
        const Loop loop = MakeLoop(q, p, s, std::fabs(f), ain, aout);
        if (!loop.made) {
            return false;
        }
        Emit(Record::kCornerLoopStart, p, ain, m_acc);
        OutSteps(loop);
        BackSteps(loop, loop.n);
        return true;
    }
    // The first point of a closed path at vertex r0, whose neighbours are p[N-2] and p[r0+1];
    // useOut tells a smooth run to follow the outgoing directions.
    void FirstOfClosed(int r0, double aout, bool smooth, bool& useOut);
    // The last vertex of a closed path, whose record (type 2 after a straight run, type 4 after a
    // smooth one) has just been written.
    void LastOfClosed(Record* last, double ain, double angle1, bool smooth);

    CCompoundCurve& m_curve;
    const CDotArray& m_p;
    int m_n;
    bool m_closed;
    double m_c;
    bool m_bothTurns;
    double m_limit;
    double m_slowAngle;
    double m_minimal;
    bool m_slowDown;
    double m_acc = 0.0;
    bool m_written = false;
};

Loop CarpetPoints::MakeLoop(const CDot* q, const CDot* p, const CDot* s, double a, double ain,
                            double aout) const {
    Loop loop;
    loop.p = At(p);
    loop.a = a;
    loop.c = m_c;
    loop.ain = ain;
    loop.aout = aout;
    loop.r = m_c / std::sin(a / 2.0);
    const Vec u1 = Unit(p->m_dX - q->m_dX, p->m_dY - q->m_dY);
    const Vec u2 = Unit(p->m_dX - s->m_dX, p->m_dY - s->m_dY);
    loop.b = Unit(u1.x + u2.x, u1.y + u2.y);

    // The first crossing of the loop's line with an obstacle curve shortens it.
    double limit = loop.r;
    CLine line(loop.p.x, loop.p.y, loop.p.x + loop.r * loop.b.x, loop.p.y + loop.r * loop.b.y);
    static const std::vector<CCompoundCurve*> none;
    const CCompoundCurve::RunPart* run = m_curve.RunListsIfMade();
    for (CCompoundCurve* obstacle : run != nullptr ? run->m_vecObstacles : none) {
        double x = 0.0;
        double y = 0.0;
        if (CCompoundCurve::IntersectObstacle(obstacle, &line, x, y)) {
            limit = std::hypot(x - loop.p.x, y - loop.p.y);
            break;
        }
    }

    const double tip = loop.r - m_c;
    // As many equal steps as keep each at most 0.5 mm (the integer part of tip / 0.5 would let
    // a step grow to nearly 1 mm); a tip a rounding error past a whole number of steps takes no
    // extra step.
    loop.n = std::max(1, static_cast<int>(std::ceil(tip / kLoopStep - kStepSlack)));
    loop.h = tip / loop.n;
    loop.sg = Signed(aout - ain) > 0.0 ? 1.0 : -1.0;
    const double base = SpeedFactor(a);
    if (std::fabs(limit - loop.r) > loop.h) {
        // A loop that would reach the obstacle is drawn in to stop short of it by c.
        const double scale = (limit - m_c) / (loop.r - m_c);
        loop.made = limit - m_c > 0.0;
        loop.step = loop.h * scale;
        loop.reach = limit - m_c;
        loop.speed = base * scale;
    } else {
        loop.made = true;
        loop.step = loop.h;
        loop.reach = tip;
        loop.speed = base;
    }
    return loop;
}

void CarpetPoints::FirstOfClosed(int r0, double aout, bool smooth, bool& useOut) {
    const CDot* q = m_p[m_n - 2];
    const CDot* p = m_p[r0];
    const CDot* s = m_p[r0 + 1];
    const double f = m_curve.CornerInterior(q, p, s);
    if (Treated(f)) {
        const double a = std::fabs(f);
        if (Blunt(a)) {
            const double d = Overcut(a);
            const double rad = aout * kPi / 180.0;
            Emit(Record::kStart, Vec{p->m_dX - d * std::cos(rad), p->m_dY - d * std::sin(rad)}, aout, m_acc);
            useOut = true;
            return;
        }
        const Loop loop = MakeLoop(q, p, s, a, Dir(q, p), aout);
        if (loop.made) {
            // The cut starts at the loop's tip and comes back into the corner.
            Emit(Record::kStart, loop.Along(loop.reach),
                 aout - loop.sg * std::fabs(kPi / 2.0 - a / 2.0) * kRadToDeg, m_acc);
            BackSteps(loop, loop.n);
            return;
        }
    }
    Record* first = Emit(Record::kStart, p, aout, m_acc);
    if (smooth) {
        // A smooth run that starts without a visible turn faces the incoming direction.
        if (ChangeAbove(Dir(q, p), aout)) {
            useOut = true;
        } else {
            first->dAngle = Dir(q, p);
        }
    }
}

void CarpetPoints::LastOfClosed(Record* last, double ain, double angle1, bool smooth) {
    const int r1 = m_n - 1;
    const CDot* q = m_p[r1 - 1];
    const CDot* p = m_p[r1];
    const double f = m_curve.CornerInterior(q, p, m_p[1]);
    if (Treated(f)) {
        const double a = std::fabs(f);
        if (Blunt(a)) {
            const double d = Overcut(a);
            const double rad = ain * kPi / 180.0;
            const double x = p->m_dX + d * std::cos(rad);
            const double y = p->m_dY + d * std::sin(rad);
            if (smooth) {
                Emit(Record::kEnd, x, y, last->dAngle, last->dDistance);
            } else {
                last->pDot->SetXYZ(x, y, 0.0);
            }
            return;
        }
        const Loop loop = MakeLoop(q, p, m_p[1], a, ain, angle1);
        if (loop.made) {
            if (!smooth) {
                last->nType = Record::kCornerLoopStart;
                last->dAngle = ain;
            }
            OutSteps(loop);
            const int back = loop.n / 2;
            BackSteps(loop, back);
            // The closing half-loop ends the cut where the blade stands; its angle is the one
            // the blade reaches there.
            const double halfTurn = smooth ? std::fabs(kPi / 2.0 - a / 2.0) : std::fabs(kPi / 2.0 - a);
            double angle = ain + loop.sg * halfTurn * kRadToDeg;
            if (smooth && ChangeBelow(ain, angle1)) {
                angle = angle1;
            }
            Emit(Record::kEnd, loop.LastBackStep(back), angle, 0.0);
            return;
        }
    }
    if (smooth) {
        Repeat(Record::kEnd);
    }
}

void CarpetPoints::Straight(int r0, int r1) {
    for (int i = r0; i <= r1 - 1; ++i) {
        const CDot* p = m_p[i];
        const CDot* s = m_p[i + 1];
        const double aout = Dir(p, s);
        if (!m_written) {
            m_written = true;
            if (m_closed) {
                bool useOut = false;
                FirstOfClosed(i, aout, false, useOut);
            } else {
                Emit(Record::kStart, p, aout, m_acc);
            }
            continue;
        }
        if (i == r0) {
            continue;  // written as the end of the run before
        }
        const CDot* q = m_p[i - 1];
        const double ain = Dir(q, p);
        m_acc += Len(q, p);
        if (!CornerLoop(q, p, s, ain, aout)) {
            Emit(Record::kVertex, p, aout, m_acc);
        }
    }

    const CDot* p = m_p[r1];
    const CDot* q = m_p[r1 - 1];
    const double ain = Dir(q, p);
    m_acc += Len(q, p);
    if (r1 == m_n - 1) {
        Record* last = Emit(Record::kEnd, p, ain, m_acc);
        if (m_closed) {
            const double angle1 = Dir(p, m_p[1]);
            if (ChangeBelow(ain, angle1)) {
                last->dAngle = angle1;
            }
            LastOfClosed(last, ain, angle1, false);
        }
        return;
    }
    const CDot* s = m_p[r1 + 1];
    const double aout = Dir(p, s);
    if (!CornerLoop(q, p, s, ain, aout)) {
        Emit(Record::kVertex, p, ChangeAbove(ain, aout) ? aout : ain, m_acc);
    }
}

void CarpetPoints::Smooth(int r0, int r1) {
    bool useOut = false;
    double spread = 0.0;
    int counter = 0;
    bool startSmooth = false;

    // 1. Whether the run starts without a turn, and 2. ends without one.
    double startIn = 0.0;
    const double startOut = Dir(m_p[r0], m_p[r0 + 1]);
    if (m_written) {
        startIn = Dir(m_p[r0 - 1], m_p[r0]);
        const Record* last = RecordFromEnd(0);
        const Record* second = RecordFromEnd(1);
        const Record* third = RecordFromEnd(2);
        const bool pattern = m_curve.m_aCuttingPoints.GetSize() > 2 && second->nType == Record::kVertex &&
                             third->nType == Record::kSmoothRun &&
                             std::fabs(last->dAngle - startOut) < kSameDirection;
        startSmooth = ChangeAtMost(startIn, startOut) && !pattern;
    } else if (m_closed) {
        startIn = Dir(m_p[m_n - 2], m_p[r0]);
        startSmooth = ChangeAtMost(startIn, startOut);
    }
    if (startSmooth) {
        const double endIn = Dir(m_p[r1 - 1], m_p[r1]);
        bool hasNext = true;
        double endOut = 0.0;
        if (r1 + 1 < m_n) {
            endOut = Dir(m_p[r1], m_p[r1 + 1]);
        } else if (m_closed) {
            endOut = Dir(m_p[r1], m_p[1]);
        } else {
            hasNext = false;
        }
        if (hasNext && ChangeAtMost(endIn, endOut)) {
            // The run's direction change at its end is spread over its vertices.
            spread = Signed(endOut - endIn) / (r1 - r0);
        }
    }

    // 3. and 4. The run's first record.
    if (m_written) {
        const Record* before = RecordFromEnd(0);
        const Record* beforeThat = RecordFromEnd(1);
        const bool pattern = before != nullptr && beforeThat != nullptr && before->nType == Record::kVertex &&
                             beforeThat->nType == Record::kSmoothRun;
        useOut = ChangeAbove(startIn, startOut) || pattern;
        Emit(Record::kSmoothRun, m_p[r0], useOut ? startOut : startIn, m_acc);
    } else {
        m_written = true;
        if (m_closed) {
            FirstOfClosed(r0, startOut, true, useOut);
        } else {
            Emit(Record::kStart, m_p[r0], startOut, m_acc);
        }
        Repeat(Record::kSmoothRun);
    }

    // 5. The inner vertices.
    for (int i = r0 + 1; i <= r1 - 1; ++i) {
        m_acc += Len(m_p[i - 1], m_p[i]);
        const double angle =
            useOut ? Dir(m_p[i], m_p[i + 1]) : Dir(m_p[i - 1], m_p[i]) + spread * (counter + 1);
        ++counter;
        Emit(Record::kSmoothRun, m_p[i], angle, m_acc);
    }

    // 6. The run's end.
    const CDot* p = m_p[r1];
    const CDot* q = m_p[r1 - 1];
    const double ain = Dir(q, p);
    m_acc += Len(q, p);
    if (r1 == m_n - 1) {
        Record* last = Emit(Record::kSmoothRun, p, ain, m_acc);
        if (!m_closed) {
            Repeat(Record::kEnd);
            return;
        }
        const double angle1 = Dir(p, m_p[1]);
        if (ChangeBelow(ain, angle1) && useOut) {
            last->dAngle = angle1;
        }
        LastOfClosed(last, ain, angle1, true);
        return;
    }
    const CDot* s = m_p[r1 + 1];
    const double aout = Dir(p, s);
    if (!CornerLoop(q, p, s, ain, aout)) {
        Emit(Record::kSmoothRun, p, ChangeAbove(ain, aout) ? ain : aout, m_acc);
        Emit(Record::kVertex, p, aout, m_acc);
    }
}

}  // namespace

void CCompoundCurve::BuildCarpetCuttingPoints(double toolSize, bool bothTurns) {
    // 1. The vertex list and its runs.
    if (m_vecBlocks.empty()) {
        return;
    }
    CDotArray chain;
    if (!blade_points::ChainFromBlocks(m_vecBlocks, chain)) {
        ClearCuttingPoints();
        WriteLog((std::string("error - curve ") + std::to_string(m_nNumber) +
                  ": its tool path holds a point that is not a finite position; no carpet points made")
                     .c_str());
        return;
    }
    blade_points::RemoveNearDuplicates(chain);
    SimplifyDots(chain, kSimplifyMethod, 1, kSimplifyTolerance, 0.0);
    BuildRunLists(chain);

    // 2. to 9.
    ClearCuttingPoints();
    const int count = static_cast<int>(chain.GetSize());
    if (count >= 2) {
        CarpetPoints points(*this, chain, toolSize, bothTurns, ReadMachinePointSettings());
        const RunPart& run = RunLists();
        for (INT_PTR r = 0; r < run.m_aiWork1.GetSize(); ++r) {
            const int r0 = run.m_aiWork1[r];
            const int r1 = run.m_aiWork2[r];
            if (r0 < 0 || r1 <= r0 || r1 >= count) {
                continue;
            }
            if (run.m_aiWork3[r] == kStraightRun) {
                points.Straight(r0, r1);
            } else if (run.m_aiWork3[r] == kSmoothRun && r1 - r0 >= 2) {
                points.Smooth(r0, r1);
            }
        }
    }

    // 10.
    blade_points::RemoveRepeatedRecords(m_aCuttingPoints);
    DeleteDots(chain);
}
