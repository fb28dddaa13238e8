/*
 * Does plane vector arithmetic on two doubles, with lengths, unit vectors and angles on top.
 * GetMod2 feeds GetLength, which the unit vectors, the zero test and the angles rest on. The
 * binary operators return new vectors, while the compound assignments, Normalize and
 * GetVecFromAngle change the object itself.
 */
#include "geometry/math/Vector2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/math/Point3D.h"
#include "geometry/math/Vector3D.h"

int CVector2D::operator==(const CVector2D& v) const {
    return (m_dX == v.m_dX && m_dY == v.m_dY) ? 1 : 0;
}

CVector2D CVector2D::operator+(const CVector2D& v) const {
    return CVector2D(m_dX + v.m_dX, m_dY + v.m_dY);
}
CVector2D CVector2D::operator-(const CVector2D& v) const {
    return CVector2D(m_dX - v.m_dX, m_dY - v.m_dY);
}
CVector2D CVector2D::operator-() const {
    return CVector2D(-m_dX, -m_dY);
}
CVector2D CVector2D::operator*(const double& k) const {
    return CVector2D(m_dX * k, m_dY * k);
}
CVector2D CVector2D::operator/(const double& k) const {
    return CVector2D(m_dX / k, m_dY / k);
}

void CVector2D::operator+=(const CVector2D& v) {
    m_dX += v.m_dX;
    m_dY += v.m_dY;
}

void CVector2D::operator-=(const CVector2D& v) {
    m_dX -= v.m_dX;
    m_dY -= v.m_dY;
}

void CVector2D::operator*=(const double& k) {
    m_dX *= k;
    m_dY *= k;
}

void CVector2D::operator/=(const double& k) {
    m_dX /= k;
    m_dY /= k;
}

double CVector2D::operator|(const CVector2D& v) const {
    return m_dX * v.m_dX + m_dY * v.m_dY;
}

double CVector2D::GetLength() const {
    return std::sqrt(GetMod2());
}
double CVector2D::GetMod2() const {
    return m_dX * m_dX + m_dY * m_dY;
}

// A zero vector gives 0 / 0, so both components come out NaN; Normalize handles that case.
CVector2D CVector2D::GetNormal() const {
    const double length = GetLength();
    return CVector2D(m_dX / length, m_dY / length);
}

CVector2D CVector2D::Normalize() {
    // operator/= takes its divisor by reference; this local stays fixed while the components
    // change.
    const double length = GetLength();
    if (length == 0.0) {
        m_dX = m_dY = 0.0;
    } else {
        *this /= length;
    }
    return *this;
}

// Components near 1e-200 square to 0, so such a vector counts as zero too.
int CVector2D::IsZeroVector() const {
    return GetLength() == 0.0 ? 1 : 0;
}

CVector2D CVector2D::GetVerticalVec() const {
    CVector2D unit(*this);
    unit.Normalize();
    return CVector2D(unit.m_dY, -unit.m_dX);
}

void CVector2D::GetVecFromAngle(double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    m_dX = std::cos(radians);
    m_dY = std::sin(radians);
}

double CVector2D::GetAngle2X() const {
    const double length = GetLength();
    if (length < 1e-20) {
        return 0.0;
    }
    const double c = m_dX / length;
    if (c >= 1.0) {
        return 0.0;
    }
    if (c <= -1.0) {
        return 180.0;
    }
    // acos covers only 0 to pi, so a negative y takes the rest of the circle: (0, -1) has c = 0
    // and gives 360 - 90 = 270.
    const double angle = m_dY >= 0.0 ? std::acos(c) : 2.0 * std::numbers::pi - std::acos(c);
    return angle * 180.0 / std::numbers::pi;
}

double CVector2D::GetAngle(CVector2D a, CVector2D b) {
    a.Normalize();
    b.Normalize();
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN. A
    // zero vector gives 0 here and so pi / 2.
    return std::acos(std::clamp(a | b, -1.0, 1.0));
}

CVector2D CVector2D::FromPoint2D(const CPoint3D& p) {
    return CVector2D(p.m_dX, p.m_dY);
}

CVector3D CVector2D::ToVector3D(double z) const {
    return CVector3D(m_dX, m_dY, z);
}
