// The main view's edit modes under simulated mouse events on a small job, with the document's
// curves checked afterwards, and the view's curve operations (move, rotations, the background
// path from 200 curves and the busy guard).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/document/DocCommands.h"
#include "base/LangTable.h"
#include "dialogs/DlgKrvTextInput.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/polyline/Polyline.h"
#include "io/KrvText.h"
#include "tests/ui/MainWindowFixture.h"
#include "view/StatusPanes.h"

namespace {

// Calls the main view's mouse handlers directly and reads the outcome from the document's curves,
// the undo stack and the status panes. A test adds curves, selects them where the mode works on a
// selection, enters the mode and sends press, move and release at world positions, which become
// whole window pixels on the way. Expected positions are worked out from the same rounded pixels.
// The edit mode and the preview flag are globals, so the shared fixture resets them after each
// test. A derived fixture at the end adds the text dialog that mode 9 opens.
CPoint ToPoint(const QPointF& p) {
    return CPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

class MainViewEditModes : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        ShowFrame();
        // One pixel per millimetre around (300, 300), so window points are whole millimetres.
        CentreOn(300, 300, 1.0);
    }
    void TearDown() override {
        // An open popup and the two globals would outlive the test and reach the next one, so they
        // are dealt with before the base class takes the window down.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        g_iEditMode = 0;
        g_bShowPreview = 0;
        MainWindow::TearDown();
    }

    // (x, y) is the corner with the smallest coordinates. The index that Add returns must be
    // stored in the curve, because Select records the curve by that index, and the pages are
    // rebuilt so that they take in the new curve.
    CCompoundCurve* AddSquare(double x, double y, double side) {
        CCompoundCurve* curve = SquareCurve(x, y, side, 0);
        curve->m_pDoc = m_document.get();
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
        m_document->RebuildPages();
        return curve;
    }
    // The curve is selected and in the moving set.
    void Select(CCompoundCurve* curve) {
        curve->m_bSelected = curve->m_bCurveSelected = 1;
        // Kind and index are parallel arrays, with one entry each per selected curve, so they must
        // grow together. Selecting the same curve twice would enter it twice.
        m_document->m_arrSelKind.Add(6);
        m_document->m_arrSelIndex.Add(curve->m_iIndex);
        m_document->m_arrSelObjects.Add(curve);
    }
    // The world point the view takes for the window point of (x, y).
    CDot World(double x, double y) {
        // The rounding is the same as in Press, Move and Release, so a test that compares with
        // World() sees the position the view saw. The plain x could be off by up to half a pixel.
        const CPoint p = ToPoint(Screen(x, y));
        double wx = 0, wy = 0, wz = 0;
        View().ScreenToWorld(p.x, p.y, 0, &wx, &wy, &wz);
        return CDot(wx, wy, 0);
    }
    void Press(double x, double y, unsigned flags = kMouseLeft) {
        View().OnLButtonDown(flags, ToPoint(Screen(x, y)));
    }
    // By default the left button counts as held, which makes the move a drag. Passing 0 makes it a
    // hover.
    void Move(double x, double y, unsigned flags = kMouseLeft) {
        View().OnMouseMove(flags, ToPoint(Screen(x, y)));
    }
    void Release(double x, double y, unsigned flags = 0) { View().OnLButtonUp(flags, ToPoint(Screen(x, y))); }
    void RightRelease(double x, double y, unsigned flags = 0) {
        View().OnRButtonUp(flags, ToPoint(Screen(x, y)));
    }
    // Waits for the worker first and then runs the event loop for 20 ms, so that events posted
    // meanwhile are handled before the checks.
    void Finish() {
        m_document->WaitForOperationWorker();
        QTest::qWait(20);
    }
    static double MinX(CCompoundCurve* curve) { return curve->GetBoundingRect(true).m_dMinX; }
    static double MinY(CCompoundCurve* curve) { return curve->GetBoundingRect(true).m_dMinY; }
    QString Pane(int pane) { return StatusPaneText(m_frame->statusBar(), pane); }
};

// --- Modes 2 and 3: drag and drop --------------------------------------------------------------

TEST_F(MainViewEditModes, DragModeMovesOnReleaseShiftKeepsOneAxisAndOneUndoReturns) {
    struct Case {
        const char* name;
        unsigned flags;
        double toX, toY;
        bool keepsX, keepsY;
    };
    // With shift the larger distance decides: (40, 20) keeps dx, (10, 45) keeps dy, and the tie
    // (30, 30) goes to dy. The two flags say along which axis the curves really move.
    const Case cases[] = {
        {"free", kMouseLeft, 340, 320, true, true},
        {"shift, larger dx", kMouseLeft | kMouseShift, 340, 320, true, false},
        {"shift, larger dy", kMouseLeft | kMouseShift, 310, 345, false, true},
        {"shift, equal: dy kept", kMouseLeft | kMouseShift, 330, 330, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty document, so the curves of the case before must not be
        // touched after this call.
        m_document->DeleteContents();
        CCompoundCurve* a = AddSquare(290, 290, 20);
        CCompoundCurve* b = AddSquare(400, 290, 20);
        Select(a);
        Select(b);
        g_iEditMode = 2;
        const CDot from = World(300, 300);
        const CDot to = World(c.toX, c.toY);
        Press(300, 300);
        // The halfway point splits the drag into two moves. The checks measure from the press, so
        // the two steps have to add up to the whole distance without counting any of it twice.
        Move((300 + c.toX) / 2, (300 + c.toY) / 2, c.flags);
        Move(c.toX, c.toY, c.flags);
        const double dx = c.keepsX ? to.m_dX - from.m_dX : 0.0;
        const double dy = c.keepsY ? to.m_dY - from.m_dY : 0.0;
        // Below 200 curves the curves follow the mouse.
        EXPECT_NEAR(MinX(a), 290 + dx, 1e-6);
        EXPECT_NEAR(MinY(a), 290 + dy, 1e-6);
        // The mask drops the left button, which is up by now, and keeps shift, which is still
        // held.
        Release(c.toX, c.toY, c.flags & kMouseShift);
        EXPECT_EQ(g_iEditMode, 0);
        Finish();
        // The curves already stood here before the release, so the release may only record the
        // move and must not apply it a second time.
        EXPECT_NEAR(MinX(a), 290 + dx, 1e-6);
        EXPECT_NEAR(MinY(a), 290 + dy, 1e-6);
        EXPECT_NEAR(MinX(b), 400 + dx, 1e-6);
        // Two curves moved, yet there is one undo step, and that step returns both.
        ASSERT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
        m_document->OnUndo();
        EXPECT_NEAR(MinX(a), 290, 1e-6);
        EXPECT_NEAR(MinY(b), 290, 1e-6);
    }
}

TEST_F(MainViewEditModes, DragAndDropModeFollowsAfterTheReleaseAndDropsOnTheSecondPress) {
    CCompoundCurve* a = AddSquare(290, 290, 20);
    Select(a);
    // The view holds the centre through a raw pointer, where null means that there is none.
    View().m_pRotateCenter = new CDot(300, 300, 0);
    g_iEditMode = 3;
    const CDot from = World(300, 300);
    const CDot to = World(350, 330);
    Press(300, 300);
    Move(350, 330);
    Release(350, 330);
    EXPECT_EQ(g_iEditMode, 3) << "the release does not drop";
    EXPECT_NEAR(MinX(a), 290 + to.m_dX - from.m_dX, 1e-6);
    EXPECT_NEAR(View().m_pRotateCenter->m_dX, 300 + to.m_dX - from.m_dX, 1e-6) << "the centre moves along";
    // Nothing is recorded while the curves still hang on the mouse; the undo step comes with the
    // drop.
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 0);
    // No button is held here, and the curves still follow.
    Move(360, 330, 0);
    const CDot drop = World(360, 330);
    Press(360, 330);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(m_document->m_arrSelObjects.GetSize(), 0);
    // The distance runs from the first press to the drop, about 60 mm, and not from the release in
    // between. The single undo therefore goes all the way back to 290.
    EXPECT_NEAR(MinX(a), 290 + drop.m_dX - from.m_dX, 1e-6);
    ASSERT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
    m_document->OnUndo();
    EXPECT_NEAR(MinX(a), 290, 1e-6);
}

// --- Mode 4: paste -----------------------------------------------------------------------------

TEST_F(MainViewEditModes, PasteModePlacesTheCopiesAtTheReleasePoint) {
    CCompoundCurve* a = AddSquare(290, 290, 20);
    Select(a);
    // Mode 4 pastes what the clipboard holds, so the copy has to be made before the mode is
    // entered.
    ASSERT_EQ(m_document->CopySelectionToClipboard(), 1);
    g_iEditMode = 4;
    g_bShowPreview = 1;
    const CDot from = World(300, 300);
    const CDot to = World(420, 360);
    // The copy is shifted by the way from press to release, about (120, 60). Its left edge thus
    // goes from 290 to about 410 and its lower edge to about 350.
    Press(300, 300);
    Move(420, 360);
    EXPECT_EQ(Pane(1), QString::fromUtf8(GetLangText(695).GetString()));
    Release(420, 360);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(g_bShowPreview, 0);
    Finish();
    ASSERT_EQ(m_document->m_arrCurves.GetSize(), 2);
    // The copy is appended, so the source keeps index 0.
    CCompoundCurve* copy = m_document->m_arrCurves[1];
    EXPECT_NEAR(MinX(copy), 290 + to.m_dX - from.m_dX, 1e-6);
    EXPECT_NEAR(MinY(copy), 290 + to.m_dY - from.m_dY, 1e-6);
    EXPECT_NEAR(MinX(a), 290, 1e-6) << "the source stays";
}

// --- Mode 1: wheel rotation and the step menu ----------------------------------------------------

TEST_F(MainViewEditModes, RotateModeTurnsByTheStepPerWheelNotchAndTheMenuChecksTheStep) {
    CCompoundCurve* a = AddSquare(300, 300, 20);
    Select(a);
    g_iEditMode = 1;
    View().m_pRotateCenter = new CDot(0, 0, 0);
    Press(300, 300);
    const CDot centre = World(300, 300);
    EXPECT_NEAR(View().m_pRotateCenter->m_dX, centre.m_dX, 1e-9) << "the press moves the centre";
    View().m_dRotateStep = 90;
    // 120 is one wheel notch in Windows units, so the curve turns by one step of 90 degrees.
    View().OnMouseWheel(0, 120, CPoint(0, 0));
    // A quarter turn counter-clockwise about the centre c: x' = cx - (y - cy).
    const CBox3D box = a->GetBoundingRect(true);
    // The smallest new x comes from the largest old y. With the centre at (300, 300) that is 300 -
    // (320 - 300) = 280.
    EXPECT_NEAR(box.m_dMinX, centre.m_dX - (320 - centre.m_dY), 1e-6);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);

    struct Step {
        double step;
        unsigned checked;  // 0: none
    };
    // A step of 7 has no entry in the menu, so no entry may be checked for it.
    for (const Step& s : {Step{90, 33170}, Step{3, 33312}, Step{7, 0}}) {
        SCOPED_TRACE(s.step);
        View().m_dRotateStep = s.step;
        RightRelease(300, 300);
        std::vector<unsigned> checked;
        // The right release shows the menu without waiting for a choice, so the test can go on and
        // look at its entries while it is open.
        QMenu* popup = View().m_menu443.actions().first()->menu();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        for (QAction* action : popup->actions())
            if (action->isChecked())
                checked.push_back(action->data().toUInt());
        if (s.checked == 0)
            EXPECT_TRUE(checked.empty());
        else
            EXPECT_EQ(checked, std::vector<unsigned>{s.checked});
        // The next turn opens the menu again, so this one has to be gone first.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // The middle release ends the mode and forgets the centre.
    View().OnMButtonUp(0, ToPoint(Screen(300, 300)));
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(View().m_pRotateCenter, nullptr);
}

TEST_F(MainViewEditModes, CtrlRightReleaseCancelsToModeZeroWithTheReadyText) {
    for (int mode : {1, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        g_iEditMode = mode;
        g_bShowPreview = 1;
        // The pane gets another text first, so the ready text found afterwards must have been
        // written by the cancel.
        SetStatusPaneText(m_frame->statusBar(), 1, "busy");
        RightRelease(300, 300, kMouseCtrl);
        EXPECT_EQ(g_iEditMode, 0);
        EXPECT_EQ(g_bShowPreview, 0);
        EXPECT_EQ(Pane(1), QString::fromUtf8(GetLangText(685).GetString()));
    }
}

// --- Modes 6, 7, 8: start point, origin snap, cutting order ------------------------------------

TEST_F(MainViewEditModes, StartPointModeRebuildsTheVertexListFromTheMarkedPoint) {
    CCompoundCurve* a = AddSquare(290, 290, 60);
    Select(a);
    m_document->m_pStartPointCurve = a;
    g_iEditMode = 6;
    // The point (350, 320) on the right edge becomes the first and the last vertex; the vertices
    // follow from the end of that edge round to its start.
    std::vector<std::pair<double, double>> before;
    for (int i = 0; i < a->m_aVertices.GetSize(); ++i)
        before.emplace_back(a->m_aVertices[i]->m_dX, a->m_aVertices[i]->m_dY);
    // A closed square has four corners and holds the first one again at the end.
    ASSERT_EQ(before.size(), 5u);
    int k = 1;
    // Finds the right edge as the pair k - 1 and k that both have x = 350, whichever way round the
    // square is stored. In the list (290, 290), (350, 290), (350, 350), (290, 350), (290, 290) k
    // is 2.
    while (k < 5 && !(before[k - 1].first == 350 && before[k].first == 350))
        ++k;
    ASSERT_LT(k, 5);
    const CDot mark = World(350, 320);
    std::vector<std::pair<double, double>> expected{{350, mark.m_dY}};
    for (int i = k; i < 5; ++i)
        expected.push_back(before[i]);
    // Index 0 is left out because it is the same point as index 4, which the loop above has
    // already added. For k = 2 the result is the mark, (350, 350), (290, 350), (290, 290), (350,
    // 290) and the mark again.
    for (int i = 1; i < k; ++i)
        expected.push_back(before[i]);
    expected.emplace_back(350, mark.m_dY);
    Move(350, 320, 0);
    Release(350, 320);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(m_document->m_pStartPointCurve, nullptr);
    std::vector<std::pair<double, double>> after;
    for (int i = 0; i < a->m_aVertices.GetSize(); ++i)
        after.emplace_back(a->m_aVertices[i]->m_dX, a->m_aVertices[i]->m_dY);
    // The comparison has no tolerance, so the old vertices must come through unchanged and the new
    // point must lie exactly on x = 350.
    EXPECT_EQ(after, expected);
}

TEST_F(MainViewEditModes, OriginModeSnapsToAPointAndMovesItOntoTheTableOrigin) {
    CCompoundCurve* a = AddSquare(290, 290, 20);
    Select(a);
    // The command collects the curves that the mode moves.
    m_document->OnCmdMsg(33299);
    ASSERT_EQ(g_iEditMode, 7);
    // The mouse is 1 mm beside the corner in both directions, close enough to snap. The mark then
    // holds 310 and not the mouse position 311, and display flag 9 stays on until the release.
    Move(311, 311, 0);
    EXPECT_EQ(g_aiDisplayFlags[9], 1);
    EXPECT_EQ(Pane(1), QString::fromUtf8(GetLangText(947).GetString()));
    EXPECT_NEAR(View().m_ptMark2.m_dX, 310, 1e-6);
    Release(311, 311);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(g_aiDisplayFlags[9], 0);
    // The corner (310, 310) is now at the table origin (100, 100).
    EXPECT_NEAR(a->GetBoundingRect(true).m_dMaxX, kTableOriginX, 1e-6);
    EXPECT_NEAR(a->m_box.m_dMaxY, kTableOriginY, 1e-6);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
}

TEST_F(MainViewEditModes, OrderModeTakesTheHoveredCurvesInOrderAndHandsThemToThePage) {
    CCompoundCurve* a = AddSquare(200, 290, 20);
    CCompoundCurve* b = AddSquare(300, 290, 20);
    ASSERT_FALSE(m_document->m_arrPages.empty());
    m_document->m_pCurPage = m_document->m_arrPages[0];
    // The page is emptied so that the count at the end covers only the curves the mode hands over.
    m_document->m_pCurPage->m_curves.RemoveAll();
    // The list starts as a, b. The click over b moves b to the page first, and the right release
    // sends the remaining a after it, which leaves the list empty.
    m_document->m_listManualOrder.Add(a);
    m_document->m_listManualOrder.Add(b);
    g_iEditMode = 8;
    Move(300, 300, 0);
    EXPECT_EQ(Pane(1), QString::fromUtf8(GetLangText(694).GetString()));
    Release(300, 300);
    RightRelease(300, 300);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(m_document->m_listManualOrder.GetSize(), 0);
    ASSERT_EQ(m_document->m_pCurPage->GetCount(), 2);
    EXPECT_EQ(m_document->m_pCurPage->GetAt(0), b) << "the hovered curve was taken first";
    EXPECT_EQ(m_document->m_pCurPage->GetAt(1), a);
}

// --- Mode 10: vertex drag ----------------------------------------------------------------------

TEST_F(MainViewEditModes, VertexModeDragsAVertexAndRecordsOneUndoableMove) {
    CCompoundCurve* a = AddSquare(290, 290, 20);
    m_document->m_pEditCurve = a;
    g_iEditMode = 10;
    // (310, 290) is vertex 1. It is not the corner that the closed list holds twice, so only one
    // entry has to move.
    const CDot from = World(310, 290);
    const CDot to = World(330, 270);
    Press(310, 290);
    Move(330, 270);
    EXPECT_NEAR(a->m_aVertices[1]->m_dX, 310 + to.m_dX - from.m_dX, 1e-6) << "the vertex follows";
    Release(330, 270);
    EXPECT_NEAR(a->m_aVertices[1]->m_dX, 310 + to.m_dX - from.m_dX, 1e-6);
    EXPECT_NEAR(a->m_aVertices[1]->m_dY, 290 + to.m_dY - from.m_dY, 1e-6);
    // -1 stands for no picked vertex, so a later move has nothing to drag.
    EXPECT_EQ(a->m_iPickedVertex, -1);
    ASSERT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
    m_document->OnUndo();
    EXPECT_NEAR(a->m_aVertices[1]->m_dX, 310, 1e-6);
    EXPECT_NEAR(a->m_aVertices[1]->m_dY, 290, 1e-6);
    // A press beside the vertices starts a rubber band; the right release ends the edit.
    Press(500, 500);
    EXPECT_EQ(View().m_bRubberBand, 1);
    Release(500, 500);
    EXPECT_EQ(View().m_bRubberBand, 0);
    RightRelease(500, 500);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(m_document->m_pEditCurve, nullptr);
}

// --- Modes 11 and 17: area tools and area pick -------------------------------------------------

TEST_F(MainViewEditModes, AreaToolsCollectTheirPointsAndTheFreehandToolEnds) {
    CDynamicDraw& tool = m_document->m_DynamicDraw;
    g_iEditMode = 11;
    // Kind 6: every release adds a point.
    tool.SetType(6);
    // Each press and release pair counts as one point, so three pairs give three.
    for (double x : {250.0, 300.0, 350.0}) {
        Press(x, 300);
        Release(x, 300);
    }
    ASSERT_NE(tool.m_pPolyline, nullptr);
    EXPECT_EQ(tool.m_pPolyline->GetCount(), 3);
    RightRelease(350, 300);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the drawing-end menu";
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Kind 4: the clicked points of the control curve.
    tool.Clear();
    tool.SetType(4);
    // Only releases are sent, at (250, 290), (300, 300) and (350, 310). The picked points are kept
    // apart from the curve that is worked out from them.
    for (double x : {250.0, 300.0, 350.0})
        Release(x, 300 + (x - 300) / 5);
    ASSERT_NE(tool.m_pCtrlCurve, nullptr);
    EXPECT_EQ(tool.m_pCtrlCurve->m_vecPicked.size(), 3u);
    EXPECT_FALSE(tool.m_pCtrlCurve->m_vecCurve.empty());
    // Kind 7: the press starts the line, moves draw it, the release ends the tool and the mode.
    tool.Clear();
    tool.SetType(7);
    Press(250, 300);
    Move(280, 310);
    Move(320, 310);
    ASSERT_NE(tool.m_pPolyline, nullptr);
    // The press and two moves visit three positions but leave two points.
    EXPECT_EQ(tool.m_pPolyline->GetCount(), 2);
    Release(320, 310);
    // The document has no curves, so there is nothing to divide and the release just drops the
    // line and leaves the mode.
    EXPECT_EQ(tool.m_pPolyline, nullptr);
    EXPECT_EQ(g_iEditMode, 0);
}

TEST_F(MainViewEditModes, AFreehandLineDividesTheCurvesItCrossesAndOneUndoReturnsThem) {
    struct Case {
        const char* name;
        bool areaCurve;  // the area curve set, as the area division tool sets it
        bool select;     // else the selection, else every curve the line crosses
        int crossedDivided;
        int asideDivided;
    };
    // The stroke near x = 300 runs through both squares. A selection or an area curve limits the
    // division to the first square; without either, both are divided.
    const Case cases[] = {{"every crossed curve", false, false, 1, 1},
                          {"the selection", false, true, 1, 0},
                          {"the area curve", true, false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCompoundCurve* crossed = AddSquare(280, 280, 40);
        CCompoundCurve* aside = AddSquare(290, 340, 20);
        if (c.select)
            Select(crossed);
        View().m_pAreaCurve = c.areaCurve ? crossed : nullptr;
        // The curves of earlier cases are still in the array, so the growth is measured from here.
        const INT_PTR before = m_document->m_arrCurves.GetSize();
        CDynamicDraw& tool = m_document->m_DynamicDraw;
        g_iEditMode = 11;
        tool.SetType(7);
        // A stroke that starts and ends inside the squares' reach: its ends are carried out.
        Press(300, 285);
        for (double y = 286; y <= 355; y += 3)
            Move(300 + (y > 320 ? 0.5 : -0.5), y);
        Release(300, 355);
        EXPECT_EQ(g_iEditMode, 0);
        EXPECT_EQ(tool.m_pPolyline, nullptr);
        EXPECT_EQ(crossed->m_bUsed, c.crossedDivided);
        EXPECT_EQ(aside->m_bUsed, c.asideDivided);
        // A divided curve stays in the array, marked as used, and two pieces are added for it. The
        // first case therefore adds four curves and the other two add two each.
        const int divided = c.crossedDivided + c.asideDivided;
        EXPECT_EQ(View().m_vecAreaParts.size(), static_cast<std::size_t>(2 * divided));
        EXPECT_EQ(m_document->m_arrCurves.GetSize(), before + 2 * divided);
        // Each piece lies on one side of the stroke, which wavers by a pixel.
        for (CCompoundCurve* piece : View().m_vecAreaParts) {
            const CBox3D box = piece->GetBoundingRect(true);
            // A piece left of the stroke ends near x = 300 and one right of it begins there. The
            // 1.5 mm take up the wavering and the rounding to pixels.
            EXPECT_TRUE(std::fabs(box.m_dMaxX - 300) < 1.5 || std::fabs(box.m_dMinX - 300) < 1.5)
                << box.m_dMinX << " to " << box.m_dMaxX;
        }
        if (c.crossedDivided && !c.asideDivided)
            SaveScreenshot(Grab(), std::string("area-division-") + (c.areaCurve ? "area" : "selection"));
        // Undo swaps the marks and removes nothing: the originals are free again and the pieces
        // count as used. The pointers to the pieces can therefore still be read.
        m_document->m_UndoStack.Undo();
        EXPECT_EQ(crossed->m_bUsed, 0);
        EXPECT_EQ(aside->m_bUsed, 0);
        for (CCompoundCurve* piece : View().m_vecAreaParts)
            EXPECT_EQ(piece->m_bUsed, 1);
        // The next case starts without these.
        View().m_pAreaCurve = nullptr;
        View().m_vecAreaParts.clear();
        m_document->ClearSelection();
        m_document->m_arrSelObjects.RemoveAll();
        // The next case puts its squares in the same place, so everything from this case is marked
        // as used to keep it out of the way.
        for (INT_PTR i = 0; i < m_document->m_arrCurves.GetSize(); ++i)
            m_document->m_arrCurves[i]->m_bUsed = 1;
        // Leftover steps would otherwise be what the next case undoes.
        m_document->m_UndoStack.ClearUndo();
        m_document->m_UndoStack.ClearRedo();
    }
}

TEST_F(MainViewEditModes, AreaPickModeSelectsWithARubberBand) {
    CCompoundCurve* a = AddSquare(290, 290, 20);
    g_iEditMode = 17;
    // The band from (280, 330) to (330, 280) goes round the whole square, which spans 290 to 310
    // on both axes.
    Press(280, 330);
    EXPECT_EQ(View().m_bRubberBand, 1);
    Move(330, 280);
    Release(330, 280);
    EXPECT_EQ(View().m_bRubberBand, 0);
    EXPECT_EQ(a->m_bCurveSelected, 1);
    EXPECT_EQ(g_iEditMode, 17) << "the mode ends only through the dialog";
}

// --- Mode 13: cut point ------------------------------------------------------------------------

TEST_F(MainViewEditModes, CutPointModeSplitsAnOpenCurveAtTheMarkedPoint) {
    // The line is built by hand because the square helper only makes closed curves. The closed
    // test and the box come before the document gets it.
    auto* line = new CCompoundCurve;
    for (double x : {250.0, 300.0, 350.0})
        line->m_aVertices.Add(new CDot(x, 300, 0));
    line->TestClosed();
    line->GetBoundingRect(true);
    line->m_pDoc = m_document.get();
    line->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(line));
    m_document->RebuildPages();
    m_document->m_pCutCurve = line;
    g_iEditMode = 13;
    // 325 lies between the vertices at 300 and 350, so the cut needs a new point there.
    Move(325, 300, 0);
    Release(325, 300);
    // The original is shortened in place and keeps index 0, and the rest is appended. The cut may
    // be 1 mm off because it follows a pixel, while the old end at 350 must stay exact.
    ASSERT_EQ(m_document->m_arrCurves.GetSize(), 2);
    CCompoundCurve* second = m_document->m_arrCurves[1];
    EXPECT_NEAR(line->GetBoundingRect(true).m_dMaxX, 325, 1.0);
    EXPECT_NEAR(second->GetBoundingRect(true).m_dMinX, 325, 1.0);
    EXPECT_NEAR(second->m_box.m_dMaxX, 350, 1e-9);
    RightRelease(325, 300);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(m_document->m_pCutCurve, nullptr);
}

// --- View curve operations ---------------------------------------------------------------------

TEST_F(MainViewEditModes, TheProgressDialogCoversA200CurveBackgroundMoveThatUndoesAtOnce) {
    // Curves of many vertices, so that the worker runs for a few frames.
    for (int i = 0; i < 200; ++i) {
        auto* curve = new CCompoundCurve;
        const double x = 100 + (i % 20) * 25.0, y = 100 + (i / 20) * 25.0;
        constexpr int kSteps = 8000;
        // The last step falls on the first point again, apart from rounding, which closes the
        // circle. With 8001 vertices each, the 200 curves hold 1,600,200 points.
        for (int k = 0; k <= kSteps; ++k) {
            const double a = 2 * M_PI * k / kSteps;
            curve->m_aVertices.Add(new CDot(x + 10 * std::cos(a), y + 10 * std::sin(a), 0));
        }
        curve->TestClosed();
        curve->GetBoundingRect(true);
        curve->UpdateDirectionMarks();
        curve->BuildDrawBuffers();
        curve->m_pDoc = m_document.get();
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
        // Comes after the index is stored, because the selection copies it.
        Select(curve);
    }
    // One rebuild after the loop serves all 200 curves, where AddSquare would do one for each.
    m_document->RebuildPages();
    CentreOn(350, 220, 1.5);
    QTest::qWait(20);
    // While the dialog is up, the screen is taken once it had a tick to paint.
    QImage shot;
    int visibleTicks = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The count rises only while the dialog is visible, so the grab happens on the third such
        // tick. A move that ends sooner leaves the picture empty, and then none is saved.
        if (View().m_dlgProgress.isVisible() && ++visibleTicks == 3 && shot.isNull())
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    });
    poll.start();
    const double before = MinX(m_document->m_arrSelObjects[0]);
    View().MoveSelectedCurves(40, 0);
    // Waits at least five turns, in case the flags still look idle at the start, and at most 400
    // turns of 5 ms. qWait runs the event loop, so the dialog can paint and the poll timer can
    // fire meanwhile.
    for (int k = 0; k < 400 && (View().m_bBusy || g_bDocOpIdle == 0 || k < 5); ++k)
        QTest::qWait(5);
    Finish();
    poll.stop();
    if (!shot.isNull())
        SaveScreenshot(shot, "background-move-progress");
    EXPECT_FALSE(View().m_bBusy);
    EXPECT_NEAR(MinX(m_document->m_arrSelObjects[0]), before + 40, 1e-9);
    ASSERT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
    // No wait follows: the curves must be back as soon as the call returns.
    m_document->OnUndo();
    EXPECT_NEAR(MinX(m_document->m_arrSelObjects[0]), before, 1e-9);
}

TEST_F(MainViewEditModes, PreviewRotationRemembersItsCentreForTheSelection) {
    CCompoundCurve* preview = SquareCurve(0, 0, 20, 0);
    m_document->m_arrPreviewCurves.Add(preview);
    View().RotatePreviewCurves(90);
    ASSERT_NE(View().m_pRotateCenter, nullptr);
    EXPECT_NEAR(View().m_pRotateCenter->m_dX, 10, 1e-9);
    EXPECT_NEAR(View().m_pRotateCenter->m_dY, 10, 1e-9);
    // Another selection turns about the preview's centre: (40, 0)-(60, 20) by 180 degrees.
    CCompoundCurve* a = AddSquare(40, 0, 20);
    Select(a);
    // Half a turn about (10, 10) maps x to 20 - x and y to 20 - y. The box from 40 to 60 becomes
    // -40 to -20, and its y range from 0 to 20 stays as it is.
    View().RotateSelectionAboutCenter(180);
    EXPECT_NEAR(a->GetBoundingRect(true).m_dMinX, -40, 1e-6);
    EXPECT_NEAR(a->m_box.m_dMinY, 0, 1e-6);
    // The preview rotation and the selection rotation each leave one step.
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 2);
    // Without a remembered centre nothing turns.
    delete View().m_pRotateCenter;
    // The pointer must be cleared after the delete, because a null centre is what makes the next
    // rotation do nothing.
    View().m_pRotateCenter = nullptr;
    View().RotateSelectionAboutCenter(90);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 2);
}

TEST_F(MainViewEditModes, AMoveWhileTheViewIsBusyIsIgnored) {
    CCompoundCurve* a = AddSquare(290, 290, 20);
    Select(a);
    // Set by hand in place of a running operation.
    View().m_bBusy = 1;
    View().MoveSelectedCurves(5, 0);
    View().RotateSelectedCurves(90);
    EXPECT_NEAR(MinX(a), 290, 1e-9);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 0);
    View().m_bBusy = 0;
    View().MoveSelectedCurves(5, 0);
    // Ends at 295 and not 300: the move sent while busy was dropped, not kept for later.
    EXPECT_NEAR(MinX(a), 295, 1e-9);
}

}  // namespace

namespace {

// --- Mode 9: the text format dialog ------------------------------------------------------------

class TextModeDialog : public MainViewEditModes {
protected:
    void SetUp() override {
        MainViewEditModes::SetUp();
        // Installs the hook through which the view gets its text dialog, which mode 9 needs before
        // the first click.
        ruviri::InstallKrvTextInputDialog();
    }
    void TearDown() override {
        // The hook is shared by the whole program, so it is cleared for the tests that follow.
        ViewTextDialogHook() = nullptr;
        MainViewEditModes::TearDown();
    }
    CDlgKrvTextInput* OpenAt(double x, double y) {
        g_iEditMode = 9;
        Move(x, y, 0);
        Release(x, y);
        // Gives null when no dialog was made or it is of another type, so a caller has to check
        // before using it.
        return dynamic_cast<CDlgKrvTextInput*>(View().m_pTextDlg);
    }
};

TEST_F(TextModeDialog, AClickOpensTheDialogWithANewTextAndKeepsTheTypedText) {
    // The dialog takes its opening values from these machine parameters, so they are set before
    // the click.
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_font_size = 12;
    para.m_font_gap = 0.3;
    para.m_font_width = 1;
    CDlgKrvTextInput* dialog = OpenAt(300, 300);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_NE(dialog->m_pText, nullptr);
    EXPECT_EQ(View().m_pTextPreview, dialog);
    EXPECT_DOUBLE_EQ(dialog->m_dSize, 12);
    // The edit fields carry their control numbers as object names.
    dialog->findChild<QLineEdit*>("1939")->setText("AB");
    SaveScreenshot(dialog->grab().toImage(), "text-format-dialog");
    CKrvText* first = dialog->m_pText;
    (void)first;
    EXPECT_EQ(OpenAt(320, 300), dialog) << "the view keeps the one dialog";
    EXPECT_EQ(dialog->findChild<QLineEdit*>("1939")->text(), "AB");
    EXPECT_STREQ(dialog->m_strText.GetString(), "AB");

    // The up-down steps and their guards.
    struct Step {
        int control;
        int change;
        double from, to;
    };
    // A change of +1 lowers the value and -1 raises it. 1105 and 1107 step by 0.5 and 1106 by
    // 0.05. A step that the guard refuses leaves the field alone: 1107 stays at 0.5, where another
    // step would give 0.
    const Step steps[] = {{1105, +1, 0.3, -0.2}, {1105, +1, 0.05, 0.05}, {1107, +1, 1, 0.5},
                          {1107, +1, 0.5, 0.5},  {1106, +1, 1, 0.95},    {1106, +1, 0.95, 0.95},
                          {1106, -1, 0.95, 1.0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.control << " " << s.change << " at " << s.from);
        const char* edit = s.control == 1105 ? "1937" : s.control == 1107 ? "1831" : "1938";
        dialog->findChild<QLineEdit*>(edit)->setText(QString::number(s.from));
        dialog->OnDeltaPos(s.control, s.change);
        EXPECT_NEAR(dialog->findChild<QLineEdit*>(edit)->text().toDouble(), s.to, 1e-9);
    }
    // The start distance reaches the text truncated.
    dialog->findChild<QLineEdit*>("1941")->setText("12.9");
    dialog->OnBnClickedPreview();
    ASSERT_NE(dialog->m_pText, nullptr);
    EXPECT_DOUBLE_EQ(dialog->m_pText->m_dStartDistance, 12);
    EXPECT_TRUE(dialog->m_bShowPreview);
}

TEST_F(TextModeDialog, OkStoresTheFormatAndAnEmptyTextAddsNoCurve) {
    CDlgKrvTextInput* dialog = OpenAt(300, 300);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("1939")->setText("");
    dialog->findChild<QLineEdit*>("1831")->setText("7.5");
    dialog->findChild<QLineEdit*>("1940")->setText("2");
    // Typing into the box picks no list entry, so the stored index is -1.
    dialog->m_comboDirection->setEditText("typed");
    dialog->OnBnClickedOk();
    const MachineParameters& para = ruviri::InitMachineCard().m_Para;
    // The format is stored even though the empty text gives no curve.
    EXPECT_DOUBLE_EQ(para.m_font_size, 7.5);
    EXPECT_DOUBLE_EQ(para.m_font_dis_vertical, 2);
    EXPECT_EQ(para.m_font_direction, -1) << "a typed direction selects no item";
    EXPECT_EQ(dialog->m_pText, nullptr);
    // The dialog is only hidden, so the same pointer serves for the second opening below.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(m_document->m_arrCurves.GetSize(), 0);
    // Cancel drops the next text.
    OpenAt(300, 300);
    // The second click gives the same dialog a new text, which Cancel then drops.
    ASSERT_NE(dialog->m_pText, nullptr);
    dialog->OnBnClickedCancel();
    EXPECT_EQ(dialog->m_pText, nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
