// Relating a point to a compound curve: snapping to a vertex or a segment, hit and inside tests,
// tests against the working area, choosing a start vertex; and the turn angles of the chain.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/polyline/DotChain.h"

namespace {

constexpr double kPi = std::numbers::pi;

double Planar(const CDot* a, double x, double y) {
    return std::hypot(a->m_dX - x, a->m_dY - y);
}

// Outside the box grown by tol on every side.
bool OutsideGrownBox(const CBox3D& box, const CDot* p, double tol) {
    return p->m_dX < box.m_dMinX - tol || p->m_dX > box.m_dMaxX + tol || p->m_dY < box.m_dMinY - tol ||
           p->m_dY > box.m_dMaxY + tol;
}

// The interior angle u at b of the turn a-b-c, from the two direction angles: pi for a straight
// run, 0 for a turn back.
double InteriorAngle(const CDot* a, const CDot* b, const CDot* c) {
    const double d = std::fabs(b->GetAngle(c, 1) - a->GetAngle(b, 1));
    // Folds the difference into 0 to pi. Directions that differ by pi / 2 or by 3 * pi / 2 both
    // give an interior angle of pi / 2, so the side of the turn is lost and has to come from
    // IsLeftTurn.
    return d < kPi ? kPi - d : d - kPi;
}

// The first vertex strictly nearer to p than any before it, starting from the given distance;
// -1 when none is that near.
INT_PTR NearestVertex(const CDotArray& vertices, const CDot* p, double startDistance,
                      double* distance = nullptr) {
    INT_PTR nearest = -1;
    double best = startDistance;
    for (INT_PTR i = 0; i < vertices.GetSize(); ++i) {
        const double d = Planar(vertices[i], p->m_dX, p->m_dY);
        // The strict comparison keeps the earlier vertex on a tie, so on a closed chain the first
        // vertex wins over its repetition at the end.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (distance != nullptr) {
        *distance = best;
    }
    return nearest;
}

}  // namespace

// The sign of the cross product of the two edges. For (0, 0), (1, 0), (1, 1) it is 1 * 1 - 0 * 0 =
// 1, a left turn. Zero, a straight run or a turn back, counts as left.
bool CCompoundCurve::IsLeftTurn(const CDot* a, const CDot* b, const CDot* c) {
    return (b->m_dX - a->m_dX) * (c->m_dY - b->m_dY) - (b->m_dY - a->m_dY) * (c->m_dX - b->m_dX) >= 0.0;
}

// Signed turn in radians: 0 for a straight run, pi / 2 for a square corner to the left, -pi / 2
// for one to the right.
double CCompoundCurve::TurnAngle(const CDot* a, const CDot* b, const CDot* c) {
    const double turn = kPi - InteriorAngle(a, b, c);
    return IsLeftTurn(a, b, c) ? turn : -turn;
}

// The turn seen from the curve's own sense: positive where an outer curve bends the way it runs,
// negative where it bends against it, and the other way round for an inner curve. A square corner
// of an outer rectangle gives pi / 2 whether the curve runs clockwise or counterclockwise.
// Coinciding neighbours give 0, as there is no direction to compare.
double CCompoundCurve::CornerTurn(const CDot* a, const CDot* b, const CDot* c) const {
    if (CDot::IsEqual(a, b) || CDot::IsEqual(b, c)) {
        return 0.0;
    }
    double turn = kPi - InteriorAngle(a, b, c);
    if (IsLeftTurn(a, b, c) != (m_bCCW != 0)) {
        turn = -turn;
    }
    return m_bOuter == 0 ? -turn : turn;
}

// Signed like CornerTurn, but the size is the angle between the edges. A corner of 60 degrees on
// an outer curve that bends its own way gives pi / 3 here and 2 * pi / 3 there.
double CCompoundCurve::CornerInterior(const CDot* a, const CDot* b, const CDot* c) const {
    if (CDot::IsEqual(a, b) || CDot::IsEqual(b, c)) {
        return 0.0;
    }
    double interior = InteriorAngle(a, b, c);
    if (IsLeftTurn(a, b, c) != (m_bCCW != 0)) {
        interior = -interior;
    }
    return m_bOuter == 0 ? -interior : interior;
}

// Gives the distance of b from the line through a and c, and the turn at b without a sign. Both
// are 0 when b coincides with a neighbour.
void CCompoundCurve::CornerHeight(const CDot* a, const CDot* b, const CDot* c, double& height,
                                  double& turn) const {
    height = 0.0;
    turn = 0.0;
    if (CDot::IsEqual(a, b) || CDot::IsEqual(b, c)) {
        return;
    }
    turn = kPi - InteriorAngle(a, b, c);
    // A turn this close to pi is a run straight back over itself and is reported as no turn.
    if (std::fabs(turn) > 3.1415) {
        turn = 0.0;
    }
    double fx = 0.0;
    double fy = 0.0;
    // The slope below would be infinite for a vertical line, so the foot of the perpendicular is
    // taken directly; the next branch does the same for a horizontal one.
    if (std::fabs(a->m_dX - c->m_dX) < 1e-5) {
        fx = a->m_dX;
        fy = b->m_dY;
    } else if (std::fabs(a->m_dY - c->m_dY) < 1e-5) {
        fx = b->m_dX;
        fy = a->m_dY;
    } else {
        // The foot of the perpendicular from b. For a (0, 0), c (4, 4) and b (4, 0) the slope is
        // 1, fx = (0 + 0 + 4) / 2 = 2 and fy = 2, so the height is about 2.83.
        const double m = (c->m_dY - a->m_dY) / (c->m_dX - a->m_dX);
        fx = (m * m * a->m_dX + m * (b->m_dY - a->m_dY) + b->m_dX) / (m * m + 1.0);
        fy = m * (fx - a->m_dX) + a->m_dY;
    }
    height = Planar(b, fx, fy);
}

// Tries the box centre, if asked, then the vertices, then the edges, and takes the first within
// tolerance, so a vertex wins over an edge that is nearer. A hit is stored in the curve's hover
// state, which Draw shows as a green point, and in out if given. A miss clears the valid flag; a
// null p leaves the state alone.
bool CCompoundCurve::HoverPick(const CDot* p, double tol, CDot* out, bool snapCentre) {
    if (p == nullptr) {
        return false;
    }
    auto take = [&](double x, double y) {
        if (out != nullptr) {
            out->SetXYZ(x, y, 0.0);
        }
        HoverDot().SetXYZ(x, y, 0.0);
        m_bHoverValid = 1;
        return true;
    };
    if (snapCentre) {
        const CPoint3D centre = m_box.GetCenterPoint();
        if (std::hypot(centre.m_dX - p->m_dX, centre.m_dY - p->m_dY) < tol) {
            return take(centre.m_dX, centre.m_dY);
        }
    }
    // Every vertex and edge lies in the box, so a point outside the grown box cannot be within tol
    // of the chain.
    if (OutsideGrownBox(m_box, p, tol)) {
        m_bHoverValid = 0;
        return false;
    }
    const INT_PTR n = m_aVertices.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        if (Planar(m_aVertices[i], p->m_dX, p->m_dY) < tol) {
            // The index counts from 1: vertex 0 gives 1. An edge hit gives the index of the edge's
            // end, so the edge from V[2] to V[3] gives 3.
            m_iHoverIndex = static_cast<int>(i + 1);
            return take(m_aVertices[i]->m_dX, m_aVertices[i]->m_dY);
        }
    }
    for (INT_PTR j = 0; j + 1 < n; ++j) {
        const CDot* vertex = m_aVertices[j];
        const CDot* before = j > 0 ? m_aVertices[j - 1] : (m_bClosed != 0 ? m_aVertices[n - 1] : vertex);
        double fx = 0.0;
        double fy = 0.0;
        if (NearestOnSegment(p->m_dX, p->m_dY, vertex, before, fx, fy) < tol) {
            m_iHoverIndex = static_cast<int>(j);
            return take(fx, fy);
        }
        if (NearestOnSegment(p->m_dX, p->m_dY, vertex, m_aVertices[j + 1], fx, fy) < tol) {
            m_iHoverIndex = static_cast<int>(j + 1);
            return take(fx, fy);
        }
    }
    m_bHoverValid = 0;
    return false;
}

// The start dot is made once and then moved in place, so its address stays the same. copyOf has an
// effect only on that first call, where the new dot takes over the whole vertex and not just x and
// y.
void CCompoundCurve::SetStartDot(double x, double y, const CDot* copyOf) {
    if (m_pStartDot == nullptr) {
        m_pStartDot = copyOf != nullptr ? new CDot(*copyOf) : new CDot(x, y, 0.0);
    } else {
        m_pStartDot->m_dX = x;
        m_pStartDot->m_dY = y;
    }
}

// Prefers a point on an edge within tol and otherwise falls back to the nearest vertex, however
// far from p it may be. m_bStartReset tells the two apart: 0 for a point on an edge, 1 for a
// vertex.
void CCompoundCurve::PickStartPoint(const CDot* p, double tol) {
    const INT_PTR n = m_aVertices.GetSize();
    if (p == nullptr || n == 0) {
        return;
    }
    if (!OutsideGrownBox(m_box, p, tol)) {
        for (INT_PTR q = 0; q + 1 < n; ++q) {
            double fx = 0.0;
            double fy = 0.0;
            if (NearestOnSegment(p->m_dX, p->m_dY, m_aVertices[q], m_aVertices[q + 1], fx, fy) < tol) {
                SetStartDot(fx, fy, nullptr);
                // The end vertex of the edge: a hit between V[2] and V[3] gives 3, so the new
                // start lies just before V[3].
                m_iStartIndex = static_cast<int>(q + 1);
                m_bStartReset = 0;
                return;
            }
        }
    }
    const INT_PTR nearest = NearestVertex(m_aVertices, p, 99999999.0);
    if (nearest < 0) {
        return;
    }
    SetStartDot(m_aVertices[nearest]->m_dX, m_aVertices[nearest]->m_dY, m_aVertices[nearest]);
    m_iStartIndex = static_cast<int>(nearest);
    m_bStartReset = 1;
}

// Goes to the nearest vertex first and then decides between that corner and the nearest point on
// the two edges meeting there. There is no tolerance, so p may lie anywhere.
void CCompoundCurve::PickStartPointAtCorner(const CDot* p) {
    const INT_PTR n = m_aVertices.GetSize();
    if (p == nullptr || n < 2) {
        return;
    }
    double vertexDistance = 0.0;
    const INT_PTR k = NearestVertex(m_aVertices, p, 1000000.0, &vertexDistance);
    if (k < 0) {
        return;
    }
    const CDot* vertex = m_aVertices[k];
    // The chain is taken as closed, with the last vertex repeating the first. The one before the
    // first is therefore n - 2, and the one after the last is 1.
    const CDot* previous = k > 0 ? m_aVertices[k - 1] : m_aVertices[n - 2];
    const CDot* next = k + 1 < n ? m_aVertices[k + 1] : m_aVertices[1];
    double px = 0.0;
    double py = 0.0;
    double nx = 0.0;
    double ny = 0.0;
    const double d1 = NearestOnSegment(p->m_dX, p->m_dY, vertex, previous, px, py);
    const double d2 = NearestOnSegment(p->m_dX, p->m_dY, vertex, next, nx, ny);
    // The corner is meant when it is the nearest point of both edges. With the corner at (0, 0)
    // and edges along +x and +y, p = (-1, -1) is 1.41 from both edges and from the vertex, so the
    // corner is taken. p = (1, 1) is 1 from both edges but 1.41 from the vertex, and the start
    // goes onto the next edge.
    if (std::fabs(d1 - d2) < 0.001 && std::fabs(d1 - vertexDistance) < 0.001 &&
        std::fabs(d2 - vertexDistance) < 0.001) {
        SetStartDot(vertex->m_dX, vertex->m_dY, vertex);
        m_iStartIndex = static_cast<int>(k);
        m_bStartReset = 1;
    } else if (d2 > d1) {
        SetStartDot(px, py, nullptr);
        // Index k is the end of the previous edge, as k + 1 below is that of the next one, which
        // matches the numbering in PickStartPoint.
        m_iStartIndex = static_cast<int>(k);
        m_bStartReset = 0;
    } else {
        SetStartDot(nx, ny, nullptr);
        m_iStartIndex = static_cast<int>(k + 1);
        m_bStartReset = 0;
    }
}

bool CCompoundCurve::ContainsPoint(double x, double y) const {
    // Fewer than three points enclose no area.
    if (m_pathArea.size() < 3) {
        return false;
    }
    const ClipperLib::IntPoint point(static_cast<ClipperLib::cInt>(x * kCurvePathScale),
                                     static_cast<ClipperLib::cInt>(y * kCurvePathScale));
    // Clipper returns 0 outside, 1 inside and -1 on the boundary, so a point on the boundary
    // counts as contained.
    return ClipperLib::PointInPolygon(point, m_pathArea) != 0;
}

// A closed curve is hit anywhere inside it, and tol plays no part. An open one is hit within tol
// of its chain; that test goes through HoverPick and so also changes the curve's hover state.
bool CCompoundCurve::HitTest(const CDot* p, double tol) {
    if (p == nullptr) {
        return false;
    }
    if (m_bClosed != 0) {
        return ContainsPoint(p->m_dX, p->m_dY);
    }
    CDot scratch;
    return HoverPick(p, tol, &scratch, false);
}

// The area reaches from the origin to (width, height). The comparisons are strict, so a curve that
// touches the border does not fit.
bool CCompoundCurve::FitsInArea(double width, double height) const {
    return m_box.m_dMinX > 0.0 && m_box.m_dMinY > 0.0 && m_box.m_dMaxX < width && m_box.m_dMaxY < height;
}

// Compares boxes, not the chain itself. A box that merely touches the area from outside does not
// overlap it.
bool CCompoundCurve::OverlapsArea(double width, double height) const {
    return m_box.m_dMaxX > 0.0 && m_box.m_dMaxY > 0.0 && m_box.m_dMinX < width && m_box.m_dMinY < height;
}

// Moves the start to the nearest vertex like the fallback of PickStartPoint, but leaves
// m_bStartReset as it was.
void CCompoundCurve::NearestVertexAsStart(const CDot* p) {
    const INT_PTR n = m_aVertices.GetSize();
    if (p == nullptr || n == 0) {
        return;
    }
    const INT_PTR k = NearestVertex(m_aVertices, p, 1000000.0);
    if (k < 0) {
        return;
    }
    SetStartDot(m_aVertices[k]->m_dX, m_aVertices[k]->m_dY, m_aVertices[k]);
    m_iStartIndex = static_cast<int>(k);
}

// Proposes a vertex whose two edges differ in length by more than five times, such as 1 and 6, if
// it is nearer to p than every vertex with a gentle corner. Only m_iStartIndex is set, to -1 when
// no vertex qualifies; the start dot does not move.
void CCompoundCurve::FindStartCorner(const CDot* p) {
    const INT_PTR n = m_aVertices.GetSize();
    if (p == nullptr || n < 2) {
        return;
    }
    // Vertices at gentle corners lower the bar a proposal must beat.
    double best = 1000000.0;
    for (INT_PTR i = 1; i < n; ++i) {
        const CDot* a =
            i >= 2 ? m_aVertices[i - 2] : (m_bClosed != 0 ? m_aVertices[n - 2] : m_aVertices[n - 1]);
        const CDot* b = m_aVertices[i - 1];
        // The limit is 2 * pi / 3, a turn of 120 degrees. A vertex below it sets the bar to its
        // own distance or less, and as the second pass compares strictly, it cannot be proposed
        // there itself.
        if (std::fabs(CornerTurn(a, b, m_aVertices[i])) < 2.0943951023931953) {
            best = std::min(best, Planar(b, p->m_dX, p->m_dY));
        }
    }
    int index = -1;
    for (INT_PTR i = 0; i + 2 < n; ++i) {
        const double e1 = m_aVertices[i + 1]->DistanceXY(m_aVertices[i]);
        const double e2 = m_aVertices[i + 1]->DistanceXY(m_aVertices[i + 2]);
        const double d = Planar(m_aVertices[i + 1], p->m_dX, p->m_dY);
        if ((e1 / e2 > 5.0 || e2 / e1 > 5.0) && d < best) {
            best = d;
            index = static_cast<int>(i + 1);
        }
    }
    m_iStartIndex = index;
}

// Radius of the circle through this dot, b and c. For (0, 0), (2, 0), (0, 2), d is 4, the centre
// is (1, 1) and r is about 1.41.
bool CDot::CircumRadius(const CDot* b, const CDot* c, double& r) const {
    const CDot* a = this;
    const double d =
        a->m_dX * (b->m_dY - c->m_dY) - a->m_dY * (b->m_dX - c->m_dX) + b->m_dX * c->m_dY - c->m_dX * b->m_dY;
    // d is twice the signed area of the triangle. Near zero the three dots lie almost on a line
    // and no circle is defined; r is then left as the caller had it.
    if (std::fabs(d) < 1e-5) {
        return false;
    }
    const double a2 = a->m_dX * a->m_dX + a->m_dY * a->m_dY;
    const double b2 = b->m_dX * b->m_dX + b->m_dY * b->m_dY;
    const double c2 = c->m_dX * c->m_dX + c->m_dY * c->m_dY;
    const double cx =
        -(a2 * (c->m_dY - b->m_dY) + b2 * (a->m_dY - c->m_dY) + c2 * (b->m_dY - a->m_dY)) / (2.0 * d);
    const double cy =
        -(a2 * (b->m_dX - c->m_dX) + b2 * (c->m_dX - a->m_dX) + c2 * (a->m_dX - b->m_dX)) / (2.0 * d);
    r = std::hypot(a->m_dX - cx, a->m_dY - cy);
    return true;
}

// The same radius, computed about the centre of the three points' bounding rectangle so that
// large coordinates lose no precision.
bool CDot::CircumRadiusCentred(const CDot* b, const CDot* c, double& r) const {
    const CDot* a = this;
    // Shifting the dots does not change the radius. At coordinates near 100000 the squares reach
    // 1e10, and their small differences lose digits; measured from the centre the values are no
    // larger than the triangle itself.
    const double ox = (std::min({a->m_dX, b->m_dX, c->m_dX}) + std::max({a->m_dX, b->m_dX, c->m_dX})) / 2.0;
    const double oy = (std::min({a->m_dY, b->m_dY, c->m_dY}) + std::max({a->m_dY, b->m_dY, c->m_dY})) / 2.0;
    const double xa = a->m_dX - ox;
    const double ya = a->m_dY - oy;
    const double xb = b->m_dX - ox;
    const double yb = b->m_dY - oy;
    const double xc = c->m_dX - ox;
    const double yc = c->m_dY - oy;
    const double d = xa * yb + xb * yc + xc * ya - xc * yb - xb * ya - xa * yc;
    if (std::fabs(d) < 1e-6) {
        // Unlike CircumRadius, this also sets r for dots on a line, to a very large radius, so a
        // caller that ignores the result still sees an almost straight run.
        r = 100000000.0;
        return false;
    }
    const double a2 = xa * xa + ya * ya;
    const double b2 = xb * xb + yb * yb;
    const double c2 = xc * xc + yc * yc;
    const double dx = a2 * yb + b2 * yc + c2 * ya - a2 * yc - c2 * yb - b2 * ya;
    const double dy = a2 * xb + b2 * xc + c2 * xa - a2 * xc - c2 * xb - b2 * xa;
    const double cx = dx / d / 2.0;
    const double cy = -dy / d / 2.0;
    r = std::hypot(xa - cx, ya - cy);
    return true;
}
