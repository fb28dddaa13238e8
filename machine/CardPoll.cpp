// The run-message poll: pause, resume and stop of the running motion, served inside every wait.
#include "machine/CardPoll.h"

#include <cmath>
#include <cstdio>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/CardCalls.h"
#include "machine/CardHooks.h"
#include "machine/CardUnits.h"
#include "machine/NewMotionCard.h"
#include "machine/RunFlags.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr unsigned kFirstRunMessage = 1124;
constexpr unsigned kLastRunMessage = 1144;
constexpr int kCommandPanelResume = 1494;
constexpr int kCommandPanelPause = 1495;
constexpr int kCommandPanelStop = 1496;
constexpr int kCommandPaused = 1545;
constexpr int kTextPanelStopped = 1286;
constexpr int kTextPaused = 1287;
constexpr int kTextResumed = 1288;
constexpr int kTextStopped = 1289;
// Indexed like m_bPauseQuestion: flag k asks text k. Entry 0 is also the question when no flag is
// set.
constexpr int kQuestionTexts[4] = {677, 676, 675, 1477};
constexpr UINT kQuestionStyle = MB_YESNO | MB_SYSTEMMODAL;
constexpr double kResumeToleranceMm = 0.1;
// The tool types whose outputs the pause and the stops switch.
constexpr int kToolTypes[] = {1, 2, 5, 6, 7, 9, 10, 11, 17};

// Inside the poll a wait may move an axis whose own wait polls again; that inner poll must not
// take the resume or stop that the outer one waits for.
thread_local bool t_inPoll = false;

// The destructor can simply clear the flag, because PollRunMessages returns before it creates a
// second guard on the same thread.
struct PollGuard {
    PollGuard() { t_inPoll = true; }
    ~PollGuard() { t_inPoll = false; }
};

bool NextRunMessage(ruviri::win::ThreadMessage& message) {
    return ruviri::win::PeekThreadMessage(message, kFirstRunMessage, kLastRunMessage, true);
}

void LogText(int text) {
    WriteLog(GetLangText(text));
}

// Stops coordinate system 1 twice, 50 ms apart, and waits until FIFO 0 no longer runs.
void StopSystemAndWait() {
    CardStop(1, 256, 256);
    Sleep(50);
    CardStop(1, 256, 256);
    for (;;) {
        short run = 0;
        long segment = 0;
        CardCrdStatus(1, 1, &run, &segment, 0);
        if (run != 1)
            break;
    }
}

// Starts FIFO 1 of coordinate system 1 and waits for it to end.
void RunFifo1() {
    if (CardCrdStart(1, 1, 1) != 0)
        return;
    for (;;) {
        short run = 0;
        long segment = 0;
        CardCrdStatus(1, 1, &run, &segment, 1);
        if (run != 1)
            break;
    }
}

bool CuttingThreadExists() {
    return g_dwCutThreadId[0].load() != 0;
}

// A manual operation in its own thread ends: its axes stop, its outputs go off.
int EndManualOperation(CNewMotionCard& card, bool stopMessage) {
    // Motion is stopped before the outputs drop and the axes are enabled again. The lock covers
    // only the flag, so the card calls run without holding it. The result 0 tells the polling
    // caller to leave its loop.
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

void CNewMotionCard::HeadOutputsOff() {
    // The two flags give four ports per tool type, so nine types make 36 calls, plus one for the
    // spindle port. All types are switched, whichever tool is mounted.
    for (int tool : kToolTypes) {
        OutputOffWait(1, GetToolOutputPort(tool, false, false), 10);
        OutputOffWait(1, GetToolOutputPort(tool, true, false), 10);
        OutputOffWait(1, GetToolOutputPort(tool, false, true), 10);
        OutputOffWait(1, GetToolOutputPort(tool, true, true), 10);
    }
    OutputOffWait(1, m_Para.m_iSpindlePort, 10);
}

// Returns 1 when the run goes on and 0 when it has been stopped, which the poll passes on to the
// wait. A manual operation is not paused but ended. Otherwise either the panel handles the pause
// or the machine pause stops motion, raises the head, asks, waits and restarts.
int CNewMotionCard::PauseRun() {
    const MachineParameters& p = m_Para;
    if (ManualOperationRuns(*this))
        return EndManualOperation(*this, false);

    ruviri::win::ThreadMessage message;
    // In this mode the poll itself stops no axis: it informs the main window and holds the calling
    // thread here until a resume or stop message arrives. Other messages of the range are taken
    // and dropped.
    if (g_bPanelPauseMode) {
        ruviri::SendMainWindowCommand(kCommandPanelPause);
        for (;;) {
            if (NextRunMessage(message)) {
                if (message.message == kMsgResume) {
                    ruviri::SendMainWindowCommand(kCommandPanelResume);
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
    // Read only after the stop and the 100 ms rest, because this point is the target of the return
    // move and the reference for the position check on resume.
    double pausePoint[8]{};
    CardGetCrdPos(1, 1, pausePoint);

    // The tool goes up on FIFO 1: sent to FIFO 0 the move would queue behind the rest of the
    // job. FIFO 0 keeps its remainder and continues from the stop point on resume.
    const int head = GetCurrentHead();
    // An out-of-range head gives tool -1 instead of an index outside the array.
    const int tool = head >= 0 && head < kCutterCount ? p.m_iCurrentTool[head] : -1;
    const int lift = HeadLiftAxis(head);
    // CardLnXYZ moves the third axis of the coordinate system, so the head can be raised this way
    // only if that axis is the lift axis of the current head.
    const bool raise = lift > 0 && m_iCrdDimension == 3 && m_iLiftAxisOfCrd == lift;
    const double liftPulsesPerMm = lift > 0 ? p.m_dPulseStep[lift - 1] : 1.0;
    const double liftVelocity =
        lift > 0 ? card_units::SpeedToPulsesPerMs(p.m_dMachiningSpeed[lift - 1], liftPulsesPerMm) : 1.0;
    const double liftAcceleration =
        lift > 0 ? card_units::AccelerationToPulsesPerMs2(p.m_dManualAcc[lift - 1], liftPulsesPerMm) : 0.1;
    const long x = std::lround(pausePoint[0]);
    const long y = std::lround(pausePoint[1]);
    const long z = std::lround(pausePoint[2]);
    // The tool output goes off before the lift starts, and FIFO 1 is cleared so that it holds just
    // this move: x and y stay at the pause point and z goes to 0.
    if (raise) {
        OutputOffWait(1, GetToolOutputPort(tool, false, false), 10);
        CardCrdClear(1, 1, 1);
        CardLnXYZ(1, 1, x, y, 0, liftVelocity > 0 ? liftVelocity : 1.0,
                  liftAcceleration > 0 ? liftAcceleration : 0.1, 0.0, 1);
        RunFifo1();
        HeadOutputsOff();
    }

    auto stop = [this]() {
        HeadOutputsOff();
        g_bSecondCardRun = 0;
        g_bCardRunning[0] = 0;
        EnableAxes(1);
        g_bRunFinished[0] = 1;
        return 0;
    };
    // Each set flag asks its question in turn, and a stop skips the rest.
    const bool anyQuestion =
        m_bPauseQuestion[0] || m_bPauseQuestion[1] || m_bPauseQuestion[2] || m_bPauseQuestion[3];
    if (anyQuestion) {
        for (int k = 0; k < 4; ++k) {
            if (!m_bPauseQuestion[k])
                continue;
            // Flags 1 to 3 are one-shot, while flag 0 stays set. With flags 1, 0, 1, 0 this pause
            // asks texts 677 and 675, and the next one asks 677 alone.
            if (k > 0)
                m_bPauseQuestion[k] = 0;
            const int answer = AfxMessageBox(GetLangText(kQuestionTexts[k]), kQuestionStyle);
            // Any result other than Yes stops the run, but g_bStoppedByNo becomes 1 only for an
            // actual No.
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

    ruviri::SendMainWindowCommand(kCommandPaused);
    LogText(kTextPaused);
    for (;;) {
        RaiseHead(head, false);
        g_iRunDisplayState = 2;
        if (NextRunMessage(message)) {
            if (message.message == kMsgResume)
                break;
            if (message.message == kMsgStop) {
                HeadOutputsOff();
                EnableAxes(1);
                g_bRunFinished[0] = 1;
                LogText(kTextStopped);
                return 0;
            }
        }
        Sleep(0);
    }

    // Resume.
    g_bCardPaused[0] = 0;
    // Lowering mirrors the raise, so it is skipped when nothing was raised, and also for machine
    // type 3 with head 1. The output comes on before the tool moves down to the saved z.
    if (raise && !(p.m_iMachineType == 3 && head == 1)) {
        if (tool == 7)
            ToolOn(1, p.m_iSpindlePort);
        else
            OutputOnWait(1, GetToolOutputPort(tool, false, false), 10);
        // Going down to a nonzero z uses a fifth of the lift speed: 50 pulses per ms becomes 10. A
        // result of zero or less falls back to 1.0.
        const double velocity = z != 0 ? liftVelocity / 5.0 : liftVelocity;
        CardLnXYZ(1, 1, x, y, z, velocity > 0 ? velocity : 1.0, liftAcceleration > 0 ? liftAcceleration : 0.1,
                  0.0, 1);
        RunFifo1();
    }
    Sleep(50);
    // A nonzero result means FIFO 0 did not start. The positions are then shown to the operator
    // and compared with the pause point before a second try.
    if (CardCrdStart(1, 1, 0) != 0) {
        const int zAxis = lift > 0 ? lift : 5;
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
            // The difference is in whole pulses and the step in pulses per mm. At 200 pulses per
            // mm, 19 pulses are 0.095 mm and pass, while 20 are 0.1 mm and fail. A zero step fails
            // too, which avoids the division.
            if (k_ == 0.0 || std::abs(difference / k_) >= kResumeToleranceMm)
                close = false;
        }
        if (close) {
            for (int k = 0; k < checked; ++k) {
                const short profile = m_nAxisProfile[axes[k]];
                CardSetPrfPos(1, profile, std::lround(pausePoint[k]));
                // The mask has one bit per profile counted from 1, so profile 3 gives 1 << 2,
                // which is 4.
                CardSynchAxisPos(1, 1L << (profile - 1));
            }
            CardCrdStart(1, 1, 0);
        }
    }
    ruviri::SetViewRunState(1);
    LogText(kTextResumed);
    return 1;
}

// Ends the run and returns 0 on each path. In panel mode the main window gets the stop command and
// the coordinate system is not stopped here. Otherwise motion is halted first and g_bStopRequest
// is set before the outputs go off.
int CNewMotionCard::StopRunByMessage() {
    if (ManualOperationRuns(*this))
        return EndManualOperation(*this, true);
    if (g_bPanelPauseMode) {
        ruviri::SendMainWindowCommand(kCommandPanelStop);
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

int PollRunMessages() {
    // Tested before the queue is read, so an inner poll leaves the message there for the outer
    // one.
    if (t_inPoll)
        return 1;
    ruviri::win::ThreadMessage message;
    if (!NextRunMessage(message))
        return 1;
    CNewMotionCard* card = g_pMotionCard;
    if (card == nullptr)
        return 1;
    const PollGuard guard;
    if (message.message == kMsgPause)
        return card->PauseRun();
    if (message.message == kMsgStop)
        return card->StopRunByMessage();
    return 1;
}

int PollRunMessagesCard2() {
    return 1;
}

int PollRunMessagesOf(int card) {
    return card == 1 ? PollRunMessages() : PollRunMessagesCard2();
}
