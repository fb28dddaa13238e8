/*
 * Fills, compares and transforms an axis-aligned box held as six plain bounds. The comparisons and
 * transforms read the bounds directly and rely on min <= max, which the caller must ensure because
 * nothing here reorders them. Containment between boxes looks at z, while the apart, overlap,
 * sameness and point tests work in x-y alone. The transforms overwrite the box in place, so
 * successive calls accumulate.
 */
#include "geometry/math/Box3D.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSameTolerance = 0.001;
}

// Leaves a zero-size box at the origin rather than an empty marker, so ContainsXY(0, 0) still
// holds afterwards.
void CBox3D::Clear() {
    Set(0, 0, 0, 0, 0, 0);
}

void CBox3D::Set(double minX, double maxX, double minY, double maxY, double minZ, double maxZ) {
    m_dMinX = minX;
    m_dMaxX = maxX;
    m_dMinY = minY;
    m_dMaxY = maxY;
    m_dMinZ = minZ;
    m_dMaxZ = maxZ;
    m_nState = 0;
}

void CBox3D::CopyFrom(const CBox3D& b) {
    m_dMinX = b.m_dMinX;
    m_dMaxX = b.m_dMaxX;
    m_dMinY = b.m_dMinY;
    m_dMaxY = b.m_dMaxY;
    m_dMinZ = b.m_dMinZ;
    m_dMaxZ = b.m_dMaxZ;
}

CPoint3D CBox3D::GetCenterPoint() const {
    return CPoint3D((m_dMinX + m_dMaxX) / 2.0, (m_dMinY + m_dMaxY) / 2.0, (m_dMinZ + m_dMaxZ) / 2.0);
}

CDot CBox3D::GetCenter() const {
    return CDot((m_dMinX + m_dMaxX) / 2.0, (m_dMinY + m_dMaxY) / 2.0, (m_dMinZ + m_dMaxZ) / 2.0);
}

bool CBox3D::IsInside(const CBox3D& b) const {
    return m_dMinX > b.m_dMinX && m_dMaxX < b.m_dMaxX && m_dMinY > b.m_dMinY && m_dMaxY < b.m_dMaxY &&
           m_dMinZ >= b.m_dMinZ && m_dMaxZ <= b.m_dMaxZ;
}

bool CBox3D::IsWithin(const CBox3D& b) const {
    return m_dMinX >= b.m_dMinX && m_dMaxX <= b.m_dMaxX && m_dMinY >= b.m_dMinY && m_dMaxY <= b.m_dMaxY &&
           m_dMinZ >= b.m_dMinZ && m_dMaxZ <= b.m_dMaxZ;
}

// Not the opposite of Overlaps: for x ranges 0..10 and 10..20 with a shared y range, both return
// true.
bool CBox3D::IsApart(const CBox3D& b) const {
    return b.m_dMinX >= m_dMaxX || m_dMinX >= b.m_dMaxX || b.m_dMinY >= m_dMaxY || m_dMinY >= b.m_dMaxY;
}

bool CBox3D::IsApartOrAround(const CBox3D& b) const {
    const bool around =
        b.m_dMinX >= m_dMinX && b.m_dMaxX <= m_dMaxX && b.m_dMinY >= m_dMinY && b.m_dMaxY <= m_dMaxY;
    return IsApart(b) || around;
}

bool CBox3D::Overlaps(const CBox3D& b) const {
    return !(b.m_dMinX > m_dMaxX || m_dMinX > b.m_dMaxX || b.m_dMinY > m_dMaxY || m_dMinY > b.m_dMaxY);
}

bool CBox3D::IsSameAs(const CBox3D& b) const {
    return std::fabs(m_dMinX - b.m_dMinX) < kSameTolerance &&
           std::fabs(m_dMaxX - b.m_dMaxX) < kSameTolerance &&
           std::fabs(m_dMinY - b.m_dMinY) < kSameTolerance && std::fabs(m_dMaxY - b.m_dMaxY) < kSameTolerance;
}

bool CBox3D::IsSameSize(const CBox3D& b) const {
    return std::fabs(GetWidth() - b.GetWidth()) < kSameTolerance &&
           std::fabs(GetHeight() - b.GetHeight()) < kSameTolerance;
}

// Points on the edges count as inside.
bool CBox3D::ContainsXY(double x, double y) const {
    return m_dMinX <= x && x <= m_dMaxX && m_dMinY <= y && y <= m_dMaxY;
}

bool CBox3D::Contains(CPoint3D p) const {
    return ContainsXY(p.m_dX, p.m_dY);
}

void CBox3D::Offset(double dx, double dy, double dz) {
    m_dMinX += dx;
    m_dMaxX += dx;
    m_dMinY += dy;
    m_dMaxY += dy;
    m_dMinZ += dz;
    m_dMaxZ += dz;
}

// With ratio 0.5, a range of 10..20 gets a margin of 2.5 on each side and becomes 7.5..22.5. A
// range of zero width stays as it is.
void CBox3D::Inflate(double ratio) {
    const double gx = (m_dMaxX - m_dMinX) * ratio / 2.0;
    const double gy = (m_dMaxY - m_dMinY) * ratio / 2.0;
    const double gz = (m_dMaxZ - m_dMinZ) * ratio / 2.0;
    m_dMinX -= gx;
    m_dMaxX += gx;
    m_dMinY -= gy;
    m_dMaxY += gy;
    m_dMinZ -= gz;
    m_dMaxZ += gz;
}

// Keeps min <= max only for a factor of zero or more; a negative one swaps the sides. With centre
// 10 and factor 2, a bound of 12 moves to 14.
void CBox3D::ScaleAbout(CPoint3D centre, double factor) {
    m_dMinX = (1.0 - factor) * centre.m_dX + factor * m_dMinX;
    m_dMaxX = (1.0 - factor) * centre.m_dX + factor * m_dMaxX;
    m_dMinY = (1.0 - factor) * centre.m_dY + factor * m_dMinY;
    m_dMaxY = (1.0 - factor) * centre.m_dY + factor * m_dMaxY;
}

// Turning back does not restore the box: a square of side 2 turned by 45 degrees becomes about
// 2.83 wide, and turning it by -45 makes it 4.
void CBox3D::RotateAbout(double angleDegrees, CPoint3D centre) {
    // Corners are taken relative to the centre, so the matrix can turn about the origin. The fifth
    // point repeats the first and leaves the extents unchanged.
    const CPoint3D outline[5] = {
        CPoint3D(m_dMinX - centre.m_dX, m_dMinY - centre.m_dY, 0.0),
        CPoint3D(m_dMaxX - centre.m_dX, m_dMinY - centre.m_dY, 0.0),
        CPoint3D(m_dMaxX - centre.m_dX, m_dMaxY - centre.m_dY, 0.0),
        CPoint3D(m_dMinX - centre.m_dX, m_dMaxY - centre.m_dY, 0.0),
        CPoint3D(m_dMinX - centre.m_dX, m_dMinY - centre.m_dY, 0.0),
    };
    const CMatrix3D turn = MakeRotationMatrix(DegToRad(angleDegrees), 3);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 5; ++i) {
        const CPoint3D p = outline[i].Transformed(turn);
        // The first corner seeds the extents; starting from the zeros would always pull the centre
        // into the box.
        minX = i == 0 ? p.m_dX : std::min(minX, p.m_dX);
        maxX = i == 0 ? p.m_dX : std::max(maxX, p.m_dX);
        minY = i == 0 ? p.m_dY : std::min(minY, p.m_dY);
        maxY = i == 0 ? p.m_dY : std::max(maxY, p.m_dY);
    }
    m_dMinX = minX + centre.m_dX;
    m_dMaxX = maxX + centre.m_dX;
    m_dMinY = minY + centre.m_dY;
    m_dMaxY = maxY + centre.m_dY;
}
