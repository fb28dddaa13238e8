// Mouse and keyboard interaction of the shape preview control.
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "view/MotionCardLink.h"
#include "view/StaticGL.h"

namespace {

// Rounds down instead of towards zero: -0.5 becomes -1, while a plain cast would give 0 and count
// a point just outside the control as its first pixel.
CPoint ClientPoint(const QPointF& position) {
    return CPoint(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
}

}  // namespace

void CStaticGL::mousePressEvent(QMouseEvent* e) {
    // Stored before the handler runs, so that helpers called without modifiers, such as PickAt,
    // can still find them.
    m_eventModifiers = e->modifiers();
    const CPoint point = ClientPoint(e->position());
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(point, e->modifiers());
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(point, e->globalPosition().toPoint());
    else if (e->button() == Qt::MiddleButton)
        OnMButtonDown(point);
}

void CStaticGL::mouseReleaseEvent(QMouseEvent* e) {
    m_eventModifiers = e->modifiers();
    const CPoint point = ClientPoint(e->position());
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(point, e->modifiers());
    else if (e->button() == Qt::RightButton)
        OnRButtonUp(point, e->globalPosition().toPoint());
    else if (e->button() == Qt::MiddleButton)
        OnMButtonUp(point);
}

// Double-clicks have a meaning for the left button alone; for others the second press counts as an
// ordinary one, so a quick second right-click still works. Qt sends a release after the
// double-click, so OnLButtonUp then runs in the mode the double-click left behind.
void CStaticGL::mouseDoubleClickEvent(QMouseEvent* e) {
    m_eventModifiers = e->modifiers();
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(ClientPoint(e->position()));
    else
        mousePressEvent(e);
}

void CStaticGL::mouseMoveEvent(QMouseEvent* e) {
    m_eventModifiers = e->modifiers();
    OnMouseMove(ClientPoint(e->position()), e->buttons());
}

void CStaticGL::wheelEvent(QWheelEvent* e) {
    OnMouseWheel(ClientPoint(e->position()), e->angleDelta().y());
    // Accepting the event keeps the parent widget from scrolling as well.
    e->accept();
}

// The default handler ignores the event, so a key handled here still goes on to the parent widget.
void CStaticGL::keyPressEvent(QKeyEvent* e) {
    PreTranslateKey(e->key());
    QOpenGLWidget::keyPressEvent(e);
}

CPoint3D CStaticGL::SnapToLast(const CPolyline* polyline, double wx, double wy, bool shift) const {
    // With Shift the new point keeps the last point's y (mostly horizontal moves) or x.
    if (shift && polyline && polyline->GetCount() > 0) {
        const CPoint3D last = polyline->GetEndPoint();
        // The larger movement decides. From a last point (10, 10), a click at (50, 15) differs by
        // 40 in x and 5 in y and gives (50, 10). Equal differences keep x.
        if (std::fabs(wy - last.m_dY) < std::fabs(wx - last.m_dX))
            return CPoint3D(wx, last.m_dY, 0.0);
        return CPoint3D(last.m_dX, wy, 0.0);
    }
    return CPoint3D(wx, wy, 0.0);
}

void CStaticGL::OnLButtonDown(const CPoint& point, Qt::KeyboardModifiers modifiers) {
    m_ptLast = point;
    SetWorldPoint(m_ptPress, point);
    const double wx = m_ptPress.m_dX, wy = m_ptPress.m_dY;
    if (m_nMode == -1) {
        // In idle mode a press near a corner of the region starts a corner drag. Dividing by the
        // zoom keeps the reach at 5 screen pixels: at zoom 0.5 it is 10 world units.
        m_nCorner = HitRectCorner(wx, wy, m_rcRegion, 5.0 / m_fZoom);
        if (m_nCorner != -1)
            m_nMode = 11;
    }
    switch (m_nMode) {
        case 8:
            m_bDraggingMarks = true;
            break;
        case 11:
            m_nCorner = HitRectCorner(wx, wy, m_rcRegion, 5.0 / m_fZoom);
            m_bDraggingCorner = m_nCorner != -1;
            break;
        case 4:
            if (m_pCurPolyline)
                m_pCurPolyline->AddVertex(SnapToLast(m_pCurPolyline, wx, wy, modifiers & Qt::ShiftModifier));
            break;
        case 5:
        case 6: {
            CPolyline* target = m_nMode == 5 ? m_pCurPolyline : m_pCurShape;
            if (!target)
                break;
            // The pick point has to be in place before the vertex search. Result 1 starts a drag,
            // which OnMouseMove carries on and OnLButtonUp ends.
            target->m_ptPick.SetXYZ(wx, wy, 0.0);
            if (target->PickOrInsertVertex(5.0 / m_fZoom, true) == 1)
                target->m_bDragging = true;
            break;
        }
        default:
            break;
    }
    update();
    m_bCaptured = true;
    // Without the focus, Delete, A, Enter and Escape would not reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
}

void CStaticGL::OnLButtonUp(const CPoint& point, Qt::KeyboardModifiers) {
    switch (m_nMode) {
        case -1:
        case 7:
            // m_ptLast still holds the press position here, so PickAt gets both ends of the drag;
            // it is overwritten only afterwards.
            PickAt(m_ptLast, point);
            m_ptLast = point;
            SetWorldPoint(m_ptPress, point);
            // In this setting whatever was just picked is deleted at once.
            if (m_bDeleteOnPick)
                DeleteSelected();
            break;
        case 11:
            if (m_bDraggingCorner) {
                // A corner can be dragged past its opposite. Swapping restores left <= right and
                // bottom <= top: a left edge pulled to 120 beyond a right edge at 100 ends as 100
                // to 120. World y points up, so top is the larger value.
                if (m_rcRegion.right < m_rcRegion.left)
                    std::swap(m_rcRegion.left, m_rcRegion.right);
                if (m_rcRegion.top < m_rcRegion.bottom)
                    std::swap(m_rcRegion.top, m_rcRegion.bottom);
                m_bDraggingCorner = false;
            }
            m_nMode = -1;
            break;
        case 8:
            m_bDraggingMarks = false;
            break;
        case 5:
        case 6: {
            CPolyline* target = m_nMode == 5 ? m_pCurPolyline : m_pCurShape;
            if (target) {
                target->m_bDragging = false;
                // With no selected vertex, later mouse moves leave the curve alone.
                target->m_nSelVertex = -1;
            }
            // The rectangle actions apply to shapes (mode 6), not to drawn polylines, and deleting
            // takes precedence over making a corner.
            if (m_nMode == 6) {
                if (m_bDeleteInRect)
                    DeleteVerticesInRect();
                else if (m_bCornerInRect)
                    MakeCornerInRect();
            }
            break;
        }
        default:
            break;
    }
    m_bCaptured = false;
    update();
}

void CStaticGL::OnLButtonDblClk(const CPoint&) {
    switch (m_nMode) {
        case 2:
            m_nMode = -1;
            break;
        // Ends the move begun by OnMoveCurve and returns to the mode it was started from.
        case 3:
            m_nMode = m_nModeBeforeMove;
            break;
        case 5:
        case 6: {
            // A reference to the member itself, so that setting it to null really clears
            // m_pCurPolyline or m_pCurShape. The object is not deleted.
            CPolyline*& target = m_nMode == 5 ? m_pCurPolyline : m_pCurShape;
            if (target)
                target->m_bDashed = false;
            target = nullptr;
            m_nMode = -1;
            break;
        }
        case 7:
        case 8: {
            m_selKinds.RemoveAll();
            m_selIndices.RemoveAll();
            // The mark goes to the last recorded world point, since a double-click does not pass
            // through OnLButtonDown. m_pointMarks holds the new object from here on.
            auto* mark = new CPoint3D(m_ptPress.m_dX, m_ptPress.m_dY, 0.0);
            mark->m_bStippled = true;
            m_pointMarks.push_back(mark);
            update();
            break;
        }
        default:
            break;
    }
}

void CStaticGL::OnRButtonDown(const CPoint& point, const QPoint& globalPoint) {
    SetWorldPoint(m_ptPress, point);
    const double wx = m_ptPress.m_dX, wy = m_ptPress.m_dY;
    switch (m_nMode) {
        case 5:
        case 6: {
            CPolyline* target = m_nMode == 5 ? m_pCurPolyline : m_pCurShape;
            if (!target)
                break;
            target->m_ptPick.SetXYZ(wx, wy, 0.0);
            // Closed state and vertex count are read before the deletion, which changes both. A
            // closed square with its first point repeated has 5 vertices, so indices 0 and 4 are
            // the same corner; removing either calls for closing the outline again.
            const bool wasClosed = target->m_nClosed == 1;
            const int count = target->GetCount();
            const int hit = target->PickOrInsertVertex(5.0 / m_fZoom, false);
            const int vertex = target->m_nSelVertex;
            // Result 0 opens the edit menu; a picked vertex is deleted right away, without a menu.
            if (hit == 0) {
                OpenMenu(EditMenu(), globalPoint);
            } else if (hit == 1 && vertex >= 0 && target->DeletePickedVertex()) {
                // Deleting the first (and so the closing) vertex opens the outline; it is closed again.
                if (wasClosed && (vertex == 0 || vertex == count - 1) && target->GetCount() > 1)
                    target->Close();
                update();
            }
            break;
        }
        case 2:
            OpenMenu(EditMenu(), globalPoint);
            break;
        case 7:
        case 8:
            // The selected marks are hidden but stay in m_pointMarks, so positions in that list do
            // not shift.
            for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i)
                if (CPoint3D* mark = SelectedMark(static_cast<int>(i)))
                    mark->m_bHidden = true;
            m_nMode = 7;
            break;
        default:
            break;
    }
    update();
}

// The idle and drawing menus open on release, whereas the edit menus open on the press in
// OnRButtonDown.
void CStaticGL::OnRButtonUp(const CPoint&, const QPoint& globalPoint) {
    if (m_nMode == -1)
        OpenMenu(m_menus[0], globalPoint);
    else if (m_nMode == 0 || m_nMode == 4 || m_nMode == 9)
        OpenMenu(m_menus[1], globalPoint);
}

void CStaticGL::OnMButtonDown(const CPoint& point) {
    // A second press during a pan must not move the reference point, or the picture would jump.
    if (m_bPanning)
        return;
    m_ptLast = point;
    m_bPanning = true;
}

void CStaticGL::OnMButtonUp(const CPoint&) {
    m_bPanning = false;
    // In mode 8 the middle button also ends work on the marks: selection and highlighting are
    // cleared and the mode returns to 7.
    if (m_nMode == 8) {
        m_selKinds.RemoveAll();
        m_selIndices.RemoveAll();
        for (CPoint3D* mark : m_pointMarks)
            if (mark)
                mark->m_bStippled = false;
        m_nMode = 7;
    }
    update();
}

void CStaticGL::OnMouseMove(const CPoint& point, Qt::MouseButtons) {
    // Panning comes before the modes, so a drag in progress pauses while the middle button is
    // held.
    if (m_bPanning) {
        m_fOffsetX += static_cast<float>(point.x - m_ptLast.x);
        // Screen y grows downwards but the offset upwards, hence the minus: moving the mouse from
        // y = 100 to 90 raises the offset by 10.
        m_fOffsetY -= static_cast<float>(point.y - m_ptLast.y);
        m_ptLast = point;
        update();
        return;
    }
    SetWorldPoint(m_ptCurrent, point);
    const double wx = m_ptCurrent.m_dX, wy = m_ptCurrent.m_dY;
    const double dx = wx - m_ptPress.m_dX, dy = wy - m_ptPress.m_dY;
    switch (m_nMode) {
        case 8:
            if (!m_bDraggingMarks)
                break;
            for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i)
                if (CPoint3D* mark = SelectedMark(static_cast<int>(i)))
                    mark->Move(dx, dy, 0.0);
            // The reference follows the mouse, so the next step covers just the new distance.
            // Otherwise positions 3 and then 5 would shift the marks by 8 instead of 5.
            m_ptPress.SetXYZ(m_ptCurrent.m_dX, m_ptCurrent.m_dY, 0.0);
            break;
        case 11:
            if (!m_bDraggingCorner)
                break;
            // Corners count from the lower left: 0 lower left, 1 upper left, 2 upper right, 3
            // lower right. A drag changes the two edges that meet there, cut to whole world units;
            // crossed edges are sorted out on release.
            if (m_nCorner == 0 || m_nCorner == 1)
                m_rcRegion.left = static_cast<int>(wx);
            if (m_nCorner == 2 || m_nCorner == 3)
                m_rcRegion.right = static_cast<int>(wx);
            if (m_nCorner == 0 || m_nCorner == 3)
                m_rcRegion.bottom = static_cast<int>(wy);
            if (m_nCorner == 1 || m_nCorner == 2)
                m_rcRegion.top = static_cast<int>(wy);
            break;
        case 5:
        case 6: {
            CPolyline* target = m_nMode == 5 ? m_pCurPolyline : m_pCurShape;
            if (!target || !target->m_bDragging || target->m_nSelVertex < 0)
                break;
            target->m_ptPick.SetXYZ(wx, wy, 0.0);
            target->MovePickedVertex();
            break;
        }
        case 3:
            // No button needs to be held here; the curves follow the mouse until a double-click.
            for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i)
                if (CPolyline* polyline = SelectedPolyline(static_cast<int>(i)))
                    polyline->Move(dx, dy);
            m_ptPress.SetXYZ(m_ptCurrent.m_dX, m_ptCurrent.m_dY, 0.0);
            break;
        default:
            break;
    }
    update();
}

void CStaticGL::OnMouseWheel(const CPoint& point, int delta) {
    double wx = 0.0, wy = 0.0, wz = 0.0;
    ScreenToWorld(point.x, point.y, 0.0, wx, wy, wz);
    // The share of the old zoom by which the offsets must change: old minus new, divided by old.
    // Zooming in gives 1 - 1.3 = -0.3, zooming out 1 - 1/1.3 = 0.3/1.3.
    const double k = delta <= 0 ? 0.3 / 1.3 : -0.3;
    double tx = wx, ty = wy;
    // The offsets apply after the view has been turned to suit the machine's origin, so the world
    // point gets the same quarter turns first.
    switch (ruviri::ViewMachineParameters().m_bOriginPosition) {
        case 0:
            break;
        case 1:
            tx = -wy, ty = wx;
            break;
        case 2:
            tx = -wx, ty = -wy;
            break;
        default:
            tx = wy, ty = -wx;
            break;
    }
    // The world point under the mouse keeps its place on the screen.
    m_fOffsetX += static_cast<float>(m_fZoom * k * tx);
    m_fOffsetY += static_cast<float>(m_fZoom * k * ty);
    if (delta <= 0)
        m_fZoom /= 1.3f;
    else
        m_fZoom *= 1.3f;
    update();
}

void CStaticGL::PreTranslateKey(int key) {
    switch (key) {
        case Qt::Key_Delete:
            // Limited to the modes with something selected or being edited, so Delete does nothing
            // while a polygon is being drawn.
            if (m_nMode == 1 || m_nMode == 2 || m_nMode == 5 || m_nMode == 6 || m_nMode == 10)
                DeleteSelected();
            break;
        case Qt::Key_A:
            // Sets flags without filling the selection arrays, which is why DeleteSelected also
            // looks at m_bDashed. Mode 2 then allows Delete and the edit menu.
            for (CPolyline* polyline : m_drawnPolylines)
                if (polyline)
                    polyline->m_bDashed = true;
            for (CPolyline* shape : m_shapes)
                if (shape)
                    shape->m_bDashed = true;
            for (CPoint3D* mark : m_pointMarks)
                if (mark)
                    mark->m_bStippled = true;
            m_nMode = 2;
            update();
            break;
        // Enter keeps the polygon as an open line, Escape discards it; both do nothing outside
        // modes 0, 4 and 9.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnDrawFinish();
            break;
        case Qt::Key_Escape:
            OnDrawCancel();
            break;
        default:
            break;
    }
}
