// The transform dialogs of the curve menu with their preview copies, and the copy, mirrored copy,
// paste, rotation step and mirror commands. The preview copies belong to the document and never
// enter the curve list, so freeing them touches no undo record; the changes the commands make to
// the job go through the undo stack where they are undoable.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/document/TransformDialogs.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

namespace {

// Runs each transform as one sequence: BeginTransform duplicates the selected curves into
// m_arrTransformPreview and lists their sources in m_arrSelCurvesCopy, a replaceable runner shows
// the dialog, an OK applies the values to the sources, and EndTransform frees the duplicates. The
// preview methods alter only the duplicates, under the view's drawing lock, while
// AdoptTransformPreview turns them into curves of the job instead. Copying fills the clipboard
// list at once or, for a large selection, in the background. Pasting only switches the edit state.
// The rotation step and mirror commands are thin wrappers that pass a fixed number on.
constexpr int kTextMoveLog = 45;
constexpr int kTextRotateLog = 46;
constexpr int kTextMirrorLog = 25;
constexpr int kTextOffsetLog = 47;
constexpr int kTextCopyManyQuestion = 1402;
// Above this many selection entries the copy asks first and runs on a worker.
constexpr INT_PTR kCopyAtOnceLimit = 200;
constexpr int kTextCopied = 3000;
constexpr int kTextNothingCopied = 3001;
constexpr int kStatusPaneMessage = 1;

// A function-local static is built on first use, so a runner can be installed even while other
// static objects are still being initialised.
TransformDialogRunner& Runner() {
    static TransformDialogRunner runner;
    return runner;
}

// The common box of the curves' cached boxes; false for an empty list.
bool CachedBox(const CCompoundCurveArray& curves, CBox3D& box) {
    // Stays false until the first curve has given the box its start values; an empty list leaves
    // the caller's box untouched. Curves spanning X 0 to 10 and 5 to 30 give 0 to 30.
    bool any = false;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const CBox3D own = curves[i]->GetBoundingRect(false);
        if (!any) {
            box.Set(own.m_dMinX, own.m_dMaxX, own.m_dMinY, own.m_dMaxY, 0.0, 0.0);
            any = true;
        } else {
            box.Set(std::min(box.m_dMinX, own.m_dMinX), std::max(box.m_dMaxX, own.m_dMaxX),
                    std::min(box.m_dMinY, own.m_dMinY), std::max(box.m_dMaxY, own.m_dMaxY), 0.0, 0.0);
        }
    }
    return any;
}

// All curves are mirrored about one shared point, the middle of the box the caller gives, so their
// arrangement is mirrored as a whole rather than each curve in its own place. A box from X 10 to
// 30 gives the centre 20.
void MirrorAboutBoxCentre(const CCompoundCurveArray& curves, const CBox3D& box, int axis) {
    const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
    const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        curves[i]->MirrorAxis(cx, cy, axis);
    }
}

}  // namespace

// The swap leaves the former runner in the parameter, which is returned so that the caller can put
// it back later.
TransformDialogRunner SetTransformDialogRunner(TransformDialogRunner runner) {
    std::swap(Runner(), runner);
    return runner;
}

// With no runner installed the answer is a cancel, so the commands change no curve and only clean
// up their copies.
int RunTransformDialog(CRuviRIDoc& doc, TransformDialogKind kind, TransformDialogValues& values) {
    const TransformDialogRunner& runner = Runner();
    return runner ? runner(doc, kind, values) : IDCANCEL;
}

// --- Transform dialogs -------------------------------------------------------------------------

void CRuviRIDoc::ClearTransformPreview() {
    // The view may be drawing them.
    CSemaphoreLock viewLock(&g_csViewDraw);
    for (INT_PTR i = m_arrTransformPreview.GetSize() - 1; i >= 0; --i) {
        delete m_arrTransformPreview[i];
    }
    // Emptied under the same lock as the deletes, so the view cannot meet a pointer to a freed
    // copy in between.
    m_arrTransformPreview.RemoveAll();
}

namespace {

// The start every transform command shares; false when an interaction runs. The rotate command
// also needs a copied curve for its centre.
bool BeginTransform(CRuviRIDoc& doc, int logText, bool needsCurve) {
    g_bShowPreview = 0;
    doc.GetMainView();
    // A refusal here comes before the lists are touched: they may be in use by the running
    // interaction. The callers then return without EndTransform.
    if (doc.GetEditState() != kEditStateNone) {
        return false;
    }
    CRuviRIDoc::LogCommandText(logText);
    doc.ClearTransformPreview();
    doc.m_arrSelCurvesCopy.RemoveAll();
    for (CCompoundCurve* source : doc.GetSelectedCurves()) {
        auto* copy = new CCompoundCurve(*source);
        source->CopyMoved(copy, 0.0, 0.0, 0.0);
        copy->m_aiBoxLock.RemoveAll();
        // The group entries still hold the sources' indices at this point; AdoptTransformPreview
        // translates them if the copies join the job.
        for (INT_PTR g = 0; g < source->m_aiBoxLock.GetSize(); ++g) {
            copy->m_aiBoxLock.Add(source->m_aiBoxLock[g]);
        }
        // The key by which AdoptTransformPreview finds the copy that belongs to a source's index.
        copy->m_nOldIndex = source->m_iIndex;
        // Brings the copy's box up to date, because MirrorTransformPreview later reads the cached
        // boxes without recomputing them.
        copy->GetBoundingRect(true);
        doc.m_arrTransformPreview.Add(copy);
        // Despite the list's name these are the job's own curves, in the same order as their
        // previews. The commands apply the confirmed values to them, so this list must never be
        // used to delete anything.
        doc.m_arrSelCurvesCopy.Add(source);
    }
    if (needsCurve) {
        // An empty selection has no box to take a centre from. Nothing needs freeing on this
        // return, since no copy was made either.
        if (doc.m_arrSelCurvesCopy.IsEmpty()) {
            return false;
        }
        const CBox3D box = doc.GetListExtents(doc.m_arrSelCurvesCopy);
        // The middle of the common box: X 0 to 100 and Y 20 to 60 give the centre (50, 40).
        doc.m_dotRotateCentre.SetXYZ((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0,
                                     0.0);
    }
    return true;
}

// Whatever the dialog answered, its copies go: the paste's preview flag would otherwise show them
// again.
void EndTransform(CRuviRIDoc& doc) {
    // After a cancel this is the call that frees the copies. After an OK the command has already
    // cleared them, and it finds an empty list.
    doc.ClearTransformPreview();
    g_bShowPreview = 0;
    doc.RefreshViews();
}

// Collects plain pointers for RecordChange, in list order; the curves stay owned by the job.
std::vector<CEntity*> SourceEntities(const CCompoundCurveArray& sources) {
    std::vector<CEntity*> entities;
    for (INT_PTR i = 0; i < sources.GetSize(); ++i) {
        entities.push_back(sources[i]);
    }
    return entities;
}

}  // namespace

void CRuviRIDoc::OnEditMove() {
    if (!BeginTransform(*this, kTextMoveLog, false)) {
        return;
    }
    TransformDialogValues values;
    if (RunTransformDialog(*this, TransformDialogKind::Move, values) == IDOK) {
        ClearTransformPreview();
        if (!m_arrSelCurvesCopy.IsEmpty()) {
            std::vector<CEntity*> objects = SourceEntities(m_arrSelCurvesCopy);
            // One info for each curve, matched by position, so both vectors must keep the same
            // length.
            std::vector<EntityInfo> infos(objects.size());
            for (EntityInfo& info : infos) {
                // The dialog's numbers are in the operator's unit and are converted here, because
                // the recorded offset is in millimetres.
                info.offset = CVector2D(UnitToMm(values.moveX), UnitToMm(values.moveY));
            }
            RecordChange(OBJ_MOVE, std::move(objects), std::move(infos));
            m_arrSelCurvesCopy.RemoveAll();
        }
    }
    EndTransform(*this);
}

void CRuviRIDoc::OnEditRotate() {
    if (!BeginTransform(*this, kTextRotateLog, true)) {
        return;
    }
    TransformDialogValues values;
    if (RunTransformDialog(*this, TransformDialogKind::Rotate, values) == IDOK) {
        ClearTransformPreview();
        if (!m_arrSelCurvesCopy.IsEmpty()) {
            std::vector<CEntity*> objects = SourceEntities(m_arrSelCurvesCopy);
            std::vector<EntityInfo> infos(objects.size());
            for (EntityInfo& info : infos) {
                info.angle = values.angle;
                // The same document member that RotateTransformPreview turns about, so the
                // recorded rotation and the preview share one centre.
                info.centerX = m_dotRotateCentre.m_dX;
                info.centerY = m_dotRotateCentre.m_dY;
            }
            RecordChange(OBJ_ROTATE, std::move(objects), std::move(infos));
            m_arrSelCurvesCopy.RemoveAll();
        }
    }
    EndTransform(*this);
}

void CRuviRIDoc::OnEditMirror() {
    if (!BeginTransform(*this, kTextMirrorLog, false)) {
        return;
    }
    // Building the dialog mirrors the copies about its first axis, the vertical one.
    TransformDialogValues values;
    if (RunTransformDialog(*this, TransformDialogKind::Mirror, values) == IDOK) {
        ClearTransformPreview();
        if (!m_arrSelCurvesCopy.IsEmpty()) {
            // The source list only tells whether there is something to mirror;
            // MirrorSelectedCurves is given just the axis.
            MirrorSelectedCurves(values.mirrorAxis);
            m_arrSelCurvesCopy.RemoveAll();
        }
    }
    EndTransform(*this);
}

void CRuviRIDoc::OnEditOffset() {
    if (!BeginTransform(*this, kTextOffsetLog, false)) {
        return;
    }
    TransformDialogValues values;
    if (RunTransformDialog(*this, TransformDialogKind::Offset, values) == IDOK) {
        ClearTransformPreview();
        if (!m_arrSelCurvesCopy.IsEmpty()) {
            // The typed sign is dropped and the side alone decides: -3 with side 1 gives +3 units,
            // and -3 with another side gives -3 units, each converted to millimetres.
            const double distance = UnitToMm(std::fabs(values.offsetDistance));
            const double signedDistance = values.offsetSide == 1 ? distance : -distance;
            for (INT_PTR i = 0; i < m_arrSelCurvesCopy.GetSize(); ++i) {
                // Open curves have no inside to offset towards; OffsetClosed leaves them.
                m_arrSelCurvesCopy[i]->OffsetClosed(signedDistance);
            }
            m_arrSelCurvesCopy.RemoveAll();
            // The curves were changed in place without RecordChange, so the job is marked as
            // modified here.
            SetModifiedFlag();
        }
    }
    EndTransform(*this);
}

// The copies keep what earlier calls did to them, so the caller passes the difference from the
// last position: going from 5 to 8 takes a call with 3.
void CRuviRIDoc::MoveTransformPreview(double dx, double dy) {
    {
        // The inner block ends the lock before the redraw is requested, as drawing may need the
        // same lock.
        CSemaphoreLock viewLock(&g_csViewDraw);
        for (INT_PTR i = 0; i < m_arrTransformPreview.GetSize(); ++i) {
            m_arrTransformPreview[i]->Move(dx, dy, 0.0);
        }
    }
    RefreshViews();
}

// Turns add up from call to call, so the angle is the change since the last call, not the total.
void CRuviRIDoc::RotateTransformPreview(double degrees) {
    {
        CSemaphoreLock viewLock(&g_csViewDraw);
        CDot centre(m_dotRotateCentre);
        for (INT_PTR i = 0; i < m_arrTransformPreview.GetSize(); ++i) {
            m_arrTransformPreview[i]->Rotate(&centre, degrees);
        }
    }
    RefreshViews();
}

// Mirroring keeps the centre of the common box, so a second call with the same axis brings the
// copies back. A change of axis therefore needs the old one undone first.
void CRuviRIDoc::MirrorTransformPreview(int axis) {
    CBox3D box;
    if (!CachedBox(m_arrTransformPreview, box)) {
        return;
    }
    {
        CSemaphoreLock viewLock(&g_csViewDraw);
        MirrorAboutBoxCentre(m_arrTransformPreview, box, axis);
    }
    RefreshViews();
}

// The distance is signed as in OnEditOffset and works on the copies as the last call left them.
void CRuviRIDoc::OffsetTransformPreview(double distance) {
    {
        CSemaphoreLock viewLock(&g_csViewDraw);
        for (INT_PTR i = 0; i < m_arrTransformPreview.GetSize(); ++i) {
            m_arrTransformPreview[i]->OffsetClosed(distance);
        }
    }
    RefreshViews();
}

void CRuviRIDoc::AdoptTransformPreview() {
    // Separates old from new: with 10 curves in the job and 3 copies, first is 10 and the copies
    // take the indices 10 to 12.
    const INT_PTR first = m_arrCurves.GetSize();
    {
        CSemaphoreLock viewLock(&g_csViewDraw);
        for (INT_PTR i = 0; i < m_arrTransformPreview.GetSize(); ++i) {
            m_arrCurves.Add(m_arrTransformPreview[i]);
        }
        // The job owns the copies now.
        m_arrTransformPreview.RemoveAll();
    }
    for (INT_PTR i = 0; i < first; ++i) {
        m_arrCurves[i]->m_bCurveSelected = 0;
        m_arrCurves[i]->m_bSelected = 0;
    }
    // The two selection arrays are parallel, kind and index at the same position, so they are
    // emptied and refilled together.
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (INT_PTR i = first; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        // The index has to equal the curve's place in the job's list, since selection and group
        // entries refer to curves by it.
        curve->m_iIndex = static_cast<int>(i);
        curve->m_pDoc = this;
        curve->UpdateDirectionMarks();
        curve->GetBoundingRect(true);
        curve->TestClosed();
        AddCurveToPage(0, curve);
        RegisterCurveLayer(curve);
        curve->m_bCurveSelected = 1;
        curve->m_bSelected = 1;
        m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_arrSelIndex.Add(static_cast<int>(i));
    }
    // The group entries named the sources; they now name the copies, and a partner that was not
    // copied drops out, so copied groups form groups of their own.
    for (INT_PTR i = first; i < m_arrCurves.GetSize(); ++i) {
        CArray<int, int>& ids = m_arrCurves[i]->m_aiBoxLock;
        if (ids.IsEmpty()) {
            continue;
        }
        // Collected apart so that the old entries can still be read. Sources 2 and 5 with the
        // group 2, 5 and copies at 10 and 11 give 10, 11; if only 2 was copied, its copy keeps
        // just 10.
        CArray<int, int> renamed;
        for (INT_PTR g = 0; g < ids.GetSize(); ++g) {
            for (INT_PTR j = first; j < m_arrCurves.GetSize(); ++j) {
                if (m_arrCurves[j]->m_nOldIndex == ids[g]) {
                    renamed.Add(static_cast<int>(j));
                    break;
                }
            }
        }
        ids.RemoveAll();
        for (INT_PTR g = 0; g < renamed.GetSize(); ++g) {
            ids.Add(renamed[g]);
        }
    }
    // Without copies the job itself is unchanged and is not marked, though the selection has been
    // cleared.
    if (m_arrCurves.GetSize() > first) {
        SetModifiedFlag();
    }
    RefreshViews();
}

// --- Copy, mirrored copy, paste ---------------------------------------------------------------

void CRuviRIDoc::OnCopyCurves() {
    // Exactly 200 entries are still copied at once; 201 bring up the question.
    if (m_arrSelKind.GetSize() > kCopyAtOnceLimit) {
        if (AfxMessageBox(GetLangText(kTextCopyManyQuestion), MB_YESNO) == IDYES) {
            StartBackgroundOperation(&CRuviRIDoc::CopySelectionToClipboard);
        }
        // Returns before the status message, because the clipboard count is not final while the
        // worker may be running.
        return;
    }
    CopySelectionToClipboard();
    // The copies wait unseen until a paste: the status line tells what was taken.
    if (CDocViewLink* view = FindMainView()) {
        const int copied = static_cast<int>(m_arrClipboard.GetSize());
        view->SetStatusPaneText(kStatusPaneMessage, copied > 0 ? ruviri::FormatLangText(kTextCopied, copied)
                                                               : GetLangText(kTextNothingCopied));
    }
}

void CRuviRIDoc::OnCopyMirrored() {
    const int state = GetEditState();
    // During placing or moving, the curves already in hand are mirrored and no new copy is taken.
    // The box stored with them supplies the centre.
    if (state == kEditStatePlacingCopies || state == kEditStatePlacingRotated) {
        CSemaphoreLock viewLock(&g_csViewDraw);
        MirrorAboutBoxCentre(m_arrClipboard, m_rcClipboard, 1);
    } else if (state == kEditStateMovingSelection) {
        CSemaphoreLock viewLock(&g_csViewDraw);
        MirrorAboutBoxCentre(m_arrSelCurvesCopy, m_rcSelBox, 1);
    } else if (m_arrSelKind.GetSize() > kCopyAtOnceLimit) {
        if (AfxMessageBox(GetLangText(kTextCopyManyQuestion), MB_YESNO) == IDYES) {
            StartBackgroundOperation(&CRuviRIDoc::CopySelectionMirrored);
        }
        return;
    } else {
        CopySelectionMirrored();
    }
    RefreshViews();
}

void CRuviRIDoc::OnPasteCurves() {
    if (m_arrClipboard.IsEmpty()) {
        return;
    }
    // Adds no curve to the job: it only starts the placing, with the document's state and the
    // global edit kind set to the same value. The clipboard is left as it is.
    SetEditState(kEditStatePlacingCopies);
    g_nEditKind = kEditStatePlacingCopies;
    g_bShowPreview = 1;
    RefreshViews();
}

// --- Rotation steps and mirror ----------------------------------------------------------------

void CRuviRIDoc::SetRotateStepOfView(double degrees) {
    const int state = GetEditState();
    // The step is passed on only in the states where curves are being drawn, moved or placed; in
    // others the command does nothing.
    if (state != kEditStateDrawing && state != kEditStateMovingSelection &&
        state != kEditStatePlacingCopies && state != kEditStatePlacingRotated) {
        return;
    }
    if (CDocViewLink* view = GetMainView()) {
        view->SetRotateStep(degrees);
    }
}

void CRuviRIDoc::OnRotateStep1() {
    SetRotateStepOfView(1.0);
}
void CRuviRIDoc::OnRotateStep3() {
    SetRotateStepOfView(3.0);
}
void CRuviRIDoc::OnRotateStep5() {
    SetRotateStepOfView(5.0);
}
void CRuviRIDoc::OnRotateStep10() {
    SetRotateStepOfView(10.0);
}
void CRuviRIDoc::OnRotateStep15() {
    SetRotateStepOfView(15.0);
}
void CRuviRIDoc::OnRotateStep30() {
    SetRotateStepOfView(30.0);
}
void CRuviRIDoc::OnRotateStep45() {
    SetRotateStepOfView(45.0);
}
void CRuviRIDoc::OnRotateStep90() {
    SetRotateStepOfView(90.0);
}

// The axis numbers do not follow the order of the names: X passes 1, Y passes 0 and O passes 2.
// The mirror dialog's axis goes to the same function and must use the same numbers.
void CRuviRIDoc::OnMirrorX() {
    MirrorSelectedCurves(1);
}

void CRuviRIDoc::OnMirrorY() {
    MirrorSelectedCurves(0);
}

void CRuviRIDoc::OnMirrorO() {
    MirrorSelectedCurves(2);
}
