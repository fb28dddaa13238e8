// The tool-button bar of the main window's left pane with its transfer and drawing-parameter
// panels, driven through their buttons in the real main window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <string>

#include "base/LangTable.h"
#include "controls/PanelDrawParameter.h"
#include "geometry/entities/Line.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DlgLeftControl.h"
#include "ui/TransferPanel.h"

namespace {

class ToolButtonBar : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        ShowFrame();
    }
    void TearDown() override {
        g_iEditMode = 0;
        MainWindow::TearDown();
    }
    CDlgLeftControl& Bar() { return *m_frame->ToolBar(); }
    void Click(int id) {
        QToolButton* button = Bar().Button(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
        QTest::qWait(10);
    }
    CCompoundCurve* AddSelectedSquare(double x, double y, double side) {
        CCompoundCurve* curve = SquareCurve(x, y, side, 0);
        curve->m_pDoc = m_document.get();
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
        m_document->RebuildPages();
        curve->m_bSelected = curve->m_bCurveSelected = 1;
        m_document->m_arrSelKind.Add(6);
        m_document->m_arrSelIndex.Add(curve->m_iIndex);
        return curve;
    }
    template <class T>
    T* Child(QWidget* parent, const char* id) {
        T* child = parent->findChild<T*>(id);
        EXPECT_NE(child, nullptr) << id;
        return child;
    }
};

TEST_F(ToolButtonBar, SitsInTheLeftPaneWithItsButtonsAndTooltips) {
    ASSERT_NE(m_frame->ToolBar(), nullptr);
    EXPECT_TRUE(m_frame->m_wndToolPane->isAncestorOf(&Bar()));
    EXPECT_EQ(Bar().width(), 35);
    EXPECT_EQ(Bar().findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).size(), 33);
    EXPECT_EQ(Bar().Button(1678)->toolTip(), QString::fromUtf8(GetLangText(728).GetString()));
    EXPECT_EQ(Bar().Button(1688)->toolTip(), "Measure");
    EXPECT_EQ(Bar().Button(1694)->toolTip(), QString::fromUtf8(GetLangText(9800).GetString()));
    // The path bar's button is greyed while no path bar is installed.
    EXPECT_EQ(Bar().Button(1694)->isEnabled(), m_frame->m_pPathBar != nullptr);
    // The buttons whose operation is not specified show greyed, and a click only logs.
    for (int id : {1935, 1679})
        EXPECT_FALSE(Bar().Button(id)->isEnabled()) << id;
    EXPECT_TRUE(Bar().Button(1687)->isEnabled());
    // The seal part, edge detection and align panel buttons follow their hooks, which the
    // program's start-up (or an earlier test in the same process) fills.
    const CDlgLeftControl::Hooks& hooks = CDlgLeftControl::WindowHooks();
    EXPECT_EQ(Bar().Button(1742)->isEnabled(), static_cast<bool>(hooks.openSealPart));
    EXPECT_EQ(Bar().Button(1743)->isEnabled(), static_cast<bool>(hooks.openEdgeDetection));
    EXPECT_EQ(Bar().Button(11098)->isEnabled(), static_cast<bool>(hooks.createAlignPanel));
    EXPECT_TRUE(Bar().OnButton(11098));
    EXPECT_TRUE(m_messages.empty());
    SaveScreenshot(m_frame->grab().toImage(), "toolbar-in-main-window");
}

TEST_F(ToolButtonBar, PopOutsCloseEachOtherExceptTheRingAndGridPages) {
    AddSelectedSquare(300, 300, 20);
    Click(11097);
    CTransferPanel* transfer = Bar().TransferPanel();
    ASSERT_NE(transfer, nullptr);
    EXPECT_TRUE(transfer->isVisible());
    EXPECT_TRUE(m_frame->IsTransferPanelOpened());
    EXPECT_TRUE(m_frame->GetNudgeSettings().m_bEnabled);
    Click(1698);
    ASSERT_NE(Bar().DrawParameterPanel(), nullptr);
    EXPECT_TRUE(Bar().DrawParameterPanel()->isVisible());
    EXPECT_EQ(Bar().DrawParameterPanel()->m_nDrawType, 3);
    EXPECT_TRUE(transfer->isVisible()) << "the ring page leaves the transfer panel open";
    Click(1690);
    EXPECT_FALSE(transfer->isVisible());
    EXPECT_FALSE(m_frame->IsTransferPanelOpened());
    EXPECT_FALSE(m_frame->GetNudgeSettings().m_bEnabled);
    EXPECT_TRUE(Bar().DrawParameterPanel()->isVisible());
    EXPECT_EQ(Bar().DrawParameterPanel()->m_nDrawType, 0);
    // A resize of the bar closes the drawing-parameter panel.
    Bar().resize(Bar().width(), Bar().height() + 10);
    QTest::qWait(10);
    EXPECT_FALSE(Bar().DrawParameterPanel()->isVisible());
}

TEST_F(ToolButtonBar, TransferButtonWithNothingToSelectDoesNothing) {
    Click(11097);
    EXPECT_EQ(Bar().TransferPanel(), nullptr);
    EXPECT_FALSE(m_frame->IsTransferPanelOpened());
}

TEST_F(ToolButtonBar, VertexEditButtonTakesACurveAndRefusesALine) {
    auto* line = new CLine(100, 100, 200, 100);
    line->BuildPointArray();
    m_document->m_arrLines.Add(line);
    m_document->m_arrSelKind.Add(1);
    m_document->m_arrSelIndex.Add(0);
    Click(1655);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "No curve");
    EXPECT_FALSE(Bar().Button(1655)->isChecked());
    EXPECT_EQ(g_iEditMode, 0);

    m_document->m_arrSelKind.RemoveAll();
    m_document->m_arrSelIndex.RemoveAll();
    CCompoundCurve* curve = AddSelectedSquare(300, 300, 20);
    Click(1655);
    EXPECT_TRUE(Bar().Button(1655)->isChecked());
    EXPECT_EQ(g_iEditMode, 10);
    EXPECT_EQ(m_document->m_pEditCurve, curve);
    EXPECT_EQ(curve->m_bVertexEdit, 1);
    Click(1655);
    EXPECT_FALSE(Bar().Button(1655)->isChecked());
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(m_document->m_pEditCurve, nullptr);
    EXPECT_EQ(m_document->m_arrSelKind.GetSize(), 0);
}

TEST_F(ToolButtonBar, TransferPanelMovesByItsStepAsOnTheScreenAndRotates) {
    struct Case {
        int corner;
        int button;
        double dx, dy;
    };
    const Case cases[] = {
        {0, 2125, 0, 10},  {0, 2122, 0, -10}, {0, 2123, -10, 0}, {0, 2124, 10, 0},
        {2, 2125, 0, -10}, {1, 2125, 10, 0},  {3, 2123, 0, -10},
    };
    CCompoundCurve* curve = AddSelectedSquare(300, 300, 20);
    Click(11097);
    CTransferPanel* transfer = Bar().TransferPanel();
    ASSERT_NE(transfer, nullptr);
    auto* length = Child<QComboBox>(transfer, "1578");
    length->setEditText("10");
    EXPECT_DOUBLE_EQ(m_frame->GetNudgeSettings().m_dMoveStep, 10.0);
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner << " button " << c.button);
        para.m_bOriginPosition = c.corner;
        const CBox3D before = curve->GetBoundingRect(true);
        Child<QPushButton>(transfer, std::to_string(c.button).c_str())->click();
        const CBox3D after = curve->GetBoundingRect(true);
        EXPECT_NEAR(after.m_dMinX - before.m_dMinX, c.dx, 1e-9);
        EXPECT_NEAR(after.m_dMinY - before.m_dMinY, c.dy, 1e-9);
    }
    para.m_bOriginPosition = 0;
    // A length that is no number gives a step of 0.
    length->setEditText("abc");
    const CBox3D before = curve->GetBoundingRect(true);
    Child<QPushButton>(transfer, "2124")->click();
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinX, before.m_dMinX, 1e-9);
    // The rotate buttons turn by the angle step about the selection's centre.
    Child<QComboBox>(transfer, "1579")->setEditText("90");
    auto* square = m_document->m_arrCurves[0];
    const double cx = (before.m_dMinX + before.m_dMaxX) / 2;
    Child<QPushButton>(transfer, "2126")->click();
    EXPECT_NEAR(square->GetBoundingRect(true).m_dMinX, cx - 10, 1e-6);
    SaveScreenshot(m_frame->grab().toImage(), "transfer-panel");
    // "<<" clears the selection and the active flag; the next opening shows the last steps.
    Child<QPushButton>(transfer, "1")->click();
    EXPECT_FALSE(transfer->isVisible());
    EXPECT_FALSE(m_frame->GetNudgeSettings().m_bEnabled);
    EXPECT_EQ(m_document->m_arrSelKind.GetSize(), 0);
}

// From 200 selected curves the panel's move, rotation and scaling, and the arrow key, run on the
// document's own worker behind the progress dialog: each ends as one undo record, the view draws
// the curves again, and the next step waits for the one before.
TEST_F(ToolButtonBar, ALargeSelectionMovesRotatesAndScalesFromThePanelAndTheArrowKey) {
    for (int i = 0; i < 240; ++i)
        AddSelectedSquare(150 + (i % 20) * 30.0, 150 + (i / 20) * 30.0, 20);
    Click(11097);
    CTransferPanel* transfer = Bar().TransferPanel();
    ASSERT_NE(transfer, nullptr);
    ASSERT_EQ(m_document->m_arrSelObjects.GetSize(), 240);
    Child<QComboBox>(transfer, "1578")->setEditText("40");
    Child<QComboBox>(transfer, "1579")->setEditText("90");
    Child<QComboBox>(transfer, "1580")->setEditText("0.5");
    View().SetZoomAndPan(0.55, 250, 60);
    auto settle = [&] {
        m_document->WaitForOperationWorker();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !View().m_bBusy && g_bDocOpIdle == 1; }, 5000));
        QTest::qWait(20);
    };
    CCompoundCurve* first = m_document->m_arrCurves[0];
    CCompoundCurve* last = m_document->m_arrCurves[239];
    struct Step {
        const char* name;
        std::function<void()> act;
        // Where the first curve's box and the whole selection's box go.
        double firstMinX, firstMinY;
    };
    // The selection spans (150, 150)-(740, 500): centre (445, 325).
    const Step steps[] = {
        {"panel-move", [&] { Child<QPushButton>(transfer, "2124")->click(); }, 190, 150},
        {"arrow-key-move",
         [&] {
             View().setFocus();
             QTest::keyClick(&View(), Qt::Key_Up);
         },
         190, 190},
        // About (485, 365) by 90 degrees: (190, 190)-(210, 210) goes to (640, 70)-(660, 90), and
        // the selection to (310, 70)-(660, 660).
        {"panel-rotate", [&] { Child<QPushButton>(transfer, "2126")->click(); }, 640, 70},
        // Halved towards the selection's lower left corner (310, 70).
        {"panel-scale", [&] { Child<QPushButton>(transfer, "2134")->click(); }, 475, 70},
    };
    int records = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle();
        const CBox3D box = first->GetBoundingRect(true);
        EXPECT_NEAR(box.m_dMinX, step.firstMinX, 1e-6);
        EXPECT_NEAR(box.m_dMinY, step.firstMinY, 1e-6);
        EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), ++records);
        // The screen, so that the panel beside the frame shows as well.
        SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                       std::string("transfer-large-") + step.name);
    }
    EXPECT_NEAR(last->GetBoundingRect(true).m_dMaxX - last->m_box.m_dMinX, 10, 1e-6);
    // Undone step by step, the job is where it started.
    for (int k = 0; k < records; ++k)
        m_document->OnUndo();
    EXPECT_NEAR(first->GetBoundingRect(true).m_dMinX, 150, 1e-6);
    EXPECT_NEAR(first->m_box.m_dMinY, 150, 1e-6);
}

TEST_F(ToolButtonBar, MirrorButtonsFlipTheTransferListAboutTheAxisTheCornerChooses) {
    // Mode 0 mirrors left to right (x about the centre), mode 1 top to bottom; corners 1 and 3
    // turn the table a quarter, so there the buttons swap.
    struct Case {
        int corner;
        int button;
        int mode;
    };
    const Case cases[] = {{0, 2136, 0}, {0, 2135, 1}, {1, 2136, 1}, {1, 2135, 0},
                          {2, 2136, 0}, {2, 2135, 1}, {3, 2136, 1}, {3, 2135, 0}};
    // A right triangle, its right angle at (300, 300), its box 20 wide and 10 high.
    auto* curve = new CCompoundCurve;
    for (const auto& p : {std::pair{300.0, 300.0}, {320.0, 300.0}, {300.0, 310.0}, {300.0, 300.0}})
        curve->m_aVertices.Add(new CDot(p.first, p.second, 0));
    curve->TestClosed();
    curve->m_pDoc = m_document.get();
    curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
    m_document->RebuildPages();
    curve->m_bSelected = curve->m_bCurveSelected = 1;
    m_document->m_arrSelKind.Add(6);
    m_document->m_arrSelIndex.Add(curve->m_iIndex);
    Click(11097);
    CTransferPanel* transfer = Bar().TransferPanel();
    ASSERT_NE(transfer, nullptr);
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner << " button " << c.button);
        para.m_bOriginPosition = c.corner;
        auto* button = Child<QPushButton>(transfer, std::to_string(c.button).c_str());
        ASSERT_TRUE(button->isEnabled());
        button->click();
        m_document->WaitForOperationWorker();
        EXPECT_EQ(m_document->m_nMirrorMode, c.mode);
        const CDot* corner = curve->m_aVertices[0];
        EXPECT_NEAR(corner->m_dX, c.mode == 0 ? 320.0 : 300.0, 1e-9);
        EXPECT_NEAR(corner->m_dY, c.mode == 1 ? 310.0 : 300.0, 1e-9);
        EXPECT_EQ(g_bDocOpIdle, 1) << "the frame draws the curves again";
        // One undo puts the triangle back.
        m_document->m_UndoStack.Undo();
        EXPECT_NEAR(curve->m_aVertices[0]->m_dX, 300.0, 1e-9);
        EXPECT_NEAR(curve->m_aVertices[0]->m_dY, 300.0, 1e-9);
    }
    para.m_bOriginPosition = 0;
    Child<QPushButton>(transfer, "2136")->click();
    m_document->WaitForOperationWorker();
    QTest::qWait(20);
    SaveScreenshot(m_frame->grab().toImage(), "transfer-panel-mirrored");
}

TEST_F(ToolButtonBar, QueueButtonHandsTheCurrentHeadsRemainingJobsToTheManualOrder) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    CCompoundCurve* a = SquareCurve(200, 200, 20, 1);
    CCompoundCurve* b = SquareCurve(260, 200, 20, 1);
    CCompoundCurve* other = SquareCurve(320, 200, 20, 0);
    for (CCompoundCurve* curve : {a, b, other}) {
        curve->m_pDoc = m_document.get();
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
    }
    m_document->RebuildPages();
    ASSERT_NE(m_document->m_pCurPage, nullptr);
    // A head outside the bar's three heads, and a head without curves on the page.
    card.SetCurrentHead(3);
    Click(1687);
    card.SetCurrentHead(2);
    Click(1687);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], GetLangText(733).GetString());
    EXPECT_EQ(m_messages[1], GetLangText(732).GetString());
    EXPECT_EQ(g_iEditMode, 0);
    // Not while another edit runs.
    card.SetCurrentHead(1);
    g_iEditMode = 2;
    Click(1687);
    EXPECT_EQ(m_document->m_listManualOrder.GetSize(), 0);
    g_iEditMode = 0;
    card.m_bManualOrder[1] = 0;
    Click(1687);
    EXPECT_EQ(g_iEditMode, 8);
    ASSERT_EQ(m_document->m_listManualOrder.GetSize(), 2);
    EXPECT_EQ(card.m_bManualOrder[1], 1);
    EXPECT_EQ(m_document->m_listManualOrder.m_pTextPrinter, &View());
    // The operator takes b first, then ends the order with a right click.
    CentreOn(250, 210, 2.0);
    const QPoint onB = Screen(260, 210).toPoint();
    QTest::mouseMove(&View(), onB);
    View().OnMouseMove(0, CPoint(onB.x(), onB.y()));
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, onB);
    QApplication::processEvents();
    SaveScreenshot(Grab(), "queue-remaining-jobs-order");
    QTest::mouseClick(&View(), Qt::RightButton, Qt::NoModifier, onB);
    QApplication::processEvents();
    EXPECT_EQ(g_iEditMode, 0);
    CCurveGroup* page = m_document->m_pCurPage;
    ASSERT_EQ(page->GetCount(), 3);
    EXPECT_EQ(page->GetAt(0), other);
    EXPECT_EQ(page->GetAt(1), b) << "the order the operator chose";
    EXPECT_EQ(page->GetAt(2), a);
    card.m_bManualOrder[1] = 0;
    card.SetCurrentHead(0);
}

TEST_F(ToolButtonBar, DrawingParameterPanelPagesAndTheShapesItDraws) {
    Click(1699);
    CPanelDrawParameter* panel = Bar().DrawParameterPanel();
    ASSERT_NE(panel, nullptr);
    auto text = [&](const char* id) { return Child<QLineEdit>(panel, id)->text(); };
    EXPECT_EQ(text("1383"), "100");
    EXPECT_EQ(text("1384"), "100");
    EXPECT_EQ(text("1387"), "2");
    EXPECT_EQ(text("1388"), "2");
    EXPECT_TRUE(Child<QLineEdit>(panel, "1387")->isEnabled());
    EXPECT_EQ(text("1385"), QString::number(kTableOriginX));
    SaveScreenshot(m_frame->grab().toImage(), "drawing-parameters-grid");
    // Enter in an edit draws the grid of 2 x 2 cells with its upper-right corner at the point.
    QTest::keyClick(Child<QLineEdit>(panel, "1383"), Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_FALSE(m_document->m_arrCurves.IsEmpty());
    double minX = 1e9, maxX = -1e9;
    for (int i = 0; i < m_document->m_arrCurves.GetSize(); ++i) {
        const CBox3D box = m_document->m_arrCurves[i]->GetBoundingRect(true);
        minX = std::min(minX, box.m_dMinX);
        maxX = std::max(maxX, box.m_dMaxX);
    }
    EXPECT_NEAR(maxX - minX, 200, 1e-6);
    SaveScreenshot(m_frame->grab().toImage(), "drawing-parameters-grid-drawn");

    // The line page: counts disabled, 100 and 0 with the degree unit.
    Click(1690);
    EXPECT_FALSE(Child<QLineEdit>(panel, "1387")->isEnabled());
    EXPECT_EQ(text("1383"), "100");
    EXPECT_EQ(text("1384"), "0");
    EXPECT_TRUE(Child<QLabel>(panel, "2141")->isVisible());
    EXPECT_FALSE(Child<QLabel>(panel, "2143")->isVisible());
    const int before = static_cast<int>(m_document->m_arrCurves.GetSize());
    Child<QPushButton>(panel, "2134")->click();
    EXPECT_EQ(m_document->m_arrCurves.GetSize(), before + 1);

    // A rectangle of width 0.05 is refused by the document; the panel still closes.
    Click(1691);
    Child<QLineEdit>(panel, "1383")->setText("0.05");
    m_messages.clear();
    Child<QPushButton>(panel, "2134")->click();
    EXPECT_EQ(m_document->m_arrCurves.GetSize(), before + 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], GetLangText(703).GetString());
    EXPECT_FALSE(panel->isVisible());
}

}  // namespace
