// The steps of the edit modes that the mouse handlers hand their events to: rotate (1), drag and
// drop (2, 3), paste and placement (4, 5), start point (6), move to origin (7), cutting order (8),
// text (9), vertex edit (10), area tools (11), code teeth (12), cut point (13), marker corner (16)
// and area pick (17). A step a mode does not list leaves the event to the handler's common part.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/document/DocCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "app/document/undo/MyObjCommand.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/polyline/Polyline.h"
#include "machine/card/NewMotionCard.h"
#include "view/RuviRIView.h"

namespace {

// These numbers are compared with g_iEditMode, where 0 stands for no mode running. The commands at
// the end of the file enter a mode when it is 0, and the press, move, release and wheel steps
// switch on it.
constexpr int kRotateMode = 1;
constexpr int kDragMode = 2;
constexpr int kDragDropMode = 3;
constexpr int kPasteMode = 4;
constexpr int kPlaceMode = 5;
constexpr int kStartPointMode = 6;
constexpr int kOriginMode = 7;
constexpr int kOrderMode = 8;
constexpr int kTextMode = 9;
constexpr int kVertexMode = 10;
constexpr int kAreaToolMode = 11;
constexpr int kCodeTeethMode = 12;
constexpr int kCutPointMode = 13;
constexpr int kCornerMode = 16;
constexpr int kAreaPickMode = 17;

// From this many curves only the box follows the mouse; the curves move once on the drop.
constexpr int kLiveMoveLimit = 200;
// Mode 7 snaps within this distance, in millimetres whatever the zoom.
constexpr double kOriginSnapMm = 5.0;

// Ids passed to GetLangText for the status pane. The last one is also written to the log when
// moved curves leave the table.
constexpr int kTextReady = 685;
constexpr int kTextText = 693;
constexpr int kTextOrder = 694;
constexpr int kTextPaste = 695;
constexpr int kTextOrigin = 947;
constexpr int kTextNoOriginPoint = 8605;
constexpr int kTextMovedOffTheTable = 8606;

// The rotate-step menu's items and the step each stands for.
struct RotateStepItem {
    unsigned command;
    double step;
};
// This table serves the check marks in the menu, the test in IsEditModeCommand and the assignment
// in OnEditModeCommand. A further step therefore needs its entry here and a menu action whose data
// holds the same command id.
constexpr RotateStepItem kRotateSteps[] = {
    {ID_ROTATE_STEP_1, 1},   {ID_ROTATE_STEP_3, 3},   {ID_ROTATE_STEP_5, 5},   {ID_ROTATE_STEP_10, 10},
    {ID_ROTATE_STEP_15, 15}, {ID_ROTATE_STEP_30, 30}, {ID_ROTATE_STEP_45, 45}, {ID_ROTATE_STEP_90, 90}};

// d = target - anchor with Shift keeping only the larger component (dy when they are equal).
void Constrain(bool shift, double& dx, double& dy) {
    if (!shift)
        return;
    // The smaller component is dropped: (30, -12) becomes (30, 0), while (5, 5) becomes (0, 5)
    // because a tie keeps dy.
    if (std::fabs(dx) <= std::fabs(dy))
        dx = 0.0;
    else
        dy = 0.0;
}

void MoveBox(CBox3D& box, double dx, double dy) {
    box.Set(box.m_dMinX + dx, box.m_dMaxX + dx, box.m_dMinY + dy, box.m_dMaxY + dy, box.m_dMinZ, box.m_dMaxZ);
}

// The vertex list of a closed curve rebuilt to start at its start mark (a vertex or a point of the
// segment that ends at vertex m_iStartIndex).
void RebuildFromStartMark(CCompoundCurve& curve) {
    // For a closed curve the last vertex repeats the first, so the seam is stored twice. Moving
    // the start means removing the old double point and adding a new one at the mark, while the
    // dots in between keep their objects and change only their place in the list.
    CDotArray& v = curve.m_aVertices;
    const int n = static_cast<int>(v.GetSize());
    const int k = curve.m_iStartIndex;
    // Fewer than three vertices or an index outside the list leaves the curve as it was.
    if (n < 3 || k < 0 || k >= n)
        return;
    std::vector<CDot*> rebuilt;
    std::vector<CDot*> dropped;
    if (curve.m_bStartReset != 0) {
        if (k == 0)
            return;
        for (int i = k; i < n; ++i)
            rebuilt.push_back(v[i]);
        // Index 0 is skipped because the last vertex, already added, stands at the same point.
        // With A B C D A' and k = 2 the list becomes C D A' B C', again five vertices, where C' is
        // a new dot so that the two ends are separate objects.
        for (int i = 1; i < k; ++i)
            rebuilt.push_back(v[i]);
        rebuilt.push_back(new CDot(*v[k]));
        dropped.push_back(v[0]);
    } else {
        if (curve.m_pStartDot == nullptr)
            return;
        const CDot point(*curve.m_pStartDot);
        rebuilt.push_back(new CDot(point));
        // Here the mark P lies inside a segment. With A B C D A' and k = 2 it sits between B and
        // C, and the finished list is P C D A' B P', one vertex longer than before.
        for (int i = k; i < n - 1; ++i)
            rebuilt.push_back(v[i]);
        if (k != 0)
            rebuilt.push_back(v[n - 1]);
        else
            dropped.push_back(v[n - 1]);
        for (int i = 1; i < k; ++i)
            rebuilt.push_back(v[i]);
        rebuilt.push_back(new CDot(point));
        dropped.push_back(v[0]);
    }
    // The rebuilt list holds mostly the same dot objects as the array, so the array is emptied and
    // refilled with pointers and the dots themselves are carried over.
    v.RemoveAll();
    for (CDot* dot : rebuilt)
        v.Add(dot);
    for (CDot* dot : dropped)
        delete dot;
    // The vertex order has changed, so what was derived from the old order is renewed here. The
    // box is computed afresh before the direction marks are updated.
    curve.ChainChanged();
    curve.m_bReady = 0;
    curve.GetBoundingRect(true);
    curve.UpdateDirectionMarks();
}

// Walks the menu and its submenus recursively and matches the id stored in the data of an action
// against the step table. The exact comparison of doubles works because a chosen step is copied
// from that same table; a step that is not in it leaves the listed items unchecked.
void CheckRotateStep(QMenu& menu, double step) {
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu())
            CheckRotateStep(*sub, step);
        const unsigned command = action->data().toUInt();
        for (const RotateStepItem& item : kRotateSteps)
            if (item.command == command) {
                action->setCheckable(true);
                action->setChecked(item.step == step);
            }
    }
}

// The curve the code teeth go on: the size-mark target while it is still a curve of the job,
// else the edited curve.
CCompoundCurve* CodeTeethCurve(CRuviRIDoc* document) {
    // The size-mark target may outlive its curve, so it is looked up among the live curves before
    // use. The result can be null, and the callers in the move and release steps test for that.
    if (document == nullptr)
        return nullptr;
    if (document->m_pCodeTeethCurve != nullptr && document->IsLiveCurve(document->m_pCodeTeethCurve))
        return document->m_pCodeTeethCurve;
    return document->m_pEditCurve;
}

}  // namespace

// The three hooks return a reference to a function object that starts empty and is filled from
// outside the view. The steps test it before the call, because calling an empty std::function
// throws.
ViewTextDialogFactory& ViewTextDialogHook() {
    static ViewTextDialogFactory factory;
    return factory;
}

CodeTeethSettingsSource& CodeTeethSettingsHook() {
    static CodeTeethSettingsSource source;
    return source;
}

PlacementCounter& PlacementCountHook() {
    static PlacementCounter counter;
    return counter;
}

// Returns the document's own list by reference, so a move through it changes the stored curves.
// The choice depends on g_iEditMode at the moment of the call, so it must be asked for while the
// mode is still set.
CCompoundCurveArray& CRuviRIView::PreviewList(CRuviRIDoc& document) {
    // The paste moves the copied curves themselves; the placement of nested parts its previews.
    return g_iEditMode == kPasteMode ? document.m_arrClipboard : document.m_arrPreviewCurves;
}

// Resets the mode, the preview flag and the status line. The preview lists keep their curves.
void CRuviRIView::CancelEditMode() {
    g_iEditMode = 0;
    g_bShowPreview = 0;
    SetStatusPaneText(1, GetLangText(kTextReady));
}

void CRuviRIView::StartRubberBand(const CDot& point) {
    // Both corners start on the press, so the band has no size until the mouse moves. The vertex
    // edit also sets these two dots itself, because it measures its drag from m_dotBandStart.
    m_dotBandStart.CopyFrom(&point);
    m_dotBandEnd.CopyFrom(&point);
    // With the mouse grabbed, the release reaches this view even when the button comes up outside
    // it.
    if (!HasCapture())
        grabMouse();
    m_bRubberBand = 1;
    // The copy is published after the flag is set, since it takes its dragging state from that
    // flag.
    PublishDrag();
}

void CRuviRIView::EndRubberBand(CPoint point, bool pick) {
    // The pick spans from m_ptDown to the release point, so a caller that moves m_ptDown to the
    // release must do so after this call. A zoom window ends its band without picking anything.
    if (pick && m_bZoomWindow == 0)
        PickAt(m_ptDown, point);
    if (HasCapture())
        releaseMouse();
    m_bRubberBand = 0;
    PublishDrag();
    update();
}

CRuviRIView::DragCopy CRuviRIView::ReadDragCopy() const {
    // Returned by value under the lock, so the reader gets corners and flags that belong together
    // even while the view publishes the next state.
    std::lock_guard<std::mutex> lock(m_dragCopyLock);
    return m_dragCopy;
}

void CRuviRIView::PublishDrag() {
    DragCopy copy;
    copy.dragging = m_bRubberBand != 0;
    copy.selectionMode = m_iViewMode == 0 && m_bZoomWindow == 0;
    copy.x0 = m_dotBandStart.m_dX;
    copy.y0 = m_dotBandStart.m_dY;
    copy.x1 = m_dotBandEnd.m_dX;
    copy.y1 = m_dotBandEnd.m_dY;
    // The copy is put together first and the lock covers just the assignment, which keeps a
    // waiting reader from being held up for long. A change to the band or its flags reaches
    // readers after the next call of this method.
    std::lock_guard<std::mutex> lock(m_dragCopyLock);
    m_dragCopy = copy;
}

void CRuviRIView::RotateSelectionByWheel(short delta) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr || m_pRotateCenter == nullptr)
        return;
    // One wheel notch is 120 units and the division is done in integers. With a step of 15, a
    // delta of 240 gives 30, -120 gives -15, and 60 gives 0.
    const double angle = (delta / 120) * m_dRotateStep;
    std::vector<CEntity*> curves;
    std::vector<EntityInfo> infos;
    for (int k = 0; k < document->m_arrSelKind.GetSize() && k < document->m_arrSelIndex.GetSize(); ++k) {
        const int index = document->m_arrSelIndex[k];
        // The two selection arrays run in parallel, and an entry of kind 6 holds an index into
        // m_arrCurves. Other kinds and indexes outside the list are passed over.
        if (document->m_arrSelKind[k] != 6 || index < 0 || index >= document->m_arrCurves.GetSize())
            continue;
        if (CCompoundCurve* curve = document->m_arrCurves[index]) {
            curves.push_back(curve);
            // One info goes in for one curve, so both vectors keep the same length and order for
            // the command.
            EntityInfo& info = infos.emplace_back();
            info.angle = angle;
            info.centerX = m_pRotateCenter->m_dX;
            info.centerY = m_pRotateCenter->m_dY;
        }
    }
    // A turn of nothing (a wheel step below one notch, or no curve selected) is not recorded.
    if (angle == 0.0 || curves.empty())
        return;
    // The curves are not turned here: the command does it when the undo stack executes it, so one
    // wheel event becomes one undo step.
    document->m_UndoStack.ExecuteCommand(
        new CMyObjCommand(document, OBJ_ROTATE, std::move(curves), std::move(infos)));
    update();
}

void CRuviRIView::ShowRotateStepMenu(CPoint screenPoint) {
    // The check marks are refreshed just before the menu opens, since the step may have changed
    // since it was last shown.
    CheckRotateStep(m_menu443, m_dRotateStep);
    ShowPopup(m_menu443, screenPoint);
}

// The dragged set follows the mouse: the curves themselves below 200, in any case the box.
void CRuviRIView::DragMovingSet(unsigned flags, const CDot& point, bool allCurves) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr || document->m_arrSelObjects.GetSize() == 0 || document->m_bDragFlag == 0)
        return;
    // The offset is taken from the drag start and not from the last event, so Shift can be pressed
    // or let go in mid-drag. The movement for this event is then the difference between the new
    // target and the last one.
    double dx = point.m_dX - document->m_ptDragStart.m_dX;
    double dy = point.m_dY - document->m_ptDragStart.m_dY;
    Constrain((flags & kMouseShift) != 0, dx, dy);
    const double tx = document->m_ptDragStart.m_dX + dx;
    const double ty = document->m_ptDragStart.m_dY + dy;
    // Example with Shift: start (100, 100), last target (110, 108), mouse (130, 104). The offset
    // (30, 4) becomes (30, 0), the target is (130, 100), and the set moves by (20, -8), which
    // brings it back onto the axis.
    const double sx = tx - document->m_dotMoveLast.m_dX;
    const double sy = ty - document->m_dotMoveLast.m_dY;
    // Mode 3 passes allCurves and moves the whole set whatever its size. Mode 2 stops moving the
    // curves at 200 and lets the box alone show the drag.
    if (allCurves || document->m_arrSelObjects.GetSize() < kLiveMoveLimit)
        for (int i = 0; i < document->m_arrSelObjects.GetSize(); ++i)
            if (CCompoundCurve* curve = document->m_arrSelObjects[i])
                curve->Move(sx, sy, 0.0);
    MoveBox(document->m_rcSelection, sx, sy);
    // In mode 3 the wheel can turn the curves while they hang on the mouse, so the rotation centre
    // has to travel with them.
    if (allCurves && m_pRotateCenter != nullptr)
        m_pRotateCenter->SetXYZ(m_pRotateCenter->m_dX + sx, m_pRotateCenter->m_dY + sy, 0.0);
    // The constrained target is stored, not the raw mouse position; otherwise the next difference
    // would include the component that Shift took away.
    document->m_dotMoveLast.SetXYZ(tx, ty, 0.0);
    if (!allCurves) {
        m_dDragDX = tx - document->m_ptDragStart.m_dX;
        m_dDragDY = ty - document->m_ptDragStart.m_dY;
    }
}

// The paste preview (the copied curves) follows the mouse the same way.
void CRuviRIView::DragPreview(unsigned flags, const CDot& point) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    CCompoundCurveArray& preview = PreviewList(*document);
    if (preview.GetSize() == 0)
        return;
    // As in DragMovingSet, the offset is measured from the anchor and narrowed by Shift before the
    // step since the last event is worked out.
    double dx = point.m_dX - document->m_ptPasteAnchor.m_dX;
    double dy = point.m_dY - document->m_ptPasteAnchor.m_dY;
    Constrain((flags & kMouseShift) != 0, dx, dy);
    const double tx = document->m_ptPasteAnchor.m_dX + dx;
    const double ty = document->m_ptPasteAnchor.m_dY + dy;
    // The paste's copies are where the last move left them; the placing state's floating copies
    // (entered from outside the view, with no press) have their box's lower-left corner on the
    // mouse, and their box moves with them.
    const bool placing = g_iEditMode == kPlaceMode;
    // When placing, the step is measured from the box: with its lower-left corner at (40, 10) and
    // the mouse at (100, 50) it is (60, 40), and afterwards that corner lies on the mouse. When
    // pasting, it is measured from the last target.
    const double sx = tx - (placing ? document->m_rcClipboard.m_dMinX : m_dotPreviewLast.m_dX);
    const double sy = ty - (placing ? document->m_rcClipboard.m_dMinY : m_dotPreviewLast.m_dY);
    if (preview.GetSize() < kLiveMoveLimit)
        for (int i = 0; i < preview.GetSize(); ++i)
            if (CCompoundCurve* curve = preview[i])
                curve->Move(sx, sy, 0.0);
    // The box moves from 200 curves on as well, where it is the part that shows the preview's
    // position.
    MoveBox(document->m_rcClipboard, sx, sy);
    m_dotPreviewLast.SetXYZ(tx, ty, 0.0);
    SetStatusPaneText(1, GetLangText(kTextPaste));
}

// The move executor is given the dragged set and the rest of the job when the entering command
// has not filled it.
static void FillMoveExecutor(CRuviRIDoc& document) {
    CDragMoveHelper& executor = document.m_DragMove;
    // An executor that already holds curves is left alone, even if the moving set has changed
    // since. Whoever collects a new set must clear the executor first, as OnEditModeCommand does.
    if (executor.GetCount() != 0)
        return;
    executor.Clear();
    for (int i = 0; i < document.m_arrSelObjects.GetSize(); ++i)
        if (CCompoundCurve* curve = document.m_arrSelObjects[i])
            executor.m_vecDragged.push_back(curve);
    for (int i = 0; i < document.m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = document.m_arrCurves[i];
        // A curve of the job goes into the others unless it is among the dragged ones. The search
        // is linear, so the time grows with the number of job curves times the number of dragged
        // curves.
        if (curve != nullptr && std::find(executor.m_vecDragged.begin(), executor.m_vecDragged.end(),
                                          curve) == executor.m_vecDragged.end())
            executor.m_vecOthers.push_back(curve);
    }
}

void CRuviRIView::EditModePress(const CDot& point) {
    CRuviRIDoc* document = GetDocument();
    const int mode = g_iEditMode;
    switch (mode) {
        case kRotateMode:
            // A press moves the centre about which the next wheel turns go; the curves stay where
            // they are.
            if (m_pRotateCenter != nullptr)
                m_pRotateCenter->SetXYZ(point.m_dX, point.m_dY, 0.0);
            break;
        case kDragDropMode:
            if (document != nullptr && document->m_bDragFlag != 0) {
                // The second press drops: the curves go back and the executor records the move.
                const double bx = document->m_ptDragStart.m_dX - point.m_dX;
                const double by = document->m_ptDragStart.m_dY - point.m_dY;
                g_iEditMode = 0;
                // The executor reads m_arrSelObjects, so it must be filled before that list is
                // emptied below.
                FillMoveExecutor(*document);
                std::vector<CCompoundCurve*> moved;
                for (int i = 0; i < document->m_arrSelObjects.GetSize(); ++i)
                    if (CCompoundCurve* curve = document->m_arrSelObjects[i]) {
                        curve->Move(bx, by, 0.0);
                        // A list of its own is kept for the table check, since m_arrSelObjects is
                        // already empty when that check runs.
                        moved.push_back(curve);
                    }
                MoveBox(document->m_rcSelection, bx, by);
                document->m_arrSelObjects.RemoveAll();
                // The offset has to be set before LimitToTable and Apply, which take no offset of
                // their own.
                document->m_DragMove.SetOffset(-bx, -by);
                document->m_DragMove.LimitToTable();
                document->m_DragMove.Apply(0);
                document->m_bDragFlag = 0;
                SayWhenOffTheTable(moved);
                break;
            }
            // The first press of mode 3 starts the drag exactly as in mode 2. The drag flag it
            // sets is what makes the next press a drop.
            [[fallthrough]];
        case kDragMode:
            if (document != nullptr) {
                document->m_ptDragStart.SetXYZ(point.m_dX, point.m_dY, 0.0);
                // The last target starts on the press. Without this the first move would add the
                // distance from wherever an earlier drag ended.
                document->m_dotMoveLast.SetXYZ(point.m_dX, point.m_dY, 0.0);
                document->m_bDragFlag = 1;
            }
            break;
        case kPasteMode:
            if (document != nullptr) {
                // Anchor and last target start on the same point, so the first move step of the
                // copies is measured from this press.
                document->m_ptPasteAnchor.SetXYZ(point.m_dX, point.m_dY, 0.0);
                m_dotPreviewLast.SetXYZ(point.m_dX, point.m_dY, 0.0);
                document->m_bDragFlag = 1;
            }
            break;
        case kVertexMode:
        case kCodeTeethMode: {
            // The band's start is set even when a vertex is grabbed and no band begins, because
            // the vertex drag computes its offset from it on each move and on the release.
            m_dotBandStart.CopyFrom(&point);
            m_dotBandEnd.CopyFrom(&point);
            CCompoundCurve* curve = document != nullptr ? document->m_pEditCurve : nullptr;
            if (curve != nullptr) {
                curve->m_iPickedVertex = -1;
                curve->PickPoint() = CPoint3D(point.m_dX, point.m_dY, 0.0);
                // The reach is divided by the zoom, so it shrinks in drawing units as the view is
                // enlarged: 5 units at zoom 2 and 20 at zoom 0.5.
                if (curve->PickVertex(10.0 / m_fZoom, false) == 1) {
                    const CDot* grabbed = curve->m_aVertices[curve->m_iPickedVertex];
                    // The vertex position before the drag is remembered, because DragPickedVertex
                    // takes the whole offset since the press, not a step.
                    curve->DragOrigin() = CPoint3D(grabbed->m_dX, grabbed->m_dY, grabbed->m_dZ);
                    break;
                }
                // An index of -1 tells the move and release steps that no vertex is held, which
                // sends the release to the rubber band.
                curve->m_iPickedVertex = -1;
            }
            StartRubberBand(point);
            break;
        }
        case kAreaToolMode:
            if (document != nullptr)
                AreaToolPress(*document, point);
            break;
        case kAreaPickMode:
            StartRubberBand(point);
            break;
        default:
            break;
    }
}

void CRuviRIView::AreaToolPress(CRuviRIDoc& document, const CDot& point) {
    CDynamicDraw& tool = document.m_DynamicDraw;
    if (tool.m_nDrawType == 5) {
        if (tool.m_pBezier == nullptr)
            tool.CreateShapeObject();
        CKrvBezierCurves* bezier = tool.m_pBezier;
        // The flag is down while the control points are being changed and goes up again when the
        // whole set is in place. The release step brackets its changes in the same way.
        bezier->m_bDrawable = false;
        if (bezier->m_pLastBezier != nullptr) {
            const CBezier* last = bezier->m_pLastBezier;
            // The second and the fourth control point: the start handle and the end point.
            const CPoint3D a = last->m_ptHandle[0];
            const CPoint3D b = last->m_ptAnchor[1];
            bezier->BeginBezier();
            bezier->SetStartPoints(true, a.m_dX, a.m_dY);
            bezier->SetEndPoints(true, 2 * a.m_dX - b.m_dX, 2 * a.m_dY - b.m_dY);
            bezier->SetStartPoints(false, point.m_dX, point.m_dY);
        } else if (bezier->m_pCurBezier != nullptr) {
            bezier->SetStartPoints(false, point.m_dX, point.m_dY);
            bezier->SetEndPoints(false, point.m_dX, point.m_dY);
        } else {
            bezier->BeginBezier();
            bezier->SetStartPoints(true, point.m_dX, point.m_dY);
            bezier->SetEndPoints(true, point.m_dX, point.m_dY);
        }
        bezier->m_bDrawable = true;
    } else if (tool.m_nDrawType == 7) {
        // Type 7 is a freehand line: the press creates the polyline, the moves add vertices to it,
        // and the release uses it to divide and then clears the tool. Types 4 and 6 create their
        // shape on the first release instead.
        tool.CreateShapeObject();
    }
}

bool CRuviRIView::EditModeMove(unsigned flags, const CDot& point) {
    CRuviRIDoc* document = GetDocument();
    const int mode = g_iEditMode;
    switch (mode) {
        case kRotateMode:
            // True is returned for the rotate mode alone; the other modes end with false after
            // their step.
            return true;
        case kDragMode:
            DragMovingSet(flags, point, false);
            break;
        case kDragDropMode:
            DragMovingSet(flags, point, true);
            break;
        case kPasteMode:
        case kPlaceMode:
            DragPreview(flags, point);
            break;
        case kStartPointMode:
            if (document != nullptr && document->IsLiveCurve(document->m_pStartPointCurve)) {
                CCompoundCurve* curve = document->m_pStartPointCurve;
                // The mark of the previous mouse position is removed before the new pick, so a
                // mouse outside the reach leaves no old mark behind.
                curve->ResetStart();
                curve->PickStartPoint(&point, 10.0 / m_fZoom);
            }
            break;
        case kOriginMode:
            if (document != nullptr) {
                // The curves the command collected from the selection; the moving set of the
                // last pick may name others.
                bool taken = false;
                // The list is searched in order and ends at the first curve with a point in reach,
                // even if a later curve has a nearer one.
                for (int i = 0; i < document->m_arrSelCurvesCopy.GetSize() && !taken; ++i) {
                    CCompoundCurve* curve = document->m_arrSelCurvesCopy[i];
                    CDot found;
                    if (curve == nullptr || !curve->HoverPick(&point, kOriginSnapMm, &found, false))
                        continue;
                    taken = true;
                    m_ptMark2 = CPoint3D(found.m_dX, found.m_dY, 0.0);
                }
                // Written on each move, so the flag drops as soon as the mouse leaves the reach.
                // The release relies on it, because m_ptMark2 keeps its old value when nothing is
                // found.
                g_aiDisplayFlags[9] = taken ? 1 : 0;
                SetStatusPaneText(1, GetLangText(kTextOrigin));
            }
            break;
        case kOrderMode:
            if (document != nullptr) {
                document->m_listManualOrder.PickAt(&point, 5.0 / m_fZoom);
                SetStatusPaneText(1, GetLangText(kTextOrder));
            }
            break;
        case kTextMode: {
            // HoverCurveAt is given a local copy of the point. The index it returns is kept for
            // the release, where OpenTextDialog takes that curve as the guide.
            CDot probe(point);
            m_iHoverCurve = HoverCurveAt(&probe, 5.0 / m_fZoom);
            SetStatusPaneText(1, GetLangText(kTextText));
            break;
        }
        case kVertexMode:
            if (document != nullptr && document->m_pEditCurve != nullptr &&
                document->m_pEditCurve->m_iPickedVertex >= 0)
                document->m_pEditCurve->DragPickedVertex(point.m_dX - m_dotBandStart.m_dX,
                                                         point.m_dY - m_dotBandStart.m_dY);
            break;
        case kAreaToolMode:
            // The polyline exists between the press and the release of a freehand line. The raw
            // points pile up here and are thinned later in DivideByDrawnLine.
            if (document != nullptr && document->m_DynamicDraw.m_nDrawType == 7 &&
                document->m_DynamicDraw.m_pPolyline != nullptr)
                document->m_DynamicDraw.m_pPolyline->AddVertexXYZ(point.m_dX, point.m_dY, 0.0);
            break;
        case kCodeTeethMode:
            // The hover point is looked for only while the left button is up, the wheel is idle
            // and the view mode is not 3. The release then puts the teeth on the hover point found
            // here.
            if ((flags & kMouseLeft) == 0 && m_bWheelIdle && m_iViewMode != 3 && document != nullptr) {
                CCompoundCurve* curve = CodeTeethCurve(document);
                if (curve != nullptr && curve->m_bCurveSelected != 0) {
                    CDot found;
                    if (curve->HoverPick(&point, 20.0 / m_fZoom, &found, false))
                        curve->HoverDot().CopyFrom(&found);
                }
            }
            break;
        case kCutPointMode:
            if (document != nullptr && document->IsLiveCurve(document->m_pCutCurve)) {
                // Works like the start point hover, with twice the reach. The mark left by the
                // last move is the place where the release cuts.
                document->m_pCutCurve->ResetStart();
                document->m_pCutCurve->PickStartPoint(&point, 20.0 / m_fZoom);
            }
            break;
        case kCornerMode:
            if (m_bCornerDrag) {
                // The marker rectangle holds whole numbers and the cast cuts toward zero: 12.9
                // becomes 12 and -12.9 becomes -12. Corners count from lower left through upper
                // left and upper right to lower right. Sides may cross during the drag; the
                // release sorts them.
                const int x = static_cast<int>(point.m_dX);
                const int y = static_cast<int>(point.m_dY);
                switch (m_iCorner) {
                    case 0:
                        m_rcMarker.left = x;
                        m_rcMarker.bottom = y;
                        break;
                    case 1:
                        m_rcMarker.left = x;
                        m_rcMarker.top = y;
                        break;
                    case 2:
                        m_rcMarker.right = x;
                        m_rcMarker.top = y;
                        break;
                    case 3:
                        m_rcMarker.right = x;
                        m_rcMarker.bottom = y;
                        break;
                    default:
                        break;
                }
            }
            break;
        default:
            break;
    }
    return false;
}

void CRuviRIView::SayWhenOffTheTable(const std::vector<CCompoundCurve*>& curves) {
    const MachineParameters& para = Params();
    for (CCompoundCurve* curve : curves) {
        // Null entries and curves with m_bUsed set are left out of the check.
        if (curve == nullptr || curve->m_bUsed != 0)
            continue;
        const CBox3D box = curve->GetBoundingRect(true);
        // The table runs from 0 to its size and the edge counts as on it: at a width of 3000, a
        // box that ends at 3000 passes and one that ends at 3000.1 is reported.
        if (box.m_dMinX < 0.0 || box.m_dMinY < 0.0 || box.m_dMaxX > para.m_dTableSizeX ||
            box.m_dMaxY > para.m_dTableSizeY) {
            SetStatusPaneText(1, GetLangText(kTextMovedOffTheTable));
            WriteLog(GetLangText(kTextMovedOffTheTable));
            // The first curve found outside ends the check, so a large move gives one message and
            // not one for each curve.
            return;
        }
    }
}

void CRuviRIView::EditModeRelease(CPoint point, const CDot& world) {
    CRuviRIDoc* document = GetDocument();
    const int mode = g_iEditMode;
    switch (mode) {
        case kDragMode:
            g_iEditMode = 0;
            if (document != nullptr) {
                // The drop keeps to the axis that a Shift drag showed.
                double dx = world.m_dX - document->m_ptDragStart.m_dX;
                double dy = world.m_dY - document->m_ptDragStart.m_dY;
                Constrain(IsShiftHeld(), dx, dy);
                // The target is the drag start plus the constrained offset: start (100, 100) and
                // release (130, 104) with Shift give (130, 100).
                document->m_dOpArg1 = document->m_ptDragStart.m_dX + dx;
                document->m_dOpArg2 = document->m_ptDragStart.m_dY + dy;
                document->m_bDragFlag = 0;
                FillMoveExecutor(*document);
                // The background operation is given just the member function, so the target and
                // the move executor must be in place in the document before it starts.
                document->StartBackgroundOperation(&CRuviRIDoc::FinishDragMove);
            }
            break;
        case kPasteMode:
            g_iEditMode = 0;
            g_bShowPreview = 0;
            if (document != nullptr) {
                document->m_bDragFlag = 0;
                document->m_dPasteX = world.m_dX;
                document->m_dPasteY = world.m_dY;
                // Below 200 the copies followed the mouse; from 200 on only their box did, and
                // the paste moves them from where they were copied.
                if (document->m_arrClipboard.GetSize() >= kLiveMoveLimit) {
                    // The drag distance is added to the place the copies came from. With the
                    // clipboard origin at (50, 50), the anchor at (200, 100) and the drop at (260,
                    // 130), the paste goes to (110, 80).
                    document->m_dPasteX =
                        document->m_ptClipboardOrigin.m_dX + (world.m_dX - document->m_ptPasteAnchor.m_dX);
                    document->m_dPasteY =
                        document->m_ptClipboardOrigin.m_dY + (world.m_dY - document->m_ptPasteAnchor.m_dY);
                }
                document->StartBackgroundOperation(&CRuviRIDoc::PasteClipboard);
            }
            break;
        case kPlaceMode:
            if (document != nullptr)
                PlacePreviewCopies(*document);
            break;
        case kStartPointMode:
            g_iEditMode = 0;
            if (document != nullptr) {
                CCompoundCurve* curve = document->m_pStartPointCurve;
                if (document->IsLiveCurve(curve)) {
                    // The rebuild reads the start mark, so it has to come before ResetStart. An
                    // open curve keeps its vertex order.
                    if (curve->m_bClosed != 0)
                        RebuildFromStartMark(*curve);
                    curve->m_bChoosingStart = 0;
                    curve->ResetStart();
                }
                document->m_pStartPointCurve = nullptr;
                document->ClearSelection();
            }
            break;
        case kOriginMode:
            if (document != nullptr && document->m_arrSelCurvesCopy.GetSize() > 0) {
                // Only a point of the curves under the cursor is brought to the origin: without
                // one the snap point is an old one, and the move would throw the job anywhere.
                if (g_aiDisplayFlags[9] == 0) {
                    SetStatusPaneText(1, GetLangText(kTextNoOriginPoint));
                } else {
                    const MachineParameters& para = Params();
                    // The same curves are collected twice because the first vector is moved into
                    // the recorded change and is no longer usable for the table check afterwards.
                    std::vector<CEntity*> curves;
                    std::vector<CCompoundCurve*> moved;
                    std::vector<EntityInfo> infos;
                    for (int i = 0; i < document->m_arrSelCurvesCopy.GetSize(); ++i)
                        if (CCompoundCurve* curve = document->m_arrSelCurvesCopy[i]) {
                            curves.push_back(curve);
                            moved.push_back(curve);
                            // One offset for the whole set keeps the curves in place relative to
                            // each other. With the table origin at (10, 10) and the snap point at
                            // (120, 80) it is (-110, -70).
                            infos.emplace_back().offset = CVector2D(para.m_dTableOriginX - m_ptMark2.m_dX,
                                                                    para.m_dTableOriginY - m_ptMark2.m_dY);
                        }
                    document->RecordChange(OBJ_MOVE, std::move(curves), std::move(infos));
                    SayWhenOffTheTable(moved);
                }
                // The collected curves are dropped whether or not a point was found, and the mode
                // ends too, so another try needs the command again.
                document->m_arrSelCurvesCopy.RemoveAll();
            }
            g_iEditMode = 0;
            g_aiDisplayFlags[9] = 0;
            break;
        case kOrderMode:
            // The mode stays on, so further clicks go on adding to the order; the right button
            // ends it.
            if (document != nullptr)
                document->m_listManualOrder.TakePickedAsNext();
            break;
        case kTextMode:
            g_iEditMode = 0;
            OpenTextDialog(world);
            break;
        case kVertexMode: {
            CCompoundCurve* curve = document != nullptr ? document->m_pEditCurve : nullptr;
            if (curve != nullptr && curve->m_iPickedVertex >= 0) {
                const double dx = world.m_dX - m_dotBandStart.m_dX;
                const double dy = world.m_dY - m_dotBandStart.m_dY;
                const int index = curve->m_iPickedVertex;
                // Back to where the drag began: the command applies the move and records it.
                curve->DragPickedVertex(0.0, 0.0);
                EntityInfo info;
                info.offset = CVector2D(dx, dy);
                info.vertexIndex = index;
                document->m_UndoStack.ExecuteCommand(new CMyObjCommand(
                    document, OBJ_MOVE_VERTEX, std::vector<CEntity*>{curve}, std::vector<EntityInfo>{info}));
                // Cleared after the command, so that later moves without a button do not drag the
                // vertex again.
                curve->m_iPickedVertex = -1;
                m_ptDown = point;
                EndRubberBand(point, false);
            } else {
                // The pick needs the old m_ptDown as its first corner, hence the update after the
                // call. Without an edited curve the band just ends.
                EndRubberBand(point, curve != nullptr);
                m_ptDown = point;
            }
            break;
        }
        case kAreaToolMode:
            if (document != nullptr)
                AreaToolRelease(*document, world);
            break;
        case kCodeTeethMode: {
            CCompoundCurve* curve = CodeTeethCurve(document);
            if (curve != nullptr && curve->m_bHoverValid != 0) {
                CodeTeethPick pick;
                pick.segmentIndex = curve->m_iHoverIndex;
                pick.point.CopyFrom(&curve->HoverDot());
                // The place is kept in the curve's pick list and also passed to AddCodeTeeth
                // below.
                curve->Picks().push_back(pick);
                // The code-teeth window's settings; without that window the curve keeps its own.
                if (const CodeTeethSettingsSource& source = CodeTeethSettingsHook())
                    curve->CodeTeeth() = source();
                else
                    WriteLog(
                        "code teeth: the code-teeth window is not available, the curve's settings are used");
                curve->AddCodeTeeth(pick);
            } else {
                EndRubberBand(point, true);
                m_ptDown = point;
            }
            break;
        }
        case kCutPointMode:
            // The mode and the curve stay set after the cut, and the right button ends them.
            if (document != nullptr && document->IsLiveCurve(document->m_pCutCurve))
                document->CutAtMark(document->m_pCutCurve);
            break;
        case kCornerMode:
            if (m_bCornerDrag) {
                // After a corner was pulled across the opposite side the edges are swapped back
                // into order: left 80 and right 30 become 30 and 80. The top edge is the one with
                // the larger y.
                if (m_rcMarker.right < m_rcMarker.left)
                    std::swap(m_rcMarker.left, m_rcMarker.right);
                if (m_rcMarker.top < m_rcMarker.bottom)
                    std::swap(m_rcMarker.top, m_rcMarker.bottom);
                m_bCornerDrag = 0;
            }
            g_iEditMode = 0;
            break;
        case kAreaPickMode:
            EndRubberBand(point, true);
            break;
        default:
            break;
    }
}

void CRuviRIView::AreaToolRelease(CRuviRIDoc& document, const CDot& point) {
    CDynamicDraw& tool = document.m_DynamicDraw;
    switch (tool.m_nDrawType) {
        case 4:
            if (tool.m_pCtrlCurve == nullptr)
                tool.CreateShapeObject();
            // Editing is switched off while the point is added and the control points are
            // computed, then on again for the next click.
            tool.m_pCtrlCurve->m_bEditing = 0;
            tool.m_pCtrlCurve->m_vecPicked.emplace_back(point.m_dX, point.m_dY, 0.0);
            tool.m_pCtrlCurve->ComputeControlPoints(20);
            tool.m_pCtrlCurve->m_bEditing = 1;
            break;
        case 5:
            if (CKrvBezierCurves* bezier = tool.m_pBezier) {
                bezier->m_bDrawable = false;
                if (bezier->m_pCurBezier != nullptr) {
                    // The end points go in before EndBezier closes the segment. Without a current
                    // segment the release changes nothing.
                    bezier->SetEndPoints(false, point.m_dX, point.m_dY);
                    bezier->EndBezier();
                }
                bezier->m_bDrawable = true;
            }
            break;
        case 6:
            if (tool.m_pPolyline == nullptr)
                tool.CreateShapeObject();
            tool.m_pPolyline->AddVertexXYZ(point.m_dX, point.m_dY, 0.0);
            break;
        case 7:
            if (tool.m_pPolyline != nullptr) {
                // While the area tool bar divides an area (its area paths are filled at its
                // start), the line cuts one piece off the area paths; otherwise it divides the
                // area curve, the selection or the job's curves.
                if (m_pAreaCurve != nullptr && !m_drawContext.m_remainingArea.empty() &&
                    document.IsLiveCurve(m_pAreaCurve)) {
                    // The curve is given the view's drawing context before the cut, which works on
                    // the remaining area held in that context.
                    m_pAreaCurve->m_pView = &m_drawContext;
                    m_pAreaCurve->CutRegion(m_drawContext.m_remainingArea, tool.m_pPolyline);
                } else {
                    DivideByDrawnLine(document, *tool.m_pPolyline);
                }
                // The tool is emptied after both branches, because the polyline they used belongs
                // to it.
                tool.Clear();
                tool.Reset();
                g_iEditMode = 0;
            }
            break;
        default:
            break;
    }
}

void CRuviRIView::DivideByDrawnLine(CRuviRIDoc& document, CPolyline& drawn) {
    // The area curve, or else the curves of the job, whose box the line's ends reach beyond.
    CBox3D reach;
    bool any = false;
    if (m_pAreaCurve != nullptr && document.IsLiveCurve(m_pAreaCurve)) {
        reach = m_pAreaCurve->GetBoundingRect(true);
        any = true;
    } else {
        // A curve that is no longer in the job is forgotten here, so the division below receives
        // null and not an old pointer.
        m_pAreaCurve = nullptr;
        for (INT_PTR i = 0; i < document.m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = document.m_arrCurves[i];
            if (curve == nullptr || curve->m_bUsed != 0)
                continue;
            const CBox3D box = curve->GetBoundingRect(false);
            // The first box seeds the total. Merging into the default box instead would let its
            // own values count as part of the extent.
            if (!any)
                reach = box;
            reach.Set(std::min(reach.m_dMinX, box.m_dMinX), std::max(reach.m_dMaxX, box.m_dMaxX),
                      std::min(reach.m_dMinY, box.m_dMinY), std::max(reach.m_dMaxY, box.m_dMaxY), 0.0, 0.0);
            any = true;
        }
    }
    if (!any)
        return;
    // The freehand points thinned out, the ends carried beyond the curves, and the line closed.
    CPolyline thinned;
    drawn.CopyVerticesTo(&thinned, false, 0.0);
    thinned.Simplify(0, 3, 3.0, 0.0);
    thinned.Simplify(6, 0, 3.0, 0.0);
    // A click without a real stroke leaves fewer than two points, and these make no line.
    if (thinned.GetCount() < 2)
        return;
    CPolyline line;
    for (int i = 0; i < thinned.GetCount(); ++i) {
        const CPoint3D p = thinned.GetVertex(i);
        // A straight stroke thins out to its two ends, which the end extension leaves where they
        // are; a middle point lets it carry them out too.
        if (i == 1 && thinned.GetCount() == 2) {
            // A stroke from (0, 0) to (100, 40) gets the middle point (50, 20) and so has three
            // vertices.
            const CPoint3D a = thinned.GetVertex(0);
            line.AddVertexXYZ((a.m_dX + p.m_dX) / 2.0, (a.m_dY + p.m_dY) / 2.0, 0.0);
        }
        line.AddVertexXYZ(p.m_dX, p.m_dY, 0.0);
    }
    // Width plus height is at least the diagonal of the box, so an end that starts inside it is
    // carried to the edge or past it: 300 by 200 gives 500 against a diagonal of about 361.
    line.ExtendEnds((reach.m_dMaxX - reach.m_dMinX) + (reach.m_dMaxY - reach.m_dMinY));
    // Closing comes after the extension, because the repeated first vertex must be the extended
    // one.
    line.AddVertex(line.GetVertex(0));
    m_vecAreaParts = document.DivideCurvesByPolyline(line, m_pAreaCurve);
    if (m_vecAreaParts.empty())
        WriteLog("area division: the drawn line divides no curve");
}

void CRuviRIView::PlacePreviewCopies(CRuviRIDoc& document) {
    // Curves before this index were in the job already, and those from it on are the new copies.
    // The selection and the box locks below depend on this border.
    const int first = static_cast<int>(document.m_arrCurves.GetSize());
    CBox3D box;
    bool any = false;
    for (int i = 0; i < document.m_arrPreviewCurves.GetSize(); ++i) {
        CCompoundCurve* item = document.m_arrPreviewCurves[i];
        if (item == nullptr)
            continue;
        // The job gets copies of its own while the previews stay in their list, so the same set
        // can be placed again with the next click.
        auto* copy = new CCompoundCurve(*item);
        item->CopyMoved(copy, 0.0, 0.0, 0.0);
        document.m_arrCurves.Add(copy);
        const CBox3D own = item->GetBoundingRect(false);
        if (!any)
            box = own;
        box.Set(std::min(box.m_dMinX, own.m_dMinX), std::max(box.m_dMaxX, own.m_dMaxX),
                std::min(box.m_dMinY, own.m_dMinY), std::max(box.m_dMaxY, own.m_dMaxY), 0.0, 0.0);
        any = true;
    }
    // DragPreview measures the next step from this box, so it is set to where the preview curves
    // really are.
    if (any)
        document.m_rcClipboard = box;
    // The old curves lose their selection flags and the two selection arrays are emptied, so that
    // just the placed copies end up selected.
    for (int i = 0; i < first; ++i)
        if (CCompoundCurve* curve = document.m_arrCurves[i]) {
            curve->m_bSelected = 0;
            curve->m_bCurveSelected = 0;
        }
    document.m_arrSelKind.RemoveAll();
    document.m_arrSelIndex.RemoveAll();
    const int count = static_cast<int>(document.m_arrCurves.GetSize());
    for (int i = first; i < count; ++i) {
        CCompoundCurve* curve = document.m_arrCurves[i];
        curve->m_iIndex = i;
        curve->m_pDoc = &document;
        curve->UpdateDirectionMarks();
        curve->GetBoundingRect(true);
        curve->TestClosed();
        if (document.m_arrPages.empty())
            document.RebuildPages();
        else
            document.AddCurveToPage(0, curve);
        document.RegisterCurveLayer(curve);
        curve->m_bSelected = 1;
        curve->m_bCurveSelected = 1;
        document.m_arrSelKind.Add(6);
        document.m_arrSelIndex.Add(i);
        // The lock list holds the indexes of the other copies from the same placement: with first
        // = 10 and count = 13, curve 10 gets 11 and 12. The values are positions in m_arrCurves.
        curve->m_aiBoxLock.RemoveAll();
        for (int j = first; j < count; ++j)
            if (j != i)
                curve->m_aiBoxLock.Add(j);
    }
    // The nesting client view counts the placement; without one the mode stays until a cancel.
    if (PlacementCountHook() && PlacementCountHook()(document))
        CancelEditMode();
}

void CRuviRIView::OpenTextDialog(const CDot& point) {
    ViewTextDialogFactory& factory = ViewTextDialogHook();
    if (!factory) {
        WriteLog("text input: its window is not available");
        return;
    }
    CRuviRIDoc* document = GetDocument();
    CCompoundCurve* guide = nullptr;
    // The hover index comes from an earlier mouse move, so it is checked against the present list.
    // Without a valid one the text starts with no guide curve.
    if (document != nullptr && m_iHoverCurve >= 0 && m_iHoverCurve < document->m_arrCurves.GetSize())
        guide = document->m_arrCurves[m_iHoverCurve];
    // The window is created at the first use and kept, so later clicks start a new text in the
    // same one.
    if (m_pTextDlg == nullptr)
        m_pTextDlg = factory(this, Card());
    // The factory's window must also implement IViewTextDialog. If it does not, the cast gives
    // null and the preview pointer keeps its value.
    if (auto* dialog = dynamic_cast<IViewTextDialog*>(m_pTextDlg)) {
        dialog->StartText(guide, CPoint3D(point.m_dX, point.m_dY, 0.0));
        m_pTextPreview = dialog->Preview();
    }
}

void CRuviRIView::EditModeRightRelease(unsigned flags, CPoint screenPoint) {
    CRuviRIDoc* document = GetDocument();
    const bool ctrl = (flags & kMouseCtrl) != 0;
    switch (g_iEditMode) {
        case kRotateMode:
        case kDragDropMode:
        case kPasteMode:
        case kPlaceMode:
            if (ctrl)
                CancelEditMode();
            else
                ShowRotateStepMenu(screenPoint);
            break;
        case kOrderMode:
            // Without a current page the queue has nowhere to go, and the mode stays on.
            if (document != nullptr && document->m_pCurPage != nullptr) {
                document->AppendManualOrderToPage();
                g_iEditMode = 0;
                SetStatusPaneText(1, GetLangText(kTextReady));
                // The queue's red outlines and numbers go at once.
                update();
            }
            break;
        case kVertexMode:
            if (document != nullptr)
                document->FinishVertexEdit();
            break;
        case kAreaToolMode:
            if (document != nullptr) {
                const int kind = document->m_DynamicDraw.m_nDrawType;
                // Types 4, 5 and 6 are built up over several clicks and use this menu. The
                // freehand type 7 finishes by itself on the left release.
                if (kind == 4 || kind == 5 || kind == 6)
                    ShowPopup(m_menu490, screenPoint);
            }
            break;
        case kCutPointMode:
            g_iEditMode = 0;
            if (document != nullptr && document->m_pCutCurve != nullptr) {
                CCompoundCurve* curve = document->m_pCutCurve;
                // The document's pointer is cleared first and the local one used after a live
                // check, so the mode leaves no reference behind even if the curve is gone.
                document->m_pCutCurve = nullptr;
                if (document->IsLiveCurve(curve)) {
                    curve->ResetStart();
                    curve->m_bCutMark = 0;
                    curve->m_bSelected = 0;
                    curve->m_bCurveSelected = 0;
                }
                document->m_arrSelKind.RemoveAll();
                document->m_arrSelIndex.RemoveAll();
                document->RefreshViews();
            }
            break;
        case kAreaPickMode:
            ShowPopup(m_menu584, screenPoint);
            break;
        default:
            break;
    }
}

void CRuviRIView::EditModeMiddleRelease(unsigned flags) {
    switch (g_iEditMode) {
        case kRotateMode:
            g_iEditMode = 0;
            delete m_pRotateCenter;
            // The pointer is set to null after the delete because the wheel, the press and
            // SetRotateCenterToSelection test it to see whether a centre exists.
            m_pRotateCenter = nullptr;
            if (CRuviRIDoc* document = GetDocument())
                document->ClearSelection();
            break;
        case kPlaceMode:
            if ((flags & kMouseCtrl) != 0)
                CancelEditMode();
            break;
        default:
            break;
    }
}

void CRuviRIView::EditModeWheel(unsigned, short delta) {
    switch (g_iEditMode) {
        case kRotateMode:
        case kDragDropMode:
            // Here the selected curves turn through the undo stack. The paste and placement modes
            // turn their preview curves instead, with the same rule of whole notches.
            RotateSelectionByWheel(delta);
            break;
        case kPasteMode:
        case kPlaceMode:
            RotatePreviewCurves((delta / 120) * m_dRotateStep);
            update();
            break;
        default:
            break;
    }
}

// --- The commands that enter the drag, paste and rotate modes, and the rotate steps -------------
// They work on the view's rotation centre, so the view answers them before the document.

namespace {

constexpr int kTextDragging = 696;
constexpr int kTextDragDrop = 973;
constexpr int kTextRotating = 698;
constexpr int kTextSelectCurves = 3181;
// This limit includes 200: the command accepts 1 to 200 curves, whereas kLiveMoveLimit already
// stops the live movement at 200.
constexpr int kDragDropLimit = 200;

}  // namespace

// Tells whether an id is handled in this file. OnEditModeCommand uses the answer when there is no
// document, so such a command still counts as handled.
bool CRuviRIView::IsEditModeCommand(unsigned id) {
    if (id == ID_ROTATE_INTERACTIVE || id == ID_DRAG_SELECTION || id == ID_DRAG_DROP_SELECTION ||
        id == ID_PASTE_CURVES)
        return true;
    return std::any_of(std::begin(kRotateSteps), std::end(kRotateSteps),
                       [id](const RotateStepItem& item) { return item.command == id; });
}

void CRuviRIView::SetRotateCenterToSelection() {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    // The box is taken from m_arrSelObjects, so the moving set must be collected before this call.
    // A box from (10, 20) to (50, 80) puts the centre at (30, 50).
    const CBox3D box = document->GetListExtents(document->m_arrSelObjects);
    const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
    const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
    if (m_pRotateCenter == nullptr)
        m_pRotateCenter = new CDot(cx, cy, 0.0);
    else
        m_pRotateCenter->SetXYZ(cx, cy, 0.0);
}

bool CRuviRIView::OnEditModeCommand(unsigned id) {
    for (const RotateStepItem& item : kRotateSteps)
        if (item.command == id) {
            // A step can be chosen without a document and during a running mode; it applies from
            // the next wheel notch.
            m_dRotateStep = item.step;
            return true;
        }
    CRuviRIDoc* document = GetDocument();
    // True means that the command belongs here, not that it did something; the refusals below
    // return true as well.
    if (document == nullptr)
        return IsEditModeCommand(id);
    auto collectMovingSet = [document] {
        document->m_arrSelObjects.RemoveAll();
        for (CCompoundCurve* curve : document->GetSelectedCurves())
            document->m_arrSelObjects.Add(curve);
        // FillMoveExecutor skips an executor that holds curves, so without this clear an earlier
        // set would be moved again.
        document->m_DragMove.Clear();
        FillMoveExecutor(*document);
    };
    switch (id) {
        case ID_ROTATE_INTERACTIVE:
            if (g_iEditMode != 0)
                return true;
            // The status line says what the command needs, or how the curves turn now.
            if (!document->SelectionHasCurve()) {
                SetStatusPaneText(1, GetLangText(kTextSelectCurves));
                return true;
            }
            collectMovingSet();
            SetRotateCenterToSelection();
            g_iEditMode = kRotateMode;
            SetStatusPaneText(1, GetLangText(kTextRotating));
            return true;
        case ID_DRAG_SELECTION:
        case ID_DRAG_DROP_SELECTION: {
            // The tool bar's move button enters the drag mode first: no hit test then.
            if (id == ID_DRAG_SELECTION && g_iEditMode == kDragMode) {
                collectMovingSet();
                SetStatusPaneText(1, GetLangText(kTextDragging));
                return true;
            }
            if (g_iEditMode != 0)
                return true;
            collectMovingSet();
            const int count = static_cast<int>(document->m_arrSelObjects.GetSize());
            if (id == ID_DRAG_DROP_SELECTION && (count < 1 || count > kDragDropLimit))
                return true;
            // The last click must have touched one of the moving curves within the pick tolerance.
            // Otherwise the command ends with the set collected but no mode entered.
            bool hit = false;
            for (int i = 0; i < count && !hit; ++i)
                if (CCompoundCurve* curve = document->m_arrSelObjects[i])
                    hit = curve->HitTest(&document->m_dotClickPoint, g_dPickTolerance);
            if (!hit)
                return true;
            g_iEditMode = id == ID_DRAG_SELECTION ? kDragMode : kDragDropMode;
            // Drag and drop needs a centre because the wheel turns the curves in that mode; the
            // plain drag has no wheel step.
            if (id == ID_DRAG_DROP_SELECTION)
                SetRotateCenterToSelection();
            SetStatusPaneText(1, GetLangText(id == ID_DRAG_SELECTION ? kTextDragging : kTextDragDrop));
            return true;
        }
        case ID_PASTE_CURVES:
            // An empty clipboard or a running mode leaves everything as it is. The copies get
            // their anchor from the first press, not here.
            if (g_iEditMode == 0 && document->m_arrClipboard.GetSize() > 0) {
                g_iEditMode = kPasteMode;
                g_bShowPreview = 1;
            }
            return true;
        default:
            return false;
    }
}
