// The command frame every document command shares, the command table, and the commands that
// work on the selection itself: reset, by name, by colour, select all, delete and start point.
#include "app/document/DocCommands.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/parameters/GlobalFunctions.h"

int g_nEditKind = 0;
int g_bShowPreview = 0;
int g_bKeepSelCopy = 0;

namespace {

constexpr int kTextSelectionSize = 690;
constexpr int kTextSelectionSizeValues = 9799;
constexpr int kTextDeleteVertices = 1311;
constexpr int kTextDelete = 1312;
constexpr int kTextStartPoint = 36;
constexpr int kStatusPaneSelection = 2;

using Doc = CRuviRIDoc;

// The one table of number to handler; the menus of the main frame bind the same numbers.
const std::vector<DocCommandEntry> kCommands = {
    // Selection.
    {32808, &Doc::OnStartPoint},
    {32827, &Doc::OnDeleteSelection},
    {32828, &Doc::OnDeleteSelection, &Doc::CanDeleteSelection},
    {32889, &Doc::SelectAll},
    {33352, &Doc::OnSelectByName},
    {33353, &Doc::OnSelectByColor},
    {33361, &Doc::ClearSelection},
    // Curve lists.
    {32913, &Doc::OnCombine},
    {32914, &Doc::OnDiscretize},
    {32918, &Doc::OnInvert},
    {33132, &Doc::OnStitch},
    {33021, &Doc::OnPair},
    {33095, &Doc::OnInOutReverse},
    {33119, &Doc::OnGroup},
    {33284, &Doc::OnArray},
    {33121, &Doc::OnUngroup},
    // Cutters and line attributes.
    {33039, &Doc::OnAssignHead1},
    {33040, &Doc::OnAssignHead2},
    {33172, &Doc::OnAssignHead3},
    {33065, &Doc::OnAssignF4},
    {33092, &Doc::OnClearCutter},
    {33063, &Doc::OnClinedOn},
    {33155, &Doc::OnClinedOff},
    {33137, &Doc::OnCreaseMinus},
    {33139, &Doc::OnCreaseZero},
    {33141, &Doc::OnCreasePlus},
    // Names and depths.
    {33337, &Doc::OnCurveName},
    {33338, &Doc::OnModifyDepth},
    // Files.
    {32779, &Doc::OnFileOpen},
    {32992, &Doc::OnFileSave},
    {32993, &Doc::OnOpenCuttingCurveFile},
    {33211, &Doc::OnImport},
    {33336, &Doc::OnImportFolder},
    // Alignment.
    {33148, &Doc::OnAlignTop},
    {33149, &Doc::OnAlignBottom},
    {33150, &Doc::OnAlignLeft},
    {33151, &Doc::OnAlignRight},
    {33152, &Doc::OnAlignCentreX},
    {33153, &Doc::OnAlignCentreY},
    {33156, &Doc::OnAlignCentres},
    // Curve edits without undo, and the grade.
    {33055, &Doc::OnStartAtCorner},
    {33068, &Doc::OnOffsetCurves},
    {33085, &Doc::OnClearInfill},
    {33129, &Doc::OnMarkRough},
    {33244, &Doc::OnInfill},
    {33294, &Doc::OnOneLine},
    {33324, &Doc::OnGradeA},
    {33325, &Doc::OnGradeB},
    {33326, &Doc::OnGradeC},
    {33327, &Doc::OnGradeD},
    {33328, &Doc::OnGradeE},
    {33329, &Doc::OnGradeF},
    {33331, &Doc::OnNameParts},
    {33335, &Doc::OnExtendLength},
    // Replacements.
    {33339, &Doc::OnDotLine},
    // Hand-over commands.
    {33269, &Doc::OnNestTask},
    {33270, &Doc::OnNestTask},
    {33283, &Doc::OnContour},
    {33310, &Doc::OnNestClientView},
    {33340, &Doc::OnCutDot},
    {33341, &Doc::OnCheckLogFile},
    {33342, &Doc::OnPainter},
    {33349, &Doc::OnEmptyCommand},
    {33350, &Doc::OnShortcutHelp},
    {33017, &Doc::OnCutterParameter},
    {33357, &Doc::OnLargeMachine},
    {33358, &Doc::OnPlot},
    {33360, &Doc::OnCircleFit},
    // Windows of other layers.
    {33087, &Doc::OnInfillParameters, &Doc::CanOpenInfillParameters},
    {33286, &Doc::OnDualBeam, &Doc::CanOpenDualBeam},
    {33330, &Doc::OnEngravingMachine, &Doc::CanOpenEngravingMachine},
    {33287, &Doc::OnBackupParameters},
    {33186, &Doc::OnCheckSealPart, &Doc::CanCheckSealPart},
    {33316, &Doc::OnShowNestClient},
    {33307, &Doc::OnCodeTeeth, &Doc::CanOpenCodeTeeth},
    {33127, &Doc::OnEmptyCommand},
    {33134, &Doc::OnEmptyCommand},
    // Transform dialogs.
    {33271, &Doc::OnEditMove},
    {33272, &Doc::OnEditRotate},
    {33273, &Doc::OnEditMirror},
    {33274, &Doc::OnEditOffset},
    // Copy, paste, rotation steps and mirror.
    {33158, &Doc::OnCopyCurves},
    {33159, &Doc::OnCopyMirrored},
    {33315, &Doc::OnPasteCurves},
    {33167, &Doc::OnRotateStep15},
    {33168, &Doc::OnRotateStep30},
    {33169, &Doc::OnRotateStep45},
    {33170, &Doc::OnRotateStep90},
    {33171, &Doc::OnRotateStep1},
    {33312, &Doc::OnRotateStep3},
    {33313, &Doc::OnRotateStep5},
    {33314, &Doc::OnRotateStep10},
    {33236, &Doc::OnMirrorO},
    {33237, &Doc::OnMirrorX},
    {33238, &Doc::OnMirrorY},
    // Interaction states.
    {33043, &Doc::OnRotateInteractive},
    {33046, &Doc::OnDragSelection},
    {33131, &Doc::OnFitAll},
    {33219, &Doc::OnDrawCancel},
    {33221, &Doc::OnDrawEnd},
    {33223, &Doc::OnDrawClose},
    {33262, &Doc::OnPickState},
    {33299, &Doc::OnMoveToOrigin},
    {33309, &Doc::OnRepeatLast},
    // Stations and the placement at their origins.
    {33175, &Doc::OnSetStation2},
    {33332, &Doc::OnAddStations},
    {33333, &Doc::OnDeleteStations},
    {33334, &Doc::OnCopyToAllStations},
    {33048, &Doc::OnPlaceAtStationOrigins},
    {33049, &Doc::OnCentreAtStationOrigins},
    {33311, &Doc::OnPlaceAllAtZero},
    // Print sheet, template export and snapshot restore.
    {33194, &Doc::OnPrintSheet, &Doc::CanPrintSheet},
    {33254, &Doc::OnExportTemplate},
    {33258, &Doc::OnRestoreSnapshot},
    // Parameter windows, infill and scale.
    {32946, &Doc::OnSystemParameters, &Doc::CanOpenSystemParameters},
    {33019, &Doc::OnUserParameters, &Doc::CanOpenUserParameters},
    {33123, &Doc::OnModifyPassword, &Doc::CanModifyPassword},
    {33344, &Doc::OnMachineView, &Doc::CanOpenMachineView},
    {33243, &Doc::OnInfillWithParameters, &Doc::CanOpenInfillParameters},
    {33041, &Doc::OnScaleSelection},
    {33264, &Doc::OnProjector, &Doc::CanOpenProjector},
};

// The entity's selection mark: a compound curve's own flag together with the drawn base mark.
void SetSelectionMark(CEntity* entity, bool selected) {
    entity->m_bSelected = selected ? 1 : 0;
    if (auto* curve = dynamic_cast<CCompoundCurve*>(entity)) {
        curve->m_bCurveSelected = selected ? 1 : 0;
    }
}

template <class Array>
void ClearMarks(Array& array) {
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        array[i]->m_bSelected = 0;
    }
}

}  // namespace

const std::vector<DocCommandEntry>& DocCommandTable() {
    return kCommands;
}

const DocCommandEntry* FindDocCommand(UINT id) {
    for (const DocCommandEntry& entry : kCommands) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// --- The frame ------------------------------------------------------------------------------

BOOL CRuviRIDoc::OnDocCommand(UINT id) {
    const DocCommandEntry* entry = FindDocCommand(id);
    if (entry == nullptr) {
        return FALSE;
    }
    if (entry->enabled != nullptr && !(this->*entry->enabled)()) {
        // These are greyed only while their window is not in the program: given anyway (a key,
        // a button of a panel), they say so in the log.
        static constexpr UINT kWindowCommands[] = {33087, 33123, 33186, 33286, 33307, 33330};
        if (std::find(std::begin(kWindowCommands), std::end(kWindowCommands), id) !=
            std::end(kWindowCommands)) {
            LogMissingWindow(id);
        }
        return TRUE;
    }
    const int undoCount = m_UndoStack.GetUndoCount();
    (this->*entry->handler)();
    // The edits kept for undo mark the job as changed where they are recorded; these change the
    // curves without an undo record.
    static constexpr UINT kEditsWithoutUndo[] = {
        32913, 33021, 33055, 33063, 33065, 33068, 33085, 33129, 33132, 33137, 33139, 33141, 33155, 33244,
        33294, 33324, 33325, 33326, 33327, 33328, 33329, 33331, 33335, 33337, 33338, 33339, 33360};
    if (undoCount == m_UndoStack.GetUndoCount() &&
        std::find(std::begin(kEditsWithoutUndo), std::end(kEditsWithoutUndo), id) !=
            std::end(kEditsWithoutUndo)) {
        SetModifiedFlag();
    }
    return TRUE;
}

int CRuviRIDoc::GetEditState() const {
    const CDocViewLink* view = FindMainView();
    return view != nullptr ? view->GetInteractionState() : kEditStateNone;
}

void CRuviRIDoc::SetEditState(int state) {
    if (CDocViewLink* view = FindMainView()) {
        view->SetInteractionState(state);
    }
}

std::vector<CCompoundCurve*> CRuviRIDoc::GetSelectedCurves() const {
    std::vector<CCompoundCurve*> curves;
    const INT_PTR count = std::min(m_arrSelKind.GetSize(), m_arrSelIndex.GetSize());
    for (INT_PTR i = 0; i < count; ++i) {
        if (m_arrSelKind[i] != ENTITY_COMPOUND_CURVE) {
            continue;
        }
        if (auto* curve =
                static_cast<CCompoundCurve*>(GetEntityByKind(ENTITY_COMPOUND_CURVE, m_arrSelIndex[i]))) {
            curves.push_back(curve);
        }
    }
    return curves;
}

std::vector<CEntity*> CRuviRIDoc::GetSelectedEntities() const {
    std::vector<CEntity*> entities;
    const INT_PTR count = std::min(m_arrSelKind.GetSize(), m_arrSelIndex.GetSize());
    for (INT_PTR i = 0; i < count; ++i) {
        if (CEntity* entity = GetEntityByKind(m_arrSelKind[i], m_arrSelIndex[i])) {
            entities.push_back(entity);
        }
    }
    return entities;
}

bool CRuviRIDoc::SelectionHasCurve() const {
    for (INT_PTR i = 0; i < m_arrSelKind.GetSize(); ++i) {
        if (m_arrSelKind[i] == ENTITY_COMPOUND_CURVE) {
            return true;
        }
    }
    return false;
}

bool CRuviRIDoc::IsLiveCurve(const CCompoundCurve* curve) const {
    if (curve == nullptr) {
        return false;
    }
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i] == curve) {
            return true;
        }
    }
    return false;
}

void CRuviRIDoc::RefuseCommand(const char* message) {
    AfxMessageBox(message, MB_OK);
}

void CRuviRIDoc::LogCommandText(int textId) {
    WriteLog(GetLangText(textId).GetString());
}

void CRuviRIDoc::RecordChange(int action, std::vector<CEntity*> objects, std::vector<EntityInfo> infos) {
    SetModifiedFlag();
    m_UndoStack.ExecuteCommand(new CMyObjCommand(this, action, std::move(objects), std::move(infos)));
}

void CRuviRIDoc::RefreshViews() {
    UpdateAllViews(nullptr, 0, nullptr);
    RedrawMainView();
}

void CRuviRIDoc::ClearPreviewCurves() {
    g_bShowPreview = 0;
    // The view may be drawing them.
    CSemaphoreLock viewLock(&g_csViewDraw);
    for (INT_PTR i = m_arrPreviewCurves.GetSize() - 1; i >= 0; --i) {
        delete m_arrPreviewCurves[i];
    }
    m_arrPreviewCurves.RemoveAll();
}

// --- Selection reset and selection by name or colour -----------------------------------------

void CRuviRIDoc::ClearSelection() {
    for (CEntity* entity : GetSelectedEntities()) {
        SetSelectionMark(entity, false);
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    ClearMarks(m_arrLines);
    ClearMarks(m_arrArcs);
    ClearMarks(m_arrEllipses);
    ClearMarks(m_arrLWPolyLines);
    ClearMarks(m_arrNurbs);
    ClearMarks(m_arrCurves);
    switch (GetEditState()) {
        case kEditStateDrawing:
            SetEditState(kEditStateNone);
            if (CDocViewLink* view = FindMainView()) {
                view->DiscardEntityUnderConstruction();
            }
            break;
        case kEditStatePendingPick:
            SetEditState(kEditStateNone);
            m_bPendingPick = false;
            m_arrSelCurvesCopy.RemoveAll();
            break;
        case kEditStatePlacingCopies:
        case kEditStatePlacingRotated:
            SetEditState(kEditStateNone);
            ClearPreviewCurves();
            break;
        case kEditStateStartPoint:
            SetEditState(kEditStateNone);
            // The curve may have left the job since the pick began.
            if (IsLiveCurve(m_pStartPointCurve)) {
                m_pStartPointCurve->m_bChoosingStart = 0;
                m_pStartPointCurve->ResetStart();
            }
            m_pStartPointCurve = nullptr;
            break;
        default:
            // State 3 and states 7 and above end elsewhere.
            break;
    }
    RefreshViews();
}

namespace {

// The selection rule of name and colour selection: a curve of a hidden cutter, or (with the
// outer-contour setting) an inner contour, is left alone.
bool TakesPart(const CCompoundCurve* curve, const CDocViewLink* view, bool onlyOuter) {
    if (curve->m_nLayer >= 0 && view != nullptr && !view->IsCutterShown(curve->m_nLayer)) {
        return false;
    }
    return !(onlyOuter && curve->m_pParent != nullptr);
}

}  // namespace

namespace {

enum class PagesWalked { Current, All };

// Walks the current page (or every page): every curve that takes part is unmarked, and the live
// ones that match are marked and appended to the selection. Without a current page nothing is
// appended.
template <class Matches>
void AppendMatchingPageCurves(CRuviRIDoc& doc, Matches matches, PagesWalked walked = PagesWalked::Current) {
    if (doc.m_pCurPage == nullptr) {
        return;
    }
    const CDocViewLink* view = doc.FindMainView();
    const bool onlyOuter = CRuviRIDoc::MachineParams().m_bOnlyShowOutContour != 0;
    std::vector<CCurveGroup*> pages = {doc.m_pCurPage};
    if (walked == PagesWalked::All) {
        pages = doc.m_arrPages;
    }
    for (CCurveGroup* page : pages) {
        for (int i = 0; page != nullptr && i < page->GetCount(); ++i) {
            CCompoundCurve* curve = page->GetAt(i);
            if (curve == nullptr || !TakesPart(curve, view, onlyOuter)) {
                continue;
            }
            SetSelectionMark(curve, false);
            if (curve->m_bUsed == 0 && curve->m_bHidden == 0 && matches(*curve)) {
                SetSelectionMark(curve, true);
                doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
                doc.m_arrSelIndex.Add(curve->m_iIndex);
            }
        }
    }
}

// The first live compound curve of the selection, or null.
CCompoundCurve* FirstLiveSelectedCurve(const CRuviRIDoc& doc) {
    for (CCompoundCurve* curve : doc.GetSelectedCurves()) {
        if (curve->m_bUsed == 0) {
            return curve;
        }
    }
    return nullptr;
}

}  // namespace

void CRuviRIDoc::OnSelectByName() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    const CCompoundCurve* first = FirstLiveSelectedCurve(*this);
    const CString wanted = first != nullptr ? first->m_strLayer : CString();
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    AppendMatchingPageCurves(*this,
                             [&wanted](const CCompoundCurve& curve) { return curve.m_strLayer == wanted; });
}

void CRuviRIDoc::OnSelectByColor() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    // The curve's colour is the colour number its drawing gave it.
    const CCompoundCurve* first = FirstLiveSelectedCurve(*this);
    const int wanted = first != nullptr ? first->m_DxfAttributes.getColor() : 0;
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    AppendMatchingPageCurves(
        *this, [wanted](const CCompoundCurve& curve) { return curve.m_DxfAttributes.getColor() == wanted; });
}

// --- Select all, delete, start point ---------------------------------------------------------

namespace {

// Selects the live entities of one array whose cutter is none or shown.
template <class Array>
void SelectShown(Array& array, int kind, const CDocViewLink* view, CArray<int, int>& kinds,
                 CArray<int, int>& indexes) {
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        CEntity* entity = array[i];
        if (entity->m_nLayer >= 0 && view != nullptr && !view->IsCutterShown(entity->m_nLayer)) {
            continue;
        }
        entity->m_bSelected = 0;
        if (entity->m_bUsed == 0) {
            entity->m_bSelected = 1;
            kinds.Add(kind);
            indexes.Add(static_cast<int>(i));
        }
    }
}

}  // namespace

void CRuviRIDoc::SelectAll() {
    for (CEntity* entity : GetSelectedEntities()) {
        SetSelectionMark(entity, false);
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    CDocViewLink* view = GetMainView();
    SelectShown(m_arrLines, ENTITY_LINE, view, m_arrSelKind, m_arrSelIndex);
    SelectShown(m_arrArcs, ENTITY_ARC, view, m_arrSelKind, m_arrSelIndex);
    SelectShown(m_arrEllipses, ENTITY_ELLIPSE, view, m_arrSelKind, m_arrSelIndex);
    SelectShown(m_arrNurbs, ENTITY_NURBS, view, m_arrSelKind, m_arrSelIndex);
    SelectShown(m_arrLWPolyLines, ENTITY_LWPOLYLINE, view, m_arrSelKind, m_arrSelIndex);
    // Every page of a job divided into pages: the view shows them all, and a command on the
    // selection (a mirror, a head) is meant for the job the operator sees.
    AppendMatchingPageCurves(
        *this, [](const CCompoundCurve&) { return true; }, PagesWalked::All);
    // The count of outer contours among the selected curves and the size of their common box.
    int outerCount = 0;
    const std::vector<CCompoundCurve*> selected = GetSelectedCurves();
    std::vector<CCompoundCurve*> marked;
    for (CCompoundCurve* curve : selected) {
        if (curve->m_bOuter != 0) {
            ++outerCount;
        }
        if (curve->m_bCurveSelected != 0) {
            marked.push_back(curve);
        }
    }
    const CBox3D box = GetCurvesExtents(marked);
    m_rcSelBox = box;
    const double width = std::max(0.0, box.m_dMaxX - box.m_dMinX);
    const double height = std::max(0.0, box.m_dMaxY - box.m_dMinY);
    CString status;
    status.Format("%d/", outerCount);
    status += GetLangText(kTextSelectionSize);
    // The size in the language's words, as a pick in the view writes it.
    status += ruviri::FormatLangText(kTextSelectionSizeValues, MmToUnit(width), MmToUnit(height));
    if (view != nullptr) {
        view->SetStatusPaneText(kStatusPaneSelection, status);
    }
    if (g_bKeepSelCopy != 0) {
        m_arrSelCurvesCopy.RemoveAll();
        for (CCompoundCurve* curve : selected) {
            m_arrSelCurvesCopy.Add(curve);
        }
    }
    RefreshViews();
}

bool CRuviRIDoc::CanDeleteSelection() const {
    return !m_arrSelKind.IsEmpty();
}

void CRuviRIDoc::OnDeleteSelection() {
    if (GetEditState() == kEditStateVertexEdit) {
        LogCommandText(kTextDeleteVertices);
        CCompoundCurve* curve = m_pEditCurve;
        if (!IsLiveCurve(curve)) {
            return;
        }
        curve->TestClosed();
        // The marked vertices (m_nFlag set by the vertex editing) leave; the others stay in order,
        // as new dots: the vertex-list record owns the list it holds.
        std::vector<CDot*> kept;
        for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
            if (curve->m_aVertices[i]->GetFlag() == 0) {
                kept.push_back(new CDot(*curve->m_aVertices[i]));
            }
        }
        if (curve->m_bClosed != 0 && kept.size() > 2 && !CDot::IsNear(kept.front(), kept.back())) {
            kept.push_back(new CDot(*kept.front()));
        }
        EntityInfo info;
        info.vertices = std::move(kept);
        RecordChange(OBJ_REPLACE_VERTICES, {curve}, {info});
        m_arrSelKind.RemoveAll();
        m_arrSelIndex.RemoveAll();
        RefreshViews();
        return;
    }
    LogCommandText(kTextDelete);
    std::vector<CEntity*> objects = GetSelectedEntities();
    std::vector<EntityInfo> infos(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SetSelectionMark(objects[i], false);
        infos[i].deleted = true;
    }
    if (!objects.empty()) {
        RecordChange(OBJ_SET_DELETED, std::move(objects), std::move(infos));
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    RefreshViews();
}

void CRuviRIDoc::OnStartPoint() {
    if (GetEditState() != kEditStateNone) {
        return;
    }
    LogCommandText(kTextStartPoint);
    if (m_arrSelKind.GetSize() >= 2) {
        RefuseCommand(GetLangText(kChooseOneCurve).GetString());
        return;
    }
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    auto* curve = m_arrSelKind[0] == ENTITY_COMPOUND_CURVE
                      ? static_cast<CCompoundCurve*>(GetEntityByKind(ENTITY_COMPOUND_CURVE, m_arrSelIndex[0]))
                      : nullptr;
    if (curve == nullptr) {
        RefuseCommand(GetLangText(kChooseOneCurve).GetString());
        return;
    }
    SetEditState(kEditStateStartPoint);
    g_nEditKind = kEditStateStartPoint;
    curve->ResetStart();
    SetSelectionMark(curve, true);
    curve->m_bChoosingStart = 1;
    m_pStartPointCurve = curve;
    RefreshViews();
}
