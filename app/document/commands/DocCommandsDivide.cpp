// The division of the job's curves by a line the operator draws across them.
#include <algorithm>
#include <vector>

#include "app/document/DocCommands.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/curve/CompoundCurveDivide.h"
#include "geometry/polyline/Polyline.h"

// Cuts curves along a drawn line and swaps each divided curve for its pieces in one undoable
// change. The candidates are the given area alone, else the live selected curves, else the visible
// curves whose boxes meet the line's box. Pieces join the job and its pages first, and only then
// does a single record hide the sources and show the pieces. The result is empty when the line has
// fewer than two points or divides nothing.
std::vector<CCompoundCurve*> CRuviRIDoc::DivideCurvesByPolyline(const CPolyline& line, CCompoundCurve* area) {
    std::vector<CCompoundCurve*> made;
    if (line.GetCount() < 2)
        return made;
    std::vector<CCompoundCurve*> targets;
    if (area != nullptr) {
        // An area that is no longer live or is deleted yields no target; the selection is not
        // tried in its place.
        if (IsLiveCurve(area) && area->m_bUsed == 0)
            targets.push_back(area);
    } else {
        for (CCompoundCurve* curve : GetSelectedCurves())
            if (curve != nullptr && curve->m_bUsed == 0)
                targets.push_back(curve);
        if (targets.empty()) {
            const CRect3D extent = line.ComputeBoundingRect();
            CBox3D reach;
            reach.Set(extent.m_dMinX, extent.m_dMaxX, extent.m_dMinY, extent.m_dMaxY, 0.0, 0.0);
            for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
                CCompoundCurve* curve = m_arrCurves[i];
                // The box overlap only narrows the candidates; DivideByPolyline decides whether
                // the line really divides the curve.
                if (curve != nullptr && curve->m_bUsed == 0 && curve->m_bHidden == 0 &&
                    curve->GetBoundingRect(true).Overlaps(reach))
                    targets.push_back(curve);
            }
        }
    }
    // The two lists run in parallel: one curve cut in two gives curve, piece, piece with deleted
    // set to true, false, false.
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    // A job without pages gets them once, when every piece is in.
    const bool noPages = m_arrPages.empty();
    for (CCompoundCurve* curve : targets) {
        std::vector<CCompoundCurve*> pieces;
        if (!DivideByPolyline(*curve, line, pieces))
            continue;
        objects.push_back(curve);
        infos.emplace_back().deleted = true;
        curve->m_bSelected = 0;
        curve->m_bCurveSelected = 0;
        // The pieces are cut with the page of the curve they come from.
        CCurveGroup* page = PageOfCurve(m_arrPages, curve);
        for (CCompoundCurve* piece : pieces) {
            piece->m_pDoc = this;
            piece->m_iIndex = AppendCurve(piece);
            piece->UpdateDirectionMarks();
            piece->m_bCCW = piece->IsCounterClockwiseOrOpen() ? 1 : 0;
            piece->BuildAreaPath();
            piece->m_bReady = 1;
            if (!noPages && page != nullptr) {
                piece->m_iAuxB = 1;
                page->m_curves.Add(piece);
            } else if (!noPages) {
                AddCurveToCurrentPage(piece);
            }
            RegisterCurveLayer(piece);
            made.push_back(piece);
        }
    }
    if (noPages && !made.empty())
        RebuildPages();
    // With nothing divided, the selection and the undo history stay as they were.
    if (objects.empty())
        return made;
    // The command shows the pieces and hides the divided curves; its undo does the opposite.
    for (CCompoundCurve* piece : made) {
        // Each piece is marked deleted beforehand, so that the recorded change is what brings it
        // in.
        piece->m_bUsed = 1;
        objects.push_back(piece);
        infos.emplace_back().deleted = false;
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    RecordChange(OBJ_SET_DELETED, std::move(objects), std::move(infos));
    RefreshViews();
    return made;
}
