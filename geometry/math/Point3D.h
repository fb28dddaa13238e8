#pragma once
// The point of polylines, tool paths and most positions (millimetres), and the free
// routines on points and vectors.
#include <cstddef>

#include "geometry/math/Matrix3D.h"
#include "geometry/math/Vector2D.h"
#include "geometry/math/Vector3D.h"
#include "platform/mfc/Mfc.h"

class CPoint3D : public CObject {
public:
    int m_nUser = 0;  // carried by the copy constructor, not by the assignment
    double m_dTurnFactor = 0.0;
    // Fraction of the programmed speed at which the machine passes this point.
    double m_dSpeedRatio = 1.0;
    bool m_bFlag = false;  // cleared by every constructor, never copied
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;
    double m_dParam = 0.0;  // carried by the assignment
    bool m_bHidden = false;
    bool m_bStippled = false;
    int m_nRef1 = -1;
    int m_nRef2 = -1;
    // The second mark of a machine block's end point beside the corner mark m_nUser: 1 on the
    // vertices that end an ordinary corner or a smooth run. Not copied.
    int m_nVertexMark = 0;

    CPoint3D() = default;
    CPoint3D(const double& x, const double& y, const double& z) : m_dX(x), m_dY(y), m_dZ(z) {}

    // Vertices come from blocks of many, as dots do (Dot.cpp): a traced picture or an imported
    // drawing makes and frees thousands of them at a time. Blocks wholly free are given back with
    // the dots' (ReleaseFreeDotBlocks).
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);
    // Copies x, y, z, both reference indices and m_nUser; everything else takes its default.
    CPoint3D(const CPoint3D& p);
    // Copies x, y, z, both reference indices, m_bHidden and m_dParam; nothing else changes.
    CPoint3D& operator=(const CPoint3D& p);

    void SetXYZ(double x, double y, double z);
    void SetXY(double x, double y);  // z becomes 0
    void SetX(double x) { m_dX = x; }
    void SetY(double y) { m_dY = y; }
    void SetZ(double z) { m_dZ = z; }
    void Move(double dx, double dy, double dz);

    CPoint3D operator+(const CVector3D& v) const;
    CPoint3D operator-(const CVector3D& v) const;
    void operator+=(const CVector3D& v);
    void operator-=(const CVector3D& v);
    CPoint3D operator+(const CPoint3D& p) const;
    CPoint3D operator*(const double& k) const;

    CVector3D VectorFrom(const CPoint3D& p) const;  // this - p
    double DistanceTo(const CPoint3D& p) const;
    bool IsEqual(const CPoint3D& p) const;  // exact, all three coordinates
    bool IsNotEqual(const CPoint3D& p) const { return !IsEqual(p); }
    // Squared three-dimensional distance at most 1e-16.
    bool IsCoincident(const CPoint3D& p) const;
    // x and y within the two ranges, bounds included, whatever order they are given in.
    bool IsInRect(double x1, double y1, double x2, double y2) const;
    // The angle at this point towards a and b is at least a right angle.
    bool IsBetween(const CPoint3D& a, const CPoint3D& b) const;

    CPoint3D Transformed(const CMatrix3D& m) const;
    // Assigns Transformed(m): the reference indices become -1, m_bHidden false, m_dParam 0.
    void Transform(const CMatrix3D& m);

    // Corner slow-down for a turn of the given angle (degrees) between the incoming and the
    // outgoing direction: turns of more than 60 degrees set m_dTurnFactor to 1 / (2 sin(t/2)).
    void SetTurnFactor(double turnDegrees);
    // Speed ratio from the local path radius r (0 for collinear neighbours); reads the three
    // radius bands of the machine's arc slow-down at the time of the call (ArcSlowdown.h).
    void SetSpeedRatioByRadius(double r, double rMax, double rMin, double kMin, double vRef, double factor);
};

// Free routines. Angles in radians unless named otherwise.

// Arc cosine of the dot product of the two normalised vectors.
double GetVectorAngle(CVector3D a, CVector3D b);
// Rounds half up to the given number of decimals (a negative value is moved up by half a unit
// of the last place before truncation towards zero).
double RoundTo(const double& value, const int& decimals);
// The infinite lines p1p2 and p3p4 in the x-y plane: 0 parallel, 1 the same line, 2 crossing
// (out, when given, receives the crossing; its z follows the first line).
int LineIntersection(CPoint3D* out, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                     const CPoint3D& p4);
// 1 when the segments meet, ends included; collinear segments count as meeting whether or not
// they overlap. out receives the line crossing when there is one.
int SegmentIntersection(CPoint3D* out, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                        const CPoint3D& p4);
int SegmentsIntersect(const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3, const CPoint3D& p4);
// A vector perpendicular to the direction on its left (counter-clockwise) side; not unit length.
CVector3D GetLeftNormal(const CPoint3D& p1, const CPoint3D& p2);
CVector3D GetLeftNormal(CVector3D d);
double PointSegmentDistance2(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b);
double RadToDeg(double x);
double DegToRad(double x);
