// The operator's road through the program's own main window, in both languages: a drawing named
// on the command line, select all, a head, home, start, pause, resume and the end of the job,
// save, close with the save question, and the job reopened; and the File > Open dialog over the
// job, whose typing never reaches it. A screenshot of every step goes to build/tests/screenshots.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "app/card/CardCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/Log.h"
#include "controls/LangQ.h"
#include "dialogs/DialogSealPart.h"
#include "dialogs/DlgSealPartInfoOutput.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/DialogUserParameter.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/RunFlags.h"
#include "serial/core/iUart.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "dialogs/serial/NetDlg.h"
#include "dialogs/serial/UartDlg.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgLeftControl.h"
#include "ui/FileDialogsQt.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxQt.h"

namespace {

using road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

const std::string kDrawing = RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf";
constexpr int kTextPauseQuestion = 677;
constexpr int kTextSaveChanges = 3170;
constexpr int kTextHomingDone = 1206;
constexpr int kTextRunning = 3175;
constexpr int kTextPaused = 3176;
constexpr int kTextFinished = 3177;

class OperatorRoad : public MainWindowShellFixture, public ::testing::WithParamInterface<int> {
protected:
    QString Tag() const { return GetParam() == 1 ? "road_en" : "road_zh"; }

    bool WaitForTheDrawing() {
        return QTest::qWaitFor(
            [&] { return g_bDocOpIdle != 0 && g_bDocReady != 0 && Document().m_arrCurves.GetSize() > 0; },
            15000);
    }

    // The share of the view's client that the drawing's box takes, in the tighter direction.
    double DrawingShareOfTheView() {
        Document().RecomputeExtents();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        View().WorldToScreen(Document().m_dMinX, Document().m_dMinY, 0, &x0, &y0);
        View().WorldToScreen(Document().m_dMaxX, Document().m_dMaxY, 0, &x1, &y1);
        const CSize client = View().GetClientSize();
        return std::max(std::abs(x1 - x0) / client.cx, std::abs(y1 - y0) / client.cy);
    }

    // Pixels of the view in a colour far from the background's.
    int DrawnPixels() {
        View().update();
        const QImage image = View().grabFramebuffer();
        const QColor background = image.pixelColor(image.width() / 2, 2);
        int count = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                        std::abs(c.blue() - background.blue()) >
                    300)
                    ++count;
            }
        return count;
    }

    int CurvesOnHead(int head) {
        int count = 0;
        for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i)
            count += Document().m_arrCurves[i]->m_nLayer == head ? 1 : 0;
        return count;
    }
};

TEST_P(OperatorRoad, FromTheCommandLineThroughTheRunToTheReopenedJob) {
    const int language = GetParam();
    CMainFrame& frame = Start(language, {QString::fromStdString(kDrawing)});
    // The drawing named on the command line is opened after start-up, as File > Open opens it.
    ASSERT_TRUE(WaitForTheDrawing());
    QTest::qWait(300);
    const int curves = static_cast<int>(Document().m_arrCurves.GetSize());
    ASSERT_GE(curves, 3);
    EXPECT_GT(DrawingShareOfTheView(), 0.6) << "the view is fitted to the drawing";
    EXPECT_GT(DrawnPixels(), 200) << "curves without a head show on the background";
    EXPECT_EQ(frame.windowTitle(), "ezdxf-r2000.dxf * - " + Text(1));
    Shot(Tag() + "_1_open");

    Press(Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < curves; ++i)
        EXPECT_NE(Document().m_arrCurves[i]->m_bSelected, 0) << i;
    Press(Qt::Key_F1);
    EXPECT_EQ(CurvesOnHead(0), curves) << "F1 gives the selection head 1";
    Shot(Tag() + "_2_after_F1");

    PlaceHomeSwitches();
    Press(Qt::Key_F7);
    const bool homedOk = WaitForStatus(kTextHomingDone);
    if (!homedOk)
        for (const auto& worker : ruviri::InitMachineCard().HomeAllWorkerResults())
            ADD_FAILURE() << "home-all worker " << static_cast<int>(worker.worker) << ": " << worker.result;
    EXPECT_TRUE(homedOk) << StatusText().toStdString();
    EXPECT_EQ(ruviri::InitMachineCard().m_bAxisHomed[0], 1);
    EXPECT_EQ(ruviri::InitMachineCard().m_bAxisHomed[1], 1);
    Shot(Tag() + "_3_homed");

    // The pause question keeps the job paused (Yes) until the next start.
    Answer([](const std::string& text) {
        return text == GetLangText(kTextPauseQuestion).GetString() ? IDYES : IDOK;
    });
    ClearMessages();
    // Two seconds into the job the card's clock waits until the operator has pressed F5 again.
    ClockHold hold(*this, 2'000'000);
    Press(Qt::Key_F5);
    // A failed wait ends the test; the hold's end lets the card's clock go on.
    ASSERT_TRUE(hold.WaitUntilHeld(10000)) << "the job did not run two seconds";
    EXPECT_TRUE(WaitForStatus(kTextRunning, 5000)) << StatusText().toStdString();
    Shot(Tag() + "_4_running");
    Press(Qt::Key_F5);
    hold.Release();
    const std::string question = GetLangText(kTextPauseQuestion).GetString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> said = Messages();
            return std::find(said.begin(), said.end(), question) != said.end();
        },
        10000))
        << "the pause question";
    EXPECT_TRUE(WaitForStatus(kTextPaused, 10000)) << StatusText().toStdString();
    Shot(Tag() + "_5_paused");
    Press(Qt::Key_F5);
    EXPECT_TRUE(WaitForStatus(kTextFinished, 30000)) << StatusText().toStdString();
    Shot(Tag() + "_6_finished");

    // Save (Alt+S, the Save item's key) as a job file: the title names it, the status bar says so.
    const fs::path saved = ruviri::test::ProgramFolder() / "road.krv";
    m_chosen = {saved.string()};
    ASSERT_TRUE(PressUntil(Qt::Key_S, Qt::AltModifier, [&] { return fs::exists(saved); }));
    EXPECT_EQ(frame.windowTitle(), "road.krv - " + Text(1));
    EXPECT_TRUE(StatusText().contains("road.krv")) << StatusText().toStdString();
    Shot(Tag() + "_7_saved");

    // A change after the save; closing asks, and No leaves the file as saved.
    Press(Qt::Key_F9);
    EXPECT_EQ(CurvesOnHead(0), 0);
    EXPECT_EQ(frame.windowTitle(), "road.krv * - " + Text(1));
    ClearMessages();
    Answer([](const std::string&) { return IDNO; });
    EXPECT_TRUE(frame.CloseMainWindow());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(QString::fromStdString(Messages()[0]), Text(kTextSaveChanges).replace("%s", "road.krv"));

    // The saved job brings its curves and heads back.
    m_shell->Exit();
    m_shell.reset();
    Answer({});
    Start(language, {QString::fromStdString(saved.string())});
    ASSERT_TRUE(WaitForTheDrawing());
    QTest::qWait(300);
    EXPECT_EQ(static_cast<int>(Document().m_arrCurves.GetSize()), curves);
    EXPECT_EQ(CurvesOnHead(0), curves);
    EXPECT_GT(DrawingShareOfTheView(), 0.6);
    EXPECT_EQ(Frame().windowTitle(), "road.krv - " + Text(1));
    Shot(Tag() + "_8_reopened");
}

// A job of two copies of a large circle of 754,000 points each (every point of one on the other's
// outline, so no point tells whether one lies in the other) opens from the command line and shows
// both within the drawing's usual wait: the contour search no longer walks the whole outline for
// each point, which took hours here.
TEST_P(OperatorRoad, AJobOfTwoCopiesOfALargeCircleOpensAtOnce) {
    const std::string job = RUVIRI_SOURCE_DIR "/tests/fuzz/regressions/cutting_curves/copies-of-a-large-circle.krv";
    Start(GetParam(), {QString::fromStdString(job)});
    ASSERT_TRUE(WaitForTheDrawing());
    ASSERT_EQ(Document().m_arrCurves.GetSize(), 2);
    EXPECT_GT(Document().m_arrCurves[0]->m_aVertices.GetSize(), 700000);
    EXPECT_EQ(Document().m_arrCurves[0]->m_nDepth + Document().m_arrCurves[1]->m_nDepth, 0);
    EXPECT_GT(DrawingShareOfTheView(), 0.6);
    Shot(Tag() + "_two_copies_of_a_large_circle");
}

// Typing into the open File > Open dialog, until its completer shows, changes nothing in the job
// behind it: the letters that are commands in the main window (G groups, H ungroups) stay text.
TEST_P(OperatorRoad, TypingInTheOpenDialogLeavesTheJobAlone) {
    Start(GetParam(), {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(WaitForTheDrawing());
    Press(Qt::Key_A, Qt::ControlModifier);
    const int curves = static_cast<int>(Document().m_arrCurves.GetSize());
    const int undo = Document().m_UndoStack.GetUndoCount();
    SetFileChooser(&ruviri::ShowQtFileDialog);
    bool typed = false;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || typed)
            return;
        QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr)
            return;
        watch.stop();
        name->setFocus();
        const std::string path = fs::path(kDrawing).parent_path().string() + "/ez";
        // As typed, through the dialog's window: the completer's list may have the keys then.
        for (const QChar c : QString::fromStdString(path))
            QTest::keyClick(dialog->windowHandle(), c.toLatin1());
        QTest::qWait(300);
        for (const Qt::Key key : {Qt::Key_H, Qt::Key_G, Qt::Key_Space, Qt::Key_Delete, Qt::Key_F1})
            QTest::keyClick(dialog->windowHandle(), key);
        QTest::qWait(100);
        ScreenShot(Tag() + "_open_dialog_typing");
        typed = true;
        dialog->reject();
    });
    watch.start();
    // File > Open from its menu item (its key is tried with every other key elsewhere).
    for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
        if (action->data().toUInt() == 32779 && action->menu() == nullptr) {
            action->trigger();
            break;
        }
    EXPECT_TRUE(QTest::qWaitFor([&] { return typed; }, 5000));
    EXPECT_EQ(static_cast<int>(Document().m_arrCurves.GetSize()), curves);
    EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), undo);
    for (int i = 0; i < curves; ++i) {
        EXPECT_NE(Document().m_arrCurves[i]->m_bSelected, 0) << i;
        EXPECT_EQ(Document().m_arrCurves[i]->m_nLayer, -1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OperatorRoad, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "English" : "Chinese";
                         });

}  // namespace

namespace {

using HomingInTheWindow = road_test::MainWindowShellFixture;

// A home-all whose head lift never finds its switch says so in the status bar, naming the axis.
TEST_F(HomingInTheWindow, AFailedHomingNamesTheAxisInTheStatusBar) {
    Start(1);
    PlaceHomeSwitches();
    // The lift's switch out of its reach.
    m_sim->SetHomeSwitch(3, -60000.0, -50000.0);
    Press(Qt::Key_F7);
    const QString failed = Text(3174).replace("%s", "Z1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText() == failed; }, 20000)) << StatusText().toStdString();
    Shot("homing_failed_en");
}

}  // namespace

namespace {

using StartInTheWindow = road_test::MainWindowShellFixture;

// A start that the machine refuses (not homed) says why in its box, and the status bar keeps it.
TEST_F(StartInTheWindow, ARefusedStartShowsItsReasonInTheStatusBar) {
    Start(1, {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return g_bDocOpIdle != 0 && Document().m_arrCurves.GetSize() > 0; }, 15000));
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_F1);
    ClearMessages();
    Press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages().empty(); }, 5000));
    const QString reason = QString::fromStdString(Messages().front());
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText() == reason; }, 2000))
        << StatusText().toStdString() << " / " << reason.toStdString();
    EXPECT_FALSE(ruviri::InitMachineCard().HasCuttingThread(1));
    Shot("start_refused_en");
}

// On a homed machine that places its jobs with the top camera, a job without a marked curve is
// refused: the box and the status bar name the reason, and no job starts.
TEST_F(StartInTheWindow, AJobWithoutAMarkForTheTopCameraIsRefusedWithItsReason) {
    Start(1, {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return g_bDocOpIdle != 0 && Document().m_arrCurves.GetSize() > 0; }, 15000));
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_bStartTopCameraLocation = 1;
    card.m_bTopCameraLocated = 0;
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_F1);
    ClearMessages();
    Press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages().empty(); }, 5000));
    EXPECT_EQ(QString::fromStdString(Messages().front()), Text(456));
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText() == Text(456); }, 2000))
        << StatusText().toStdString();
    EXPECT_FALSE(card.HasCuttingThread(1));
    Shot("start_refused_no_mark_en");
    card.m_Para.m_bStartTopCameraLocation = 0;
}

}  // namespace

namespace {

using CoderInTheWindow = road_test::MainWindowShellFixture;

// On a machine with the inkjet coder, the parameter menu's printer item shows the one coder
// window; a second use shows the same window again.
TEST_F(CoderInTheWindow, ThePrinterItemShowsTheOneCoderWindow) {
    ruviri::InitMachineCard().m_Para.m_bUsePrinterFun = 1;
    // The program's window opener, as its start-up installs it.
    ruviri::InstallWindowOpener();
    Start(2);
    auto printerItem = [&]() -> QAction* {
        for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
            if (action->data().toUInt() == 33342 && action->menu() == nullptr)
                return action;
        return nullptr;
    };
    QAction* printer = printerItem();
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(printer->isEnabled());
    printer->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return ruviri::CoderWindow() != nullptr && ruviri::CoderWindow()->isVisible(); }, 5000));
    CDlgSerialCtrl* window = ruviri::CoderWindow();
    EXPECT_EQ(window->windowTitle(), LangQ(3011));
    QTest::qWait(200);
    ScreenShot("coder_window_zh");
    window->hide();
    printerItem()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    EXPECT_EQ(ruviri::CoderWindow(), window);
    ruviri::DestroyCoderWindow();
}

class CoderLinksInTheWindow : public road_test::MainWindowShellFixture,
                              public ::testing::WithParamInterface<int> {
protected:
    QString Tag(const char* name) const { return QString(name) + (GetParam() == 1 ? "_en" : "_zh"); }

    static bool HasCjk(const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
        });
    }
};

// The coder window's serial port list names its refresh entry in the language chosen and
// choosing it brings a port that appeared meanwhile; a connect that the peer refuses tells why,
// in the same language, in the program's own message box.
TEST_P(CoderLinksInTheWindow, TheRefreshEntryAndAFailedConnectSpeakTheLanguageChosen) {
    const fs::path links = ruviri::test::ProgramFolder() / "links";
    fs::remove_all(links);
    fs::create_directories(links);
    // Character devices under names of the link folder: the list takes them as ports.
    fs::create_symlink("/dev/null", links / "ttyCoder0");
    SetSerialLinkFolder(links.string());
    ruviri::InitMachineCard().m_Para.m_bUsePrinterFun = 1;
    ruviri::InstallWindowOpener();
    Start(GetParam());
    QAction* printer = nullptr;
    for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
        if (action->data().toUInt() == 33342 && action->menu() == nullptr)
            printer = action;
    ASSERT_NE(printer, nullptr);
    printer->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return ruviri::CoderWindow() != nullptr && ruviri::CoderWindow()->isVisible(); }, 5000));
    CDlgSerialCtrl* window = ruviri::CoderWindow();
    const QString refresh = GetParam() == 1 ? "Refresh ports" : QString::fromUtf8("刷新串口");

    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(&window->UartPanel());
    auto* ports = window->UartPanel().findChild<QComboBox*>("1005");
    ASSERT_NE(ports, nullptr);
    const int before = ports->count();
    ASSERT_GE(before, 2);
    EXPECT_EQ(ports->itemText(before - 1), refresh);
    EXPECT_GE(ports->findText(QString::fromStdString((links / "ttyCoder0").string())), 0);
    fs::create_symlink("/dev/null", links / "ttyCoder1");
    // The list as the operator drops it down; then the last entry is picked from the keyboard
    // (a dropped-down list on a display shared with other windows closes when they take the
    // focus, so the pick does not depend on it).
    ports->showPopup();
    QTest::qWait(300);
    ScreenShot(Tag("coder_port_list"));
    ports->hidePopup();
    ports->setFocus();
    QTest::keyClick(ports, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ports->count() == before + 1; }, 2000)) << ports->count();
    EXPECT_GE(ports->findText(QString::fromStdString((links / "ttyCoder1").string())), 0);
    EXPECT_EQ(ports->itemText(before), refresh);
    EXPECT_EQ(ports->currentIndex(), 0);
    ports->showPopup();
    QTest::qWait(200);
    ScreenShot(Tag("coder_port_list_refreshed"));
    ports->hidePopup();

    // A client connect to a port nobody listens on.
    quint16 freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    tabs->setCurrentWidget(&window->NetPanel());
    window->NetPanel().findChild<QLineEdit*>("1110")->setText("127.0.0.1");
    window->NetPanel().findChild<QLineEdit*>("1115")->setText(QString::number(freePort));
    const std::string refused = ruviri::FormatLangText(3064, ruviri::FormatLangText(3075)).GetString();
    Answer([this, refused](const std::string& said) {
        if (said != refused)
            return IDOK;
        QTimer::singleShot(300, [this] {
            ScreenShot(Tag("coder_connect_refused"));
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        return ruviri::ShowQtMessageBox(said.c_str(), MB_OK);
    });
    QTest::mouseClick(window->NetPanel().findChild<QPushButton*>("1118"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages().empty(); }, 15000));
    QTest::qWait(200);
    EXPECT_EQ(Messages(), std::vector<std::string>{refused});
    if (GetParam() == 1) {
        EXPECT_EQ(refused, "Connection failed: connection refused");
        EXPECT_FALSE(HasCjk(QString::fromStdString(refused)));
    } else {
        EXPECT_EQ(refused, "连接失败:连接被拒绝");
    }
    EXPECT_EQ(window->NetPanel().findChild<QPushButton*>("1118")->text(), LangQ(3041));
    Answer({});
    SetSerialLinkFolder("");
    fs::remove_all(links);
    ruviri::DestroyCoderWindow();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CoderLinksInTheWindow, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "English" : "Chinese";
                         });

}  // namespace

namespace {

using SealPartInTheWindow = road_test::MainWindowShellFixture;

// The tool-button bar's seal part button opens the seal part dialog; the sizes typed there become
// a part in the view, and the document's print command prints the job's sheet.
TEST_F(SealPartInTheWindow, TheSealPartButtonAddsAPartThatThePrintCommandPrints) {
    ruviri::InstallWindowOpener();
    ruviri::InstallSealPartDialogs();
    Start(1);
    QToolButton* button = Frame().ToolBar()->Button(1742);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    bool typed = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor(
                [] { return qobject_cast<CDialogSealPart*>(QApplication::activeModalWidget()) != nullptr; },
                5000))
            return;
        auto* dialog = qobject_cast<CDialogSealPart*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->findChild<QRadioButton*>("1054")->click();
        for (auto [id, text] : {std::pair{1397, "DN80"},
                                {1387, "160"},
                                {1389, "90"},
                                {1388, "130"},
                                {1385, "14"},
                                {1386, "8"},
                                {1384, "45"},
                                {1383, "10"},
                                {1390, "2"},
                                {1391, "1"}})
            dialog->findChild<QLineEdit*>(QString::number(id))->setText(text);
        QTest::mouseClick(dialog->findChild<QLabel*>("1743"), Qt::LeftButton);
        QTest::qWait(250);
        ScreenShot("seal_part_dialog_in_window");
        typed = true;
        dialog->findChild<QPushButton*>("1")->click();
    });
    button->click();
    ASSERT_TRUE(typed);
    // Two copies of a part of outer, inner and eight holes.
    ASSERT_EQ(Document().m_arrCurves.GetSize(), 20);
    for (INT_PTR i = 0; i < Document().m_arrCurves.GetSize(); ++i)
        EXPECT_EQ(Document().m_arrCurves[i]->m_iSealPartNo, 1);
    Document().OnFitAll();
    QTest::qWait(200);
    Shot("seal_part_curves_in_view");

    // Print(&P): the sheet in curve mode, printed to a PDF through the print dialog's hook.
    const std::string pdf = (ruviri::test::ProgramFolder() / "job_sheet.pdf").string();
    const ruviri::SheetPrintDialog previous =
        ruviri::SetSheetPrintDialog([&pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
    bool printed = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor(
                [] {
                    return qobject_cast<CDlgSealPartInfoOutput*>(QApplication::activeModalWidget()) !=
                           nullptr;
                },
                5000))
            return;
        auto* sheet = qobject_cast<CDlgSealPartInfoOutput*>(QApplication::activeModalWidget());
        if (sheet == nullptr)
            return;
        sheet->findChild<QLineEdit*>("1383")->setText("ACME Gaskets");
        QTest::qWait(100);
        ScreenShot("seal_part_sheet_in_window");
        sheet->findChild<QPushButton*>("1782")->click();
        printed = true;
        sheet->reject();
    });
    ASSERT_TRUE(Document().CanPrintSheet());
    Document().OnPrintSheet();
    ruviri::SetSheetPrintDialog(previous);
    ASSERT_TRUE(printed);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

}  // namespace

namespace {

constexpr int kTextHeadNotEnabled = 621;
constexpr int kTextGoingToOrigin = 9441;
constexpr int kTextAtOrigin = 9442;
constexpr int kTextStopped = 3178;
constexpr int kTextBlockNotSent = 1055;
constexpr int kTextJobFinishedLog = 654;

class RunKeysInTheWindow : public road_test::MainWindowShellFixture,
                           public ::testing::WithParamInterface<int> {
protected:
    QString Tag() const { return GetParam() == 1 ? "keys_en" : "keys_zh"; }

    // The message boxes the program shows, as it shows them: each box of the text is shot over the
    // window, then closed.
    void ShowAndShootBoxesOf(int text, const QString& name) {
        const std::string wanted = GetLangText(text).GetString();
        Answer([this, wanted, name](const std::string& said) {
            if (said != wanted)
                return IDOK;
            QTimer::singleShot(300, [this, name] {
                ScreenShot(name);
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
            return ruviri::ShowQtMessageBox(said.c_str(), MB_OK);
        });
    }

    int Count(const std::string& text) {
        const std::vector<std::string> said = Messages();
        return static_cast<int>(std::count(said.begin(), said.end(), text));
    }

    // The log's lines that hold the text.
    int LogLines(const std::string& text) {
        std::ifstream in(ruviri::LogFilePath());
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    void HomeTheMachine() {
        PlaceHomeSwitches();
        Press(Qt::Key_F7);
        ASSERT_TRUE(WaitForStatus(1206)) << StatusText().toStdString();
    }

    // The program started on a drawing given on its command line.
    void StartOnADrawing() {
        Start(GetParam(),
              {QString::fromStdString(RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf")});
    }

    // Once the drawing is in, all of it is selected and set to head 1 (Ctrl+A, F1) and the machine
    // homed: F5 runs the job.
    void ReadyToRun() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return g_bDocOpIdle != 0 && g_bDocReady != 0 && Document().m_arrCurves.GetSize() > 0; },
            15000));
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_F1);
        HomeTheMachine();
    }
};

// F2, F3 and F4 on heads that are not enabled say so, as the heads' items of the curve menu do;
// F7 and F8 on a machine homed and at its origin say where the head goes and that it is there.
TEST_P(RunKeysInTheWindow, HeadKeysOfHeadsNotEnabledAndOriginKeysOfAHomedMachineAnswer) {
    Start(GetParam());
    CNewMotionCard& card = ruviri::InitMachineCard();
    for (int head = 1; head <= 3; ++head)
        ASSERT_FALSE(card.m_Para.m_bActive[head]) << head;
    const std::string notEnabled = GetLangText(kTextHeadNotEnabled).GetString();
    const struct {
        Qt::Key key;
        const char* name;
    } keys[] = {{Qt::Key_F2, "F2"}, {Qt::Key_F3, "F3"}, {Qt::Key_F4, "F4"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        ClearMessages();
        ShowAndShootBoxesOf(kTextHeadNotEnabled, Tag() + "_" + k.name + "_not_enabled");
        Press(k.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Count(notEnabled) == 1; }, 3000));
    }
    Answer({});

    HomeTheMachine();
    // The home-all parked the head at the origin: F7 and F8 go there again, and say so.
    for (const auto& [key, name] : {std::pair{Qt::Key_F7, "F7"}, std::pair{Qt::Key_F8, "F8"}}) {
        SCOPED_TRACE(name);
        Frame().ShowStatusLine(QString());
        Press(key);
        EXPECT_TRUE(WaitForStatus(kTextAtOrigin, 10000)) << StatusText().toStdString();
        EXPECT_EQ(Frame().MachineStatusText(), Text(kTextAtOrigin));
        Shot(Tag() + "_" + name + "_at_origin");
    }
    EXPECT_FALSE(Text(kTextGoingToOrigin).isEmpty());
}

// F12 while the job stands paused (its question answered Yes) stops it, twenty times: no error
// box, "The job was stopped." and no "The job is finished.", no "Job finished." in the log, and
// the job's time stands.
TEST_P(RunKeysInTheWindow, AStopInAPauseStopsTheJobEveryTime) {
    StartOnADrawing();
    ASSERT_NO_FATAL_FAILURE(ReadyToRun());
    CNewMotionCard& card = ruviri::InitMachineCard();
    const std::string question = GetLangText(677).GetString();
    const std::string blockNotSent = GetLangText(kTextBlockNotSent).GetString();
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The log is written on: what this run adds counts.
        const int finishedBefore = LogLines(GetLangText(kTextJobFinishedLog).GetString());
        const int stoppedBefore = LogLines(GetLangText(1289).GetString());
        ClearMessages();
        Answer([question](const std::string& text) { return text == question ? IDYES : IDOK; });
        // The pause's wait shows state 2 once the question was answered; the last run left it so.
        g_iRunDisplayState = 0;
        // The card's clock is held two seconds into the job until the operator has paused it.
        ClockHold hold(*this, 2'000'000);
        Press(Qt::Key_F5);
        const bool holding = hold.WaitUntilHeld(10000);
        Press(Qt::Key_F5);
        hold.Release();
        ASSERT_TRUE(holding) << "the job did not run two seconds";
        ASSERT_TRUE(WaitForStatus(3176, 10000)) << StatusText().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([] { return g_iRunDisplayState == 2; }, 10000));
        Press(Qt::Key_F12);
        EXPECT_TRUE(WaitForStatus(kTextStopped, 10000)) << StatusText().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.HasCuttingThread(1); }, 10000));
        if (run == 0)
            Shot(Tag() + "_stop_in_pause");
        EXPECT_EQ(Count(blockNotSent), 0);
        EXPECT_EQ(Count(question), 1);
        EXPECT_EQ(LogLines(GetLangText(kTextJobFinishedLog).GetString()), finishedBefore);
        EXPECT_EQ(LogLines(GetLangText(1289).GetString()), stoppedBefore + 1);
        // The time stands once the job ended.
        EXPECT_EQ(card.m_bJobRunning.load(), 0);
        // The monitor shows the end's time at its next tick; from then on it stands.
        QTest::qWait(300);
        const QString time = StatusPaneText(Frame().statusBar(), 3);
        QTest::qWait(1100);
        EXPECT_EQ(StatusPaneText(Frame().statusBar(), 3), time);
        // The next run starts from the job's start: the stop left the curves as they were.
        Document().ResetRunState();
    }
}

// A settings window's OK while the job runs writes nothing the cutting thread reads: the window
// asks for the job to be stopped first and keeps what was typed; once the job has ended the same
// OK stores it.
TEST_P(RunKeysInTheWindow, ASettingsWindowsOkWhileAJobRunsAsksToStopItFirst) {
    StartOnADrawing();
    InstallProgramWindows();
    ASSERT_NO_FATAL_FAILURE(ReadyToRun());
    CNewMotionCard& card = ruviri::InitMachineCard();
    const double storedBefore = card.m_Para.m_dMaterialFeedVel;
    const std::string jobRunning = GetLangText(CSettingsDialog::kTextJobRunning).GetString();
    ClearMessages();
    ShowAndShootBoxesOf(CSettingsDialog::kTextJobRunning, Tag() + "_settings_ok_while_running");

    ClockHold hold(*this, 2'000'000);
    Press(Qt::Key_F5);
    ASSERT_TRUE(hold.WaitUntilHeld(10000)) << "the job did not run two seconds";
    ASSERT_TRUE(card.HasCuttingThread(1));

    // User parameters from the main menu, over the window with its job running: OK refused.
    bool refused = false;
    bool keptOpen = false;
    WhenModalUp<CDialogUserParameter>([&](CDialogUserParameter& window) {
        QTest::qWait(100);
        window.OnOK();
        refused = Count(jobRunning) == 1;
        keptOpen = window.isVisible() && window.result() != QDialog::Accepted;
        window.reject();
    });
    ASSERT_TRUE(Frame().OnCommand(33019));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(card.m_Para.m_dMaterialFeedVel, storedBefore);
    Answer({});

    hold.Release();
    Press(Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.HasCuttingThread(1); }, 15000));
    // The job has ended: the same window's OK is taken without a word.
    ClearMessages();
    bool accepted = false;
    WhenModalUp<CDialogUserParameter>([&](CDialogUserParameter& window) {
        QTest::qWait(100);
        window.OnOK();
        accepted = window.result() == QDialog::Accepted;
        if (window.isVisible())
            window.reject();
    });
    ASSERT_TRUE(Frame().OnCommand(33019));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Count(jobRunning), 0);
    Document().ResetRunState();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RunKeysInTheWindow, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "English" : "Chinese";
                         });

}  // namespace
