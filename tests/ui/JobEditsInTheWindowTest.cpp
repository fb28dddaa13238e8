// The job's edits in the program's own main window, in both languages: a double-click in the Files
// tab opens the file as File > Open does, discretise makes curves of the job that undo takes back,
// a mirror of a job divided into three pages keeps the drawing whole, move to origin takes the
// point under the cursor and is undone by Ctrl+Z, File > New leaves nothing of the job before on
// screen, the inch unit shows the page length in inches, and the G-code tab has a page of its own.
// A screenshot of every case goes to build/tests/screenshots.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "controls/TreeCtrlEx.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/MainFrame.h"

namespace {

using road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

const std::string kDrawing = RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf";
constexpr int kTextSaveChanges = 3170;

class JobEditsInTheWindow : public MainWindowShellFixture, public ::testing::WithParamInterface<int> {
protected:
    QString Tag(const char* step) const { return QString("job_") + step + (GetParam() == 1 ? "_en" : "_zh"); }

    bool WaitForTheDrawing() {
        return QTest::qWaitFor(
            [&] { return g_bDocOpIdle != 0 && g_bDocReady != 0 && Document().m_arrCurves.GetSize() > 0; },
            15000);
    }

    void TriggerItem(unsigned command) {
        for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
            if (action->data().toUInt() == command && action->menu() == nullptr) {
                QMetaObject::invokeMethod(action->parent(), "aboutToShow");
                ASSERT_TRUE(action->isEnabled()) << command;
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << command;
    }

    int LiveCurves() {
        int live = 0;
        for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i)
            live += Document().m_arrCurves[i]->m_bUsed == 0 ? 1 : 0;
        return live;
    }

    // The common box of the live curves.
    CBox3D LiveBox() {
        CBox3D box;
        bool first = true;
        for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = Document().m_arrCurves[i];
            if (curve->m_bUsed != 0)
                continue;
            const CBox3D own = curve->GetBoundingRect(true);
            if (first)
                box = own;
            box.Set(std::min(box.m_dMinX, own.m_dMinX), std::max(box.m_dMaxX, own.m_dMaxX),
                    std::min(box.m_dMinY, own.m_dMinY), std::max(box.m_dMaxY, own.m_dMaxY), 0, 0);
            first = false;
        }
        return box;
    }

    CDlgLeft1& JobOptions() {
        Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
        return *Frame().JobOptionsPanel();
    }

    // The job divided into pages of the length by the panel's "do".
    void DivideIntoPages(const char* length) {
        CDlgLeft1& options = JobOptions();
        options.findChild<QLineEdit*>("1389")->setText(length);
        options.findChild<QPushButton*>("1723")->click();
        options.WaitForDivision();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return options.PageList()->count() == static_cast<int>(Document().m_arrPages.size()); },
            3000));
        QTest::qWait(100);
    }

    QString Pane(int pane) { return StatusPaneText(Frame().statusBar(), pane); }

    // The mouse over the view at the point, as a move event of the view's own: the screen's pointer
    // may be another test program's on the same display.
    void HoverAt(const QPoint& at) {
        for (const QPoint& each : {at + QPoint(1, 0), at}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(each), View().mapToGlobal(QPointF(each)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&View(), &move);
        }
        QTest::qWait(20);
    }
};

// A double-click on a file of the Files tab asks the save question for the changed job first,
// then opens the file: the title names it, the job is its drawing.
TEST_P(JobEditsInTheWindow, ADoubleClickInTheFilesTabOpensTheFileAfterTheSaveQuestion) {
    const fs::path folder = ruviri::test::ProgramFolder() / "Machined Files";
    fs::create_directories(folder);
    fs::copy_file(kDrawing, folder / "other.dxf", fs::copy_options::overwrite_existing);
    Start(GetParam(), {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(WaitForTheDrawing());
    QTest::qWait(200);
    const int curves = static_cast<int>(Document().m_arrCurves.GetSize());
    ASSERT_TRUE(Document().IsModified());
    CDlgLeftInfoPannel* pane = Frame().LeftInfoPanel();
    pane->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kFileTreeTab);
    CDlgLeft2* files = pane->FileTreePanel();
    files->RefreshTree();
    CTreeCtrlEx* tree = files->Tree();
    QTreeWidgetItem* item = FileItem(*tree, "other.dxf");
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    QTest::qWait(50);
    const QPoint at = tree->visualItemRect(item).center();

    // Cancel at the question: the job stays as it was.
    ClearMessages();
    Answer([](const std::string&) { return IDCANCEL; });
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(300);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(QString::fromStdString(Messages()[0]), Text(kTextSaveChanges).replace("%s", "ezdxf-r2000.dxf"));
    EXPECT_EQ(static_cast<int>(Document().m_arrCurves.GetSize()), curves);
    EXPECT_EQ(Frame().windowTitle(), "ezdxf-r2000.dxf * - " + Text(1));

    // No: the file opens in its place.
    ClearMessages();
    Answer([](const std::string&) { return IDNO; });
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame().windowTitle().startsWith("other.dxf"); }, 15000))
        << Frame().windowTitle().toStdString();
    ASSERT_TRUE(WaitForTheDrawing());
    QTest::qWait(300);
    EXPECT_EQ(static_cast<int>(Document().m_arrCurves.GetSize()), curves);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(QString::fromStdString(Messages()[0]), Text(kTextSaveChanges).replace("%s", "ezdxf-r2000.dxf"));
    Shot(Tag("files_double_click"));
}

// Discretise turns the selected curves into curves of one side each: select all takes them, the
// history before stays, and Ctrl+Z brings the curves back.
TEST_P(JobEditsInTheWindow, DiscretiseMakesCurvesOfTheJobThatCtrlZTakesBack) {
    Start(GetParam());
    Document().AddRectangleShape(150, 150, 200, 100);
    Document().AddRectangleShape(450, 150, 50, 50);
    Document().OnFitAll();
    QTest::qWait(200);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_F1);
    const int undo = Document().m_UndoStack.GetUndoCount();
    ASSERT_GE(undo, 1);
    Document().OnCmdMsg(32914);
    QTest::qWait(200);
    EXPECT_EQ(LiveCurves(), 8) << "four sides of each rectangle";
    EXPECT_EQ(Document().m_arrLines.GetSize(), 0);
    EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), undo + 1);
    for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
        if (Document().m_arrCurves[i]->m_bUsed == 0) {
            EXPECT_EQ(Document().m_arrCurves[i]->m_nLayer, 0) << "the sides keep head 1";
        }
    }
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Document().m_arrSelKind.GetSize(), 8) << "select all takes the sides";
    Shot(Tag("discretised"));
    ASSERT_TRUE(PressUntil(Qt::Key_Z, Qt::ControlModifier, [&] { return LiveCurves() == 2; }));
    EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), undo);
    Shot(Tag("discretise_undone"));
}

// A job of a large ellipse and a small one, divided into three pages: select all takes every page,
// Mirror y flips the whole drawing about its own box (the small ellipse moves to the other end,
// the large one stays whole), the size shown is the job's, and the job is one page again.
TEST_P(JobEditsInTheWindow, MirrorOfAThreePageJobMirrorsTheWholeSelection) {
    Start(GetParam());
    Document().AddEllipseShape(400, 300, 300, 150);
    Document().AddEllipseShape(70, 300, 30, 20);
    Document().OnFitAll();
    QTest::qWait(200);
    const CBox3D before = LiveBox();
    DivideIntoPages("250");
    ASSERT_EQ(Document().m_arrPages.size(), 3u);
    Shot(Tag("three_pages"));
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Document().m_arrSelKind.GetSize(), LiveCurves()) << "every page is selected";
    const QString size = Pane(2);
    EXPECT_TRUE(size.contains("X:660.00")) << size.toStdString();
    TriggerItem(33238);  // Mirror "y": x := 2 cx - x
    QTest::qWait(300);
    const CBox3D after = LiveBox();
    EXPECT_NEAR(after.m_dMinX, before.m_dMinX, 1e-6);
    EXPECT_NEAR(after.m_dMaxX, before.m_dMaxX, 1e-6);
    // The small ellipse, at the left end before, lies at the right end now.
    bool smallAtTheRight = false;
    for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = Document().m_arrCurves[i];
        const CBox3D box = curve->GetBoundingRect(true);
        if (curve->m_bUsed == 0 && box.m_dMaxX - box.m_dMinX < 70.0 && box.m_dMaxY - box.m_dMinY < 50.0)
            smallAtTheRight = std::fabs(box.m_dMaxX - before.m_dMaxX) < 1e-6;
    }
    EXPECT_TRUE(smallAtTheRight);
    EXPECT_EQ(Document().m_arrPages.size(), 1u) << "the division no longer fits: one page again";
    EXPECT_EQ(Pane(1), Text(8607));
    Shot(Tag("three_pages_mirrored"));
    // Ctrl+Z mirrors it back.
    ASSERT_TRUE(PressUntil(Qt::Key_Z, Qt::ControlModifier, [&] {
        for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
            const CBox3D box = Document().m_arrCurves[i]->GetBoundingRect(true);
            if (Document().m_arrCurves[i]->m_bUsed == 0 && box.m_dMaxX - box.m_dMinX < 70.0)
                return std::fabs(box.m_dMinX - before.m_dMinX) < 1e-6;
        }
        return false;
    }));
}

// Move to origin: the point of the curves under the cursor goes to the table origin with the
// click, and Ctrl+Z brings the curves back; a click where no point of them lies moves nothing and
// says so; a move that leaves the table says so on one line of the status bar.
TEST_P(JobEditsInTheWindow, MoveToOriginTakesThePointUnderTheCursorAndCtrlZUndoesIt) {
    Start(GetParam());
    Document().AddRectangleShape(600, 500, 100, 50);
    Document().OnFitAll();
    QTest::qWait(200);
    Press(Qt::Key_A, Qt::ControlModifier);
    const CBox3D before = LiveBox();
    auto screen = [&](double x, double y) {
        double sx = 0, sy = 0;
        View().WorldToScreen(x, y, 0, &sx, &sy);
        return QPoint(static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)));
    };
    const int statusHeight = Frame().statusBar()->height();

    // A click away from the curves: nothing moves.
    Document().OnCmdMsg(33299);
    ASSERT_EQ(g_iEditMode, 7);
    const QPoint away = screen(before.m_dMinX - 60, before.m_dMinY - 60);
    HoverAt(away);
    QTest::mouseClick(&View(), Qt::LeftButton, {}, away);
    QTest::qWait(100);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_NEAR(LiveBox().m_dMinX, before.m_dMinX, 1e-9);
    EXPECT_EQ(Pane(1), Text(8605));

    // A click on the lower-left corner: it lies on the origin then.
    Document().OnCmdMsg(33299);
    const QPoint corner = screen(before.m_dMinX, before.m_dMinY);
    HoverAt(corner);
    QTest::mouseClick(&View(), Qt::LeftButton, {}, corner);
    QTest::qWait(200);
    const MachineParameters& para = ruviri::InitMachineCard().m_Para;
    const CBox3D moved = LiveBox();
    EXPECT_NEAR(moved.m_dMinX, para.m_dTableOriginX, 1e-6);
    EXPECT_NEAR(moved.m_dMinY, para.m_dTableOriginY, 1e-6);
    Shot(Tag("moved_to_origin"));
    ASSERT_TRUE(PressUntil(Qt::Key_Z, Qt::ControlModifier,
                           [&] { return std::fabs(LiveBox().m_dMinX - before.m_dMinX) < 1e-6; }));
    EXPECT_NEAR(LiveBox().m_dMinY, before.m_dMinY, 1e-6);
    Shot(Tag("move_to_origin_undone"));

    // The upper-right corner to the origin puts the curves partly below and left of the table:
    // one line says so, and the status bar keeps its height.
    Document().OnCmdMsg(33299);
    const QPoint far = screen(before.m_dMaxX, before.m_dMaxY);
    HoverAt(far);
    QTest::mouseClick(&View(), Qt::LeftButton, {}, far);
    QTest::qWait(200);
    EXPECT_LT(LiveBox().m_dMinX, 0.0);
    EXPECT_EQ(Pane(1), Text(8606));
    EXPECT_FALSE(Pane(1).contains('\n'));
    EXPECT_EQ(Frame().statusBar()->height(), statusHeight);
    Shot(Tag("moved_off_the_table"));
}

// File > New after a job of three pages: no page list, no selection size and no cut time of the
// job before stay on screen; the page list leaves the check boxes of its group free for clicks.
TEST_P(JobEditsInTheWindow, FileNewLeavesNothingOfTheJobBeforeOnScreen) {
    Start(GetParam());
    Document().AddEllipseShape(400, 300, 300, 150);
    Document().OnFitAll();
    QTest::qWait(200);
    DivideIntoPages("250");
    ASSERT_EQ(Document().m_arrPages.size(), 3u);
    CDlgLeft1& options = JobOptions();
    // The page list covers none of the check boxes of its group: a click reaches each box.
    for (int id : {1975, 1974, 1976, 1978, 1979, 1980, 1968}) {
        auto* box = options.findChild<QCheckBox*>(QString::number(id));
        ASSERT_NE(box, nullptr) << id;
        if (!box->isVisible())
            continue;
        EXPECT_FALSE(options.PageList()->geometry().intersects(box->geometry())) << id;
        const bool was = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_NE(box->isChecked(), was) << id;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_FALSE(Pane(2).isEmpty());
    // The view starts its monitor once a process (a flag of the process): a window of an
    // earlier test in this program has taken that start.
    if (!View().JobMonitorTimer().isActive())
        View().JobMonitorTimer().start();
    ruviri::InitMachineCard().m_bJobDone = 1;
    ruviri::InitMachineCard().m_dJobStartTime = 1000;
    ruviri::InitMachineCard().m_dJobEndTime = 1000 + 3725;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane(3).contains("1H 2M 5S"); }, 3000))
        << "[" << Pane(3).toStdString() << "]";
    Shot(Tag("pages_before_new"));

    Answer([](const std::string&) { return IDNO; });
    TriggerItem(57600);
    QTest::qWait(200);
    EXPECT_EQ(Document().m_arrCurves.GetSize(), 0);
    EXPECT_EQ(options.PageList()->count(), 0);
    EXPECT_FALSE(options.PageList()->isVisible());
    EXPECT_EQ(Pane(2), Text(8603));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pane(3).contains("0H 0M 0S"); }, 3000)) << Pane(3).toStdString();
    Shot(Tag("after_new"));
}

// Unit > inch shows the lengths of the job options in inches (20 mm as 0.7874), and mm again
// brings 20 back; tab 3 with the G-code queue off has a page that says so.
TEST_P(JobEditsInTheWindow, InchShowsThePageLengthInInchesAndTheGCodeTabHasItsOwnPage) {
    ruviri::InitMachineCard().m_Para.m_dPageLength = 20.0;
    ruviri::InitMachineCard().m_Para.m_bChcekUseGcodeDlg = 0;
    Start(GetParam());
    CDlgLeft1& options = JobOptions();
    auto* length = options.findChild<QLineEdit*>("1389");
    EXPECT_EQ(length->text(), "20");
    View().OnCommand(33297);
    QTest::qWait(100);
    EXPECT_EQ(length->text(), "0.7874");
    EXPECT_EQ(options.GetDlgItemText(1871), "inch");
    Shot(Tag("page_length_inch"));
    View().OnCommand(33296);
    QTest::qWait(100);
    EXPECT_NEAR(length->text().toDouble(), 20.0, 0.003);
    EXPECT_EQ(options.GetDlgItemText(1871), "mm");

    Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kGCodeTab);
    auto* off = Frame().LeftInfoPanel()->findChild<QLabel*>("gcodeQueueOff");
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(off->text(), Text(8600));
    Shot(Tag("gcode_tab_off"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, JobEditsInTheWindow, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "English" : "Chinese";
                         });

}  // namespace
