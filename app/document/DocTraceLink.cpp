#include "app/document/DocTraceLink.h"

#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"

namespace {

// Even-odd ray cast over the curve's vertex chain.
bool ChainContains(const CCompoundCurve& curve, double x, double y) {
    bool inside = false;
    const INT_PTR n = curve.m_aVertices.GetSize();
    for (INT_PTR i = 0, j = n - 1; i < n; j = i++) {
        const CDot* a = curve.m_aVertices[i];
        const CDot* b = curve.m_aVertices[j];
        if ((a->m_dY > y) != (b->m_dY > y) &&
            x < (b->m_dX - a->m_dX) * (y - a->m_dY) / (b->m_dY - a->m_dY) + a->m_dX) {
            inside = !inside;
        }
    }
    return inside;
}

bool BoxInside(const CBox3D& inner, const CBox3D& outer) {
    return inner.m_dMinX >= outer.m_dMinX && inner.m_dMaxX <= outer.m_dMaxX &&
           inner.m_dMinY >= outer.m_dMinY && inner.m_dMaxY <= outer.m_dMaxY;
}

}  // namespace

void CDocTraceLink::DeleteContents() {
    m_doc.DeleteContents();
}

CCompoundCurve* CDocTraceLink::AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset) {
    return m_doc.AddCompoundCurve(std::move(segments), cutter, offset, false, 0.0);
}

int CDocTraceLink::GetCurveCount() const {
    return static_cast<int>(m_doc.m_arrCurves.GetSize());
}

CCompoundCurve* CDocTraceLink::GetCurve(int index) const {
    return index >= 0 && index < GetCurveCount() ? m_doc.m_arrCurves[index] : nullptr;
}

void CDocTraceLink::RecomputeExtents() {
    m_doc.RecomputeExtents();
}

void CDocTraceLink::ResetCurveGroups() {
    m_doc.RebuildPages();
}

void CDocTraceLink::ClassifyContainment(const std::vector<CCompoundCurve*>& curves, bool, bool, bool) {
    for (CCompoundCurve* curve : curves) {
        curve->m_nDepth = 0;
        curve->m_pParent = nullptr;
        curve->m_aHoles.clear();
    }
    for (CCompoundCurve* inner : curves) {
        if (inner->m_aVertices.GetSize() == 0) {
            continue;
        }
        const CBox3D innerBox = inner->GetBoundingRect(false);
        const CDot* probe = inner->m_aVertices[0];
        double smallest = 0.0;
        for (CCompoundCurve* outer : curves) {
            if (outer == inner || outer->m_bClosed == 0 || outer->m_aVertices.GetSize() < 3) {
                continue;
            }
            const CBox3D outerBox = outer->GetBoundingRect(false);
            if (!BoxInside(innerBox, outerBox) || !ChainContains(*outer, probe->m_dX, probe->m_dY)) {
                continue;
            }
            ++inner->m_nDepth;
            const double area = outerBox.GetWidth() * outerBox.GetHeight();
            if (inner->m_pParent == nullptr || area < smallest) {
                inner->m_pParent = outer;
                smallest = area;
            }
        }
        if (inner->m_pParent != nullptr) {
            inner->m_pParent->m_aHoles.push_back(inner);
        }
    }
}

void CDocTraceLink::SetImporting(bool importing) {
    SetImportingCurves(importing);
}
