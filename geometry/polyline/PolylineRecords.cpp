/*
 * Gives the sweep, nesting and offset records their copying, ordering and geometric tests. Events
 * compare by height and then x, while active segments compare by x at the sweep height and, on a
 * tie, by direction, so the two orders must agree on y running downwards. Crossing records compare
 * their two positions along the polyline as ranges, which is what a nesting tree can be built
 * from. Offset points must be updated from both neighbours before bisectors are tested against one
 * another. Crossing records and the sweep state free what their pointer arrays hold.
 */
#include "geometry/polyline/PolylineRecords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Ignores z. Positive when b lies counter-clockwise of a: (1, 0) and (0, 1) give 1.
double CrossZ(const CVector3D& a, const CVector3D& b) {
    return a.m_dX * b.m_dY - a.m_dY * b.m_dX;
}

void CopyCoordinates(CPoint3D& to, const CPoint3D& from) {
    to.m_dX = from.m_dX;
    to.m_dY = from.m_dY;
    to.m_dZ = from.m_dZ;
}

}  // namespace

// ---- CEvt

CPolyline::CEvt::CEvt(const CPoint3D& p, int vertex) : m_nVertex(vertex) {
    CopyCoordinates(*this, p);
}

CPolyline::CEvt::CEvt(const CEvt& other)
    : CPoint3D(), m_nVertex(other.m_nVertex), m_nCode1(other.m_nCode1), m_nCode2(other.m_nCode2) {
    CopyCoordinates(*this, other);
}

CPolyline::CEvt& CPolyline::CEvt::operator=(const CEvt& other) {
    CopyCoordinates(*this, other);
    m_nVertex = other.m_nVertex;
    m_nCode1 = other.m_nCode1;
    m_nCode2 = other.m_nCode2;
    return *this;
}

// Heights are compared exactly, without a tolerance: (0, 10) precedes (5, 10), and both precede
// (-3, 9). Of two events at the same x and y neither precedes nor follows the other.
bool CPolyline::CEvt::Precedes(const CEvt& other) const {
    return m_dY > other.m_dY || (!(m_dY < other.m_dY) && m_dX < other.m_dX);
}

bool CPolyline::CEvt::Follows(const CEvt& other) const {
    return other.m_dY > m_dY || (!(other.m_dY < m_dY) && m_dX > other.m_dX);
}

// ---- CIstPt

CPolyline::CIstPt::CIstPt(const CPoint3D& p, double first, double second)
    : m_dFirst(first), m_dSecond(second) {
    m_pt = p;
}

// The children are not copied because two records holding the same pointers would both delete
// them.
CPolyline::CIstPt::CIstPt(const CIstPt& other)
    : CObject(), m_dFirst(other.m_dFirst), m_dSecond(other.m_dSecond) {
    m_pt = other.m_pt;
}

CPolyline::CIstPt& CPolyline::CIstPt::operator=(const CIstPt& other) {
    m_pt = other.m_pt;
    m_dFirst = other.m_dFirst;
    m_dSecond = other.m_dSecond;
    return *this;
}

CPolyline::CIstPt::~CIstPt() {
    // Deleting a child runs this destructor on its own children, so a whole subtree goes with its
    // root. A child that is to outlive its parent must be taken out of the array first.
    for (INT_PTR i = m_children.GetSize() - 1; i >= 0; --i) {
        delete m_children[i];
    }
    m_children.RemoveAll();
}

bool CPolyline::CIstPt::HasSamePoint(const CIstPt& other) const {
    return m_pt.IsEqual(other.m_pt);
}

// Shared range ends count as nested: 2.5..4.1 lies in 1.2..6.0 and also in 2.5..6.0. Records at
// the same point never nest, whatever their ranges.
bool CPolyline::CIstPt::IsNestedIn(const CIstPt& other) const {
    return !HasSamePoint(other) && m_dFirst >= other.m_dFirst && other.m_dSecond >= m_dSecond;
}

bool CPolyline::CIstPt::Contains(const CIstPt& other) const {
    return !HasSamePoint(other) && other.m_dFirst >= m_dFirst && m_dSecond >= other.m_dSecond;
}

// True for a partial overlap, such as 1.5..4.5 with 3.2..6.1. The comparisons are strict, so
// ranges that share an end do not interleave.
bool CPolyline::CIstPt::Interleaves(const CIstPt& other) const {
    return (m_dFirst < other.m_dFirst && other.m_dFirst < m_dSecond && m_dSecond < other.m_dSecond) ||
           (other.m_dFirst < m_dFirst && m_dFirst < other.m_dSecond && other.m_dSecond < m_dSecond);
}

// ---- CLineInThisClass and CStatus

CLineInThisClass::CLineInThisClass(const CPoint3D& start, const CPoint3D& end) {
    m_ptStart = start;
    m_ptEnd = end;
}

CLineInThisClass::CLineInThisClass(const CLineInThisClass& other) : CObject() {
    m_ptStart = other.m_ptStart;
    m_ptEnd = other.m_ptEnd;
}

CLineInThisClass& CLineInThisClass::operator=(const CLineInThisClass& other) {
    m_ptStart = other.m_ptStart;
    m_ptEnd = other.m_ptEnd;
    return *this;
}

CPolyline::CStatus::CStatus(const CStatus& other) : CLineInThisClass(other), m_nSegment(other.m_nSegment) {}

CPolyline::CStatus::CStatus(const CPoint3D& start, const CPoint3D& end, int segment)
    : CLineInThisClass(start, end), m_nSegment(segment) {}

CPolyline::CStatus& CPolyline::CStatus::operator=(const CStatus& other) {
    CLineInThisClass::operator=(other);
    m_nSegment = other.m_nSegment;
    return *this;
}

double CPolyline::CStatus::XAtHeight(double h) const {
    const CPoint3D& u = m_ptStart;
    const CPoint3D& w = m_ptEnd;
    if (u.m_dY == w.m_dY) {
        return u.m_dX;
    }
    // t runs from 0 at the upper point to 1 at the lower: from (0, 10) to (4, 2), height 6 gives t
    // = 0.5 and x = 2. It is not clamped, so a height outside the segment extrapolates.
    const double t = (u.m_dY - h) / (u.m_dY - w.m_dY);
    return (1.0 - t) * u.m_dX + t * w.m_dX;
}

double CPolyline::CStatus::TurnFrom(const CStatus& other) const {
    return CrossZ(other.m_ptEnd.VectorFrom(other.m_ptStart), m_ptEnd.VectorFrom(m_ptStart));
}

// Uses the x of this segment's upper point as it stands, so the answer fits a segment that starts
// at height h. With a common start and the same direction, both this and IsRightOfAt are false.
bool CPolyline::CStatus::IsLeftOfAt(const CStatus& other, double h) const {
    const double x = other.XAtHeight(h);
    return m_ptStart.m_dX < x || (!(m_ptStart.m_dX > x) && TurnFrom(other) < 0.0);
}

bool CPolyline::CStatus::IsRightOfAt(const CStatus& other, double h) const {
    const double x = other.XAtHeight(h);
    return m_ptStart.m_dX > x || (!(m_ptStart.m_dX < x) && TurnFrom(other) > 0.0);
}

// ---- CBisector

CPolyline::CBisector::CBisector(const CPoint3D& vertex) {
    CopyCoordinates(*this, vertex);
}

CPolyline::CBisector& CPolyline::CBisector::operator=(const CBisector& other) {
    CopyCoordinates(*this, other);
    m_ptOffset = other.m_ptOffset;
    return *this;
}

void CPolyline::CBisector::SetVertex(const CPoint3D& p) {
    CopyCoordinates(*this, p);
}

void CPolyline::CBisector::UpdateOffsetPoint(const CPoint3D& prev, const CPoint3D& next, double d) {
    CVector3D u1 = prev.VectorFrom(*this);
    CVector3D u2 = next.VectorFrom(*this);
    u1.Normalize();
    u2.Normalize();
    CVector3D w = u1 + u2;
    w.Normalize();
    // The sum of the unit vectors points into the corner, which is the right-hand side at a right
    // turn; flipping it there keeps the offset on the left.
    if (CrossZ(u1, u2) > 0.0) {
        w = -w;
    }
    // Rounding can push the dot product just past 1 in magnitude, where acos would give NaN.
    const double theta = std::acos(std::clamp(u1.Dot(u2), -1.0, 1.0));
    const double halfSine = std::sin(theta / 2.0);
    CVector3D offset;
    // On a straight run the two unit vectors cancel and their sum has no usable direction, so the
    // normal of the outgoing edge replaces it.
    if (std::fabs(std::numbers::pi - theta) < 1e-10) {
        offset = GetLeftNormal(u2);
        offset.Normalize();
        offset *= d;
    } else if (halfSine < 1e-12) {
        // A vertex whose edges double back on each other has its miter point at infinity; the
        // point at distance d along the bisector keeps the contour finite.
        offset = w * d;
    } else {
        // At a right angle with d = 1 the half sine is about 0.707, so the point lies about 1.414
        // from the vertex.
        offset = w * (d / halfSine);
    }
    m_ptOffset = *this + offset;
}

bool CPolyline::CBisector::CrossesBisector(const CBisector& other) const {
    const CVector3D dA = m_ptOffset.VectorFrom(*this);
    const CVector3D dB = other.m_ptOffset.VectorFrom(other);
    const double denominator = dA.m_dX * dB.m_dY - dA.m_dY * dB.m_dX;
    // Parallel segments count as not meeting, even when they overlap; so does a record whose
    // offset point equals its vertex.
    if (denominator == 0.0) {
        return false;
    }
    const double s = ((other.m_dX - m_dX) * dB.m_dY - (other.m_dY - m_dY) * dB.m_dX) / denominator;
    // A nonzero denominator means dB is not the zero vector, so when its x is zero its y can be
    // divided by.
    const double t = dB.m_dX != 0.0 ? (m_dX - other.m_dX + s * dA.m_dX) / dB.m_dX
                                    : (m_dY - other.m_dY + s * dA.m_dY) / dB.m_dY;
    return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0;
}

// ---- CStatusSpace

CStatusSpace::~CStatusSpace() {
    for (INT_PTR i = m_active.GetSize() - 1; i >= 0; --i) {
        delete m_active[i];
    }
    m_active.RemoveAll();
    for (INT_PTR i = m_events.GetSize() - 1; i >= 0; --i) {
        delete m_events[i];
    }
    m_events.RemoveAll();
}
