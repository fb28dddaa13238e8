// The big-camera window under Xvfb: the feed controls, the head choice, task files, saving, and the
// vision module started, embedded, shown and hidden (a stand-in program plays the vision module).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "view/MotionCardLink.h"
#include "vision/bigcamera/BigCameraPara.h"
#include "dialogs/vision/bigcamera/DlgPelorinCamera.h"
#include "dialogs/vision/bigcamera/VisionModuleProcess.h"

namespace {

namespace fs = std::filesystem;
using Dlg = CDlgPelorinCamera;

// The settings, stub and cut folders below all hang off this one folder, so the fixture can set
// them up and remove them by name.
std::string Home() {
    return ruviri::test::ProgramFolder().string();
}

// Spins on the event loop instead of sleeping, so the dialog's timers, repaints and button effects
// go on during the wait. A slow handler can make it last longer than ms.
void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Running and not a zombie that nobody has reaped yet.
bool Alive(int processId) {
    // Signal 0 sends nothing and just asks whether the process exists. Ids of 0 or below must be
    // turned away first, because kill reads them as a process group or as every process it may
    // reach.
    if (processId <= 0 || ::kill(processId, 0) != 0)
        return false;
    // A zombie still answers signal 0, so the state letter decides. It is the third field of the
    // line, as in "123 (visionmod) S". The fields are split at blanks, so this relies on a program
    // name without a blank.
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state != "Z" && state != "X";
}

// Waits up to a second for the process to end.
bool Ends(int processId) {
    // 100 rounds of 10 ms give the second. The process is looked at once more after the last
    // round, so an end during that wait still counts.
    for (int i = 0; i < 100 && Alive(processId); ++i)
        Wait(10);
    return !Alive(processId);
}

// Keeps the global hooks (message box, window finder, environment) in the fixture's hands for one
// test at a time. Windows and started processes are members, so TearDown also clears them when an
// ASSERT cuts a test short.
class BigCameraDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Home() + "/KRVParameters");
        // Without this a test that writes no settings would open the dialog with those of the test
        // before it.
        fs::remove(Home() + "/KRVParameters/BigCameraPara.ini");
        // Answers at once with IDOK, so that a message box cannot block the run, and keeps the
        // text for the test. A null text is stored as an empty one, since a std::string must not
        // be built from null.
        m_previousBox = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            m_messages.emplace_back(text ? text : "");
            return IDOK;
        });
        m_windowFile = Home() + "/stub-window";
        ::setenv("RUVIRI_STUB_WINDOW_FILE", m_windowFile.c_str(), 1);
        ::unsetenv("RUVIRI_STUB_NO_WINDOW");
        // The X11 lookup as the stand-in reports its window.
        SetWindowOfProcessFinder([this](int processId) -> HWND {
            // A file that is absent, incomplete or names another process counts as "no window
            // yet", so the dialog's lookup can simply be repeated until the window is reported.
            std::ifstream in(m_windowFile + "." + std::to_string(processId));
            long long pid = 0;
            unsigned long long id = 0;
            if (!(in >> pid >> id) || pid != processId)
                return nullptr;
            // The handle carries the native window number itself and is not an address. Going
            // through quintptr gives the number pointer width before the cast.
            return reinterpret_cast<HWND>(static_cast<quintptr>(id));
        });
    }
    void TearDown() override {
        // The dialog goes before the host widget, whose raw pointer it was given, and while the
        // message box handler and the window finder are still in place.
        m_dialog.reset();
        m_host.reset();
        // The list may hold 0 when a lookup found no process. Alive turns that away, which matters
        // here: kill with id 0 would hit the test's own process group.
        for (int processId : m_started)
            if (Alive(processId))
                ::kill(processId, SIGKILL);
        // The finder and the message box handler both capture this fixture, so they must be gone
        // before it is destroyed.
        SetWindowOfProcessFinder(nullptr);
        ruviri::SetMessageBoxHandler(m_previousBox);
        ::unsetenv("RUVIRI_STUB_NO_WINDOW");
        ::unsetenv("RUVIRI_STUB_WINDOW_FILE");
        fs::remove_all(Home() + "/stubs");
        fs::remove_all(Home() + "/cut");
    }
    // A failed ASSERT leaves this helper and not the calling test, which then runs on with the
    // failure recorded.
    void WriteSettings(const BigCameraPara& para) {
        BigCameraPara copy = para;
        ASSERT_TRUE(SaveBigCameraPara(copy, BigCameraParaPath()));
    }
    // Call WriteSettings first if the window is to show particular settings. Each call replaces
    // m_dialog, so a reference from an earlier call is dead afterwards. Without withHost the
    // dialog gets a null host, unless an earlier call in the same test made one.
    Dlg& Open(bool withHost = false) {
        if (withHost) {
            m_host = std::make_unique<QWidget>();
            m_host->resize(900, 600);
            m_host->show();
        }
        m_dialog = std::make_unique<Dlg>(nullptr, m_host.get(), nullptr);
        m_dialog->show();
        Wait(250);  // the first timer tick has passed
        return *m_dialog;
    }
    bool Shown(int id) const {
        QWidget* w = m_dialog->findChild<QWidget*>(QString::number(id));
        // isHidden asks about the control itself, whether or not its parents are on screen. An id
        // without a control counts as not shown.
        return w != nullptr && !w->isHidden();
    }
    // A copy of the stand-in at folder/visionmod.
    std::string Stub(const std::string& folder) {
        // Copies in different folders share the file name visionmod, so a test can tell whether a
        // process is looked up by its full path or just by its name.
        fs::create_directories(Home() + "/stubs/" + folder);
        const std::string path = Home() + "/stubs/" + folder + "/visionmod";
        fs::copy_file(RUVIRI_VISION_STUB, path, fs::copy_options::overwrite_existing);
        return path;
    }
    int Start(const std::string& path) {
        const int processId = RunProgram(CString(path));
        // Recorded before the caller checks the id, so that TearDown ends the process even if the
        // test stops early.
        m_started.push_back(processId);
        return processId;
    }
    void Press(int id) {
        auto* button = m_dialog->findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr);
        // click() runs the connected handlers before it returns, so a test can check the result on
        // the next line. On a disabled button it does nothing.
        button->click();
    }

    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<Dlg> m_dialog;
    std::vector<std::string> m_messages;
    std::vector<int> m_started;
    std::string m_windowFile;
    ruviri::MessageBoxHandler m_previousBox;
};

TEST_F(BigCameraDialogTest, FeedControlsFollowTheSwitchAndTheType) {
    struct Row {
        int feed, type;
        bool combo, length, compensation;
    };
    // With the feed off, the type does not matter and nothing is shown. With it on, type 0 shows
    // the combo alone, type 1 adds the length and type 2 the compensation.
    const Row rows[] = {{0, 0, false, false, false}, {0, 1, false, false, false}, {0, 2, false, false, false},
                        {1, 0, true, false, false},  {1, 1, true, true, false},   {1, 2, true, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.feed) + "/" + std::to_string(row.type));
        BigCameraPara para;
        para.m_bFeedMaterial = row.feed;
        para.m_combo_feed_Type = row.type;
        WriteSettings(para);
        Dlg& dlg = Open();
        auto check = [&] {
            EXPECT_EQ(Shown(Dlg::IDC_FEED_TYPE), row.combo);
            EXPECT_EQ(Shown(Dlg::IDC_FEED_LEN), row.length);
            EXPECT_EQ(Shown(Dlg::IDC_FEED_LEN_UNIT), row.length);
            EXPECT_EQ(Shown(Dlg::IDC_FEED_COMP), row.compensation);
            EXPECT_EQ(Shown(Dlg::IDC_FEED_COMP_UNIT), row.compensation);
        };
        check();  // at start
        // The check box twice brings the same state back.
        dlg.m_pFeedMaterial->click();
        // One click inverts the stored switch: a row with feed 0 now shows the combo, a row with
        // feed 1 hides it.
        EXPECT_EQ(Shown(Dlg::IDC_FEED_TYPE), !row.combo);
        dlg.m_pFeedMaterial->click();
        check();
        if (row.feed) {
            // The type handler: the combo stays, the value fields follow the type.
            for (int type = 0; type < 3; ++type) {
                // The handler is called by hand, because setCurrentIndex signals nothing when the
                // index stays the same, as for type 0 in the row {1, 0}.
                dlg.m_combo_feed_Type->setCurrentIndex(type);
                dlg.OnCbnSelchangeFeedType();
                EXPECT_TRUE(Shown(Dlg::IDC_FEED_TYPE));
                EXPECT_EQ(Shown(Dlg::IDC_FEED_LEN), type == 1);
                EXPECT_EQ(Shown(Dlg::IDC_FEED_COMP), type == 2);
                EXPECT_EQ(dlg.m_bigCameraPara.m_combo_feed_Type, type);
            }
        }
    }
    // The last row ends its loop at type 2, so the picture shows the combo with the compensation
    // field.
    const fs::path folder(RUVIRI_SCREENSHOT_DIR);
    fs::create_directories(folder);
    m_dialog->grab().save(QString::fromStdString((folder / "big_camera.png").string()), "PNG");
}

TEST_F(BigCameraDialogTest, HeadChoiceHasAThirdHeadOnlyOnMachineTypeTwo) {
    CNewMotionCard card;
    for (int type : {0, 1, 2, 3}) {
        card.m_Para.m_iMachineType = type;
        // The type is set and the card registered before Open, so each new window fills its head
        // list for that type.
        ruviri::SetViewMotionCard(&card);
        Dlg& dlg = Open();
        EXPECT_EQ(dlg.m_combo_cutter->count(), type == 2 ? 3 : 2) << type;
        EXPECT_EQ(dlg.m_combo_cutter->itemText(0), "#1");
        // "none" comes first, which leaves 16 entries for real inputs.
        EXPECT_EQ(dlg.m_combo_startIO->count(), 17);
        EXPECT_EQ(dlg.m_combo_startIO->itemText(0), "none");
    }
    // The card is a local of this test, so the global pointer to it must not outlive the test
    // body.
    ruviri::SetViewMotionCard(nullptr);
}

TEST_F(BigCameraDialogTest, TheFirstTaskFileOfTheFolderIsLoadedForTheHead) {
    fs::create_directories(Home() + "/cut/two");
    // By name, a.plt comes first but has the wrong extension. b.TSK is next and is expected, so
    // the extension counts in either case and c.tsk is left alone.
    for (const char* name : {"a.plt", "b.TSK", "c.tsk"})
        ruviri::test::WriteFileBytes(Home() + "/cut/two/" + name, "IN;");
    fs::create_directories(Home() + "/cut/small");
    ruviri::test::WriteFileBytes(Home() + "/cut/small/x.tsk", "IN;");
    fs::create_directories(Home() + "/cut/none");
    ruviri::test::WriteFileBytes(Home() + "/cut/none/x.plt", "IN;");
    struct Row {
        const char* folder;
        int feedType;
        const char* loaded;  // file name, "" for none
        double length;
    };
    // Feed type 0 keeps the 7.5 that the loader reports, and type 1 replaces it with the 25.0 of
    // the settings. Without a task file the length is 0, even though type 1 and 25.0 are set.
    const Row rows[] = {{"two", 0, "b.TSK", 7.5}, {"small", 1, "x.tsk", 25.0}, {"none", 1, "", 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        BigCameraPara para;
        para.m_strCutFilePath = CString(Home() + "/cut/" + row.folder);
        para.m_combo_cutter = 1;
        para.m_combo_feed_Type = row.feedType;
        para.m_dFeed_len = 25.0;
        WriteSettings(para);
        Dlg& dlg = Open();
        std::vector<std::pair<std::string, int>> calls;
        // Stands in for the real loader, so the files need no valid content. It is installed after
        // Open, so calls holds just what LoadCutFolderTask causes.
        dlg.m_pfnLoadTask = [&](const CString& path, int head, double& length) {
            calls.emplace_back(fs::path(path.str()).filename().string(), head);
            length = 7.5;  // what the file states
            return true;
        };
        const bool loaded = dlg.LoadCutFolderTask();
        EXPECT_EQ(loaded, *row.loaded != 0);
        if (*row.loaded) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].first, row.loaded);
            EXPECT_EQ(calls[0].second, 1);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_DOUBLE_EQ(dlg.m_dTaskFeedLength, row.length);
    }
}

TEST_F(BigCameraDialogTest, OkDoesNotSaveAndAFailedSaveIsReported) {
    BigCameraPara para;
    para.m_strExePath = "/opt/module";
    para.m_deley_fan_capture = 300;
    WriteSettings(para);
    // The whole file is compared byte by byte, so a rewrite that changes some other field would
    // show as well.
    const std::string before = ruviri::test::ReadFileBytes(BigCameraParaPath().str());
    Dlg& dlg = Open();
    EXPECT_EQ(dlg.m_pExePath->text(), "/opt/module");
    dlg.m_pFanDelay->setText("999");
    Press(Dlg::IDC_OK);
    EXPECT_EQ(ruviri::test::ReadFileBytes(BigCameraParaPath().str()), before);

    Dlg& again = Open();
    again.m_pFanDelay->setText("999");
    Press(Dlg::IDC_SAVE);
    BigCameraPara saved;
    LoadBigCameraPara(saved, BigCameraParaPath());
    EXPECT_EQ(saved.m_deley_fan_capture, 999);
    // A field nobody touched must survive the save, which writes the whole record.
    EXPECT_EQ(saved.m_strExePath, "/opt/module");
    EXPECT_TRUE(m_messages.empty());

    // The settings folder gone: the save says so, with the path.
    fs::remove_all(Home() + "/KRVParameters");
    Press(Dlg::IDC_SAVE);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(BigCameraParaPath().str()), std::string::npos);
    fs::create_directories(Home() + "/KRVParameters");
}

TEST_F(BigCameraDialogTest, OpenStartsAndEmbedsTheVisionModuleCloseOnlyHidesIt) {
    const std::string stub = Stub("a");
    // A program of the same name elsewhere runs already and must be left alone.
    const std::string other = Stub("b");
    const int stranger = Start(other);
    ASSERT_GT(stranger, 0);
    Dlg& dlg = Open(true);
    dlg.m_pExePath->setText(QString::fromStdString(stub));
    // Takes the typed path from the edit field into the dialog's members, as UpdateData(true) does
    // in MFC.
    dlg.UpdateData(true);
    Press(Dlg::IDC_OPEN_VISION);
    const int module = FindProcessOfExecutable(CString(stub));
    // Noted before the assertion below, so that a module which did start is also ended when the
    // test fails.
    m_started.push_back(module);
    ASSERT_GT(module, 0);
    EXPECT_NE(module, stranger);
    EXPECT_TRUE(Alive(stranger));
    ASSERT_NE(dlg.m_hVisionWnd, nullptr);
    ASSERT_TRUE(dlg.m_pVisionContainer);
    EXPECT_TRUE(dlg.m_pVisionContainer->isVisible());
    EXPECT_EQ(dlg.m_pVisionContainer->parentWidget(), m_host->window());
    // Gives the module's window time to paint before the screen is grabbed.
    Wait(200);
    const fs::path folder(RUVIRI_SCREENSHOT_DIR);
    fs::create_directories(folder);
    // The embedded window is not a Qt widget of ours: the screen's pixels show it.
    QGuiApplication::primaryScreen()
        ->grabWindow(m_host->winId())
        .save(QString::fromStdString((folder / "big_camera_embedded.png").string()), "PNG");

    Press(Dlg::IDC_CLOSE_VISION);
    EXPECT_FALSE(dlg.m_pVisionContainer->isVisible());
    EXPECT_TRUE(Alive(module));
    // A second Open only shows it again: no new program.
    Press(Dlg::IDC_OPEN_VISION);
    EXPECT_TRUE(dlg.m_pVisionContainer->isVisible());
    // The same process id after the second Open shows that the hidden module was used again.
    EXPECT_EQ(FindProcessOfExecutable(CString(stub)), module);
    EXPECT_TRUE(Alive(stranger));
}

TEST_F(BigCameraDialogTest, AModuleWithoutWindowIsRestartedAndAtLastGivenUp) {
    // The test shortens the wait on its own dialog, so the normal length is checked here as a
    // constant.
    EXPECT_EQ(Dlg::kWindowWaitMs, 10000);
    const std::string stub = Stub("a");
    ::setenv("RUVIRI_STUB_NO_WINDOW", "1", 1);
    const int first = Start(stub);
    ASSERT_GT(first, 0);
    Wait(300);
    Dlg& dlg = Open(true);
    dlg.m_iWindowWaitMs = 1500;
    dlg.m_pExePath->setText(QString::fromStdString(stub));
    dlg.UpdateData(true);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(dlg.EmbedVisionModule(), 0);
    EXPECT_GE(took.elapsed(), 1500);
    // 1500 ms hold about 30 ticks of 50 ms. More than 10 is asked for, which leaves room for a
    // slow machine while a blocked event loop would still fail.
    EXPECT_GT(ticks, 10);  // the program went on meanwhile
    EXPECT_EQ(dlg.m_hVisionWnd, nullptr);
    EXPECT_TRUE(Ends(first));  // it ran without a window: ended, and started again
    const int second = FindProcessOfExecutable(CString(stub));
    m_started.push_back(second);
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);

    // Started again with a window this time.
    ::unsetenv("RUVIRI_STUB_NO_WINDOW");
    // The full wait is back because a window is now expected. The second process still has the old
    // environment and can never show one, so success needs a third process.
    dlg.m_iWindowWaitMs = Dlg::kWindowWaitMs;
    EXPECT_EQ(dlg.EmbedVisionModule(), 1);
    m_started.push_back(FindProcessOfExecutable(CString(stub)));
    EXPECT_TRUE(Ends(second));
    EXPECT_NE(dlg.m_hVisionWnd, nullptr);
}

TEST_F(BigCameraDialogTest, AMissingExecutableStartsNothing) {
    Dlg& dlg = Open(true);
    dlg.m_strExePath = CString(Home() + "/stubs/none/visionmod");
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(dlg.EmbedVisionModule(), 0);
    // Far below the 10 seconds of the normal window wait, so the missing file was noticed without
    // waiting for a window.
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(FindProcessOfExecutable(dlg.m_strExePath), 0);
    Press(Dlg::IDC_OPEN_VISION);
    EXPECT_EQ(dlg.m_hVisionWnd, nullptr);
}

}  // namespace
