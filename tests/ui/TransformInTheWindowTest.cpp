// The transform dialogs, the mirror and the snapshot restore as the operator reaches them in the
// program's main window: the curve menu's edit > move with its preview, OK and Ctrl+Z, the
// Graphic menu's mirror, and File > Restore after a cut start's snapshot. Each step leaves a
// screenshot.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "app/document/DocCommands.h"
#include "app/document/TransformDialogs.h"
#include "app/operator/Prompt.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "dialogs/DlgTransfer.h"
#include "dialogs/FileOptMsgbox.h"
#include "tests/ui/OperatorRoadSupport.h"

namespace {

using road_test::MainWindowShellFixture;

QAction* FindAction(QMenu& menu, unsigned command) {
    for (QAction* action : menu.findChildren<QAction*>())
        if (action->data().toUInt() == command && action->menu() == nullptr)
            return action;
    return nullptr;
}

class TransformInTheWindow : public MainWindowShellFixture {
protected:
    // The dialogs as the program installs them at start-up.
    void SetUp() override {
        MainWindowShellFixture::SetUp();
        m_previousRunner = SetTransformDialogRunner({});
        ruviri::InstallTransformDialogs();
    }
    void TearDown() override {
        SetTransformDialogRunner(m_previousRunner);
        MainWindowShellFixture::TearDown();
    }
    TransformDialogRunner m_previousRunner;

    CBox3D Box(int index) { return Document().m_arrCurves[index]->GetBoundingRect(true); }

    // Triggers the menu item as a click does, after the menu brought its states up to date; the
    // steps drive the modal dialog it opens and must close it.
    void TriggerWithDialog(QMenu& menu, unsigned command, const std::function<void(QDialog&)>& steps) {
        QAction* action = FindAction(menu, command);
        ASSERT_NE(action, nullptr) << command;
        for (QObject* parent = action->parent(); parent != nullptr; parent = parent->parent())
            if (auto* popup = qobject_cast<QMenu*>(parent))
                QMetaObject::invokeMethod(popup, "aboutToShow");
        ASSERT_TRUE(action->isEnabled()) << command;
        // The command may reach the document through the event loop: the dialog is looked for
        // until it shows.
        bool reached = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || reached)
                return;
            reached = true;
            poll.stop();
            steps(*dialog);
        });
        poll.start();
        action->trigger();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return reached && QApplication::activeModalWidget() == nullptr; }, 5000));
    }
};

TEST_F(TransformInTheWindow, MoveWithPreviewOkAndUndo) {
    Start(1);
    Document().AddRectangleShape(100, 100, 200, 100);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Document().m_arrSelKind.IsEmpty(); }, 3000));
    Press(Qt::Key_F, Qt::ControlModifier);
    const CBox3D before = Box(0);
    TriggerWithDialog(View().m_menuPopup, 33271, [&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("1384");
        edit->setText("30");
        emit edit->editingFinished();
        dialog.findChild<QCheckBox*>("1949")->click();
        QTest::qWait(100);
        ScreenShot("transform-move-preview");
        EXPECT_EQ(g_bShowPreview, 1);
        EXPECT_DOUBLE_EQ(Document().m_arrTransformPreview[0]->GetBoundingRect(true).m_dMinX,
                         before.m_dMinX + 30);
        dialog.findChild<QPushButton*>("1")->click();
    });
    EXPECT_DOUBLE_EQ(Box(0).m_dMinX, before.m_dMinX + 30);
    EXPECT_EQ(Document().m_arrCurves.GetSize(), 1);
    Shot("transform-move-ok");
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Box(0).m_dMinX == before.m_dMinX; }, 3000));
    Shot("transform-move-undone");
}

TEST_F(TransformInTheWindow, MirrorFromTheGraphicMenu) {
    Start(1);
    Document().AddRectangleShape(100, 100, 200, 100);
    Document().AddRectangleShape(100, 300, 50, 50);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrSelKind.GetSize() == 2; }, 3000));
    const double firstY = Box(0).m_dMinY;
    QAction* mirror = FindAction(*Frame().MainMenu(), 33237);
    ASSERT_NE(mirror, nullptr);
    QMetaObject::invokeMethod(mirror->parent(), "aboutToShow");
    ASSERT_TRUE(mirror->isEnabled());
    mirror->trigger();
    EXPECT_NE(Box(0).m_dMinY, firstY);
    Shot("transform-mirror-x");
}

// The curve menu's align > top on the machine parameters as the operator set them on the
// program's card: the origin corner turns the drawing, so "top" is another edge of the table.
TEST_F(TransformInTheWindow, AlignTopFollowsTheOriginCornerSetOnTheProgramsCard) {
    Start(1);
    CNewMotionCard& card = ruviri::InitMachineCard();
    ASSERT_EQ(Document().GetCard(), &card);
    Document().AddRectangleShape(100, 100, 200, 100);
    Document().AddRectangleShape(400, 300, 50, 50);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrSelKind.GetSize() == 2; }, 3000));
    const CBox3D reference = Box(0);
    const CBox3D before = Box(1);
    struct Case {
        int corner;
        double maxX, maxY;  // of the second square after the command
        const char* shot;
    };
    const Case cases[] = {
        {0, before.m_dMaxX, reference.m_dMaxY, "align-top-origin-corner-0"},
        // Turned a quarter: the edge shown on top is the table's right edge.
        {1, reference.m_dMaxX, before.m_dMaxY, "align-top-origin-corner-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        card.m_Para.m_bOriginPosition = c.corner;
        QAction* align = FindAction(View().m_menuPopup, ID_ALIGN_TOP);
        ASSERT_NE(align, nullptr);
        for (QObject* parent = align->parent(); parent != nullptr; parent = parent->parent())
            if (auto* popup = qobject_cast<QMenu*>(parent))
                QMetaObject::invokeMethod(popup, "aboutToShow");
        ASSERT_TRUE(align->isEnabled());
        align->trigger();
        EXPECT_DOUBLE_EQ(Box(1).m_dMaxX, c.maxX);
        EXPECT_DOUBLE_EQ(Box(1).m_dMaxY, c.maxY);
        EXPECT_DOUBLE_EQ(Box(0).m_dMaxY, reference.m_dMaxY) << "the reference stays";
        Shot(c.shot);
        Press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Box(1).m_dMaxX == before.m_dMaxX && Box(1).m_dMaxY == before.m_dMaxY; }, 3000));
    }
}

TEST_F(TransformInTheWindow, RestoreBringsBackTheJobOfTheCutStart) {
    Start(1);
    Document().AddRectangleShape(100, 100, 200, 100);
    Document().WriteJobSnapshot();
    Document().DeleteContents();
    QAction* restore = FindAction(*Frame().MainMenu(), 33258);
    ASSERT_NE(restore, nullptr);
    QMetaObject::invokeMethod(restore->parent(), "aboutToShow");
    ASSERT_TRUE(restore->isEnabled());
    restore->trigger();
    ASSERT_EQ(Document().m_arrCurves.GetSize(), 1);
    EXPECT_DOUBLE_EQ(Box(0).GetWidth(), 200.0);
    Shot("transform-restore");
}

TEST_F(TransformInTheWindow, StitchFromTheCurveMenuJoinsTheOpenLinesWithinItsTolerance) {
    Start(1);
    // Three open lines whose ends lie 0.2 and 0.1 mm apart, the last drawn backwards, and one line
    // 5 mm away from them, which the tolerance leaves alone.
    Document().AddLineShape(100, 100, 10, 0);
    Document().AddLineShape(110.2, 100, 9.8, 0);
    Document().AddLineShape(130, 100, 9.9, 180);
    Document().AddLineShape(135, 100, 10, 0);
    ASSERT_EQ(Document().m_arrCurves.GetSize(), 4);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrSelKind.GetSize() == 4; }, 3000));
    Press(Qt::Key_F, Qt::ControlModifier);
    Shot("stitch-before");
    // The prompt window as the program installs it at start-up.
    const PromptHandler previousPrompt = SetPromptHandler({});
    ruviri::InstallFileOptPrompt();
    QString prompt;
    TriggerWithDialog(View().m_menuPopup, 33132, [&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        for (QLabel* label : dialog.findChildren<QLabel*>())
            prompt += label->text();
        edit->setText("0.5");
        QTest::qWait(50);
        ScreenShot("stitch-tolerance");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    SetPromptHandler(previousPrompt);
    EXPECT_EQ(prompt.toStdString(), std::string(GetLangText(701).GetString()));
    ASSERT_EQ(Document().m_arrCurves.GetSize(), 2);
    EXPECT_NEAR(Box(0).m_dMinX, 100.0, 1e-9);
    EXPECT_NEAR(Box(0).m_dMaxX, 130.0, 1e-9);
    EXPECT_NEAR(Box(1).m_dMinX, 135.0, 1e-9);
    // The joined curves are left unselected, and the job is changed.
    EXPECT_TRUE(Document().m_arrSelKind.IsEmpty());
    EXPECT_TRUE(Document().IsModified());
    Shot("stitch-joined");
}

}  // namespace
