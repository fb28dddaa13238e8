#pragma once
// Two-dimensional vector arithmetic. Angles at this interface are degrees in [0, 360).

class CPoint3D;
class CVector3D;

class CVector2D {
public:
    double m_dX = 0.0;
    double m_dY = 0.0;

    CVector2D() = default;
    CVector2D(double x, double y) : m_dX(x), m_dY(y) {}
    explicit CVector2D(const double* xy) : m_dX(xy[0]), m_dY(xy[1]) {}
    CVector2D(const CVector2D& v) = default;
    virtual ~CVector2D() = default;

    CVector2D& operator=(const CVector2D& v) = default;
    // 1 when both components are exactly equal.
    int operator==(const CVector2D& v) const;

    CVector2D operator+(const CVector2D& v) const;
    CVector2D operator-(const CVector2D& v) const;
    CVector2D operator-() const;
    CVector2D operator*(const double& k) const;
    CVector2D operator/(const double& k) const;
    void operator+=(const CVector2D& v);
    void operator-=(const CVector2D& v);
    void operator*=(const double& k);
    void operator/=(const double& k);
    // Dot product.
    double operator|(const CVector2D& v) const;

    double GetLength() const;
    double GetMod() const { return GetLength(); }
    double GetMod2() const;
    // Components divided by the length, with no test for zero.
    CVector2D GetNormal() const;
    // Unit length in place; a vector of length exactly 0 becomes (0, 0). Returns the result.
    CVector2D Normalize();
    int IsZeroVector() const;
    // The unit vector turned clockwise: (ny, -nx).
    CVector2D GetVerticalVec() const;
    // Sets this vector to (cos, sin) of the angle in degrees.
    void GetVecFromAngle(double degrees);
    // Direction from the positive x axis in degrees, [0, 360); 0 for a vector shorter than 1e-20.
    double GetAngle2X() const;
    // Angle between a and b in radians, 0 to pi.
    static double GetAngle(CVector2D a, CVector2D b);
    static CVector2D FromPoint2D(const CPoint3D& p);
    CVector3D ToVector3D(double z) const;
};
