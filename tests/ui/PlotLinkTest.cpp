// The plot program link against a plot program of our own (tests/ui/plot), on the X display: start,
// attach and embedding, the command blocks, the status texts, the settings, the end of a
// window-less copy and the refusal to end a process that is not this user's plot program; and the
// plot command in the program's main window.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/MainWindowLink.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/LangQ.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/DlgHuaxianSetting.h"
#include "dialogs/settings/PlotLink.h"
#include "dialogs/settings/PlotLinkProtocol.h"
#include "machine/card/CopyDataTarget.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/MainFrame.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlotName = "Zerna.exe";

fs::path PlotFolder() {
    return ruviri::test::ProgramFolder() / "Plot";
}

fs::path PlotProgram() {
    return PlotFolder() / kPlotName;
}

fs::path JournalPath() {
    return PlotFolder() / "journal.txt";
}

void InstallPlotProgram() {
    fs::create_directories(PlotFolder());
    fs::copy_file(RUVIRI_TEST_PLOT_PROGRAM, PlotProgram(), fs::copy_options::overwrite_existing);
    fs::remove(JournalPath());
}

// The frames the plot program received, as "<message> <hex data>".
std::vector<std::string> Journal() {
    std::vector<std::string> lines;
    std::ifstream file(JournalPath());
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

bool JournalHas(const std::string& line) {
    const std::vector<std::string> lines = Journal();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every running copy of the plot program of this folder ends (the tests start detached ones).
void EndPlotPrograms() {
    for (int pass = 0; pass < 20; ++pass) {
        const int pid = IsProcessRunning(kPlotName);
        if (pid == 0 || !plotlink::EndPlotProcess(pid, QString::fromStdString(PlotProgram().string())))
            return;
    }
}

struct XWindowState {
    xcb_window_t parent = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
    int rootX = 0;
    int rootY = 0;
};

XWindowState QueryXWindow(quint32 window) {
    XWindowState state;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        if (xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)) {
            state.parent = tree->parent;
            std::free(tree);
        }
        if (xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)) {
            state.width = geometry->width;
            state.height = geometry->height;
            std::free(geometry);
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr)) {
            state.rootX = at->dst_x;
            state.rootY = at->dst_y;
            std::free(at);
        }
        if (xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr)) {
            state.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
        }
    }
    xcb_disconnect(connection);
    return state;
}

class PlotLink : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "windows of other programs are found on an X display only (run under xvfb-run)";
        ruviri::InstallWindowOfProcessFinder();
        ruviri::test::CopyDefaultData();
        LoadLangFile(g_LangTable, RUVIRI_LANG_DIR "/ENGLISH.txt");
        ASSERT_GT(g_LangTable.GetCount(), 1000);
        EndPlotPrograms();
        InstallPlotProgram();
        g_nCopyDataState = -1;
        m_host.resize(1000, 700);
        m_view = new QWidget(&m_host);
        m_host.setCentralWidget(m_view);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }
    void TearDown() override {
        m_dialog.reset();
        EndPlotPrograms();
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        qunsetenv("RUVIRI_TEST_PLOT_SHORT_STATUS");
        qunsetenv("RUVIRI_TEST_PLOT_WINDOW_DELAY_MS");
        g_nCopyDataState = -1;
    }

    // The dialog over the host window; the status blocks are kept and mirrored as the frame does.
    CDlgHuaxianSetting& MakeDialog(bool waitForFirstAttach = true) {
        m_dialog = std::make_unique<CDlgHuaxianSetting>(nullptr, &m_card);
        CDlgHuaxianSetting::Host host;
        host.mainWindow = [this]() -> QWidget* { return &m_host; };
        host.view = [this]() -> QWidget* { return m_view; };
        host.copyData = [this](const QByteArray& block) {
            m_blocks.push_back(block);
            if (block.size() >= plotlink::kStatusBlockSize)
                g_nCopyDataState = qFromLittleEndian<std::int32_t>(block.constData() + 24);
        };
        m_dialog->SetHost(std::move(host));
        m_dialog->OnInitDialog();
        if (waitForFirstAttach) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dialog->IsAttachTimerActive(); }, 15000));
        }
        return *m_dialog;
    }

    void Click(int id) {
        auto* button = m_dialog->findChild<QPushButton*>(ControlName(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    QString StatusLabel() { return m_dialog->findChild<QLabel*>(ControlName(2147))->text(); }

    // A copy of the plot program started by the test itself, with its window or without.
    int StartOwnCopy(bool window) {
        m_process = std::make_unique<QProcess>();
        m_process->start(QString::fromStdString(PlotProgram().string()),
                         window ? QStringList{} : QStringList{"--no-window"});
        EXPECT_TRUE(m_process->waitForStarted(5000));
        const int pid = static_cast<int>(m_process->processId());
        if (window)
            EXPECT_TRUE(QTest::qWaitFor([&] { return FindWindowOfProcess(pid) != nullptr; }, 10000));
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return IsProcessRunning(kPlotName) == pid; }, 5000));
        return pid;
    }

    CNewMotionCard m_card;
    QMainWindow m_host;
    QWidget* m_view = nullptr;
    std::unique_ptr<CDlgHuaxianSetting> m_dialog;
    std::unique_ptr<QProcess> m_process;
    std::vector<QByteArray> m_blocks;
};

TEST_F(PlotLink, OpenStartsTheProgramAndEmbedsItsWindowOverTheView) {
    CDlgHuaxianSetting& dialog = MakeDialog();
    // Nothing ran yet: the first attach found nothing and started the program file, hidden.
    ASSERT_TRUE(dialog.HasPlotWindow());
    const int pid = IsProcessRunning(kPlotName);
    ASSERT_NE(pid, 0);
    ASSERT_NE(dialog.PlotWindowContainer(), nullptr);
    EXPECT_FALSE(dialog.PlotWindowContainer()->isVisible());
    Click(CDlgHuaxianSetting::kOpenButton);
    EXPECT_EQ(IsProcessRunning(kPlotName), pid) << "the running program is used, not a second one";
    QWidget* container = dialog.PlotWindowContainer();
    ASSERT_TRUE(container->isVisible());
    EXPECT_EQ(container->parentWidget(), &m_host);
    const QRect view(m_view->mapTo(&m_host, QPoint(0, 0)), m_view->size());
    EXPECT_EQ(container->geometry(),
              QRect(QPoint(view.left() - 40, view.top() - 44), QPoint(view.right(), view.bottom() - 44)));
    // The plot program's own X window now lies in the container, at its size, and is shown.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const XWindowState x = QueryXWindow(dialog.PlotWindow());
            return x.viewable && x.width == container->width() && x.height == container->height();
        },
        5000));
    const XWindowState x = QueryXWindow(dialog.PlotWindow());
    bool ours = false;
    for (QWindow* window : QGuiApplication::allWindows())
        ours = ours || (window->handle() != nullptr && window->winId() == x.parent);
    EXPECT_TRUE(ours) << "a child of the main window's windows, not of the desktop";
    EXPECT_EQ(QPoint(x.rootX, x.rootY), container->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return JournalHas("2028 "); }, 3000)) << "the attach notice";
    Click(CDlgHuaxianSetting::kCloseButton);
    EXPECT_FALSE(container->isVisible());
    EXPECT_EQ(IsProcessRunning(kPlotName), pid) << "close only hides the window";
}

// The progress window of an attach that waits, while it shows.
QProgressDialog* AttachProgress() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(widget);
            progress != nullptr && progress->objectName() == "PlotLinkWait" && progress->isVisible())
            return progress;
    return nullptr;
}

// An attach whose program shows its window late (1.5 s, or not in the minute the test waits)
// waits beside the window: a 5 ms timer of the event loop is never held for 100 ms, the wait's
// progress window shows its text, and its Cancel ends the wait with no window embedded; a dialog
// that goes while its attach waits ends the wait and takes its progress window along.
TEST_F(PlotLink, AnAttachThatWaitsLeavesTheEventLoopAnsweringAndCanBeCancelled) {
    enum class End { kWindow, kCancel, kDialogGoes };
    struct Case {
        const char* name;
        const char* delayMs;
        End end;
    };
    for (const Case& c :
         {Case{"a late window", "1500", End::kWindow}, Case{"a cancelled wait", "60000", End::kCancel},
          Case{"the dialog goes", "60000", End::kDialogGoes}}) {
        SCOPED_TRACE(c.name);
        EndPlotPrograms();
        qputenv("RUVIRI_TEST_PLOT_WINDOW_DELAY_MS", c.delayMs);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QString shownText;
        qint64 seenAt = -1;
        bool shot = false;
        bool pressed = false;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            if (QProgressDialog* progress = AttachProgress()) {
                if (seenAt < 0)
                    seenAt = now;
                // Once it has drawn itself.
                if (!shot && now - seenAt > 200) {
                    shot = true;
                    const fs::path shot = fs::path(RUVIRI_SCREENSHOT_DIR) /
                                          ("plot_link_waiting_" + std::string(c.delayMs) + ".png");
                    fs::create_directories(shot.parent_path());
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        QString::fromStdString(shot.string()));
                    // The grab is the test's own work, not the attach's.
                    last = clock.elapsed();
                }
                shownText = progress->labelText();
                if (c.end != End::kWindow && !pressed && now > 1000) {
                    pressed = true;
                    if (c.end == End::kDialogGoes)
                        m_dialog.reset();
                    else if (auto* button = progress->findChild<QPushButton*>())
                        button->click();
                }
            }
        });
        tick.start();
        MakeDialog(false);
        // The attach has ended once its timer stopped and no progress window shows.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return (m_dialog == nullptr || !m_dialog->IsAttachTimerActive()) &&
                       AttachProgress() == nullptr &&
                       (c.end == End::kWindow ? m_dialog->HasPlotWindow() : pressed);
            },
            20000));
        QTest::qWait(100);
        tick.stop();
        EXPECT_LT(longest, 100) << "the event loop was held that long";
        EXPECT_EQ(shownText, LangQ(2980));
        EXPECT_EQ(AttachProgress(), nullptr) << "the progress window goes with the wait";
        EXPECT_EQ(pressed, c.end != End::kWindow);
        if (c.end == End::kWindow) {
            EXPECT_TRUE(m_dialog->HasPlotWindow());
            EXPECT_TRUE(QTest::qWaitFor([&] { return JournalHas("2028 "); }, 3000)) << "the attach notice";
        } else {
            EXPECT_LT(clock.elapsed(), 5000) << "the wait ended at once";
        }
        if (c.end == End::kCancel) {
            EXPECT_FALSE(m_dialog->HasPlotWindow());
        }
        m_dialog.reset();
    }
}

TEST_F(PlotLink, EachButtonSendsItsTwelveByteCommandAndTheStatusFollows) {
    CDlgHuaxianSetting& dialog = MakeDialog();
    ASSERT_TRUE(dialog.HasPlotWindow());
    const struct {
        int button;
        const char* frame;
        int state;
        int text;
    } cases[] = {
        {CDlgHuaxianSetting::kStartButton, "74 640000000000000000000000", 1, 1535},
        {CDlgHuaxianSetting::kPauseButton, "74 650000000000000000000000", 0, 1536},
        {CDlgHuaxianSetting::kCancelButton, "74 660000000000000000000000", 0, 1536},
        {CDlgHuaxianSetting::kResetButton, "74 670000000000000000000000", 0, 1536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        m_blocks.clear();
        Click(c.button);
        EXPECT_EQ(dialog.CommandRecord().size(), 12);
        EXPECT_TRUE(QTest::qWaitFor([&] { return JournalHas(c.frame); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_blocks.empty(); }, 3000));
        EXPECT_EQ(m_blocks.back().size(), plotlink::kStatusBlockSize);
        EXPECT_TRUE(QTest::qWaitFor([&] { return StatusLabel() == LangQ(c.text); }, 3000));
    }
    // The reset reports the plotter at 0, 0.
    double x = -1.0;
    std::memcpy(&x, m_blocks.back().constData(), sizeof x);
    EXPECT_EQ(x, 0.0);
}

TEST_F(PlotLink, LinkStatesShowTheirTextsAndOtherValuesChangeNothing) {
    fs::remove(PlotProgram());
    CDlgHuaxianSetting& dialog = MakeDialog();
    const struct {
        int state;
        int text;
        bool ready;
    } cases[] = {{1, 1535, false}, {0, 1536, true}, {-1, 1529, true}, {7, 1529, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        g_nCopyDataState = c.state;
        EXPECT_TRUE(QTest::qWaitFor([&] { return StatusLabel() == LangQ(c.text); }, 2000));
        EXPECT_EQ(dialog.IsReady(), c.ready);
    }
}

TEST_F(PlotLink, ARunningProgramWithAWindowIsAttachedWithoutANewStartAndStaysHidden) {
    const int pid = StartOwnCopy(true);
    const HWND window = FindWindowOfProcess(pid);
    CDlgHuaxianSetting& dialog = MakeDialog();
    ASSERT_TRUE(dialog.HasPlotWindow());
    EXPECT_EQ(dialog.PlotWindow(), static_cast<quint32>(reinterpret_cast<std::uintptr_t>(window)));
    EXPECT_EQ(IsProcessRunning(kPlotName), pid);
    EXPECT_FALSE(dialog.PlotWindowContainer()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QueryXWindow(dialog.PlotWindow()).viewable; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return JournalHas("2028 "); }, 3000));
    EXPECT_EQ(m_process->state(), QProcess::Running);
}

TEST_F(PlotLink, ARunningProgramWithoutAWindowIsEndedAndStartedAnew) {
    const int old = StartOwnCopy(false);
    CDlgHuaxianSetting& dialog = MakeDialog();
    // The window answers while the attach waits, so the test's process may have seen its copy end.
    EXPECT_TRUE(m_process->state() == QProcess::NotRunning || m_process->waitForFinished(5000))
        << "the window-less copy was ended";
    ASSERT_TRUE(dialog.HasPlotWindow());
    const int now = IsProcessRunning(kPlotName);
    EXPECT_NE(now, 0);
    EXPECT_NE(now, old);
}

TEST_F(PlotLink, OnlyThisUsersCopyOfThePlotProgramFileMayBeEnded) {
    // A program of the same name elsewhere is not the plot program file.
    const fs::path other = ruviri::test::ProgramFolder() / "Other" / kPlotName;
    fs::create_directories(other.parent_path());
    fs::copy_file(RUVIRI_TEST_PLOT_PROGRAM, other, fs::copy_options::overwrite_existing);
    QProcess stranger;
    stranger.start(QString::fromStdString(other.string()), {"--no-window"});
    ASSERT_TRUE(stranger.waitForStarted(5000));
    const int strangerPid = static_cast<int>(stranger.processId());
    const QString plot = QString::fromStdString(PlotProgram().string());
    EXPECT_FALSE(plotlink::IsOwnPlotProcess(strangerPid, plot));
    EXPECT_FALSE(plotlink::EndPlotProcess(strangerPid, plot));
    EXPECT_FALSE(stranger.waitForFinished(300)) << "still running";
    EXPECT_FALSE(plotlink::IsOwnPlotProcess(static_cast<int>(getpid()), plot)) << "this test program";
    EXPECT_FALSE(plotlink::IsOwnPlotProcess(1, plot)) << "the system's first process";
    EXPECT_FALSE(plotlink::IsOwnPlotProcess(0, plot));
    EXPECT_TRUE(plotlink::IsOwnPlotProcess(strangerPid, QString::fromStdString(other.string())));
    // The dialog's attach finds the stranger by name and leaves it running.
    fs::remove(PlotProgram());
    CDlgHuaxianSetting& dialog = MakeDialog();
    EXPECT_FALSE(dialog.HasPlotWindow());
    EXPECT_EQ(stranger.state(), QProcess::Running);
    stranger.kill();
    stranger.waitForFinished(5000);
}

TEST_F(PlotLink, WithoutTheProgramFileOpenAndTheButtonsDoNothing) {
    fs::remove(PlotProgram());
    CDlgHuaxianSetting& dialog = MakeDialog();
    g_nCopyDataState = 0;
    Click(CDlgHuaxianSetting::kOpenButton);
    for (int id : {CDlgHuaxianSetting::kStartButton, CDlgHuaxianSetting::kSendTaskButton,
                   CDlgHuaxianSetting::kCloseButton})
        Click(id);
    EXPECT_FALSE(dialog.HasPlotWindow());
    EXPECT_EQ(dialog.PlotWindowContainer(), nullptr);
    EXPECT_EQ(IsProcessRunning(kPlotName), 0);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusLabel() == LangQ(1536); }, 2000))
        << "the status stays as the plot program's messages say";
}

TEST_F(PlotLink, StoreWritesTheFiveSettingsIntoTheParameterSet) {
    fs::remove(PlotProgram());
    CDlgHuaxianSetting& dialog = MakeDialog();
    const struct {
        int id;
        const char* text;
    } typed[] = {{1390, "12.5"}, {1393, "480"}, {1391, "-3.25"}, {1392, "7"}};
    for (const auto& t : typed)
        dialog.findChild<QLineEdit*>(ControlName(t.id))->setText(t.text);
    dialog.findChild<QComboBox*>(ControlName(1581))->setCurrentIndex(5);
    Click(CDlgHuaxianSetting::kStoreButton);
    const MachineParameters& p = m_card.m_Para;
    EXPECT_DOUBLE_EQ(p.m_dHuaxianSize_ymin, 12.5);
    EXPECT_DOUBLE_EQ(p.m_dHuaxianSize_ymax, 480.0);
    EXPECT_DOUBLE_EQ(p.m_dHuaxianOffset_x, -3.25);
    EXPECT_DOUBLE_EQ(p.m_dHuaxianOffset_y, 7.0);
    EXPECT_EQ(p.m_combo_swithchCutter4Master, 5);
    // Saved and read back by another card object, and shown by a new dialog.
    ASSERT_TRUE(m_card.SaveParameters());
    CNewMotionCard reread;
    reread.LoadParameters();
    EXPECT_DOUBLE_EQ(reread.m_Para.m_dHuaxianSize_ymin, 12.5);
    EXPECT_DOUBLE_EQ(reread.m_Para.m_dHuaxianSize_ymax, 480.0);
    EXPECT_DOUBLE_EQ(reread.m_Para.m_dHuaxianOffset_x, -3.25);
    EXPECT_DOUBLE_EQ(reread.m_Para.m_dHuaxianOffset_y, 7.0);
    EXPECT_EQ(reread.m_Para.m_combo_swithchCutter4Master, 5);
    CDlgHuaxianSetting again(nullptr, &reread);
    again.OnInitDialog();
    EXPECT_EQ(again.findChild<QComboBox*>(ControlName(1581))->currentIndex(), 5);
    EXPECT_EQ(again.findChild<QLineEdit*>(ControlName(1391))->text(), CSettingsDialog::FormatDouble(-3.25));
    // A field without a number stores nothing.
    dialog.findChild<QLineEdit*>(ControlName(1390))->setText("abc");
    ruviri::SetMessageBoxHandler([](const char*, UINT, UINT) { return IDOK; });
    Click(CDlgHuaxianSetting::kStoreButton);
    ruviri::SetMessageBoxHandler({});
    EXPECT_DOUBLE_EQ(p.m_dHuaxianSize_ymin, 12.5);
}

// The plot command of the program's main window shows the left information panel's link, whose
// plot program lies over the main view and whose status blocks reach the frame's copy-data handler.
class PlotLinkInTheWindow : public road_test::MainWindowShellFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "windows of other programs are found on an X display only (run under xvfb-run)";
        MainWindowShellFixture::SetUp();
        ruviri::InstallWindowOfProcessFinder();
        ruviri::InstallWindowOpener();
        EndPlotPrograms();
        InstallPlotProgram();
        g_nCopyDataState = -1;
    }
    void TearDown() override {
        MainWindowShellFixture::TearDown();
        EndPlotPrograms();
        qunsetenv("RUVIRI_TEST_PLOT_SHORT_STATUS");
        qunsetenv("RUVIRI_TEST_PLOT_WINDOW_DELAY_MS");
        g_nCopyDataState = -1;
    }
    // The program ends as the operator ends it; the fixture's card and folder stay.
    void EndShell() {
        m_shell->Document()->SetModifiedFlag(FALSE);
        m_shell->Frame().close();
        m_shell->Exit();
        m_shell.reset();
    }
};

TEST_F(PlotLinkInTheWindow, ThePlotCommandShowsTheLinkAndItsProgramLiesOverTheView) {
    // The plot program first sends a block too short for the link state, then a whole one.
    qputenv("RUVIRI_TEST_PLOT_SHORT_STATUS", "1");
    for (const auto& language : {std::pair{1, "english"}, std::pair{2, "chinese"}}) {
        SCOPED_TRACE(language.second);
        CMainFrame& frame = Start(language.first);
        CDlgHuaxianSetting* dialog = frame.LeftInfoPanel()->PlotLinkDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ruviri::GetPlotLinkDialog(), dialog);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsAttachTimerActive(); }, 15000));
        ASSERT_TRUE(dialog->HasPlotWindow()) << "started hidden by the first attach";
        EXPECT_FALSE(dialog->PlotWindowContainer()->isVisible());
        Document().OnCmdMsg(33358);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), LangQ(1521));
        dialog->findChild<QPushButton*>(ControlName(CDlgHuaxianSetting::kOpenButton))->click();
        QWidget* container = dialog->PlotWindowContainer();
        ASSERT_TRUE(container->isVisible());
        EXPECT_EQ(container->parentWidget(), &Frame());
        const QRect view(View().mapTo(&Frame(), QPoint(0, 0)), View().size());
        EXPECT_EQ(container->geometry().right(), view.right());
        EXPECT_EQ(container->geometry().left(), view.left() - 40);
        EXPECT_EQ(container->geometry().top(), view.top() - 44);
        // The whole block set the frame's state; the short one was refused on the way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return g_nCopyDataState == 0; }, 5000));
        EXPECT_DOUBLE_EQ(g_dCopyDataTarget[0], 12.5);
        EXPECT_DOUBLE_EQ(g_dCopyDataTarget[1], 34.25);
        std::ifstream log(ruviri::LogFilePath());
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_NE(text.str().find("A data block of 8 bytes was refused"), std::string::npos);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog->findChild<QLabel*>(ControlName(2147))->text() == LangQ(1536); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QueryXWindow(dialog->PlotWindow()).viewable; }, 5000));
        QTest::qWait(300);
        ScreenShot(QStringLiteral("plot_link_window_%1").arg(language.second));
        // The machine's pause pauses the plotter too.
        fs::remove(JournalPath());
        ruviri::SendMainWindowCommand(CDlgHuaxianSetting::kPauseButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return JournalHas("74 650000000000000000000000"); }, 3000));
        dialog->hide();
        EndShell();
        EXPECT_EQ(ruviri::GetPlotLinkDialog(), nullptr);
        EXPECT_NE(IsProcessRunning(kPlotName), 0) << "the plot program keeps running";
        EndPlotPrograms();
        g_nCopyDataState = -1;
    }
}

// In the program's main window, in both languages, the first attach to a plot program whose
// window comes late leaves the window answering (its event loop never held for 100 ms) and
// shows the wait in the window's language over the main window until the window came.
TEST_F(PlotLinkInTheWindow, TheFirstAttachWaitsBesideTheWindowInItsLanguage) {
    qputenv("RUVIRI_TEST_PLOT_WINDOW_DELAY_MS", "1500");
    for (const auto& language : {std::pair{1, "english"}, std::pair{2, "chinese"}}) {
        SCOPED_TRACE(language.second);
        EndPlotPrograms();
        // The attach starts as soon as the window is up: the watch runs from before, and counts
        // the waits of the event loop while an attach waits.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        bool attachingBefore = false;
        bool attached = false;
        qint64 longest = 0;
        qint64 seenAt = -1;
        QString shownText;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            CDlgHuaxianSetting* link = ruviri::GetPlotLinkDialog();
            const bool attaching = link != nullptr && link->IsAttaching();
            if (attaching && attachingBefore)
                longest = std::max(longest, now - last);
            attached = attached || attaching;
            attachingBefore = attaching;
            last = now;
            if (QProgressDialog* progress = AttachProgress()) {
                shownText = progress->labelText();
                if (seenAt < 0)
                    seenAt = now;
                if (seenAt >= 0 && now - seenAt > 200 && now - seenAt < 300) {
                    seenAt = -2000000;
                    ScreenShot(QStringLiteral("plot_link_waiting_in_the_window_%1").arg(language.second));
                    // The grab is the test's own work.
                    last = clock.elapsed();
                }
            }
        });
        tick.start();
        CMainFrame& frame = Start(language.first);
        CDlgHuaxianSetting* dialog = frame.LeftInfoPanel()->PlotLinkDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return attached && !dialog->IsAttaching() && AttachProgress() == nullptr; }, 15000));
        tick.stop();
        EXPECT_TRUE(dialog->HasPlotWindow());
        EXPECT_LT(longest, 100) << "the event loop was held that long";
        EXPECT_EQ(shownText, LangQ(2980));
        EndShell();
    }
}

}  // namespace
