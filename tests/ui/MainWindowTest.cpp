// The main window on the simulated machine: its status bar and docks, the main view's table and
// job drawing, the view transform, long work, full screen, texts and data blocks, and bad input.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/RuviRIApp.h"
#include "app/SingleInstance.h"
#include "app/document/DocCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "controls/DlgProgressBar.h"
#include "controls/DlgShowStatus.h"
#include "controls/NumEdit.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "geometry/records/MachinePosition.h"
#include "io/import/DrawingImport.h"
#include "io/import/ImportGroupChooser.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CopyDataTarget.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/measure/HeightMap.h"
#include "dialogs/DialogProjector.h"
#include "dialogs/nest/DlgNestClientView.h"
#include "dialogs/serial/DlgIOSetting.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "dialogs/settings/EngravingMachineControlPannel.h"
#include "dialogs/nest/DlgQuickNest.h"
#include "dialogs/nest/MaterialDlg.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "dialogs/nest/PartViewWnd.h"
#include "platform/gts/SimCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/Application.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeft4.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/DlgLeftControl.h"
#include "ui/MainFrame.h"
#include "view/MarkTarget.h"
#include "view/MotionCardLink.h"
#include "view/RuviRIView.h"
#include "view/StatusPanes.h"

namespace {

// --- Start-up ------------------------------------------------------------------------------------

TEST_F(MainWindow, StartsWithFivePanesAndThreeDocks) {
    CMainFrame& frame = ShowFrame();
    EXPECT_EQ(frame.size(), QSize(1280, 800));
    SaveScreenshot(frame.grab().toImage(), "main_window_start");

    QStatusBar* bar = frame.statusBar();
    EXPECT_EQ(bar->objectName(), "59393");
    // The job monitor writes the job's time into the last pane from its first tick on.
    const QString jobTime = QString::fromUtf8(GetLangText(678).GetString()) + ": 0H 0M 0S";
    const QString texts[4] = {QString::fromUtf8(GetLangText(8601).GetString()), "Ready",
                              QString::fromUtf8(GetLangText(8603).GetString()), jobTime};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bar->findChild<QLabel*>(QString::number(132))->text() == jobTime; }, 2000));
    for (int pane = 0; pane < 4; ++pane) {
        auto* label = bar->findChild<QLabel*>(QString::number(129 + pane));
        ASSERT_NE(label, nullptr) << pane;
        EXPECT_TRUE(label->isVisible()) << pane;
        EXPECT_EQ(label->text(), texts[pane]) << pane;
        const QImage image = label->grab().toImage();
        EXPECT_TRUE(Matches(image.pixelColor(1, 1), QColor(100, 100, 200), 2)) << pane;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    auto* progress = bar->findChild<QProgressBar*>("133");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_EQ(progress->text(), "0%");

    EXPECT_EQ(frame.dockWidgetArea(frame.m_wndTopPane), Qt::TopDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(frame.m_wndInfoPane), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(frame.m_wndToolPane), Qt::LeftDockWidgetArea);
    // Each pane names its panel, also in the menu that brings a closed pane back.
    const std::pair<QDockWidget*, const char*> captions[] = {{frame.m_wndTopPane, "Machine control"},
                                                             {frame.m_wndInfoPane, "Job panels"},
                                                             {frame.m_wndToolPane, "Tools"}};
    for (const auto& [pane, caption] : captions) {
        EXPECT_TRUE(pane->isVisible());
        EXPECT_EQ(pane->windowTitle(), caption);
        EXPECT_EQ(pane->toggleViewAction()->text(), caption);
    }
    const QRect view = View().geometry();
    EXPECT_LE(frame.m_wndTopPane->geometry().bottom(), view.top());
    EXPECT_GE(frame.m_wndInfoPane->geometry().left(), view.right());
    EXPECT_LE(frame.m_wndToolPane->geometry().right(), view.left());
    EXPECT_EQ(frame.windowTitle(), "RuviRI");
}

// The view, the tool-button bar and the job panels work on the card the frame was made with, also
// while the process-wide card points at another one: a command never reaches a card that is not
// the window's.
TEST_F(MainWindow, ThePanelsAndTheViewWorkOnTheCardOfTheirFrame) {
    CMainFrame& frame = ShowFrame();
    CNewMotionCard& card = ruviri::InitMachineCard();
    ASSERT_EQ(frame.Card(), &card);
    ASSERT_EQ(&View().Card(), &card);
    ASSERT_NE(frame.ToolBar(), nullptr);
    ASSERT_NE(frame.GCodePanel(), nullptr);
    auto* customFeedrate = frame.GCodePanel()->findChild<QCheckBox*>("1609");
    ASSERT_NE(customFeedrate, nullptr);

    CNewMotionCard other;
    CNewMotionCard* const programCard = g_pMotionCard;
    g_pMotionCard = &other;
    // Given back also when an assertion below ends the test, so no later test works on a dead card.
    const auto restoreCard = qScopeGuard([programCard] { g_pMotionCard = programCard; });
    struct Case {
        const char* what;
        std::function<void()> act;
        int MachineParameters::*flag;
    };
    const Case cases[] = {
        {"the bar's ruler button", [&] { frame.ToolBar()->Button(1658)->click(); }, &MachineParameters::m_bIsShowRuler},
        {"the bar's cutting sequence button", [&] { frame.ToolBar()->Button(1657)->click(); },
         &MachineParameters::m_bDisplayCuttingSequence},
        {"the G-code panel's own feed rate", [&] {
             customFeedrate->setChecked(false);
             customFeedrate->click();
         },
         &MachineParameters::m_bCheckUseCustomFeedrate},
        {"the view's stop point", [&] { View().OnCommand(ID_SET_STOP_POINT); }, &MachineParameters::m_bSetStopPt},
    };
    for (const Case& c : cases) {
        card.m_Para.*c.flag = 0;
        other.m_Para.*c.flag = 0;
        c.act();
        EXPECT_EQ(card.m_Para.*c.flag, 1) << c.what;
        EXPECT_EQ(other.m_Para.*c.flag, 0) << c.what;
    }
}

// A frame whose view had to make the card: its panels, and the workers they join when they end,
// work on that card, so they end before the view takes it away; so does the projector dialog
// made on it.
TEST_F(MainWindow, ItsPanelsEndBeforeTheCardTheViewMade) {
    CNewMotionCard& programCard = ruviri::InitMachineCard();
    programCard.m_Para.m_iMachineType = 4;
    programCard.m_Para.m_bNoPaperFeed = 0;
    programCard.m_Para.m_bIsGearMachine = 0;
    programCard.SaveParameters();
    g_pMotionCard = nullptr;
    const auto restoreCard = qScopeGuard([&] {
        g_pMotionCard = &programCard;
        ruviri::SetViewMotionCard(&programCard);
    });
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_NE(frame->Card(), &programCard) << "the view made its own card";
    EXPECT_EQ(frame->Card(), &frame->View()->Card());
    frame->resize(1280, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    SaveScreenshot(frame->grab().toImage(), "main_window_own_card");

    bool viewGone = false;
    bool cardWhileTheViewEnded = true;
    CMainFrame* const ending = frame.get();
    QObject::connect(frame->View(), &QObject::destroyed, [&] {
        viewGone = true;
        // A hook that asks the frame for its card now gets none, not the freed one.
        cardWhileTheViewEnded = ending->Card() != nullptr;
    });
    std::vector<std::string> endedAfterTheView;
    const std::pair<const char*, QObject*> panels[] = {
        {"control strip", frame->BottomPanel()},
        {"job panels", frame->LeftInfoPanel()},
        {"job options", frame->JobOptionsPanel()},
        {"G-code panel", frame->GCodePanel()},
        {"tool-button bar", frame->ToolBar()},
        {"small table panel", frame->LeftInfoPanel()->MachinePanel()},
        {"projector dialog", ruviri::ShowProjectorDialog(frame->m_pDlgProjector, *frame->Card())
                                 ? frame->m_pDlgProjector
                                 : nullptr},
    };
    for (const auto& [name, panel] : panels) {
        ASSERT_NE(panel, nullptr) << name;
        QObject::connect(panel, &QObject::destroyed, [&, name = std::string(name)] {
            if (viewGone)
                endedAfterTheView.push_back(name);
        });
    }
    EXPECT_TRUE(frame->close());
    frame.reset();
    EXPECT_TRUE(viewGone);
    EXPECT_FALSE(cardWhileTheViewEnded);
    EXPECT_EQ(endedAfterTheView, std::vector<std::string>{});
    EXPECT_EQ(g_pMotionCard, nullptr) << "the view took its card with it";
}

// The projector dialog of one main window can be on another main window's card (the command
// reaches the first window): when the second window's view ends with the card it made, the
// first window's dialog on that card ends too; a dialog on the first window's own card stays.
TEST_F(MainWindow, AProjectorDialogOnAnotherWindowsCardEndsWithThatCard) {
    CMainFrame& first = ShowFrame();
    CNewMotionCard* const programCard = g_pMotionCard;
    for (const bool onTheSecondsCard : {true, false}) {
        SCOPED_TRACE(onTheSecondsCard ? "on the second window's card" : "on the first window's card");
        g_pMotionCard = nullptr;
        auto second = std::make_unique<CMainFrame>();
        g_pMotionCard = programCard;
        ruviri::SetViewMotionCard(programCard);
        ASSERT_NE(second->Card(), programCard) << "the second view made its own card";
        ASSERT_NE(second->Card(), nullptr);
        second->resize(900, 640);
        second->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));

        CNewMotionCard& card = onTheSecondsCard ? *second->Card() : *first.Card();
        ASSERT_TRUE(ruviri::ShowProjectorDialog(first.m_pDlgProjector, card));
        const QPointer<CDialogProjector> dialog = first.m_pDlgProjector;
        ASSERT_EQ(&dialog->Card(), &card);

        EXPECT_TRUE(second->close());
        second.reset();
        EXPECT_EQ(dialog.isNull(), onTheSecondsCard);
        EXPECT_EQ(first.m_pDlgProjector == nullptr, onTheSecondsCard);
        EXPECT_EQ(g_pMotionCard, programCard);
        // The next projector command makes a dialog on the first window's card again.
        ASSERT_TRUE(ruviri::ShowProjectorDialog(first.m_pDlgProjector, *first.Card()));
        EXPECT_EQ(&first.m_pDlgProjector->Card(), first.Card());
        first.m_pDlgProjector->hide();
    }
    delete first.m_pDlgProjector;
    first.m_pDlgProjector = nullptr;
}

TEST_F(MainWindow, SecondLanguageShowsItsTextsInTheStatusBarAndTitle) {
    ruviri::InitMachineCard().m_Para.m_iLanguage = 2;
    ruviri::InitMachineCard().SaveParameters();
    CMainFrame& frame = ShowFrame();
    SaveScreenshot(frame.grab().toImage(), "main_window_start_language2");
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("RuviRI 切割系统"));
    EXPECT_EQ(StatusPaneText(frame.statusBar(), 1), QString::fromUtf8("就绪"));
    EXPECT_EQ(frame.m_wndInfoPane->windowTitle(), QString::fromUtf8("作业面板"));
    // Qt's own buttons follow the language, both ways.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().remove('&');
    };
    EXPECT_EQ(cancelText(), QString::fromUtf8("取消"));
    View().OnLanguage(1);
    EXPECT_EQ(cancelText(), "Cancel");
    EXPECT_EQ(frame.m_wndInfoPane->windowTitle(), "Job panels");
    View().OnLanguage(2);
    EXPECT_EQ(cancelText(), QString::fromUtf8("取消"));
    View().OnLanguage(1);
    ruviri::LoadLanguageTexts(1);
}

TEST_F(MainWindow, MachineTypeZeroGreysTheHeightMapCommand) {
    CMainFrame& frame = ShowFrame();
    bool found = false;
    for (QAction* action : frame.MainMenu()->findChildren<QAction*>())
        if (action->data().toUInt() == 33080) {
            found = true;
            EXPECT_FALSE(action->isEnabled());
        }
    EXPECT_TRUE(found);
}

TEST_F(MainWindow, BigCameraItemOfTheParameterMenuOpensTheBigCameraWindow) {
    CMainFrame& frame = ShowFrame();
    int opened = 0;
    frame.SetBigCameraOpener([&](CRuviRIDoc* doc, QWidget* mainView, QWidget* parent) {
        ++opened;
        EXPECT_EQ(doc, m_document.get());
        EXPECT_EQ(mainView, frame.View());
        EXPECT_EQ(parent, &frame);
    });
    QAction* item = nullptr;
    for (QAction* action : frame.MainMenu()->findChildren<QAction*>())
        if (action->data().toUInt() == CMainFrame::kBigCameraCommand)
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8(GetLangText(1347).GetString()));
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
}

// The program's windows as its start-up installs them, with the main window's commands going to
// the document. The plotter imports of later tests in this program run without the pen-group
// and filter dialogs.
void WithTheProgramsWindows(CMainFrame& frame, CRuviRIDoc& document) {
    ruviri::InitApplicationProcess(*qApp);
    SetImportGroupChooser({});
    SetImportFilterChooser({});
    frame.SetDocumentCommandHandler([&document](unsigned id) { return document.OnCmdMsg(id) != FALSE; });
}

// A system parameter dialog with no main window above it opens the I/O settings on its own card,
// also while the program's card points at another one.
TEST_F(MainWindow, TheIOSettingsOpenOnTheCardOfAParentlessSystemParameterDialog) {
    CMainFrame& frame = ShowFrame();
    WithTheProgramsWindows(frame, *m_document);
    CNewMotionCard& card = *frame.Card();
    CNewMotionCard other;
    card.m_Para.m_iFanDelayTime = 4321;
    other.m_Para.m_iFanDelayTime = 1234;
    struct ProgramCardPointedAt {
        CNewMotionCard* const before = g_pMotionCard;
        explicit ProgramCardPointedAt(CNewMotionCard& elsewhere) { g_pMotionCard = &elsewhere; }
        ~ProgramCardPointedAt() { g_pMotionCard = before; }
    } pointedElsewhere(other);

    CDlgNewSystemParameter system(nullptr, m_document.get(), &card);
    system.OnInitDialog();
    QStringList fanDelays;
    QTimer::singleShot(0, [&fanDelays] {
        auto* io = qobject_cast<CDlgIOSetting*>(QApplication::activeModalWidget());
        if (io == nullptr) {
            ADD_FAILURE() << "the I/O settings did not open";
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
            return;
        }
        for (const QLineEdit* edit : io->findChildren<QLineEdit*>())
            fanDelays << edit->text();
        io->reject();
    });
    system.OnIOSetting();
    EXPECT_TRUE(fanDelays.contains("4321")) << fanDelays.join(",").toStdString();
    EXPECT_FALSE(fanDelays.contains("1234")) << "opened on the program's card";
}

// The nesting's parameters: one layer of sheets of the size, parts 5 mm apart, neither rotated nor
// crossed, each part the count, one sheet kind.
MachineParameters& NestParameters(double length, double width, int count) {
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_dBinSize_len = length;
    para.m_dBinSize_width = width;
    para.m_iPartTotalSz = count;
    para.m_iMatTotalSz = 1;
    para.m_iNestLayers = 1;
    para.m_dNestGap = 5;
    para.m_bAllowRotation = 0;
    para.m_bEnableCross = 0;
    para.m_bTotalSz_Max = 0;
    return para;
}

// With two main windows, each on a card of its own, the machine view opened over the second one
// covers the second's main view and works on the second's card, not on the first window's.
TEST_F(MainWindow, TheMachineViewOpensOverItsOwnMainWindowOnItsCard) {
    CMainFrame& first = ShowFrame();
    WithTheProgramsWindows(first, *m_document);
    first.move(0, 0);
    CNewMotionCard other;
    other.m_Para = first.Card()->m_Para;
    CNewMotionCard* const programCard = g_pMotionCard;
    g_pMotionCard = &other;
    auto second = std::make_unique<CMainFrame>();
    g_pMotionCard = programCard;
    auto secondDocument = std::make_unique<CRuviRIDoc>();
    secondDocument->AddView(second->View());
    second->resize(900, 640);
    second->move(640, 520);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    ASSERT_EQ(second->Card(), &other);

    // The command opens the machine view over the active window: another program on the display
    // can take the activation, so the command is given again until it opened over the second.
    QWidget* openedOver = nullptr;
    CNewMotionCard* openedOn = nullptr;
    QPoint openedAt;
    for (int attempt = 0; attempt < 5 && openedOver != second.get(); ++attempt) {
        second->activateWindow();
        (void)QTest::qWaitForWindowActive(second.get());
        QTimer::singleShot(0, [&] {
            QWidget* open = QApplication::activeModalWidget();
            if (auto* machine = qobject_cast<CDleShowMachine*>(open)) {
                openedOver = machine->parentWidget();
                openedOn = machine->Card();
                openedAt = machine->geometry().topLeft();
                QTest::qWait(300);
                if (openedOver == second.get())
                    SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                   "machine_view_over_the_second_main_window");
            }
            if (open != nullptr)
                open->close();
        });
        secondDocument->OnMachineView();
    }
    EXPECT_EQ(openedOver, second.get());
    EXPECT_EQ(openedOn, &other);
    EXPECT_EQ(openedAt, second->View()->mapToGlobal(QPoint(0, 0)));

    second.reset();
    secondDocument.reset();
}

// On a machine with the inkjet coder every main window's bottom strip takes the program's one
// coder window, and the strips go on ticking once it has ended before them (the application ends
// it at its quit).
TEST_F(MainWindow, TheBottomStripsShareTheOneCoderWindowAndOutliveIt) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_bUsePrinterFun = 1;
    card.SaveParameters();
    CMainFrame& first = ShowFrame();
    CDlgSerialCtrl* coder = ruviri::CoderWindow();
    ASSERT_NE(coder, nullptr);
    EXPECT_FALSE(coder->isVisible());
    auto second = std::make_unique<CMainFrame>();
    EXPECT_EQ(ruviri::CoderWindow(), coder);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* window) { return qobject_cast<CDlgSerialCtrl*>(window) != nullptr; }),
              1);
    ruviri::DestroyCoderWindow();
    // The strips show the coder's state every half second.
    QTest::qWait(1200);
    EXPECT_TRUE(first.isVisible());
    second.reset();
}

TEST_F(MainWindow, NestCommandOpensOneNestingDialogThatTheLanguageSwitchRelabels) {
    CMainFrame& frame = ShowFrame();
    WithTheProgramsWindows(frame, *m_document);
    m_document->m_arrCurves.Add(SquareCurve(0, 0, 50, 0));
    m_document->m_arrCurves.Add(SquareCurve(100, 0, 30, 0));
    ASSERT_TRUE(frame.OnCommand(33270));
    auto* dialog = qobject_cast<NestDemoDlg*>(m_document->m_pNestDemoDlg);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parent(), nullptr);
    ASSERT_NE(dialog->m_pNestPartList, nullptr);
    EXPECT_EQ(dialog->m_pNestPartList->size(), 2u);
    ASSERT_TRUE(frame.OnCommand(33269));
    EXPECT_EQ(m_document->m_pNestDemoDlg, dialog);
    EXPECT_EQ(dialog->m_pNestPartList->size(), 2u);

    const auto captions = [dialog] {
        std::vector<QString> texts;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            texts.push_back(button->text());
        return texts;
    };
    const std::vector<QString> english = captions();
    ASSERT_TRUE(frame.OnCommand(33208));
    EXPECT_NE(captions(), english);
    ASSERT_TRUE(frame.OnCommand(33207));
    EXPECT_EQ(captions(), english);
}

TEST_F(MainWindow, ShiftNShowsThePartTilesAndEachPlacementInTheViewCountsDown) {
    CMainFrame& frame = ShowFrame();
    WithTheProgramsWindows(frame, *m_document);
    m_document->m_arrCurves.Add(SquareCurve(0, 0, 50, 0));
    m_document->m_arrCurves.Add(SquareCurve(100, 0, 30, 0));
    ASSERT_TRUE(frame.OnCommand(33310));
    auto* view = qobject_cast<CDlgNestClientView*>(m_document->m_pNestClientView);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(view->GetTileCount(), 2);
    EXPECT_EQ(m_document->m_arrCurves[0]->m_bHidden, 1) << "the tiles stand for the curves";
    EXPECT_EQ(m_document->m_arrCurves[0]->m_bUsed, 0) << "hidden, not deleted";
    view->CountEdit(1)->setText("2");
    view->OnDoubleClickAt(view->PartView(1)->geometry().center());
    EXPECT_EQ(g_iEditMode, 5);
    const INT_PTR before = m_document->m_arrCurves.GetSize();
    CentreOn(100, 100, 1.0);
    for (int placement = 0; placement < 2; ++placement) {
        const QPoint at = Screen(100 + 40 * placement, 100).toPoint();
        // The floating copy's lower-left corner follows the mouse, from the first move on.
        View().OnMouseMove(0, CPoint(at.x(), at.y()));
        QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        const CBox3D placed =
            m_document->m_arrCurves[m_document->m_arrCurves.GetSize() - 1]->GetBoundingRect(true);
        EXPECT_NEAR(placed.m_dMinX, 100 + 40 * placement, 2.0) << "placement " << placement;
        EXPECT_NEAR(placed.m_dMinY, 100, 2.0) << "placement " << placement;
    }
    EXPECT_EQ(m_document->m_arrCurves.GetSize(), before + 2) << "two copies placed";
    EXPECT_EQ(view->CountEdit(1)->text(), "0");
    EXPECT_EQ(g_iEditMode, 0) << "placing ended with the last copy";
    ASSERT_TRUE(frame.OnCommand(33310));
    EXPECT_EQ(m_document->m_pNestClientView, view) << "one view per document";
}

TEST_F(MainWindow, PlacingNestedPartsSelectsEachPlacedCopyAndCtrlMiddleClickEndsEarly) {
    CMainFrame& frame = ShowFrame();
    WithTheProgramsWindows(frame, *m_document);
    m_document->m_arrCurves.Add(SquareCurve(0, 0, 30, 0));
    ASSERT_TRUE(frame.OnCommand(33310));
    auto* nest = qobject_cast<CDlgNestClientView*>(m_document->m_pNestClientView);
    ASSERT_NE(nest, nullptr);
    ASSERT_EQ(nest->GetTileCount(), 1);
    CentreOn(150, 100, 1.0);
    const auto place = [this](double x) {
        const QPoint at = Screen(x, 100).toPoint();
        View().OnMouseMove(0, CPoint(at.x(), at.y()));
        QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    };
    // A nest count of 3: three copies, each the selection alone, then the mode ends.
    nest->CountEdit(0)->setText("3");
    nest->OnDoubleClickAt(nest->PartView(0)->geometry().center());
    ASSERT_EQ(g_iEditMode, 5);
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        place(100 + 50 * copy);
        const int last = static_cast<int>(m_document->m_arrCurves.GetSize()) - 1;
        ASSERT_EQ(m_document->m_arrSelIndex.GetSize(), 1) << "the placed copy alone is selected";
        EXPECT_EQ(m_document->m_arrSelIndex[0], last);
        EXPECT_EQ(m_document->m_arrCurves[last]->m_bSelected, 1);
        for (int i = 0; i < last; ++i)
            EXPECT_EQ(m_document->m_arrCurves[i]->m_bSelected, 0) << "curve " << i;
        EXPECT_EQ(nest->CountEdit(0)->text(), QString::number(2 - copy));
        EXPECT_EQ(g_iEditMode, copy < 2 ? 5 : 0);
    }
    SaveScreenshot(frame.grab().toImage(), "nest-client-three-placements");
    // Ctrl with the middle button ends placing before the count is used up.
    nest->CountEdit(0)->setText("5");
    nest->OnDoubleClickAt(nest->PartView(0)->geometry().center());
    ASSERT_EQ(g_iEditMode, 5);
    place(300);
    const INT_PTR placed = m_document->m_arrCurves.GetSize();
    QTest::mouseClick(&View(), Qt::MiddleButton, Qt::ControlModifier, Screen(350, 100).toPoint());
    QApplication::processEvents();
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(g_bShowPreview, 0);
    place(350);
    EXPECT_EQ(m_document->m_arrCurves.GetSize(), placed) << "nothing is placed after the end";
    EXPECT_EQ(nest->CountEdit(0)->text(), "4");
}

TEST_F(MainWindow, NestTaskWindowAddsASheetAndExecuteWritesTheSheetFiles) {
    CMainFrame& frame = ShowFrame();
    WithTheProgramsWindows(frame, *m_document);
    MachineParameters& para = NestParameters(600, 400, 5);
    m_document->m_arrCurves.Add(SquareCurve(0, 0, 100, 0));
    m_document->m_arrCurves.Add(SquareCurve(150, 0, 60, 0));
    m_document->m_arrCurves.Add(SquareCurve(250, 0, 80, 0));
    ASSERT_TRUE(frame.OnCommand(33270));
    auto* dialog = qobject_cast<NestDemoDlg*>(m_document->m_pNestDemoDlg);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->m_pNestPartList->size(), 3u);

    // Add Rect Material opens the sheet dialog on the remembered size; the operator makes it 800 wide.
    dialog->SetMaterialDialogRunner([dialog](const ZavaDivedevuz::MatPtr& mat) {
        MaterialDlg sheet(dialog);
        sheet.SetMat(mat);
        sheet.show();
        EXPECT_EQ(sheet.WidthEdit()->text(), "600.0000");
        sheet.WidthEdit()->setText("800");
        sheet.NameEdit()->setText("Board");
        QApplication::processEvents();
        SaveScreenshot(sheet.grab().toImage(), "nest_sheet_dialog");
        sheet.accept();
        return sheet.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    dialog->findChild<QPushButton*>("1007")->click();
    ASSERT_EQ(dialog->MatListCtrl()->GetItemCount(), 2);
    EXPECT_EQ(dialog->MatListCtrl()->GetItemText(1, 4), "800.000");
    EXPECT_EQ(para.m_dBinSize_len, 800.0) << "the next new sheet starts with it";
    QApplication::processEvents();
    SaveScreenshot(dialog->grab().toImage(), "nest_task_three_parts_two_sheets");
    {
        CDlgQuickNest quick(dialog, para);
        quick.show();
        QApplication::processEvents();
        SaveScreenshot(quick.grab().toImage(), "nest_quick_nesting_dialog");
    }

    // Execute: the first sheet (600 x 400) of the same grade takes every part, 5 copies each.
    const std::filesystem::path results(CRuviRIDoc::GetNestedResultsFolder().GetString());
    dialog->findChild<QPushButton*>("1000")->click();
    EXPECT_FALSE(dialog->isVisible()) << "the run closes the window";
    for (const char* name : {"KRVNest_0-1-5.dxf", "KRVNest_1-1-5.dxf", "KRVNest_2-1-5.dxf", "a.io"})
        EXPECT_TRUE(std::filesystem::exists(results / name)) << name;
    EXPECT_EQ(para.m_dBinSize_len, 800.0) << "the last sheet's size stays in the record";
}

// Execute with every count at 0 is refused with its message and writes nothing; a run of many
// parts, each filling its sheet, works on a worker while its progress window names the part and
// the sheets so far, the main window repaints, and Cancel ends it within a second with the
// drawing as it was.
TEST_F(MainWindow, NestExecuteRefusesACountOfZeroAndCancelStopsALargeRunWithinASecond) {
    CMainFrame& frame = ShowFrame();
    WithTheProgramsWindows(frame, *m_document);
    MachineParameters& para = NestParameters(1000, 600, 0);
    // 120 parts of 5 mm: each fills its sheet with some 6000 copies.
    for (int k = 0; k < 120; ++k)
        m_document->m_arrCurves.Add(SquareCurve(10.0 * (k % 12), 10.0 * (k / 12), 5, 0));
    const CBox3D drawingBefore = CRuviRIDoc::GetCurvesExtents(
        std::vector<CCompoundCurve*>{m_document->m_arrCurves[0], m_document->m_arrCurves[119]});
    const std::filesystem::path results(CRuviRIDoc::GetNestedResultsFolder().GetString());
    std::filesystem::remove_all(results);  // the marker of an earlier run in this program

    ASSERT_TRUE(frame.OnCommand(33270));
    auto* dialog = qobject_cast<NestDemoDlg*>(m_document->m_pNestDemoDlg);
    ASSERT_NE(dialog, nullptr);
    const size_t parts = dialog->m_pNestPartList->size();
    ASSERT_GT(parts, 50u);
    // The application shows its message boxes: the refusal's box is looked at and closed.
    QString refusal;
    QTimer::singleShot(200, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal = box->text();
            SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                           "nest_count_zero_refused");
            box->accept();
        }
    });
    dialog->findChild<QPushButton*>("1000")->click();
    EXPECT_EQ(refusal.toStdString(), GetLangText(NestDemoDlg::kTextNoCount).GetString());
    EXPECT_FALSE(std::filesystem::exists(results / "a.io"));
    EXPECT_TRUE(dialog->isVisible());

    // The same parts at 100000 each.
    para.m_iPartTotalSz = 100000;
    ASSERT_TRUE(frame.OnCommand(33270));
    ASSERT_EQ(dialog->m_pNestPartList->size(), parts);
    m_messages.clear();
    QString shown;
    int framePaints = 0;
    std::chrono::steady_clock::time_point pressedAt;
    bool pressed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        frame.repaint();
        ++framePaints;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<CDlgProgressBar*>(window);
            if (progress == nullptr || !progress->isVisible() || pressed)
                continue;
            const QString text = progress->findChild<QLabel*>("phase")->text();
            // Once a few parts are done, the operator looks and cancels.
            if (!text.contains(" 4 of "))
                continue;
            shown = text;
            SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                           "nest_large_run_progress");
            progress->findChild<QPushButton*>("1489")->click();
            pressedAt = std::chrono::steady_clock::now();
            pressed = true;
        }
    });
    watch.start(20);
    dialog->findChild<QPushButton*>("1000")->click();
    const auto stoppedAfter = std::chrono::steady_clock::now() - pressedAt;
    watch.stop();
    QApplication::processEvents();
    SaveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "nest_large_run_cancelled");
    ASSERT_TRUE(pressed) << "no progress window named the fourth part";
    EXPECT_LT(stoppedAfter, std::chrono::seconds(1));
    EXPECT_GT(framePaints, 3) << "the main window's thread was held";
    // Three parts done, each on its full sheets and its last one.
    EXPECT_TRUE(QRegularExpression(QString("^Nesting part 4 of %1: [1-9][0-9]* sheets so far$").arg(parts))
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_FALSE(std::filesystem::exists(results / "a.io")) << "a cancelled run leaves no marker";
    EXPECT_TRUE(dialog->isVisible()) << "the task window stays open";
    EXPECT_TRUE(dialog->isEnabled());
    const CBox3D drawingAfter = CRuviRIDoc::GetCurvesExtents(
        std::vector<CCompoundCurve*>{m_document->m_arrCurves[0], m_document->m_arrCurves[119]});
    EXPECT_EQ(drawingAfter.m_dMinX, drawingBefore.m_dMinX);
    EXPECT_EQ(drawingAfter.m_dMaxY, drawingBefore.m_dMaxY);
    dialog->hide();
}

TEST_F(MainWindow, CardOpenFailureShowsItsMessageAndEndsWithCodeZero) {
    std::vector<int> exits;
    const auto hook = ruviri::SetProgramExitHook([&exits](int code) { exits.push_back(code); });
    {
        CRuviRIView view;  // the simulated card opens
        EXPECT_TRUE(exits.empty());
        EXPECT_TRUE(m_messages.empty());
    }
    ruviri::gts::SimCard::Current().SetCardPresent(false);
    {
        CRuviRIView view;
        EXPECT_EQ(exits, std::vector<int>{0});
        ASSERT_FALSE(m_messages.empty());
        EXPECT_EQ(m_messages.back(), "控制卡无法打开// Card cannot open");
    }
    ruviri::gts::SimCard::Current().SetCardPresent(true);
    ruviri::SetProgramExitHook(hook);
}

// --- The table and the job -----------------------------------------------------------------------

TEST_F(MainWindow, FittingTheTableShowsOutlineAndOrigins) {
    ShowFrame();
    ASSERT_TRUE(View().OnCommand(33011));
    const QImage image = Grab();
    SaveScreenshot(image, "main_view_table");
    const MachineParameters& para = ruviri::InitMachineCard().m_Para;
    const double X = para.m_dTableSizeX, Y = para.m_dTableSizeY;
    // The table edges: green along each side.
    for (const auto& [ax, ay, bx, by] :
         std::vector<std::array<double, 4>>{{0, 0, X, 0}, {X, 0, X, Y}, {X, Y, 0, Y}, {0, Y, 0, 0}}) {
        // The table fit of the document may leave an edge outside the client: check what is inside.
        int green = 0, inside = 0;
        for (int k = 1; k < 20; ++k) {
            const QPointF p = Screen(ax + (bx - ax) * k / 20.0, ay + (by - ay) * k / 20.0);
            if (p.x() < 2 || p.y() < 2 || p.x() > image.width() - 3 || p.y() > image.height() - 3)
                continue;
            ++inside;
            green += ColourNear(image, p.x(), p.y(), kGreen, 1) ? 1 : 0;
        }
        EXPECT_GE(green, inside / 2) << ax << "," << ay << " to " << bx << "," << by;
    }
    const QPointF machine = Screen(0, 0);
    EXPECT_TRUE(ColourNear(image, machine.x(), machine.y(), kYellow));
    const QPointF origin = Screen(kTableOriginX, kTableOriginY);
    EXPECT_TRUE(ColourNear(image, origin.x(), origin.y(), kWhite));
    // The axis cross: 50 pixels yellow to the right, cyan upwards, whatever the zoom.
    EXPECT_TRUE(ColourNear(image, origin.x() + 30, origin.y(), kYellow, 1));
    EXPECT_TRUE(ColourNear(image, origin.x(), origin.y() - 30, kCyan, 1));
    EXPECT_FALSE(ColourNear(image, origin.x() + 60, origin.y(), kYellow, 1));
}

TEST_F(MainWindow, JobIsDrawnInItsColoursAndSelectionsStandOut) {
    ShowFrame();
    auto* line = new CLine(200, 300, 1200, 300);
    line->BuildPointArray();
    m_document->m_arrLines.Add(line);
    auto* selected = new CLine(200, 500, 1200, 500);
    selected->BuildPointArray();
    selected->m_bSelected = 1;
    m_document->m_arrLines.Add(selected);
    auto* arc = new CArc(1800, 400, 0, 200, 0, 180);
    arc->BuildPointArray();
    m_document->m_arrArcs.Add(arc);
    CCompoundCurve* square = SquareCurve(300, 800, 500, 0);
    CCompoundCurve* chosen = SquareCurve(1200, 800, 500, 0);
    chosen->m_bSelected = 1;
    m_document->m_arrCurves.Add(square);
    m_document->m_arrCurves.Add(chosen);
    m_document->RebuildPages();
    View().OnCommand(33011);
    const QImage image = Grab();
    SaveScreenshot(image, "main_view_job");

    const QPointF onLine = Screen(700, 300);
    EXPECT_TRUE(ColourNear(image, onLine.x(), onLine.y(), kWhite, 1));
    const QPointF onSelected = Screen(700, 500);
    EXPECT_TRUE(ColourNear(image, onSelected.x(), onSelected.y(), kBlue, 1));
    EXPECT_FALSE(ColourNear(image, onSelected.x(), onSelected.y(), kWhite, 1));
    const QPointF arcTop = Screen(1800, 600);
    EXPECT_TRUE(ColourNear(image, arcTop.x(), arcTop.y(), kWhite, 1));
    const QPointF squareEdge = Screen(550, 800);
    EXPECT_TRUE(ColourNear(image, squareEdge.x(), squareEdge.y(), kMagenta, 1));

    // The selected curve's bottom edge: runs of its colour alternate with the background.
    const QPointF from = Screen(1250, 800);
    const QPointF to = Screen(1650, 800);
    const int row = static_cast<int>(std::lround(from.y()));
    int curveRuns = 0, gaps = 0;
    bool inCurve = false;
    for (int x = static_cast<int>(from.x()); x <= static_cast<int>(to.x()); ++x) {
        bool curvePixel = false;
        for (int dy = -1; dy <= 1; ++dy)
            curvePixel = curvePixel || Matches(image.pixelColor(x, row + dy), kMagenta);
        if (curvePixel && !inCurve)
            ++curveRuns;
        if (!curvePixel && inCurve)
            ++gaps;
        inCurve = curvePixel;
    }
    EXPECT_GE(curveRuns, 5);
    EXPECT_GE(gaps, 5);
}

TEST_F(MainWindow, FrameDrawsItsLayersInOrder) {
    ShowFrame();
    m_document->m_arrCurves.Add(SquareCurve(100, 100, 100, 0));
    m_document->RebuildPages();
    View().SetFrameRecording(true);
    Grab();
    const std::vector<const char*>& steps = View().RecordedFrame();
    auto at = [&](const char* name) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (std::strcmp(steps[i], name) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const char* order[] = {"origins",  "progress",       "table outline",
                           "entities", "gcode programs", "tool position"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_GE(at(order[i]), 0) << order[i];
        EXPECT_LT(at(order[i]), at(order[i + 1])) << order[i] << " before " << order[i + 1];
    }
    // The entity pass waits for a freshly read job.
    g_bDocReady = 0;
    Grab();
    EXPECT_EQ(at("entities"), -1);
    g_bDocReady = 1;
    View().SetFrameRecording(false);
}

// --- View transform ------------------------------------------------------------------------------

TEST_F(MainWindow, WorldPointsComeBackAtTheirPixelForEveryOriginCorner) {
    ShowFrame();
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
        View().SetViewRotation(0, 0, rotation);
        View().OnFitTable();
        CentreOn(500, 300, View().GetZoom());
        g_ptMachinePos = CPoint3D(600, 400, 0);
        const QPointF p = Screen(600, 400);
        double wx = 0, wy = 0, wz = 0;
        View().ScreenToWorld(p.x(), p.y(), 0, &wx, &wy, &wz);
        const double pixel = 1.0 / View().GetZoom();
        EXPECT_NEAR(wx, 600, 1.5 * pixel) << rotation;
        EXPECT_NEAR(wy, 400, 1.5 * pixel) << rotation;
        // The tool-position cross is drawn there.
        const QImage image = Grab();
        EXPECT_TRUE(ColourNear(image, p.x(), p.y(), kWhite, 1)) << rotation;
        SaveScreenshot(image, "main_view_rotation_" + std::to_string(static_cast<int>(rotation)));
    }
}

// A DXF drawing written by python3-ezdxf (a line, a half arc, a circle and a closed slot with two
// bulges) opened through the document and fitted with the fit command: its curves are drawn at the
// pixels that the view transform gives for the file's coordinates, placed as the open places a
// drawing: the lower left corner of its extents, (-5, 0), at the table origin.
TEST_F(MainWindow, OpenedDxfDrawingIsFittedAndDrawnAtItsFileCoordinates) {
    ShowFrame();
    const std::string path = ruviri::test::FixturePath("platform/nestkernel/data/ezdxf-r2000.dxf").string();
    ASSERT_TRUE(m_document->OpenDrawingFile(path.c_str(), "ezdxf-r2000.dxf"));
    for (int wait = 0; wait < 500 && g_bDocOpIdle == 0; ++wait)
        QTest::qWait(10);
    m_document->WaitForImportWorker();
    ASSERT_TRUE(View().OnCommand(32777));
    QTest::qWait(20);
    const QImage image = Grab();
    SaveScreenshot(image, "main_view_dxf_fitted");
    const QColor background(0, 0, 0);
    const double dx = kTableOriginX + 5.0, dy = kTableOriginY;
    auto drawn = [&](double x, double y) {
        const QPointF p = Screen(x + dx, y + dy);
        const int cx = static_cast<int>(std::lround(p.x())), cy = static_cast<int>(std::lround(p.y()));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = cx + dx, py = cy + dy;
                if (px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
                    !Matches(image.pixelColor(px, py), background, 40))
                    return true;
            }
        return false;
    };
    // The fit shows the whole drawing, from (-5, 0) to (120, 70), inside the client.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{-5, 0}, {120, 70}}) {
        const QPointF p = Screen(x + dx, y + dy);
        EXPECT_GE(p.x(), 0);
        EXPECT_GE(p.y(), 0);
        EXPECT_LT(p.x(), image.width());
        EXPECT_LT(p.y(), image.height());
    }
    const double pixel = 1.0 / View().GetZoom();
    EXPECT_GT(125.0 / pixel, image.width() / 3.0) << "the fit leaves the drawing small";
    // On the line, the arc's rightmost point, the circle's top, the slot's straight edges and the
    // outer points of its two bulges.
    const std::vector<std::pair<double, double>> onCurves = {{50, 0},  {120, 20}, {50, 30}, {50, 10},
                                                             {15, 60}, {15, 70},  {35, 65}, {-5, 65}};
    for (const auto& [x, y] : onCurves)
        EXPECT_TRUE(drawn(x, y)) << x << "," << y;
    // Empty places between them stay background.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{75, 40}, {50, 20}, {15, 65}, {100, 20}})
        EXPECT_FALSE(drawn(x, y)) << x << "," << y;
}

TEST(MainViewAngles, NormalizeAngle) {
    struct Case {
        float in, out;
    };
    for (const Case& c : {Case{-30, 330}, Case{725, 5}, Case{360, 360}, Case{0, 0}, Case{-720, 0}}) {
        float angle = c.in;
        CRuviRIView::NormalizeAngle(angle);
        EXPECT_FLOAT_EQ(angle, c.out) << c.in;
    }
}

TEST_F(MainWindow, OriginMenusHoldOneItemPerFurtherOrigin) {
    for (int count : {0, 3}) {
        MachineParameters& para = ruviri::InitMachineCard().m_Para;
        para.m_iExtralOriginSize = count;
        para.m_OriginCoords.SetSize(count);
        ruviri::InitMachineCard().SaveParameters();
        CRuviRIView view;
        std::vector<unsigned> ids;
        // The menu's own items carry their commands too: only the generated ones count here.
        for (QAction* action : view.m_menuOrigin.findChildren<QAction*>())
            if (action->data().toUInt() > 51000)
                ids.push_back(action->data().toUInt());
        for (QAction* action : view.m_menuPopup.findChildren<QAction*>())
            if (action->data().toUInt() >= 50001 && action->data().toUInt() < 51000)
                ids.push_back(action->data().toUInt());
        std::sort(ids.begin(), ids.end());
        std::vector<unsigned> expected;
        for (unsigned base : {50001u, 51001u, 52001u})
            for (int k = 0; k < count; ++k)
                expected.push_back(base + k);
        EXPECT_EQ(ids, expected) << count;
    }
}

TEST_F(MainWindow, KeysAAndDStepTheRotationStep) {
    CRuviRIView view;
    g_iEditMode = 1;
    struct Case {
        double from;
        int key;
        double to;
    };
    for (const Case& c : {Case{1, Qt::Key_A, 90}, Case{90, Qt::Key_D, 1}, Case{10, Qt::Key_A, 5},
                          Case{10, Qt::Key_D, 15}, Case{7, Qt::Key_A, 7}, Case{7, Qt::Key_D, 7}}) {
        view.m_dRotateStep = c.from;
        view.PreTranslateKey(c.key, Qt::NoModifier);
        EXPECT_DOUBLE_EQ(view.m_dRotateStep, c.to) << c.from;
    }
    g_iEditMode = 0;
    view.m_dRotateStep = 1;
    view.PreTranslateKey(Qt::Key_A, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view.m_dRotateStep, 1) << "only in edit modes 1 and 3";
}

TEST(MainViewCorners, HitRectCorner) {
    const CRect rect(10, 20, 110, 220);
    EXPECT_EQ(CRuviRIView::HitRectCorner(10, 220, rect, 3), 0);
    EXPECT_EQ(CRuviRIView::HitRectCorner(11, 21, rect, 3), 1);
    EXPECT_EQ(CRuviRIView::HitRectCorner(110, 20, rect, 3), 2);
    EXPECT_EQ(CRuviRIView::HitRectCorner(109, 219, rect, 3), 3);
    EXPECT_EQ(CRuviRIView::HitRectCorner(13, 220, rect, 3), -1) << "exactly at the tolerance is no hit";
    EXPECT_EQ(CRuviRIView::HitRectCorner(60, 120, rect, 3), -1);
    const CRect flat(10, 20, 10, 20);
    EXPECT_EQ(CRuviRIView::HitRectCorner(10, 20, flat, 3), 0);
}

TEST(MainViewImages, FlipImageVertically) {
    cv::Mat source(3, 2, CV_8UC3);
    for (int r = 0; r < 3; ++r)
        source.row(r).setTo(cv::Scalar(r, r, r));
    cv::Mat flipped;
    FlipImageVertically(source, flipped);
    cv::Mat expected;
    cv::flip(source, expected, 0);
    EXPECT_EQ(cv::norm(flipped, expected), 0.0);
    cv::Mat one(1, 4, CV_8UC1, cv::Scalar(7));
    FlipImageVertically(one, flipped);
    EXPECT_EQ(cv::norm(flipped, one), 0.0);
    FlipImageVertically(cv::Mat(), flipped);
    EXPECT_TRUE(flipped.empty());
}

// --- Long work -----------------------------------------------------------------------------------

TEST_F(MainWindow, LongWorkShowsTheProgressDialogAndThePane) {
    CMainFrame& frame = ShowFrame();
    m_document->m_arrCurves.Add(SquareCurve(100, 100, 100, 0));
    m_document->RebuildPages();
    g_dProgress[0].m_dValue = 0.0;
    g_dProgress[0].m_bDone = 0;
    bool dialogSeen = false;
    int lowest = 1000, highest = -1;
    QTimer sampler;
    sampler.setInterval(10);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (View().m_dlgProgress.isVisible())
            dialogSeen = true;
        const int value = StatusProgress(frame.statusBar());
        if (View().m_bBusy) {
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    });
    sampler.start();
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        View().PostBusy(true);
        for (int step = 0; step <= 20; ++step) {
            g_dProgress[0].m_dValue = step / 20.0;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        View().PostBusy(false);
        View().PostRefillPageList();
        finished = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 10000);
    worker.join();
    QTest::qWait(100);
    sampler.stop();
    EXPECT_TRUE(dialogSeen);
    EXPECT_FALSE(View().m_dlgProgress.isVisible());
    EXPECT_EQ(View().m_bBusy, 0);
    EXPECT_LE(lowest, 10);
    EXPECT_EQ(highest, 100);
    ASSERT_EQ(frame.PageSelector()->count(), 1);
    EXPECT_EQ(frame.PageSelector()->itemText(0), "Page1");
    EXPECT_EQ(frame.PageSelector()->currentIndex(), 0);
    g_dProgress[0].m_dValue = 0.0;
}

// A cancel given in the progress window of an operation that does not look at it (a page split,
// a hand-over) ends with that window: the next contour analysis runs whole.
TEST_F(MainWindow, ACancelInTheProgressWindowEndsWithItsOperation) {
    ShowFrame();
    // The window runs modally: the operator's cancel and the operation's end come from inside.
    int cancelled = -1;
    QTimer::singleShot(50, [&] {
        auto* cancel = View().m_dlgProgress.findChild<QPushButton*>();
        if (cancel != nullptr && cancel->isEnabled())
            cancel->click();
        cancelled = g_bCancelOperation;
        View().OnProgressEnd();
    });
    View().OnProgressBegin();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(g_bCancelOperation, 0);
    CCompoundCurve* outer = SquareCurve(100, 100, 100, 0);
    CCompoundCurve* inner = SquareCurve(130, 130, 40, 1);
    m_document->m_arrCurves.Add(outer);
    m_document->m_arrCurves.Add(inner);
    m_document->BuildContourTree({outer, inner}, false, true, false);
    EXPECT_EQ(inner->m_pParent, outer);
}

TEST_F(MainWindow, PagesChangedWithoutPagesLeavesTheSelectorEmpty) {
    CMainFrame& frame = ShowFrame();
    frame.PageSelector()->addItem("old");
    m_document->DeleteContents();
    m_document->m_arrPages.clear();
    EXPECT_EQ(View().OnPagesChanged(), 0);
    EXPECT_EQ(frame.PageSelector()->count(), 0);
}

TEST_F(MainWindow, StatusOverlayShowsAndHidesItsText) {
    CMainFrame& frame = ShowFrame();
    g_pDlgShowStatus = new CDlgShowStatus(&frame);
    g_pDlgShowStatus->ShowStatusText("Homing");
    EXPECT_TRUE(g_pDlgShowStatus->isVisible());
    EXPECT_EQ(g_pDlgShowStatus->StatusText(), "Homing");
    g_pDlgShowStatus->ShowStatusText("");
    EXPECT_FALSE(g_pDlgShowStatus->isVisible());
    EXPECT_EQ(g_pDlgShowStatus->StatusText(), "");
    // The view deletes it with itself.
}

// --- Frame cases ---------------------------------------------------------------------------------

TEST_F(MainWindow, FullScreenEntersOnceAndRestoresTheRectangle) {
    CMainFrame& frame = ShowFrame();
    frame.move(40, 30);
    QTest::qWait(50);
    const QRect before = frame.geometry();
    frame.EnterFullScreen();
    QTest::qWait(50);
    EXPECT_TRUE(frame.IsFullScreen());
    EXPECT_FALSE(frame.statusBar()->isVisible());
    EXPECT_FALSE(frame.m_wndTopPane->isVisible());
    const QRect full = frame.geometry();
    frame.EnterFullScreen();
    QTest::qWait(50);
    EXPECT_EQ(frame.geometry(), full);
    EXPECT_TRUE(frame.IsFullScreen());
    frame.LeaveFullScreen();
    QTest::qWait(100);
    EXPECT_FALSE(frame.IsFullScreen());
    EXPECT_EQ(frame.geometry(), before);
    EXPECT_TRUE(frame.statusBar()->isVisible());
    EXPECT_TRUE(frame.m_wndInfoPane->isVisible());
    frame.LeaveFullScreen();
    EXPECT_EQ(frame.geometry(), before);
}

// F11 and Esc reach full screen through the application's key handling.
TEST_F(MainWindow, KeysF11AndEscapeToggleAndLeaveFullScreen) {
    CMainFrame& frame = ShowFrame();
    CRuviRIApp app;
    app.SetCommandSink(&frame);
    KeyMessage key;
    key.nVirtKey = VK_F11;
    app.PreTranslateMessage(key);
    QTest::qWait(50);
    EXPECT_TRUE(frame.IsFullScreen());
    app.PreTranslateMessage(key);
    QTest::qWait(50);
    EXPECT_FALSE(frame.IsFullScreen());
    app.PreTranslateMessage(key);
    QTest::qWait(50);
    key.nVirtKey = VK_ESCAPE;
    app.PreTranslateMessage(key);
    QTest::qWait(50);
    EXPECT_FALSE(frame.IsFullScreen());
    app.SetCommandSink(nullptr);
}

TEST_F(MainWindow, PlaceholderCommandsAndTextMessages) {
    CMainFrame& frame = ShowFrame();
    EXPECT_TRUE(frame.OnCommand(881));
    EXPECT_TRUE(frame.OnCommand(883));
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "捕捉开关，等待完善");
    EXPECT_EQ(m_messages[1], "网格辅助线开关，等待完善");
    EXPECT_TRUE(frame.OnCommand(32814));
    EXPECT_TRUE(frame.OnCommand(882));
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(frame.OnShowTextMessage(nullptr), 0);
    EXPECT_EQ(frame.OnReservedMessage(1226), 1);
}

TEST_F(MainWindow, DataBlocksOfOutsideProgramsAreChecked) {
    CMainFrame& frame = ShowFrame();
    g_dCopyDataTarget[0] = 1.0;
    g_dCopyDataTarget[1] = 2.0;
    g_nCopyDataState = 5;
    EXPECT_FALSE(frame.OnCopyData(QByteArray()));
    EXPECT_FALSE(frame.OnCopyData(QByteArray(8, '\x01'))) << "too short for the state at byte 24";
    EXPECT_DOUBLE_EQ(g_dCopyDataTarget[0], 1.0);
    EXPECT_EQ(g_nCopyDataState, 5);
    QByteArray block(28, '\0');
    const double x = 123.5, y = -7.25;
    const std::int32_t state = -1;
    std::memcpy(block.data(), &x, 8);
    std::memcpy(block.data() + 8, &y, 8);
    std::memcpy(block.data() + 24, &state, 4);
    EXPECT_TRUE(frame.OnCopyData(block));
    EXPECT_DOUBLE_EQ(g_dCopyDataTarget[0], 123.5);
    EXPECT_DOUBLE_EQ(g_dCopyDataTarget[1], -7.25);
    EXPECT_EQ(g_nCopyDataState, -1);

    // The same block through the single-instance channel.
    CSingleInstance instance([] { return true; });
    instance.Acquire(0);
    std::vector<QByteArray> received;
    instance.SetCopyDataHandler([&](const QByteArray& data) { received.push_back(data); });
    ASSERT_TRUE(CSingleInstance::SendCopyData(instance.ServerName(), block));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), std::size_t(1), 3000);
    EXPECT_EQ(received[0], block);
}

TEST_F(MainWindow, DockLayoutIsKeptAndABadFileGivesTheDefault) {
    {
        CMainFrame& frame = ShowFrame();
        EXPECT_FALSE(fs::exists(DockLayoutFilePath())) << "missing file: default docking";
        frame.removeDockWidget(frame.m_wndToolPane);
        frame.addDockWidget(Qt::RightDockWidgetArea, frame.m_wndToolPane);
        frame.m_wndToolPane->show();
        frame.close();
        EXPECT_TRUE(fs::exists(DockLayoutFilePath()));
        m_frame.reset();
        m_document.reset();
    }
    {
        CMainFrame& frame = ShowFrame();
        EXPECT_EQ(frame.dockWidgetArea(frame.m_wndToolPane), Qt::RightDockWidgetArea);
        m_frame.reset();
        m_document.reset();
    }
    std::ofstream(DockLayoutFilePath(), std::ios::binary | std::ios::trunc) << "not a layout";
    CMainFrame& frame = ShowFrame();
    EXPECT_EQ(frame.dockWidgetArea(frame.m_wndToolPane), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(frame.m_wndTopPane), Qt::TopDockWidgetArea);
}

// --- Overlays and machine drawing ----------------------------------------------------------------

TEST_F(MainWindow, OverlaysKeepTheirSizeOnScreenAtTwoZooms) {
    ShowFrame();
    for (double factor : {1.0, 3.0}) {
        View().OnFitTable();
        CentreOn(0, 0, View().GetZoom() * factor);
        const QImage image = Grab();
        SaveScreenshot(image, "main_view_overlays_zoom" + std::to_string(static_cast<int>(factor)));
        const QPointF origin = Screen(0, 0);
        // The axis indicator: 100 pixels of yellow x axis, 100 of cyan y axis.
        EXPECT_TRUE(ColourNear(image, origin.x() + 80, origin.y(), kYellow, 1)) << factor;
        EXPECT_FALSE(ColourNear(image, origin.x() + 115, origin.y(), kYellow, 1)) << factor;
        // (The table's left edge runs over the y axis, so count its cyan between the stipple.)
        int cyan = 0;
        for (int k = 5; k < 100; ++k)
            cyan += ColourNear(image, origin.x(), origin.y() - k, kCyan, 1) ? 1 : 0;
        EXPECT_GE(cyan, 20) << factor;
        EXPECT_FALSE(ColourNear(image, origin.x(), origin.y() - 115, kCyan, 1)) << factor;
        // The table origin's cross: 50 pixels.
        const QPointF table = Screen(kTableOriginX, kTableOriginY);
        EXPECT_TRUE(ColourNear(image, table.x() + 40, table.y(), kYellow, 1)) << factor;
        EXPECT_FALSE(ColourNear(image, table.x() + 60, table.y(), kYellow, 1)) << factor;
    }
}

TEST(MainViewOverlays, DistanceLabelIsNeverBelowItsSegment) {
    struct Case {
        double x1, y1, x2, y2, lx, ly;
    };
    for (const Case& c : {Case{0, 0, 100, 0, 50, 8}, Case{100, 0, 0, 0, 50, 8}, Case{0, 0, 0, 100, 8, 50},
                          Case{0, 100, 0, 0, -8, 50}}) {
        double lx = 0, ly = 0;
        DistanceLabelPosition(c.x1, c.y1, c.x2, c.y2, &lx, &ly);
        EXPECT_NEAR(lx, c.lx, 1e-9);
        EXPECT_NEAR(ly, c.ly, 1e-9);
        EXPECT_GE(ly, (c.y1 + c.y2) / 2);
    }
}

TEST_F(MainWindow, GCodeProgramOfOneSegmentDrawsNoLine) {
    CMainFrame& frame = ShowFrame();
    View().OnFitTable();
    GCodePathSegment segment;
    segment.m_ptStart = CPoint3D(500, 500, 0);
    segment.m_ptEnd = CPoint3D(1500, 500, 0);
    frame.SetGCodeProgram({segment}, 0);
    QImage image = Grab();
    const QPointF middle = Screen(1000, 500);
    EXPECT_FALSE(ColourNear(image, middle.x(), middle.y(), kWhite, 1));
    EXPECT_FALSE(ColourNear(image, Screen(1500, 500).x(), Screen(1500, 500).y(), kRed, 2));
    GCodePathSegment second = segment;
    second.m_ptStart = segment.m_ptEnd;
    second.m_ptEnd = CPoint3D(1500, 1000, 0);
    frame.SetGCodeProgram({segment, second}, 0);
    image = Grab();
    EXPECT_FALSE(ColourNear(image, middle.x(), middle.y(), kWhite, 1)) << "segment 0 is never drawn";
    const QPointF onSecond = Screen(1500, 750);
    EXPECT_TRUE(ColourNear(image, onSecond.x(), onSecond.y(), kWhite, 1));
    EXPECT_TRUE(ColourNear(image, Screen(1500, 500).x(), Screen(1500, 500).y(), kRed, 2))
        << "the first position";
    frame.SetGCodeProgram({}, 0);
}

TEST_F(MainWindow, ToolPositionMarkerAndItsPaneText) {
    CMainFrame& frame = ShowFrame();
    View().OnFitTable();
    g_ptMachinePos = CPoint3D(800, 600, 3);
    g_aiDisplayFlags[0] = 1;
    QImage image = Grab();
    const QPointF p = Screen(800, 600);
    const float d = View().ScreenConstantSize() * static_cast<float>(View().GetZoom());
    EXPECT_TRUE(ColourNear(image, p.x() + d, p.y(), kRed, 1));
    EXPECT_TRUE(ColourNear(image, p.x() + 2 * d, p.y(), kWhite, 1));
    EXPECT_EQ(StatusPaneText(frame.statusBar(), 0), "Position X:800.00 Y:600.00 Z:3.00");
    // The marker keeps its size on screen when zoomed.
    CentreOn(800, 600, View().GetZoom() * 2);
    image = Grab();
    const QPointF q = Screen(800, 600);
    EXPECT_TRUE(ColourNear(image, q.x() + d, q.y(), kRed, 1));
    g_aiDisplayFlags[0] = 0;
}

// --- Bad input -----------------------------------------------------------------------------------

TEST_F(MainWindow, BackgroundPictureThatIsMissingOrNotAPictureStaysHidden) {
    ShowFrame();
    View().makeCurrent();
    View().m_strBackImage = (ruviri::test::ProgramFolder() / "no-such-picture.png").c_str();
    EXPECT_EQ(View().LoadBackgroundTexture(0), 0);
    EXPECT_EQ(View().m_bShowBackImage, 0);
    const fs::path fake = ruviri::test::ProgramFolder() / "fake.png";
    std::ofstream(fake) << "this is text";
    View().m_strBackImage = fake.c_str();
    EXPECT_EQ(View().LoadBackgroundTexture(0), 0);
    EXPECT_EQ(View().m_bShowBackImage, 0);
    // A picture loads and covers the table as one textured quad.
    const fs::path good = ruviri::test::ProgramFolder() / "back.png";
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(0, 0, 200));
    picture.save(QString::fromStdString(good.string()));
    View().m_strBackImage = good.c_str();
    EXPECT_EQ(View().LoadBackgroundTexture(0), 1);
    EXPECT_EQ(View().m_bShowBackImage, 1);
    EXPECT_FLOAT_EQ(View().m_fBackImageW, 40.0f);
    View().doneCurrent();
    View().m_bShowBackImage = 0;
    // The frame retries while the reload stays armed, and the missing file leaves it armed.
    View().m_strBackImage = (ruviri::test::ProgramFolder() / "no-such-picture.png").c_str();
    View().m_bReloadTexture = 1;
    Grab();
    EXPECT_EQ(View().m_bReloadTexture, 1);
    View().m_bReloadTexture = 0;
}

TEST_F(MainWindow, HeightMapWithACountOfOneIsAnEmptyMap) {
    CHeightMapPara para;
    para.m_ixCount = 1;
    para.m_iyCount = 5;
    para.m_dHeights.assign(1, std::vector<double>(5, 2.0));
    para.Save(HeightMapFilePath(true));
    {
        CRuviRIView view;
        ASSERT_NE(g_pHeightMap[0], nullptr);
        EXPECT_EQ(g_pHeightMap[0]->GetCountX(), 0);
        EXPECT_DOUBLE_EQ(g_pHeightMap[0]->InterpolateZ(10, 10), 0.0);
    }
    EXPECT_EQ(g_pHeightMap[0], nullptr) << "the view deletes the maps";
    fs::remove(HeightMapFilePath(true).GetString());
}

}  // namespace

namespace {

std::unique_ptr<PointSegment> Block(double x, double y, bool plunge = false) {
    auto block = std::make_unique<PointSegment>(CPoint3D(x, y, 0), 0);
    block->SetZOnly(plunge);
    return block;
}

TEST_F(MainWindow, GCodeProgramRecordsShowStartDirectionAndPath) {
    ShowFrame();
    View().OnFitTable();
    CentreOn(1000, 800, View().GetZoom());
    GCodeProgramRecord record;
    record.m_vecBlocks.push_back(Block(600, 800));
    record.m_vecBlocks.push_back(Block(1400, 800));
    record.m_vecBlocks.push_back(Block(1400, 1100));
    {
        CSemaphoreLock lock(&g_csGCodeLock);
        m_document->m_arrGCodePrograms.push_back(std::move(record));
    }
    QImage image = Grab();
    SaveScreenshot(image, "main_view_gcode_program");
    const QPointF start = Screen(600, 800);
    EXPECT_TRUE(ColourNear(image, start.x(), start.y(), kBlue, 3));
    const QPointF onPath = Screen(800, 800);
    EXPECT_TRUE(ColourNear(image, onPath.x(), onPath.y(), kGreen, 1));
    const QPointF middle = Screen(1000, 800);
    EXPECT_TRUE(ColourNear(image, middle.x(), middle.y(), kRed, 2)) << "the direction mark";
    const QPointF up = Screen(1400, 950);
    EXPECT_TRUE(ColourNear(image, up.x(), up.y(), kGreen, 1));
    // An inactive record is not drawn.
    m_document->m_arrGCodePrograms.front().m_bActive = false;
    image = Grab();
    EXPECT_FALSE(ColourNear(image, onPath.x(), onPath.y(), kGreen, 1));
    m_document->m_arrGCodePrograms.clear();
}

TEST_F(MainWindow, TheMarkTargetShowsAsAWhitePointWhileItsFlagIsSet) {
    ShowFrame();
    View().OnFitTable();
    const QPointF where = Screen(600, 400);
    EXPECT_FALSE(ColourNear(Grab(), where.x(), where.y(), kWhite, 2));
    // The camera routines set the point and the flag on their own thread: the view repaints.
    std::thread camera([] {
        SetMarkTarget(CPoint3D(600, 400, 0));
        ShowMarkTarget(true);
    });
    camera.join();
    EXPECT_TRUE(ColourNear(Grab(), where.x(), where.y(), kWhite, 2));
    ShowMarkTarget(false);
    EXPECT_FALSE(ColourNear(Grab(), where.x(), where.y(), kWhite, 2));
}

TEST_F(MainWindow, SeveralPagesShowTheirBordersAndThePageText) {
    ShowFrame();
    View().OnFitTable();
    m_document->RebuildPages();
    View().SetFrameRecording(true);
    Grab();
    auto has = [&](const char* name) {
        for (const char* step : View().RecordedFrame())
            if (std::strcmp(step, name) == 0)
                return true;
        return false;
    };
    EXPECT_FALSE(has("page text")) << "one page";
    for (double x : {300.0, 900.0, 1500.0})
        m_document->m_arrCurves.Add(SquareCurve(x, 400, 200, 0));
    m_document->RebuildPages();
    for (int k = 1; k < 3; ++k) {
        auto* page = new CCurveGroup;
        page->m_curves.Add(m_document->m_arrPages[0]->m_curves[k]);
        m_document->m_arrPages.push_back(page);
    }
    m_document->m_arrPages[0]->m_curves.SetSize(1);
    m_document->m_nCurPage = 1;
    const QImage image = Grab();
    SaveScreenshot(image, "main_view_pages");
    EXPECT_TRUE(has("page text"));
    // Borders at the right extents of the first two pages, none after the last.
    for (double x : {500.0, 1100.0}) {
        const QPointF p = Screen(x, 1000);
        int cyan = 0;
        for (int k = -20; k <= 20; ++k)
            cyan += ColourNear(image, p.x(), p.y() + k, kCyan, 1) ? 1 : 0;
        EXPECT_GE(cyan, 10) << x;
    }
    const QPointF last = Screen(1700, 1000);
    EXPECT_FALSE(ColourNear(image, last.x(), last.y(), kCyan, 2));
    View().SetFrameRecording(false);
}

}  // namespace

namespace {

// What a drawing call sends to OpenGL, in feedback mode with an identity modelview and a
// projection wide enough that nothing is clipped.
struct FeedbackRecord {
    struct Vertex {
        float x, y;
        float r, g, b;
    };
    std::vector<Vertex> points;
    std::vector<std::pair<Vertex, Vertex>> lines;
    std::vector<std::vector<Vertex>> polygons;
    int bitmaps = 0;
};

FeedbackRecord Capture(CRuviRIView& view, const std::function<void()>& draw) {
    view.makeCurrent();
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10000, 10000, -10000, 10000, -10000, 10000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const int count = glRenderMode(GL_RENDER);
    view.doneCurrent();
    FeedbackRecord record;
    // Window coordinates of the wide ortho back to world units.
    const CSize client = view.GetClientSize();
    auto vertex = [&](int& i) {
        FeedbackRecord::Vertex v{};
        v.x = static_cast<float>((buffer[i] / client.cx * 2 - 1) * 10000);
        v.y = static_cast<float>((buffer[i + 1] / client.cy * 2 - 1) * 10000);
        v.r = buffer[i + 3];
        v.g = buffer[i + 4];
        v.b = buffer[i + 5];
        i += 7;
        return v;
    };
    for (int i = 0; i < count;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POINT_TOKEN) {
            record.points.push_back(vertex(i));
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            const auto a = vertex(i);
            const auto b = vertex(i);
            record.lines.emplace_back(a, b);
        } else if (token == GL_POLYGON_TOKEN) {
            const int n = static_cast<int>(buffer[i++]);
            std::vector<FeedbackRecord::Vertex> polygon;
            for (int k = 0; k < n; ++k)
                polygon.push_back(vertex(i));
            record.polygons.push_back(polygon);
        } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            vertex(i);
            ++record.bitmaps;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
    }
    return record;
}

// Sets a dot's place (dots are not copied).
void Place(CDot& dot, double x, double y) {
    dot.m_dX = x;
    dot.m_dY = y;
    dot.m_dZ = 0;
}

// The move vector's arrow head is 20 pixels long at every zoom; a vector below 2 mm shows only
// its base point.
TEST_F(MainWindow, MoveVectorKeepsItsArrowSizeOnScreen) {
    ShowFrame();
    CCompoundCurve* curve = SquareCurve(100, 100, 50, 0);
    m_document->m_arrCurves.Add(curve);
    m_document->m_arrSelObjects.Add(curve);
    m_document->m_bShowMoveVector = 1;
    Place(m_document->m_ptMoveBase, 100, 100);
    for (double zoom : {0.5, 4.0}) {
        View().SetZoomAndPan(zoom, 0, 0);
        Place(m_document->m_ptMoveCurrent, 300, 100);
        const FeedbackRecord record = Capture(View(), [&] { View().DrawMoveVector(); });
        ASSERT_EQ(record.points.size(), 1u) << zoom;
        ASSERT_EQ(record.lines.size(), 3u) << zoom;
        for (int wing = 1; wing <= 2; ++wing) {
            const auto& [tip, end] = record.lines[wing];
            EXPECT_NEAR(tip.x, 300, 0.5) << zoom;
            EXPECT_NEAR((300 - end.x) * zoom, 20, 0.5) << zoom;
            EXPECT_NEAR(std::fabs(end.y - 100) * zoom, 10, 0.5) << zoom;
        }
        Place(m_document->m_ptMoveCurrent, 101.9, 100);
        const FeedbackRecord shortMove = Capture(View(), [&] { View().DrawMoveVector(); });
        EXPECT_EQ(shortMove.points.size(), 1u) << zoom;
        EXPECT_TRUE(shortMove.lines.empty()) << zoom;
    }
    m_document->m_arrSelObjects.RemoveAll();
    m_document->m_bShowMoveVector = 0;
}

// The rubber band draws only while the view holds the mouse and no navigation drag runs; its size
// goes to pane 3.
TEST_F(MainWindow, RubberBandShowsItsSizeOnlyWhileTheViewHoldsTheMouse) {
    CMainFrame& frame = ShowFrame();
    CRuviRIView& view = View();
    view.m_bRubberBand = 1;
    Place(view.m_dotBandStart, 10, 10);
    Place(view.m_dotBandEnd, 4, 30);
    EXPECT_TRUE(Capture(view, [&] { view.DrawRubberBand(); }).lines.empty()) << "no mouse capture";
    view.grabMouse();
    view.m_iViewMode = 3;
    EXPECT_TRUE(Capture(view, [&] { view.DrawRubberBand(); }).lines.empty()) << "a pan drag runs";
    view.m_iViewMode = 0;
    EXPECT_EQ(Capture(view, [&] { view.DrawRubberBand(); }).lines.size(), 4u);
    EXPECT_EQ(StatusPaneText(frame.statusBar(), 3), "X:6.00-Y:20.00");
    view.releaseMouse();
    view.m_bRubberBand = 0;
}

TEST_F(MainWindow, VacuumZonesLimitTheirCountAndSpaceTheirGrid) {
    ShowFrame();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    const MachineParameters saved = para;
    para.m_bMultiArea_router = 0;
    para.m_bIsAirAreaDivisionMode = 1;
    para.m_bDisplayArea = 1;
    para.m_iFrontAreaNum = 6;
    para.m_iBackAreaNum = 0;
    para.m_dTableSizeX = 600;
    para.m_dTableSizeY = 1200;
    para.m_iArea_nPort.SetSize(6);
    FeedbackRecord record = Capture(View(), [&] { View().DrawVacuumZones(); });
    // Four front zones of 600 x 300 over the whole width: 10 columns and 5 rows 60 apart each.
    ASSERT_EQ(record.points.size(), 4u * 10 * 5);
    float maxX = 0;
    for (const auto& p : record.points) {
        EXPECT_NEAR(std::fmod(p.x + 0.5f, 60.0f), 0.5f, 1.0f);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_NEAR(maxX, 540, 1);
    // With back zones the front ones take half the width; a back zone's grid is the plain form.
    para.m_iBackAreaNum = 1;
    record = Capture(View(), [&] { View().DrawVacuumZones(); });
    EXPECT_EQ(record.points.size(), 4u * (300 / 66 + 1) * (300 / 66 + 1) + (300 / 66) * (1200 / 66));
    para = saved;
}

TEST_F(MainWindow, FeedArrowOnlyForAFeedToolOnTheFirstThreeHeads) {
    ShowFrame();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_iCurrentTool[3] = 6;
    EXPECT_TRUE(Capture(View(), [&] { View().DrawFeedArrow(); }).lines.empty());
    para.m_iCurrentTool[1] = 6;
    para.m_iDirectonnofBoard = 0;
    const FeedbackRecord record = Capture(View(), [&] { View().DrawFeedArrow(); });
    ASSERT_EQ(record.lines.size(), 1u);
    EXPECT_NEAR(record.lines[0].second.x, 300, 1);
    EXPECT_NEAR(record.lines[0].second.y, -100, 1);
    ASSERT_EQ(record.polygons.size(), 2u);
    // The tips stand 50 beyond the ends, pointing outwards.
    float tipX = -1e9f;
    for (const auto& v : record.polygons[1])
        tipX = std::max(tipX, v.x);
    EXPECT_NEAR(tipX, 350, 1);
    para.m_iCurrentTool[1] = 0;
    para.m_iCurrentTool[3] = 0;
    // Coincident points draw no arrowhead.
    EXPECT_TRUE(Capture(View(), [&] { View().DrawArrowHead(5, 5, 5, 5); }).polygons.empty());
}

TEST_F(MainWindow, ToolPositionAddsTheHeadOffsetsButTheTextShowsThePosition) {
    CMainFrame& frame = ShowFrame();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    CNewMotionCard& card = ruviri::InitMachineCard();
    para.m_iCurrentTool[2] = 7;
    para.m_dDisToLightX[2] = 10;
    para.m_dDisToLightY[2] = 20;
    para.m_deccentricDis_X_router = 1;
    para.m_deccentricDis_Y_router = 2;
    card.SetCurrentHead(2);
    g_ptMachinePos = CPoint3D(100, 200, 0);
    g_aiDisplayFlags[0] = 1;
    const FeedbackRecord record = Capture(View(), [&] { View().DrawToolPosition(); });
    // The white cross crosses at the marker's centre.
    ASSERT_EQ(record.lines.size(), 4u + 2u);
    const auto& vertical = record.lines[4];
    EXPECT_NEAR(vertical.first.x, 111, 0.5);
    const auto& horizontal = record.lines[5];
    EXPECT_NEAR(horizontal.first.y, 222, 0.5);
    EXPECT_EQ(StatusPaneText(frame.statusBar(), 0), "Position X:100.00 Y:200.00 Z:0.00");
    card.SetCurrentHead(0);
    para.m_iCurrentTool[2] = 0;
    g_aiDisplayFlags[0] = 0;
}

TEST_F(MainWindow, TracesAndTextsThatDrawNothing) {
    ShowFrame();
    CNewMotionCard& card = ruviri::InitMachineCard();
    {
        std::lock_guard<std::mutex> lock(card.m_hProfileTraceMutex);
        g_vecProfileTrace.clear();
        g_vecProfileTrace.push_back({CPoint3D(10, 10, 3), {}});
    }
    EXPECT_TRUE(Capture(View(), [&] { View().DrawSpeedTrace(); }).lines.empty()) << "one point";
    {
        std::lock_guard<std::mutex> lock(card.m_hProfileTraceMutex);
        g_vecProfileTrace.push_back({CPoint3D(20, 10, 3), {}});
    }
    const FeedbackRecord record = Capture(View(), [&] { View().DrawSpeedTrace(); });
    ASSERT_EQ(record.lines.size(), 1u);
    EXPECT_NEAR(record.lines[0].first.x, 20, 0.5);
    EXPECT_NEAR(std::fabs(record.lines[0].first.y - record.lines[0].second.y), 6, 0.5);
    {
        std::lock_guard<std::mutex> lock(card.m_hProfileTraceMutex);
        g_vecProfileTrace.clear();
    }
    CGLRasterFont font;
    View().makeCurrent();
    EXPECT_EQ(font.DrawText2D("", 0, 0), 0);
    EXPECT_EQ(font.DrawText2D("12.5", 0, 0), 4);
    View().doneCurrent();
}

}  // namespace

namespace {

// The plain curves drawn together give the same picture as each curve drawing itself; curves with
// more than their chain (selected, a fill, a run mark) still draw themselves.
TEST_F(MainWindow, BatchedPlainCurvesLookTheSameAsCurvesDrawnOneByOne) {
    ShowFrame();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_color_assign[1] = RGB(0, 200, 255);
    for (int k = 0; k < 12; ++k) {
        CCompoundCurve* curve = SquareCurve(150 + (k % 6) * 380, 200 + (k / 6) * 600, 250, k % 5);
        if (k == 3)
            curve->m_bSelected = 1;
        if (k == 7)
            curve->m_iRunMark = 1;
        if (k == 9)
            curve->m_nLayer = -1;
        m_document->m_arrCurves.Add(curve);
    }
    auto* open = new CCompoundCurve;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{100, 1500}, {900, 1450}, {1700, 1550}})
        open->m_aVertices.Add(new CDot(x, y, 0));
    open->GetBoundingRect(true);
    open->BuildDrawBuffers();
    open->m_nLayer = 0;
    open->m_bReady = 1;
    m_document->m_arrCurves.Add(open);
    m_document->RebuildPages();
    View().OnFitTable();
    const double fitted = View().GetZoom();
    // The whole job, then a close view that cuts curves at its borders and leaves most out.
    for (const double zoom : {fitted, fitted * 4.0}) {
        CentreOn(zoom == fitted ? 1250 : 700, 800, zoom);
        View().SetBatchPlainCurves(true);
        const QImage batched = Grab();
        // Close up the curves show their direction arrows and draw themselves.
        if (zoom == fitted) {
            EXPECT_EQ(View().BatchedCurveCount(), 12u) << "the run-marked curve draws itself";
        }
        View().SetBatchPlainCurves(false);
        const QImage single = Grab();
        EXPECT_EQ(View().BatchedCurveCount(), 0u);
        View().SetBatchPlainCurves(true);
        const std::string suffix = zoom == fitted ? "" : "_close";
        SaveScreenshot(batched, "main_view_batched" + suffix);
        SaveScreenshot(single, "main_view_one_by_one" + suffix);
        ASSERT_EQ(batched.size(), single.size());
        int different = 0;
        for (int y = 0; y < batched.height(); ++y)
            for (int x = 0; x < batched.width(); ++x)
                different += batched.pixel(x, y) != single.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(different, 0) << zoom;
    }
}

// A job large enough that a frame sorts its curves into the batch on several threads: every curve
// that draws itself (run-marked) is still drawn, in its place, hidden curves are neither drawn nor
// given the view, and the batch takes each of the others once.
TEST_F(MainWindow, ALargeJobsCurvesAreSortedIntoTheBatchOnSeveralThreadsAsOneByOne) {
    ShowFrame();
    constexpr int kColumns = 300, kCurves = 60000;
    const int centre = kColumns * 100 + 150;
    std::vector<CCompoundCurve*> hidden;
    int drawingThemselves = 0;
    for (int k = 0; k < kCurves; ++k) {
        CCompoundCurve* curve =
            SquareCurve(100 + (k % kColumns) * 7.0, 100 + (k / kColumns) * 7.0, 3.0, k % 3);
        // Spread over every slice, and three side by side at the close view's centre.
        if (k % 997 == 0 || k == centre) {
            curve->m_iRunMark = 1;
            ++drawingThemselves;
        } else if (k % 991 == 1 || k == centre + 1) {
            curve->m_bHidden = 1;
            hidden.push_back(curve);
        } else if (k == centre + 2) {
            curve->m_bSelected = 1;
        }
        m_document->m_arrCurves.Add(curve);
    }
    m_document->RebuildPages();
    View().OnFitTable();
    Grab();
    EXPECT_EQ(View().BatchedCurveCount(),
              static_cast<std::size_t>(kCurves - drawingThemselves) - hidden.size());
    for (const CCompoundCurve* curve : hidden)
        EXPECT_EQ(curve->m_pView, nullptr);
    // Close up every vertex is drawn, so the two pictures are the same pixel for pixel.
    CentreOn(100 + 150 * 7.0, 100 + 100 * 7.0, View().GetZoom() * 12.0);
    const QImage batched = Grab();
    View().SetBatchPlainCurves(false);
    const QImage single = Grab();
    View().SetBatchPlainCurves(true);
    SaveScreenshot(batched, "main_view_large_job_batched");
    ASSERT_EQ(batched.size(), single.size());
    int different = 0;
    for (int y = 0; y < batched.height(); ++y)
        for (int x = 0; x < batched.width(); ++x)
            different += batched.pixel(x, y) != single.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(different, 0);
}

// A closed circle of many vertices, as an imported circle comes in.
CCompoundCurve* CircleCurve(double x, double y, double radius, int cutter, int vertices = 260) {
    auto* curve = new CCompoundCurve;
    for (int i = 0; i <= vertices; ++i) {
        const double a = 2.0 * M_PI * (i % vertices) / vertices;
        curve->m_aVertices.Add(new CDot(x + radius * std::cos(a), y + radius * std::sin(a), 0));
    }
    return ReadyTestCurve(curve, cutter);
}

// The pixels of a that differ from b and whose colour b shows nowhere within one pixel, leaving out
// those that free marks.
int PixelsAPixelAway(const QImage& a, const QImage& b, const std::vector<bool>& free) {
    int stray = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb colour = a.pixel(x, y);
            if (colour == b.pixel(x, y) || free[static_cast<std::size_t>(y * a.width() + x)])
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int px = x + dx, py = y + dy;
                    near =
                        px >= 0 && py >= 0 && px < b.width() && py < b.height() && b.pixel(px, py) == colour;
                }
            stray += near ? 0 : 1;
        }
    return stray;
}

// A band's chain keeps the ends and a part of the vertices in their order, and every vertex it
// leaves out lies within the band's tolerance of it; a closed curve smaller than the tolerance
// keeps a vertex beside its ends, so that it still shows.
TEST(PlainCurveBatchThinning, LeftOutVerticesLieWithinTheTolerance) {
    auto circle = [](double radius, int n) {
        std::vector<float> chain;
        for (int i = 0; i <= n; ++i) {
            const double a = 2.0 * M_PI * (i % n) / n;
            chain.insert(chain.end(), {static_cast<float>(radius * std::cos(a)),
                                       static_cast<float>(radius * std::sin(a)), 0.0f});
        }
        return chain;
    };
    std::vector<float> zigzag;
    for (int i = 0; i < 200; ++i)
        zigzag.insert(zigzag.end(),
                      {static_cast<float>(i), static_cast<float>(i % 2 == 0 ? 0.0 : 0.3 + i % 7), 0.0f});
    struct Case {
        const char* name;
        std::vector<float> chain;
        double tolerance;
        std::size_t mostKept;  // vertices
    };
    const std::vector<Case> cases = {
        {"circle", circle(100.0, 260), 0.5, 80},
        {"circle seen far", circle(10.0, 260), 2.0, 10},
        {"circle under the tolerance", circle(0.1, 260), 1.0, 3},
        {"square", {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 0}, 0.5, 5},
        {"zigzag", zigzag, 1.0, 200},
        // The vertex after the bump lies near it but farther from the chord than the tolerance.
        {"bump", {0, 0, 0, 5, 0.99f, 0, 5, 1.89f, 0, 10, 0, 0, 15, -5, 0, 20, 0, 0}, 1.0, 6},
        {"every vertex", circle(5.0, 50), 0.0, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> out;
        PlainCurveBatch::AppendThinned(c.chain, c.tolerance, out);
        const std::size_t n = c.chain.size() / 3, m = out.size() / 3;
        ASSERT_GE(m, 2u);
        EXPECT_LE(m, c.mostKept);
        if (c.tolerance == 0.0) {
            EXPECT_EQ(out, c.chain);
        }
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 3, c.chain.begin()));
        EXPECT_TRUE(std::equal(out.end() - 3, out.end(), c.chain.end() - 3));
        if (n > 2 && c.chain[0] == c.chain[c.chain.size() - 3] && c.chain[1] == c.chain[c.chain.size() - 2]) {
            EXPECT_GE(m, 3u) << "a closed curve keeps a vertex beside its ends";
        }
        // Kept vertices in order, each left-out one within the tolerance of the segment between
        // the kept vertices around it.
        std::size_t next = 0;
        std::size_t previousKept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const float* p = &c.chain[i * 3];
            if (next < m && std::equal(p, p + 3, &out[next * 3])) {
                previousKept = next++;
                continue;
            }
            ASSERT_LT(next, m) << "vertex " << i << " after the last kept one";
            const float* a = &out[previousKept * 3];
            const float* b = &out[next * 3];
            const double ux = b[0] - a[0], uy = b[1] - a[1];
            const double length = ux * ux + uy * uy;
            double dx = p[0] - a[0], dy = p[1] - a[1];
            if (length > 0.0) {
                const double t = std::clamp((dx * ux + dy * uy) / length, 0.0, 1.0);
                dx -= t * ux;
                dy -= t * uy;
            }
            EXPECT_LE(std::hypot(dx, dy), c.tolerance + 1e-4) << "vertex " << i;
        }
        EXPECT_EQ(next, m) << "every kept vertex is one of the chain's, in order";
    }
}

// A large frame drawn in parts side by side on the software renderer gives the picture of the
// batch drawn in one go, pixel for pixel, over curves of three colours, fills and selected
// (stippled) curves, overlapping (where the parts' order shows), whole and cut at the view's
// border.
TEST_F(MainWindow, ABatchDrawnInPartsLooksTheSameAsOneDrawnInOneGo) {
    ShowFrame();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_color_assign[1] = RGB(0, 200, 255);
    int k = 0;
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 30; ++column, ++k) {
            const double x = 150.0 + column * 55.0;
            const double y = 150.0 + row * 70.0;
            const int cutter = k % 7 == 0 ? -1 : k % 5 == 0 ? 3 : k % 2;
            // Neighbours overlap, so that the order of the parts shows where colours meet.
            CCompoundCurve* curve = k % 3 == 0 ? SquareCurve(x, y, 40.0, cutter)
                                               : CircleCurve(x, y, 20.0 + (k % 4) * 6.0, cutter);
            if (k % 4 == 1)
                curve->m_bSelected = 1;
            m_document->m_arrCurves.Add(curve);
        }
    m_document->RebuildPages();
    View().OnFitTable();
    const double fitted = View().GetZoom();
    for (const double zoom : {fitted, fitted * 5.0}) {
        SCOPED_TRACE(zoom);
        CentreOn(zoom == fitted ? 1000 : 600, zoom == fitted ? 800 : 500, zoom);
        View().SetBatchPlainCurves(true);
        View().PlainCurves().SetParallelVertices(1);
        const QImage parts = Grab();
        const int partsDrawn = View().PlainCurves().ParallelParts();
        View().PlainCurves().SetParallelVertices(PlainCurveBatch::kParallelVertices * 1000);
        const QImage whole = Grab();
        EXPECT_EQ(View().PlainCurves().ParallelParts(), 0);
        View().PlainCurves().SetParallelVertices(PlainCurveBatch::kParallelVertices);
        const std::string suffix = zoom == fitted ? "" : "_close";
        SaveScreenshot(parts, "main_view_batch_in_parts" + suffix);
        EXPECT_GT(partsDrawn, 1) << "the software renderer draws the frame in parts";
        ASSERT_EQ(parts.size(), whole.size());
        int different = 0;
        for (int y = 0; y < parts.height(); ++y)
            for (int x = 0; x < parts.width(); ++x)
                different += parts.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(different, 0);
    }
}

// The parts' contexts hold tens of megabytes of the renderer's: a view idle for a while ends them
// and its next frame draws the same picture with fresh ones; the job closed ends them, and so does
// a far smaller job in place of a large one, whose first frame starts fresh parts; a job about as
// large as the one before keeps them.
TEST_F(MainWindow, TheBatchsPartsEndWhenIdleWithTheirJobOrForAFarSmallerOne) {
    ShowFrame();
    auto fill = [&](int count) {
        for (int k = 0; k < count; ++k)
            m_document->m_arrCurves.Add(
                CircleCurve(150.0 + (k % 40) * 40.0, 150.0 + (k / 40) * 40.0, 15.0, k % 2));
        m_document->RebuildPages();
    };
    fill(400);
    View().OnFitTable();
    View().SetBatchPlainCurves(true);
    PlainCurveBatch& batch = View().PlainCurves();
    batch.SetParallelVertices(1);
    View().SetParallelDrawIdle(std::chrono::milliseconds(1000));
    const QImage drawn = Grab();
    const std::size_t large = batch.ParallelPartsJobVertices();
    ASSERT_GT(large, 0u) << "the large job is drawn in parts";
    QTest::qWait(100);
    EXPECT_EQ(batch.ParallelPartsJobVertices(), large) << "not idle yet";
    QElapsedTimer clock;
    clock.start();
    while (batch.ParallelPartsJobVertices() != 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(batch.ParallelPartsJobVertices(), 0u) << "an idle view ends its parts";
    const QImage again = Grab();
    SaveScreenshot(again, "main_view_batch_in_parts_after_idle");
    EXPECT_GT(batch.ParallelParts(), 1);
    EXPECT_TRUE(again == drawn) << "fresh parts draw the same picture";
    View().SetParallelDrawIdle(CRuviRIView::kParallelDrawIdle);
    // One curve more builds the records again; the parts stay.
    fill(1);
    Grab();
    EXPECT_GE(batch.ParallelPartsJobVertices(), large);
    // A tenth of the job in its place: fresh parts draw it.
    m_document->DeleteContents();
    fill(40);
    Grab();
    EXPECT_GT(batch.ParallelPartsJobVertices(), 0u);
    EXPECT_LT(batch.ParallelPartsJobVertices(), large / 5);
    // No job on show: no parts.
    m_document->DeleteContents();
    m_document->RebuildPages();
    Grab();
    EXPECT_EQ(batch.ParallelPartsJobVertices(), 0u);
    batch.SetParallelVertices(PlainCurveBatch::kParallelVertices);
}

// Seen from far, the batch draws each small curve from the few vertices that its pixels can show;
// the picture stays that of every curve drawing all its vertices itself to within a pixel, for
// curves from smaller than a pixel to large ones, with and without a head, filled, selected (stippled) and
// the one being edited (green). Close up every vertex is drawn again.
TEST_F(MainWindow, ThinnedBatchesOfAFarViewLookTheSameToWithinAPixel) {
    ShowFrame();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_color_assign[1] = RGB(0, 200, 255);
    const double radii[] = {0.3, 0.9, 2.2, 4.0, 9.0, 30.0};
    int k = 0;
    CCompoundCurve* edited = nullptr;
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 24; ++column, ++k) {
            const double x = 150.0 + column * 75.0;
            const double y = 150.0 + row * 110.0;
            const int cutter = k % 7 == 0 ? -1 : k % 5 == 0 ? 3 : k % 2;
            CCompoundCurve* curve = k % 4 == 3 ? SquareCurve(x, y, radii[k % 6], cutter)
                                               : CircleCurve(x, y, radii[(k / 2) % 6], cutter);
            if (k % 11 == 0)
                curve->m_bSelected = 1;
            if (k == 40)
                edited = curve;
            m_document->m_arrCurves.Add(curve);
        }
    // Large circles, on which a chain straying more than half a pixel would show.
    m_document->m_arrCurves.Add(CircleCurve(700, 600, 60.0, 0));
    m_document->m_arrCurves.Add(CircleCurve(412, 315, 25.0, 1));
    m_document->m_pEditCurve = edited;
    m_document->RebuildPages();
    View().OnFitTable();
    const double fitted = View().GetZoom();
    for (const double zoom : {fitted, fitted * 3.0, fitted * 40.0}) {
        SCOPED_TRACE(zoom);
        CentreOn(zoom == fitted ? 1000 : 400, zoom == fitted ? 800 : 300, zoom);
        View().SetBatchPlainCurves(true);
        const QImage batched = Grab();
        const std::size_t drawn = View().PlainCurves().DrawnVertexCount();
        const std::size_t full = View().PlainCurves().FullVertexCount();
        View().SetBatchPlainCurves(false);
        const QImage single = Grab();
        View().SetBatchPlainCurves(true);
        const std::string suffix = zoom == fitted ? "far" : zoom == fitted * 3.0 ? "middle" : "close";
        SaveScreenshot(batched, "main_view_thinned_" + suffix);
        SaveScreenshot(single, "main_view_thinned_one_by_one_" + suffix);
        ASSERT_EQ(batched.size(), single.size());
        // A curve smaller than two pixels lights a pixel or two, or none, as the rasterizer's rule
        // for lines shorter than a pixel falls; the thinned chain may fall the other way there, in
        // the curve's own pixels. A selected curve's dashes start where the rasterizer's count of
        // its pixels puts them, which a shorter chain moves along the curve. Everywhere else both
        // pictures agree to within a pixel.
        const int width = batched.width();
        std::vector<bool> tiny(static_cast<std::size_t>(width * batched.height()), false);
        std::vector<bool> selected = tiny;
        int tinyCurves = 0;
        for (INT_PTR i = 0; i < m_document->m_arrCurves.GetSize(); ++i) {
            const CCompoundCurve& curve = *m_document->m_arrCurves[i];
            const QPointF low = Screen(curve.m_box.m_dMinX, curve.m_box.m_dMinY);
            const QPointF high = Screen(curve.m_box.m_dMaxX, curve.m_box.m_dMaxY);
            const bool small = std::fabs(high.x() - low.x()) < 2.0 && std::fabs(high.y() - low.y()) < 2.0;
            if (!small && curve.m_bSelected == 0)
                continue;
            tinyCurves += small ? 1 : 0;
            std::vector<bool>& mask = small ? tiny : selected;
            for (int y = static_cast<int>(std::min(low.y(), high.y())) - 2;
                 y <= static_cast<int>(std::max(low.y(), high.y())) + 2; ++y)
                for (int x = static_cast<int>(std::min(low.x(), high.x())) - 2;
                     x <= static_cast<int>(std::max(low.x(), high.x())) + 2; ++x)
                    if (x >= 0 && y >= 0 && x < width && y < batched.height())
                        mask[static_cast<std::size_t>(y * width + x)] = true;
        }
        std::vector<bool> free = tiny;
        for (std::size_t i = 0; i < free.size(); ++i)
            free[i] = free[i] || selected[i];
        EXPECT_EQ(PixelsAPixelAway(batched, single, free), 0) << tinyCurves << " curves under two pixels";
        EXPECT_EQ(PixelsAPixelAway(single, batched, free), 0) << tinyCurves << " curves under two pixels";
        // The selected curves show dashed on their outline: each dash pixel within a pixel of the
        // outline that the curves draw unselected, and about as many dash pixels as the curves' own
        // dashes have.
        std::vector<CCompoundCurve*> chosen;
        for (INT_PTR i = 0; i < m_document->m_arrCurves.GetSize(); ++i)
            if (m_document->m_arrCurves[i]->m_bSelected != 0) {
                chosen.push_back(m_document->m_arrCurves[i]);
                chosen.back()->m_bSelected = 0;
            }
        View().SetBatchPlainCurves(false);
        const QImage outline = Grab();
        View().SetBatchPlainCurves(true);
        for (CCompoundCurve* curve : chosen)
            curve->m_bSelected = 1;
        // A selected fill takes the inverse colour: a dash is any colour on the outline.
        const QRgb background = single.pixel(0, single.height() - 1);
        int dashes = 0, ownDashes = 0, offOutline = 0;
        for (std::size_t i = 0; i < selected.size(); ++i) {
            if (!selected[i] || tiny[i])
                continue;
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            ownDashes += single.pixel(x, y) != background ? 1 : 0;
            if (batched.pixel(x, y) == background)
                continue;
            ++dashes;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int px = x + dx, py = y + dy;
                    near = px >= 0 && py >= 0 && px < width && py < outline.height() &&
                           outline.pixel(px, py) != background;
                }
            offOutline += near ? 0 : 1;
        }
        EXPECT_EQ(offOutline, 0) << "dash pixels off the outline";
        if (zoom != fitted * 40.0) {
            EXPECT_GT(ownDashes, 0);
        }
        EXPECT_NEAR(dashes, ownDashes, ownDashes * 0.25);
        if (zoom == fitted) {
            EXPECT_LT(drawn * 4, full) << "seen whole, the small circles draw a few vertices each";
        }
    }
    m_document->m_pEditCurve = nullptr;
}

// A job of a million vertices builds its batch over its first frames, each returning to the window
// (the records, then the zoom band's arrays), and draws it in the frame after without being asked
// again; a zoom then needs one frame.
TEST_F(MainWindow, ALargeJobsBatchIsBuiltOverFramesThatEachReturnToTheWindow) {
    ShowFrame();
    for (int k = 0; k < 4000; ++k)
        m_document->m_arrCurves.Add(CircleCurve(150.0 + (k % 80) * 22.0, 150.0 + (k / 80) * 22.0, 8.0, 0));
    m_document->RebuildPages();
    View().OnFitTable();
    int frames = 0;
    std::vector<std::size_t> drawn;
    QObject::connect(&View(), &QOpenGLWidget::frameSwapped, &View(), [&] {
        ++frames;
        drawn.push_back(View().PlainCurves().DrawnVertexCount());
    });
    View().update();
    QElapsedTimer clock;
    clock.start();
    while ((drawn.empty() || drawn.back() == 0 || View().PlainCurves().Building()) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(View().PlainCurves().FullVertexCount(), 1000000u);
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], 0u) << "the first frame makes the records";
    EXPECT_EQ(drawn[1], 0u) << "the second builds the band's arrays";
    EXPECT_GT(drawn.back(), 0u);
    EXPECT_FALSE(View().PlainCurves().Building());
    EXPECT_TRUE(ColourNear(Grab(), Screen(158, 150).x(), Screen(158, 150).y(), kMagenta));
    CentreOn(500, 500, View().GetZoom() * 3.0);
    Grab();
    EXPECT_GT(View().PlainCurves().DrawnVertexCount(), 0u) << "a zoom draws in its own frame";
}

// A large job's build taken in small steps, one a frame, returns to the window after each step
// and ends with the picture that a build in one go draws; a zoom to a band not built yet draws
// from the band drawn last meanwhile, so the job never disappears.
TEST_F(MainWindow, ALargeJobsBuildInSmallStepsEndsWithThePictureOfABuildInOneGo) {
    ShowFrame();
    for (int k = 0; k < 4000; ++k)
        m_document->m_arrCurves.Add(CircleCurve(150.0 + (k % 80) * 22.0, 150.0 + (k / 80) * 22.0, 8.0, k % 3));
    m_document->RebuildPages();
    View().OnFitTable();
    PlainCurveBatch& batch = View().PlainCurves();
    int frames = 0;
    int emptyFrames = 0;
    QObject::connect(&View(), &QOpenGLWidget::frameSwapped, &View(), [&] {
        ++frames;
        emptyFrames += batch.DrawnVertexCount() == 0 ? 1 : 0;
    });
    auto runFrames = [&](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    auto uploaded = [&](std::size_t before) { return [&batch, before] { return batch.UploadCount() > before; }; };
    batch.SetBuildStep(std::chrono::milliseconds(0), 50000);
    View().update();
    runFrames([&] { return frames > 0 && !batch.Building(); });
    EXPECT_GE(batch.FullVertexCount(), 1000000u);
    EXPECT_GE(emptyFrames, 30) << "each step of 50,000 vertices is a frame of its own";
    const QImage inSteps = Grab();
    ASSERT_GT(batch.DrawnVertexCount(), 0u);
    // A zoom to another band: the frame after it draws the job from the band before.
    const std::size_t uploads = batch.UploadCount();
    CentreOn(500, 500, View().GetZoom() * 3.0);
    Grab();
    EXPECT_EQ(batch.UploadCount(), uploads) << "the new band is not built in one frame";
    EXPECT_GT(batch.DrawnVertexCount(), 0u) << "the band before stands in";
    EXPECT_FALSE(batch.Building());
    emptyFrames = 0;
    View().update();
    runFrames(uploaded(uploads));
    EXPECT_EQ(emptyFrames, 0);
    EXPECT_FALSE(batch.BandBuilding());
    // The circle about (502, 502), of head 1, in the zoomed picture drawn from its own band.
    const QPointF onCircle = Screen(510, 502);
    EXPECT_TRUE(ColourNear(Grab(), onCircle.x(), onCircle.y(), kMagenta));
    // The same job built in one go draws the same picture.
    View().OnFitTable();
    const std::size_t builds = batch.BuildCount();
    batch.SetBuildStep(std::chrono::milliseconds(10000), 100000000);
    CCompoundCurve* last = m_document->m_arrCurves[m_document->m_arrCurves.GetSize() - 1];
    last->m_bHidden = 1;
    View().update();
    runFrames([&] { return batch.BuildCount() > builds && !batch.Building(); });
    last->m_bHidden = 0;
    View().update();
    runFrames([&] { return batch.BuildCount() > builds + 1 && !batch.Building(); });
    const QImage inOneGo = Grab();
    ASSERT_EQ(inOneGo.size(), inSteps.size());
    EXPECT_TRUE(inOneGo == inSteps) << "the steps drew another picture";
}

// The batch's buffers are built once: frames of an unchanged job (a zoom, a pan, a selection, a
// curve given another head) draw from them, and a moved curve builds them again, so the picture
// follows the job.
TEST_F(MainWindow, BatchBuffersAreBuiltOnceAndFollowTheCurvesChanges) {
    ShowFrame();
    std::vector<CCompoundCurve*> curves;
    for (int k = 0; k < 4; ++k) {
        curves.push_back(SquareCurve(200 + 400 * k, 400, 300, 0));
        m_document->m_arrCurves.Add(curves.back());
    }
    m_document->RebuildPages();
    View().OnFitTable();
    Grab();
    const std::size_t built = View().PlainCurves().BuildCount();
    CentreOn(800, 550, View().GetZoom() * 1.25);
    Grab();
    CentreOn(900, 550, View().GetZoom());
    Grab();
    EXPECT_EQ(View().PlainCurves().BuildCount(), built) << "zoom and pan reuse the buffers";
    View().OnFitTable();
    const QPointF before = Screen(200, 400);
    EXPECT_TRUE(ColourNear(Grab(), before.x(), before.y(), kMagenta));
    curves[0]->Move(0, 300, 0);
    QImage image = Grab();
    EXPECT_EQ(View().PlainCurves().BuildCount(), built + 1);
    EXPECT_FALSE(ColourNear(image, before.x(), before.y(), kMagenta, 1)) << "the moved curve left its place";
    const QPointF after = Screen(200, 700);
    EXPECT_TRUE(ColourNear(image, after.x(), after.y(), kMagenta));
    // A selection only moves the curve to the stippled call.
    curves[1]->m_bSelected = 1;
    Grab();
    EXPECT_EQ(View().PlainCurves().BuildCount(), built + 1);
    // Another head only moves the curve's strip to the calls of its new colour.
    const QPointF third = Screen(1000, 400);
    EXPECT_TRUE(ColourNear(Grab(), third.x(), third.y(), kMagenta));
    curves[2]->m_nLayer = 4;
    image = Grab();
    EXPECT_EQ(View().PlainCurves().BuildCount(), built + 1);
    EXPECT_TRUE(ColourNear(image, third.x(), third.y(), kRed)) << "drawn in its new colour";
    EXPECT_FALSE(ColourNear(image, third.x(), third.y(), kMagenta, 1));
}

// The pick pass keeps one name per entity kind and, under it, each entity's own name, while the
// render pass draws the plain curves together; an empty list pushes no name.
TEST_F(MainWindow, PickPassNamesEveryEntityWhileRenderingBatches) {
    ShowFrame();
    for (int k = 0; k < 2; ++k) {
        auto* line = new CLine(200, 300 + 200 * k, 1200, 300 + 200 * k);
        line->BuildPointArray();
        line->m_nPickName = k;
        m_document->m_arrLines.Add(line);
    }
    for (int k = 0; k < 3; ++k) {
        CCompoundCurve* curve = SquareCurve(300 + 500 * k, 900, 300, 0);
        curve->m_iIndex = k;
        m_document->m_arrCurves.Add(curve);
    }
    m_document->RebuildPages();
    View().OnFitTable();
    Grab();
    EXPECT_EQ(View().BatchedCurveCount(), 3u);

    View().makeCurrent();
    std::vector<GLuint> buffer(4096);
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    View().RenderForPick();
    const int hits = glRenderMode(GL_RENDER);
    View().doneCurrent();
    std::vector<std::vector<GLuint>> stacks;
    for (int h = 0, i = 0; h < hits; ++h) {
        const GLuint count = buffer[i];
        stacks.emplace_back(buffer.begin() + i + 3, buffer.begin() + i + 3 + count);
        i += 3 + static_cast<int>(count);
    }
    auto has = [&](std::vector<GLuint> stack) {
        return std::find(stacks.begin(), stacks.end(), stack) != stacks.end();
    };
    for (GLuint k = 0; k < 2; ++k)
        EXPECT_TRUE(has({0xFFFFFFFFu, 1, k})) << "line " << k;
    for (GLuint k = 0; k < 3; ++k)
        EXPECT_TRUE(has({0xFFFFFFFFu, 6, k})) << "curve " << k;
    for (const auto& stack : stacks)
        EXPECT_TRUE(stack.size() < 2 || stack[1] == 1 || stack[1] == 6) << "no name for an empty list";
}

TEST_F(MainWindow, ViewCommandsSwitchModesAndTheirMarks) {
    ShowFrame();
    CRuviRIView& view = View();
    struct Case {
        unsigned command;
        int mode;
    };
    for (const Case& c : {Case{32774, 1}, Case{32775, 3}, Case{32776, 2}}) {
        view.m_iViewMode = 0;
        EXPECT_TRUE(view.OnCommand(c.command));
        EXPECT_EQ(view.m_iViewMode, c.mode) << c.command;
        EXPECT_TRUE(view.OnCommand(c.command));
        EXPECT_EQ(view.m_iViewMode, 0) << c.command << " a second time switches it off";
    }
    view.m_iViewMode = 1;
    EXPECT_TRUE(view.IsCommandChecked(32774));
    EXPECT_FALSE(view.IsCommandChecked(32775));
    view.m_iViewMode = 3;
    EXPECT_TRUE(view.IsCommandChecked(32775));
    for (int mode : {0, 1, 2, 3}) {
        view.m_iViewMode = mode;
        EXPECT_FALSE(view.IsCommandEnabled(32776)) << mode;
    }
    view.OnCommand(32829);
    EXPECT_EQ(view.m_bZoomWindow, 1);
    EXPECT_EQ(view.m_iViewMode, 0);
    view.OnCommand(32791);
    EXPECT_EQ(view.m_bShowAxes, 0);
    view.OnCommand(32791);
    EXPECT_EQ(view.m_bShowAxes, 1);
    EXPECT_FALSE(view.OnCommand(12345));
}

TEST_F(MainWindow, OriginCornerTwoTurnsTheViewAndTheInitialUpdateKeepsIt) {
    ruviri::InitMachineCard().m_Para.m_bOriginPosition = 2;
    ruviri::InitMachineCard().SaveParameters();
    ShowFrame();
    EXPECT_FLOAT_EQ(View().m_fRotZ, 180.0f);
    EXPECT_FLOAT_EQ(View().m_fRotX, 0.0f);
    EXPECT_EQ(View().GetRotation(), 180.0f);
}

TEST_F(MainWindow, FirstSizeStartsTimerOneOnce) {
    g_aiDisplayFlags[12] = 0;
    CMainFrame& frame = ShowFrame();
    EXPECT_EQ(g_aiDisplayFlags[12], 1);
    frame.resize(1000, 700);
    QTest::qWait(50);
    EXPECT_EQ(g_aiDisplayFlags[12], 1);
}

}  // namespace

namespace {

// The machine's push buttons, polled by the view's timer 2, reach the frame and its panels.
TEST_F(MainWindow, PushButtonsReachTheFrameThroughTheViewsTimer) {
    CMainFrame& frame = ShowFrame();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_combox_StartB_port = 3;
    para.m_combox_StopB_port = 4;
    auto& sim = ruviri::gts::SimCard::Current();
    QSignalSpy commands(&frame, &CMainFrame::BottomPanelCommand);
    QSignalSpy stopped(&frame, &CMainFrame::BottomPanelStopped);

    ASSERT_TRUE(frame.m_bStopped);
    sim.SetInput(ruviri::gts::InputBank::General, 3, true);
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(), 1, 3000);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 1545) << "start while stopped: the start/pause button";
    sim.SetInput(ruviri::gts::InputBank::General, 3, false);

    frame.m_bStopped = false;
    sim.SetInput(ruviri::gts::InputBank::General, 4, true);
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 3000);
    EXPECT_TRUE(frame.m_bStopped) << "the stop button sets the frame's stopped flag";
    sim.SetInput(ruviri::gts::InputBank::General, 4, false);
    QTest::qWait(250);
    g_bStopRequest = 0;
    para.m_combox_StartB_port = 0;
    para.m_combox_StopB_port = 0;

    // The frame gives the card's links back when it goes.
    m_frame.reset();
    EXPECT_FALSE(ruviri::GetCardPanelHooks().isFrameStopped);
}

TEST_F(MainWindow, DocumentCommandsSeeTheCuttersShownAndEndFreeDrawing) {
    ShowFrame();
    CRuviRIView& view = View();
    CDocViewLink& link = view;
    view.m_abCutterVisible[2] = 0;
    EXPECT_TRUE(link.IsCutterShown(0));
    EXPECT_FALSE(link.IsCutterShown(2));
    EXPECT_TRUE(link.IsCutterShown(99)) << "the router mark has no show flag";
    EXPECT_TRUE(link.IsCutterShown(100)) << "nor has a layer group";
    EXPECT_TRUE(link.IsCutterShown(-1));
    view.m_abCutterVisible[2] = 1;

    view.m_pEntityUnderConstruction = new CLine(0, 0, 10, 10);
    link.DiscardEntityUnderConstruction();
    EXPECT_EQ(view.m_pEntityUnderConstruction, nullptr);
    link.DiscardEntityUnderConstruction();  // nothing under construction: nothing happens
}

}  // namespace
