// The main view's mouse: the click routing with no edit command active (selection, rubber band,
// drag of selected curves, zoom window, the board-direction switch), the navigation drags with
// their cursors, the wheel, the middle button, the context menus and the status texts that follow
// the mouse. With an edit command active the same handlers hand the event to its edit mode.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWheelEvent>
#include <cmath>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "geometry/entities/Entity.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/RuviRIView.h"

namespace {

// The tool type of a creasing wheel and of a V-cut knife.
constexpr int kCreasingTool = 6;
// An int like kCreasingTool, because both are compared with the entries of m_iCurrentTool, which
// holds one tool per head.
constexpr int kVCutTool = 1;
// The wheel's zoom step and the pan shifts that keep the world point under the cursor.
constexpr double kWheelZoomStep = 1.3;
// Zooming in divides the world distance from the cursor to the view's origin by 1.3, so the pan
// must change by 1/1.3 - 1 = -0.2308 of it; zooming out multiplies it by 1.3, hence 1.3 - 1 = 0.3.
// Change kWheelZoomStep and both shifts have to follow, or the drawing slides away from the
// cursor.
constexpr double kWheelInShift = -0.23076923076923084;
constexpr double kWheelOutShift = 0.3;

// Packs Qt's buttons and modifiers into one word. Qt reports the buttons still held after the
// event, so on a release the released button's own bit is missing. OnMouseMove compares the word
// for equality in places, where any extra button or modifier counts as a mismatch.
unsigned FlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kMouseLeft;
    if (buttons & Qt::RightButton)
        flags |= kMouseRight;
    if (buttons & Qt::MiddleButton)
        flags |= kMouseMiddle;
    if (modifiers & Qt::ShiftModifier)
        flags |= kMouseShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kMouseCtrl;
    return flags;
}

// Rounds down instead of towards zero: -0.4 becomes -1, not 0, so a position just past the left or
// top edge still fails the inside test in OnMouseMove.
CPoint ClientPoint(const QPointF& position) {
    return CPoint(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
}

// Two arrows circling each other: the cursor of the rotate drag.
QCursor RotateCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The first pass draws everything wider in white, the second thinner in black on top, which
    // leaves a white outline that keeps the cursor visible on dark and light backgrounds.
    for (int pass = 0; pass < 2; ++pass) {
        painter.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 4.0 : 2.0));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree. The arcs run from 20 to 160 and from 200
        // to 340 degrees, and the two arrow heads sit in the gaps left at the sides.
        painter.drawArc(QRectF(6, 6, 20, 20), 20 * 16, 140 * 16);
        painter.drawArc(QRectF(6, 6, 20, 20), 200 * 16, 140 * 16);
        painter.setBrush(pass == 0 ? Qt::white : Qt::black);
        QPainterPath heads;
        heads.moveTo(5, 13);
        heads.lineTo(12, 13);
        heads.lineTo(7, 19);
        heads.closeSubpath();
        heads.moveTo(27, 19);
        heads.lineTo(20, 19);
        heads.lineTo(25, 13);
        heads.closeSubpath();
        painter.drawPath(heads);
    }
    // The hot spot is the centre of the 32 by 32 picture, which is also the centre of the arcs.
    return QCursor(pixmap, 16, 16);
}

// Marks the state of one mouse message for the pick's Shift test, for its duration.
// Renews the drag copy that other threads read, as a mouse handler ends.
class DragCopyScope {
public:
    explicit DragCopyScope(CRuviRIView& view) : m_view(view) {}
    // Running in the destructor covers each early return of a handler, so no exit path can leave
    // the published copy behind the view's state.
    ~DragCopyScope() { m_view.PublishDrag(); }
    DragCopyScope(const DragCopyScope&) = delete;
    DragCopyScope& operator=(const DragCopyScope&) = delete;

private:
    CRuviRIView& m_view;
};

// Puts the flags of the current event where IsShiftHeld finds them; outside such a scope that test
// asks the keyboard instead. The old values are saved and put back, so a handler that runs inside
// another one returns the outer event's flags when it ends.
class MouseMessageScope {
public:
    MouseMessageScope(bool& inMessage, unsigned& flagsOut, unsigned flags)
        : m_inMessage(inMessage), m_bWasIn(inMessage), m_flags(flagsOut), m_uOldFlags(flagsOut) {
        // The member initialisers have copied the old state by now. These writes go through
        // references into the view, so they must not come before those copies.
        m_inMessage = true;
        m_flags = flags;
    }
    ~MouseMessageScope() {
        m_inMessage = m_bWasIn;
        m_flags = m_uOldFlags;
    }
    MouseMessageScope(const MouseMessageScope&) = delete;
    MouseMessageScope& operator=(const MouseMessageScope&) = delete;

private:
    bool& m_inMessage;
    bool m_bWasIn;
    unsigned& m_flags;
    unsigned m_uOldFlags;
};

}  // namespace

// Converts a client pixel at screen depth 0 to world coordinates, using the zoom, pan and rotation
// in force at the call. The same pixel gives another point once one of them changes.
CDot CRuviRIView::WorldPoint(CPoint point) {
    double x = 0.0, y = 0.0, z = 0.0;
    ScreenToWorld(point.x, point.y, 0.0, &x, &y, &z);
    return CDot(x, y, z);
}

bool CRuviRIView::HasCapture() const {
    // Only a grab taken with grabMouse counts; the implicit grab Qt keeps while a button is held
    // does not show up here.
    return mouseGrabber() == this;
}

// --- Qt events -----------------------------------------------------------------------------------

void CRuviRIView::mousePressEvent(QMouseEvent* event) {
    const unsigned flags = FlagsOf(event->buttons(), event->modifiers());
    const CPoint point = ClientPoint(event->position());
    // A right press is accepted but does nothing; the context menu belongs to the release.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(flags, point);
    else if (event->button() == Qt::MiddleButton)
        OnMButtonDown(flags, point);
    event->accept();
}

void CRuviRIView::mouseReleaseEvent(QMouseEvent* event) {
    const unsigned flags = FlagsOf(event->buttons(), event->modifiers());
    const CPoint point = ClientPoint(event->position());
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(flags, point);
    else if (event->button() == Qt::MiddleButton)
        OnMButtonUp(flags, point);
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(flags, point);
    event->accept();
}

void CRuviRIView::mouseMoveEvent(QMouseEvent* event) {
    // Refreshing the cursor on every move makes a view mode that was set elsewhere show as soon as
    // the mouse moves.
    OnSetCursor();
    OnMouseMove(FlagsOf(event->buttons(), event->modifiers()), ClientPoint(event->position()));
    event->accept();
}

void CRuviRIView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this event in place of the second press of a double click, so OnLButtonDown does
    // not run for it. The release that follows still reaches OnLButtonUp, with m_ptDown as the
    // previous release left it.
    event->accept();
}

void CRuviRIView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    // A purely horizontal scroll has no vertical part; ignoring the event lets the parent widget
    // have it.
    if (steps == 0) {
        event->ignore();
        return;
    }
    const QPointF global = event->globalPosition();
    OnMouseWheel(
        FlagsOf(event->buttons(), event->modifiers()), static_cast<short>(steps),
        CPoint(static_cast<int>(std::lround(global.x())), static_cast<int>(std::lround(global.y()))));
    event->accept();
}

// --- Left button ---------------------------------------------------------------------------------

void CRuviRIView::OnLButtonDown(unsigned flags, CPoint point) {
    MouseMessageScope scope(m_bInMouseMessage, m_uMouseFlags, flags);
    // Declared after the message scope and therefore destroyed before it: the drag copy is
    // published while the event's flags are still in place.
    const DragCopyScope dragCopy(*this);
    m_ptDown = point;
    m_ptMove = point;
    const CDot world = WorldPoint(point);
    if (g_iEditMode != 0) {
        EditModePress(world);
        return;
    }
    // Five pixels expressed in world units, so the catch range looks the same at every zoom. At a
    // zoom of 2 pixels per unit it is 2.5 units.
    const double tolerance = 5.0 / m_fZoom;
    const int corner = HitRectCorner(world.m_dX, world.m_dY, m_rcMarker, tolerance);
    if (corner >= 0) {
        m_iCorner = corner;
        g_iEditMode = 16;
        m_bCornerDrag = 1;
        return;
    }
    CRuviRIDoc* document = GetDocument();
    if (document != nullptr) {
        // The drag commands enter their edit mode when the point lies on a selected curve.
        document->m_dotClickPoint.SetXYZ(world.m_dX, world.m_dY, 0.0);
        g_dPickTolerance = tolerance;
        const bool ctrl = (flags & kMouseCtrl) != 0;
        emit CommandRequested(ctrl ? ID_DRAG_SELECTION : ID_DRAG_DROP_SELECTION);
        // The edit mode is read straight after the signal, so the connected command must have run
        // before emit returns. Ctrl expects mode 2 and a plain press mode 3; any other value means
        // no drag began, and the press goes on to the checks below.
        if (g_iEditMode == (ctrl ? 2 : 3)) {
            document->m_ptDragStart.SetXYZ(world.m_dX, world.m_dY, 0.0);
            document->m_dotMoveLast.SetXYZ(world.m_dX, world.m_dY, 0.0);
            document->m_bDragFlag = 1;
            return;
        }
    }
    const MachineParameters& para = Params();
    // The switch is a square in the world, not on the screen: x and y must both lie strictly
    // between -150 and -50. It responds only while at least one of the three heads carries the
    // creasing tool; otherwise a press there starts a rubber band.
    if (std::fabs(world.m_dX + 100.0) < 50.0 && std::fabs(world.m_dY + 100.0) < 50.0) {
        bool creasing = false;
        for (int head = 0; head < 3; ++head)
            creasing = creasing || para.m_iCurrentTool[head] == kCreasingTool;
        if (creasing) {
            MachineParameters& board = Card().m_Para;
            // Swaps 0 and 1, which relies on the field holding no other value.
            board.m_iDirectonnofBoard = 1 - board.m_iDirectonnofBoard;
            // The creasing paths follow the board direction once the document rebuilds them.
            update();
            return;
        }
    }
    m_dotBandStart.CopyFrom(&world);
    m_dotBandEnd.CopyFrom(&world);
    if (!HasCapture())
        grabMouse();
    // Stays set until the button is released, even while OnMouseMove gives up the grab outside the
    // view; that is how the grab can be taken again when the pointer returns.
    m_bRubberBand = 1;
}

void CRuviRIView::OnLButtonUp(unsigned flags, CPoint point) {
    MouseMessageScope scope(m_bInMouseMessage, m_uMouseFlags, flags);
    const DragCopyScope dragCopy(*this);
    const CDot world = WorldPoint(point);
    if (g_iEditMode != 0) {
        EditModeRelease(point, world);
        update();
        return;
    }
    // Must come before m_ptDown is overwritten, since PickAt needs the press point first and the
    // release point second: the direction from one to the other decides between box selection and
    // picking. A zoom window or a navigation mode selects nothing.
    if (m_iViewMode == 0 && m_bZoomWindow == 0)
        PickAt(m_ptDown, point);
    m_ptDown = point;
    // Uses m_dotBandStart from the press as the opposite corner, so this block has to run before
    // the band start is replaced below.
    if (HasCapture() && m_bZoomWindow) {
        m_bZoomWindow = 0;
        const double x1 = std::min(m_dotBandStart.m_dX, world.m_dX);
        const double x2 = std::max(m_dotBandStart.m_dX, world.m_dX);
        const double y1 = std::min(m_dotBandStart.m_dY, world.m_dY);
        const double y2 = std::max(m_dotBandStart.m_dY, world.m_dY);
        const double w = m_iClientWidth;
        const double h = m_iClientHeight;
        // The lower limit keeps a window without width or height from dividing by zero.
        const double dx = std::max(x2 - x1, 1e-5);
        const double dy = std::max(y2 - y1, 1e-5);
        const double cx = (x1 + x2) / 2.0;
        const double cy = (y1 + y2) / 2.0;
        // Takes the smaller of the two ratios so the whole window fits, and leaves a tenth as
        // margin. A client area of 800 by 600 and a window of 100 by 50 give 8 and 12, so s = 0.9
        // * 8 = 7.2 and the window becomes 720 pixels wide.
        const double s = h / dy > w / dx ? 0.9 * w / dx : 0.9 * h / dy;
        m_fZoom = static_cast<float>(s);
        m_dScale = s;
        // Brings the window's centre to the middle of the view. With w = 800, s = 7.2 and cx = 50
        // the offset is 55.56 - 50 = 5.56, and the middle pixel gives 400 / 7.2 - 5.56 = 50 again.
        // The float pan fields below take the same values.
        m_dOffsetX = (w / s) / 2.0 - cx;
        m_dOffsetY = (h / s) / 2.0 - cy;
        m_fPanX = static_cast<float>(m_dOffsetX);
        m_fPanY = static_cast<float>(m_dOffsetY);
    }
    m_dotBandStart.CopyFrom(&world);
    if (HasCapture())
        releaseMouse();
    m_bRubberBand = 0;
    if (m_iViewMode == 0 && g_iEditMode == 0) {
        CBox3D box;
        // Runs after PickAt, so the panes show the new selection. Without a selected compound
        // curve the call returns false and m_rcSelection keeps its former box.
        if (RefreshSelectionPanes(false, &box))
            if (CRuviRIDoc* document = GetDocument())
                document->m_rcSelection = box;
    }
    update();
}

// --- Mouse move ----------------------------------------------------------------------------------

void CRuviRIView::OnMouseMove(unsigned flags, CPoint point) {
    MouseMessageScope scope(m_bInMouseMessage, m_uMouseFlags, flags);
    const DragCopyScope dragCopy(*this);
    const CDot world = WorldPoint(point);
    CRuviRIDoc* document = GetDocument();
    // Once a drawing in progress has its first point, a move only supplies its current point; edit
    // modes, status panes and navigation do not see the event.
    if (document != nullptr && document->m_DynamicDraw.m_nDrawType != -1 &&
        document->m_DynamicDraw.m_pFirstPoint != nullptr) {
        document->m_DynamicDraw.SetCurPoint(CPoint3D(world.m_dX, world.m_dY, world.m_dZ));
        return;
    }
    // True means the edit mode has used up the move. On false the code below still runs, which
    // lets the navigation drags work during an edit.
    if (EditModeMove(flags, world))
        return;
    if (m_iViewMode == 0 && g_iEditMode == 0) {
        RefreshSelectionPanes(true);
        CString text;
        const CHeightMap* first = g_pHeightMap[0];
        if (first != nullptr && first->m_Para.m_bStartHeightMap && first->GetCountX() > 0 &&
            first->GetCountY() > 0) {
            // The start flag and the size are tested on map 0 alone, even when the temporary flag
            // makes map 1 the one that is read. If map 1 is null, the text stays empty and the
            // pane is cleared.
            const CHeightMap* map = first->m_Para.m_bStartTemporaryHeightMap ? g_pHeightMap[1] : first;
            if (map != nullptr) {
                text.Format(" %5.4f", MmToUnit(map->InterpolateZ(world.m_dX, world.m_dY)));
                text = GetLangText(689) + text;
            }
        } else {
            text.Format("X%5.4f Y%5.4f", MmToUnit(world.m_dX), MmToUnit(world.m_dY));
            text = GetLangText(688) + text;
        }
        SetStatusPaneText(0, text);
    }
    if (m_bRubberBand) {
        const bool inside = point.x >= 0 && point.y >= 0 && point.x < width() && point.y < height();
        // The grab ends when the pointer leaves the view and is taken again on its return. This
        // happens before the drag code below, so in view mode 0 the move that leaves no longer
        // shifts the band's end, which stays at its last place inside.
        if (HasCapture() && !inside) {
            releaseMouse();
            TRACE0("MouseMove OUT RCET!\n");
        } else if (!HasCapture() && inside) {
            grabMouse();
            TRACE0("MouseMove In RCET!\n");
        }
    }
    // The middle-button drag takes no grab and is recognised by its flags alone. The comparison is
    // exact: with Shift, Ctrl or a second button held it does not match.
    if (HasCapture() || flags == kMouseMiddle) {
        switch (m_iViewMode) {
            case 0:
                m_ptLast = point;
                m_dotBandEnd.CopyFrom(&world);
                break;
            case 1:
                // The change is added, not multiplied: 25 pixels downwards add 0.5 whatever the
                // current zoom. A result below zero is replaced by a tiny positive zoom.
                m_fZoom += static_cast<float>(point.y - m_ptMove.y) / 50.0f;
                if (m_fZoom < 0.0f)
                    m_fZoom = 0.0001f;
                break;
            case 2:
                // Each pixel is one unit of angle. Vertical movement turns about X and horizontal
                // movement about Y, measured from the previous move and not from the press.
                if (flags == kMouseLeft) {
                    m_fRotX += static_cast<float>(point.y - m_ptMove.y);
                    m_fRotY += static_cast<float>(point.x - m_ptMove.x);
                    NormalizeAngle(m_fRotX);
                    NormalizeAngle(m_fRotY);
                }
                break;
            case 3: {
                // The press point stays: every move closes half of the remaining gap.
                const float dx = static_cast<float>(world.m_dX - m_dotBandStart.m_dX) / 2.0f;
                const float dy = static_cast<float>(world.m_dY - m_dotBandStart.m_dY) / 2.0f;
                // The pan lies along the screen's axes, so the world step is turned with the view
                // before it is added. A gap of (4, 0) gives dx = 2: unrotated it raises m_fPanX by
                // 2, at 90 it raises m_fPanY by 2. At angles other than these four quarter turns
                // the pan does not change.
                if (m_fRotZ == 0.0f) {
                    m_fPanX += dx;
                    m_fPanY += dy;
                } else if (m_fRotZ == 90.0f) {
                    m_fPanY += dx;
                    m_fPanX -= dy;
                } else if (m_fRotZ == 180.0f) {
                    m_fPanX -= dx;
                    m_fPanY -= dy;
                } else if (m_fRotZ == 270.0f) {
                    m_fPanY -= dx;
                    m_fPanX += dy;
                }
                break;
            }
            default:
                break;
        }
    }
    // Stored last, because the zoom and rotate drags above measure their step from the previous
    // position.
    m_ptMove = point;
    update();
}

// --- Wheel and middle button ---------------------------------------------------------------------

bool CRuviRIView::OnMouseWheel(unsigned flags, short delta, CPoint screenPoint) {
    MouseMessageScope scope(m_bInMouseMessage, m_uMouseFlags, flags);
    // Cleared, and the 100 ms timer started, before the edit mode is looked at, so both also
    // happen when the wheel turns a selection.
    m_bWheelIdle = 0;
    m_timer100.start(100);
    const int mode = g_iEditMode;
    const bool ctrl = (flags & kMouseCtrl) != 0;
    // Ctrl forces zooming in every mode. Modes 1 and 3 turn only when there is a rotate centre,
    // while 4 and 5 need none.
    if (((mode == 1 || mode == 3) && m_pRotateCenter != nullptr && !ctrl) ||
        (!ctrl && (mode == 4 || mode == 5))) {
        // The selection or the placement preview turns instead.
        EditModeWheel(flags, delta);
        return true;
    }
    const QPoint client = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    const double a = client.x() / m_fZoom;
    // Measured from the bottom edge, since screen y grows downwards and world y upwards. The value
    // is negative inside the view, which is why shiftY is subtracted from the pan below while
    // shiftX is added.
    const double b = (client.y() - m_iClientHeight) / m_fZoom;
    double shiftX = 0.0, shiftY = 0.0;
    // Example: at zoom 2 with the cursor at x = 260, a is 130. One notch in gives zoom 2.6 and a
    // shift of -30; 260 / 2.6 = 100, so the loss of 30 is made up by the pan and the world point
    // stays put. A notch out at the same place undoes it.
    if (delta > 0) {
        m_fZoom = static_cast<float>(m_fZoom * kWheelZoomStep);
        shiftX = a * kWheelInShift;
        shiftY = b * kWheelInShift;
    } else {
        m_fZoom = static_cast<float>(m_fZoom / kWheelZoomStep);
        shiftX = a * kWheelOutShift;
        shiftY = b * kWheelOutShift;
    }
    if (m_fZoom < 0.0f) {
        m_fZoom = 0.0001f;
        shiftX = shiftY = 0.0;
    }
    // The shift is the same at all four quarter turns; a free rotation zooms about the origin.
    if (m_fRotZ == 0.0f || m_fRotZ == 90.0f || m_fRotZ == 180.0f || m_fRotZ == 270.0f) {
        m_fPanX = static_cast<float>(m_fPanX + shiftX);
        m_fPanY = static_cast<float>(m_fPanY - shiftY);
    }
    update();
    return true;
}

void CRuviRIView::OnMButtonDown(unsigned flags, CPoint point) {
    MouseMessageScope scope(m_bInMouseMessage, m_uMouseFlags, flags);
    const CDot world = WorldPoint(point);
    // The anchor of the pan drag: OnMouseMove pulls this world point back under the cursor.
    m_dotBandStart.CopyFrom(&world);
    if ((flags & kMouseCtrl) == 0) {
        m_iViewMode = 3;
        OnSetCursor();
        return;
    }
    const CNewMotionCard& card = Card();
    // With Ctrl held the clicked world point is passed on only if axes 0 and 1 are both marked as
    // homed; otherwise the press has no further effect.
    if (card.m_bAxisHomed[0] && card.m_bAxisHomed[1])
        MoveHeadToTablePoint(world.m_dX, world.m_dY);
}

void CRuviRIView::OnMButtonUp(unsigned flags, CPoint) {
    MouseMessageScope scope(m_bInMouseMessage, m_uMouseFlags, flags);
    // Resets the view mode whatever it was before, so a middle click also ends a zoom or rotate
    // mode chosen elsewhere.
    m_iViewMode = 0;
    OnSetCursor();
    EditModeMiddleRelease(flags);
}

// --- Right button and context menus --------------------------------------------------------------

void CRuviRIView::ShowPopup(QMenu& menu, CPoint screenPoint) {
    // The given menu is only a holder: what opens is the submenu of its first action, and nothing
    // opens if there is none. popup() returns at once, so the menu must outlive the handler and
    // the choice arrives later.
    QMenu* popup = menu.actions().isEmpty() ? nullptr : menu.actions().first()->menu();
    if (popup != nullptr)
        popup->popup(QPoint(screenPoint.x, screenPoint.y));
}

void CRuviRIView::OnRButtonUp(unsigned flags, CPoint point) {
    MouseMessageScope scope(m_bInMouseMessage, m_uMouseFlags, flags);
    const CDot world = WorldPoint(point);
    m_dotBandStart.CopyFrom(&world);
    const QPoint global = mapToGlobal(QPoint(point.x, point.y));
    const CPoint screen(global.x(), global.y());
    if (g_iEditMode != 0) {
        EditModeRightRelease(flags, screen);
        return;
    }
    CRuviRIDoc* document = GetDocument();
    // With nothing selected, or during a navigation mode, the general menu opens. An entry of any
    // kind counts as a selection here, not just compound curves.
    if (document == nullptr || document->m_arrSelKind.GetSize() == 0 || m_iViewMode != 0) {
        ShowPopup(m_menuOrigin, screen);
        return;
    }
    CCompoundCurve* curve = nullptr;
    // Finds the first listed compound curve that still exists; stale indices and null entries are
    // passed over. This one curve decides which menu opens and what its check marks show, even if
    // several are selected.
    for (int k = 0; k < document->m_arrSelKind.GetSize() && curve == nullptr; ++k) {
        const int index = document->m_arrSelIndex[k];
        if (document->m_arrSelKind[k] == 6 && index >= 0 && index < document->m_arrCurves.GetSize())
            curve = document->m_arrCurves[index];
    }
    const MachineParameters& para = Params();
    auto itemOf = [](QMenu& menu, unsigned command) -> QAction* {
        // The search goes through all descendants, because the items sit in the submenu and not in
        // the holder itself. Each action carries its command number as data.
        for (QAction* action : menu.findChildren<QAction*>())
            if (action->data().toUInt() == command)
                return action;
        return nullptr;
    };
    auto caption = [](int text, const char* format, double value) {
        CString number;
        number.Format(format, MmToUnit(value));
        return QString::fromUtf8((GetLangText(text) + number).GetString());
    };
    // The layer is used as an index into the three heads' tools, so the range test has to come
    // first. A curve on another layer gets the ordinary selection menu.
    if (curve != nullptr && curve->m_nLayer >= 0 && curve->m_nLayer <= 2) {
        const int tool = para.m_iCurrentTool[curve->m_nLayer];
        if (tool == kCreasingTool) {
            QAction* minus = itemOf(m_menu432, ID_CREASE_MINUS);
            QAction* zero = itemOf(m_menu432, ID_CREASE_ZERO);
            QAction* plus = itemOf(m_menu432, ID_CREASE_PLUS);
            if (minus != nullptr && zero != nullptr && plus != nullptr) {
                minus->setText(caption(687, "-%.2fmm", para.m_dHeightsetpforCrasingTool));
                plus->setText(caption(687, "+%.2fmm", para.m_dHeightsetpforCrasingTool));
                minus->setChecked(curve->m_nCreaseMode == -1);
                plus->setChecked(curve->m_nCreaseMode == 1);
                // Any value other than -1 and 1 counts as zero, so exactly one of the three items
                // is checked.
                zero->setChecked(curve->m_nCreaseMode != -1 && curve->m_nCreaseMode != 1);
            }
            ShowPopup(m_menu432, screen);
            return;
        }
        if (tool == kVCutTool) {
            QAction* on = itemOf(m_menu433, ID_CLINED_ON);
            QAction* off = itemOf(m_menu433, ID_CLINED_OFF);
            if (on != nullptr && off != nullptr) {
                on->setText(caption(686, "+%.2fmm", para.m_dClinedSingleCompensation));
                on->setChecked(curve->m_bInclined == 1);
                off->setChecked(curve->m_bInclined != 1);
            }
            ShowPopup(m_menu433, screen);
            return;
        }
    }
    ShowPopup(m_menuPopup, screen);
}

// --- Cursor --------------------------------------------------------------------------------------

void CRuviRIView::OnSetCursor() {
    // Built on the first call and then reused. A static local delays the pixmap until the
    // application object exists, which QPixmap requires.
    static const QCursor rotate = RotateCursor();
    switch (m_iViewMode) {
        case 0:
            m_hCursor = QCursor(Qt::ArrowCursor);
            break;
        case 1:
            m_hCursor = QCursor(Qt::SizeAllCursor);
            break;
        case 2:
            m_hCursor = rotate;
            break;
        case 3:
            m_hCursor = QCursor(Qt::OpenHandCursor);
            break;
        default:
            // An unknown view mode leaves both m_hCursor and the cursor on screen as they were.
            return;
    }
    setCursor(m_hCursor);
}

// --- Status texts of the selection ---------------------------------------------------------------

bool CRuviRIView::RefreshSelectionPanes(bool onMove, CBox3D* selectedBox) {
    CRuviRIDoc* document = GetDocument();
    std::vector<CCompoundCurve*> curves;
    if (document != nullptr) {
        const int count = static_cast<int>(document->m_arrCurves.GetSize());
        // A move drops curve entries whose curve is gone; a release only reads.
        if (onMove) {
            // Runs backwards because RemoveAt moves the later entries down: those still to be
            // visited keep their places.
            for (int k = static_cast<int>(document->m_arrSelKind.GetSize()) - 1; k >= 0; --k) {
                if (document->m_arrSelKind[k] != 6)
                    continue;
                const int index = document->m_arrSelIndex[k];
                // Kind and index are removed at the same k, since the two lists form pairs by
                // position. A null curve within range stays listed but is not counted.
                if (index < 0 || index >= count) {
                    document->m_arrSelKind.RemoveAt(k);
                    document->m_arrSelIndex.RemoveAt(k);
                } else if (document->m_arrCurves[index] != nullptr) {
                    curves.push_back(document->m_arrCurves[index]);
                }
            }
        } else {
            for (int k = 0; k < document->m_arrSelKind.GetSize(); ++k) {
                const int index = document->m_arrSelIndex[k];
                if (document->m_arrSelKind[k] == 6 && index >= 0 && index < count &&
                    document->m_arrCurves[index] != nullptr)
                    curves.push_back(document->m_arrCurves[index]);
            }
        }
    }
    CString pane1 = GetLangText(685);
    CString pane2 = GetLangText(684);
    // The pane describes a single curve, with its layer counted from one: layer 0 with converted
    // speeds 50 and 100 reads 1-50.00-100.00. With no curve, or a negative layer, the default text
    // stays.
    if (!curves.empty() && curves.front()->m_nLayer >= 0) {
        CString values;
        values.Format("%d-%.2f-%.2f", curves.front()->m_nLayer + 1, MmToUnit(curves.front()->m_dSpeed1),
                      MmToUnit(curves.front()->m_dSpeed2));
        pane1 = GetLangText(692) + values;
    }
    CBox3D box;
    // The limits start the wrong way round and far out, so the first selected curve replaces them
    // all.
    box.m_dMinX = box.m_dMinY = 9999999999.0;
    box.m_dMaxX = box.m_dMaxY = -999999999.0;
    box.m_dMinZ = box.m_dMaxZ = 0.0;
    for (CCompoundCurve* curve : curves)
        if (curve->m_bCurveSelected == 1) {
            box.m_dMinX = std::min(box.m_dMinX, curve->m_box.m_dMinX);
            box.m_dMinY = std::min(box.m_dMinY, curve->m_box.m_dMinY);
            box.m_dMaxX = std::max(box.m_dMaxX, curve->m_box.m_dMaxX);
            box.m_dMaxY = std::max(box.m_dMaxY, curve->m_box.m_dMaxY);
        }
    double width = box.m_dMaxX - box.m_dMinX;
    double height = box.m_dMaxY - box.m_dMinY;
    // If no curve widened the box, its limits are still reversed and the differences negative; the
    // pane then shows a size of zero. The box itself is not corrected and goes to the caller as it
    // is.
    if (width < 0.0 || height < 0.0)
        width = height = 0.0;
    CString count;
    count.Format("%d/", static_cast<int>(curves.size()));
    // The colon is the language's own: full width in Chinese only.
    constexpr int kTextSizeValues = 9799;
    pane2 =
        count + GetLangText(690) + ruviri::FormatLangText(kTextSizeValues, MmToUnit(width), MmToUnit(height));
    SetStatusPaneText(1, pane1);
    SetStatusPaneText(2, pane2);
    if (selectedBox != nullptr)
        *selectedBox = box;
    // Tells OnLButtonUp whether to store the box.
    return !curves.empty();
}
