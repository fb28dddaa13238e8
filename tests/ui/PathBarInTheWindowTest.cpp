// The operator's road to a milling step in the real main window: select curves, open the path
// bar with tool button 1694, open the generate-path window, double-click the contour entry,
// confirm a tool and depths, and see the group listed and its paths drawn by the main view; the
// path list's check box hides them again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <string>

#include "base/LangTable.h"
#include "controls/TreeCtrlEx.h"
#include "controls/listCtrl/DragDropListCtrl.h"
#include "tests/ui/MainWindowFixture.h"
#include "dialogs/toolpath/DlgGntPath.h"
#include "dialogs/toolpath/DlgInfillPath.h"
#include "dialogs/toolpath/DlgInfillPathParameter.h"
#include "dialogs/toolpath/DlgPathList.h"
#include "ui/Application.h"
#include "ui/DlgLeftControl.h"

namespace {

// Runs the path bar with the parameter dialog answered by a runner instead of an operator. Select
// prepares the document's selection, Click drives the buttons, and Drawn reports which path groups
// the view painted.
class PathBarInTheWindow : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // Copied before InstallPathBar runs, so that TearDown can put back the hooks as they were.
        m_previousHooks = CDlgLeftControl::WindowHooks();
        ruviri::InstallPathBar();
        // Stands in for the operator: it notes the call and the contour flag, fills in tool and
        // depths, and returns IDOK as if confirmed. The step of 2.0 goes into the total depth of
        // 4.0 exactly twice.
        m_previousRunner = SetPathParameterRunner([this](CDlgInfillPathParameter& dialog) {
            ++m_opened;
            m_contour = dialog.m_bContour;
            dialog.m_MillToolInfo.m_dPara1 = 6.0;
            dialog.m_MillToolInfo.m_dPara2 = 100.0;
            dialog.m_dTotalDepth = 4.0;
            dialog.m_dStepDepth = 2.0;
            dialog.m_dLastDepth = 0.0;
            dialog.m_iCurrentContourProcess = 0;
            return IDOK;
        });
        ShowFrame();
        // Drawn reads the recorded steps, so recording has to be on before its first call.
        View().SetFrameRecording(true);
    }
    void TearDown() override {
        // The installed runner captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        SetPathParameterRunner(std::move(m_previousRunner));
        m_document->ClearPathGroups();
        MainWindow::TearDown();
        CDlgLeftControl::WindowHooks() = m_previousHooks;
    }
    CDlgLeftControl& Bar() { return *m_frame->ToolBar(); }
    // The cast result is dereferenced at once, so the frame must already hold a path bar of this
    // type; the test asserts the pointer first.
    CDlgInfillPath& PathBar() { return *dynamic_cast<CDlgInfillPath*>(m_frame->m_pPathBar); }
    void Click(QAbstractButton* button) {
        // A failed ASSERT here leaves Click alone; the calling test is marked failed but
        // continues.
        ASSERT_NE(button, nullptr);
        button->click();
        QTest::qWait(10);
    }
    // The index returned by Add ties the curve to its place in m_arrCurves. The kind and index
    // arrays grow together, so equal positions in them describe one selected curve.
    void Select(CCompoundCurve* curve) {
        curve->m_pDoc = m_document.get();
        curve->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(curve));
        m_document->RebuildPages();
        curve->m_bSelected = curve->m_bCurveSelected = 1;
        m_document->m_arrSelKind.Add(6);
        m_document->m_arrSelIndex.Add(curve->m_iIndex);
    }
    // Grab paints a new frame first, so the result reflects the current check boxes. It also
    // requires the "path groups" step to come directly after "gcode programs".
    std::vector<int> Drawn() {
        Grab();
        const std::vector<const char*>& steps = View().RecordedFrame();
        const auto at = std::find_if(steps.begin(), steps.end(),
                                     [](const char* s) { return std::string(s) == "path groups"; });
        EXPECT_NE(at, steps.end());
        EXPECT_NE(at, steps.begin());
        // The EXPECTs above do not stop the function, and reading at - 1 is valid only with a
        // found step that has a predecessor.
        if (at != steps.end() && at != steps.begin()) {
            EXPECT_EQ(std::string(*(at - 1)), "gcode programs");
        }
        return View().DrawnPathGroups();
    }

    CDlgLeftControl::Hooks m_previousHooks;
    PathParameterRunner m_previousRunner;
    int m_opened = 0;
    bool m_contour = false;
};

TEST_F(PathBarInTheWindow, AContourGroupFromTheSelectedCurvesIsListedAndDrawnUntilUnchecked) {
    ASSERT_NE(m_frame->m_pPathBar, nullptr);
    QToolButton* toggle = Bar().Button(1694);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(toggle->toolTip(), QString::fromUtf8(GetLangText(9800).GetString()));
    EXPECT_FALSE(PathBar().isVisible());

    // 1694 shows the bar beside the tool bar, again hides it; "<<" hides it after a third press.
    Click(toggle);
    ASSERT_TRUE(PathBar().isVisible());
    EXPECT_EQ(PathBar().pos().x(), Bar().mapToGlobal(QPoint(0, 0)).x() + 35);
    Click(toggle);
    EXPECT_FALSE(PathBar().isVisible());
    Click(toggle);
    EXPECT_TRUE(PathBar().isVisible());
    Click(PathBar().findChild<QPushButton*>(QString::number(IDOK)));
    EXPECT_FALSE(PathBar().isVisible());
    // One press is enough after "<<", so the toggle has to follow the bar's actual visibility
    // rather than count its own presses.
    Click(toggle);
    ASSERT_TRUE(PathBar().isVisible());

    Select(SquareCurve(300, 300, 40, 0));
    Select(SquareCurve(400, 300, 40, 0));
    // Selected curves alone draw no paths; a group must be generated first.
    EXPECT_TRUE(Drawn().empty());
    Click(PathBar().Button(CDlgInfillPath::kNewPathId));
    CDlgGntPath& generate = *PathBar().GntPathWindow();
    ASSERT_TRUE(generate.isVisible());
    CTreeCtrlEx& tree = *generate.Tree();
    // visualItemRect gives viewport coordinates, which is why the double-click goes to the
    // viewport and not to the tree itself.
    const QRect entry = tree.visualItemRect(tree.topLevelItem(0));
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(entry.left() + 30, entry.center().y()));
    QTest::qWait(10);
    EXPECT_EQ(m_opened, 1);
    EXPECT_TRUE(m_contour);
    ASSERT_EQ(m_document->m_dequePathGroups.size(), 1u);
    // Both selected squares go into one group, not one group per curve.
    EXPECT_EQ(m_document->m_dequePathGroups[0].m_vecInputCurves.size(), 2u);
    EXPECT_FALSE(m_document->m_dequePathGroups[0].m_vecResults.empty());
    CDlgPathList& list = *PathBar().PathListWindow();
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.List()->GetItemCount(), 1);
    EXPECT_TRUE(list.List()->GetCheck(0));
    // The numbers are positions in m_dequePathGroups, so {0} means the first and sole group was
    // painted.
    EXPECT_EQ(Drawn(), (std::vector<int>{0}));
    SaveScreenshot(m_frame->grab().toImage(), "path-group-in-main-window");
    SaveScreenshot(Grab(), "path-group-in-main-view");

    // Unchecked, the group stays listed and is no longer drawn.
    list.List()->SetCheck(0, false);
    EXPECT_EQ(m_document->m_dequePathGroups.size(), 1u);
    EXPECT_TRUE(Drawn().empty());
    list.List()->SetCheck(0, true);
    EXPECT_EQ(Drawn(), (std::vector<int>{0}));
    // The drawing panels' closing leaves the path bar open.
    Bar().ClosePopouts(-1);
    EXPECT_TRUE(PathBar().isVisible());
}

// Kept apart from PathBarInTheWindow, whose SetUp would install the path bar.
class NoPathBar : public MainWindow {};

TEST_F(NoPathBar, ItsToolButtonIsGreyed) {
    const CDlgLeftControl::Hooks previous = CDlgLeftControl::WindowHooks();
    // Cleared before ShowFrame, so the frame comes up without a path bar and with the button
    // disabled.
    CDlgLeftControl::WindowHooks().createPathBar = nullptr;
    CDlgLeftControl::WindowHooks().togglePathBar = nullptr;
    ShowFrame();
    EXPECT_EQ(m_frame->m_pPathBar, nullptr);
    EXPECT_FALSE(m_frame->ToolBar()->Button(1694)->isEnabled());
    // Calling the handler directly bypasses the disabled button, so the command must cope with a
    // null path bar and still return true.
    EXPECT_TRUE(m_frame->ToolBar()->OnButton(1694));  // logs only
    // The frame is destroyed while the hooks are still empty, and the saved ones return afterwards
    // for later tests.
    m_frame.reset();
    CDlgLeftControl::WindowHooks() = previous;
}

}  // namespace
