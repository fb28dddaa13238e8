// The run-message poll: pause, resume and stop of the running motion, served inside every wait.
#include "machine/card/io/CardPoll.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardUnits.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextPanelStopped = 1286;
constexpr int kTextPaused = 1287;
constexpr int kTextResumed = 1288;
constexpr int kTextStopped = 1289;
constexpr int kQuestionTexts[4] = {677, 676, 675, 1477};
constexpr UINT kQuestionStyle = MB_YESNO | MB_SYSTEMMODAL;
constexpr double kResumeToleranceMm = 0.1;
constexpr double kVCutResumeDelayMs = 300.0;
constexpr double kPi = 3.14159265358979323846;
// The tool types whose outputs the pause and the stops switch.
constexpr int kToolTypes[] = {1, 2, 5, 6, 7, 9, 10, 11, 17};

// How often the poll reads the limit switches, ms of the time source.
constexpr std::uint32_t kLimitWatchIntervalMs = 20;
std::atomic<std::uint32_t> g_dwLastLimitWatch{0};

// Inside the poll a wait may move an axis whose own wait polls again; that inner poll must not
// take the resume or stop that the outer one waits for.
thread_local bool t_inPoll = false;

struct PollGuard {
    PollGuard() { t_inPoll = true; }
    ~PollGuard() { t_inPoll = false; }
};

bool NextRunMessage(ruviri::win::ThreadMessage& message) {
    return ruviri::win::PeekThreadMessage(message, kMsgRunFirst, kMsgRunLast, true);
}

void LogText(int text) {
    WriteLog(GetLangText(text));
}

// Waits until the FIFO of coordinate system 1 no longer runs.
void WaitForFifoEnd(short fifo) {
    for (;;) {
        short run = 0;
        long segment = 0;
        CardCrdStatus(1, 1, &run, &segment, fifo);
        if (run != 1)
            break;
    }
}

// Stops coordinate system 1 twice, 50 ms apart, and waits until FIFO 0 no longer runs.
void StopSystemAndWait() {
    CardStop(1, 256, 256);
    Sleep(50);
    CardStop(1, 256, 256);
    WaitForFifoEnd(0);
}

// Starts FIFO 1 of coordinate system 1 and waits for it to end.
void RunFifo1() {
    if (CardCrdStart(1, 1, 1) != 0)
        return;
    WaitForFifoEnd(1);
}

// The feed axis is the profile of axis 4; its moving bit is bit 10 of the profile status.
constexpr int kFeedAxis = 4;
constexpr long kMovingBit = 1L << 10;
constexpr double kFeedSpeedTolerance = 0.5;

struct FeedAxisStop {
    bool restart = false;
    long position = 0;
    double velocity = 0.0;
};

double FeedVelocity(const CNewMotionCard& card) {
    const MachineParameters& p = card.m_Para;
    return card_units::SpeedToPulsesPerMs(p.m_dMaterialFeedVel, p.m_dPulseStep[kFeedAxis - 1]);
}

// Stops the feed axis when a feed move runs at its feed speed, remembering its target.
FeedAxisStop StopFeedAxis(CNewMotionCard& card) {
    FeedAxisStop feed;
    const short profile = card.m_nAxisProfile[kFeedAxis];
    if (!(card.m_bFeedMove[0] || card.m_bFeedMove[1]) || profile <= 0)
        return feed;
    long status = 0;
    CardGetSts(1, profile, &status, 1);
    double velocity = 0.0;
    CardGetVel(1, profile, &velocity);
    feed.velocity = FeedVelocity(card);
    if ((status & kMovingBit) == 0 || std::abs(std::abs(velocity) - feed.velocity) > kFeedSpeedTolerance)
        return feed;
    CardGetPos(1, profile, &feed.position);
    CardStop(1, 1L << (profile - 1), 0);
    for (;;) {
        CardGetSts(1, profile, &status, 1);
        if ((status & kMovingBit) == 0)
            break;
        Sleep(5);
    }
    feed.restart = true;
    return feed;
}

// Sends the stopped feed axis on towards its remembered target at the feed speed.
void RestartFeedAxis(CNewMotionCard& card, const FeedAxisStop& feed) {
    if (!feed.restart)
        return;
    const short profile = card.m_nAxisProfile[kFeedAxis];
    const long mask = 1L << (profile - 1);
    CardSetPos(1, profile, feed.position);
    CardSetVel(1, profile, feed.velocity);
    if ((CardUpdate(1, mask) & 0xFFFF) != 0) {
        Sleep(50);
        CardUpdate(1, mask);
    }
}

bool CuttingThreadExists() {
    return g_dwCutThreadId[0].load() != 0;
}

// A manual operation in its own thread ends: its axes stop, its outputs go off.
int EndManualOperation(CNewMotionCard& card, bool stopMessage) {
    CardStopAll(1);
    card.AllOutputsOff(1);
    {
        std::lock_guard<std::mutex> lock(card.m_hRunMutex);
        card.m_bManualOperation = 0;
    }
    card.EnableAxes(1);
    g_dwManualThreadId = 0;
    g_bRunFinished[0] = 1;
    if (CuttingThreadExists() || stopMessage)
        card.HeadOutputsOff();
    if (stopMessage)
        g_bCardRunning[0] = 0;
    return 0;
}

bool ManualOperationRuns(CNewMotionCard& card) {
    std::lock_guard<std::mutex> lock(card.m_hRunMutex);
    return card.m_bManualOperation != 0;
}

}  // namespace

void CNewMotionCard::PauseHeadAxes(int head, int& lift, int& rotary) const {
    const MachineParameters& p = m_Para;
    const bool sharedLift = p.m_bNoPaperFeed || p.m_bisS3 || p.m_bisS3_T;
    lift = 0;
    rotary = 0;
    if (head < 0 || head > 2)
        return;
    if (p.m_iMachineType == 3) {
        if (head == 0) {
            lift = 3;
            rotary = 4;
        } else if (head == 1) {
            lift = 7;
            rotary = 8;
        }
    } else if ((p.m_iMachineType == 4 && p.m_bisS3) || m_bFeedMove[0] || m_bFeedMove[1]) {
        lift = 3;
        rotary = 4;
    } else if (head == 0 || sharedLift) {
        lift = 3;
        rotary = 4;
    } else {
        lift = head == 1 ? 5 : 7;
        rotary = head == 1 ? 6 : 8;
    }
    if (m_nAxisProfile[lift] <= 0)
        lift = 0;
    if (!HeadUsesRotaryAxis(head) || m_nAxisProfile[rotary] <= 0)
        rotary = 0;
}

void CNewMotionCard::HeadOutputsOff() {
    for (int tool : kToolTypes) {
        OutputOffWait(1, GetToolOutputPort(tool, false, false), 10);
        OutputOffWait(1, GetToolOutputPort(tool, true, false), 10);
        OutputOffWait(1, GetToolOutputPort(tool, false, true), 10);
        OutputOffWait(1, GetToolOutputPort(tool, true, true), 10);
    }
    OutputOffWait(1, m_Para.m_iSpindlePort, 10);
}

int CNewMotionCard::PauseRun() {
    const MachineParameters& p = m_Para;
    if (ManualOperationRuns(*this))
        return EndManualOperation(*this, false);

    // The job's time stands still from here until the pause ends, by resume or by stop.
    struct PauseClock {
        CNewMotionCard& card;
        ~PauseClock() { card.EndJobPause(); }
    } pauseClock{*this};
    BeginJobPause();

    ruviri::win::ThreadMessage message;
    if (g_bPanelPauseMode) {
        ruviri::SendMainWindowCommand(ID_RUN_PANEL_PAUSED);
        for (;;) {
            if (NextRunMessage(message)) {
                if (message.message == kMsgResume) {
                    ruviri::SendMainWindowCommand(ID_RUN_PANEL_RESUMED);
                    return 1;
                }
                if (message.message == kMsgStop) {
                    g_bRunFinished[0] = 1;
                    if (CuttingThreadExists())
                        ToolOff(1, p.m_iSpindlePort, 0);
                    g_bSecondCardRun = 0;
                    g_bCardRunning[0] = 0;
                    LogText(kTextPanelStopped);
                    return 0;
                }
            }
            Sleep(0);
        }
    }

    // The machine pause.
    StopSystemAndWait();
    g_bCardPaused[0] = 1;
    ruviri::SetViewRunState(2);
    Sleep(100);
    double pausePoint[8]{};
    CardGetCrdPos(1, 1, pausePoint);

    // A feed move of the material that runs at its feed speed is stopped with the job and
    // restarted on resume.
    FeedAxisStop feed = StopFeedAxis(*this);

    // The tool goes up on FIFO 1: sent to FIFO 0 the move would queue behind the rest of the
    // job. FIFO 0 keeps its remainder and continues from the stop point on resume.
    const int head = GetCurrentHead();
    const int tool = head >= 0 && head < kCutterCount ? p.m_iCurrentTool[head] : -1;
    int lift = 0;
    int rotary = 0;
    PauseHeadAxes(head, lift, rotary);
    const bool raise = lift > 0 && m_iCrdDimension == 3 && m_iLiftAxisOfCrd == lift;
    const double liftPulsesPerMm = lift > 0 ? p.m_dPulseStep[lift - 1] : 1.0;
    double liftVelocity =
        lift > 0 ? card_units::SpeedToPulsesPerMs(p.m_dMachiningSpeed[lift - 1], liftPulsesPerMm) : 1.0;
    double liftAcceleration =
        lift > 0 ? card_units::AccelerationToPulsesPerMs2(p.m_dManualAcc[lift - 1], liftPulsesPerMm) : 0.1;
    if (liftVelocity <= 0.0)
        liftVelocity = 1.0;
    if (liftAcceleration <= 0.0)
        liftAcceleration = 0.1;
    const long x = std::lround(pausePoint[0]);
    const long y = std::lround(pausePoint[1]);
    const long z = std::lround(pausePoint[2]);
    // A tangential knife whose blade is inclined leaves the cut along its blade: X and Y move back
    // with the lift by (lift height) / tan(blade angle), in the direction the knife points.
    long backX = x;
    long backY = y;
    const double bladeAngle = head >= 0 && head < kCutterCount ? p.m_dClinedAngle[head] : 0.0;
    const bool alongBlade = raise && tool == 1 && rotary > 0 && std::abs(bladeAngle) > 1e-9 &&
                            std::abs(std::tan(bladeAngle * kPi / 180.0)) > 1e-9 && liftPulsesPerMm != 0.0;
    if (alongBlade) {
        const double liftMm = z / liftPulsesPerMm;
        const double offset = liftMm / std::tan(bladeAngle * kPi / 180.0);
        const double knife = GetAxisPos(rotary) * kPi / 180.0;
        backX = std::lround(pausePoint[0] + offset * std::cos(knife) * m_dAxisPulsePerMm[0] * AxisSign(1));
        backY = std::lround(pausePoint[1] + offset * std::sin(knife) * m_dAxisPulsePerMm[1] * AxisSign(2));
    }
    if (raise) {
        OutputOffWait(1, GetToolOutputPort(tool, false, false), 10);
        if (tool == 1)
            OutputOffWait(1, p.m_iVCutPort, 10);
        CardCrdClear(1, 1, 1);
        CardLnXYZ(1, 1, backX, backY, 0, liftVelocity, liftAcceleration, 0.0, 1);
        RunFifo1();
        HeadOutputsOff();
    }

    // A stop in the pause ends the job as a stop outside it does: the run looks at the stop request.
    auto stop = [this]() {
        HeadOutputsOff();
        g_bStopRequest = 1;
        g_bSecondCardRun = 0;
        g_bCardRunning[0] = 0;
        EnableAxes(1);
        g_bRunFinished[0] = 1;
        return 0;
    };
    const bool anyQuestion =
        m_bPauseQuestion[0] || m_bPauseQuestion[1] || m_bPauseQuestion[2] || m_bPauseQuestion[3];
    if (anyQuestion) {
        for (int k = 0; k < 4; ++k) {
            if (!m_bPauseQuestion[k])
                continue;
            if (k > 0)
                m_bPauseQuestion[k] = 0;
            const int answer = AfxMessageBox(GetLangText(kQuestionTexts[k]), kQuestionStyle);
            if (answer != IDYES) {
                g_bStoppedByNo = answer == IDNO ? 1 : 0;
                return stop();
            }
        }
    } else {
        const int answer = AfxMessageBox(GetLangText(kQuestionTexts[0]), kQuestionStyle);
        if (answer != IDYES) {
            g_bStoppedByNo = answer == IDNO ? 1 : 0;
            return stop();
        }
    }

    // The wait keeps the head's lift axis raised. Where the FIFO 1 return does not bring it back (a
    // two-axis system, whose lift is not an axis of the system), the resume moves it back itself.
    const int raisedAxis = head == 3 ? (p.m_iMachineType == 3 ? 9 : 0) : HeadLiftAxis(head);
    const bool putBack = raisedAxis > 0 && !(raise && raisedAxis == lift) && m_nAxisProfile[raisedAxis] > 0 &&
                         m_bAxisHomed[raisedAxis - 1] != 0;
    const double raisedFrom = putBack ? GetAxisPos(raisedAxis) : 0.0;

    ruviri::SendMainWindowCommand(ID_RUN_PAUSED);
    LogText(kTextPaused);
    // A reset or a watch that stops the machine need not reach this wait by message: their flags
    // end it as well. Flags already set when the pause began are left over from before the job and
    // do not count.
    const bool runStoppedBefore = g_bRunStopped != 0;
    const bool motionStoppedBefore = m_bStopMotion[0] != 0;
    auto stoppedMeanwhile = [&] {
        return g_bStopRequest != 0 || (!runStoppedBefore && g_bRunStopped != 0) ||
               (!motionStoppedBefore && m_bStopMotion[0] != 0);
    };
    for (;;) {
        RaiseHead(head, false);
        g_iRunDisplayState = 2;
        ruviri::win::ThreadMessage taken;
        const bool got = NextRunMessage(taken);
        if (got && taken.message == kMsgResume)
            break;
        if ((got && taken.message == kMsgStop) || stoppedMeanwhile()) {
            HeadOutputsOff();
            g_bStopRequest = 1;
            g_bCardRunning[0] = 0;
            g_bCardPaused[0] = 0;
            EnableAxes(1);
            g_bRunFinished[0] = 1;
            LogText(kTextStopped);
            return 0;
        }
        // A pause may last minutes: a look each millisecond answers at once without keeping a
        // processor busy.
        Sleep(1);
    }

    // Resume.
    g_bCardPaused[0] = 0;
    if (putBack) {
        const double k = m_dAxisPulsePerMm[raisedAxis - 1];
        const double off = raisedFrom - GetAxisPos(raisedAxis);
        if (k != 0.0 && std::abs(off * k) >= 1.0)
            MoveAxisBy(GetAxisCardNo(raisedAxis), raisedAxis, off);
    }
    if (raise && !(p.m_iMachineType == 3 && head == 1)) {
        if (tool == 7)
            ToolOn(1, p.m_iSpindlePort);
        else
            OutputOnWait(1, GetToolOutputPort(tool, false, false), 10);
        CardCrdClear(1, 1, 1);
        if (alongBlade) {
            CardLnXYZ(1, 1, backX, backY, 0, liftVelocity, liftAcceleration, 0.0, 1);
            CardLnXYZ(1, 1, x, y, z, liftVelocity, liftAcceleration, 0.0, 1);
        } else {
            const double velocity = z != 0 ? liftVelocity / 5.0 : liftVelocity;
            CardLnXYZ(1, 1, x, y, z, velocity, liftAcceleration, 0.0, 1);
        }
        // The V-cut knife's output comes on once the knife is back in the cut.
        if (tool == 1 && p.m_iVCutPort > 0) {
            BufferDelay(1, kVCutResumeDelayMs, 1);
            BufferOutput(1, p.m_iVCutPort, true, 1);
        }
        RunFifo1();
    }
    RestartFeedAxis(*this, feed);
    Sleep(50);
    if (CardCrdStart(1, 1, 0) != 0) {
        const int zAxis = lift > 0 ? lift : 5;  // the lift axis read at the pause
        const int axes[3] = {1, 2, zAxis};
        double now[3]{};
        for (int k = 0; k < 3; ++k)
            now[k] = GetAxisPosPulses(axes[k]);
        char text[256];
        std::snprintf(text, sizeof text,
                      " origianl: x-%.1f, y-%.1f, z-%.1f \r\n  Now:  x-%.1f, y-%.1f, z-%.1f ", pausePoint[0],
                      pausePoint[1], pausePoint[2], now[0], now[1], now[2]);
        AfxMessageBox(text, MB_SYSTEMMODAL);
        const int checked = m_iCrdDimension == 3 ? 3 : 2;
        bool close = true;
        for (int k = 0; k < checked; ++k) {
            const double k_ = p.m_dPulseStep[axes[k] - 1];
            const double difference = std::trunc(now[k] - pausePoint[k]);
            if (k_ == 0.0 || std::abs(difference / k_) >= kResumeToleranceMm)
                close = false;
        }
        if (close) {
            for (int k = 0; k < checked; ++k) {
                const short profile = m_nAxisProfile[axes[k]];
                CardSetPrfPos(1, profile, std::lround(pausePoint[k]));
                CardSynchAxisPos(1, 1L << (profile - 1));
            }
            CardCrdStart(1, 1, 0);
        }
    }
    ruviri::SetViewRunState(1);
    LogText(kTextResumed);
    return 1;
}

int CNewMotionCard::StopRunByMessage() {
    if (ManualOperationRuns(*this))
        return EndManualOperation(*this, true);
    if (g_bPanelPauseMode) {
        ruviri::SendMainWindowCommand(ID_RUN_PANEL_STOPPED);
        HeadOutputsOff();
        ToolOff(1, m_Para.m_iSpindlePort, 0);
        EnableAxes(1);
        g_bCardRunning[0] = 0;
        g_bRunFinished[0] = 1;
        LogText(kTextStopped);
        return 0;
    }
    StopSystemAndWait();
    g_bStopRequest = 1;
    HeadOutputsOff();
    g_bCardRunning[0] = 0;
    EnableAxes(1);
    g_bRunFinished[0] = 1;
    LogText(kTextStopped);
    return 0;
}

namespace {

// The poll itself; a null card reads the thread's message and leaves it unanswered.
int PollOnce(CNewMotionCard* card) {
    if (t_inPoll)
        return 1;
    // The limit switches of X and Y are watched from every wait of a motion, at most once per
    // watch interval: a wait polls many times a millisecond and each reading is a card call. A
    // home-all is left alone until its park: X and Y end their homing on their switches, and only
    // the park moves them off (a switch still active then is reported once the home-all ended).
    if (card != nullptr && card->m_Para.m_bCheckLimitStatus && !g_bSuppressLimitWatch && !g_bIOSettingOpen &&
        !g_bHomingAll) {
        const std::uint32_t now = GetTickCount();
        if (now - g_dwLastLimitWatch.load() >= kLimitWatchIntervalMs) {
            g_dwLastLimitWatch = now;
            const PollGuard guard;
            card->WatchLimitSwitches(1);
        }
    }
    ruviri::win::ThreadMessage message;
    if (!NextRunMessage(message))
        return 1;
    if (card == nullptr)
        return 1;
    const PollGuard guard;
    if (message.message == kMsgPause)
        return card->PauseRun();
    if (message.message == kMsgStop)
        return card->StopRunByMessage();
    return 1;
}

}  // namespace

int PollRunMessages() {
    return PollOnce(g_pMotionCard);
}

int PollRunMessages(CNewMotionCard& card) {
    return PollOnce(&card);
}

int PollRunMessagesOf(CNewMotionCard& owner, int card) {
    return card == 1 ? PollRunMessages(owner) : PollRunMessagesCard2();
}

int PollRunMessagesCard2() {
    return 1;
}

int PollRunMessagesOf(int card) {
    return card == 1 ? PollRunMessages() : PollRunMessagesCard2();
}
