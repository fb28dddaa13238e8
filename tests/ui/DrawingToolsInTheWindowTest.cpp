// The small drawing tool windows as the operator reaches them in the main window: the layer
// panel's area division tool bar dividing a square with a hole by lines drawn in the view, its
// curve-name list, the tool-button bar's align panel and its offset button, the file tree panel's
// barcode settings and the size-mark teeth tool of the window opener.
#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <QApplication>
#include <QDockWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/document/MainWindowLink.h"
#include "app/operator/Prompt.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/AllignPanel.h"
#include "dialogs/settings/DlgAreaOperation.h"
#include "dialogs/settings/DlgCodeTeeth.h"
#include "dialogs/settings/DlgCurveNames.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeftControl.h"

namespace {

CPoint ToPoint(const QPointF& p) {
    return CPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

double AreaOf(const CCompoundCurve* curve) {
    double twice = 0;
    const int n = static_cast<int>(curve->m_aVertices.GetSize());
    for (int i = 0; i + 1 < n; ++i) {
        const CDot* a = curve->m_aVertices[i];
        const CDot* b = curve->m_aVertices[i + 1];
        twice += a->m_dX * b->m_dY - b->m_dX * a->m_dY;
    }
    return std::fabs(twice) / 2.0;
}

// Whether a pixel within two pixels of the window point differs from the black background.
bool DrawnNear(const QImage& image, const QPointF& at) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = static_cast<int>(std::lround(at.x())) + dx;
            const int y = static_cast<int>(std::lround(at.y())) + dy;
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                !Matches(image.pixelColor(x, y), kBlack, 30))
                return true;
        }
    return false;
}

class DrawingToolsInTheWindow : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        m_savedBarHooks = CDlgLeftControl::WindowHooks();
        m_savedFileTree = GetFileTreeWindows();
        // As the program's start-up installs them, before the frame is made.
        ruviri::InstallDrawingToolWindows();
        ruviri::InstallWindowOpener();
        ShowFrame();
        CentreOn(300, 300, 1.0);
        m_panel = m_frame->findChild<CDlgLeft3*>();
        ASSERT_NE(m_panel, nullptr);
        if (m_panel->GetDocument() == nullptr)
            m_panel->SetDocument(m_document.get());
    }
    void TearDown() override {
        g_iEditMode = 0;
        MainWindow::TearDown();
        CDlgLeftControl::WindowHooks() = m_savedBarHooks;
        SetFileTreeWindows(m_savedFileTree);
        ruviri::SetCodeTeethToolWindow({});
    }

    CCompoundCurve* AddSquare(double x, double y, double side) {
        CCompoundCurve* curve = SquareCurve(x, y, side, -1);
        curve->m_pDoc = m_document.get();
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
        m_document->RebuildPages();
        return curve;
    }
    void SelectOnly(std::initializer_list<CCompoundCurve*> curves) {
        m_document->ClearSelection();
        for (CCompoundCurve* curve : curves) {
            curve->m_bSelected = curve->m_bCurveSelected = 1;
            m_document->m_arrSelKind.Add(6);
            m_document->m_arrSelIndex.Add(curve->m_iIndex);
        }
    }
    // The operator draws a closed loop through the corners with the left button held.
    void DrawLoop(std::initializer_list<std::pair<double, double>> corners) {
        const auto first = *corners.begin();
        View().OnLButtonDown(kMouseLeft, ToPoint(Screen(first.first, first.second)));
        for (const auto& [x, y] : corners)
            View().OnMouseMove(kMouseLeft, ToPoint(Screen(x, y)));
        View().OnMouseMove(kMouseLeft, ToPoint(Screen(first.first, first.second)));
        View().OnLButtonUp(0, ToPoint(Screen(first.first, first.second)));
        QTest::qWait(10);
    }
    // The live division pieces and curves, in job order.
    std::vector<CCompoundCurve*> LivePieces() {
        std::vector<CCompoundCurve*> pieces;
        for (INT_PTR i = 0; i < m_document->m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_document->m_arrCurves[i];
            if (curve != nullptr && curve->m_bUsed == 0 && curve->m_bRegion != 0)
                pieces.push_back(curve);
        }
        return pieces;
    }
    CDlgAreaOperation& OpenAreaBar() {
        QPushButton* button =
            m_panel->findChild<QPushButton*>(QString::number(CDlgLeft3::kAreaDivisionButton));
        EXPECT_NE(button, nullptr);
        button->click();
        CDlgAreaOperation* bar = m_panel->AreaOperationWindow();
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    void Click(QWidget& window, int id) {
        auto* button = window.findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    CDlgLeft3* m_panel = nullptr;
    CDlgLeftControl::Hooks m_savedBarHooks;
    FileTreeWindows m_savedFileTree;
};

TEST_F(DrawingToolsInTheWindow, TwoStepsAndConfirmReplaceTheAreaByItsPiecesOfClassA) {
    CCompoundCurve* outer = AddSquare(250, 250, 100);
    CCompoundCurve* hole = AddSquare(290, 290, 20);
    outer->m_aHoles = {hole};
    hole->m_pParent = outer;
    CDlgAreaOperation& bar = OpenAreaBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.width(), CDlgAreaOperation::kBarWidth);
    EXPECT_EQ(bar.geometry().topLeft(), View().mapToGlobal(QPoint(0, 0)));

    // Two curves selected: no operation begins.
    SelectOnly({outer, hole});
    Click(bar, 2014);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(View().m_pAreaCurve, nullptr);

    SelectOnly({outer});
    Click(bar, 2014);
    EXPECT_EQ(g_iEditMode, 11);
    EXPECT_EQ(m_document->m_DynamicDraw.m_nDrawType, 7);
    EXPECT_EQ(View().m_pAreaCurve, outer);
    EXPECT_EQ(View().DrawContext().m_remainingArea.size(), 2u);
    // Cancel before any step changes nothing.
    g_iEditMode = 0;
    Click(bar, 2018);
    EXPECT_EQ(View().m_pAreaCurve, outer);
    EXPECT_EQ(View().DrawContext().m_remainingArea.size(), 2u);
    Click(bar, 2014);

    // The left half, through the hole.
    DrawLoop({{240, 240}, {300, 240}, {300, 360}, {240, 360}});
    EXPECT_EQ(g_iEditMode, 0);
    ASSERT_EQ(LivePieces().size(), 1u);
    EXPECT_NEAR(AreaOf(LivePieces()[0]), 50.0 * 100 - 10.0 * 20, 1e-6);
    EXPECT_EQ(LivePieces()[0]->m_bTemporary, 1);
    // A second step; Start keeps the area curve whatever is selected now.
    SelectOnly({});
    Click(bar, 2014);
    EXPECT_EQ(g_iEditMode, 11);
    DrawLoop({{320, 240}, {360, 240}, {360, 360}, {320, 360}});
    ASSERT_EQ(LivePieces().size(), 2u);
    EXPECT_EQ(View().DrawContext().m_cutRegions.size(), 2u);
    // The bar over the view with the two pieces cut off.
    {
        QImage picture = Grab();
        QPainter painter(&picture);
        painter.drawImage(View().mapFromGlobal(bar.geometry().topLeft()), bar.grab().toImage());
        painter.end();
        SaveScreenshot(picture, "area_division_bar_over_view");
    }

    Click(bar, 2015);
    const std::vector<CCompoundCurve*> pieces = LivePieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(AreaOf(pieces[0]), 4800.0, 1e-6);
    EXPECT_NEAR(AreaOf(pieces[1]), 3000.0, 1e-6);
    EXPECT_NEAR(AreaOf(pieces[2]), 20.0 * 100 - 10.0 * 20, 1e-6);
    for (CCompoundCurve* piece : pieces) {
        EXPECT_EQ(piece->m_iRegion, 0);
        EXPECT_EQ(piece->m_bTemporary, 0);
    }
    EXPECT_EQ(outer->m_bUsed, 1);
    EXPECT_EQ(View().m_pAreaCurve, nullptr);
    // The step undo has nothing left to take back.
    Click(bar, 2017);
    EXPECT_EQ(LivePieces().size(), 3u);
    m_document->RefreshViews();
    QTest::qWait(50);
    SaveScreenshot(Grab(), "area_division_confirmed");
    Click(bar, 1);
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(DrawingToolsInTheWindow, UndoReturnsAPieceAndCancelDeletesTheTemporaryPieces) {
    CCompoundCurve* outer = AddSquare(250, 250, 100);
    CCompoundCurve* hole = AddSquare(290, 290, 20);
    outer->m_aHoles = {hole};
    CDlgAreaOperation& bar = OpenAreaBar();
    SelectOnly({outer});
    Click(bar, 2014);
    // A strip that misses the hole: the rest still surrounds it.
    DrawLoop({{240, 240}, {270, 240}, {270, 360}, {240, 360}});
    ASSERT_EQ(LivePieces().size(), 1u);
    CCompoundCurve* first = LivePieces()[0];
    Click(bar, 2017);
    EXPECT_TRUE(LivePieces().empty());
    EXPECT_EQ(first->m_bUsed, 1);
    EXPECT_TRUE(View().DrawContext().m_cutRegions.empty());

    Click(bar, 2014);
    DrawLoop({{240, 240}, {270, 240}, {270, 360}, {240, 360}});
    ASSERT_EQ(LivePieces().size(), 1u);
    Click(bar, 2018);
    EXPECT_TRUE(LivePieces().empty());
    EXPECT_EQ(outer->m_bUsed, 0);
    EXPECT_EQ(View().m_pAreaCurve, nullptr);

    // Again, and confirmed: the rest comes back as its outline and the hole.
    SelectOnly({outer});
    Click(bar, 2014);
    DrawLoop({{240, 240}, {270, 240}, {270, 360}, {240, 360}});
    Click(bar, 2015);
    EXPECT_EQ(LivePieces().size(), 3u);
}

TEST_F(DrawingToolsInTheWindow, TheCurveNameListHidesTheCurvesOfAName) {
    CCompoundCurve* a = AddSquare(250, 250, 40);
    CCompoundCurve* b = AddSquare(310, 250, 40);
    a->m_strLayer = "door";
    b->m_strLayer = "frame";
    QPushButton* button = m_panel->findChild<QPushButton*>(QString::number(CDlgLeft3::kCurveNamesButton));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->text().isEmpty());
    button->click();
    CDlgCurveNames* names = m_panel->CurveNamesWindow();
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->isVisible());
    // Over the pane that shows the panel, 18 pixels shorter.
    QWidget* pane = m_panel->parentWidget();
    while (pane != nullptr && qobject_cast<QDockWidget*>(pane) == nullptr)
        pane = pane->parentWidget();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(names->geometry(), QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()).adjusted(0, 0, 0, -18));
    ASSERT_EQ(names->List()->GetItemCount(), 2);
    names->List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(a->m_bHidden, 1);
    EXPECT_EQ(b->m_bHidden, 0);
    // The view no longer draws the hidden square's edge.
    const QImage image = Grab();
    const QPointF hiddenEdge = Screen(250, 270);
    const QPointF shownEdge = Screen(310, 270);
    EXPECT_FALSE(DrawnNear(image, hiddenEdge));
    EXPECT_TRUE(DrawnNear(image, shownEdge));
    SaveScreenshot(names->grab().toImage(), "curve_names_in_window");
}

// The tool-button bar's offset button insets a wavy ring whose bends are tighter than the distance
// typed: one closed outline comes back, of the area of the true (miter) offset, inside the ring,
// which a copy of the ring beside it shows in the window.
TEST_F(DrawingToolsInTheWindow, TheOffsetButtonInsetsAWavyRingPastItsTightBends) {
    auto wavyRing = [this](double cx, double cy) {
        auto* curve = new CCompoundCurve;
        constexpr int kVertices = 6000;
        for (int i = 0; i <= kVertices; ++i) {
            const double a = 2 * std::numbers::pi * (i % kVertices) / kVertices;
            const double r = 80 + 5 * std::sin(40 * a);
            curve->m_aVertices.Add(new CDot(cx + r * std::cos(a), cy + r * std::sin(a), 0));
        }
        ReadyTestCurve(curve, -1);
        curve->m_pDoc = m_document.get();
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
        return curve;
    };
    CCompoundCurve* ring = wavyRing(300, 300);
    CCompoundCurve* original = wavyRing(300, 300);
    m_document->RebuildPages();
    const double before = AreaOf(ring);
    // Clipper's miter offset of the ring's outline by 2 mm inwards.
    ClipperLib::Path path;
    for (INT_PTR i = 0; i + 1 < ring->m_aVertices.GetSize(); ++i) {
        path.emplace_back(std::llround(ring->m_aVertices[i]->m_dX * 1e4),
                          std::llround(ring->m_aVertices[i]->m_dY * 1e4));
    }
    ClipperLib::ClipperOffset clipper(100.0);
    clipper.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths inset;
    clipper.Execute(inset, -2e4);
    ASSERT_EQ(inset.size(), 1u);
    const double expected = ClipperLib::Area(inset[0]) / 1e8;

    SelectOnly({ring});
    const PromptHandler previous = SetPromptHandler([](const CString&, bool) {
        return PromptAnswer{true, "-2"};
    });
    CDlgLeftControl* bar = m_frame->ToolBar();
    ASSERT_NE(bar, nullptr);
    QToolButton* offset = bar->Button(1693);
    ASSERT_NE(offset, nullptr);
    ASSERT_TRUE(offset->isEnabled());
    offset->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::fabs(AreaOf(ring) - before) > 1.0; }, 5000));
    SetPromptHandler(previous);

    const CDot& first = *ring->m_aVertices[0];
    const CDot& last = *ring->m_aVertices[ring->m_aVertices.GetSize() - 1];
    EXPECT_DOUBLE_EQ(first.m_dX, last.m_dX);
    EXPECT_DOUBLE_EQ(first.m_dY, last.m_dY);
    EXPECT_NEAR(AreaOf(ring), expected, 1e-3 * expected);
    EXPECT_DOUBLE_EQ(AreaOf(original), before);
    const CBox3D inner = ring->GetBoundingRect(true);
    const CBox3D outer = original->GetBoundingRect(true);
    EXPECT_GT(inner.m_dMinX, outer.m_dMinX + 1.9);
    EXPECT_LT(inner.m_dMaxX, outer.m_dMaxX - 1.9);
    CentreOn(300, 300, 3.5);
    QTest::qWait(50);
    const QImage image = Grab();
    // The inset's rightmost vertex is drawn, 2 mm (7 pixels) inside the ring.
    const CDot* right = ring->m_aVertices[0];
    for (INT_PTR i = 1; i < ring->m_aVertices.GetSize(); ++i) {
        if (ring->m_aVertices[i]->m_dX > right->m_dX) {
            right = ring->m_aVertices[i];
        }
    }
    EXPECT_TRUE(DrawnNear(image, Screen(right->m_dX, right->m_dY)));
    SaveScreenshot(image, "offset_wavy_ring_in_window");
    // Close up at a crest, where the ring bends at a radius under 1 mm: the inset turns on a
    // sharp corner 2 mm inside it.
    const double crest = std::numbers::pi / 80;
    CentreOn(300 + 85 * std::cos(crest), 300 + 85 * std::sin(crest), 40.0);
    QTest::qWait(50);
    SaveScreenshot(Grab(), "offset_wavy_ring_crest_in_window");
}

TEST_F(DrawingToolsInTheWindow, TheBarsAndPanelsOpenTheirWindows) {
    CCompoundCurve* a = AddSquare(250, 250, 40);
    CCompoundCurve* b = AddSquare(310, 270, 40);
    // The align button opens the panel only for two entities with a curve among them.
    CDlgLeftControl* bar = m_frame->ToolBar();
    ASSERT_NE(bar, nullptr);
    QToolButton* align = bar->Button(11098);
    ASSERT_TRUE(align->isEnabled());
    SelectOnly({a, b});
    align->click();
    auto* panel = bar->findChild<CAllignPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    Click(*panel, 2122);
    EXPECT_DOUBLE_EQ(b->GetBoundingRect(true).m_dMinY, 250.0);
    SaveScreenshot(panel->grab().toImage(), "align_panel_in_window");
    Click(*panel, 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(m_document->m_arrSelKind.GetSize(), 0);

    // The file tree panel's barcode button opens the barcode settings.
    auto* fileTree = m_frame->findChild<CDlgLeft2*>();
    ASSERT_NE(fileTree, nullptr);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->windowTitle() == QString::fromUtf8(GetLangText(1552).GetString());
            dialog->reject();
        }
    });
    fileTree->OnBarcodeSettings();
    EXPECT_TRUE(opened);

    // The document's size-mark command reaches the tool window through the opener.
    IWindowOpener* opener = GetWindowOpener();
    ASSERT_NE(opener, nullptr);
    EXPECT_TRUE(opener->HasWindow(IWindowOpener::Window::CodeTeethTool));
    const QPoint corner = View().mapToGlobal(QPoint(View().width(), View().height() / 2));
    QObject* window = opener->ShowCodeTeethTool(nullptr, *m_document, corner.x(), corner.y());
    auto* tool = qobject_cast<CDlgCodeTeeth*>(window);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    SelectOnly({a});
    Click(*tool, 1489);
    EXPECT_EQ(g_iEditMode, 12);
    EXPECT_EQ(m_document->m_pCodeTeethCurve, a);
    // In the mode a click on another curve makes it the target; a click on the target's edge
    // puts the tool's teeth there.
    const CPoint onB = ToPoint(Screen(350, 290));
    View().OnLButtonDown(kMouseLeft, onB);
    View().OnLButtonUp(0, onB);
    EXPECT_EQ(m_document->m_pCodeTeethCurve, b);
    EXPECT_TRUE(b->m_bCodeTeethTarget);
    EXPECT_FALSE(a->m_bCodeTeethTarget);
    tool->Param().codeNum = 3;
    const INT_PTR before = b->m_aVertices.GetSize();
    View().OnMouseMove(0, onB);
    ASSERT_NE(b->m_bHoverValid, 0);
    View().OnLButtonDown(kMouseLeft, onB);
    View().OnLButtonUp(0, onB);
    EXPECT_EQ(b->CodeTeeth().codeNum, 3);
    EXPECT_GT(b->m_aVertices.GetSize(), before);
    SaveScreenshot(tool->grab().toImage(), "code_teeth_tool_in_window");
    SaveScreenshot(Grab(), "code_teeth_in_view");
    tool->close();
    EXPECT_EQ(g_iEditMode, 0);
    delete tool;
}

}  // namespace
