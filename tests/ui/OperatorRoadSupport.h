#pragma once
// The program's main window as the program builds it (CMainWindowShell), on a simulated card of
// virtual time whose axes find their home switches, in a fresh program folder, with scripted
// message boxes and file choosers, and the key, wait and screenshot helpers of the tests that walk
// the operator's road through it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/RuviRIApp.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "base/LangTable.h"
#include "dialogs/AboutDlg.h"
#include "io/import/DrawingImport.h"
#include "io/import/ImportGroupChooser.h"
#include "machine/card/NewMotionCard.h"
#include "platform/gts/SimCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MainWindowShell.h"
#include "view/RuviRIView.h"
#include "view/StatusPanes.h"

namespace road_test {

namespace fs = std::filesystem;

class MainWindowShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ruviri::test::CopyDefaultData();
        const fs::path lang = ruviri::test::ProgramFolder() / "Lang";
        fs::create_directories(lang);
        for (const char* name : {"ENGLISH.txt", "OTHER.txt"})
            fs::copy_file(fs::path(RUVIRI_LANG_DIR) / name, lang / name,
                          fs::copy_options::overwrite_existing);
        fs::remove(DockLayoutFilePath());
        ruviri::gts::SimCardOptions options;
        options.mode = ruviri::gts::TimeMode::Virtual;
        options.journalCalls = false;
        m_sim = std::make_unique<ruviri::gts::SimCard>(options);
        CNewMotionCard& card = ruviri::InitMachineCard();
        m_savedPara = card.m_Para;
        for (int& homed : card.m_bAxisHomed)
            homed = 0;
        // No push buttons on the simulated machine: the window's button poll makes no card call
        // while a test holds the card's clock.
        MachineParameters& p = card.m_Para;
        for (int* port : {&p.m_combox_StartB_port, &p.m_combox_PauseB_port, &p.m_combox_StopB_port,
                          &p.m_combox_ResetB_port, &p.m_combox_SmallTableUpB_port,
                          &p.m_combox_SmallTableDownB_port, &p.m_combox_SmallTableHomeB_port})
            *port = 0;
        card.SaveParameters();
        InstallMessageRecorder();
        // An import takes the drawing as it is unless the test installs the program's windows:
        // a filter or group dialog left by an earlier test of the same process would wait for
        // an answer that no one gives.
        m_previousFilterChooser = SetImportFilterChooser({});
        m_previousGroupChooser = SetImportGroupChooser({});
        // The About box as the program installs it.
        m_previousAbout = SetAboutBoxHandler({});
        ruviri::InstallAboutBox();
        m_previousChooser = InstallScriptedChooser();
    }

    void TearDown() override {
        if (m_shell) {
            // The job is left as it is: no question on the way out.
            if (CRuviRIDoc* document = m_shell->Document())
                document->SetModifiedFlag(FALSE);
            m_shell->Frame().close();
            m_shell->Exit();
            m_shell.reset();
        }
        SetFileChooser(m_previousChooser);
        SetAboutBoxHandler(m_previousAbout);
        SetImportFilterChooser(m_previousFilterChooser);
        SetImportGroupChooser(m_previousGroupChooser);
        ruviri::SetMessageBoxHandler({});
        CNewMotionCard& card = ruviri::InitMachineCard();
        card.m_Para = m_savedPara;
        card.SaveParameters();
        // The card ends here, its parameters saved and the simulated card reset while both the
        // program folder and the simulated card still exist (the next window opens it again):
        // left to the end of the process, its closing would save into a folder already removed.
        card.Close();
        m_sim.reset();
        ruviri::LoadLanguageTexts(1);
    }

    // The program's own windows, file dialogs and message boxes as its start-up installs them
    // process-wide, with the message boxes and file choosers then scripted again.
    void InstallProgramWindows() {
        ruviri::InitApplicationProcess(*qApp);
        InstallMessageRecorder();
        InstallScriptedChooser();
    }

    // Message boxes are recorded and answered as the test scripts.
    void InstallMessageRecorder() {
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            const std::string said = text != nullptr ? text : "";
            int answer = IDOK;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_messages.push_back(said);
                if (m_answer)
                    answer = m_answer(said);
            }
            return answer;
        });
    }

    // File choosers take the test's chosen paths in turn; returns the chooser before.
    FileChooser InstallScriptedChooser() {
        return SetFileChooser([this](const FileChooserRequest& request) -> std::optional<CString> {
            m_requests.push_back(request);
            if (m_chosen.empty())
                return std::nullopt;
            const std::string path = m_chosen.front();
            m_chosen.erase(m_chosen.begin());
            return CString(path.c_str());
        });
    }

    // The program's start-up in the language, with the arguments after the program's name; the
    // window at the default size, shown and exposed.
    CMainFrame& Start(int language, const QStringList& arguments = {}) {
        CNewMotionCard& card = ruviri::InitMachineCard();
        card.m_Para.m_iLanguage = language;
        card.SaveParameters();
        m_shell = std::make_unique<CMainWindowShell>();
        EXPECT_TRUE(m_shell->Start(QStringList{"ruviri"} + arguments));
        CMainFrame& frame = m_shell->Frame();
        frame.showNormal();
        frame.resize(1280, 800);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        Activate();
        QTest::qWait(50);
        return frame;
    }

    // Every axis finds its home switch 50 mm from where it stands, in its home direction (1 searches
    // towards negative positions); the lift's lies just above its working travel.
    void PlaceHomeSwitches() {
        const CNewMotionCard& card = ruviri::InitMachineCard();
        m_sim->SetHomeSwitch(3, -3000.0, -2000.0);
        for (const short axis : {1, 2, 4, 5}) {
            const double at = m_sim->PhysicalPosition(axis);
            const double way = card.m_Para.m_iHomeDir[axis - 1] >= 0 ? -1.0 : 1.0;
            const double near = at + way * 50000.0;
            const double far = at + way * 60000.0;
            m_sim->SetHomeSwitch(axis, std::min(near, far), std::max(near, far));
        }
    }

    // The card's clock runs far ahead of the operator's: held `us` into the job, it waits until
    // Release, as a job of real time would still run then. The view's poll of the machine's inputs
    // and its job monitor call the card, which waits while its clock is held: they stop meanwhile.
    class ClockHold {
    public:
        ClockHold(MainWindowShellFixture& fixture, std::int64_t us) : m_fixture(fixture) {
            m_fixture.View().MachineInputPollTimer().stop();
            m_fixture.View().JobMonitorTimer().stop();
            // The state outlives this object: the card may come to the time after a failed test.
            fixture.m_sim->Schedule(fixture.m_sim->Now() + us, [state = m_state](ruviri::gts::SimCard&) {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->held = true;
                state->changed.notify_all();
                state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->released; });
            });
        }
        ~ClockHold() { Release(); }
        ClockHold(const ClockHold&) = delete;
        ClockHold& operator=(const ClockHold&) = delete;
        // Whether the job reached the held time within the milliseconds.
        bool WaitUntilHeld(int ms) {
            return QTest::qWaitFor(
                [this] {
                    std::lock_guard<std::mutex> lock(m_state->mutex);
                    return m_state->held;
                },
                ms);
        }
        void Release() {
            {
                std::lock_guard<std::mutex> lock(m_state->mutex);
                if (m_state->released)
                    return;
                m_state->released = true;
                m_state->changed.notify_all();
            }
            m_fixture.View().MachineInputPollTimer().start();
            m_fixture.View().JobMonitorTimer().start();
        }

    private:
        struct State {
            std::mutex mutex;
            std::condition_variable changed;
            bool held = false;
            bool released = false;
        };
        MainWindowShellFixture& m_fixture;
        std::shared_ptr<State> m_state = std::make_shared<State>();
    };

    // Once a modal window of type W is up (at most 5 s after the event loop runs next), act on it;
    // the action closes it. A window that does not come up fails the test.
    template <typename W>
    static void WhenModalUp(std::function<void(W&)> act) {
        QTimer::singleShot(0, [act] {
            W* window = nullptr;
            if (!QTest::qWaitFor(
                    [&] { return (window = qobject_cast<W*>(QApplication::activeModalWidget())) != nullptr; },
                    5000)) {
                ADD_FAILURE() << W::staticMetaObject.className() << " did not open";
                return;
            }
            act(*window);
        });
    }

    CMainFrame& Frame() { return m_shell->Frame(); }
    CRuviRIDoc& Document() { return *m_shell->Document(); }
    CRuviRIView& View() { return *m_shell->Frame().View(); }

    void Activate() {
        if (!Frame().isActiveWindow()) {
            Frame().activateWindow();
            (void)QTest::qWaitForWindowActive(&Frame());
        }
    }

    // A key as the operator presses it on the main window.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Activate();
        QTest::keyClick(Frame().windowHandle(), key, modifiers);
        QTest::qWait(30);
    }

    // A key of the window's accelerators, which act only while it is the active window: test
    // programs beside this one on the same display can take the focus, so the key is pressed again,
    // once the window is active, until what it does has happened.
    bool PressUntil(Qt::Key key, Qt::KeyboardModifiers modifiers, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Press(key, modifiers);
            if (QTest::qWaitFor(done, 3000))
                return true;
        }
        return false;
    }

    // The item of the file named in the tree of the Files tab, or null.
    static QTreeWidgetItem* FileItem(QTreeWidget& tree, const QString& name) {
        for (int g = 0; g < tree.topLevelItemCount(); ++g)
            for (int c = 0; c < tree.topLevelItem(g)->childCount(); ++c)
                if (tree.topLevelItem(g)->child(c)->text(0) == name)
                    return tree.topLevelItem(g)->child(c);
        return nullptr;
    }

    QString StatusText() { return StatusPaneText(Frame().statusBar(), 1); }
    static QString Text(int id) { return QString::fromUtf8(GetLangText(id).GetString()); }

    bool WaitForStatus(int textId, int ms = 20000) {
        return QTest::qWaitFor([&] { return StatusText() == Text(textId); }, ms);
    }

    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    void ClearMessages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
    }
    void Answer(std::function<int(const std::string&)> answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(answer);
    }

    std::string Shot(const QString& name) {
        const std::string path = ShotPath(name);
        QImage image = Frame().grab().toImage();
        // The view's own frame, which a widget grab leaves out.
        View().update();
        const QImage view = View().grabFramebuffer();
        QPainter painter(&image);
        painter.drawImage(View().mapTo(&Frame(), QPoint(0, 0)), view);
        painter.end();
        image.save(QString::fromStdString(path));
        return path;
    }

    // The whole screen, for a step with a dialog over the window.
    std::string ScreenShot(const QString& name) {
        const std::string path = ShotPath(name);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path));
        return path;
    }

    // One window as it draws itself, where the screen's grab would come too late (a step that
    // moves on under it).
    std::string Shot(QWidget& window, const QString& name) {
        const std::string path = ShotPath(name);
        window.grab().save(QString::fromStdString(path));
        return path;
    }

    // The file of the screenshot's name in the screenshots' folder, which is made if need be.
    static std::string ShotPath(const QString& name) {
        const fs::path folder = fs::path(RUVIRI_SCREENSHOT_DIR);
        fs::create_directories(folder);
        return (folder / (name.toStdString() + ".png")).string();
    }

    std::unique_ptr<ruviri::gts::SimCard> m_sim;
    std::unique_ptr<CMainWindowShell> m_shell;
    MachineParameters m_savedPara;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::function<int(const std::string&)> m_answer;
    FileChooser m_previousChooser;
    std::function<void()> m_previousAbout;
    ImportFilterChooser m_previousFilterChooser;
    ImportGroupChooser m_previousGroupChooser;
    std::vector<FileChooserRequest> m_requests;
    std::vector<std::string> m_chosen;
};

}  // namespace road_test
