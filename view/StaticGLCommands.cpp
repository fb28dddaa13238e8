// The context menus of the shape preview control and their commands.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <set>

#include "base/LangTable.h"
#include "view/StaticGL.h"

namespace {

struct MenuItem {
    int menu;  // index into the control's menus: 489, 490, 491, 495
    int command;
    const char* resourceText;
    int langLine;  // -1: the resource text stays
};

// Entries appear in their menu in table order. Delete and move are listed for both edit menus, so
// a change to one usually belongs in the other as well. The escaped texts are UTF-8, as
// TranslateMenus expects.
const MenuItem kMenuItems[] = {
    {0, CStaticGL::ID_DRAW_CURVE, "\xE7\x94\xBB\xE6\x9B\xB2\xE7\xBA\xBF", 891},                // 画曲线
    {0, CStaticGL::ID_DRAW_POLYGON, "\xE7\x94\xBB\xE5\xA4\x9A\xE8\xBE\xB9\xE5\xBD\xA2", 892},  // 画多边形
    {0, CStaticGL::ID_CLEAR_ALL, "\xE6\xB8\x85\xE9\x99\xA4", 893},                             // 清除
    {1, CStaticGL::ID_DRAW_CANCEL, "\xE5\x8F\x96\xE6\xB6\x88", 73},                            // 取消
    {1, CStaticGL::ID_DRAW_FINISH, "\xE7\xBB\x93\xE6\x9D\x9F", 74},                            // 结束
    {1, CStaticGL::ID_DRAW_CLOSE, "\xE5\xB0\x81\xE9\x97\xAD", 75},                             // 封闭
    {2, CStaticGL::ID_DELETE_CURVE, "\xE5\x88\xA0\xE9\x99\xA4\xE6\x9B\xB2\xE7\xBA\xBF", 894},  // 删除曲线
    {2, CStaticGL::ID_MOVE_CURVE, "\xE7\xA7\xBB\xE5\x8A\xA8\xE6\x9B\xB2\xE7\xBA\xBF", 895},    // 移动曲线
    {2, CStaticGL::ID_MAKE_TEMPLATE, "Make template", -1},
    {3, CStaticGL::ID_DELETE_CURVE, "\xE5\x88\xA0\xE9\x99\xA4\xE6\x9B\xB2\xE7\xBA\xBF", 894},
    {3, CStaticGL::ID_MOVE_CURVE, "\xE7\xA7\xBB\xE5\x8A\xA8\xE6\x9B\xB2\xE7\xBA\xBF", 895},
    {3, CStaticGL::ID_SET_TEMPLATE_CONTOUR,
     "\xE9\x85\x8D\xE7\xBD\xAE\xE4\xB8\xBA\xE6\xA8\xA1\xE6\x9D\xBF\xE8\xBD\xAE\xE5\xBB\x93",
     896},  // 配置为模板轮廓
    {3, CStaticGL::ID_SET_CUT_CONTOUR,
     "\xE9\x85\x8D\xE7\xBD\xAE\xE4\xB8\xBA\xE5\x88\x87\xE5\x89\xB2\xE8\xBD\xAE\xE5\xBB\x93",
     897},  // 配置为切割轮廓
};

// Frees the marked objects of an owning list. It runs from the back, so an erase shifts only
// entries that were already visited.
template <typename T>
void DeleteMarked(std::vector<T*>& list, const std::set<const void*>& marked) {
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (!marked.count(list[i]))
            continue;
        delete list[i];
        list.erase(list.begin() + i);
    }
}

}  // namespace

// Can be called again after a change of language: clearing a menu deletes the actions it owns, and
// the table then fills it anew.
void CStaticGL::TranslateMenus() {
    for (QMenu* menu : m_menus)
        menu->clear();
    for (const MenuItem& item : kMenuItems) {
        // A language file without the line keeps the resource text rather than an empty item.
        const CString text = item.langLine >= 0 ? GetLangText(item.langLine) : CString();
        QAction* action = m_menus[item.menu]->addAction(
            QString::fromUtf8(text.IsEmpty() ? item.resourceText : text.GetString()));
        // The action carries the command number in the form OnCommand takes.
        action->setData(item.command);
        action->setObjectName(QString::number(item.command));
    }
}

// Maps a menu's resource number to its place in m_menus. Other numbers give a null pointer, which
// OpenMenu accepts.
QMenu* CStaticGL::Menu(int resource) const {
    switch (resource) {
        case 489:
            return m_menus[0];
        case 490:
            return m_menus[1];
        case 491:
            return m_menus[2];
        case 495:
            return m_menus[3];
        default:
            return nullptr;
    }
}

QMenu* CStaticGL::EditMenu() const {
    return m_bTemplateMenu ? m_menus[3] : m_menus[2];
}

// popup() returns at once, so the mouse handler that opened the menu finishes before a command is
// chosen.
void CStaticGL::OpenMenu(QMenu* menu, const QPoint& globalPoint) {
    if (menu)
        menu->popup(globalPoint);
}

void CStaticGL::OnCommand(int id) {
    switch (id) {
        case ID_DRAW_CURVE:
            OnDrawCurve();
            break;
        case ID_DRAW_CANCEL:
            OnDrawCancel();
            break;
        case ID_DRAW_FINISH:
            OnDrawFinish();
            break;
        case ID_DRAW_CLOSE:
            OnDrawClose();
            break;
        case ID_DELETE_CURVE:
            DeleteSelected();
            break;
        case ID_MOVE_CURVE:
            OnMoveCurve();
            break;
        case ID_DRAW_POLYGON:
            OnDrawPolygon();
            break;
        case ID_SET_TEMPLATE_CONTOUR:
            OnSetTemplateContour();
            break;
        case ID_SET_CUT_CONTOUR:
            OnSetCutContour();
            break;
        case ID_CLEAR_ALL:
            OnClearAll();
            break;
        case ID_MAKE_TEMPLATE:
            OnMakeTemplate();
            break;
        default:
            break;
    }
}

void CStaticGL::OnDrawCurve() {}

void CStaticGL::OnDrawPolygon() {
    // A polygon still being drawn is replaced, not leaked.
    if (m_nMode == 4)
        DiscardCurrentObjects();
    // In mode 4 the polygon is in no list yet and m_pCurPolyline alone holds it. OnLButtonDown
    // adds its vertices; finishing or closing hands it to m_drawnPolylines, cancelling deletes it.
    m_nMode = 4;
    m_pCurPolyline = new CPolyline;
}

// Acts in the drawing modes 0, 4 and 9; in other modes it changes nothing, so Escape does not drop
// a selection.
void CStaticGL::OnDrawCancel() {
    if (m_nMode != 0 && m_nMode != 4 && m_nMode != 9)
        return;
    if (m_nMode == 4) {
        delete m_pCurPolyline;
        m_pCurPolyline = nullptr;
    }
    m_nMode = -1;
    update();
}

void CStaticGL::OnDrawFinish() {
    if (m_nMode != 0 && m_nMode != 4 && m_nMode != 9)
        return;
    if (m_nMode == 4 && m_pCurPolyline) {
        // One vertex makes no line, so such a polygon is deleted. From two vertices on, the list
        // takes ownership.
        if (m_pCurPolyline->GetCount() < 2) {
            delete m_pCurPolyline;
        } else {
            m_pCurPolyline->m_nClosed = 0;
            m_drawnPolylines.push_back(m_pCurPolyline);
        }
    }
    // The object is now either deleted or owned by the list, so the pointer is dropped in both
    // cases.
    m_pCurPolyline = nullptr;
    m_nMode = -1;
    update();
}

void CStaticGL::OnDrawClose() {
    if (m_nMode != 0 && m_nMode != 4 && m_nMode != 9)
        return;
    if (m_nMode == 4 && m_pCurPolyline) {
        if (m_pCurPolyline->GetCount() < 2) {
            delete m_pCurPolyline;
        } else {
            // The outline is closed by repeating its first point at the end, with z set to 0:
            // three drawn vertices become four. The point is copied before the vertex list grows.
            const CPoint3D first = m_pCurPolyline->GetStartPoint();
            m_pCurPolyline->AddVertexXYZ(first.m_dX, first.m_dY, 0.0);
            m_drawnPolylines.push_back(m_pCurPolyline);
        }
    }
    m_pCurPolyline = nullptr;
    m_nMode = -1;
    update();
}

// Gathers the addresses of what is to go before anything is freed. An object can be both selected
// and flagged, and the set makes sure it is deleted once. The show flags stay off until lists and
// selection agree again.
void CStaticGL::DeleteSelected() {
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = false;
    std::set<const void*> marked;
    for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i)
        if (CPolyline* polyline = SelectedPolyline(static_cast<int>(i)))
            marked.insert(polyline);
    // Items selected with the A key carry only their flag.
    for (const CPolyline* shape : m_shapes)
        if (shape && shape->m_bDashed)
            marked.insert(shape);
    for (const CPolyline* polyline : m_drawnPolylines)
        if (polyline && polyline->m_bDashed)
            marked.insert(polyline);
    // The modes that work on a selection or a single curve end here. In 5 and 6 the current
    // pointer is cleared even if its object was not marked; modes not listed, such as drawing a
    // polygon, go on.
    switch (m_nMode) {
        case 1:
        case 10:
            m_nMode = -1;
            break;
        case 2:
            m_nMode = -1;
            break;
        case 5:
            m_nMode = -1;
            m_pCurPolyline = nullptr;
            break;
        case 6:
            m_nMode = -1;
            m_pCurShape = nullptr;
            break;
        default:
            break;
    }
    // A current object that goes with its list must not be left pointing at it.
    if (marked.count(m_pCurShape))
        m_pCurShape = nullptr;
    if (marked.count(m_pCurPolyline))
        m_pCurPolyline = nullptr;
    DeleteMarked(m_drawnPolylines, marked);
    DeleteMarked(m_shapes, marked);
    // The selection may name objects that no longer exist, so it is emptied together with them.
    m_selKinds.RemoveAll();
    m_selIndices.RemoveAll();
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = true;
    update();
}

void CStaticGL::OnMoveCurve() {
    if (m_nMode != 1 && m_nMode != 2 && m_nMode != 5 && m_nMode != 6 && m_nMode != 10)
        return;
    // A double-click ends the move and returns to the mode saved here. Meanwhile OnMouseMove
    // shifts the selected curves with the mouse, without a button being held.
    m_nModeBeforeMove = m_nMode;
    m_nMode = 3;
}

// Resolves the selection to pointers first and moves afterwards, because an erase shifts the
// positions behind it: in a list A, B, C, removing A would make position 1 mean C instead of B.
// The objects are not copied; ownership passes from one list to the other. The selection is
// emptied and the mode returns to -1, even if nothing matched.
void CStaticGL::MoveSelectedBetweenLists(int kind, std::vector<CPolyline*>& from,
                                         std::vector<CPolyline*>& to) {
    std::vector<CPolyline*> moving;
    for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i)
        if (m_selKinds[i] == kind)
            if (CPolyline* polyline = SelectedPolyline(static_cast<int>(i)))
                moving.push_back(polyline);
    // The same objects move, in selection order; entries of other kinds are dropped.
    for (CPolyline* polyline : moving) {
        auto it = std::find(from.begin(), from.end(), polyline);
        if (it == from.end())
            continue;  // named twice
        from.erase(it);
        polyline->m_bDashed = false;
        to.push_back(polyline);
    }
    m_selKinds.RemoveAll();
    m_selIndices.RemoveAll();
    m_nMode = -1;
}

// Turns selected shapes into drawn polylines. The current shape is dropped because it may be one
// that has just left m_shapes.
void CStaticGL::OnSetTemplateContour() {
    MoveSelectedBetweenLists(kShape, m_shapes, m_drawnPolylines);
    m_pCurShape = nullptr;
}

// The opposite direction of OnSetTemplateContour, with the current polyline dropped for the same
// reason.
void CStaticGL::OnSetCutContour() {
    MoveSelectedBetweenLists(kDrawnPolyline, m_drawnPolylines, m_shapes);
    m_pCurPolyline = nullptr;
}

void CStaticGL::OnClearAll() {
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = false;
    ClearShapes();
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = true;
}

// The control does no more than emit the signal; building the template is up to whoever is
// connected.
void CStaticGL::OnMakeTemplate() {
    emit MakeTemplate();
}
