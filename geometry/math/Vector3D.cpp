/*
 * Does vector arithmetic in space, with lengths, direction tests, angles and transformation by a 4
 * x 4 matrix. Dot and Cross carry the direction tests, and GetMod2 feeds GetLength, on which the
 * unit vectors and GetAngle depend. Transformed computes a new vector and Transform stores it
 * back. Comparisons with zero are exact, with no tolerance.
 */
#include "geometry/math/Vector3D.h"

#include <algorithm>
#include <cmath>

#include "geometry/math/Matrix3D.h"

CVector3D& CVector3D::operator=(const CVector3D& v) {
    m_dX = v.m_dX;
    m_dY = v.m_dY;
    m_dZ = v.m_dZ;
    return *this;
}

bool CVector3D::operator==(const CVector3D& v) const {
    return m_dX == v.m_dX && m_dY == v.m_dY && m_dZ == v.m_dZ;
}

CVector3D CVector3D::operator+(const CVector3D& v) const {
    return CVector3D(m_dX + v.m_dX, m_dY + v.m_dY, m_dZ + v.m_dZ);
}
CVector3D CVector3D::operator-(const CVector3D& v) const {
    return CVector3D(m_dX - v.m_dX, m_dY - v.m_dY, m_dZ - v.m_dZ);
}
CVector3D CVector3D::operator-() const {
    return CVector3D(-m_dX, -m_dY, -m_dZ);
}
CVector3D CVector3D::operator*(const double& k) const {
    return CVector3D(m_dX * k, m_dY * k, m_dZ * k);
}
CVector3D CVector3D::operator/(const double& k) const {
    return CVector3D(m_dX / k, m_dY / k, m_dZ / k);
}

void CVector3D::operator+=(const CVector3D& v) {
    m_dX += v.m_dX;
    m_dY += v.m_dY;
    m_dZ += v.m_dZ;
}

void CVector3D::operator-=(const CVector3D& v) {
    m_dX -= v.m_dX;
    m_dY -= v.m_dY;
    m_dZ -= v.m_dZ;
}

void CVector3D::operator*=(const double& k) {
    m_dX *= k;
    m_dY *= k;
    m_dZ *= k;
}

void CVector3D::operator/=(const double& k) {
    m_dX /= k;
    m_dY /= k;
    m_dZ /= k;
}

double CVector3D::Dot(const CVector3D& v) const {
    return m_dX * v.m_dX + m_dY * v.m_dY + m_dZ * v.m_dZ;
}

CVector3D CVector3D::Cross(const CVector3D& v) const {
    return CVector3D(m_dY * v.m_dZ - m_dZ * v.m_dY, m_dZ * v.m_dX - m_dX * v.m_dZ,
                     m_dX * v.m_dY - m_dY * v.m_dX);
}

double CVector3D::GetLength() const {
    return std::sqrt(GetMod2());
}
double CVector3D::GetMod2() const {
    return m_dX * m_dX + m_dY * m_dY + m_dZ * m_dZ;
}
double CVector3D::GetLengthXY() const {
    return std::sqrt(m_dX * m_dX + m_dY * m_dY);
}
double CVector3D::GetLengthYZ() const {
    return std::sqrt(m_dY * m_dY + m_dZ * m_dZ);
}
double CVector3D::GetLengthZX() const {
    return std::sqrt(m_dZ * m_dZ + m_dX * m_dX);
}

// Dividing a zero vector by its length makes each component NaN, so the caller must rule that out.
CVector3D CVector3D::GetNormal() const {
    return *this / GetLength();
}

void CVector3D::Normalize() {
    const double length = GetLength();
    if (length == 0.0) {
        m_dX = m_dY = m_dZ = 0.0;
        return;
    }
    *this /= length;
}

bool CVector3D::IsZeroVector() const {
    return GetLength() == 0.0;
}
// A difference in z alone does not matter: (1, 0, 5) and (1, 0, 0) count as parallel. A zero
// vector passes this test and IsPerpendicular alike.
bool CVector3D::IsParallel(const CVector3D& v) const {
    return Cross(v).m_dZ == 0.0;
}
bool CVector3D::IsPerpendicular(const CVector3D& v) const {
    return Dot(v) == 0.0;
}

CVector3D CVector3D::Transformed(const CMatrix3D& m) const {
    // The vector is a row on the left of the matrix, so row 3 holds the translation: an identity
    // matrix with e[3][0] = 5 takes x = 2 to 7.
    const auto& e = m.m_dElem;
    const double x = m_dX * e[0][0] + m_dY * e[1][0] + m_dZ * e[2][0] + e[3][0];
    const double y = m_dX * e[0][1] + m_dY * e[1][1] + m_dZ * e[2][1] + e[3][1];
    const double z = m_dX * e[0][2] + m_dY * e[1][2] + m_dZ * e[2][2] + e[3][2];
    // With a last column of 0, 0, 0, 1 this is 1 and the division changes nothing; other columns
    // give a perspective division, which needs w to be nonzero.
    const double w = m_dX * e[0][3] + m_dY * e[1][3] + m_dZ * e[2][3] + e[3][3];
    return CVector3D(x / w, y / w, z / w);
}

// The new vector is complete before the assignment, so no component is computed from an already
// changed one.
void CVector3D::Transform(const CMatrix3D& m) {
    *this = Transformed(m);
}

double CVector3D::GetAngle(CVector3D v) const {
    CVector3D a(*this);
    a.Normalize();
    // v is a by-value copy, so the caller's vector keeps its length.
    v.Normalize();
    // The clamp keeps a rounded product such as 1.0000000000000002 inside the domain of acos.
    return std::acos(std::clamp(a.Dot(v), -1.0, 1.0));
}
