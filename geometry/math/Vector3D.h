#pragma once
// Three-dimensional vector arithmetic of the geometry code (millimetres).
#include "platform/mfc/Mfc.h"

class CMatrix3D;

class CVector3D : public CObject {
public:
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;

    CVector3D() = default;
    CVector3D(const double& x, const double& y, const double& z) : m_dX(x), m_dY(y), m_dZ(z) {}
    explicit CVector3D(const double* xyz) : m_dX(xyz[0]), m_dY(xyz[1]), m_dZ(xyz[2]) {}
    CVector3D(const CVector3D& v) : CObject(), m_dX(v.m_dX), m_dY(v.m_dY), m_dZ(v.m_dZ) {}
    CVector3D& operator=(const CVector3D& v);

    // Exact comparison of the three components.
    bool operator==(const CVector3D& v) const;

    CVector3D operator+(const CVector3D& v) const;
    CVector3D operator-(const CVector3D& v) const;
    CVector3D operator-() const;
    CVector3D operator*(const double& k) const;
    CVector3D operator/(const double& k) const;
    void operator+=(const CVector3D& v);
    void operator-=(const CVector3D& v);
    void operator*=(const double& k);
    void operator/=(const double& k);

    double Dot(const CVector3D& v) const;
    // Right-handed cross product this x v.
    CVector3D Cross(const CVector3D& v) const;

    double GetLength() const;
    double GetMod() const { return GetLength(); }
    double GetMod2() const;
    double GetLengthXY() const;
    double GetLengthYZ() const;
    double GetLengthZX() const;

    // A unit copy; no test for a zero vector.
    CVector3D GetNormal() const;
    // Unit length in place; a vector of length exactly 0 becomes (0, 0, 0).
    void Normalize();
    bool IsZeroVector() const;
    // Planar tests: the z of the cross product, or the dot product, exactly 0.
    bool IsParallel(const CVector3D& v) const;
    bool IsPerpendicular(const CVector3D& v) const;

    // (x, y, z, 1) * m divided by its fourth component, as for points.
    CVector3D Transformed(const CMatrix3D& m) const;
    void Transform(const CMatrix3D& m);

    // The angle to v in radians, 0 to pi.
    double GetAngle(CVector3D v) const;
};
