// The machine control strip, the view's job monitor and the job panels of the machine in the
// program's own main window on the simulated card of virtual time: a job homed, started, paused,
// resumed and finished from the strip's buttons; the refusals and alarms the operator meets; the
// view's frames only when something changed; the head selector; the job options, the G-code
// queue and the tab host's pages. Screenshots go to build/tests/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/Log.h"
#include "geometry/records/MachinePosition.h"
#include "io/import/DrawingImport.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/CraftedLangText.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeft4.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/MessageBoxQt.h"
#include "ui/SmallMachineCtrlPanel.h"

void SetFeedLengthAsker(std::function<bool(QWidget*, const QString&, QString&)> asker);

namespace {

using road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

const std::string kDrawing = RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf";
constexpr int kTextPauseQuestion = 677;
constexpr int kTextHomingDone = 1206;
constexpr int kTextRunning = 3175;
constexpr int kTextPaused = 3176;
constexpr int kTextFinished = 3177;
constexpr int kTextAlarm = 668;
constexpr int kTextStopInput = 644;
constexpr int kTextJobTime = 678;

class MachineControl : public MainWindowShellFixture {
protected:
    void SetUp() override {
        MainWindowShellFixture::SetUp();
        // The job monitor starts with a view's first size, once per process: each test's window
        // starts its own.
        g_aiDisplayFlags[12] = 0;
    }
    CDlgBottomCtrlPannel& Strip() { return *Frame().BottomPanel(); }
    QString StripText() { return Strip().StatusText(); }
    bool WaitForStrip(int text, int ms = 20000) {
        return QTest::qWaitFor([&] { return StripText() == Text(text); }, ms);
    }
    void Click(int id) {
        QToolButton* button = Strip().Button(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
    }
    QString TimePane() { return StatusPaneText(Frame().statusBar(), 3); }
    bool WaitForTheDrawing() {
        return QTest::qWaitFor(
            [&] { return g_bDocOpIdle != 0 && g_bDocReady != 0 && Document().m_arrCurves.GetSize() > 0; },
            15000);
    }
    // The monitor's ticks driven by the test, not by its timer.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i)
            View().OnJobMonitorTick();
        QTest::qWait(5);
    }
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::ifstream in(ruviri::LogFilePath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// The job from the strip: home, start, the time and the head's track while it runs, pause with
// the question, resume, the end; the log in that order.
TEST_F(MachineControl, AJobRunsEndToEndFromTheStripsButtons) {
    Start(1, {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(WaitForTheDrawing());
    QTest::qWait(200);
    Press(Qt::Key_A, Qt::ControlModifier);
    Click(1183);
    EXPECT_EQ(g_nSelectedHead.load(), 0);
    for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i)
        EXPECT_EQ(Document().m_arrCurves[i]->m_nLayer, 0) << "head 1's button assigns the selection";

    PlaceHomeSwitches();
    Click(1549);
    ASSERT_TRUE(WaitForStrip(kTextHomingDone)) << StripText().toStdString();
    Shot("machine_1_homed");

    Answer([](const std::string& text) {
        return text == GetLangText(kTextPauseQuestion).GetString() ? IDYES : IDOK;
    });
    ClearMessages();
    std::mutex holdMutex;
    std::condition_variable holdChanged;
    int held = 0;
    bool released = false;
    // The view's poll of the machine's inputs and its job monitor call the card, which waits while
    // its clock is held: both pause with the clock.
    View().MachineInputPollTimer().stop();
    View().JobMonitorTimer().stop();
    // The card's clock is held two seconds into the job (the middle of the job) until the
    // operator has pressed the pause, as a job of real time would still run then.
    m_sim->Schedule(m_sim->Now() + 2'000'000, [&](ruviri::gts::SimCard&) {
        std::unique_lock<std::mutex> lock(holdMutex);
        ++held;
        holdChanged.notify_all();
        holdChanged.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
    });
    const CPoint3D before = ruviri::InitMachineCard().ReadMachinePosition();
    Click(1545);
    EXPECT_TRUE(WaitForStrip(kTextRunning, 5000)) << StripText().toStdString();
    EXPECT_TRUE(TimePane().startsWith(Text(kTextJobTime))) << TimePane().toStdString();
    Shot("machine_2_started");
    const bool holding = QTest::qWaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(holdMutex);
            return held == 1;
        },
        10000);
    if (!holding) {
        std::lock_guard<std::mutex> lock(holdMutex);
        released = true;
        holdChanged.notify_all();
        View().MachineInputPollTimer().start();
        View().JobMonitorTimer().start();
    }
    ASSERT_TRUE(holding);
    Shot("machine_3_middle");
    Click(1545);
    {
        std::lock_guard<std::mutex> lock(holdMutex);
        released = true;
        holdChanged.notify_all();
    }
    View().MachineInputPollTimer().start();
    View().JobMonitorTimer().start();
    const std::string question = GetLangText(kTextPauseQuestion).GetString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> said = Messages();
            return std::find(said.begin(), said.end(), question) != said.end();
        },
        10000));
    EXPECT_TRUE(WaitForStrip(kTextPaused, 10000)) << StripText().toStdString();
    // Paused two seconds into the job, the tool stands elsewhere than at the start.
    const CPoint3D middle = ruviri::InitMachineCard().ReadMachinePosition();
    EXPECT_GT(std::abs(middle.m_dX - before.m_dX) + std::abs(middle.m_dY - before.m_dY), 1.0)
        << "the tool moves while the job runs";
    Shot("machine_4_paused");
    // The resume: the strip's start again.
    Click(1545);
    EXPECT_TRUE(WaitForStrip(kTextFinished, 30000)) << StripText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Strip().m_bIdle == 1 && Strip().m_bStartAllowed == 1; }, 3000));
    Shot("machine_5_finished");
    EXPECT_FALSE(ruviri::InitMachineCard().HasCuttingThread(1));

    // The run's lines in the log: the start, the pause, the end.
    const std::vector<std::string> lines = LogLines();
    auto at = [&](int text, std::size_t from) {
        const std::string wanted = GetLangText(text).GetString();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(wanted) != std::string::npos)
                return i;
        return lines.size();
    };
    const std::size_t started = at(1304, 0);
    const std::size_t paused = at(1287, started);
    ASSERT_LT(started, lines.size()) << "the start is logged";
    EXPECT_LT(paused, lines.size()) << "the pause is logged after the start";
    EXPECT_LT(at(654, paused), lines.size()) << "the end is logged after the pause";
}

// A start on a machine that is not homed is refused with the reason in the strip and a box.
TEST_F(MachineControl, AStartOfAnUnhomedMachineIsRefusedInTheStrip) {
    Start(1, {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(WaitForTheDrawing());
    Press(Qt::Key_A, Qt::ControlModifier);
    Click(1183);
    ClearMessages();
    Click(1545);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages().empty(); }, 5000));
    const QString reason = QString::fromStdString(Messages().front());
    EXPECT_TRUE(QTest::qWaitFor([&] { return StripText() == reason; }, 2000)) << StripText().toStdString();
    EXPECT_EQ(Strip().m_bIdle, 1);
    EXPECT_EQ(Strip().m_bStartAllowed, 1) << "the next click tries again";
    EXPECT_FALSE(ruviri::InitMachineCard().HasCuttingThread(1));
    Shot("machine_start_refused");
}

// An axis alarm on the card: its label and text 668 in the strip, the run state reset; the stop
// input: text 644 and the tower light to alarm and back once released; a stop port of 0 reads
// nothing.
TEST_F(MachineControl, TheMonitorReportsAxisAlarmsAndTheStopInput) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_iAlarmLightPort_Red = 9;
    card.m_Para.m_iAlarmLightPort_Yellow = 10;
    card.m_Para.m_iAlarmLightPort_Green = 11;
    card.m_Para.m_iStopPort = 0;
    card.SaveParameters();
    Start(1);
    View().JobMonitorTimer().stop();
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;

    m_sim->SetServoAlarm(2, true);
    Tick();
    // The strip's status poll may say once what the reset did; the alarm stays shown on each tick.
    QTest::qWait(250);
    Tick();
    EXPECT_EQ(StripText(), "Y-" + Text(kTextAlarm));
    EXPECT_EQ(card.m_bAxisHomed[0], 0) << "the run state is reset";
    Shot("machine_axis_alarm");
    m_sim->SetServoAlarm(2, false);
    Tick();
    EXPECT_EQ(StripText(), QString()) << "the alarm text goes with the alarm";

    // Input 5 active while no stop port is set: nothing.
    m_sim->SetInput(ruviri::gts::InputBank::General, 5, true);
    Tick();
    EXPECT_EQ(StripText(), QString());
    card.m_Para.m_iStopPort = 5;
    Tick(3);
    EXPECT_EQ(StripText(), Text(kTextStopInput));
    EXPECT_EQ(card.m_bStopAlarmOn.load(), 1);
    EXPECT_TRUE(card.IsOutputOn(1, 9)) << "the tower light shows the alarm";
    m_sim->SetInput(ruviri::gts::InputBank::General, 5, false);
    Tick(2);
    EXPECT_EQ(card.m_bStopAlarmOn.load(), 0);
    EXPECT_FALSE(card.IsOutputOn(1, 9));
    EXPECT_TRUE(card.IsOutputOn(1, 10)) << "the light is back to normal";
    EXPECT_EQ(StripText(), QString());
}

// The emergency stop button held down refuses the home button; released, the window's poll of the
// inputs lets the machine home again, without a restart.
TEST_F(MachineControl, AReleasedEmergencyStopLetsTheMachineHomeAgain) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_iStopPort = 5;
    card.SaveParameters();
    Start(1);
    PlaceHomeSwitches();
    Answer([](const std::string&) { return IDOK; });
    ClearMessages();
    m_sim->SetInput(ruviri::gts::InputBank::General, 5, true);
    ASSERT_TRUE(QTest::qWaitFor([] { return g_bEmergencyStop.load() == 1; }, 5000))
        << "the window's poll reads the stop input";
    Click(1549);
    ASSERT_EQ(Messages(), std::vector<std::string>{GetLangText(kTextBlocked).GetString()});
    EXPECT_EQ(card.m_bAxisHomed[0], 0);
    EXPECT_TRUE(WaitForStrip(kTextStopInput, 5000)) << StripText().toStdString();
    Shot("machine_emergency_stop_held");

    m_sim->SetInput(ruviri::gts::InputBank::General, 5, false);
    EXPECT_TRUE(QTest::qWaitFor([] { return g_bEmergencyStop.load() == 0; }, 5000))
        << "the released button still holds the machine";
    ClearMessages();
    Click(1549);
    EXPECT_TRUE(WaitForStrip(kTextHomingDone)) << StripText().toStdString();
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(card.m_bAxisHomed[0], 1);
    EXPECT_EQ(card.m_bAxisHomed[1], 1);
    Shot("machine_emergency_stop_released_homed");
}

// The job time: 25 hours and 3 minutes shows as 1H 3M 0S; a job done keeps its duration.
TEST_F(MachineControl, TheJobTimeShowsTheHoursWithinTheDay) {
    EXPECT_EQ(QString::fromUtf8(CRuviRIView::JobTimeText(25 * 3600 + 3 * 60).GetString()),
              Text(kTextJobTime) + ": 1H 3M 0S");
    Start(1);
    View().JobMonitorTimer().stop();
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_bJobRunning = 0;
    card.m_bJobDone = 1;
    card.StartJobClock();  // no pause of an earlier job counts
    card.m_dJobStartTime = 1000;
    card.m_dJobEndTime = 1000 + 2 * 3600 + 5 * 60 + 7;
    Tick();
    EXPECT_EQ(TimePane(), Text(kTextJobTime) + ": 2H 5M 7S");
    card.m_bJobDone = 0;
    Tick();
    EXPECT_EQ(TimePane(), Text(kTextJobTime) + ": 0H 0M 0S");
}

// On a geared machine an alarm of axis 5 (Z2) is never reported.
TEST_F(MachineControl, AGearedMachineNeverReportsAxisFive) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_bIsGearMachine = 1;
    card.SaveParameters();
    Start(1);
    View().JobMonitorTimer().stop();
    m_sim->SetServoAlarm(5, true);
    Tick();
    EXPECT_FALSE(StripText().startsWith("Z2-")) << StripText().toStdString();
}

// The view draws no frame while nothing changes, with a large job and the timers running; a
// wheel step is drawn at once.
TEST_F(MachineControl, AnIdleViewDrawsNoFrames) {
    Start(1);
    // A job of 1,000,000 segments: 500 curves of 2,000 segments each.
    for (int c = 0; c < 500; ++c) {
        auto* curve = new CCompoundCurve;
        const double y = 100.0 + c;
        for (int i = 0; i <= 2000; ++i)
            curve->m_aVertices.Add(new CDot(100.0 + i * 0.5, y + (i % 2) * 0.3, 0));
        curve->GetBoundingRect(true);
        curve->BuildDrawBuffers();
        curve->m_bReady = 1;
        Document().m_arrCurves.Add(curve);
    }
    Document().RebuildPages();
    View().update();
    QTest::qWait(300);
    int frames = 0;
    QObject::connect(&View(), &QOpenGLWidget::frameSwapped, [&] { ++frames; });
    // The first frame of the large job, and what one frame takes.
    View().update();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, 30000));
    const auto frameTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    QTest::qWait(300);
    frames = 0;
    ASSERT_TRUE(View().JobMonitorTimer().isActive());
    QTest::qWait(2000);
    EXPECT_EQ(frames, 0) << "an idle window draws nothing";

    // A machine position that moves is drawn on the next tick.
    g_iRunDisplayState = 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, 100 + 4 * frameTime));
    g_iRunDisplayState = 0;

    // A wheel step is drawn within one frame's time (and the event loop's turn).
    QTest::qWait(static_cast<int>(2 * frameTime) + 300);
    const int before = frames;
    const QPoint centre = View().rect().center();
    QWheelEvent wheel(centre, View().mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    start = std::chrono::steady_clock::now();
    QCoreApplication::sendEvent(&View(), &wheel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > before; }, 30000));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LT(took, 2 * frameTime + 100)
        << "the frame after a wheel step (one frame: " << frameTime << " ms)";
}

// One button per head with its tool's icon text; a dual tool splits its button; a click selects
// the head for jog and origin moves.
TEST_F(MachineControl, TheHeadSelectorFollowsTheToolTypes) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_iMachineType = 2;
    card.m_Para.m_iCurrentTool[0] = 15;
    card.m_Para.m_iCurrentTool[1] = 10;
    card.m_Para.m_iCurrentTool[2] = 15;
    card.m_Para.m_color_assign[15] = RGB(255, 0, 0);
    card.SaveParameters();
    Start(1);
    CDlgBottomCtrlPannel& strip = Strip();
    EXPECT_EQ(strip.Button(1183)->toolTip(), Text(1538)) << "type 15 on head 1";
    EXPECT_EQ(strip.Button(1188)->toolTip(), Text(135)) << "type 15 on head 3 is the default";
    EXPECT_EQ(strip.Button(1184)->toolTip(), Text(974));
    EXPECT_TRUE(strip.Button(1187)->isVisible()) << "the dual tool's second half";
    EXPECT_LE(strip.Button(1184)->width(), strip.m_rcHead[1].width() / 2 + 1);
    EXPECT_EQ(strip.Button(1187)->geometry().left(), strip.Button(1184)->geometry().right() + 1);
    EXPECT_TRUE(strip.Label(2177)->styleSheet().contains("#ff0000")) << "head 1's digit in its tool's colour";
    Shot("machine_heads");

    Click(1184);
    EXPECT_EQ(strip.m_nSelectedHead, 1);
    EXPECT_EQ(g_nSelectedHead.load(), 1);
    EXPECT_EQ(card.GetCurrentHead(), 1);
    EXPECT_TRUE(strip.Button(1184)->isChecked());
    EXPECT_FALSE(strip.Button(1187)->isChecked()) << "the second tool is not chosen";
    Click(1187);
    EXPECT_EQ(strip.m_nSubTool, 1);
    EXPECT_TRUE(strip.Button(1187)->isChecked());
    Click(1185);
    EXPECT_EQ(g_nSelectedHead.load(), 4);
}

// The job options write every change into the machine parameters at once, keep them after a
// restart, give the run its repeat count, and divide the job into pages.
// The zones and tool-setting buttons open the machine's own window: the zone dialog for the 24 or
// 32 zones, the fan areas for an air-divided table or two pumps, the port test on the paper-cutting
// machine.
TEST_F(MachineControl, TheZonesAndToolSettingButtonsOpenTheMachinesWindow) {
    struct Case {
        const char* what;
        int button;
        void (*set)(MachineParameters&);
        const char* dialog;
    };
    const Case cases[] = {
        {"24 zones", 1581, [](MachineParameters& p) { p.m_bMultiArea_router = 1; },
         "CDlgMultiAreaOperationRouter"},
        {"32 zones", 1581,
         [](MachineParameters& p) {
             p.m_bMultiArea_router = 1;
             p.m_bMultiArea_router432 = 1;
         },
         "CDlgMultiAreaOperationRouter2"},
        {"two pumps", 1581, [](MachineParameters& p) { p.m_bUseDualBump = 1; }, "CDlgFanAreas"},
        {"paper cutting", 1527, [](MachineParameters& p) { p.m_iMachineType = 4; }, "CDlgSMallPortTest"},
    };
    Start(1);
    CNewMotionCard& card = ruviri::InitMachineCard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.m_Para.m_iMachineType = 2;
        card.m_Para.m_bMultiArea_router = 0;
        card.m_Para.m_bMultiArea_router432 = 0;
        card.m_Para.m_bUseDualBump = 0;
        card.m_Para.m_bIsAirAreaDivisionMode = 0;
        c.set(card.m_Para);
        std::string opened;
        QTimer::singleShot(200, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened = dialog->metaObject()->className();
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        QToolButton* button = Strip().Button(c.button);
        button->setEnabled(true);
        button->click();
        EXPECT_EQ(opened, c.dialog);
        EXPECT_FALSE(button->isChecked());
    }
}

TEST_F(MachineControl, TheJobOptionsGoToTheParametersAndStay) {
    Start(1, {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(WaitForTheDrawing());
    CDlgLeft1& options = *Frame().JobOptionsPanel();
    Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    EXPECT_TRUE(options.isVisible());
    auto edit = [&](int id, const QString& text) {
        auto* field = options.Item<QLineEdit>(id);
        field->setText(text);
        emit field->editingFinished();
    };
    edit(1383, "3");
    EXPECT_EQ(ruviri::GetRepeatCount(), 3);
    edit(1385, "12.5");
    EXPECT_DOUBLE_EQ(ruviri::InitMachineCard().m_Para.m_dGapBetweenrepepeatTimes, 12.5);
    options.Item<QCheckBox>(2068)->click();
    EXPECT_EQ(ruviri::InitMachineCard().m_Para.m_bSetGapDistance, 1);
    options.Item<QCheckBox>(1717)->click();
    EXPECT_EQ(ruviri::InitMachineCard().m_Para.m_bEnableChuxueValue, 1);

    // One page of 40 mm: the page list shows the pages, choosing one shows it.
    Document().RecomputeExtents();
    const double width = Document().m_dMaxX - Document().m_dMinX;
    edit(1389, QString::number(width / 2 + 1));
    options.Item<QPushButton>(1723)->click();
    options.WaitForDivision();
    ASSERT_TRUE(QTest::qWaitFor([&] { return options.PageList()->count() >= 2; }, 5000));
    EXPECT_TRUE(options.PageList()->isVisible());
    EXPECT_EQ(options.GetCurrentPage(), 0);
    Shot("machine_job_options_pages");
    options.Item<QPushButton>(2023)->click();
    EXPECT_EQ(options.PageList()->count(), 0);

    // The tryout run: the flag and the strip's start (refused here: not homed).
    Answer([](const std::string&) { return IDOK; });
    options.Item<QPushButton>(1588)->click();
    EXPECT_EQ(g_bTryoutRun.load(), 1);
    g_bTryoutRun = 0;

    // After a restart the options read the same.
    if (CRuviRIDoc* document = m_shell->Document())
        document->SetModifiedFlag(FALSE);
    m_shell->Frame().close();
    m_shell->Exit();
    m_shell.reset();
    ruviri::InitMachineCard().m_Para.m_dGapBetweenrepepeatTimes = 0.0;
    ruviri::InitMachineCard().LoadParameters();
    EXPECT_DOUBLE_EQ(ruviri::InitMachineCard().m_Para.m_dGapBetweenrepepeatTimes, 12.5);
    Start(1);
    EXPECT_EQ(Frame().JobOptionsPanel()->GetDlgItemText(1385), "12.5");
    EXPECT_TRUE(Frame().JobOptionsPanel()->Item<QCheckBox>(2068)->isChecked());
}

// The job options' "on/off" runs the job's pages one after the other on a worker: three pages,
// started from the second with "currentpage" checked, cut the second and the third page only,
// with the feed question before the third; a second press while it runs asks it to end.
TEST_F(MachineControl, TheRunToggleCutsThePagesFromTheCurrentPage) {
    Start(1);
    for (double x : {100.0, 350.0, 600.0})
        Document().AddRectangleShape(x, 100, 100, 100);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrSelKind.GetSize() == 3; }, 3000));
    Press(Qt::Key_F1);
    Press(Qt::Key_Escape);

    CDlgLeft1& options = *Frame().JobOptionsPanel();
    Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    auto* length = options.Item<QLineEdit>(1389);
    length->setText("200");
    emit length->editingFinished();
    options.Item<QPushButton>(1723)->click();
    options.WaitForDivision();
    ASSERT_TRUE(QTest::qWaitFor([&] { return options.PageList()->count() == 3; }, 5000));
    options.PageList()->setCurrentIndex(1);
    emit options.PageList()->activated(1);
    ASSERT_EQ(options.GetCurrentPage(), 1);
    if (!options.Item<QCheckBox>(1975)->isChecked())
        options.Item<QCheckBox>(1975)->click();
    ASSERT_EQ(ruviri::InitMachineCard().m_Para.m_bCutFromCurrentPage, 1);

    // Not homed: refused with the strip's reason, nothing runs.
    Answer([](const std::string&) { return IDOK; });
    ClearMessages();
    options.Item<QPushButton>(1586)->click();
    EXPECT_FALSE(options.IsPageRunActive());
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find(GetLangText(652).GetString()), std::string::npos) << Messages().front();

    PlaceHomeSwitches();
    Press(Qt::Key_F7);
    ASSERT_TRUE(WaitForStatus(kTextHomingDone)) << StatusText().toStdString();
    m_sim->ClearJournal();
    ClearMessages();
    // The panel's page is read once, on the window thread, when the button is pressed: the run
    // asks no window from its own thread.
    std::mutex askedMutex;
    std::vector<std::thread::id> askedOn;
    std::function<int()> panelPage;
    ruviri::ChangeCardOperatorHooks([&](ruviri::CardOperatorHooks& hooks) {
        panelPage = hooks.getSelectedPage;
        hooks.getSelectedPage = [&askedMutex, &askedOn, page = hooks.getSelectedPage] {
            {
                const std::lock_guard<std::mutex> lock(askedMutex);
                askedOn.push_back(std::this_thread::get_id());
            }
            return page ? page() : -1;
        };
    });
    options.Item<QPushButton>(1586)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !options.IsPageRunActive(); }, 60000));
    ruviri::ChangeCardOperatorHooks(
        [&](ruviri::CardOperatorHooks& hooks) { hooks.getSelectedPage = panelPage; });
    {
        const std::lock_guard<std::mutex> lock(askedMutex);
        ASSERT_EQ(askedOn.size(), 1u);
        EXPECT_EQ(askedOn[0], std::this_thread::get_id()) << "the page was read from the run's thread";
    }
    const std::vector<std::string> said = Messages();
    EXPECT_EQ(std::count(said.begin(), said.end(), std::string("feeding the material")), 1);
    // Each curve is a stream of its own: two squares were cut, the first page's was not.
    const ruviri::gts::Journal journal = m_sim->JournalCopy();
    const auto starts = std::count_if(journal.lifecycle.begin(), journal.lifecycle.end(),
                                      [](const ruviri::gts::LifecycleEvent& event) {
                                          return event.kind == ruviri::gts::LifecycleKind::RunStart;
                                      });
    EXPECT_EQ(starts, 2);
    EXPECT_FALSE(journal.segments.empty());
    EXPECT_EQ(ruviri::InitMachineCard().m_bRunIdle.load(), 1);
    Shot("machine_job_options_page_run");
}

// The strip's start pressed right after the job options' page run, before its worker has begun:
// the page run holds the machine from its press, so the start is refused with the strip's reason
// and the three pages are cut once, by the page run, without a word that the job had no curves.
TEST_F(MachineControl, AStartPressedRightAfterThePageRunIsRefused) {
    Start(1);
    for (double x : {100.0, 350.0, 600.0})
        Document().AddRectangleShape(x, 100, 100, 100);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrSelKind.GetSize() == 3; }, 3000));
    Press(Qt::Key_F1);
    Press(Qt::Key_Escape);
    PlaceHomeSwitches();
    Click(1549);
    ASSERT_TRUE(WaitForStrip(kTextHomingDone)) << StripText().toStdString();
    m_sim->ClearJournal();
    Answer([](const std::string&) { return IDOK; });
    ClearMessages();
    CDlgLeft1& options = *Frame().JobOptionsPanel();
    Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    auto* length = options.Item<QLineEdit>(1389);
    length->setText("200");
    emit length->editingFinished();
    options.Item<QPushButton>(1723)->click();
    options.WaitForDivision();
    ASSERT_TRUE(QTest::qWaitFor([&] { return options.PageList()->count() == 3; }, 5000));
    options.Item<QPushButton>(1586)->click();
    Click(1545);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !options.IsPageRunActive(); }, 60000));
    ruviri::InitMachineCard().WaitForCuttingThread();
    const std::vector<std::string> said = Messages();
    const auto saying = [&said](int text) {
        return std::count_if(said.begin(), said.end(), [text](const std::string& message) {
            return message.find(GetLangText(text).GetString()) != std::string::npos;
        });
    };
    EXPECT_EQ(saying(653), 1) << "the start beside the page run";
    EXPECT_EQ(saying(665), 0) << "a job with curves called empty";
    const ruviri::gts::Journal journal = m_sim->JournalCopy();
    EXPECT_EQ(std::count_if(journal.lifecycle.begin(), journal.lifecycle.end(),
                            [](const ruviri::gts::LifecycleEvent& event) {
                                return event.kind == ruviri::gts::LifecycleKind::RunStart;
                            }),
              3)
        << "each square is a stream of its own, cut once";
    Shot("machine_start_after_the_page_run");
}

// The page run's feed question between sheets, in the program's own box: answered once, the run
// cuts the next page; asked again, the program ends while that box is still queued for the window
// thread. The close of the card, which joins the run, returns at once, and the box is never shown.
TEST_F(MachineControl, TheProgramEndsWhileThePageRunAsksForTheNextSheet) {
    Start(1);
    for (double x : {100.0, 350.0, 600.0})
        Document().AddRectangleShape(x, 100, 100, 100);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrSelKind.GetSize() == 3; }, 3000));
    Press(Qt::Key_F1);
    Press(Qt::Key_Escape);
    PlaceHomeSwitches();
    Click(1549);
    ASSERT_TRUE(WaitForStrip(kTextHomingDone)) << StripText().toStdString();
    CDlgLeft1& options = *Frame().JobOptionsPanel();
    Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    auto* length = options.Item<QLineEdit>(1389);
    length->setText("200");
    emit length->editingFinished();
    options.Item<QPushButton>(1723)->click();
    options.WaitForDivision();
    ASSERT_TRUE(QTest::qWaitFor([&] { return options.PageList()->count() == 3; }, 5000));

    // The program's boxes, shown on the window thread; the second box handed over stays queued
    // until the program has ended, as it does when the close comes first.
    std::mutex mutex;
    std::vector<std::string> shown;
    std::function<void()> held;
    int handed = 0;
    ruviri::InstallQtMessageBox();
    ruviri::SetMessageBoxHandler([&](const char* text, UINT flags, UINT) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            shown.emplace_back(text);
        }
        return ruviri::ShowQtMessageBox(text, flags);
    });
    const ruviri::UiThreadInvoker queued = ruviri::SetMessageBoxUiThreadInvoker({});
    ruviri::SetMessageBoxUiThreadInvoker([&](const std::function<void()>& task) {
        std::lock_guard<std::mutex> lock(mutex);
        if (++handed == 2)
            held = task;
        else
            queued(task);
    });
    // The first question: looked at, then answered.
    bool answered = false;
    std::string shot;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr || !box->isVisible() || answered)
                continue;
            answered = true;
            shot = ScreenShot("machine_page_run_feed_question");
            EXPECT_EQ(box->text(), QString("feeding the material"));
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerer.start(50);
    options.Item<QPushButton>(1586)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return held != nullptr;
        },
        60000))
        << "the run did not ask before its third sheet";
    answerer.stop();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(options.IsPageRunActive());

    // The program ends as its main function ends it: the window closes, then the card. Should
    // the card's close hang, the stop that the run also reads and the held box end it after a
    // while, so that the test fails instead of hanging.
    Document().SetModifiedFlag(FALSE);
    EXPECT_TRUE(Frame().close());
    std::atomic<bool> closed{false};
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        const auto begin = std::chrono::steady_clock::now();
        while (!closed && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!closed) {
            rescued = true;
            g_bStopRequest = 1;
        }
    });
    const auto begin = std::chrono::steady_clock::now();
    ruviri::InitMachineCard().Close();
    const auto took = std::chrono::steady_clock::now() - begin;
    closed = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the card's close waited for a run that waited for its box";
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_FALSE(Frame().isVisible());

    // The box still queued reaches the window thread after the close: it is not shown.
    {
        std::lock_guard<std::mutex> lock(mutex);
        queued(held);
    }
    QTest::qWait(200);
    EXPECT_FALSE(options.IsPageRunActive());
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible())
            << "a box after the close";
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(shown, std::vector<std::string>{"feeding the material"});
    }
    ruviri::SetMessageBoxUiThreadInvoker({});
    InstallMessageRecorder();
    std::cout << "the card closed in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms; " << shot << "\n";
}

// The G-code queue under tab 3: a program's lines, their segments moved by the table origin, the
// program loaded for the cutting run; tab 3 with its flag cleared shows a page that says the queue is off; a
// language switch relabels the tabs and the panels and keeps the page.
TEST_F(MachineControl, TheGCodeQueueAndTheTabHost) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_bChcekUseGcodeDlg = 1;
    card.SaveParameters();
    const fs::path program = ruviri::test::ProgramFolder() / "square.nc";
    std::ofstream(program) << "G21 G90\nG0 X0 Y0\n\nG1 X10 Y0 F1000\nG1 X10 Y10\n( corner )\nG1 X0 Y10\n";
    Start(1);
    CDlgLeftInfoPannel& host = *Frame().LeftInfoPanel();
    EXPECT_EQ(host.TabBar()->currentIndex(), CDlgLeftInfoPannel::kLayerTab);
    host.TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kGCodeTab);
    CDlgLeft4& queue = *Frame().GCodePanel();
    EXPECT_TRUE(queue.isVisible());
    ASSERT_TRUE(queue.LoadGCodeFile(CString(program.string().c_str())));
    EXPECT_TRUE(ruviri::IsGCodeJobLoaded());
    ASSERT_EQ(queue.QueueList()->rowCount(), 6) << "the blank line is dropped";
    EXPECT_EQ(queue.QueueList()->item(3, 1)->text(), "G1X10Y10");
    EXPECT_EQ(queue.QueueList()->item(3, 2)->text(), "in queue");
    EXPECT_DOUBLE_EQ(queue.GetJobWidth(), 10.0);
    EXPECT_DOUBLE_EQ(g_dGCodeExtent[0], 5.0 + card.m_Para.m_dTableOriginX);
    EXPECT_FALSE(ruviri::GetGCodeBlocks().empty());
    Shot("machine_gcode_queue");
    queue.ClearQueue();
    EXPECT_FALSE(ruviri::IsGCodeJobLoaded());

    host.TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    card.m_Para.m_bChcekUseGcodeDlg = 0;
    host.TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kGCodeTab);
    EXPECT_FALSE(Frame().JobOptionsPanel()->isVisible()) << "the page shown before goes";
    EXPECT_FALSE(queue.isVisible());
    auto* off = host.findChild<QLabel*>("gcodeQueueOff");
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->isVisible()) << "tab 3 says the queue is off";
    Shot("machine_gcode_tab_off");

    host.TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    ruviri::LoadLanguageTexts(2);
    Frame().ApplyPanelLanguageTexts();
    EXPECT_EQ(host.TabBar()->currentIndex(), CDlgLeftInfoPannel::kJobOptionsTab);
    EXPECT_EQ(host.TabBar()->tabText(1), Text(84));
    EXPECT_EQ(Frame().JobOptionsPanel()->GetDlgItemText(1835), Text(92));
    EXPECT_EQ(queue.GetDlgItemText(1593), Text(153));
    EXPECT_EQ(Strip().Button(1544)->toolTip(), Text(167));
}

// A G-code file that cannot be opened is named in a message and loads no program.
TEST_F(MachineControl, AnUnreadableGCodeFileIsNotLoaded) {
    const fs::path missing = ruviri::test::ProgramFolder() / "missing.nc";
    Start(1);
    CDlgLeft4& queue = *Frame().GCodePanel();
    ClearMessages();
    EXPECT_FALSE(queue.LoadGCodeFile(CString(missing.string().c_str())));
    EXPECT_FALSE(ruviri::IsGCodeJobLoaded());
    EXPECT_EQ(queue.QueueList()->rowCount(), 0);
    const std::vector<std::string> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(missing.string()), std::string::npos) << said[0];
    // A program already loaded stays when the next file cannot be read.
    const fs::path program = ruviri::test::ProgramFolder() / "kept.nc";
    std::ofstream(program) << "G0 X0 Y0\nG1 X10 Y0 F1000\n";
    ASSERT_TRUE(queue.LoadGCodeFile(CString(program.string().c_str())));
    const int rows = queue.QueueList()->rowCount();
    ASSERT_GT(rows, 0);
    EXPECT_FALSE(queue.LoadGCodeFile(CString(missing.string().c_str())));
    EXPECT_TRUE(ruviri::IsGCodeJobLoaded());
    EXPECT_EQ(queue.QueueList()->rowCount(), rows);
}

// File > Open of a G-code file with the shipped settings: a program the reader refuses is named
// with its file and line, loads nothing, leaves the job as it was, and a start then runs nothing;
// an accepted program replaces the job and its page comes to the front.
TEST_F(MachineControl, FileOpenOfAGCodeProgramKeepsTheJobUntilTheProgramIsAccepted) {
    const fs::path rotated = ruviri::test::ProgramFolder() / "rotated.nc";
    std::ofstream(rotated) << "G21 G90 G17\nG0 Z5\nG0 X0 Y0\nG68 X0 Y0 R45\nG1 Z-1 F300\nG1 X20\nG0 Z5\n";
    const fs::path square = ruviri::test::ProgramFolder() / "square.nc";
    std::ofstream(square) << "G21 G90\nG0 X0 Y0 Z5\nG1 Z-1 F300\nG1 X10\nG1 Y10\nG1 X0\nG1 Y0\nG0 Z5\n";
    auto fileOpen = [&](const fs::path& path) {
        m_chosen = {path.string()};
        for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
            if (action->data().toUInt() == 32779 && action->menu() == nullptr) {
                action->trigger();
                break;
            }
        QTest::qWait(100);
    };
    CNewMotionCard& card = ruviri::InitMachineCard();
    ASSERT_EQ(card.m_Para.m_bGcodeTransfer2Curve, 0);
    Start(1);
    CDlgLeftInfoPannel& host = *Frame().LeftInfoPanel();
    CDlgLeft4& queue = *Frame().GCodePanel();
    for (int& homed : card.m_bAxisHomed)
        homed = 1;

    // Refused on an empty job: the file and the line in one message, nothing in the queue. The
    // message as the program shows it, on the screen over the window.
    ClearMessages();
    std::vector<std::string> said;
    const ruviri::MessageBoxHandler recording =
        ruviri::SetMessageBoxHandler([&](const char* text, UINT flags, UINT) {
            said.emplace_back(text);
            QTimer::singleShot(300, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(
                        (fs::path(RUVIRI_SCREENSHOT_DIR) / "machine_gcode_refused_message.png").string()));
                    box->accept();
                }
            });
            return ruviri::ShowQtMessageBox(text, flags);
        });
    fileOpen(rotated);
    ruviri::SetMessageBoxHandler(recording);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("rotated.nc"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("line 4: G68 changes the coordinate system and is not supported"),
              std::string::npos)
        << said[0];
    EXPECT_EQ(queue.QueueList()->rowCount(), 0);
    EXPECT_FALSE(ruviri::IsGCodeJobLoaded());
    EXPECT_EQ(ruviri::GetGCodeBlocks().size(), 1u) << "only the reader's start block";
    EXPECT_NE(host.TabBar()->currentIndex(), CDlgLeftInfoPannel::kGCodeTab);
    Shot("machine_gcode_refused");
    // A start then runs no program: nothing is switched on and nothing moves.
    m_sim->ClearJournal();
    Click(1545);
    QTest::qWait(500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.HasCuttingThread(1); }, 5000));
    EXPECT_EQ(g_bBufferedIoRun.load(), 0) << "no G-code run";
    const ruviri::gts::Journal journal = m_sim->JournalCopy();
    const long spindle = card.m_Para.m_iSpindlePort > 0 ? 1L << (card.m_Para.m_iSpindlePort - 1) : 0;
    for (const auto& output : journal.outputs) {
        if (output.kind == ruviri::gts::OutputKind::General) {
            EXPECT_EQ(output.before & ~output.after & spindle, 0) << "the spindle was switched on";
        }
    }
    for (const auto& segment : journal.segments)
        EXPECT_LT(segment.userSegment, 1) << "a program block ran";
    Shot("machine_gcode_refused_start");

    // Refused on a job of curves: the curves stay.
    Document().m_bBatchLoad = false;
    ASSERT_TRUE(Document().OpenDrawingFile(CString(kDrawing.c_str()), "ezdxf-r2000.dxf"));
    ASSERT_TRUE(WaitForTheDrawing());
    const INT_PTR curves = Document().m_arrCurves.GetSize();
    ASSERT_GT(curves, 0);
    Document().SetModifiedFlag(FALSE);
    ClearMessages();
    fileOpen(rotated);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Document().m_arrCurves.GetSize(), curves);
    EXPECT_FALSE(ruviri::IsGCodeJobLoaded());

    // Accepted: the job is replaced and the G-code page is in front with the program's lines.
    ClearMessages();
    fileOpen(square);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_TRUE(ruviri::IsGCodeJobLoaded());
    EXPECT_EQ(Document().m_arrCurves.GetSize(), 0);
    EXPECT_EQ(queue.QueueList()->rowCount(), 8);
    EXPECT_EQ(host.TabBar()->currentIndex(), CDlgLeftInfoPannel::kGCodeTab);
    EXPECT_TRUE(queue.isVisible());
    Shot("machine_gcode_loaded_from_file_open");
    // A refused program after it leaves the loaded one.
    ClearMessages();
    fileOpen(rotated);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(ruviri::IsGCodeJobLoaded());
    EXPECT_EQ(queue.QueueList()->rowCount(), 8);
    queue.ClearQueue();
}

// A save of the queue into a folder that does not exist names the file and the reason.
TEST_F(MachineControl, AFailedGCodeSaveIsReported) {
    const fs::path program = ruviri::test::ProgramFolder() / "line.nc";
    std::ofstream(program) << "G0 X0 Y0\nG1 X10 Y0 F1000\n";
    const fs::path target = ruviri::test::ProgramFolder() / "no such folder" / "saved.nc";
    Start(1);
    CDlgLeft4& queue = *Frame().GCodePanel();
    ASSERT_TRUE(queue.LoadGCodeFile(CString(program.string().c_str())));
    const fs::path saved = ruviri::test::ProgramFolder() / "saved.nc";
    fs::path chosen = saved;
    auto previous = CDlgLeft4::FileChooserHook();
    CDlgLeft4::FileChooserHook() = [&](QWidget*, bool) { return QString::fromStdString(chosen.string()); };
    ClearMessages();
    queue.OnBnClickedSave();
    std::stringstream written;
    written << std::ifstream(saved).rdbuf();
    EXPECT_EQ(written.str(), "G0X0Y0\nG1X10Y0F1000\n");
    EXPECT_TRUE(Messages().empty());
    chosen = target;
    queue.OnBnClickedSave();
    CDlgLeft4::FileChooserHook() = previous;
    EXPECT_FALSE(fs::exists(target));
    const std::vector<std::string> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(target.string()), std::string::npos) << said[0];
}

// Language texts crafted as printf formats: the G-code panel's two file messages take the
// built-in texts, with the path and the reason as values.
TEST_F(MachineControl, CraftedGCodeFileTextsAreNoFormats) {
    Start(1);
    ruviri::test::ReplaceLangText(9640, ruviri::test::CraftedLangText());
    ruviri::test::ReplaceLangText(9641, ruviri::test::CraftedLangText());
    CDlgLeft4& queue = *Frame().GCodePanel();
    const fs::path missing = ruviri::test::ProgramFolder() / "missing.nc";
    ClearMessages();
    EXPECT_FALSE(queue.LoadGCodeFile(CString(missing.string().c_str())));
    const fs::path program = ruviri::test::ProgramFolder() / "line.nc";
    std::ofstream(program) << "G0 X0 Y0\n";
    ASSERT_TRUE(queue.LoadGCodeFile(CString(program.string().c_str())));
    const fs::path target = ruviri::test::ProgramFolder() / "no such folder" / "saved.nc";
    auto previous = CDlgLeft4::FileChooserHook();
    CDlgLeft4::FileChooserHook() = [&](QWidget*, bool) { return QString::fromStdString(target.string()); };
    queue.OnBnClickedSave();
    CDlgLeft4::FileChooserHook() = previous;
    const std::vector<std::string> said = Messages();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "The G-code file " + missing.string() + " cannot be read.");
    EXPECT_EQ(said[1].rfind("The G-code file " + target.string() + " was not saved: ", 0), 0u) << said[1];
    EXPECT_EQ(said[1].find("%"), std::string::npos) << said[1];
}

// While a cut runs, the program it reads is neither replaced nor cleared: each is refused.
TEST_F(MachineControl, TheGCodeProgramStaysWhileACutRuns) {
    const fs::path program = ruviri::test::ProgramFolder() / "line.nc";
    std::ofstream(program) << "G0 X0 Y0\nG1 X10 Y0 F1000\n";
    Start(1);
    CDlgLeft4& queue = *Frame().GCodePanel();
    ASSERT_TRUE(queue.LoadGCodeFile(CString(program.string().c_str())));
    const std::vector<PointSegment*> blocks = queue.GetBlockList();
    ASSERT_FALSE(blocks.empty());
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_hCuttingThread = 1;
    auto previous = CDlgLeft4::FileChooserHook();
    int chosen = 0;
    CDlgLeft4::FileChooserHook() = [&](QWidget*, bool) {
        ++chosen;
        return QString::fromStdString(program.string());
    };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"load", [&] { EXPECT_FALSE(queue.LoadGCodeFile(CString(program.string().c_str()))); }},
        {"open", [&] { queue.OnBnClickedOpen(); }},
        {"clear", [&] { queue.ClearQueue(); }},
    };
    for (const auto& [name, act] : cases) {
        ClearMessages();
        act();
        EXPECT_EQ(Messages().size(), 1u) << name;
        EXPECT_EQ(queue.GetBlockList(), blocks) << name;
        EXPECT_TRUE(ruviri::IsGCodeJobLoaded()) << name;
    }
    EXPECT_EQ(chosen, 0) << "no file is asked for";
    card.m_hCuttingThread = 0;
    CDlgLeft4::FileChooserHook() = previous;
    queue.ClearQueue();
    EXPECT_FALSE(ruviri::IsGCodeJobLoaded());
}

// A watched drawing whose open the operator cancels (the changed job's save question) stays in
// the folder: only a file that was read is taken out of it.
TEST_F(MachineControl, AWatchedFileThatDidNotOpenStaysInTheFolder) {
    const fs::path folder = ruviri::test::ProgramFolder() / "watched";
    fs::create_directories(folder);
    Start(1);
    CDlgLeft1& options = *Frame().JobOptionsPanel();
    options.SetDlgItemText(2052, QString::fromStdString(folder.string()));
    auto* watch = options.Item<QCheckBox>(2054);
    ASSERT_NE(watch, nullptr);
    if (!watch->isChecked())
        QTest::mouseClick(watch, Qt::LeftButton, Qt::NoModifier, QPoint(4, watch->height() / 2));
    ASSERT_TRUE(options.IsWatching());
    Document().SetModifiedFlag(TRUE);
    Answer([](const std::string&) { return IDCANCEL; });
    ClearMessages();
    const fs::path drawing = folder / "drawing.dxf";
    fs::copy_file(kDrawing, drawing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Messages().empty(); }, 10000)) << "the save question";
    QTest::qWait(500);
    EXPECT_TRUE(fs::exists(drawing));
    EXPECT_EQ(Document().m_arrCurves.GetSize(), 0);
}

// A drawing put in the watched folder: the job options panel learns of its conversion's end from
// the import's one notice, takes the file out of the folder and starts the run from the strip.
TEST_F(MachineControl, AWatchedFolderDrawingRunsOnceItsImportEnded) {
    Start(1);
    PlaceHomeSwitches();
    Click(1549);
    ASSERT_TRUE(WaitForStrip(kTextHomingDone)) << StripText().toStdString();
    const fs::path folder = ruviri::test::ProgramFolder() / "watched-to-run";
    fs::create_directories(folder);
    const fs::path dropped = folder / "job.dxf";
    fs::copy_file(kDrawing, dropped);
    CDlgLeft1& options = *Frame().JobOptionsPanel();
    Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    options.SetDlgItemText(2052, QString::fromStdString(folder.string()));
    options.ImportWatchedFolder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dropped); }, 15000));
    EXPECT_EQ(g_bLoadFinished.load(), 1);
    EXPECT_GT(Document().m_arrCurves.GetSize(), 0);
    EXPECT_EQ(g_bDocReady.load(), 1);
    // The start went to the strip once the drawing was in: the log says so in that order.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> lines = LogLines();
            const auto opened = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("job.dxf") != std::string::npos && line.find("open") != std::string::npos;
            });
            return std::any_of(opened, lines.end(), [](const std::string& line) {
                return line.find("start cutting") != std::string::npos;
            });
        },
        10000));
    Shot("machine_watched_folder_run");
}

// The feed length button of a machine that is not idle says why and feeds nothing.
TEST_F(MachineControl, TheFeedLengthButtonWaitsForAnIdleMachine) {
    Start(1);
    int asked = 0;
    SetFeedLengthAsker([&](QWidget*, const QString&, QString& answer) {
        ++asked;
        answer = "100";
        return true;
    });
    Strip().m_bIdle = 0;
    ClearMessages();
    Click(1583);
    SetFeedLengthAsker([](QWidget*, const QString&, QString&) { return false; });
    Strip().m_bIdle = 1;
    EXPECT_EQ(asked, 0) << "no length is asked for";
    const std::vector<std::string> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], GetLangText(9644).GetString());
    EXPECT_FALSE(Strip().Button(1583)->isChecked());
}

// The run's thread reads the repeat count while the operator edits it (the thread sanitizer
// sees a race on a plain number): each read is one of the counts entered.
TEST_F(MachineControl, TheRepeatCountIsReadWhileItIsEdited) {
    Start(1);
    CDlgLeft1& options = *Frame().JobOptionsPanel();
    auto* edit = options.Item<QLineEdit>(1383);
    ASSERT_NE(edit, nullptr);
    edit->setText("1");
    options.UpdateData(true);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done) {
            const int count = options.GetRepeatTimes();
            if (count < 1 || count > 2)
                ++wrong;
        }
    });
    for (int i = 0; i < 200; ++i) {
        edit->setText(QString::number(i % 2 + 1));
        options.UpdateData(true);
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(options.GetRepeatTimes(), 2);
}

}  // namespace

namespace {

using SmallMachinePanel = MachineControl;

// The small table's page under the job pages: its lift never passes its travel, its steps follow
// the display unit, its options go to the parameters, and Enter and Escape leave it alone.
TEST_F(SmallMachinePanel, TheLiftStaysWithinItsTravel) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_iMachineType = 4;
    card.m_Para.m_bNoPaperFeed = 0;
    card.m_Para.m_bSpecialMachine = 0;
    card.m_Para.m_dAxisMaxTravel[2] = 0.0;
    card.SaveParameters();
    Start(1);
    auto* panel = qobject_cast<CSmallMachineCtrlPanel*>(Frame().LeftInfoPanel()->MachinePanel());
    ASSERT_NE(panel, nullptr) << "the small table's panel below the pages";
    EXPECT_EQ(panel->StepCombo()->currentText(), "5.00");
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.IsReady(); }, 5000));
    card.m_dPendingDistance = 99.0;
    panel->OnBnClickedZUp();
    EXPECT_DOUBLE_EQ(panel->m_dStep, 5.0);
    EXPECT_DOUBLE_EQ(card.m_dPendingDistance, 0.0) << "at the top of its travel the lift moves by 0";
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.IsReady(); }, 5000));
    card.m_dPendingDistance = 99.0;
    panel->OnBnClickedZDown();
    EXPECT_DOUBLE_EQ(card.m_dPendingDistance, 0.0) << "at 0 the lift does not go lower";

    panel->Item<QCheckBox>(2080)->click();
    EXPECT_EQ(card.m_Para.m_bFeedPaperFirst_Small, panel->Item<QCheckBox>(2080)->isChecked() ? 1 : 0);
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_Escape);
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_TRUE(panel->isVisible()) << "Enter and Escape leave the page";
    Shot("machine_small_panel");
}

}  // namespace
