// The document's window commands in the real main window: Shift+N hands the drawing's parts to the
// nesting client view and hides them (a save keeps them), Alt+N shows the strip again, Ctrl+P opens
// the machine's infill parameters, and the size-mark teeth tool window stands at the view's right
// edge from half its height down.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/document/DocCommands.h"
#include "base/CommandNumbers.h"
#include "base/LangFormat.h"
#include "base/Log.h"
#include "dialogs/DialogProjector.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/nest/DlgNestClientView.h"
#include "dialogs/toolpath/DlgInfillPathParameter.h"
#include "io/import/DrawingImport.h"
#include "io/import/ImportGroupChooser.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

// A closed polygon of n sides round (cx, cy), counter-clockwise, ready to draw.
CCompoundCurve* Disc(double cx, double cy, double radius) {
    auto* curve = new CCompoundCurve;
    constexpr int kSides = 48;
    for (int i = 0; i <= kSides; ++i) {
        const double angle = 2.0 * M_PI * (i % kSides) / kSides;
        curve->m_aVertices.Add(new CDot(cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0));
    }
    curve->TestClosed();
    curve->GetBoundingRect(true);
    curve->m_bCCW = 1;
    curve->BuildAreaPath();
    curve->UpdateDirectionMarks();
    curve->BuildDrawBuffers();
    curve->m_nLayer = 0;
    curve->m_bReady = 1;
    return curve;
}

class WindowCommandsInTheWindow : public MainWindow {
protected:
    CMainFrame& Start() {
        CMainFrame& frame = ShowFrame();
        ruviri::InitApplicationProcess(*qApp);
        SetImportGroupChooser({});
        SetImportFilterChooser({});
        frame.SetDocumentCommandHandler([this](unsigned id) { return m_document->OnCmdMsg(id) != FALSE; });
        return frame;
    }

    // A key of the window's accelerators, pressed again (once the window is active) until what
    // it does has happened: test programs beside this one can take the focus.
    bool PressUntil(Qt::Key key, Qt::KeyboardModifiers modifiers, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!m_frame->isActiveWindow()) {
                m_frame->activateWindow();
                (void)QTest::qWaitForWindowActive(m_frame.get());
            }
            QTest::keyClick(m_frame->windowHandle(), key, modifiers);
            if (QTest::qWaitFor(done, 2000))
                return true;
        }
        return false;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        m_frame->activateWindow();
        (void)QTest::qWaitForWindowActive(m_frame.get());
        QTest::keyClick(m_frame->windowHandle(), key, modifiers);
        QTest::qWait(200);
    }

    static std::string LogText() {
        return fs::exists(ruviri::LogFilePath()) ? ruviri::test::ReadFileBytes(ruviri::LogFilePath())
                                                 : std::string();
    }
};

TEST_F(WindowCommandsInTheWindow, ShiftNHidesThePartsAndAltNShowsTheSameStripAgain) {
    CMainFrame& frame = Start();
    // Alt+N before any Shift+N does nothing.
    Press(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(m_document->m_pNestClientView, nullptr);

    // A plate with two holes, and a separate disc.
    m_document->AppendCurve(SquareCurve(0, 0, 200, 0));
    m_document->AppendCurve(SquareCurve(20, 20, 40, 0));
    m_document->AppendCurve(SquareCurve(100, 20, 40, 0));
    m_document->AppendCurve(Disc(350, 100, 50));
    m_document->BuildDocContourTree(false, true, false);
    m_document->RebuildPages();
    ASSERT_EQ(m_document->m_arrCurves[1]->m_pParent, m_document->m_arrCurves[0]);
    const std::string logBefore = LogText();

    ASSERT_TRUE(PressUntil(Qt::Key_N, Qt::ShiftModifier,
                           [this] { return m_document->m_pNestClientView != nullptr; }));
    auto* view = qobject_cast<CDlgNestClientView*>(m_document->m_pNestClientView);
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->GetTileCount(), 2);
    for (INT_PTR i = 0; i < 4; ++i) {
        EXPECT_EQ(m_document->m_arrCurves[i]->m_bHidden, 1) << i;
        EXPECT_EQ(m_document->m_arrCurves[i]->m_bUsed, 0) << "curve " << i << " is not deleted";
    }
    SaveScreenshot(view->grab().toImage(), "window_commands_nest_client_strip");
    SaveScreenshot(frame.grab().toImage(), "window_commands_nest_client_frame");

    // Saved then and read again, the job gives back all four curves.
    const fs::path job = ruviri::test::ProgramFolder() / "client-view-job.krv";
    ASSERT_TRUE(m_document->WriteCuttingCurves(CString(job.string().c_str()), true));
    {
        CRuviRIDoc reread;
        ASSERT_TRUE(reread.LoadCuttingCurves(CString(job.string().c_str()), nullptr));
        int live = 0;
        for (INT_PTR i = 0; i < reread.m_arrCurves.GetSize(); ++i) {
            live += reread.m_arrCurves[i]->m_bUsed == 0 && reread.m_arrCurves[i]->m_bHidden == 0 ? 1 : 0;
        }
        EXPECT_EQ(live, 4);
    }

    // A second Shift+N: the same window, with nothing left to show.
    frame.OnCommand(33310);
    QApplication::processEvents();
    EXPECT_EQ(m_document->m_pNestClientView, view);
    EXPECT_EQ(view->GetTileCount(), 0);

    // Alt+N after the strip was hidden shows the same window again.
    view->hide();
    ASSERT_TRUE(PressUntil(Qt::Key_N, Qt::AltModifier, [view] { return view->isVisible(); }));
    EXPECT_EQ(m_document->m_pNestClientView, view);

    // The windows of these commands are in the program: none says it is missing.
    const std::string missing = ruviri::FormatLangText(9140, 33310).GetString();
    const std::string stem = missing.substr(0, missing.find("33310"));
    EXPECT_EQ(LogText().find(stem, logBefore.size()), std::string::npos);
}

TEST_F(WindowCommandsInTheWindow, CtrlPOpensTheMachinesInfillParameters) {
    Start();
    int opened = 0;
    QTimer closer;
    closer.setInterval(30);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (auto* dialog = qobject_cast<CDlgInfillPathParameter*>(QApplication::activeModalWidget())) {
            ++opened;
            dialog->reject();
        }
    });
    closer.start();
    ASSERT_TRUE(PressUntil(Qt::Key_P, Qt::ControlModifier, [&opened] { return opened > 0; }));
    closer.stop();
    EXPECT_EQ(opened, 1);
}

// Parameter > dual beam of a dual-beam machine opens on the window's card: the beam ticked there
// is the one the document's card then has.
TEST_F(WindowCommandsInTheWindow, TheDualBeamItemOpensOnTheWindowsCard) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    // The window reads the parameter file as it opens the card.
    card.m_Para.m_iMachineType = 3;
    card.SaveParameters();
    Start();
    ASSERT_EQ(m_document->GetCard(), &card);
    card.m_Para.m_iUsingCutter[0] = 0;
    card.m_Para.m_iUsingCutter[1] = 3;
    QAction* item = nullptr;
    for (QAction* action : m_frame->MainMenu()->findChildren<QAction*>())
        if (action->data().toUInt() == ID_DUAL_BEAM && action->menu() == nullptr)
            item = action;
    ASSERT_NE(item, nullptr);
    QMetaObject::invokeMethod(item->parent(), "aboutToShow");
    ASSERT_TRUE(item->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        QDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; },
            5000));
        EXPECT_STREQ(dialog->metaObject()->className(), "CDlgDualbeamParameter");
        auto* first = dialog->findChild<QAbstractButton*>(QString::number(1183));
        ASSERT_NE(first, nullptr);
        first->setChecked(true);
        QTest::qWait(50);
        SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                       "dual_beam_on_the_windows_card");
        shown = true;
        auto* ok = dialog->findChild<QAbstractButton*>(QString::number(IDOK));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_TRUE(shown);
    EXPECT_EQ(card.m_Para.m_iUsingCutter[0], 1);
    EXPECT_EQ(card.m_Para.m_iUsingCutter[1], 3);
}

// Parameter > projector, Parameter > infill parameters and the view menu's seal part check work on
// the document's card: on the program's card each is enabled and opens its window; for a document
// without a card each is greyed.
TEST_F(WindowCommandsInTheWindow, TheCardItemsOpenOnTheProgramsCardAndAreGreyedWithoutOne) {
    CMainFrame& frame = Start();
    CCompoundCurve* part = SquareCurve(50, 50, 100, 0);
    part->m_bSealPart = 1;
    part->m_iSealPartNo = 1;
    part->SealPartPara().m_name = "RING";
    m_document->AppendCurve(part);
    part->m_bSelected = 1;
    part->m_bCurveSelected = 1;
    m_document->m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
    m_document->m_arrSelIndex.Add(0);
    ASSERT_EQ(m_document->GetCard(), g_pMotionCard);
    const auto item = [](QMenu& menu, unsigned id) -> QAction* {
        for (QAction* action : menu.findChildren<QAction*>())
            if (action->data().toUInt() == id && action->menu() == nullptr)
                return action;
        return nullptr;
    };
    struct Case {
        const char* shot;
        QMenu* menu;
        unsigned id;
        const char* modal;  // the class of the modal window it opens; null: the projector dialog
    };
    const Case cases[] = {
        {"projector", frame.MainMenu(), ID_PROJECTOR, nullptr},
        {"infill_parameters", frame.MainMenu(), ID_INFILL_PARAMETERS, "CDlgInfillPathParameter"},
        {"seal_part_check", &View().m_menuPopup, ID_CHECK_SEAL_PART, "CDialogSealPart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        QAction* action = item(*c.menu, c.id);
        ASSERT_NE(action, nullptr);
        QMetaObject::invokeMethod(action->parent(), "aboutToShow");
        ASSERT_TRUE(action->isEnabled());
        std::string opened;
        const std::string shot = std::string("card_item_opens_") + c.shot;
        if (c.modal != nullptr)
            QTimer::singleShot(0, [&opened, &shot] {
                QDialog* dialog = nullptr;
                if (!QTest::qWaitFor(
                        [&] {
                            return (dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) !=
                                   nullptr;
                        },
                        5000))
                    return;
                opened = dialog->metaObject()->className();
                QTest::qWait(50);
                SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), shot);
                dialog->reject();
            });
        action->trigger();
        if (c.modal != nullptr) {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
            EXPECT_EQ(opened, c.modal);
        } else {
            ASSERT_NE(frame.m_pDlgProjector, nullptr);
            EXPECT_TRUE(frame.m_pDlgProjector->isVisible());
            EXPECT_EQ(&frame.m_pDlgProjector->Card(), m_document->GetCard());
            QTest::qWait(50);
            SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), shot);
            delete frame.m_pDlgProjector;
            frame.m_pDlgProjector = nullptr;
        }
    }

    CNewMotionCard* const card = m_document->GetCard();
    m_document->SetCard(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        QAction* action = item(*c.menu, c.id);
        QMetaObject::invokeMethod(action->parent(), "aboutToShow");
        EXPECT_FALSE(action->isEnabled()) << "greyed without a card";
    }
    m_document->SetCard(card);
}

TEST_F(WindowCommandsInTheWindow, TheSizeMarkTeethToolStandsAtTheViewsRightEdge) {
    CMainFrame& frame = Start();
    // The tool window comes with its own dialog library; a stand-in of fixed size shows where the
    // document places it.
    QWidget* created = nullptr;
    int creations = 0;
    ruviri::SetCodeTeethToolWindow([&](QObject* window, CRuviRIDoc&, int right, int top) -> QObject* {
        auto* tool = qobject_cast<QWidget*>(window);
        if (tool == nullptr) {
            tool = new QWidget(nullptr, Qt::Tool);
            tool->resize(240, 180);
            created = tool;
            ++creations;
        }
        tool->move(right - tool->width(), top);
        tool->show();
        return tool;
    });
    m_document->AppendCurve(SquareCurve(0, 0, 100, 0));
    m_document->RebuildPages();
    m_document->m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
    m_document->m_arrSelIndex.Add(0);
    bool enabled = false;
    ASSERT_TRUE(m_document->QueryCommand(33307, enabled));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(frame.OnCommand(33307));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(View().GetInteractionState(), kEditStateCodeTeeth);
    EXPECT_EQ(m_document->m_pCodeTeethCurve, m_document->m_arrCurves[0]);
    const QPoint viewTopRight = View().mapToGlobal(QPoint(View().GetClientSize().cx, 0));
    EXPECT_EQ(created->pos().x() + created->width(), viewTopRight.x());
    EXPECT_EQ(created->pos().y(), viewTopRight.y() + View().GetClientSize().cy / 2);
    EXPECT_EQ(created->size(), QSize(240, 180));
    // Once the state is left, a second press moves the same window.
    View().SetInteractionState(kEditStateNone);
    ASSERT_TRUE(frame.OnCommand(33307));
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(m_document->m_pCodeTeethTool, created);
    SaveScreenshot(frame.grab().toImage(), "window_commands_code_teeth_frame");
    SaveScreenshot(created->grab().toImage(), "window_commands_code_teeth_tool");
    ruviri::SetCodeTeethToolWindow({});
}

}  // namespace
