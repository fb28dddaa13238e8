/*
 * Keeps a circular arc in two linked forms: centre, radius and angles in degrees, and the start,
 * end and mid dots. A setter fills one form and derives the other, through GetStartDot and
 * GetEndDot or through CalcAnglesFromDots, and calls CalcMidDot last because that reads the
 * finished ends and the full-circle flag. Discretize cuts the arc into chords and joins them to a
 * growing chain, while BuildPointArray fills the arc's own point array. The projection and tangent
 * queries compute two candidate points on the circle and choose between them by the arc's sweep.
 */
#include "geometry/entities/Arc.h"

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "geometry/entities/Line.h"

IMPLEMENT_SERIAL(CArc, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// Compared with lengths, squared lengths and determinants alike; for ordinary coordinates it
// amounts to a test for zero.
constexpr double kTiny = 1e-20;
constexpr double kPi = std::numbers::pi;

double ToRadians(double degrees) {
    return degrees * kPi / 180.0;
}

// The cosine and sine of angles in degrees, kept by the angle's exact bits on each thread that
// splits arcs into chords. Drawings repeat their shapes (holes of one size, copies of a part,
// arcs of one radius from the same start), so their chords end on the same angles again and
// again; a kept pair is the one computed for that very angle, so the points are the same, bit
// for bit, as without it.
class TurnCache {
public:
    void Turn(double degrees, double& c, double& s) {
        // Infinities and NaNs bypass the table: a NaN with all bits set would give key 0 and match
        // an empty entry.
        if (!std::isfinite(degrees)) {
            c = std::cos(ToRadians(degrees));
            s = std::sin(ToRadians(degrees));
            return;
        }
        const auto bits = std::bit_cast<std::uint64_t>(degrees);
        // No finite angle has all bits set, so a zeroed entry holds no angle.
        const std::uint64_t key = ~bits;
        // The multiplication spreads the angle's bits and the top 12 of the product select one of
        // 4096 entries. Angles that fall on the same entry simply overwrite each other, since the
        // full key is compared before use.
        Entry& entry = m_entries[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (entry.key != key) {
            entry.key = key;
            entry.c = std::cos(ToRadians(degrees));
            entry.s = std::sin(ToRadians(degrees));
        }
        c = entry.c;
        s = entry.s;
    }

private:
    struct Entry {
        std::uint64_t key;
        double c;
        double s;
    };
    static constexpr int kBits = 12;
    // make_unique value-initialises the array, so every key starts at 0, which marks an empty
    // entry; Entry itself has no initialisers.
    std::unique_ptr<Entry[]> m_entries = std::make_unique<Entry[]>(std::size_t{1} << kBits);
};

// One table per thread, so Turn needs no lock; the reference must stay on the thread that asked
// for it.
TurnCache& ThreadTurns() {
    thread_local TurnCache turns;
    return turns;
}

// The chaining test of two points: x and y each within 0.001.
bool Meet(const CDot* a, const CDot* b) {
    return CDot::IsNear(a, b);
}

}  // namespace

CArc::CArc() {
    // The code by which CEntity::Create and CEntity::CopyFrom select this class; the three must
    // agree.
    m_nType = 2;
    m_pStartDot = new CDot();
    m_pEndDot = new CDot();
    m_pMidDot = new CDot();
    m_pCenter = new CDot();
}

CArc::CArc(double cx, double cy, double cz, double radius, double startAngle, double endAngle) : CArc() {
    m_pCenter->SetXYZ(cx, cy, cz);
    m_dRadius = radius;
    m_dStartAngle = startAngle;
    m_dEndAngle = endAngle;
    // The flag and both ends must be set before CalcMidDot, which branches on the flag and
    // otherwise works from the chord between the ends.
    SetFullCircleFromAngles();
    GetStartDot();
    GetEndDot();
    CalcMidDot();
}

// Delegates to the default constructor first because CopyFrom writes into dots that must already
// exist.
CArc::CArc(const CArc& other) : CArc() {
    CopyFrom(&other);
}

CArc::~CArc() {
    delete m_pCenter;
    delete m_pMidDot;
    m_pCenter = m_pMidDot = nullptr;
}

void CArc::CopyFrom(const CArc* other) {
    ASSERT(other != nullptr);
    // Values are copied into the dots this arc already owns, so pointers to them stay valid and
    // two arcs never share a dot.
    m_pCenter->CopyFrom(other->m_pCenter);
    m_pStartDot->CopyFrom(other->m_pStartDot);
    m_pEndDot->CopyFrom(other->m_pEndDot);
    m_pMidDot->CopyFrom(other->m_pMidDot);
    m_dRadius = other->m_dRadius;
    m_dStartAngle = other->m_dStartAngle;
    m_dEndAngle = other->m_dEndAngle;
    m_nType = other->m_nType;
    m_bFullCircle = other->m_bFullCircle;
    m_bClockwise = other->m_bClockwise;
}

void CArc::PointAtAngle(double degrees, CDot* out) const {
    out->m_dX = m_pCenter->m_dX + m_dRadius * std::cos(ToRadians(degrees));
    out->m_dY = m_pCenter->m_dY + m_dRadius * std::sin(ToRadians(degrees));
    out->m_dZ = m_pCenter->m_dZ;
}

void CArc::SetFullCircleFromAngles() {
    m_bFullCircle = IsFullCircleSpan();
}

int CArc::IsFullCircleSpan() const {
    // The sign of the span does not matter. 0 to 359.95 counts as a full circle, 0 to 359.5 does
    // not.
    return std::fabs(m_dStartAngle - m_dEndAngle) > 359.9 ? 1 : 0;
}

int CArc::IsEqual(const CArc* other) const {
    if (other == nullptr) {
        return 0;
    }
    return (CDot::IsNear(m_pCenter, other->m_pCenter) && std::fabs(m_dRadius - other->m_dRadius) <= 1e-6 &&
            std::fabs(m_dStartAngle - other->m_dStartAngle) <= 1e-6 &&
            std::fabs(m_dEndAngle - other->m_dEndAngle) <= 1e-6)
               ? 1
               : 0;
}

int CArc::IsSameCircle(const CArc* other) const {
    if (other == nullptr) {
        return 0;
    }
    // The angles are left out on purpose of the test: two different arcs cut from one circle match
    // here but not in IsEqual.
    return (CDot::IsNear(m_pCenter, other->m_pCenter) && std::fabs(m_dRadius - other->m_dRadius) <= 1e-6) ? 1
                                                                                                          : 0;
}

void CArc::CalcMidDot() {
    const double cx = m_pCenter->m_dX;
    const double cy = m_pCenter->m_dY;
    const double cz = m_pCenter->m_dZ;
    const double r = m_dRadius;
    if (m_bFullCircle != 0) {
        m_pMidDot->SetXYZ(cx - r, cy, cz);
        return;
    }
    const double dx = m_pEndDot->m_dX - m_pStartDot->m_dX;
    const double dy = m_pEndDot->m_dY - m_pStartDot->m_dY;
    const double h = std::hypot(dx, dy);
    if (h < kTiny) {
        // Coinciding ends without the full-circle flag: the point opposite the start.
        PointAtAngle(m_dStartAngle + 180.0, m_pMidDot);
        return;
    }
    // The chord's normal, scaled to the radius, leads from the centre to the middle of the arc,
    // also for sweeps above 180 degrees. Counter-clockwise from (1, 0) to (0, -1) about the
    // origin, dx = dy = -1 gives (-0.707, 0.707), which is 135 degrees, half of the 270 swept.
    if (m_bClockwise != 0) {
        m_pMidDot->SetXYZ(cx - r * dy / h, cy + r * dx / h, cz);
    } else {
        m_pMidDot->SetXYZ(cx + r * dy / h, cy - r * dx / h, cz);
    }
}

// Needs the centre and both ends in place. Coinciding ends give equal angles, so a whole turn is
// lost here and a caller that wants one has to restore the span itself.
void CArc::CalcAnglesFromDots() {
    m_dStartAngle = CLine::GetPointAngle(m_pCenter, m_pStartDot);
    m_dEndAngle = CLine::GetPointAngle(m_pCenter, m_pEndDot);
}

int CArc::SetBy3Points(CDot* p1, CDot* p2, CDot* p3, int fullCircle) {
    ASSERT(p1 != nullptr && p2 != nullptr && p3 != nullptr);
    const double x1 = p1->m_dX, y1 = p1->m_dY;
    const double x2 = p2->m_dX, y2 = p2->m_dY;
    const double x3 = p3->m_dX, y3 = p3->m_dY;
    const double m = x1 * y2 + x2 * y3 + x3 * y1 - x3 * y2 - x2 * y1 - x1 * y3;
    // m is twice the signed area of the triangle of the three points. Near zero they lie on one
    // line or coincide, no circle exists, and the arc is left unchanged.
    if (std::fabs(m) < kTiny) {
        return 0;
    }
    const double s1 = x1 * x1 + y1 * y1;
    const double s2 = x2 * x2 + y2 * y2;
    const double s3 = x3 * x3 + y3 * y3;
    const double cx = (s1 * y2 + s2 * y3 + s3 * y1 - s1 * y3 - s3 * y2 - s2 * y1) / m / 2.0;
    const double cy = -(s1 * x2 + s2 * x3 + s3 * x1 - s1 * x3 - s3 * x2 - s2 * x1) / m / 2.0;
    m_pCenter->SetXYZ(cx, cy, 0.0);
    m_dRadius = std::hypot(x1 - cx, y1 - cy);
    m_pStartDot->CopyFrom(p1);
    m_pEndDot->CopyFrom(p3);
    // The cross product of p1-p2 and p2-p3 gives the turn. For (1, 0), (0, 1), (-1, 0) it is
    // (-1)(-1) - (1)(-1) = 2, a left turn, so counter-clockwise.
    m_bClockwise = ((x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2) < 0.0) ? 1 : 0;
    if (fullCircle != 0) {
        // A full circle drops p1 and p3 as its ends: it runs counter-clockwise from angle 0, and
        // both end dots are recomputed there.
        m_bClockwise = 0;
        m_dStartAngle = 0.0;
        m_dEndAngle = 360.0;
        m_bFullCircle = 1;
        GetStartDot();
        GetEndDot();
    } else {
        CalcAnglesFromDots();
    }
    CalcMidDot();
    return 1;
}

int CArc::SetByStartCenterEnd(CDot* start, CDot* centre, CDot* end, int clockwise) {
    ASSERT(start != nullptr && centre != nullptr && end != nullptr);
    m_bClockwise = clockwise != 0 ? 1 : 0;
    m_dRadius = start->DistanceXY(centre);
    const double h = end->DistanceXY(centre);
    if (h < kTiny) {
        return 0;
    }
    m_pStartDot->CopyFrom(start);
    m_pCenter->CopyFrom(centre);
    m_pEndDot->CopyFrom(end);
    // The start alone defines the radius; the given end only sets a direction and is pulled onto
    // the circle. Start (5, 0), centre (0, 0) and end (0, 10) give h = 10 and an end dot at (0,
    // 5).
    m_pEndDot->m_dX = centre->m_dX + (end->m_dX - centre->m_dX) * m_dRadius / h;
    m_pEndDot->m_dY = centre->m_dY + (end->m_dY - centre->m_dY) * m_dRadius / h;
    m_pEndDot->m_dZ = centre->m_dZ;
    CalcAnglesFromDots();
    CalcMidDot();
    return 1;
}

int CArc::SetByStartCenterEnd(CDot* start, CDot* centre, CDot* end) {
    return SetByStartCenterEnd(start, centre, end, 0);
}

int CArc::SetByEndsRadius(CDot* start, CDot* end, double radius) {
    ASSERT(start != nullptr && end != nullptr);
    const double c = start->DistanceTo(end);
    const double r = std::fabs(radius);
    // Refuses a radius that is not greater than half the chord. Radius 5 with ends 10 apart gives
    // 25 - 25 = 0 and fails here, whereas SetByEndsRadiusDir accepts it as a half circle.
    if (r * r - c * c / 4.0 < kTiny) {
        return 0;
    }
    return SetByEndsRadiusDir(start, end, radius, radius < 0.0 ? 1 : 0);
}

int CArc::SetByEndsRadiusDir(CDot* start, CDot* end, double radius, int clockwise) {
    ASSERT(start != nullptr && end != nullptr);
    const bool cw = clockwise != 0 || radius < 0.0;
    const double r = std::fabs(radius);
    const double c = start->DistanceTo(end);
    const double dx = end->m_dX - start->m_dX;
    const double dy = end->m_dY - start->m_dY;
    const double chord2 = dx * dx + dy * dy;
    if (chord2 < kTiny) {
        return 0;
    }
    // At half the chord rounding can make l slightly negative: the centre is then the
    // chord's midpoint.
    const double l = std::max(0.0, r * r - c * c / 4.0);
    // k is the distance from chord to centre divided by the chord length, so multiplying it by
    // (dx, dy) turned a quarter gives the offset of the centre directly.
    const double k = std::sqrt(l / chord2);
    const double mx = (start->m_dX + end->m_dX) / 2.0;
    const double my = (start->m_dY + end->m_dY) / 2.0;
    m_bClockwise = cw ? 1 : 0;
    m_dRadius = r;
    m_pStartDot->CopyFrom(start);
    m_pEndDot->CopyFrom(end);
    // The centre lies right of the chord for clockwise and left for counter-clockwise, which
    // yields the shorter arc of the two. From (0, 0) to (6, 0) with radius 5, l = 16 and k = 4/6,
    // so the counter-clockwise centre is (3, 4).
    if (cw) {
        m_pCenter->SetXYZ(mx + k * dy, my - k * dx, 0.0);
    } else {
        m_pCenter->SetXYZ(mx - k * dy, my + k * dx, 0.0);
    }
    CalcAnglesFromDots();
    CalcMidDot();
    return 1;
}

int CArc::SetByCenterRadiusAngles(CDot* centre, double radius, double startAngle, double endAngle) {
    ASSERT(centre != nullptr);
    m_bClockwise = 0;
    // Negative radii are refused as well as zero.
    if (radius < kTiny) {
        return 0;
    }
    m_dRadius = radius;
    m_dStartAngle = startAngle;
    m_dEndAngle = endAngle;
    SetFullCircleFromAngles();
    m_pCenter->CopyFrom(centre);
    GetStartDot();
    GetEndDot();
    CalcMidDot();
    return 1;
}

int CArc::SetByStartCenterSweep(CDot* start, CDot* centre, double sweep) {
    ASSERT(start != nullptr && centre != nullptr);
    if (std::fabs(sweep) < kTiny) {
        return 0;
    }
    m_bClockwise = sweep < 0.0 ? 1 : 0;
    m_pStartDot->CopyFrom(start);
    m_pCenter->CopyFrom(centre);
    CDot end(*start);
    // The sweep is in degrees while RotateAbout takes radians.
    end.RotateAbout(centre, ToRadians(sweep));
    m_pEndDot->CopyFrom(&end);
    m_pEndDot->m_dZ = 0.0;
    m_dRadius = start->DistanceTo(centre);
    // For a whole turn start and end coincide and both angles come out equal, so the span is put
    // back below before the full-circle flag is derived from it.
    CalcAnglesFromDots();
    // A whole turn either way keeps its span, so it stays a full circle.
    if (std::fabs(sweep - 360.0) < kTiny) {
        m_dEndAngle = m_dStartAngle + 360.0;
    } else if (std::fabs(sweep + 360.0) < kTiny) {
        m_dEndAngle = m_dStartAngle - 360.0;
    }
    SetFullCircleFromAngles();
    CalcMidDot();
    return 1;
}

int CArc::SetCircleThroughPoint(CDot* point, CDot* centre) {
    ASSERT(point != nullptr && centre != nullptr);
    const double r = point->DistanceXY(centre);
    if (r < kTiny) {
        return 0;
    }
    return SetCircle(centre, r);
}

int CArc::SetCircle(CDot* centre, double radius) {
    ASSERT(centre != nullptr);
    if (radius < kTiny) {
        return 0;
    }
    m_dRadius = radius;
    m_dStartAngle = 0.0;
    m_dEndAngle = 360.0;
    m_bFullCircle = 1;
    m_bClockwise = 0;
    m_pCenter->CopyFrom(centre);
    // Both ends land on the same point, (cx + radius, cy).
    GetStartDot();
    GetEndDot();
    CalcMidDot();
    return 1;
}

CDot* CArc::GetStartDot() {
    // Recomputes the dot on each call, overwriting what a setter stored, and returns the arc's own
    // dot, which the caller must not free. Code that needs the setter's exact vertex reads
    // m_pStartDot directly.
    PointAtAngle(m_dStartAngle, m_pStartDot);
    return m_pStartDot;
}

CDot* CArc::GetEndDot() {
    PointAtAngle(m_dEndAngle, m_pEndDot);
    return m_pEndDot;
}

CBox3D CArc::GetExtents() {
    // Measuring also rewrites the stored end dots from the angles. The box starts from these two
    // points and grows only where the sweep passes an axis direction.
    const CDot* s = GetStartDot();
    const CDot* e = GetEndDot();
    double minX = std::min(s->m_dX, e->m_dX);
    double maxX = std::max(s->m_dX, e->m_dX);
    double minY = std::min(s->m_dY, e->m_dY);
    double maxY = std::max(s->m_dY, e->m_dY);
    // The counter-clockwise sweep [a, b] that the arc covers.
    double a = m_bClockwise != 0 ? m_dEndAngle : m_dStartAngle;
    double b = m_bClockwise != 0 ? m_dStartAngle : m_dEndAngle;
    // Lifts the end above the start so that a sweep across 0 becomes one interval: 350 to 80 turns
    // into 350 to 440.
    while (b < a) {
        b += 360.0;
    }
    const bool whole = m_bFullCircle != 0 || b - a >= 360.0;
    auto passes = [&](double direction) {
        if (whole) {
            return true;
        }
        // The first angle at or after a that points in this direction. For the sweep 350 to 440,
        // direction 0 gives 360, which is inside, and direction 90 gives 450, which is outside.
        const double first = direction + 360.0 * std::ceil((a - direction) / 360.0);
        return first <= b;
    };
    const double cx = m_pCenter->m_dX;
    const double cy = m_pCenter->m_dY;
    if (passes(0.0)) {
        maxX = cx + m_dRadius;
    }
    if (passes(90.0)) {
        maxY = cy + m_dRadius;
    }
    if (passes(180.0)) {
        minX = cx - m_dRadius;
    }
    if (passes(270.0)) {
        minY = cy - m_dRadius;
    }
    CBox3D box;
    box.Set(minX, maxX, minY, maxY, 0.0, 0.0);
    return box;
}

int CArc::ChordCount(double step, double& end) const {
    const double start = m_dStartAngle;
    end = m_dEndAngle;
    // Brings end to the side of start that the direction demands, so that end - start is the
    // signed sweep. Clockwise from 80 to 350 becomes 80 to -10, a sweep of -90.
    if (m_bClockwise != 0 && end > start) {
        end -= 360.0;
    } else if (m_bClockwise == 0 && start > end) {
        end += 360.0;
    }
    int n = 1;
    // A step of 0 or below gives the two end points only.
    if (step > 0.0) {
        // Turns the step from a length along the arc into degrees and caps it at 1.5, so a large
        // step cannot make a small arc angular. Radius 10 with step 1 would be 5.73 degrees; the
        // cap gives 60 chords for a quarter circle.
        const double angularStep = std::min(step / m_dRadius * 180.0 / kPi, 1.5);
        n = std::max(1, static_cast<int>(std::fabs(end - start) / angularStep));
    }
    return n;
}

INT_PTR CArc::JoinedDotCount(double step) const {
    double end = 0.0;
    // n chords have n + 1 dots, and joining drops the one that the chain already holds. A run that
    // joins nothing adds one dot more.
    return ChordCount(step, end);
}

void CArc::Discretize(double step, CDotArray* chain) {
    ASSERT(chain != nullptr);
    const double start = m_dStartAngle;
    double end = 0.0;
    const int n = ChordCount(step, end);
    // Negative for a clockwise arc, so the same formula walks either way; n is at least 1, so the
    // division is defined.
    const double delta = (end - start) / n;

    // The ends are the stored dots as the last setter left them, not recomputed from the angles:
    // a bulge segment then ends exactly on its vertices, and a closed polyline stays closed.
    const CDot& head = m_pStartDot != nullptr ? *m_pStartDot : *GetStartDot();
    const CDot& tail = m_pEndDot != nullptr ? *m_pEndDot : *GetEndDot();

    // Where the run from head to tail goes: in its order or reversed, without the end that meets
    // the chain's last dot; the chain may be reversed first. Decided on the ends alone, so that
    // only the dots that stay are made, straight into the chain.
    const bool forward = m_nOrientation != 0;
    // Without a meeting end the whole run is appended in this preferred direction, both ends
    // included.
    bool inOrder = forward;
    bool withHead = true;
    bool withTail = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (chain->GetSize() == 0) {
            break;
        }
        const CDot* last = chain->GetAt(chain->GetSize() - 1);
        const CDot* first = chain->GetAt(0);
        // The end that the preferred direction would join first, and the other one.
        const bool leadMeetsLast = Meet(forward ? &head : &tail, last);
        // With orientation 0 the lead is the tail, so this tests the head.
        const bool tailMeetsLast = Meet(forward ? &tail : &head, last);
        // If both ends meet the last dot, as on a full circle, the preferred direction wins and
        // only its leading end is dropped; the other end still closes the loop.
        if (leadMeetsLast || tailMeetsLast) {
            // The run leaves from the end that meets.
            const bool fromHead = leadMeetsLast == forward;
            // The run must start at the shared point: in order when that is the head, reversed
            // when it is the tail.
            inOrder = fromHead;
            (fromHead ? withHead : withTail) = false;
            break;
        }
        if ((!Meet(&head, first) && !Meet(&tail, first)) || attempt == 1) {
            break;
        }
        // The chain's former first dot is now its last, so the second attempt finds the meeting
        // end. This changes the order of dots the caller already had in the chain.
        ReverseDots(*chain);
    }
    TurnCache& turns = ThreadTurns();
    // As PointAtAngle, with the turn from the thread's cache.
    auto between = [&](int i) {
        double c = 0.0;
        double s = 0.0;
        turns.Turn(start + i * delta, c, s);
        chain->Add(
            new CDot(m_pCenter->m_dX + m_dRadius * c, m_pCenter->m_dY + m_dRadius * s, m_pCenter->m_dZ));
    };
    if (inOrder) {
        if (withHead) {
            chain->Add(new CDot(head));
        }
        // Only inner points come from the angles; i = 0 and i = n are the stored ends handled
        // separately.
        for (int i = 1; i < n; ++i) {
            between(i);
        }
        if (withTail) {
            chain->Add(new CDot(tail));
        }
    } else {
        if (withTail) {
            chain->Add(new CDot(tail));
        }
        for (int i = n - 1; i >= 1; --i) {
            between(i);
        }
        if (withHead) {
            chain->Add(new CDot(head));
        }
    }
}

void CArc::DrawRange(double* a, double* b) const {
    *a = m_bClockwise != 0 ? m_dEndAngle : m_dStartAngle;
    *b = m_bClockwise != 0 ? m_dStartAngle : m_dEndAngle;
    // Makes the range ascending across 0: 350 to 80 becomes -10 to 80. The direction is lost by
    // this, so BuildPointArray has to reverse its points for a clockwise arc.
    if (*b < *a) {
        *a -= 360.0;
    }
}

void CArc::BuildPointArray() {
    // Fills an empty array only; points that are already there are kept as they are.
    if (m_Points.GetSize() != 0) {
        return;
    }
    double a = 0.0;
    double b = 0.0;
    DrawRange(&a, &b);
    // About one chord per degree and at least 10, so that short arcs still look round: 90 degrees
    // give 90 chords and 91 points.
    const int n = std::max(10, static_cast<int>(b - a));
    for (int i = 0; i <= n; ++i) {
        CDot* dot = new CDot(0.0, 0.0, 0.0);
        PointAtAngle(a + i * (b - a) / n, dot);
        m_Points.Add(dot);
    }
    // The points were made counter-clockwise; turning them round lets the array run from the arc's
    // start to its end.
    if (m_bClockwise != 0) {
        ReverseDots(m_Points);
    }
    UpdateExtents();
}

void CArc::Draw(int renderMode) {
    if (m_bHidden != 0) {
        return;
    }
    CEntity::Draw(renderMode);
    DrawPointStrip(renderMode);
}

void CArc::DrawRubberBand(int) {
    double a = 0.0;
    double b = 0.0;
    DrawRange(&a, &b);
    // Points are computed afresh for every call and m_Points is not touched, so the band follows
    // an arc whose shape is still changing.
    int c = static_cast<int>(b - a);
    if (c <= 10) {
        c = 10;
    }
    glColor3dv(g_dEntityColor);
    glBegin(GL_LINE_STRIP);
    CDot point;
    for (int i = 0; i <= c; ++i) {
        PointAtAngle(a + i * (b - a) / c, &point);
        glVertex4d(point.m_dX, point.m_dY, point.m_dZ, m_fW);
    }
    glEnd();
}

void CArc::Move(double dx, double dy, double dz) {
    for (CDot* dot : {m_pStartDot, m_pEndDot, m_pMidDot, m_pCenter}) {
        dot->Move(dx, dy, dz);
    }
    // The cached box and points shift along with the dots; radius and angles do not depend on
    // position.
    MoveBoxAndPoints(dx, dy, dz);
}

bool CArc::IsAngleOnSweep(double x, double y) const {
    if (m_bFullCircle != 0) {
        return true;
    }
    const CDot point(x, y, 0.0);
    const double theta = CLine::GetPointAngle(m_pCenter, &point);
    // The product is negative when theta lies between the two angles as numbers.
    bool on = (theta - m_dStartAngle) * (theta - m_dEndAngle) < kTiny;
    // Here the sweep runs across 0, so the numbers between the angles are the part not covered.
    // Counter-clockwise from 350 to 80, theta 200 gives (-150)(120) < 0 and is turned to false,
    // while 20 gives a positive product and is turned to true.
    if ((m_bClockwise != 0 && m_dStartAngle < m_dEndAngle) ||
        (m_bClockwise == 0 && m_dStartAngle > m_dEndAngle)) {
        on = !on;
    }
    return on;
}

int CArc::IsPointOn(double x, double y) {
    // The radius test is in effect exact (the arc's own rule; see IsIntersectionOn).
    if (std::fabs(m_pCenter->DistanceTo(x, y, 0.0) - m_dRadius) > kTiny) {
        return 0;
    }
    return IsAngleOnSweep(x, y) ? 1 : 0;
}

int CArc::IsIntersectionOn(double x, double y) {
    // Computed points land on the circle only to rounding, so the radius is tested with a
    // tolerance relative to its size; the sweep test is the arc's own.
    const double distance = std::hypot(x - m_pCenter->m_dX, y - m_pCenter->m_dY);
    // A radius of 500 allows a deviation of 5e-7; for radii below 1 the limit stays at 1e-9.
    if (std::fabs(distance - m_dRadius) > 1e-9 * std::max(1.0, m_dRadius)) {
        return 0;
    }
    return IsAngleOnSweep(x, y) ? 1 : 0;
}

int CArc::Offset(double distance, CDot* sidePoint) {
    if (sidePoint == nullptr) {
        return 0;
    }
    // A side point outside the circle enlarges the arc, one inside shrinks it. Only the radius
    // changes; the end dots follow when GetStartDot and GetEndDot are next called.
    if (sidePoint->DistanceTo(m_pCenter) > m_dRadius) {
        m_dRadius += distance;
        return 1;
    }
    // Shrinking must leave a positive radius: radius 5 with distance 5 is refused and nothing
    // changes.
    if (m_dRadius > distance + kTiny) {
        m_dRadius -= distance;
        return 1;
    }
    return 0;
}

int CArc::HitTest(double, double, std::intptr_t) {
    return 1;
}

bool CArc::RadialCandidates(double px, double py, CDot* first, CDot* second) const {
    const double cx = m_pCenter->m_dX;
    const double cy = m_pCenter->m_dY;
    // At the centre every direction is equally near, so there is no radial line and the output
    // dots stay unset.
    if (std::fabs(px - cx) <= kTiny && std::fabs(py - cy) <= kTiny) {
        return false;
    }
    const double d = std::hypot(px - cx, py - cy);
    const double ux = (px - cx) / d;
    const double uy = (py - cy) / d;
    // The line through the centre and the point cuts the circle twice. For centre (0, 0), radius 5
    // and point (6, 8), these are (3, 4) and (-3, -4).
    first->SetXYZ(cx + m_dRadius * ux, cy + m_dRadius * uy, 0.0);
    second->SetXYZ(cx - m_dRadius * ux, cy - m_dRadius * uy, 0.0);
    return true;
}

namespace {

// Of two candidates the one nearer to the target; on a tie the smaller x (the smaller y
// when they share x).
const CDot* Nearer(const CDot* a, const CDot* b, const CDot* target) {
    const double da = a->DistanceTo(target);
    const double db = b->DistanceTo(target);
    if (da < db) {
        return a;
    }
    if (db < da) {
        return b;
    }
    // A fixed rule for ties keeps the result independent of the order in which the candidates are
    // passed.
    if (a->m_dX != b->m_dX) {
        return a->m_dX < b->m_dX ? a : b;
    }
    return a->m_dY <= b->m_dY ? a : b;
}

}  // namespace

// Project, GetNearestPoint and TangentPoint test their computed candidates with the tolerant
// radius test: such points lie on the circle only to rounding, so the exact test of IsPointOn
// would refuse nearly every one of them.
int CArc::Project(CDot* p, CDot* inOut) {
    CDot first;
    CDot second;
    if (!RadialCandidates(p->m_dX, p->m_dY, &first, &second)) {
        inOut->CopyFrom(GetStartDot());
        return 1;
    }
    // The value that comes in through inOut decides between the candidates, whereas
    // GetNearestPoint decides by the distance to p itself.
    const CDot* chosen = ChooseCandidate(&first, IsIntersectionOn(first.m_dX, first.m_dY) != 0, &second,
                                         IsIntersectionOn(second.m_dX, second.m_dY) != 0,
                                         [&](const CDot* a, const CDot* b) { return Nearer(a, b, inOut); });
    if (chosen == nullptr) {
        return 0;
    }
    inOut->SetXYZ(chosen->m_dX, chosen->m_dY, 0.0);
    return 1;
}

void CArc::GetNearestPoint(CDot* p, CDot* out) {
    CDot first;
    CDot second;
    if (!RadialCandidates(p->m_dX, p->m_dY, &first, &second)) {
        out->CopyFrom(GetStartDot());
        return;
    }
    const CDot* chosen = ChooseCandidate(&first, IsIntersectionOn(first.m_dX, first.m_dY) != 0, &second,
                                         IsIntersectionOn(second.m_dX, second.m_dY) != 0,
                                         [&](const CDot* a, const CDot* b) { return Nearer(a, b, p); });
    if (chosen != nullptr) {
        out->SetXYZ(chosen->m_dX, chosen->m_dY, 0.0);
        return;
    }
    // Neither radial point could be used, so the nearer end of the arc is the answer; on equal
    // distances it is the end dot.
    CDot* start = GetStartDot();
    CDot* end = GetEndDot();
    out->CopyFrom(start->DistanceTo(p) < end->DistanceTo(p) ? start : end);
}

int CArc::TangentPoint(CDot* outside, CDot* inOut) {
    ASSERT(outside != nullptr && inOut != nullptr);
    const double cx = m_pCenter->m_dX;
    const double cy = m_pCenter->m_dY;
    const double d = outside->DistanceXY(m_pCenter);
    // No tangent can be drawn from inside the circle, and inOut keeps its value.
    if (d < m_dRadius - kTiny || d < kTiny) {
        return 0;
    }
    // The tangent meets the radius at a right angle, so the cosine of the angle at the centre is
    // radius / d: radius 5 and d = 10 give 60 degrees. The min keeps acos defined when d falls
    // just short of the radius.
    const double alpha = std::acos(std::min(1.0, m_dRadius / d));
    // Starts at the circle's point facing the outside point and turns it by alpha both ways to get
    // the two points of contact.
    CDot plus(cx + m_dRadius * (outside->m_dX - cx) / d, cy + m_dRadius * (outside->m_dY - cy) / d, 0.0);
    CDot minus(plus);
    plus.RotateAbout(m_pCenter, alpha);
    minus.RotateAbout(m_pCenter, -alpha);
    // On a tie the point turned by -alpha.
    const CDot* chosen = ChooseCandidate(
        &plus, IsIntersectionOn(plus.m_dX, plus.m_dY) != 0, &minus,
        IsIntersectionOn(minus.m_dX, minus.m_dY) != 0,
        [&](const CDot* a, const CDot* b) { return a->DistanceTo(inOut) < b->DistanceTo(inOut) ? a : b; });
    if (chosen == nullptr) {
        return 0;
    }
    inOut->SetXYZ(chosen->m_dX, chosen->m_dY, 0.0);
    return 1;
}

void CArc::CopyMoved(CEntity* target, double dx, double dy, double dz) {
    CopyMovedInto(this, target, dx, dy, dz);
}

void CArc::Scale(CDot* about, double factor) {
    // Zero and negative factors are ignored, so scaling cannot collapse the arc or turn it inside
    // out.
    if (factor < kTiny) {
        return;
    }
    m_dRadius *= factor;
    // Moves the centre along the line from the fixed point: with about at x 10, the centre at x 14
    // and factor 2 it goes to -10 + 28 = 18. The angles stay, so the dots are simply recomputed.
    m_pCenter->SetXYZ((1.0 - factor) * about->m_dX + factor * m_pCenter->m_dX,
                      (1.0 - factor) * about->m_dY + factor * m_pCenter->m_dY, 0.0);
    GetStartDot();
    GetEndDot();
    CalcMidDot();
}

void CArc::Rotate(CDot* about, double angle) {
    m_pCenter->RotateAbout(about, angle);
    // The angle arrives in radians, as RotateAbout takes it, and the stored angles are degrees.
    // Both shift by the same amount, so the span is kept.
    m_dStartAngle += angle * 180.0 / kPi;
    m_dEndAngle += angle * 180.0 / kPi;
    GetStartDot();
    GetEndDot();
    CalcMidDot();
}

void CArc::Mirror(CDot* a, CDot* b) {
    // The end dots follow the angles and the radius, which Offset may have changed since.
    GetStartDot();
    GetEndDot();
    m_pCenter->Mirror(a, b);
    m_pStartDot->Mirror(a, b);
    m_pEndDot->Mirror(a, b);
    // A reflection reverses the sense of travel; with start and end kept in their roles, the arc
    // would otherwise cover the other part of the circle.
    m_bClockwise = m_bClockwise != 0 ? 0 : 1;
    CalcAnglesFromDots();
    BuildPointArray();
}

int CArc::IsPrimitiveCurve(std::intptr_t, std::intptr_t, std::intptr_t) {
    return 1;
}

void CArc::Serialize(CArchive& ar) {
    CEntity::Serialize(ar);
    if (ar.IsStoring()) {
        // The order of these fields is the stored format, after the base class's part; the reading
        // branch must match it exactly.
        ar << m_dRadius << m_dStartAngle << m_dEndAngle << m_bFullCircle << m_bClockwise;
        ar << m_pCenter;
        ar << m_pMidDot;
        return;
    }
    // Reading a pointer from the archive replaces it with another object, so the dots made by the
    // constructor are freed first.
    delete m_pCenter;
    delete m_pMidDot;
    m_pCenter = m_pMidDot = nullptr;
    ar >> m_dRadius >> m_dStartAngle >> m_dEndAngle >> m_bFullCircle >> m_bClockwise;
    ar >> m_pCenter;
    ar >> m_pMidDot;
    // An archive can deliver a null pointer for a dot, while PointAtAngle and CalcMidDot use the
    // dots without a check.
    for (CDot** dot : {&m_pStartDot, &m_pEndDot, &m_pCenter, &m_pMidDot}) {
        EnsureDot(*dot);
    }
}
