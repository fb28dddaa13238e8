#pragma once
// The axis-aligned extents box of the curve entities. A plain value; min <= max is not
// enforced (an entity's owner fills it).
#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"

class CBox3D {
public:
    double m_dMinX = 0.0;
    double m_dMaxX = 0.0;
    double m_dMinY = 0.0;
    double m_dMaxY = 0.0;
    double m_dMinZ = 0.0;
    double m_dMaxZ = 0.0;
    int m_nState = 0;  // reset by Clear and Set; read by nothing here

    void Clear();
    void Set(double minX, double maxX, double minY, double maxY, double minZ, double maxZ);
    // Copies the six bounds; m_nState stays.
    void CopyFrom(const CBox3D& b);

    double GetWidth() const { return m_dMaxX - m_dMinX; }
    double GetHeight() const { return m_dMaxY - m_dMinY; }
    CPoint3D GetCenterPoint() const;
    CDot GetCenter() const;

    // Strictly inside b in x and y, within b in z.
    bool IsInside(const CBox3D& b) const;
    // Within b on all three axes; bounds may touch.
    bool IsWithin(const CBox3D& b) const;
    // No overlap in x-y; boxes that only touch count as apart.
    bool IsApart(const CBox3D& b) const;
    // Apart, or b lies within this box in x-y.
    bool IsApartOrAround(const CBox3D& b) const;
    // Overlap in x-y; boxes that only touch overlap.
    bool Overlaps(const CBox3D& b) const;
    // Each x-y bound (or width and height) differs by less than 0.001.
    bool IsSameAs(const CBox3D& b) const;
    bool IsSameSize(const CBox3D& b) const;
    bool ContainsXY(double x, double y) const;
    bool Contains(CPoint3D p) const;

    void Offset(double dx, double dy, double dz);
    // Each range grows by the factor 1 + ratio about its middle.
    void Inflate(double ratio);
    // x and y about the centre; z unchanged.
    void ScaleAbout(CPoint3D centre, double factor);
    // Becomes the x-y extents of its own outline turned about the centre (counter-clockwise
    // for a positive angle); larger than the box for angles other than multiples of 90.
    void RotateAbout(double angleDegrees, CPoint3D centre);
};
