#pragma once
// The axis-aligned rectangle of the polyline code: bounding rectangles, query squares and the
// per-edge cache of the offset. It holds x and y bounds only; min <= max is not enforced.
#include "geometry/math/Point3D.h"
#include "platform/mfc/Mfc.h"

class CRect3D : public CObject {
public:
    double m_dMinX = 0.0;
    double m_dMaxX = 0.0;
    double m_dMinY = 0.0;
    double m_dMaxY = 0.0;

    CRect3D() = default;
    CRect3D(const CRect3D& other) = default;
    CRect3D& operator=(const CRect3D& other) = default;
    // The square from p.x - h to p.x + h and from p.y - h to p.y + h.
    CRect3D(const CPoint3D& p, double halfSide);
    ~CRect3D() override = default;

    // Closed intervals: rectangles that only touch overlap.
    bool Overlaps(const CRect3D& other) const;
    // The smaller of the width and the height.
    double GetMinSide() const;
};
