// The commands that prepare an interactive operation of the view: the rotation with the mouse,
// the drag, the move of the selection, the move to the origin, the picking state, the repeat of
// the last operation and the fit to the extents. They set the interaction state and fill the
// document's lists; the view does the mouse work and records the change.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/document/CurveBoxes.h"
#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"

namespace {

constexpr int kTextRotateStatus = 698;
constexpr int kTextDragStatus = 696;
constexpr int kTextMoveStatus = 973;
constexpr int kTextMoveToOrigin = 946;
constexpr int kTextPickState = 26;
constexpr int kStatusPaneMessage = 1;
// The move of the selection follows the mouse only up to this many curves.
constexpr INT_PTR kMoveLimit = 200;

// The common box of the curves' cached boxes; all zero for no curve.
CBox3D CommonBox(const std::vector<CCompoundCurve*>& curves) {
    CBox3D box;
    UnionOfCurveBoxes(curves, false, box);
    return box;
}

void ShowStatus(CRuviRIDoc& doc, int text) {
    if (CDocViewLink* view = doc.FindMainView()) {
        view->SetStatusPaneText(kStatusPaneMessage, GetLangText(text));
    }
}

// Whether one of the listed curves lies under the document's click point.
bool ClickHitsOne(CRuviRIDoc& doc) {
    for (INT_PTR i = 0; i < doc.m_arrSelCurvesCopy.GetSize(); ++i) {
        if (doc.m_arrSelCurvesCopy[i]->HitTest(&doc.m_dotClickPoint, g_dPickTolerance)) {
            return true;
        }
    }
    return false;
}

// The collision test's lists of a move: the selected curves move; the others that are live are
// fixed only while the collision check is on.
void PrepareCollision(CRuviRIDoc& doc) {
    CCompoundCurveArray fixed;
    if (doc.MachineParams().m_bCollisionCheck != 0) {
        for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = doc.m_arrCurves[i];
            if (curve->m_bCurveSelected == 0 && curve->m_bUsed == 0) {
                fixed.Add(curve);
            }
        }
    }
    CCompoundCurveArray moving;
    for (CCompoundCurve* curve : doc.GetSelectedCurves()) {
        moving.Add(curve);
    }
    doc.m_collision.SetObstacles(fixed);
    doc.m_collision.SetMovingCurves(moving);
    doc.m_bMoveCollision = 0;
}

void RefillMovingList(CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& curves) {
    doc.m_arrSelCurvesCopy.RemoveAll();
    for (CCompoundCurve* curve : curves) {
        doc.m_arrSelCurvesCopy.Add(curve);
    }
}

}  // namespace

void CRuviRIDoc::OnRotateInteractive() {
    const std::vector<CCompoundCurve*> selected = GetSelectedCurves();
    if (GetEditState() != kEditStateNone) {
        return;
    }
    // Nothing to turn: the status line says what the command needs.
    if (selected.empty()) {
        ShowStatus(*this, kChooseCompoundCurve);
        return;
    }
    CDocViewLink* view = GetMainView();
    SetEditState(kEditStateDrawing);
    g_nEditKind = kEditStateDrawing;
    const CBox3D box = CommonBox(selected);
    if (view != nullptr) {
        view->SetRotationCentre((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0);
    }
    ShowStatus(*this, kTextRotateStatus);
}

void CRuviRIDoc::OnDragSelection() {
    const std::vector<CCompoundCurve*> selected = GetSelectedCurves();
    if (selected.empty()) {
        return;
    }
    RefillMovingList(*this, selected);
    GetMainView();
    if (GetEditState() != kEditStatePendingPick && !ClickHitsOne(*this)) {
        SetEditState(kEditStateNone);
        return;
    }
    SetEditState(kEditStatePendingPick);
    g_nEditKind = kEditStatePendingPick;
    PrepareCollision(*this);
    ShowStatus(*this, kTextDragStatus);
}

void CRuviRIDoc::OnBeginMove() {
    const std::vector<CCompoundCurve*> selected = GetSelectedCurves();
    if (selected.empty()) {
        return;
    }
    RefillMovingList(*this, selected);
    const CBox3D box = CommonBox(selected);
    if (CDocViewLink* view = FindMainView()) {
        view->SetMoveReference((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0);
    }
    if (GetEditState() != kEditStateMovingSelection) {
        const INT_PTR count = m_arrSelCurvesCopy.GetSize();
        if (count < 1 || count > kMoveLimit || !ClickHitsOne(*this)) {
            SetEditState(kEditStateNone);
            return;
        }
    }
    SetEditState(kEditStateMovingSelection);
    g_nEditKind = kEditStateMovingSelection;
    PrepareCollision(*this);
    ShowStatus(*this, kTextMoveStatus);
}

void CRuviRIDoc::OnRepeatLast() {
    const int state = GetEditState();
    if (state == kEditStateMovingSelection) {
        if (CDocViewLink* view = FindMainView()) {
            view->RotateSelection(90.0);
        }
        return;
    }
    if (state == kEditStatePlacingRotated) {
        if (CDocViewLink* view = FindMainView()) {
            view->RotatePreviewCopies(90.0);
        }
        return;
    }
    if (state != kEditStateNone || !SelectionHasCurve()) {
        return;
    }
    CDocViewLink* view = GetMainView();
    if (view == nullptr || GetEditState() != kEditStateNone) {
        return;
    }
    view->SetRepeating(true);
    switch (g_nEditKind) {
        case kEditStateDrawing:
            OnRotateInteractive();
            break;
        case kEditStatePendingPick:
            SetEditState(kEditStatePendingPick);
            OnDragSelection();
            break;
        case kEditStateMovingSelection:
            SetEditState(kEditStateMovingSelection);
            OnBeginMove();
            break;
        case kEditStatePlacingCopies:
            OnPasteCurves();
            break;
        case kEditStateStartPoint:
            OnStartPoint();
            break;
        case kEditStateMoveToOrigin:
            OnMoveToOrigin();
            break;
        case kEditStateCutAtPoint:
            OnCutDot();
            break;
        case 14:
            OnGroup();
            break;
        case 15:
            OnUngroup();
            break;
        default:
            break;
    }
    view->SetRepeating(false);
}

void CRuviRIDoc::OnMoveToOrigin() {
    if (GetEditState() != kEditStateNone) {
        return;
    }
    LogCommandText(kTextMoveToOrigin);
    RefillMovingList(*this, GetSelectedCurves());
    if (!m_arrSelCurvesCopy.IsEmpty()) {
        SetEditState(kEditStateMoveToOrigin);
        g_nEditKind = kEditStateMoveToOrigin;
    }
}

void CRuviRIDoc::OnPickState() {
    LogCommandText(kTextPickState);
    if (GetEditState() != kEditStateNone) {
        return;
    }
    SetEditState(kEditStatePicking);
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_bCurveSelected = 0;
    }
}

void CRuviRIDoc::OnFitAll() {
    ZoomToDrawing();
}

void CRuviRIDoc::FinishFreeDrawing(bool keep, bool close) {
    if (m_DynamicDraw.m_nDrawType != -1) {
        if (keep) {
            if (close) {
                m_DynamicDraw.CloseShape();
            }
            std::unique_ptr<CEntityArray> entities = m_DynamicDraw.BuildEntities();
            std::vector<CEntity*> segments;
            for (INT_PTR i = 0; entities && i < entities->GetSize(); ++i) {
                segments.push_back((*entities)[i]);
            }
            // The job takes the entities; a chain of fewer than two points gives no curve, and
            // AddCompoundCurve frees them then.
            if (!segments.empty()) {
                AddCompoundCurve(std::move(segments), -1, 0.0, false, 0.0);
            }
        }
        m_DynamicDraw.Clear();
        m_DynamicDraw.Reset();
    }
    SetEditState(kEditStateNone);
    RefreshViews();
}

void CRuviRIDoc::OnDrawCancel() {
    FinishFreeDrawing(false, false);
}

void CRuviRIDoc::OnDrawEnd() {
    FinishFreeDrawing(true, false);
}

void CRuviRIDoc::OnDrawClose() {
    FinishFreeDrawing(true, true);
}
