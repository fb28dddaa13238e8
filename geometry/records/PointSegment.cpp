/*
 * Implements the ownership and unit handling of a motion block, plus axis lookup for arc planes. A
 * block owns its end point and its arc record, which in turn owns the centre, so deleting the
 * block frees all three. The arc record can exist while the block is a straight move; the arc flag
 * alone decides whether arc data is copied or converted.
 */
#include "geometry/records/PointSegment.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

PointSegmentArc::~PointSegmentArc() {
    delete m_pCenter;
}

// The arc flag stays false: the block is a straight move although GetCenterPoint already returns a
// point.
PointSegment::PointSegment(const CPoint3D& point, int number)
    : m_pArc(new PointSegmentArc),
      m_pEndPoint(new CPoint3D(point.m_dX, point.m_dY, point.m_dZ)),
      m_dEndX(point.m_dX),
      m_dEndY(point.m_dY),
      m_nNumber(number) {
    m_pArc->m_pCenter = new CPoint3D();
}

// The saved x and y start at 0 in the copy, so SaveEndPoint must run on it before RestoreEndPoint.
PointSegment::PointSegment(const PointSegment& other)
    : m_nTag(other.m_nTag),
      m_dFeed(other.m_dFeed),
      m_dDwellSeconds(other.m_dDwellSeconds),
      m_bMetric(other.m_bMetric),
      m_bZOnly(other.m_bZOnly),
      m_bRapid(other.m_bRapid),
      m_bAbsolute(other.m_bAbsolute) {
    if (other.m_pEndPoint != nullptr) {
        m_pEndPoint = new CPoint3D(other.m_pEndPoint->m_dX, other.m_pEndPoint->m_dY, other.m_pEndPoint->m_dZ);
    }
    // Made even when the source has no arc record, so a copy has a centre to return.
    m_pArc = new PointSegmentArc;
    m_pArc->m_pCenter = new CPoint3D();
    if (other.m_bArc) {
        if (const CPoint3D* centre = other.GetCenterPoint()) {
            m_pArc->m_pCenter->SetXYZ(centre->m_dX, centre->m_dY, centre->m_dZ);
        }
        if (other.m_pArc != nullptr) {
            m_pArc->m_dRadius = other.m_pArc->m_dRadius;
            m_pArc->m_bClockwise = other.m_pArc->m_bClockwise;
        }
        m_nPlane = other.m_nPlane;
        m_bArc = true;
    }
}

PointSegment::~PointSegment() {
    delete m_pArc;
    delete m_pEndPoint;
}

// Creates the record without a centre, so a radius or direction set first reads back as 0 or false
// until SetCenterPoint supplies one.
PointSegmentArc& PointSegment::EnsureArc() {
    if (m_pArc == nullptr) {
        m_pArc = new PointSegmentArc;
    }
    return *m_pArc;
}

CPoint3D* PointSegment::GetCenterPoint() const {
    return m_pArc != nullptr ? m_pArc->m_pCenter : nullptr;
}

void PointSegment::SetCenterPoint(const CPoint3D& point) {
    PointSegmentArc& arc = EnsureArc();
    // Copied before the old centre is deleted, because point may refer to that very centre.
    auto* centre = new CPoint3D(point.m_dX, point.m_dY, point.m_dZ);
    delete arc.m_pCenter;
    arc.m_pCenter = centre;
    m_bArc = true;
}

double PointSegment::GetRadius() const {
    return m_pArc != nullptr && m_pArc->m_pCenter != nullptr ? m_pArc->m_dRadius : 0.0;
}

void PointSegment::SetRadius(double radius) {
    EnsureArc().m_dRadius = radius;
}

bool PointSegment::IsClockwise() const {
    return m_pArc != nullptr && m_pArc->m_pCenter != nullptr && m_pArc->m_bClockwise;
}

void PointSegment::SetClockwise(bool clockwise) {
    EnsureArc().m_bClockwise = clockwise;
}

void PointSegment::ToMillimetre() {
    if (m_bMetric) {
        return;
    }
    // Setting the flag makes a second call return early; 2 inches become 50.8 once and are not
    // scaled again.
    m_bMetric = true;
    if (m_pEndPoint != nullptr) {
        m_pEndPoint->SetXYZ(m_pEndPoint->m_dX * kMillimetresPerInch, m_pEndPoint->m_dY * kMillimetresPerInch,
                            m_pEndPoint->m_dZ * kMillimetresPerInch);
    }
    if (m_bArc && m_pArc != nullptr) {
        if (CPoint3D* centre = m_pArc->m_pCenter) {
            centre->SetXYZ(centre->m_dX * kMillimetresPerInch, centre->m_dY * kMillimetresPerInch,
                           centre->m_dZ * kMillimetresPerInch);
        }
        m_pArc->m_dRadius *= kMillimetresPerInch;
    }
}

// The axes keep the cyclic order X, Y, Z, X, so plane 1 runs from Z to X with Y as normal. Any
// value other than 1 or 2 counts as XY.
GCodePlaneAxes GCodePlaneAxesOf(int plane) {
    switch (plane) {
        case 1:
            return {2, 0, 1};
        case 2:
            return {1, 2, 0};
        default:
            return {0, 1, 2};
    }
}

double GCodeAxisValue(const CPoint3D& point, int axis) {
    return axis == 0 ? point.m_dX : axis == 1 ? point.m_dY : point.m_dZ;
}

// The parentheses make the chosen coordinate the target; without them the assignment would belong
// to the z branch alone. Any axis other than 0 or 1 means z.
void SetGCodeAxisValue(CPoint3D& point, int axis, double value) {
    (axis == 0 ? point.m_dX : axis == 1 ? point.m_dY : point.m_dZ) = value;
}
