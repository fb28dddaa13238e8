/*
 * Shows the parts of a nesting job as a strip of tiles and lets the operator place them by double
 * click. RunClientViewCommand drives the build: it clears the old parts, takes over the curve
 * groups through AddCurveGroups and turns them into parts and tiles in BuildNestParts. Part list,
 * tiles, labels and count fields grow together, so one index names the same part in all of them. A
 * double click hands floating copies of a part's curves to the document and records the part in
 * m_iPlacingPart; CountNestClientPlacement later lowers that part's count through OnPartPlaced.
 */
#include "dialogs/nest/DlgNestClientView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QWheelEvent>

#include <cstdlib>
#include <numbers>

#include "app/document/CurveBoxes.h"
#include "app/document/DocCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "controls/NumEdit.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "dialogs/nest/NestPartColor.h"
#include "dialogs/nest/PartViewWnd.h"

using namespace ZavaDivedevuz;

namespace {

// The main view's state of placing the document's floating curves.
constexpr int kPlacingEditMode = 5;

// The constructor keeps the address of the result, so the fallback is a static object and not a
// temporary.
const MachineParameters& DefaultParams(const CRuviRIDoc* document) {
    static const MachineParameters defaults{};
    return document != nullptr ? document->MachineParams() : defaults;
}

struct TileLayout {
    int columns;
    int width;
    int height;
};

// The mirrored layout puts a part and its mirror side by side in one row: 150 + 5 + 150 gives 305
// pixels, close to the 300 of a single tile.
TileLayout Layout(bool mirrored) {
    return mirrored ? TileLayout{2, 150, 100} : TileLayout{1, 300, 200};
}

CBox3D GroupBox(const std::vector<CCompoundCurve*>& group) {
    CBox3D box;
    UnionOfCurveBoxes(group, true, box);
    return box;
}

}  // namespace

CDlgNestClientView::CDlgNestClientView(CRuviRIDoc* document, const MachineParameters* para, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_pNestPartList(std::make_shared<NestPartList>()),
      m_pDocument(document),
      m_pPara(para != nullptr ? para : &DefaultParams(document)) {
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(LangQ(kTextCaption, "Nesting client view"));
    // Template 580's controls (lists, buttons, the manual check box) stay hidden for good; the
    // tiles are the whole visible content, so they are not built.
    m_font = QFont("Times New Roman");
    m_font.setPixelSize(Mirrored() ? 15 : 20);
    m_font.setWeight(QFont::Normal);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kBackgroundColor & 0xFF, (kBackgroundColor >> 8) & 0xFF,
                                          (kBackgroundColor >> 16) & 0xFF));
    setPalette(pal);
    setAutoFillBackground(true);
    // Manual placement is always available, whatever the machine's nesting mode says.
    m_bManual = m_pPara->m_bManualNestMode;
    m_bManual = 1;
}

CDlgNestClientView::~CDlgNestClientView() {
    DeleteTiles();
    // Just the mirrored copies are deleted. The curves that came in through AddCurveGroups are
    // left alone, here and in ResetParts.
    for (CCompoundCurve* copy : m_vecMirroredCopies)
        delete copy;
}

void CDlgNestClientView::DeleteTiles() {
    for (auto it = m_vecPartViews.rbegin(); it != m_vecPartViews.rend(); ++it) {
        (*it)->ReleaseGlResources();
        delete *it;
    }
    m_vecPartViews.clear();
    for (auto it = m_vecCountEdits.rbegin(); it != m_vecCountEdits.rend(); ++it)
        delete *it;
    for (auto it = m_vecSizeLabels.rbegin(); it != m_vecSizeLabels.rend(); ++it)
        delete *it;
    for (auto it = m_vecCountLabels.rbegin(); it != m_vecCountLabels.rend(); ++it)
        delete *it;
    m_vecCountEdits.clear();
    m_vecSizeLabels.clear();
    m_vecCountLabels.clear();
}

void CDlgNestClientView::ResetParts() {
    m_pNestPartList->clear();
    // The groups also hold pointers to the mirrored copies, so they are emptied before the copies
    // are deleted.
    for (auto& group : m_vecPartCurveGroups)
        group.clear();
    m_vecPartCurveGroups.clear();
    for (CCompoundCurve* copy : m_vecMirroredCopies)
        delete copy;
    m_vecMirroredCopies.clear();
    DeleteTiles();
}

// Takes over the curve pointers and leaves the caller's list empty. With mirroring each group is
// followed at once by its mirror, so after ResetParts originals sit at even and mirrors at odd
// indexes; BuildNestParts counts on that order.
void CDlgNestClientView::AddCurveGroups(CurveGroups& groups) {
    for (auto& group : groups) {
        m_vecPartCurveGroups.push_back(group);
        if (Mirrored()) {
            std::vector<CCompoundCurve*> mirror;
            for (CCompoundCurve* curve : group) {
                auto* copy = new CCompoundCurve(*curve);
                curve->CopyMoved(copy, 0.0, 0.0, 0.0);
                copy->MirrorAxis(0.0, 0.0, 1);
                copy->GetBoundingRect(true);
                m_vecMirroredCopies.push_back(copy);
                mirror.push_back(copy);
            }
            m_vecPartCurveGroups.push_back(std::move(mirror));
        }
        group.clear();
    }
    groups.clear();
}

void CDlgNestClientView::BuildNestParts() {
    for (size_t i = 0; i < m_vecPartCurveGroups.size(); ++i) {
        const std::vector<CCompoundCurve*>& group = m_vecPartCurveGroups[i];
        if (group.empty())
            continue;
        auto part = std::make_shared<Part>();
        // The number comes from the group index, empty groups included: with groups 0 and 2
        // filled, the names end in 1 and 3 while the tiles have indexes 0 and 1.
        part->SetName("KRV_Part_" + std::to_string(i + 1));
        GeomItemListPtr items(new GeomItemList);
        for (CCompoundCurve* curve : group) {
            if (curve->m_bCircle != 0) {
                // A circle becomes one full arc about the middle of its box: a box from 10 to 30
                // in x puts the centre at 20.
                const CBox3D box = curve->GetBoundingRect(true);
                items->push_back(GeomItemPtr(
                    new ArcItem(Point2D((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0),
                                curve->m_dRadius, 0.0, 2.0 * std::numbers::pi)));
                continue;
            }
            // The open chain of the vertices; a closed curve repeats its first vertex itself.
            for (INT_PTR k = 0; k + 1 < curve->m_aVertices.GetSize(); ++k) {
                // Four vertices give three lines; with one vertex or none the loop does not run.
                const CDot* p = curve->m_aVertices[k];
                const CDot* q = curve->m_aVertices[k + 1];
                items->push_back(
                    GeomItemPtr(new LineItem(Point2D(p->m_dX, p->m_dY), Point2D(q->m_dX, q->m_dY))));
            }
        }
        part->SetGeomItemList(items);
        part->SetAncillaryData(std::make_shared<AncillaryData>());
        auto nestPart = std::make_shared<NestPart>(part, NestPriority(kPartPriority), m_pPara->m_iPartTotalSz,
                                                   m_pPara->m_iRotateType, false);
        nestPart->m_iGrade = group.front()->m_iRegion;
        m_pNestPartList->push_back(nestPart);
        // A mirror repeats the colour of the group it mirrors.
        if (Mirrored() && i % 2 == 1)
            --m_iColorIndex;
        // AddTile looks this colour up by the part's ID, so the entry has to be made first.
        m_mapPartColor[part->GetID()] = NextPartColor(m_iColorIndex);
        AddTile(nestPart);
    }
    // The wheel may scroll back no further than it has scrolled forward, and a new set of tiles
    // starts at the top.
    m_iWheelSteps = 0;
}

void CDlgNestClientView::AddTile(const NestPartPtr& nestPart) {
    const TileLayout layout = Layout(Mirrored());
    // The number of tiles so far fixes the place. With mirroring the fourth tile has n = 3, so c =
    // 1, r = 1, x = 155, y = 155 and b = 255. Of the 55 pixels between rows the labels and the
    // count field take 46.
    const int n = static_cast<int>(m_vecPartViews.size());
    const int c = n % layout.columns;
    const int r = n / layout.columns;
    const int x = c * (layout.width + 5);
    const int y = r * (layout.height + 55);
    const int b = y + layout.height;
    const PartPtr part = nestPart->GetPart();

    auto* view = new PartViewWnd(this);
    view->setGeometry(QRect(x, y, layout.width, layout.height));
    // The strip answers the double click itself, over the whole tile.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setToolTip(QString::number(n + 1));
    view->show();
    view->InitGlView();
    if (view->GetViewPort())
        view->GetViewPort()->SetBackgroundColor(RGB(80, 80, 80));
    view->SetPart(part->GetGeomItems(true), static_cast<int>(m_mapPartColor[part->GetID()]));
    const Rect2D box = part->GetGeomItemList()->GetRectBox();
    view->ZoomToRect(box);
    view->OnPaint();
    m_vecPartViews.push_back(view);

    auto label = [this](const QString& text, const QRect& place) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(m_font);
        l->setGeometry(place);
        l->show();
        return l;
    };
    m_vecSizeLabels.push_back(label(QString::asprintf("%.2f x %.2f", box.GetWidth(), box.GetHeight()),
                                    QRect(QPoint(x, b), QPoint(x + layout.width, b + 23) - QPoint(1, 1))));
    m_vecCountLabels.push_back(
        label(LangQ(kTextCount, "Count:"),
              QRect(QPoint(x, b + 23), QPoint(x + layout.width / 2 + 20, b + 46) - QPoint(1, 1))));
    auto* edit = new CNumEdit(this);
    edit->SetFormat(0, false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(m_font);
    const int right = Mirrored() ? x + layout.width : x + layout.width - 50;
    edit->setGeometry(QRect(QPoint(x + layout.width / 2 + 22, b + 21), QPoint(right, b + 42) - QPoint(1, 1)));
    edit->setText(QString::number(nestPart->GetNestCount()));
    edit->show();
    m_vecCountEdits.push_back(edit);
}

void CDlgNestClientView::paintEvent(QPaintEvent* event) {
    for (PartViewWnd* view : m_vecPartViews)
        view->OnPaint();
    if (!m_vecPartViews.empty()) {
        m_vecPartViews.back()->PanView(0.1, 0.1);
        m_vecPartViews.back()->PanView(-0.1, -0.1);
    }
    QDialog::paintEvent(event);
}

void CDlgNestClientView::mouseDoubleClickEvent(QMouseEvent* event) {
    OnDoubleClickAt(event->position().toPoint());
    QDialog::mouseDoubleClickEvent(event);
}

void CDlgNestClientView::OnDoubleClickAt(const QPoint& point) {
    if (m_bManual == 0)
        return;
    int k = -1;
    for (size_t i = 0; i < m_vecPartViews.size(); ++i) {
        if (m_vecPartViews[i]->geometry().contains(point)) {
            k = static_cast<int>(i);
            break;
        }
    }
    if (k < 0 || k >= static_cast<int>(m_pNestPartList->size()))
        return;
    const NestPartPtr& nestPart = (*m_pNestPartList)[k];
    // The field's text is what counts, as the operator may have typed a new number. atoi gives 0
    // for an empty field, and the check further down then stops the placing.
    nestPart->SetNestCount(std::atoi(m_vecCountEdits[k]->text().toUtf8().constData()));
    // Part k is the k-th non-empty group.
    int groupIndex = -1;
    // With groups A, empty, B the tile k = 1 leads to group index 2.
    for (size_t g = 0, seen = 0; g < m_vecPartCurveGroups.size(); ++g) {
        if (m_vecPartCurveGroups[g].empty())
            continue;
        if (static_cast<int>(seen++) == k) {
            groupIndex = static_cast<int>(g);
            break;
        }
    }
    if (nestPart->GetNestCount() <= 0 || groupIndex < 0 || m_pDocument == nullptr)
        return;
    CRuviRIDoc& doc = *m_pDocument;
    // A copy already floating is dropped: placing restarts with this tile.
    doc.ClearPreviewCurves();
    const std::vector<CCompoundCurve*>& group = m_vecPartCurveGroups[groupIndex];
    CBox3D box = GroupBox(group);
    // The copy's box goes with its lower-left corner onto the machine's maximum point.
    const double dx = m_pPara->m_dTableSizeX - box.m_dMinX;
    const double dy = m_pPara->m_dTableSizeY - box.m_dMinY;
    // The box makes the same move as the copies. With a table size of 1300 and a box from 200 to
    // 500 in x, dx is 1100 and the box ends up from 1300 to 1600.
    box.Set(box.m_dMinX + dx, box.m_dMaxX + dx, box.m_dMinY + dy, box.m_dMaxY + dy, 0.0, 0.0);
    std::vector<CCompoundCurve*> copies;
    for (CCompoundCurve* curve : group) {
        auto* copy = new CCompoundCurve(*curve);
        curve->CopyMoved(copy, dx, dy, 0.0);
        if (const CCompoundCurve::RunPart* runs = curve->RunListsIfMade()) {
            copy->RunLists().m_aiWork1.Copy(runs->m_aiWork1);
        }
        copy->m_nOldIndex = curve->m_iIndex;
        copy->GetBoundingRect(true);
        copy->TestClosed();
        copies.push_back(copy);
        doc.m_arrPreviewCurves.Add(copy);
    }
    // The containment analysis of the floating copies (the document's contour tree over this
    // list alone, not grouped, full test, exact).
    doc.BuildContourTree(copies, false, false, false);
    // The floating list's two reference dots and its box; the view's placing state follows them.
    doc.m_ptPasteAnchor.SetXYZ(box.m_dMinX, box.m_dMinY, 0.0);
    doc.m_ptClipboardOrigin.SetXYZ(box.m_dMinX, box.m_dMinY, 0.0);
    doc.m_rcClipboard = box;
    g_iEditMode = kPlacingEditMode;
    g_bShowPreview = 1;
    m_iPlacingPart = k;
    // The first visible main window gets the focus, so that key presses go to it and not to this
    // strip.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) {
            top->activateWindow();
            top->setFocus();
            break;
        }
    }
}

// Answers whether placing goes on. A count of 3 drops to 2 and gives true; a count of 1 drops to 0
// and gives false, as does an index without a part. With placed false the count stays as it is and
// the answer is true.
bool CDlgNestClientView::OnPartPlaced(bool placed) {
    if (m_iPlacingPart < 0 || m_iPlacingPart >= static_cast<int>(m_pNestPartList->size()) ||
        m_iPlacingPart >= static_cast<int>(m_vecCountEdits.size()))
        return false;
    if (!placed)
        return true;
    const NestPartPtr& nestPart = (*m_pNestPartList)[m_iPlacingPart];
    const int count = nestPart->GetNestCount();
    nestPart->SetNestCount(count - 1);
    // This overwrites a number typed into the field since the double click, because the part's own
    // count is the one lowered.
    m_vecCountEdits[m_iPlacingPart]->setText(QString::number(count - 1));
    return count != 1;
}

void CDlgNestClientView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    QRect frame = geometry();
    if (delta < 0) {
        // setTop leaves the bottom edge in place, so the window grows upwards and its tiles, fixed
        // to the top left corner, move up by 100 pixels.
        frame.setTop(frame.top() - 100);
        setGeometry(frame);
        ++m_iWheelSteps;
    } else if (delta > 0 && m_iWheelSteps > 0) {
        frame.setTop(frame.top() + 100);
        setGeometry(frame);
        --m_iWheelSteps;
    }
    QDialog::wheelEvent(event);
}

void CDlgNestClientView::keyPressEvent(QKeyEvent* event) {
    // QDialog would press a default button on Enter and reject on Escape, which would hide the
    // strip.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgNestClientView::closeEvent(QCloseEvent* event) {
    event->ignore();
}

CDlgNestClientView* CDlgNestClientView::RunClientViewCommand(CDlgNestClientView* view, CRuviRIDoc* document,
                                                             CurveGroups& groups,
                                                             const std::function<void()>& hideCurves,
                                                             const std::function<void()>& beforeBuild,
                                                             const std::function<void()>& afterBuild) {
    if (view == nullptr) {
        view = new CDlgNestClientView(document);
        view->hide();
    }
    view->SetDocument(document);
    view->ResetParts();
    if (hideCurves)
        hideCurves();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen the strip spans x 1623 to 1927 and y -4 to 1087. The 305 pixels
        // of width fit two mirrored tiles with their gap.
        view->setGeometry(QRect(QPoint(area.width() - 297, -4),
                                QPoint(area.width() + 8, area.height() + 8) - QPoint(1, 1)));
    }
    view->show();
    if (beforeBuild)
        beforeBuild();
    // The groups are empty after this call, so beforeBuild is the last callback that can still
    // find the curves in them.
    view->AddCurveGroups(groups);
    view->BuildNestParts();
    if (afterBuild)
        afterBuild();
    view->update();
    return view;
}

bool CountNestClientPlacement(CRuviRIDoc& document) {
    auto* view = qobject_cast<CDlgNestClientView*>(document.m_pNestClientView);
    // True tells the caller that placing is over: the last piece was set or no part was being
    // placed. Without a view of this type the answer is false.
    return view != nullptr && !view->OnPartPlaced(true);
}
