/*
 * Models an elliptical arc by its centre, two semi-axes, the rotation of the major axis and a
 * start and end angle in radians from that axis. ToParamAngle turns a stored angle into the curve
 * parameter, and PointAtParam turns the parameter into x and y. The sampling methods space their
 * points evenly in the parameter and lift the end by a turn when it lies before the start. The
 * start and end dots are cached results, refreshed by their getters. Projection and tangents work
 * in a frame with the centre at the origin and the major axis along x.
 */
#include "geometry/entities/Ellipse.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/entities/Line.h"

// VERSIONABLE_SCHEMA leaves the check of the stored schema number to Serialize, which accepts only
// 1, so a change of the stored fields has to be reflected in both places.
IMPLEMENT_SERIAL(CEllipse, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kTiny = 1e-20;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A bound on the sampling count for absurdly large semi-axes.
constexpr double kMaxSampleCount = 1000000.0;

}  // namespace

CEllipse::CEllipse() {
    m_nType = 3;
    m_pCenter = new CDot();
    m_pStartDot = new CDot();
    m_pEndDot = new CDot();
    m_pMidDot = new CDot();
}

// Delegating to the default constructor creates four dots first, so the CopyFrom calls have
// targets and the two ellipses share no dot.
CEllipse::CEllipse(const CEllipse& other) : CEllipse() {
    m_pCenter->CopyFrom(other.m_pCenter);
    m_pStartDot->CopyFrom(other.m_pStartDot);
    m_pEndDot->CopyFrom(other.m_pEndDot);
    m_pMidDot->CopyFrom(other.m_pMidDot);
    m_bParamAngles = other.m_bParamAngles;
    m_dRotation = other.m_dRotation;
    m_dStartAngle = other.m_dStartAngle;
    m_dEndAngle = other.m_dEndAngle;
    m_dMajorRadius = other.m_dMajorRadius;
    m_dMinorRadius = other.m_dMinorRadius;
    m_bCircle = other.m_bCircle;
}

CEllipse::CEllipse(CDot* centre, double radius) : CEllipse() {
    m_pCenter->CopyFrom(centre);
    m_dStartAngle = 0.0;
    m_dEndAngle = kTwoPi;
    m_dMajorRadius = m_dMinorRadius = radius;
    m_bCircle = 1;
}

CEllipse::~CEllipse() {
    delete m_pCenter;
    delete m_pMidDot;
    m_pCenter = m_pMidDot = nullptr;
}

// Copies the shape into the dots this ellipse already holds. The point array, the orientation and
// the hidden flag stay as they are.
void CEllipse::CopyFrom(const CEllipse* other) {
    ASSERT(other != nullptr);
    m_bParamAngles = other->m_bParamAngles;
    m_pCenter->CopyFrom(other->m_pCenter);
    m_pStartDot->CopyFrom(other->m_pStartDot);
    m_pEndDot->CopyFrom(other->m_pEndDot);
    m_pMidDot->CopyFrom(other->m_pMidDot);
    m_dStartAngle = other->m_dStartAngle;
    m_dEndAngle = other->m_dEndAngle;
    m_dRotation = other->m_dRotation;
    m_dMajorRadius = other->m_dMajorRadius;
    m_dMinorRadius = other->m_dMinorRadius;
    m_bCircle = other->m_bCircle;
    m_nType = 3;
}

int CEllipse::SetByCenterAxisPoint(CDot* axisPoint, CDot* centre, double b, double start, double end) {
    ASSERT(axisPoint != nullptr && centre != nullptr);
    // Degenerate input is refused before any member changes. Equal angles are refused too, so a
    // whole ellipse is passed as 0 to 2 pi.
    if (std::fabs(start - end) < kTiny || CDot::IsEqual(axisPoint, centre) || b < kTiny) {
        return 0;
    }
    m_pCenter->CopyFrom(centre);
    m_dMajorRadius = axisPoint->DistanceTo(centre);
    m_dMinorRadius = b;
    m_dStartAngle = start;
    m_dEndAngle = end;
    m_dRotation = centre->GetAngle(axisPoint, 1);
    // Keeps the major radius the larger one: an axis length of 2 with b = 5 becomes radii 5 and 2,
    // and the rotation turns by 90 degrees to follow the longer axis.
    if (m_dMinorRadius > m_dMajorRadius) {
        std::swap(m_dMajorRadius, m_dMinorRadius);
        m_dRotation += kPi / 2.0;
    }
    return 1;
}

int CEllipse::SetByAxisEnds(CDot* p, CDot* q, double b, double start, double end) {
    ASSERT(p != nullptr && q != nullptr);
    // With p = (4, 0) and q = (-4, 0) the centre is the origin and the radius along the axis 4.
    // The rotation points towards p, and b is a semi-axis, not a full width.
    CDot centre((p->m_dX + q->m_dX) / 2.0, (p->m_dY + q->m_dY) / 2.0, p->m_dZ);
    return SetByCenterAxisPoint(p, &centre, b, start, end);
}

// Solves tan(t) = (major / minor) * tan(polar). For radii 2 and 1 a polar angle of 45 degrees
// becomes atan(2), about 63.4 degrees; on a circle the two agree. With m_bParamAngles set the
// angle is taken as a parameter already.
double CEllipse::ToParamAngle(double polarAngle) const {
    if (m_bParamAngles != 0) {
        return polarAngle;
    }
    const double c = std::cos(polarAngle);
    const double s = std::sin(polarAngle);
    // A flat ellipse has no parameter for directions off its axis; the angle stands for itself.
    if (std::fabs(c) < kTiny || std::fabs(s) < kTiny || m_dMinorRadius == 0.0) {
        return polarAngle;
    }
    const double t = std::atan((m_dMajorRadius / m_dMinorRadius) * std::tan(polarAngle));
    // atan answers only between -90 and 90 degrees, so the signs of cosine and sine restore the
    // quadrant. With radii 2 and 1, 135 degrees gives -63.4 + 180 = 116.6.
    if (c < kTiny) {
        return kPi + t;
    }
    // Fourth quadrant: 315 degrees gives -63.4 + 360 = 296.6. The computed sine of 2 pi is a hair
    // below zero, so an end angle of 2 pi also lands here and stays 2 pi instead of shrinking a
    // whole turn to nothing.
    if (s < kTiny) {
        return kTwoPi + t;
    }
    return t;
}

void CEllipse::PointAtParam(double t, double* x, double* y) const {
    const double a = m_dMajorRadius;
    const double b = m_dMinorRadius;
    const double cr = std::cos(m_dRotation);
    const double sr = std::sin(m_dRotation);
    *x = m_pCenter->m_dX + a * std::cos(t) * cr - b * std::sin(t) * sr;
    *y = m_pCenter->m_dY + a * std::cos(t) * sr + b * std::sin(t) * cr;
}

void CEllipse::PointAtAngle(double polarAngle, CDot* out) const {
    double x = 0.0;
    double y = 0.0;
    PointAtParam(ToParamAngle(polarAngle), &x, &y);
    out->m_dX = x;
    out->m_dY = y;
    out->m_dZ = m_pCenter->m_dZ;
}

void CEllipse::SampleXY(double largestStep, double fromAngle, double toAngle, CArray<double, double>& xs,
                        CArray<double, double>& ys) const {
    const double ta = ToParamAngle(fromAngle);
    double tb = ToParamAngle(toAngle);
    if (ta > tb) {
        tb += kTwoPi;
    }
    xs.RemoveAll();
    ys.RemoveAll();
    // One chord per 8 degrees of parameter, plus one: a quarter turn gives 11 + 1 = 12 chords and
    // 13 points. The extra one also keeps the division below from being by zero.
    int n = static_cast<int>((tb - ta) * 180.0 / kPi / 8.0) + 1;
    double h = (tb - ta) / n;
    // The step limit is in radians of parameter, not a length. A limit of 0.05 splits a quarter
    // turn into 31 + 1 = 32 chords; zero or less leaves the 8 degree spacing.
    if (h > largestStep && largestStep > 0.0) {
        n = static_cast<int>(std::min((tb - ta) / largestStep, kMaxSampleCount)) + 1;
        h = (tb - ta) / n;
    }
    for (int i = 0; i <= n; ++i) {
        double x = 0.0;
        double y = 0.0;
        PointAtParam(ta + i * h, &x, &y);
        xs.Add(x);
        ys.Add(y);
    }
}

CDot* CEllipse::CalcMidDot() {
    PointAtAngle((m_dStartAngle + m_dEndAngle) / 2.0, m_pMidDot);
    return m_pMidDot;
}

// The comparison is strict, so a sweep of exactly 2 pi gives 0.
int CEllipse::SpansMoreThanTurn() const {
    return std::fabs(m_dStartAngle - m_dEndAngle) > kTwoPi ? 1 : 0;
}

int CEllipse::IsEqual(const CEllipse* other) const {
    if (other == nullptr) {
        return 0;
    }
    constexpr double kSame = 1e-6;
    return (CDot::IsNear(m_pCenter, other->m_pCenter) &&
            std::fabs(m_dStartAngle - other->m_dStartAngle) <= kSame &&
            std::fabs(m_dRotation - other->m_dRotation) <= kSame &&
            std::fabs(m_dMajorRadius - other->m_dMajorRadius) <= kSame &&
            std::fabs(m_dMinorRadius - other->m_dMinorRadius) <= kSame)
               ? 1
               : 0;
}

int CEllipse::SampleCount() const {
    const double r = std::max(m_dMajorRadius, m_dMinorRadius);
    if (r < 0.0) {
        return 1;
    }
    // A chord over the angle 2 * sqrt(2e / r) strays from a circle of radius r by about e, here
    // 0.005. A radius of 1 gives 2 pi / 0.2, cut to 31. The count is for a whole turn, and callers
    // use it for shorter arcs as well.
    const double n = kTwoPi / (2.0 * std::sqrt(2.0 * 0.005 / r));
    if (std::isnan(n)) {
        return 0;
    }
    // Capping before the cast keeps a huge or infinite value out of the int conversion.
    if (n >= kMaxSampleCount) {
        return static_cast<int>(kMaxSampleCount);
    }
    return static_cast<int>(n);
}

// Adds one turn at most, so angles below -2 pi stay negative. The stored angles themselves change.
void CEllipse::RaiseNegativeAngles() {
    if (m_dStartAngle < 0.0) {
        m_dStartAngle += kTwoPi;
    }
    if (m_dEndAngle < 0.0) {
        m_dEndAngle += kTwoPi;
    }
}

void CEllipse::ParamRange(double* ta, double* tb) const {
    *ta = ToParamAngle(m_dStartAngle);
    *tb = ToParamAngle(m_dEndAngle);
    // A sweep from 350 to 10 degrees on a circle becomes 350 to 370, so interpolating from start
    // to end runs forward through zero.
    if (*tb < *ta) {
        *tb += kTwoPi;
    }
}

CDot* CEllipse::GetStartDot() {
    PointAtAngle(m_dStartAngle, m_pStartDot);
    return m_pStartDot;
}

CDot* CEllipse::GetEndDot() {
    PointAtAngle(m_dEndAngle, m_pEndDot);
    return m_pEndDot;
}

CBox3D CEllipse::GetExtents() {
    CBox3D box;
    box.Clear();
    return box;
}

// The step argument is ignored; SampleCount sets the spacing. A non-zero orientation appends the
// run from start to end, zero from end to start.
void CEllipse::Discretize(double, CDotArray* chain) {
    ASSERT(chain != nullptr);
    RaiseNegativeAngles();
    double ta = 0.0;
    double tb = 0.0;
    ParamRange(&ta, &tb);
    const int steps = SampleCount() + 1;
    std::vector<CDot*> run;
    run.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        double x = 0.0;
        double y = 0.0;
        PointAtParam(ta + i * (tb - ta) / steps, &x, &y);
        run.push_back(new CDot(x, y, 0.0));
    }
    // The ellipse never reverses the chain: the run's first point in running order goes in
    // only when the chain is empty.
    const bool empty = chain->GetSize() == 0;
    if (m_nOrientation != 0) {
        if (empty) {
            chain->Add(run.front());
        } else {
            // A chain with points is taken to end where this run begins, so the joint is not added
            // twice. The dot left out has no other holder and is deleted here.
            delete run.front();
        }
        for (size_t i = 1; i < run.size(); ++i) {
            chain->Add(run[i]);
        }
    } else {
        if (empty) {
            chain->Add(run.back());
        } else {
            delete run.back();
        }
        // The last dot is already dealt with. Reading run[i - 1] while i > 0 reaches index 0
        // without the unsigned counter wrapping round.
        for (size_t i = run.size() - 1; i > 0; --i) {
            chain->Add(run[i - 1]);
        }
    }
}

void CEllipse::BuildPointArray() {
    // A filled array is kept as it is, so a changed shape shows up only once the array has been
    // emptied.
    if (m_Points.GetSize() != 0) {
        return;
    }
    GetStartDot();
    GetEndDot();
    RaiseNegativeAngles();
    const double ta = ToParamAngle(m_dStartAngle);
    double tb = ToParamAngle(m_dEndAngle);
    if (ta > tb) {
        tb += kTwoPi;
    }
    const double span = tb - ta;
    const int steps = SampleCount() + 1;
    for (int i = 0; i <= steps; ++i) {
        double x = 0.0;
        double y = 0.0;
        PointAtParam(ta + i * span / steps, &x, &y);
        m_Points.Add(new CDot(x, y, 0.0));
    }
    UpdateExtents();
}

void CEllipse::Draw(int renderMode) {
    if (m_bHidden != 0) {
        return;
    }
    CEntity::Draw(renderMode);
    DrawPointStrip(renderMode);
}

void CEllipse::DrawRubberBand(int) {
    const double ta = ToParamAngle(m_dStartAngle);
    double tb = ToParamAngle(m_dEndAngle);
    if (ta > tb) {
        tb += kTwoPi;
    }
    const double span = tb - ta;
    // Vertices are computed afresh, without reading or filling m_Points. The n + 1 chords below
    // leave at least one even when the count is 0.
    const int n = SampleCount();
    glColor3dv(g_dEntityColor);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= n + 1; ++i) {
        double x = 0.0;
        double y = 0.0;
        PointAtParam(ta + i * span / (n + 1), &x, &y);
        glVertex4d(x, y, m_pCenter->m_dZ, m_fW);
    }
    glEnd();
}

CString CEllipse::GetPromptText() {
    return CString();
}

// The angles and radii do not depend on position, so only the centre and the cached box and points
// have to shift. The start and end dots follow at their next getter call.
void CEllipse::Move(double dx, double dy, double dz) {
    m_pCenter->Move(dx, dy, dz);
    MoveBoxAndPoints(dx, dy, dz);
}

int CEllipse::IsPointOn(double x, double y) {
    // The direction is measured from the major axis and raised to be non-negative, to compare with
    // the stored angles.
    double theta = m_pCenter->GetAngle(x, y, 1) - m_dRotation;
    if (theta < 0.0) {
        theta += kTwoPi;
    }
    const double start = m_dStartAngle;
    const double end = m_dEndAngle;
    // A start above the end means the sweep passes through zero: from 350 to 10 degrees, both 355
    // and 5 are inside, hence the "or".
    const bool inside = start > end ? (theta > start - kTiny || theta < end + kTiny)
                                    : (theta > start - kTiny && theta < end + kTiny);
    if (!inside) {
        return 0;
    }
    CDot point;
    PointAtAngle(theta, &point);
    return (std::fabs(point.m_dX - x) <= kTiny && std::fabs(point.m_dY - y) <= kTiny) ? 1 : 0;
}

int CEllipse::HitTest(double, double, std::intptr_t) {
    return 0;
}

namespace {

// Bisection for the root of f on [-1, 1], starting at the end where f is negative and moving
// towards the other end; 0 when it does not settle within 5000 halvings.
template <typename F>
double BisectCosine(F f) {
    // w remains the last place where f was not positive, and each halved step probes ahead of it.
    // For f(w) = w - 0.5 the search starts at -1, moves to 0, then to 0.5, where the value is 0
    // and it returns.
    const bool startLow = f(-1.0) < 0.0;
    double w = startLow ? -1.0 : 1.0;
    double step = startLow ? 2.0 : -2.0;
    for (int i = 0; i < 5000; ++i) {
        step /= 2.0;
        const double probe = w + step;
        const double value = f(probe);
        if (value <= 0.0) {
            w = probe;
        }
        if (std::fabs(step) < 1e-21 || std::fabs(value) < 1e-21) {
            return w;
        }
    }
    return 0.0;
}

// Gives the sine belonging to a cosine w on the upper half. The clamp keeps rounding just past 1
// from producing a NaN.
double Root(double w) {
    return std::sqrt(std::max(0.0, 1.0 - w * w));
}

}  // namespace

// Finds where the line from p meets the whole ellipse at a right angle, whatever the sweep. On
// entry q is a hint that selects between two feet; on return it holds the chosen one, with z = 0
// before the move back.
int CEllipse::Project(CDot* p, CDot* q) {
    const double a = m_dMajorRadius;
    const double b = m_dMinorRadius;
    const double cx = m_pCenter->m_dX;
    const double cy = m_pCenter->m_dY;
    CDot pLocal(*p);
    CDot qLocal(*q);
    // The centre goes to the origin first, then the major axis is turned onto x. The result is
    // brought back in the opposite order, rotation before shift.
    pLocal.Move(-cx, -cy, 0.0);
    qLocal.Move(-cx, -cy, 0.0);
    pLocal.RotateAbout(0.0, 0.0, -m_dRotation);
    qLocal.RotateAbout(0.0, 0.0, -m_dRotation);
    const double x0 = pLocal.m_dX;
    const double y0 = pLocal.m_dY;
    // Feet of the perpendicular on the upper (sin t >= 0) and the lower half, as roots in cos t.
    const double wu =
        BisectCosine([&](double w) { return b * y0 * w - a * x0 * Root(w) + (a * a - b * b) * w * Root(w); });
    const double wl =
        BisectCosine([&](double w) { return b * y0 * w + a * x0 * Root(w) + (b * b - a * a) * w * Root(w); });
    const CDot upper(a * wu, b * Root(wu), 0.0);
    const CDot lower(a * wl, -b * Root(wl), 0.0);
    const CDot& winner = upper.DistanceTo(&qLocal) <= lower.DistanceTo(&qLocal) ? upper : lower;
    q->SetXYZ(winner.m_dX, winner.m_dY, 0.0);
    q->RotateAbout(0.0, 0.0, m_dRotation);
    q->Move(cx, cy, 0.0);
    return 1;
}

void CEllipse::GetNearestPoint(CDot* p, CDot* q) {
    // Project picks the foot nearer to the incoming q, so starting q at p selects the foot nearer
    // to p.
    q->CopyFrom(p);
    Project(p, q);
    if (IsPointOn(q->m_dX, q->m_dY) != 0) {
        return;
    }
    // The foot was not accepted as part of the sweep, so an end point replaces it. The distances
    // are taken from the foot, and a tie goes to the end dot.
    CDot* start = GetStartDot();
    CDot* end = GetEndDot();
    const double toStart = start->DistanceTo(q);
    const double toEnd = end->DistanceTo(q);
    q->CopyFrom(toStart < toEnd ? start : end);
}

// A target of another type is left untouched. Moving the centre is enough for the start and end
// dots, since their getters recompute them from it.
void CEllipse::CopyMoved(CEntity* target, double dx, double dy, double dz) {
    auto* ellipse = dynamic_cast<CEllipse*>(target);
    if (ellipse == nullptr) {
        return;
    }
    ellipse->CopyFrom(this);
    ellipse->m_pCenter->Move(dx, dy, dz);
}

// Transforms marker points instead of angles: the centre, both ends and the vertex at angle 0. The
// rotation is then read back from the vertex and the end angles from the end dots. The radii are
// not changed, and the new angles can come out negative.
template <typename Op>
void CEllipse::TransformShape(Op op, bool swapEnds) {
    GetStartDot();
    GetEndDot();
    CDot vertex;
    PointAtAngle(0.0, &vertex);
    for (CDot* dot : {&vertex, m_pCenter, m_pEndDot, m_pStartDot}) {
        op(dot);
    }
    m_dRotation = m_pCenter->GetAngle(&vertex, 1);
    // A mirrored arc runs the other way: 0 to 90 degrees reflected in the x axis covers 270 to
    // 360, so its start is the image of the old end.
    const CDot* startDot = swapEnds ? m_pEndDot : m_pStartDot;
    const CDot* endDot = swapEnds ? m_pStartDot : m_pEndDot;
    m_dStartAngle = m_pCenter->GetAngle(startDot, 1) - m_dRotation;
    m_dEndAngle = m_pCenter->GetAngle(endDot, 1) - m_dRotation;
}

void CEllipse::Scale(CDot* about, double factor) {
    // This has to precede the change of the radii, because it places the end dots with the old
    // ones before scaling them.
    TransformShape([&](CDot* dot) { dot->ScaleAbout(about, factor); }, false);
    m_dMajorRadius *= factor;
    m_dMinorRadius *= factor;
    BuildPointArray();
}

void CEllipse::Rotate(CDot* about, double angle) {
    TransformShape([&](CDot* dot) { dot->RotateAbout(about, angle); }, false);
}

void CEllipse::Mirror(CDot* a, CDot* b) {
    // Mirroring reverses the sense of the curve, so the ends exchange their roles.
    TransformShape([&](CDot* dot) { dot->Mirror(a, b); }, true);
    BuildPointArray();
}

int CEllipse::Intersect(CEntity*, int, double*, double*) {
    return 0;
}

int CEllipse::IsPrimitiveCurve(std::intptr_t, std::intptr_t, std::intptr_t) {
    return 1;
}

// Searches the whole ellipse, not just the sweep, and returns the touching point nearest to the
// incoming inOut. A point strictly inside has no tangent, so the result is 0 and inOut stays
// unchanged.
int CEllipse::TangentPoint(CDot* outside, CDot* inOut) {
    ASSERT(outside != nullptr && inOut != nullptr);
    const double a = m_dMajorRadius;
    const double b = m_dMinorRadius;
    const double cx = m_pCenter->m_dX;
    const double cy = m_pCenter->m_dY;
    CDot local(*outside);
    local.Move(-cx, -cy, 0.0);
    local.RotateAbout(0.0, 0.0, -m_dRotation);
    const double x = local.m_dX;
    const double y = local.m_dY;
    CDot target(*inOut);
    target.Move(-cx, -cy, 0.0);
    target.RotateAbout(0.0, 0.0, -m_dRotation);

    std::vector<CDot> candidates;
    for (const double side : {1.0, -1.0}) {
        // The tangent at the point of parameter t passes through (x, y).
        auto f = [&](double w) { return b * x * w + a * y * side * Root(w) - a * b; };
        // Each half is searched in 20 slices of the cosine, and a sign change marks a root. For
        // radii 2 and 1 and the point (3, 0), f is 3w - 2, so the slice from 0.6 to 0.7 yields w =
        // 0.667 and the points (1.33, 0.75) and (1.33, -0.75).
        for (int i = 0; i < 20; ++i) {
            double lo = -1.0 + 0.1 * i;
            double hi = i == 19 ? 1.0 : lo + 0.1;
            double flo = f(lo);
            if (flo * f(hi) >= 0.0) {
                continue;
            }
            // Neighbouring doubles near 0.6 lie about 1e-16 apart, so the width may never fall
            // below 1e-22; the count then ends the loop.
            for (int k = 0; k < 5000 && hi - lo >= 1e-22; ++k) {
                const double mid = (lo + hi) / 2.0;
                const double fmid = f(mid);
                if (std::fabs(fmid) < 1e-22) {
                    lo = hi = mid;
                    break;
                }
                if ((fmid < 0.0) == (flo < 0.0)) {
                    lo = mid;
                    flo = fmid;
                } else {
                    hi = mid;
                }
            }
            const double w = (lo + hi) / 2.0;
            candidates.emplace_back(a * w, side * b * Root(w), 0.0);
        }
    }
    // A point level with a vertex has a vertical tangent touching at w = 1 or -1. There f is zero
    // at the edge of the range without a sign change, so the slices miss it.
    if (std::fabs(std::fabs(x) - a) <= kTiny) {
        candidates.emplace_back(x, 0.0, 0.0);
    }
    // Likewise for the horizontal tangent, whose root w = 0 falls on the border between two
    // slices.
    if (std::fabs(std::fabs(y) - b) <= kTiny) {
        candidates.emplace_back(0.0, y, 0.0);
    }
    if (candidates.empty()) {
        return 0;
    }
    const CDot* best = &candidates.front();
    for (const CDot& candidate : candidates) {
        if (candidate.DistanceTo(&target) < best->DistanceTo(&target)) {
            best = &candidate;
        }
    }
    inOut->SetXYZ(best->m_dX, best->m_dY, 0.0);
    inOut->RotateAbout(0.0, 0.0, m_dRotation);
    inOut->Move(cx, cy, 0.0);
    return 1;
}

// Fields are read in exactly the order they are written. The start, end and middle dots are not
// written here, as they follow from the centre, radii and angles.
void CEllipse::Serialize(CArchive& ar) {
    CEntity::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_dRotation << m_dStartAngle << m_dEndAngle << m_dMajorRadius << m_dMinorRadius << m_bCircle;
        ar << m_pCenter;
        ar << m_bParamAngles;
        return;
    }
    // Reading the pointer below brings in a new centre, so the present one is freed first.
    // Clearing it keeps the destructor from deleting it again if the schema check throws.
    delete m_pCenter;
    m_pCenter = nullptr;
    // The base part hands the schema back for this check.
    const UINT schema = ar.GetObjectSchema();
    if (schema != 1) {
        AfxThrowArchiveException(CArchiveException::badSchema);
    }
    ar >> m_dRotation >> m_dStartAngle >> m_dEndAngle >> m_dMajorRadius >> m_dMinorRadius >> m_bCircle;
    ar >> m_pCenter;
    ar >> m_bParamAngles;
    for (CDot** dot : {&m_pStartDot, &m_pEndDot, &m_pCenter}) {
        EnsureDot(*dot);
    }
}
