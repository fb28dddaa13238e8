/*
 * Implements point arithmetic, the speed marks of path points and planar line geometry.
 * Differences between points become vectors, and the distance, angle and intersection tests work
 * on those. Segment tests build on the infinite-line crossing and then check that it lies between
 * the ends. Arithmetic results are new points with default attributes, while the mutating methods
 * keep most of the attributes already there.
 */
#include "geometry/math/Point3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/settings/ArcSlowdown.h"

CPoint3D::CPoint3D(const CPoint3D& p)
    : CObject(),
      m_nUser(p.m_nUser),
      m_dX(p.m_dX),
      m_dY(p.m_dY),
      m_dZ(p.m_dZ),
      m_nRef1(p.m_nRef1),
      m_nRef2(p.m_nRef2) {}

// The speed ratio, turn factor and m_nUser of the target survive, so overwriting a point's
// position this way keeps its speed data.
CPoint3D& CPoint3D::operator=(const CPoint3D& p) {
    m_dX = p.m_dX;
    m_dY = p.m_dY;
    m_dZ = p.m_dZ;
    m_nRef1 = p.m_nRef1;
    m_nRef2 = p.m_nRef2;
    m_bHidden = p.m_bHidden;
    m_dParam = p.m_dParam;
    return *this;
}

// New coordinates invalidate the speed ratio, so it returns to full speed. Move and the
// single-coordinate setters leave it alone.
void CPoint3D::SetXYZ(double x, double y, double z) {
    m_dX = x;
    m_dY = y;
    m_dZ = z;
    m_dSpeedRatio = 1.0;
}

void CPoint3D::SetXY(double x, double y) {
    SetXYZ(x, y, 0.0);
}

void CPoint3D::Move(double dx, double dy, double dz) {
    m_dX += dx;
    m_dY += dy;
    m_dZ += dz;
}

CPoint3D CPoint3D::operator+(const CVector3D& v) const {
    return CPoint3D(m_dX + v.m_dX, m_dY + v.m_dY, m_dZ + v.m_dZ);
}
CPoint3D CPoint3D::operator-(const CVector3D& v) const {
    return CPoint3D(m_dX - v.m_dX, m_dY - v.m_dY, m_dZ - v.m_dZ);
}
void CPoint3D::operator+=(const CVector3D& v) {
    Move(v.m_dX, v.m_dY, v.m_dZ);
}
void CPoint3D::operator-=(const CVector3D& v) {
    Move(-v.m_dX, -v.m_dY, -v.m_dZ);
}
CPoint3D CPoint3D::operator+(const CPoint3D& p) const {
    return CPoint3D(m_dX + p.m_dX, m_dY + p.m_dY, m_dZ + p.m_dZ);
}
CPoint3D CPoint3D::operator*(const double& k) const {
    return CPoint3D(m_dX * k, m_dY * k, m_dZ * k);
}

CVector3D CPoint3D::VectorFrom(const CPoint3D& p) const {
    return CVector3D(m_dX - p.m_dX, m_dY - p.m_dY, m_dZ - p.m_dZ);
}

double CPoint3D::DistanceTo(const CPoint3D& p) const {
    return VectorFrom(p).GetLength();
}

bool CPoint3D::IsEqual(const CPoint3D& p) const {
    return m_dX == p.m_dX && m_dY == p.m_dY && m_dZ == p.m_dZ;
}

// The limit is on the squared length, so it means a distance of 1e-8.
bool CPoint3D::IsCoincident(const CPoint3D& p) const {
    return VectorFrom(p).GetMod2() <= 1e-16;
}

bool CPoint3D::IsInRect(double x1, double y1, double x2, double y2) const {
    return m_dX >= std::min(x1, x2) && m_dX <= std::max(x1, x2) && m_dY >= std::min(y1, y2) &&
           m_dY <= std::max(y1, y2);
}

// True inside or on the sphere that has a and b as ends of a diameter, so a point equal to a or b
// counts. With a = (0, 0) and b = (4, 0), (1, 1) gives -3 + 1 = -2 and passes; (1, 2) gives -3 + 4
// = 1 and does not.
bool CPoint3D::IsBetween(const CPoint3D& a, const CPoint3D& b) const {
    return VectorFrom(a).Dot(VectorFrom(b)) <= 0.0;
}

CPoint3D CPoint3D::Transformed(const CMatrix3D& m) const {
    // The same homogeneous product as for a vector, translation row included.
    const CVector3D v = CVector3D(m_dX, m_dY, m_dZ).Transformed(m);
    return CPoint3D(v.m_dX, v.m_dY, v.m_dZ);
}

void CPoint3D::Transform(const CMatrix3D& m) {
    *this = Transformed(m);
}

// A turn of 90 degrees has chord 1.414 and factor 0.707; a full reversal gives 0.5. At 60 degrees
// or less the previous factor stays, it is not reset.
void CPoint3D::SetTurnFactor(double turnDegrees) {
    const double chord = 2.0 * std::sin(DegToRad(turnDegrees) / 2.0);
    if (chord > 1.0) {
        m_dTurnFactor = 1.0 / chord;
    }
}

namespace {

// "At most hi and at least lo", in that order.
double Limit(double value, double hi, double lo) {
    // If the limits are crossed, lo wins: Limit(0.4, 0.3, 0.6) is 0.6.
    return std::max(std::min(value, hi), lo);
}

// A band speed as a fraction of the reference speed; out of (0, 1] counts as full speed.
double SpeedFraction(double speed, double vRef) {
    const double t = speed / vRef;
    // The negated test also catches NaN, which 0 / 0 would give.
    return (t > 1.0 || !(t > 0.0)) ? 1.0 : t;
}

}  // namespace

void CPoint3D::SetSpeedRatioByRadius(double r, double rMax, double rMin, double kMin, double vRef,
                                     double factor) {
    // Arguments outside their ranges are replaced by defaults here instead of being rejected.
    const double F = (factor > 1.0 || factor <= 0.0) ? 1.0 : factor;
    const double B = (rMax <= 0.0 || rMax > 10000000.0) ? 500.0 : rMax;
    const double C = (rMin <= 0.0 || rMin > 1000.0) ? 5.0 : rMin;
    const double K = (kMin < 0.0 || kMin > 1000.0) ? 0.1 : kMin;

    m_dSpeedRatio = 1.0;
    // Straight runs, given as radius 0, and wide arcs keep the full speed set above.
    if (r == 0.0 || r >= B) {
        return;
    }
    if (r < C) {
        m_dSpeedRatio = K * F;
        return;
    }

    const ArcSlowdownBands bands = ReadArcSlowdownBands();
    const double R1 = bands.m_dR14Acc;
    const double R2 = bands.m_dR24Acc;
    const double R3 = bands.m_dR34Acc;
    const double k1 = SpeedFraction(bands.m_dA114Acc, vRef) * F;
    const double k2 = SpeedFraction(bands.m_dA124Acc, vRef) * F;
    const double k3 = SpeedFraction(bands.m_dA134Acc, vRef) * F;

    // Each band interpolates linearly between the ratios at its two radii, so neighbouring bands
    // meet at R1 and R2. With rMax 500, R1 100 and k1 0.5, r = 300 gives 0.5 + 0.5 * 200 / 400 =
    // 0.75. A band whose radii are not positive and descending is passed over.
    if (r >= R1 && R1 > 0.0 && rMax > R1) {
        m_dSpeedRatio = Limit(k1 + (1.0 - k1) * (r - R1) / (rMax - R1), 1.0, k1);
    } else if (r >= R2 && R2 > 0.0 && R1 > R2) {
        m_dSpeedRatio = Limit(k2 + (k1 - k2) * (r - R2) / (R1 - R2), 1.0, k2);
    } else if (r > R3 && R3 > 0.0 && R2 > R3) {
        m_dSpeedRatio = Limit(k3 + (k2 - k3) * (r - R3) / (R2 - R3), k2, k3);
    } else if (r > C && R3 > C) {
        // The slope and the lower limit use K without the overall factor.
        m_dSpeedRatio = Limit(K * F + (k3 - K) * (r - C) / (R3 - C), k3, K);
    } else {
        // Used when no band applies. With F 1, K 0.1, rMin 5 and B 500, r = 252.5 lies halfway and
        // gives 0.1 + 0.9 * 0.5 = 0.55.
        m_dSpeedRatio = Limit((K + (1.0 - K * F) * (r - rMin) / (B - rMin)) * F, 1.0, K * F);
    }
}

double GetVectorAngle(CVector3D a, CVector3D b) {
    a.Normalize();
    b.Normalize();
    // Limited to [-1, 1] so that rounding on (nearly) parallel vectors cannot give NaN.
    return std::acos(std::clamp(a.Dot(b), -1.0, 1.0));
}

// With 0 decimals 2.5 becomes 3, but -2.5 becomes -2.
double RoundTo(const double& value, const int& decimals) {
    const double scale = std::pow(10.0, decimals);
    const double half = 0.5 * std::pow(10.0, -decimals);
    // Truncation in double precision: the same as an integer cast wherever one fits, and no
    // overflow for large values.
    return std::trunc((value + half) * scale) / scale;
}

namespace {

double CrossZ(const CVector3D& a, const CVector3D& b) {
    return a.m_dX * b.m_dY - a.m_dY * b.m_dX;
}

}  // namespace

int LineIntersection(CPoint3D* out, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                     const CPoint3D& p4) {
    const CVector3D u = p2.VectorFrom(p1);
    const CVector3D v = p4.VectorFrom(p3);
    // Parallel lines are told by an exact zero. They are the same line if p2 - p4 also runs along
    // u; out is left untouched in both cases.
    if (CrossZ(u, v) == 0.0) {
        const CVector3D w = p2.VectorFrom(p4);
        return CrossZ(w, u) == 0.0 ? 1 : 0;
    }
    // Solves p1 + t * u = p3 + s * v for t by crossing both sides with v. For (0, 0)-(4, 0) and
    // (1, -1)-(1, 1), t = 2 / 8 = 0.25 and the crossing is (1, 0).
    const double t =
        ((p3.m_dX - p1.m_dX) * v.m_dY - (p3.m_dY - p1.m_dY) * v.m_dX) / (u.m_dX * v.m_dY - u.m_dY * v.m_dX);
    if (out != nullptr) {
        *out = p1 + u * t;
    }
    return 2;
}

int SegmentIntersection(CPoint3D* out, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                        const CPoint3D& p4) {
    CPoint3D crossing;
    const int code = LineIntersection(&crossing, p1, p2, p3, p4);
    if (code == 0) {
        return 0;
    }
    if (code == 1) {
        return 1;
    }
    // Filled before the range check, so out may hold a crossing of the extended lines even when
    // the result is 0.
    if (out != nullptr) {
        *out = crossing;
    }
    // The crossing lies on a segment when the vectors from it to both ends point opposite ways, or
    // one is zero because it falls on an end.
    return (p1.VectorFrom(crossing).Dot(p2.VectorFrom(crossing)) <= 0.0 &&
            p3.VectorFrom(crossing).Dot(p4.VectorFrom(crossing)) <= 0.0)
               ? 1
               : 0;
}

int SegmentsIntersect(const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3, const CPoint3D& p4) {
    return SegmentIntersection(nullptr, p1, p2, p3, p4);
}

CVector3D GetLeftNormal(const CPoint3D& p1, const CPoint3D& p2) {
    return GetLeftNormal(p2.VectorFrom(p1));
}

CVector3D GetLeftNormal(CVector3D d) {
    // Setting y to 1 makes the dot product with d zero; a vertical d would divide by zero and
    // takes the x axis instead. The sign is settled below: (0, 3) starts with (1, 0) and is
    // flipped to (-1, 0).
    CVector3D n = d.m_dX != 0.0 ? CVector3D(-d.m_dY / d.m_dX, 1.0, 0.0) : CVector3D(1.0, 0.0, 0.0);
    if (n.Cross(d).m_dZ > 0.0) {
        n = -n;
    }
    return n;
}

double PointSegmentDistance2(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b) {
    // A segment of no length would make t 0 / 0.
    if (a.IsEqual(b)) {
        return p.VectorFrom(a).GetMod2();
    }
    const CVector3D ab = b.VectorFrom(a);
    // t is the foot of the perpendicular as a fraction of ab. For p = (3, 4), a = (0, 0), b = (2,
    // 0) it is 6 / 4 = 1.5, past b, so the result is 1 + 16 = 17, a squared distance.
    const double t = p.VectorFrom(a).Dot(ab) / ab.GetMod2();
    if (t < 0.0) {
        return p.VectorFrom(a).GetMod2();
    }
    if (t > 1.0) {
        return p.VectorFrom(b).GetMod2();
    }
    return p.VectorFrom(a + ab * t).GetMod2();
}

double RadToDeg(double x) {
    return x * 180.0 / std::numbers::pi;
}
double DegToRad(double x) {
    return x * std::numbers::pi / 180.0;
}
