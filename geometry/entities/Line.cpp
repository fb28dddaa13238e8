/*
 * Keeps a straight segment as two end dots owned by the line and builds measuring, intersection
 * and editing on them. Geometry queries read the ends directly, while m_Points holds separate
 * copies of them that BuildPointArray makes only when the list is empty. An edit that must show in
 * an existing list therefore has to change the list too, as Move does. m_nOrientation gives the
 * direction of travel, which Discretize follows when it joins the line to a chain and
 * AddDirectionArrow when it is given no dots. The yes-or-no tests and intersections answer 1 or 0.
 */
#include "geometry/entities/Line.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_SERIAL(CLine, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// Compared with squared lengths in the intersection code, where it stands for a length of 1e-10,
// and with plain lengths elsewhere.
constexpr double kTiny = 1e-20;
constexpr double kOnLine = 1e-5;

}  // namespace

CLine::CLine() {
    m_nType = 1;
    m_pStartDot = new CDot();
    m_pEndDot = new CDot();
}

CLine::CLine(double x1, double y1, double x2, double y2) {
    m_nType = 1;
    m_pStartDot = new CDot(x1, y1, 0.0);
    m_pEndDot = new CDot(x2, y2, 0.0);
}

// The ends are copies, so the caller keeps ownership of a and b.
CLine::CLine(CDot* a, CDot* b) {
    ASSERT(a != nullptr && b != nullptr);
    m_nType = 1;
    m_pStartDot = new CDot(*a);
    m_pEndDot = new CDot(*b);
}

// The default constructor runs first because CopyFrom writes into end dots that must already
// exist.
CLine::CLine(CLine* other) : CLine() {
    CopyFrom(other);
}

CLine::~CLine() {
    DeleteDots(m_MarkDots);
    delete m_pEndDot;
    delete m_pStartDot;
    // The base destructor runs after this body and finds null here instead of pointers to deleted
    // dots.
    m_pEndDot = m_pStartDot = nullptr;
}

void CLine::CopyFrom(CLine* other) {
    ASSERT(other != nullptr);
    m_pStartDot->CopyFrom(other->m_pStartDot);
    m_pEndDot->CopyFrom(other->m_pEndDot);
    m_nOrientation = other->m_nOrientation;
    m_bUsed = other->m_bUsed;
    m_bHidden = other->m_bHidden;
    m_bDashed = other->m_bDashed;
    m_nTag = other->m_nTag;
    m_nType = 1;
}

void CLine::SetPoints(CDot* a, CDot* b) {
    m_pStartDot->CopyFrom(a);
    m_pEndDot->CopyFrom(b);
}

double CLine::GetLength() const {
    ASSERT(m_pStartDot != nullptr && m_pEndDot != nullptr);
    return m_pStartDot->DistanceTo(m_pEndDot);
}

// Steps along the line in proportion to d / length without clamping: from (0, 0) towards (3, 4), d
// = 10 gives (6, 8), past the end. The z stays that of the start dot. A coordinate that is equal
// at both ends is skipped, so ends that coincide in x-y cause no division and give a copy of the
// start.
CDot* CLine::PointAtDistance(double d) const {
    const CDot* s = m_pStartDot;
    const CDot* e = m_pEndDot;
    CDot* point = new CDot(*s);
    const double length = GetLength();
    if (s->m_dX != e->m_dX) {
        point->m_dX = s->m_dX + (e->m_dX - s->m_dX) * d / length;
    }
    if (s->m_dY != e->m_dY) {
        point->m_dY = s->m_dY + (e->m_dY - s->m_dY) * d / length;
    }
    return point;
}

namespace {

// Direction of (ux, uy) in degrees, [0, 360); cosines at or beyond +-limit count as 0 or 180.
double DirectionDegrees(double ux, double uy, double limit) {
    const double r = std::sqrt(ux * ux + uy * uy);
    if (r < kTiny) {
        return 0.0;
    }
    // The cosine alone can't tell up from down, so the sign of uy picks the half turn: (0, -2)
    // gives c = 0, acos gives 90, and the result is 270.
    const double c = ux / r;
    // Besides snapping, this keeps acos away from a ratio that rounding has pushed past 1, which
    // would give NaN.
    if (c >= limit) {
        return 0.0;
    }
    if (c <= -limit) {
        return 180.0;
    }
    const double degrees = std::acos(c) * 180.0 / std::numbers::pi;
    return uy >= 0.0 ? degrees : 360.0 - degrees;
}

}  // namespace

// The looser limit of 0.99999 snaps directions within about 0.26 degrees of the x axis to exactly
// 0 or 180. GetDirectionAngle uses 1.0 and keeps such small slopes.
double CLine::GetPointAngle(const CDot* a, const CDot* b) {
    return DirectionDegrees(b->m_dX - a->m_dX, b->m_dY - a->m_dY, 0.99999);
}

double CLine::GetDirectionAngle() const {
    return GetDirectionAngle(m_pStartDot, m_pEndDot);
}

double CLine::GetDirectionAngle(const CDot* from, const CDot* to) {
    return DirectionDegrees(to->m_dX - from->m_dX, to->m_dY - from->m_dY, 1.0);
}

// Takes the shorter way round, so the result lies in [0, 180]: directions of 350 and 10 differ by
// 340 and give 20. Direction counts, so two parallel lines running opposite ways give 180.
double CLine::GetAngleBetween(CLine* other) const {
    const double x = std::fabs(other->GetDirectionAngle() - GetDirectionAngle());
    return x > 180.0 ? 360.0 - x : x;
}

double CLine::GetVertexAngle(const CDot* a, const CDot* b, const CDot* c) {
    const double x = std::fabs(b->GetAngle(a, 1) - b->GetAngle(c, 1));
    return x > std::numbers::pi ? 2.0 * std::numbers::pi - x : x;
}

// Projects the point with t as the fraction of the way from start to end. For the line (0, 0) to
// (10, 0) and the point (12, 5), t is 1.2: unbounded, the foot is (12, 0) at distance 5; otherwise
// t becomes 1, the foot is (10, 0) and the distance about 5.39.
double CLine::GetPerpendicularFoot(double px, double py, double* fx, double* fy, int unbounded) const {
    const double sx = m_pStartDot->m_dX;
    const double sy = m_pStartDot->m_dY;
    const double dx = m_pEndDot->m_dX - sx;
    const double dy = m_pEndDot->m_dY - sy;
    const double h = dx * dx + dy * dy;
    // h is the squared length, so a line shorter than about 1e-5 counts as a point and its start
    // dot becomes the foot.
    double t = h > 1e-10 ? ((px - sx) * dx + (py - sy) * dy) / h : 0.0;
    if (unbounded == 0) {
        t = std::clamp(t, 0.0, 1.0);
    }
    *fx = sx + t * dx;
    *fy = sy + t * dy;
    return std::hypot(px - *fx, py - *fy);
}

// Solves for u, the fraction along the other line, and leaves out untouched when it returns 0. For
// this line (0, 0) to (10, 0) and the other (5, -5) to (5, 5), m is -100 and u is -50 / -100 =
// 0.5, which gives (5, 0). Neither fraction is limited to [0, 1], so the crossing may lie beyond
// both segments.
int CLine::IntersectLines(CDot* out, CLine* other) const {
    if (other == nullptr || other == this) {
        return 0;
    }
    const double dx = m_pEndDot->m_dX - m_pStartDot->m_dX;
    const double dy = m_pEndDot->m_dY - m_pStartDot->m_dY;
    const double odx = other->m_pEndDot->m_dX - other->m_pStartDot->m_dX;
    const double ody = other->m_pEndDot->m_dY - other->m_pStartDot->m_dY;
    if (dx * dx + dy * dy < kTiny || odx * odx + ody * ody < kTiny) {
        return 0;
    }
    // The cross product of the two directions is 0 when they are parallel, and u can't be formed
    // without dividing by it.
    const double m = odx * dy - ody * dx;
    if (std::fabs(m) < kTiny) {
        return 0;
    }
    const double u = ((other->m_pStartDot->m_dY - m_pStartDot->m_dY) * dx -
                      (other->m_pStartDot->m_dX - m_pStartDot->m_dX) * dy) /
                     m;
    out->SetXYZ(other->m_pStartDot->m_dX + u * odx, other->m_pStartDot->m_dY + u * ody, 0.0);
    return 1;
}

int CLine::IsParallel(CLine* other) const {
    if (other == this || other == nullptr) {
        return 0;
    }
    const double length = GetLength();
    const double otherLength = other->GetLength();
    if (length == 0.0 || otherLength == 0.0) {
        return 0;
    }
    // With the lengths divided out, the cross product of two lines flat in x-y is the sine of the
    // angle between them, so the tolerance doesn't depend on how long they are. Its absolute value
    // makes opposite directions count as parallel.
    const double dx = (m_pEndDot->m_dX - m_pStartDot->m_dX) / length;
    const double dy = (m_pEndDot->m_dY - m_pStartDot->m_dY) / length;
    const double odx = (other->m_pEndDot->m_dX - other->m_pStartDot->m_dX) / otherLength;
    const double ody = (other->m_pEndDot->m_dY - other->m_pStartDot->m_dY) / otherLength;
    return std::fabs(odx * dy - ody * dx) < kOnLine ? 1 : 0;
}

int CLine::IsPointOn(double x, double y) {
    const double sx = m_pStartDot->m_dX;
    const double sy = m_pStartDot->m_dY;
    const double ex = m_pEndDot->m_dX;
    const double ey = m_pEndDot->m_dY;
    const double dx = ex - sx;
    const double dy = ey - sy;
    // The tolerance is on the cross product, so it tightens as lines get longer.
    const double c = (x - sx) * dy - dx * (y - sy);
    if (std::fabs(c) > kOnLine) {
        return 0;
    }
    // With both extents this small there is no usable divisor for t, so such a short line contains
    // no point.
    if (std::fabs(dx) < kOnLine && std::fabs(dy) < kOnLine) {
        return 0;
    }
    // t is 0 at the end dot and 1 at the start dot.
    const double t = std::fabs(dx) > kOnLine ? (x - ex) / (sx - ex) : (y - ey) / (sy - ey);
    return (t >= -kOnLine && t <= 1.00001) ? 1 : 0;
}

int CLine::IsPointOnInterior(double x, double y) {
    // The ends have to be ruled out first because IsPointOn accepts them.
    if (m_pStartDot->IsAt(x, y) || m_pEndDot->IsAt(x, y)) {
        return 0;
    }
    return IsPointOn(x, y);
}

// Applies the cross product test of IsPointOn without its check along the line, so points beyond
// the ends pass too.
int CLine::IsCollinear(double x, double y) const {
    const double dx = m_pEndDot->m_dX - m_pStartDot->m_dX;
    const double dy = m_pEndDot->m_dY - m_pStartDot->m_dY;
    const double c = (x - m_pStartDot->m_dX) * dy - dx * (y - m_pStartDot->m_dY);
    return std::fabs(c) <= kOnLine ? 1 : 0;
}

void CLine::RotateAbout(double cx, double cy, double angle) {
    m_pStartDot->RotateAbout(cx, cy, angle);
    m_pEndDot->RotateAbout(cx, cy, angle);
}

void CLine::Transform(const CMatrix3D& m) {
    for (CDot* end : {m_pStartDot, m_pEndDot}) {
        const CPoint3D p = CPoint3D(end->m_dX, end->m_dY, end->m_dZ).Transformed(m);
        end->SetXYZ(p.m_dX, p.m_dY, p.m_dZ);
    }
}

void CLine::RotateZ(double angle) {
    Transform(MakeRotationMatrix(angle, 3));
}

// Adds four new dots to the chain: wing, midpoint, other wing, midpoint. For (0, 0) to (10, 0)
// with 30 degrees and size 2, h is 5, k is 5 - 1.73 = 3.27 and wing is 1, so the wings are (3.27,
// -1) and (3.27, 1) and the tip is (5, 0). The two dots must be given together or both left null.
void CLine::AddDirectionArrow(CDotArray* chain, double angleDegrees, double size, CDot* from, CDot* to) {
    if (from == nullptr && to == nullptr) {
        from = m_nOrientation != 0 ? m_pStartDot : m_pEndDot;
        to = m_nOrientation != 0 ? m_pEndDot : m_pStartDot;
    }
    ASSERT(chain != nullptr && from != nullptr && to != nullptr);
    const double mx = (from->m_dX + to->m_dX) / 2.0;
    const double my = (from->m_dY + to->m_dY) / 2.0;
    const double mz = (from->m_dZ + to->m_dZ) / 2.0;
    const double ux = to->m_dX - from->m_dX;
    const double uy = to->m_dY - from->m_dY;
    const double h = std::hypot(ux, uy) / 2.0;

    // The line's direction folded into [0, pi].
    const double v = uy >= 0.0 ? ux : -ux;
    // Stays in force for a vertical line, where v is 0 and the division below is impossible.
    double phi = std::numbers::pi / 2.0;
    if (std::fabs(v) >= kTiny) {
        phi = std::atan(std::fabs(uy) / v);
        if (phi < 0.0) {
            phi += std::numbers::pi;
        }
        // A horizontal line running left has a zero slope just like one running right, so the sign
        // of v has to tell them apart.
        if (phi == 0.0 && v < 0.0) {
            phi = std::numbers::pi;
        }
    }
    const double theta = angleDegrees * std::numbers::pi / 180.0;
    // The base is the lower end, from which phi points to the other end. When the line runs
    // downwards the base is its target, so the wings lie beyond the midpoint as seen from there
    // and k adds the cosine part instead of subtracting it.
    const CDot* base = uy >= 0.0 ? from : to;
    const double k = uy >= 0.0 ? h - size * std::cos(theta) : h + size * std::cos(theta);
    const double wing = size * std::sin(theta);
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    auto wingPoint = [&](double along, double across) {
        return new CDot(base->m_dX + along * c - across * s, base->m_dY + along * s + across * c, 0.0);
    };
    chain->Add(wingPoint(k, -wing));
    chain->Add(new CDot(mx, my, mz));
    chain->Add(wingPoint(k, wing));
    // Repeating the midpoint brings the strip back to the tip after the second wing, so whatever
    // is added next continues from the line itself.
    chain->Add(new CDot(mx, my, mz));
}

int CLine::IntersectSegment(double osx, double osy, double oex, double oey, CDot* out, bool widenY) const {
    const double sx = m_pStartDot->m_dX;
    const double sy = m_pStartDot->m_dY;
    const double ex = m_pEndDot->m_dX;
    const double ey = m_pEndDot->m_dY;
    const double widen = widenY ? kTiny : 0.0;
    // Quick rejection: if both ends of the other segment lie beyond the same side of this one's x
    // range, they can't meet. The y range is checked the same way below.
    if ((osx > std::max(sx, ex) && oex > std::max(sx, ex)) ||
        (osx < std::min(sx, ex) && oex < std::min(sx, ex))) {
        return 0;
    }
    if ((osy > std::max(sy, ey) + widen && oey > std::max(sy, ey) + widen) ||
        (osy < std::min(sy, ey) - widen && oey < std::min(sy, ey) - widen)) {
        return 0;
    }
    const double dx = ex - sx;
    const double dy = ey - sy;
    const double odx = oex - osx;
    const double ody = oey - osy;
    if (dx * dx + dy * dy < kTiny || odx * odx + ody * ody < kTiny) {
        return 0;
    }
    const double m = odx * dy - ody * dx;
    if (std::fabs(m) < kTiny) {
        return 0;
    }
    double u = ((osy - sy) * dx - (osx - sx) * dy) / m;
    if (u > 1.0 || u < -kTiny) {
        return 0;
    }
    // A u that rounding left just below 0 was let through above; setting it to 0 makes the result
    // exactly the other segment's start.
    if (u < kTiny) {
        u = 0.0;
    }
    out->SetXYZ(osx + u * odx, osy + u * ody, 0.0);
    // u only places the crossing on the other segment; t is the fraction along this one and has to
    // fit as well. Its divisor is -m, already known not to be too small.
    const double t = ((osx - sx) * ody - (osy - sy) * odx) / (dx * ody - dy * odx);
    return (t > 1.0 || t < -kTiny) ? 0 : 1;
}

int CLine::IntersectLine(CDot*, CDot* out, CLine* other) const {
    if (other == nullptr || other == this) {
        return 0;
    }
    return IntersectSegment(other->m_pStartDot->m_dX, other->m_pStartDot->m_dY, other->m_pEndDot->m_dX,
                            other->m_pEndDot->m_dY, out, true);
}

int CLine::IntersectSegmentXY(double x1, double y1, double x2, double y2, CDot* out) const {
    return IntersectSegment(x1, y1, x2, y2, out, false);
}

void CLine::Serialize(CArchive& ar) {
    CEntity::Serialize(ar);
    // The other methods use both ends without a null check, so loading finishes by passing each
    // through EnsureDot. The fields this class adds, such as m_bDashed and m_MarkDots, are not
    // archived here.
    if (ar.IsLoading()) {
        EnsureDot(m_pStartDot);
        EnsureDot(m_pEndDot);
    }
}

CBox3D CLine::GetExtents() {
    CBox3D box;
    box.Set(std::min(m_pStartDot->m_dX, m_pEndDot->m_dX), std::max(m_pStartDot->m_dX, m_pEndDot->m_dX),
            std::min(m_pStartDot->m_dY, m_pEndDot->m_dY), std::max(m_pStartDot->m_dY, m_pEndDot->m_dY), 0.0,
            0.0);
    return box;
}

// Joins the line to whichever end of the chain it touches and adds only the far end, so the shared
// vertex appears once: a chain (0, 0), (5, 0) and a line (5, 0) to (5, 5) gain just (5, 5). The
// step is ignored, as a straight line needs no samples between its ends.
void CLine::Discretize(double, CDotArray* chain) {
    ASSERT(chain != nullptr);
    const bool forward = m_nOrientation != 0;
    // The ends in running order; only the ones the chain takes are copied into it.
    const CDot* a = forward ? m_pStartDot : m_pEndDot;
    const CDot* b = forward ? m_pEndDot : m_pStartDot;
    if (chain->GetSize() < 2) {
        chain->Add(new CDot(*a));
        chain->Add(new CDot(*b));
        return;
    }
    const CDot* last = chain->GetAt(chain->GetSize() - 1);
    const CDot* first = chain->GetAt(0);
    if (CDot::IsNear(a, last)) {
        chain->Add(new CDot(*b));
    } else if (CDot::IsNear(b, last)) {
        chain->Add(new CDot(*a));
    } else if (CDot::IsNear(a, first)) {
        // The line touches the chain's first dot, so the chain is turned round to make that dot
        // its last, since dots are only added at the end.
        ReverseDots(*chain);
        chain->Add(new CDot(*b));
    } else if (CDot::IsNear(b, first)) {
        ReverseDots(*chain);
        chain->Add(new CDot(*a));
    } else {
        // Neither end touches the chain, so both are added and the chain runs straight across the
        // gap.
        chain->Add(new CDot(*a));
        chain->Add(new CDot(*b));
    }
}

void CLine::BuildPointArray() {
    if (m_Points.GetSize() == 0) {
        m_Points.Add(new CDot(*m_pStartDot));
        m_Points.Add(new CDot(*m_pEndDot));
    }
    UpdateExtents();
}

void CLine::Draw(int renderMode) {
    if (m_bHidden != 0) {
        return;
    }
    if (m_pLayerTable != nullptr && m_nLayer >= 0 && !m_pLayerTable->IsVisible(m_nLayer)) {
        return;
    }
    UpdateExtents();
    CEntity::Draw(renderMode);
    if (m_bDashed != 0) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x1C47);
        if (m_bSelected != 0) {
            // The point size is global GL state, so the current value is read here and put back
            // after the markers.
            GLfloat pointSize = 1.0f;
            glGetFloatv(GL_POINT_SIZE, &pointSize);
            glPointSize(10.0f);
            glBegin(GL_POINTS);
            for (INT_PTR i = 0; i < m_MarkDots.GetSize(); ++i) {
                glVertex3d(m_MarkDots[i]->m_dX, m_MarkDots[i]->m_dY, m_MarkDots[i]->m_dZ);
            }
            glEnd();
            glPointSize(pointSize);
        }
    }
    DrawPointStrip(renderMode);
    // Stippling would otherwise carry over to whatever is drawn next.
    if (m_bDashed != 0) {
        glDisable(GL_LINE_STIPPLE);
    }
}

void CLine::DrawRubberBand(int) {
    ASSERT(m_pStartDot != nullptr && m_pEndDot != nullptr);
    glColor3dv(g_dEntityColor);
    glBegin(GL_LINE_STRIP);
    // The fourth coordinate is w, by which GL divides the other three, so m_fW scales the drawn
    // position.
    glVertex4d(m_pStartDot->m_dX, m_pStartDot->m_dY, m_pStartDot->m_dZ, m_fW);
    glVertex4d(m_pEndDot->m_dX, m_pEndDot->m_dY, m_pEndDot->m_dZ, m_fW);
    glEnd();
}

// The prompts are in Chinese: step 0 asks for the first point, step 1 for the next point or U to
// undo. Other steps have no prompt.
CString CLine::GetPromptText() {
    switch (m_nInputStep) {
        case 0:
            return CString("指定第一点:");
        case 1:
            return CString("指定下一个点或[放弃(U)]:");
        default:
            return CString();
    }
}

CString CLine::GetPromptTextEx() {
    return CString();
}

void CLine::Move(double dx, double dy, double dz) {
    m_pStartDot->Move(dx, dy, dz);
    m_pEndDot->Move(dx, dy, dz);
    MoveBoxAndPoints(dx, dy, dz);
}

int CLine::Offset(double distance, CDot* sidePoint) {
    if (GetLength() < kTiny) {
        return 0;
    }
    const CDot* s = m_pStartDot;
    const CDot* e = m_pEndDot;
    double quarter = std::numbers::pi / 2.0;
    if (sidePoint != nullptr) {
        // k is positive when sidePoint lies left of the direction of travel: for (0, 0) to (10, 0)
        // and (5, 3) it is 15 + 15 = 30. On the line it is 0, no side can be chosen and nothing
        // moves. Without a sidePoint the positive quarter turn is used.
        const double k = (sidePoint->m_dX - s->m_dX) * (sidePoint->m_dY - e->m_dY) -
                         (sidePoint->m_dX - e->m_dX) * (sidePoint->m_dY - s->m_dY);
        if (std::fabs(k) < kTiny) {
            return 0;
        }
        if (k <= -kTiny) {
            quarter = -quarter;
        }
    }
    CDot turned(*e);
    turned.RotateAbout(s, quarter);
    // The unit normal must be complete before the ends are written, because s and e point at the
    // very dots that change.
    const double length = GetLength();
    const double nx = (turned.m_dX - s->m_dX) / length;
    const double ny = (turned.m_dY - s->m_dY) / length;
    m_pStartDot->SetXYZ(s->m_dX + distance * nx, s->m_dY + distance * ny, 0.0);
    m_pEndDot->SetXYZ(e->m_dX + distance * nx, e->m_dY + distance * ny, 0.0);
    return 1;
}

int CLine::HitTest(double, double, std::intptr_t) {
    return 1;
}

// Projects onto the infinite line: for (0, 0) to (10, 0), the point (12, 5) gives (12, 0), whereas
// GetNearestPoint stops at (10, 0).
int CLine::Project(CDot* p, CDot* out) {
    const double sx = m_pStartDot->m_dX;
    const double sy = m_pStartDot->m_dY;
    const double dx = m_pEndDot->m_dX - sx;
    const double dy = m_pEndDot->m_dY - sy;
    // A vertical line keeps its x and takes the y of p. A line of zero length also ends here,
    // which keeps the division below from meeting 0.
    if (std::fabs(dx) < kTiny) {
        out->SetXYZ(sx, p->m_dY, 0.0);
        return 1;
    }
    const double t = ((p->m_dX - sx) * dx + (p->m_dY - sy) * dy) / (dx * dx + dy * dy);
    out->SetXYZ(sx + t * dx, sy + t * dy, 0.0);
    return 1;
}

void CLine::CopyMoved(CEntity* target, double dx, double dy, double dz) {
    CopyMovedInto(this, target, dx, dy, dz);
}

void CLine::Scale(CDot* about, double factor) {
    for (CDot* end : {m_pStartDot, m_pEndDot}) {
        // Each coordinate moves away from about by the factor: with about at 1 and factor 2, an
        // end at 3 goes to -1 + 6 = 5.
        end->SetXYZ((1.0 - factor) * about->m_dX + factor * end->m_dX,
                    (1.0 - factor) * about->m_dY + factor * end->m_dY,
                    (1.0 - factor) * about->m_dZ + factor * end->m_dZ);
    }
    UpdateExtents();
    BuildPointArray();
}

void CLine::Rotate(CDot* about, double angle) {
    m_pStartDot->RotateAbout(about, angle);
    m_pEndDot->RotateAbout(about, angle);
}

void CLine::Mirror(CDot* a, CDot* b) {
    // Two equal dots define no mirror axis, so the line stays as it is.
    if (CDot::IsEqual(a, b)) {
        return;
    }
    m_pStartDot->Mirror(a, b);
    m_pEndDot->Mirror(a, b);
    BuildPointArray();
}

void CLine::GetNearestPoint(CDot* p, CDot* out) {
    double fx = 0.0;
    double fy = 0.0;
    GetPerpendicularFoot(p->m_dX, p->m_dY, &fx, &fy, 0);
    out->SetXYZ(fx, fy, 0.0);
}

int CLine::IsPrimitiveCurve(std::intptr_t, std::intptr_t, std::intptr_t) {
    return 1;
}
