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

void CStaticGL::TranslateMenus() {
    for (QMenu* menu : m_menus)
        menu->clear();
    for (const MenuItem& item : kMenuItems) {
        // A language file without the line keeps the resource text rather than an empty item.
        const CString text = item.langLine >= 0 ? GetLangText(item.langLine) : CString();
        QAction* action = m_menus[item.menu]->addAction(
            QString::fromUtf8(text.IsEmpty() ? item.resourceText : text.GetString()));
        action->setData(item.command);
        action->setObjectName(QString::number(item.command));
    }
}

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

void CStaticGL::OnDrawCurve() {
    // A drawing still under way is replaced, not leaked.
    if (m_nMode == 0 || m_nMode == 4 || m_nMode == 9)
        DiscardCurrentObjects();
    m_nMode = 9;
    m_pCurBezier = new CKrvBezierCurves;
}

void CStaticGL::OnDrawPolygon() {
    if (m_nMode == 0 || m_nMode == 4 || m_nMode == 9)
        DiscardCurrentObjects();
    m_nMode = 4;
    m_pCurPolyline = new CPolyline;
}

void CStaticGL::OnDrawCancel() {
    if (m_nMode != 0 && m_nMode != 4 && m_nMode != 9)
        return;
    if (m_nMode == 0) {
        delete m_pCurCtrlCurve;
        m_pCurCtrlCurve = nullptr;
    } else if (m_nMode == 4) {
        delete m_pCurPolyline;
        m_pCurPolyline = nullptr;
    } else {
        delete m_pCurBezier;
        m_pCurBezier = nullptr;
    }
    m_nMode = -1;
    update();
}

void CStaticGL::SettleCurrentSegment() {
    CKrvBezierCurves* set = m_pCurBezier;
    CBezier* segment = set ? set->m_pCurBezier : nullptr;
    if (!segment)
        return;
    // A segment with its end anchor and end handle placed (the button still down) is complete; one
    // still waiting for its end anchor would end at a point nobody placed.
    if (segment->m_nDragPoint == 3) {
        set->EndBezier();
        return;
    }
    auto it = std::find(set->m_vecBeziers.begin(), set->m_vecBeziers.end(), segment);
    if (it != set->m_vecBeziers.end())
        set->m_vecBeziers.erase(it);
    set->m_pCurBezier = nullptr;
    for (CBezier*& handle : set->m_pHandleBezier)
        if (handle == segment)
            handle = nullptr;
    if (set->m_pLastBezier == segment)
        set->m_pLastBezier = nullptr;
    delete segment;
}

void CStaticGL::FinishDrawing(bool close) {
    if (m_nMode != 0 && m_nMode != 4 && m_nMode != 9)
        return;
    if (m_nMode == 0 && m_pCurCtrlCurve) {
        CKrvCtrlCurve* curve = m_pCurCtrlCurve;
        if (curve->m_vecPicked.size() < 2) {
            delete curve;
        } else {
            if (close) {
                const CPoint3D first = curve->m_vecPicked.front();
                curve->m_vecPicked.emplace_back(first.m_dX, first.m_dY, 0.0);
                curve->ComputeControlPoints(20);
            }
            curve->m_bClosed = close ? 1 : 0;
            m_ctrlCurves.push_back(curve);
        }
    } else if (m_nMode == 4 && m_pCurPolyline) {
        CPolyline* polyline = m_pCurPolyline;
        if (polyline->GetCount() < 2) {
            delete polyline;
        } else {
            if (close) {
                const CPoint3D first = polyline->GetStartPoint();
                polyline->AddVertexXYZ(first.m_dX, first.m_dY, 0.0);
            } else {
                polyline->m_nClosed = 0;
            }
            m_drawnPolylines.push_back(polyline);
        }
    } else if (m_nMode == 9 && m_pCurBezier) {
        SettleCurrentSegment();
        CKrvBezierCurves* set = m_pCurBezier;
        // Without a finished segment there is no end anchor to close from.
        if (set->m_vecBeziers.empty() || (close && !set->m_pLastBezier)) {
            delete set;
        } else {
            if (close) {
                const CBezier& last = *set->m_pLastBezier;
                const CBezier& first = *set->m_vecBeziers.front();
                const CPoint3D end = last.m_ptAnchor[1];
                const CPoint3D start = first.m_ptAnchor[0];
                set->BeginBezier();
                set->SetStartPoints(true, end.m_dX, end.m_dY);
                set->SetEndPoints(true, 2.0 * end.m_dX - last.m_ptHandle[1].m_dX,
                                  2.0 * end.m_dY - last.m_ptHandle[1].m_dY);
                set->SetStartPoints(false, start.m_dX, start.m_dY);
                set->SetEndPoints(false, 2.0 * start.m_dX - first.m_ptHandle[0].m_dX,
                                  2.0 * start.m_dY - first.m_ptHandle[0].m_dY);
                set->EndBezier();
            }
            set->m_bClosed = close ? 1 : 0;
            set->m_bComplete = 1;
            m_bezierCurves.push_back(set);
        }
    }
    if (m_nMode == 0)
        m_pCurCtrlCurve = nullptr;
    else if (m_nMode == 4)
        m_pCurPolyline = nullptr;
    else
        m_pCurBezier = nullptr;
    m_nMode = -1;
    update();
}

void CStaticGL::OnDrawFinish() {
    FinishDrawing(false);
}

void CStaticGL::OnDrawClose() {
    FinishDrawing(true);
}

void CStaticGL::DeleteSelected() {
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = false;
    std::set<const void*> marked;
    for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i) {
        const int entry = static_cast<int>(i);
        if (CPolyline* polyline = SelectedPolyline(entry))
            marked.insert(polyline);
        else if (CKrvCtrlCurve* curve = SelectedCtrlCurve(entry))
            marked.insert(curve);
        else if (CKrvBezierCurves* set = SelectedBezier(entry))
            marked.insert(set);
    }
    // Items selected with the A key carry only their flag.
    for (const CKrvCtrlCurve* curve : m_ctrlCurves)
        if (curve && curve->m_bSelected)
            marked.insert(curve);
    for (CKrvBezierCurves* set : m_bezierCurves)
        if (set && set->m_bSelected)
            marked.insert(set);
    for (CKrvBezierCurves* set : m_bezierCurves)
        if (set && marked.count(set))
            set->m_bRemove = 1;
    for (const CPolyline* shape : m_shapes)
        if (shape && shape->m_bDashed)
            marked.insert(shape);
    for (const CPolyline* polyline : m_drawnPolylines)
        if (polyline && polyline->m_bDashed)
            marked.insert(polyline);
    switch (m_nMode) {
        case 1:
            m_nMode = -1;
            m_pCurCtrlCurve = nullptr;
            break;
        case 10:
            m_nMode = -1;
            m_pCurBezier = nullptr;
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
    if (marked.count(m_pCurCtrlCurve))
        m_pCurCtrlCurve = nullptr;
    if (marked.count(m_pCurBezier))
        m_pCurBezier = nullptr;
    DeleteMarked(m_ctrlCurves, marked);
    DeleteMarked(m_bezierCurves, marked);
    DeleteMarked(m_drawnPolylines, marked);
    DeleteMarked(m_shapes, marked);
    m_selKinds.RemoveAll();
    m_selIndices.RemoveAll();
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = true;
    update();
}

void CStaticGL::OnMoveCurve() {
    if (m_nMode != 1 && m_nMode != 2 && m_nMode != 5 && m_nMode != 6 && m_nMode != 10)
        return;
    m_nModeBeforeMove = m_nMode;
    m_nMode = 3;
}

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

void CStaticGL::OnSetTemplateContour() {
    MoveSelectedBetweenLists(kShape, m_shapes, m_drawnPolylines);
    m_pCurShape = nullptr;
}

void CStaticGL::OnSetCutContour() {
    // Entries name items by index: take the items first, as the lists change while they go.
    struct Item {
        int kind;
        void* object;
    };
    std::vector<Item> items;
    for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i) {
        const int entry = static_cast<int>(i);
        if (m_selKinds[i] == kDrawnPolyline)
            items.push_back({kDrawnPolyline, SelectedPolyline(entry)});
        else if (m_selKinds[i] == kCtrlCurve)
            items.push_back({kCtrlCurve, SelectedCtrlCurve(entry)});
        else if (m_selKinds[i] == kBezierSet)
            items.push_back({kBezierSet, SelectedBezier(entry)});
    }
    auto shapeThrough = [this](const std::vector<CPoint3D>& points) {
        auto* shape = new CPolyline;
        for (const CPoint3D& p : points)
            shape->AddVertexXYZ(p.m_dX, p.m_dY, 0.0);
        m_shapes.push_back(shape);
    };
    for (const Item& item : items) {
        if (item.kind == kDrawnPolyline) {
            auto* polyline = static_cast<CPolyline*>(item.object);
            auto it = std::find(m_drawnPolylines.begin(), m_drawnPolylines.end(), polyline);
            if (!polyline || it == m_drawnPolylines.end())
                continue;  // stale or named twice
            m_drawnPolylines.erase(it);
            polyline->m_bDashed = false;
            m_shapes.push_back(polyline);
        } else if (item.kind == kCtrlCurve) {
            auto* curve = static_cast<CKrvCtrlCurve*>(item.object);
            auto it = std::find(m_ctrlCurves.begin(), m_ctrlCurves.end(), curve);
            if (!curve || it == m_ctrlCurves.end())
                continue;
            m_ctrlCurves.erase(it);
            curve->m_bSelected = false;
            shapeThrough(curve->m_vecCurve);
            delete curve;
        } else {
            auto* set = static_cast<CKrvBezierCurves*>(item.object);
            auto it = std::find(m_bezierCurves.begin(), m_bezierCurves.end(), set);
            if (!set || it == m_bezierCurves.end())
                continue;
            m_bezierCurves.erase(it);
            set->m_bSelected = 0;
            shapeThrough(set->m_vecPoints);
            delete set;
        }
    }
    m_selKinds.RemoveAll();
    m_selIndices.RemoveAll();
    m_pCurPolyline = nullptr;
    m_pCurCtrlCurve = nullptr;
    m_pCurBezier = nullptr;
    m_nMode = -1;
}

void CStaticGL::OnClearAll() {
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = false;
    ClearShapes();
    m_bShowShapes = m_bShowCtrlCurves = m_bShowBezierCurves = m_bShowDrawnPolylines = true;
}

void CStaticGL::OnMakeTemplate() {
    emit MakeTemplate();
}
