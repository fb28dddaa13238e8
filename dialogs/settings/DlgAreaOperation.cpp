/*
 * Shows a narrow button bar at the left edge of the view for dividing one compound curve into
 * regions. Starting loads the outline and holes of the selected curve into the view's draw context
 * as the remaining area; undo, confirm and cancel work on this area, on the list of cut regions
 * beside it and on the document's curves. Confirming turns the rest into curves, while undoing and
 * cancelling mark pieces as used instead of deleting them. The global edit mode tells whether
 * dividing or picking is active.
 */
#include "dialogs/settings/DlgAreaOperation.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "geometry/entities/Line.h"
#include "view/RuviRIView.h"

namespace {

constexpr int kStart = 2014;
constexpr int kConfirm = 2015;
constexpr int kCheck = 2016;
constexpr int kUndo = 2017;
constexpr int kCancel = 2018;
constexpr int kClose = 1;

// The buttons top to bottom, with their language texts and the picture each draws.
struct BarButton {
    int id;
    int text;
    const char* glyph;
};
// The order here is the order on the bar. The word pick matches no branch in ButtonPicture and
// gets the cross-hair of its last one, as an unknown word would.
constexpr BarButton kButtons[] = {
    {kStart, 9942, "start"},   {kUndo, 9943, "undo"},   {kConfirm, 9944, "confirm"},
    {kCancel, 9945, "cancel"}, {kClose, 9946, "close"}, {kCheck, 9947, "pick"},
};

QColor BarColour() {
    const unsigned c = CDlgAreaOperation::kBackgroundColor;
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A picture of the button's function; the pressed one is drawn darker, the check button red
// while the mouse is over it.
QPixmap ButtonPicture(const QString& glyph, const QColor& ink) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 3));
    if (glyph == "start") {
        p.drawRect(6, 6, 28, 28);
        p.drawLine(4, 30, 36, 10);
    } else if (glyph == "undo") {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // this arc starts at the top, at (20, 8), where the two lines add the arrowhead, and runs
        // three quarters of the way round.
        p.drawArc(QRectF(8, 8, 24, 24), 90 * 16, 270 * 16);
        p.drawLine(20, 8, 26, 3);
        p.drawLine(20, 8, 26, 13);
    } else if (glyph == "confirm") {
        p.drawLine(7, 21, 16, 31);
        p.drawLine(16, 31, 33, 9);
    } else if (glyph == "cancel") {
        p.drawLine(9, 9, 31, 31);
        p.drawLine(31, 9, 9, 31);
    } else if (glyph == "close") {
        p.drawLine(26, 8, 12, 20);
        p.drawLine(12, 20, 26, 32);
    } else {
        p.drawRect(8, 8, 24, 24);
        p.drawLine(20, 4, 20, 36);
        p.drawLine(4, 20, 36, 20);
    }
    return pixmap;
}

// The live curve of the list, or null.
CCompoundCurve* LiveCurve(CRuviRIDoc& doc, CCompoundCurve* curve) {
    // The view keeps its area curve as a plain pointer, which does not show whether the curve
    // still exists, so the document is asked before the pointer is followed.
    return curve != nullptr && doc.IsLiveCurve(curve) ? curve : nullptr;
}

}  // namespace

CDlgAreaOperation::CDlgAreaOperation(CRuviRIDoc* document, CRuviRIView* view, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_pDocument(document), m_pView(view) {
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QString::fromUtf8(GetLangText(9942).GetString()));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BarColour());
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (const BarButton& row : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(row.id));
        // Image buttons, as the bar's bitmaps: the caption is the tooltip.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const QString caption = QString::fromUtf8(GetLangText(row.text).GetString());
        button->setToolTip(caption);
        button->setAccessibleName(caption);
        // The pressed picture is darker; the check button's turns red under the mouse and while
        // it is down.
        QIcon icon(ButtonPicture(row.glyph, QColor(20, 30, 90)));
        const QColor hover = row.id == kCheck ? QColor(200, 0, 0) : QColor(0, 0, 0);
        icon.addPixmap(ButtonPicture(row.glyph, hover), QIcon::Active);
        icon.addPixmap(ButtonPicture(row.glyph, QColor(200, 0, 0)), QIcon::Normal, QIcon::On);
        button->setIcon(icon);
        button->setIconSize(QSize(40, 40));
        button->setAutoRaise(true);
        button->setMinimumSize(kBarWidth - 8, 52);
        layout->addWidget(button);
        const int id = row.id;
        if (id == kCheck)
            button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, id] {
            switch (id) {
                case kStart:
                    OnStart();
                    break;
                case kUndo:
                    OnUndoStep();
                    break;
                case kConfirm:
                    OnConfirm();
                    break;
                case kCancel:
                    OnCancelDivision();
                    break;
                case kCheck:
                    OnCheckMode();
                    break;
                default:
                    OnClose();
                    break;
            }
        });
    }
    layout->addStretch(1);
}

QToolButton* CDlgAreaOperation::Button(int id) const {
    // Finds the button by the object name given in the constructor. The callers use the result
    // without a null test, so an id asked for here must stay in kButtons.
    return findChild<QToolButton*>(QString::number(id));
}

bool CDlgAreaOperation::HasCurves() const {
    return m_pDocument != nullptr && m_pDocument->m_arrCurves.GetSize() > 0;
}

void CDlgAreaOperation::ShowOverView() {
    // Pieces still marked temporary lose the mark, so a later cancel does not take them out.
    if (m_pDocument != nullptr)
        for (INT_PTR i = 0; i < m_pDocument->m_arrCurves.GetSize(); ++i)
            if (CCompoundCurve* curve = m_pDocument->m_arrCurves[i])
                curve->m_bTemporary = 0;
    if (m_pView != nullptr) {
        const QPoint topLeft = m_pView->mapToGlobal(QPoint(0, 0));
        setGeometry(topLeft.x(), topLeft.y(), kBarWidth, std::max(m_pView->height(), sizeHint().height()));
    }
    show();
    raise();
    m_bCheck = 0;
    // setChecked does not emit clicked, so OnCheckMode does not run and the edit mode stays as it
    // is.
    Button(kCheck)->setChecked(false);
}

void CDlgAreaOperation::OnStart() {
    if (g_iEditMode != 0 || !HasCurves() || m_pView == nullptr)
        return;
    CRuviRIDoc& doc = *m_pDocument;
    CurveDrawContext& state = m_pView->DrawContext();
    // With the area curve still live a division is under way: the loading is skipped and the work
    // goes on with what remains of the area.
    if (LiveCurve(doc, m_pView->m_pAreaCurve) == nullptr) {
        // A new operation: exactly one entity selected, a compound curve.
        if (doc.m_arrSelKind.GetSize() != 1 || doc.m_arrSelIndex.GetSize() != 1 ||
            doc.m_arrSelKind[0] != ENTITY_COMPOUND_CURVE)
            return;
        const int index = doc.m_arrSelIndex[0];
        if (index < 0 || index >= doc.m_arrCurves.GetSize() || doc.m_arrCurves[index] == nullptr)
            return;
        CCompoundCurve* area = doc.m_arrCurves[index];
        m_pView->m_pAreaCurve = area;
        state.m_remainingArea.clear();
        state.m_cutRegions.clear();
        if (area->m_pathArea.empty())
            area->BuildAreaPath();
        // The outline goes in first and the holes follow as further paths; the even-odd rule in
        // OnUndoStep then counts a hole as outside.
        state.m_remainingArea.push_back(area->m_pathArea);
        for (CCompoundCurve* hole : area->m_aHoles)
            if (hole != nullptr) {
                if (hole->m_pathArea.empty())
                    hole->BuildAreaPath();
                state.m_remainingArea.push_back(hole->m_pathArea);
            }
    }
    g_iEditMode = kAreaMode;
    doc.m_DynamicDraw.SetType(kDivisionLineTool);
    doc.RefreshViews();
}

void CDlgAreaOperation::OnUndoStep() {
    if (m_pView == nullptr || !HasCurves())
        return;
    CurveDrawContext& state = m_pView->DrawContext();
    if (state.m_cutRegions.empty())
        return;
    CCompoundCurve* piece = nullptr;
    // Looks from the newest curve back for the piece to take away. Null and used curves are passed
    // over, so repeated undo steps walk back piece by piece. The first unused curve ends the
    // search, and if it is no region nothing is undone.
    for (INT_PTR i = m_pDocument->m_arrCurves.GetSize() - 1; i >= 0; --i) {
        CCompoundCurve* curve = m_pDocument->m_arrCurves[i];
        if (curve == nullptr || curve->m_bUsed != 0)
            continue;
        if (curve->m_bRegion != 0)
            piece = curve;
        break;
    }
    if (piece == nullptr)
        return;
    ClipperLib::Clipper clipper;
    // Both go in as subjects, and the union removes the edge they share. Under the even-odd rule
    // an overlap would count as outside, so the region must only touch the remaining area.
    clipper.AddPaths(state.m_remainingArea, ClipperLib::ptSubject, true);
    clipper.AddPath(state.m_cutRegions.back(), ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    if (!united.empty())
        state.m_remainingArea = united;
    piece->m_bUsed = 1;
    state.m_cutRegions.pop_back();
    m_pDocument->RefreshViews();
}

void CDlgAreaOperation::AddPathCurve(const ClipperLib::Path& path) {
    if (path.size() < 3)
        return;
    std::vector<CEntity*> lines;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const ClipperLib::IntPoint& a = path[k];
        const ClipperLib::IntPoint& b = path[(k + 1) % path.size()];
        lines.push_back(new CLine(a.X / kCurvePathScale, a.Y / kCurvePathScale, b.X / kCurvePathScale,
                                  b.Y / kCurvePathScale));
    }
    if (CCompoundCurve* curve = m_pDocument->AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0)) {
        curve->m_bRegion = 1;
        curve->m_iRegion = 0;
    }
}

void CDlgAreaOperation::OnConfirm() {
    if (m_pView == nullptr || m_pDocument == nullptr)
        return;
    CurveDrawContext& state = m_pView->DrawContext();
    if (!state.m_remainingArea.empty()) {
        // The undivided curve is retired only when there is a rest to replace it, so confirming
        // with nothing loaded leaves the curves in use.
        if (CCompoundCurve* area = LiveCurve(*m_pDocument, m_pView->m_pAreaCurve))
            area->m_bUsed = 1;
        // The list grows while the rest becomes curves: walk a copy.
        const ClipperLib::Paths rest = state.m_remainingArea;
        for (const ClipperLib::Path& path : rest)
            AddPathCurve(path);
        state.m_remainingArea.clear();
    }
    state.m_cutRegions.clear();
    m_pView->m_pAreaCurve = nullptr;
    for (INT_PTR i = 0; i < m_pDocument->m_arrCurves.GetSize(); ++i)
        if (CCompoundCurve* curve = m_pDocument->m_arrCurves[i])
            curve->m_bTemporary = 0;
    m_pDocument->RefreshViews();
}

void CDlgAreaOperation::OnCancelDivision() {
    if (m_pView == nullptr || !HasCurves())
        return;
    CCompoundCurve* last = m_pDocument->m_arrCurves[m_pDocument->m_arrCurves.GetSize() - 1];
    // Cancelling needs a region as the newest curve; otherwise the division stays as it is.
    if (last == nullptr || last->m_bRegion == 0)
        return;
    CurveDrawContext& state = m_pView->DrawContext();
    state.m_remainingArea.clear();
    state.m_cutRegions.clear();
    m_pView->m_pAreaCurve = nullptr;
    // Only regions still marked temporary are taken out, so pieces confirmed earlier stay, as does
    // the area curve itself.
    for (INT_PTR i = 0; i < m_pDocument->m_arrCurves.GetSize(); ++i)
        if (CCompoundCurve* curve = m_pDocument->m_arrCurves[i])
            if (curve->m_bRegion != 0 && curve->m_bTemporary != 0)
                curve->m_bUsed = 1;
    m_pDocument->RefreshViews();
}

void CDlgAreaOperation::OnCheckMode() {
    m_bCheck = Button(kCheck)->isChecked() ? 1 : 0;
    // Picking replaces the division mode, and since OnStart asks for mode 0, the check button has
    // to be released before a division can go on.
    g_iEditMode = m_bCheck != 0 ? kPickMode : 0;
}

// Hides the bar without ending a division: the remaining area and the area curve stay with the
// view, so OnStart can go on with them after the bar is shown again.
void CDlgAreaOperation::OnClose() {
    g_iEditMode = 0;
    hide();
}
