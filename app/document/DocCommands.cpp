// The command frame every document command shares, the command table, and the commands that
// work on the selection itself: reset, by name, by colour, select all, delete and start point.
#include "app/document/DocCommands.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/parameters/GlobalFunctions.h"

// Process-wide switches rather than members of the document. In this code the start point pick
// writes g_nEditKind, ClearPreviewCurves turns g_bShowPreview off, and SelectAll reads
// g_bKeepSelCopy to decide whether it refreshes m_arrSelCurvesCopy.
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
    {ID_START_POINT, &Doc::OnStartPoint},
    {ID_DELETE_SELECTION, &Doc::OnDeleteSelection},
    {ID_DELETE_KEY, &Doc::OnDeleteSelection, &Doc::CanDeleteSelection},
    {ID_SELECT_ALL, &Doc::SelectAll},
    {ID_SELECT_BY_NAME, &Doc::OnSelectByName},
    {ID_SELECT_BY_COLOR, &Doc::OnSelectByColor},
    {ID_CLEAR_SELECTION, &Doc::ClearSelection},
    // Curve lists.
    {ID_COMBINE, &Doc::OnCombine},
    {ID_DISCRETIZE, &Doc::OnDiscretize},
    {ID_INVERT, &Doc::OnInvert},
    {ID_STITCH, &Doc::OnStitch},
    {ID_PAIR, &Doc::OnPair},
    {ID_INOUT_REVERSE, &Doc::OnInOutReverse},
    {ID_GROUP, &Doc::OnGroup},
    {ID_ARRAY, &Doc::OnArray},
    {ID_UNGROUP, &Doc::OnUngroup},
    // Cutters and line attributes.
    {ID_ASSIGN_HEAD1, &Doc::OnAssignHead1},
    {ID_ASSIGN_HEAD2, &Doc::OnAssignHead2},
    {ID_ASSIGN_HEAD3, &Doc::OnAssignHead3},
    {ID_ASSIGN_HEAD4, &Doc::OnAssignF4},
    {ID_CLEAR_CUTTER, &Doc::OnClearCutter},
    {ID_CLINED_ON, &Doc::OnClinedOn},
    {ID_CLINED_OFF, &Doc::OnClinedOff},
    {ID_CREASE_MINUS, &Doc::OnCreaseMinus},
    {ID_CREASE_ZERO, &Doc::OnCreaseZero},
    {ID_CREASE_PLUS, &Doc::OnCreasePlus},
    // Names and depths.
    {ID_CURVE_NAME, &Doc::OnCurveName},
    {ID_MODIFY_DEPTH, &Doc::OnModifyDepth},
    // Files.
    {ID_OPEN_FILE, &Doc::OnFileOpen},
    {ID_SAVE_FILE, &Doc::OnFileSave},
    {ID_OPEN_CUTTING_CURVE_FILE, &Doc::OnOpenCuttingCurveFile},
    {ID_IMPORT, &Doc::OnImport},
    {ID_IMPORT_FOLDER, &Doc::OnImportFolder},
    // Alignment.
    {ID_ALIGN_TOP, &Doc::OnAlignTop},
    {ID_ALIGN_BOTTOM, &Doc::OnAlignBottom},
    {ID_ALIGN_LEFT, &Doc::OnAlignLeft},
    {ID_ALIGN_RIGHT, &Doc::OnAlignRight},
    {ID_ALIGN_CENTRE_X, &Doc::OnAlignCentreX},
    {ID_ALIGN_CENTRE_Y, &Doc::OnAlignCentreY},
    {ID_ALIGN_CENTRES, &Doc::OnAlignCentres},
    // Curve edits without undo, and the grade.
    {ID_START_AT_CORNER, &Doc::OnStartAtCorner},
    {ID_OFFSET_CURVES, &Doc::OnOffsetCurves},
    {ID_CLEAR_INFILL, &Doc::OnClearInfill},
    {ID_MARK_ROUGH, &Doc::OnMarkRough},
    {ID_INFILL, &Doc::OnInfill},
    {ID_ONE_LINE, &Doc::OnOneLine},
    {ID_GRADE_A, &Doc::OnGradeA},
    {ID_GRADE_B, &Doc::OnGradeB},
    {ID_GRADE_C, &Doc::OnGradeC},
    {ID_GRADE_D, &Doc::OnGradeD},
    {ID_GRADE_E, &Doc::OnGradeE},
    {ID_GRADE_F, &Doc::OnGradeF},
    {ID_NAME_PARTS, &Doc::OnNameParts},
    {ID_EXTEND_LENGTH, &Doc::OnExtendLength},
    // Replacements.
    {ID_DOT_LINE, &Doc::OnDotLine},
    // Hand-over commands.
    {ID_NEST_TASK_ORIGIN, &Doc::OnNestTask},
    {ID_NEST_TASK, &Doc::OnNestTask},
    {ID_CONTOUR, &Doc::OnContour},
    {ID_NEST_CLIENT_VIEW, &Doc::OnNestClientView},
    {ID_CUT_DOT, &Doc::OnCutDot},
    {ID_CHECK_LOG_FILE, &Doc::OnCheckLogFile},
    {ID_PAINTER, &Doc::OnPainter},
    {ID_DOC_NOTHING_C, &Doc::OnEmptyCommand},
    {ID_SHORTCUT_HELP, &Doc::OnShortcutHelp},
    {ID_CUTTER_PARAMETER, &Doc::OnCutterParameter},
    {ID_LARGE_MACHINE, &Doc::OnLargeMachine},
    {ID_PLOT, &Doc::OnPlot},
    {ID_CIRCLE_FIT, &Doc::OnCircleFit},
    // Windows of other layers.
    {ID_INFILL_PARAMETERS, &Doc::OnInfillParameters, &Doc::CanOpenInfillParameters},
    {ID_DUAL_BEAM, &Doc::OnDualBeam, &Doc::CanOpenDualBeam},
    {ID_ENGRAVING_MACHINE, &Doc::OnEngravingMachine, &Doc::CanOpenEngravingMachine},
    {ID_BACKUP_PARAMETERS, &Doc::OnBackupParameters},
    {ID_CHECK_SEAL_PART, &Doc::OnCheckSealPart, &Doc::CanCheckSealPart},
    {ID_SHOW_NEST_CLIENT, &Doc::OnShowNestClient},
    {ID_CODE_TEETH, &Doc::OnCodeTeeth, &Doc::CanOpenCodeTeeth},
    {ID_DOC_NOTHING_A, &Doc::OnEmptyCommand},
    {ID_DOC_NOTHING_B, &Doc::OnEmptyCommand},
    // Transform dialogs.
    {ID_EDIT_MOVE, &Doc::OnEditMove},
    {ID_EDIT_ROTATE, &Doc::OnEditRotate},
    {ID_EDIT_MIRROR, &Doc::OnEditMirror},
    {ID_EDIT_OFFSET, &Doc::OnEditOffset},
    // Copy, paste, rotation steps and mirror.
    {ID_COPY_CURVES, &Doc::OnCopyCurves},
    {ID_COPY_MIRRORED, &Doc::OnCopyMirrored},
    {ID_PASTE_CURVES, &Doc::OnPasteCurves},
    {ID_ROTATE_STEP_15, &Doc::OnRotateStep15},
    {ID_ROTATE_STEP_30, &Doc::OnRotateStep30},
    {ID_ROTATE_STEP_45, &Doc::OnRotateStep45},
    {ID_ROTATE_STEP_90, &Doc::OnRotateStep90},
    {ID_ROTATE_STEP_1, &Doc::OnRotateStep1},
    {ID_ROTATE_STEP_3, &Doc::OnRotateStep3},
    {ID_ROTATE_STEP_5, &Doc::OnRotateStep5},
    {ID_ROTATE_STEP_10, &Doc::OnRotateStep10},
    {ID_MIRROR_O, &Doc::OnMirrorO},
    {ID_MIRROR_X, &Doc::OnMirrorX},
    {ID_MIRROR_Y, &Doc::OnMirrorY},
    // Interaction states.
    {ID_ROTATE_INTERACTIVE, &Doc::OnRotateInteractive},
    {ID_DRAG_SELECTION, &Doc::OnDragSelection},
    {ID_FIT_ALL, &Doc::OnFitAll},
    {ID_DRAW_CANCEL, &Doc::OnDrawCancel},
    {ID_DRAW_FINISH, &Doc::OnDrawEnd},
    {ID_DRAW_CLOSE, &Doc::OnDrawClose},
    {ID_PICK_STATE, &Doc::OnPickState},
    {ID_MOVE_TO_ORIGIN, &Doc::OnMoveToOrigin},
    {ID_REPEAT_LAST, &Doc::OnRepeatLast},
    // Stations and the placement at their origins.
    {ID_SET_STATION2, &Doc::OnSetStation2},
    {ID_ADD_STATIONS, &Doc::OnAddStations},
    {ID_DELETE_STATIONS, &Doc::OnDeleteStations},
    {ID_COPY_TO_ALL_STATIONS, &Doc::OnCopyToAllStations},
    {ID_PLACE_AT_STATION_ORIGINS, &Doc::OnPlaceAtStationOrigins},
    {ID_CENTRE_AT_STATION_ORIGINS, &Doc::OnCentreAtStationOrigins},
    {ID_PLACE_ALL_AT_ZERO, &Doc::OnPlaceAllAtZero},
    // Print sheet, template export and snapshot restore.
    {ID_PRINT_SHEET, &Doc::OnPrintSheet, &Doc::CanPrintSheet},
    {ID_EXPORT_TEMPLATE, &Doc::OnExportTemplate},
    {ID_RESTORE_SNAPSHOT, &Doc::OnRestoreSnapshot},
    // Parameter windows, infill and scale.
    {ID_SYSTEM_PARAMETERS, &Doc::OnSystemParameters, &Doc::CanOpenSystemParameters},
    {ID_USER_PARAMETERS, &Doc::OnUserParameters, &Doc::CanOpenUserParameters},
    {ID_MODIFY_PASSWORD, &Doc::OnModifyPassword, &Doc::CanModifyPassword},
    {ID_MACHINE_VIEW, &Doc::OnMachineView, &Doc::CanOpenMachineView},
    {ID_INFILL_WITH_PARAMETERS, &Doc::OnInfillWithParameters, &Doc::CanOpenInfillParameters},
    {ID_SCALE_SELECTION, &Doc::OnScaleSelection},
    {ID_PROJECTOR, &Doc::OnProjector, &Doc::CanOpenProjector},
};

// The entity's selection mark: a compound curve's own flag together with the drawn base mark.
void SetSelectionMark(CEntity* entity, bool selected) {
    // A compound curve carries two marks that must agree: m_bSelected, which every entity has, and
    // its own m_bCurveSelected, which SelectAll tests when it gathers the curves for the box. The
    // selection mixes entity kinds, so the cast finds out whether the second one exists.
    entity->m_bSelected = selected ? 1 : 0;
    if (auto* curve = dynamic_cast<CCompoundCurve*>(entity)) {
        curve->m_bCurveSelected = selected ? 1 : 0;
    }
}

template <class Array>
void ClearMarks(Array& array) {
    // Resets the base mark alone. A compound curve's own flag is not touched here, so
    // ClearSelection first runs SetSelectionMark over the listed entities. The elements are used
    // without a null test: the arrays must hold no null entry.
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        array[i]->m_bSelected = 0;
    }
}

}  // namespace

const std::vector<DocCommandEntry>& DocCommandTable() {
    return kCommands;
}

// Scans from the top, so the first entry with the number wins and a second one with the same
// number would never be reached. The pointer leads into the constant table and stays valid; null
// means that the document does not know the number.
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
    // The result tells whether the number belongs to the document, not whether anything was done:
    // FALSE only for a number outside the table, TRUE also for a command that is disabled at the
    // moment.
    const DocCommandEntry* entry = FindDocCommand(id);
    if (entry == nullptr) {
        return FALSE;
    }
    // An entry without a check function can be given at any time. Where there is one, it is asked
    // again here, since a command can arrive without its menu item having been updated first.
    if (entry->enabled != nullptr && !(this->*entry->enabled)()) {
        // These are greyed while their window cannot open: given anyway (a key, a button of a
        // panel), they say why in the log.
        static constexpr UINT kWindowCommands[] = {ID_INFILL_PARAMETERS, ID_MODIFY_PASSWORD,
                                                   ID_CHECK_SEAL_PART,   ID_DUAL_BEAM,
                                                   ID_CODE_TEETH,        ID_ENGRAVING_MACHINE};
        if (std::find(std::begin(kWindowCommands), std::end(kWindowCommands), id) !=
            std::end(kWindowCommands)) {
            LogUnavailableWindow(id);
        }
        return TRUE;
    }
    // Taken before the handler runs, because the comparison below needs the old count. If a listed
    // command finds 4 records and leaves 5, RecordChange has already marked the job; if it leaves
    // 4, the flag is set here.
    const int undoCount = m_UndoStack.GetUndoCount();
    (this->*entry->handler)();
    // The edits kept for undo mark the job as changed where they are recorded; these change the
    // curves without an undo record.
    static constexpr UINT kEditsWithoutUndo[] = {
        ID_COMBINE,       ID_PAIR,         ID_START_AT_CORNER, ID_CLINED_ON,  ID_ASSIGN_HEAD4,
        ID_OFFSET_CURVES, ID_CLEAR_INFILL, ID_MARK_ROUGH,      ID_STITCH,     ID_CREASE_MINUS,
        ID_CREASE_ZERO,   ID_CREASE_PLUS,  ID_CLINED_OFF,      ID_INFILL,     ID_ONE_LINE,
        ID_GRADE_A,       ID_GRADE_B,      ID_GRADE_C,         ID_GRADE_D,    ID_GRADE_E,
        ID_GRADE_F,       ID_NAME_PARTS,   ID_EXTEND_LENGTH,   ID_CURVE_NAME, ID_MODIFY_DEPTH,
        ID_DOT_LINE,      ID_CIRCLE_FIT};
    if (undoCount == m_UndoStack.GetUndoCount() &&
        std::find(std::begin(kEditsWithoutUndo), std::end(kEditsWithoutUndo), id) !=
            std::end(kEditsWithoutUndo)) {
        SetModifiedFlag();
    }
    return TRUE;
}

// The interaction state lives in the main view, not in the document. Without a view the answer is
// kEditStateNone, and SetEditState drops the new state without a word, so a state that was set can
// be read back only while a view exists.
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
    // The selection is two parallel lists: entry i of m_arrSelKind names the array, entry i of
    // m_arrSelIndex the place in it. Taking the shorter length keeps the loop inside both should
    // they ever differ.
    const INT_PTR count = std::min(m_arrSelKind.GetSize(), m_arrSelIndex.GetSize());
    for (INT_PTR i = 0; i < count; ++i) {
        if (m_arrSelKind[i] != ENTITY_COMPOUND_CURVE) {
            continue;
        }
        // The static cast relies on the kind test above. An index that no longer leads to an
        // entity gives null and is passed over, so the result can be shorter than the selection;
        // the order stays that of the selection.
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

// Looks at the kinds only and does not resolve the indexes, so it can answer true although
// GetSelectedCurves returns nothing. Code that needs the curves themselves must still check that
// list for being empty.
bool CRuviRIDoc::SelectionHasCurve() const {
    for (INT_PTR i = 0; i < m_arrSelKind.GetSize(); ++i) {
        if (m_arrSelKind[i] == ENTITY_COMPOUND_CURVE) {
            return true;
        }
    }
    return false;
}

// Compares addresses and reads nothing through the pointer, so it can be asked about a remembered
// curve that may have been freed. Live means listed in m_arrCurves here; m_bUsed is not looked at,
// unlike in FirstLiveSelectedCurve, where a live curve is one whose m_bUsed is 0.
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

// The two lists run in parallel: infos[i] describes the change to objects[i], so callers build
// them with equal length, as OnDeleteSelection does. The change itself is left to the command: a
// caller fills in the wanted result and does not apply it beforehand.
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
    // The document owns the preview curves, so they are deleted and not just dropped from the
    // list. The lock is held until the function ends, which keeps the view from meeting freed
    // pointers between the deletions and RemoveAll.
    for (INT_PTR i = m_arrPreviewCurves.GetSize() - 1; i >= 0; --i) {
        delete m_arrPreviewCurves[i];
    }
    m_arrPreviewCurves.RemoveAll();
}

// --- Selection reset and selection by name or colour -----------------------------------------

void CRuviRIDoc::ClearSelection() {
    // Must come before the lists are emptied, because the entities are found through them. It also
    // takes away the curves' own flag, which the sweep over the arrays further down leaves alone.
    for (CEntity* entity : GetSelectedEntities()) {
        SetSelectionMark(entity, false);
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    // Sweeps whole arrays and not just the listed entities, so that a base mark on an entity that
    // the lists do not name goes as well.
    ClearMarks(m_arrLines);
    ClearMarks(m_arrArcs);
    ClearMarks(m_arrEllipses);
    ClearMarks(m_arrLWPolyLines);
    ClearMarks(m_arrNurbs);
    ClearMarks(m_arrCurves);
    // Resetting the selection also cancels the interaction that was using it. Each case leaves its
    // state first and then releases what that state held: the unfinished entity, the copied curve
    // list, the preview curves or the curve whose start was being picked.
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
            // Cleared whether or not the curve was still in the job, so that no later reset can
            // follow the old pointer.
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
    // A negative m_nLayer means that no cutter is assigned, and such a curve is never hidden by a
    // cutter; nor is any curve when there is no view to ask. A curve on cutter 2 is left out while
    // the view reports cutter 2 as not shown, whereas one with -1 passes on to the contour test.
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
    // Applies to PagesWalked::All too: the whole page list is walked only while there is a current
    // page.
    if (doc.m_pCurPage == nullptr) {
        return;
    }
    const CDocViewLink* view = doc.FindMainView();
    const bool onlyOuter = doc.MachineParams().m_bOnlyShowOutContour != 0;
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
            // Unmarked before the match is tested, so a curve that was selected earlier but does
            // not match now loses its mark. Curves with m_bUsed or m_bHidden set get no further
            // than this and are not appended.
            SetSelectionMark(curve, false);
            if (curve->m_bUsed == 0 && curve->m_bHidden == 0 && matches(*curve)) {
                SetSelectionMark(curve, true);
                doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
                // A curve's place on its page is not its place in the document, so the curve's own
                // m_iIndex is stored and not the loop counter. GetEntityByKind later finds the
                // curve by it, which requires m_iIndex to be up to date when a selection is made.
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
    // Copied before the lists are emptied, since the first selected curve is found through them.
    // The name that is compared is m_strLayer, and it has to be equal as a whole.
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
    // With only lines or other entities selected there is no curve to take the colour from, and
    // the wanted number falls back to 0: the curves of colour 0 on the current page are then
    // selected.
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
    // Here the array position is the stored index. Of three lines where the second has m_bUsed
    // set, the first and third are selected: kinds receives the line kind twice, indexes receives
    // 0 and 2. Setting the base mark directly is enough, because SelectAll passes only arrays of
    // simple entities; compound curves go through AppendMatchingPageCurves.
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
    // The old marks go first, while the lists can still lead to their entities. Entities on hidden
    // cutters are skipped by the selection steps below, so this is where one that was selected
    // loses its mark.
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
    // The count and the box come from compound curves only; selected lines, arcs and the other
    // simple kinds add nothing to either. The count takes each selected curve with m_bOuter set,
    // the box each one that carries its own selection mark.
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
    // An extent from 10 to 110 gives 100. If the box comes back with its maximum below its
    // minimum, the size shown is 0 and not a negative number.
    const double width = std::max(0.0, box.m_dMaxX - box.m_dMinX);
    const double height = std::max(0.0, box.m_dMaxY - box.m_dMinY);
    CString status;
    // Three outer contours start the text with "3/"; the caption and the converted width and
    // height follow.
    status.Format("%d/", outerCount);
    status += GetLangText(kTextSelectionSize);
    // The size in the language's words, as a pick in the view writes it.
    status += ruviri::FormatLangText(kTextSelectionSizeValues, MmToUnit(width), MmToUnit(height));
    if (view != nullptr) {
        view->SetStatusPaneText(kStatusPaneSelection, status);
    }
    if (g_bKeepSelCopy != 0) {
        // Replaced as a whole, so nothing from an earlier selection remains in it. It holds the
        // pointers to the job's curves and not clones; emptying it deletes no curve.
        m_arrSelCurvesCopy.RemoveAll();
        for (CCompoundCurve* curve : selected) {
            m_arrSelCurvesCopy.Add(curve);
        }
    }
    RefreshViews();
}

// The table asks this for ID_DELETE_KEY only. ID_DELETE_SELECTION reaches the handler without it,
// so the handler has to cope with an empty selection itself.
bool CRuviRIDoc::CanDeleteSelection() const {
    return !m_arrSelKind.IsEmpty();
}

void CRuviRIDoc::OnDeleteSelection() {
    // While vertices are being edited, the same command removes the marked vertices of
    // m_pEditCurve instead of the selected entities, and returns before the entity deletion below.
    if (GetEditState() == kEditStateVertexEdit) {
        LogCommandText(kTextDeleteVertices);
        CCompoundCurve* curve = m_pEditCurve;
        // Tested before the first access, because the edited curve is only remembered by pointer
        // and may have left the job in the meantime.
        if (!IsLiveCurve(curve)) {
            return;
        }
        // Called while the vertex list is still whole; the closing step below then reads
        // m_bClosed.
        curve->TestClosed();
        // The marked vertices (m_nFlag set by the vertex editing) leave; the others stay in order,
        // as new dots: the vertex-list record owns the list it holds.
        std::vector<CDot*> kept;
        for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
            if (curve->m_aVertices[i]->GetFlag() == 0) {
                kept.push_back(new CDot(*curve->m_aVertices[i]));
            }
        }
        // Keeps a closed curve closed when one of its end vertices was removed. From A B C D A
        // without the first A, B C D A is left and a copy of B is added; without the inner B, A C
        // D A still ends where it began and nothing is added. With two vertices or fewer left, the
        // curve is not closed again.
        if (curve->m_bClosed != 0 && kept.size() > 2 && !CDot::IsNear(kept.front(), kept.back())) {
            kept.push_back(new CDot(*kept.front()));
        }
        EntityInfo info;
        info.vertices = std::move(kept);
        // The braces copy info, yet the copied list holds the same dot pointers. They belong to
        // the record from here on and must not be deleted in this function.
        RecordChange(OBJ_REPLACE_VERTICES, {curve}, {info});
        m_arrSelKind.RemoveAll();
        m_arrSelIndex.RemoveAll();
        RefreshViews();
        return;
    }
    LogCommandText(kTextDelete);
    // Nothing is freed: each entity gets an info with the deleted state, and the record carries it
    // out. The selection marks are removed here because the lists that name these entities are
    // emptied afterwards.
    std::vector<CEntity*> objects = GetSelectedEntities();
    std::vector<EntityInfo> infos(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SetSelectionMark(objects[i], false);
        infos[i].deleted = true;
    }
    // An empty selection, or one whose indexes all lead nowhere, makes no record and so does not
    // mark the job as changed. The lists are emptied all the same.
    if (!objects.empty()) {
        RecordChange(OBJ_SET_DELETED, std::move(objects), std::move(infos));
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    RefreshViews();
}

void CRuviRIDoc::OnStartPoint() {
    // A pick can begin only when no other interaction is running, so it cannot take over the state
    // of a drawing or of copies being placed.
    if (GetEditState() != kEditStateNone) {
        return;
    }
    LogCommandText(kTextStartPoint);
    // Two or more entries are refused with a message, whatever their kinds; an empty selection
    // ends quietly. A single entry that is not a compound curve, or whose index finds none, gets
    // the same message further down.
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
    // From here the pick is pending, and this function does not wait for it. ClearSelection is the
    // way out: it sees this state, takes m_bChoosingStart back and resets the start, provided that
    // the curve is still in the job.
    SetEditState(kEditStateStartPoint);
    g_nEditKind = kEditStateStartPoint;
    curve->ResetStart();
    SetSelectionMark(curve, true);
    curve->m_bChoosingStart = 1;
    // Only a remembered pointer, with no ownership. Code that runs later has to ask IsLiveCurve
    // before using it, as ClearSelection does.
    m_pStartPointCurve = curve;
    RefreshViews();
}
