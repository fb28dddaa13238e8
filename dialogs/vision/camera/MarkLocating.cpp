/*
 * Plane geometry, a curve order and the shared sheet angle for mark locating; the helpers ignore
 * the input's z and keep no state.
 */
#include "dialogs/vision/camera/MarkLocating.h"

#include <cmath>
#include <mutex>

#include "geometry/curve/CompoundCurve.h"

std::atomic<double> g_dSheetRotationAngle{0.0};

// For a (0,0), b (10,0) and p (3,4), t is 30 / 100 = 0.3 and the foot (3,0). t is not limited to
// 0..1, so the foot may lie beyond the segment.
CDot FootOfPerpendicular(const CDot& a, const CDot& b, const CDot& p) {
    const double ux = b.m_dX - a.m_dX, uy = b.m_dY - a.m_dY;
    const double lengthSq = ux * ux + uy * uy;
    if (lengthSq <= 0.0)
        return CDot(a.m_dX, a.m_dY, 0.0);
    const double t = ((p.m_dX - a.m_dX) * ux + (p.m_dY - a.m_dY) * uy) / lengthSq;
    return CDot(a.m_dX + t * ux, a.m_dY + t * uy, 0.0);
}

// A d longer than the leg lands past its end.
void LegPointsAtDistance(const CDot& corner, const CDot& a, const CDot& b, double d, CDot& outA, CDot& outB) {
    const auto along = [&](const CDot& towards, CDot& out) {
        const double ux = towards.m_dX - corner.m_dX, uy = towards.m_dY - corner.m_dY;
        const double length = std::hypot(ux, uy);
        out.m_dX = corner.m_dX;
        out.m_dY = corner.m_dY;
        out.m_dZ = 0.0;
        if (length > 0.0) {
            out.m_dX += d * ux / length;
            out.m_dY += d * uy / length;
        }
    };
    along(a, outA);
    along(b, outB);
}

bool CompareMarkCurves(CCompoundCurve* first, CCompoundCurve* second) {
    return first->GetBoundingRect(false).m_dMaxX < second->GetBoundingRect(false).m_dMaxX;
}
