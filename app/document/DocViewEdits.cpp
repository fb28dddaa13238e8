// The document's ends of the main view's edit modes: the cut at a marked point and the end of the
// vertex edit.
#include <vector>

#include "app/document/DocCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/curve/CompoundCurve.h"

namespace {

void Refresh(CCompoundCurve& curve) {
    curve.ChainChanged();
    curve.m_bReady = 0;
    curve.GetBoundingRect(true);
    curve.UpdateDirectionMarks();
}

}  // namespace

void CRuviRIDoc::CutAtMark(CCompoundCurve* curve) {
    if (!IsLiveCurve(curve) || curve->m_pStartDot == nullptr)
        return;
    CDotArray& v = curve->m_aVertices;
    const int n = static_cast<int>(v.GetSize());
    const int k = curve->m_iStartIndex;
    const bool atVertex = curve->m_bStartReset != 0;
    if (n < 2 || k < 0 || k >= n || (!atVertex && k == 0))
        return;
    const CDot mark(*curve->m_pStartDot);
    if (curve->m_bClosed != 0) {
        // The loop opens at the mark: it runs from the mark round to the mark.
        std::vector<CDot*> rebuilt;
        std::vector<CDot*> dropped{v[0]};
        if (atVertex && k == 0) {
            for (int i = 0; i < n; ++i)
                rebuilt.push_back(v[i]);
            dropped.clear();
        } else if (atVertex) {
            for (int i = k; i < n; ++i)
                rebuilt.push_back(v[i]);
            for (int i = 1; i < k; ++i)
                rebuilt.push_back(v[i]);
            rebuilt.push_back(new CDot(*v[k]));
        } else {
            rebuilt.push_back(new CDot(mark));
            for (int i = k; i < n; ++i)
                rebuilt.push_back(v[i]);
            for (int i = 1; i < k; ++i)
                rebuilt.push_back(v[i]);
            rebuilt.push_back(new CDot(mark));
        }
        v.RemoveAll();
        for (CDot* dot : rebuilt)
            v.Add(dot);
        for (CDot* dot : dropped)
            delete dot;
        curve->m_bClosed = 0;
        curve->ResetStart();
        Refresh(*curve);
        RefreshViews();
        return;
    }
    // An open curve: the first part ends at the mark, the new curve starts there.
    if (atVertex && (k == 0 || k == n - 1))
        return;
    auto* second = new CCompoundCurve(*curve);
    second->m_aVertices.Add(new CDot(mark));
    for (int i = atVertex ? k + 1 : k; i < n; ++i)
        second->m_aVertices.Add(v[i]);
    v.SetSize(atVertex ? k + 1 : k);
    if (!atVertex)
        v.Add(new CDot(mark));
    second->m_nLayer = curve->m_nLayer;
    second->m_pDoc = this;
    second->m_iIndex = static_cast<int>(m_arrCurves.Add(second));
    curve->ResetStart();
    Refresh(*curve);
    second->TestClosed();
    Refresh(*second);
    if (m_arrPages.empty())
        RebuildPages();
    else
        AddCurveToPage(0, second);
    RegisterCurveLayer(second);
    RefreshViews();
}

void CRuviRIDoc::FinishVertexEdit() {
    g_iEditMode = 0;
    if (IsLiveCurve(m_pEditCurve))
        m_pEditCurve->m_bVertexEdit = 0;
    m_pEditCurve = nullptr;
    ClearSelection();
}
