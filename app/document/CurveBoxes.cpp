/*
 * Grows one box over a list of curves: both overloads pass each curve to the same helper, which
 * starts the box at the first usable curve and widens it from then on.
 */
#include "app/document/CurveBoxes.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve/CompoundCurve.h"

namespace {

bool AddCurveBox(CCompoundCurve* curve, bool refresh, bool any, CBox3D& box) {
    if (curve == nullptr) {
        return false;
    }
    const CBox3D own = curve->GetBoundingRect(refresh);
    if (!std::isfinite(own.m_dMinX) || !std::isfinite(own.m_dMaxX) || !std::isfinite(own.m_dMinY) ||
        !std::isfinite(own.m_dMaxY)) {
        return false;
    }
    if (!any) {
        box.Set(own.m_dMinX, own.m_dMaxX, own.m_dMinY, own.m_dMaxY, 0.0, 0.0);
    } else {
        // An x range of 0 to 10 joined with one of 5 to 20 gives 0 to 20.
        box.Set(std::min(box.m_dMinX, own.m_dMinX), std::max(box.m_dMaxX, own.m_dMaxX),
                std::min(box.m_dMinY, own.m_dMinY), std::max(box.m_dMaxY, own.m_dMaxY), 0.0, 0.0);
    }
    return true;
}

}  // namespace

bool UnionOfCurveBoxes(const std::vector<CCompoundCurve*>& curves, bool refresh, CBox3D& box) {
    bool any = false;
    for (CCompoundCurve* curve : curves) {
        // The helper stands left of the ||, so it runs for each curve; with the operands swapped,
        // the union would stop after its first box.
        any = AddCurveBox(curve, refresh, any, box) || any;
    }
    return any;
}

bool UnionOfCurveBoxes(const CCompoundCurveArray& curves, bool refresh, CBox3D& box) {
    bool any = false;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        any = AddCurveBox(curves[i], refresh, any, box) || any;
    }
    return any;
}
