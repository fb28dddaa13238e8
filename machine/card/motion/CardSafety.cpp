// The safety watch of the card's inputs and limits, the head raise, the return of an axis to
// zero and the motion command dispatcher with its worker threads.
#include <atomic>
#include <cmath>
#include <string>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"

std::atomic<int> g_bRunStopped{0};
std::atomic<int> g_bEmergencyStop{0};
std::atomic<int> g_bSuppressLimitWatch{0};
std::atomic<int> g_bIOSettingOpen{0};

namespace {

constexpr int kTextLimit = 641;
constexpr int kTextEmergency = 644;
constexpr int kTextStopped = 645;
constexpr int kTextNotHomed = 652;
constexpr int kTextAlarm = 668;
constexpr int kTextPressure = 675;
constexpr int kTextPot = 676;
constexpr int kTextHeadsHomed = 1290;
constexpr int kTextXYZeroed = 1297;

std::string Text(int n) {
    return GetLangText(n).GetString();
}

}  // namespace

// --- Safety watch ---------------------------------------------------------------------------------

// The alarm lamp that the watch has just set stays on while the axes are enabled again.
void CNewMotionCard::EnableAxesKeepingLamps(int card) {
    const int keep = m_bKeepLamps;
    m_bKeepLamps = 1;
    EnableAxes(card);
    m_bKeepLamps = keep;
}

bool CNewMotionCard::JobRuns(int card) const {
    // Between two of its motions a job's run flag is down, yet its thread still runs the job: a
    // trip then must not be served as one of an idle machine.
    const int ci = CardIndex(card);
    return g_bCardRunning[ci] != 0 || g_dwCutThreadId[ci] != 0 || (ci == 0 && m_hCuttingThread.load() != 0);
}

void CNewMotionCard::WatchStop(int card) {
    const short c = static_cast<short>(card);
    CardStop(c, 256, 256);
    Sleep(50);
    CardStop(c, 256, 256);
    StopCard(card);
    Sleep(250);
    StopCard(card);
    ruviri::ShowStatusLine(Text(kTextStopped));
    m_bBusy = 0;
    m_bWatchStopped[CardIndex(card)] = 1;
    g_bCardBusy = 0;
    EnableAxesKeepingLamps(card);
}

void CNewMotionCard::WatchPause(int card, int text) {
    const int ci = CardIndex(card);
    m_bWatchPaused[ci] = 1;
    WriteLog(Text(text).c_str());
    const ruviri::win::ThreadId cutting = g_dwCutThreadId[ci];
    if (ci == 0 && cutting != 0) {
        // The job's own pause: the system stops at once, and the cutting thread's poll raises the
        // tool, asks, and waits for the resume that the next start posts. Paused first, so that
        // the thread does not take the stopped system for a finished one.
        g_bCardPaused[0] = 1;
        ruviri::win::PostThreadMessage(cutting, kMsgPause);
        CardStop(static_cast<short>(card), 256, 256);
        return;
    }
    StopAllAxes();
    g_bCardPaused[ci] = 1;
    ruviri::SendMainWindowCommand(ID_RUN_PAUSED);
}

void CNewMotionCard::PollMachineInputs() {
    PollPanelButtons();
    WatchSafetyInputs(1);
}

void CNewMotionCard::WatchSafetyInputs(int card) {
    const MachineParameters& p = m_Para;
    const int current = m_iCurrentHead;
    const int head = current >= 0 && current < kCutterCount ? current : 0;
    const int toolKind = p.m_iCurrentTool[head];

    // Collision, pressure and pot inputs: one action per trip, again only after a release.
    auto watch = [&](int input, std::atomic<int>& latch, int text) {
        if (input < 1)
            return;
        if (!ReadInput(card, input)) {
            latch = 0;
            return;
        }
        if (latch)
            return;
        latch = 1;
        if (JobRuns(card))
            WatchPause(card, text);
        else
            WatchStop(card);
    };
    watch(p.m_iCollisionAvoidancePort, m_bCollisionLatched, kTextStopped);
    if (p.m_iMachineType != 4)
        watch(p.m_iPreissureDetectPort, m_bPressureLatched, kTextPressure);
    if (toolKind == 5)
        watch(p.m_iPOTDetectPort, m_bPotLatched, kTextPot);

    // The spindle alarm and the emergency stop button count only when they still stand 100 ms
    // later: true once when the input has come on, the latch cleared again while it is off.
    auto confirmedOn = [&](int input, std::atomic<int>& latch) {
        if (!ReadInput(card, input)) {
            latch = 0;
            return false;
        }
        if (latch)
            return false;
        Sleep(100);
        if (!ReadInput(card, input))
            return false;
        latch = 1;
        return true;
    };
    if ((toolKind == 7 || p.m_bIsGearMachine) && p.m_iSpindleAlarmPort > 0 &&
        confirmedOn(p.m_iSpindleAlarmPort, m_bSpindleAlarmLatched)) {
        SetStatusLamps(3);
        if (JobRuns(card))
            ruviri::SendMainWindowCommand(ID_RUN_ALARM);
        else
            WatchStop(card);
    }

    if (p.m_iStopPort > 0 && confirmedOn(p.m_iStopPort, m_bEmergencyLatched)) {
        SetStatusLamps(3);
        if (p.m_iMachineType == 4) {
            SetOutputOff(1, p.m_iport4paperUp);
            SetOutputOff(1, p.m_iport4paperDown);
        }
        if (JobRuns(card)) {
            ruviri::SendMainWindowCommand(ID_RUN_ALARM);
        } else {
            StopAllAxes();
            EnableAxesKeepingLamps(card);
        }
        g_bEmergencyStop = 1;
        g_bRunStopped = 1;
        WriteLog(("error - " + Text(kTextEmergency)).c_str());
    }
    // The emergency stop holds the machine while its button is down: once the watch reads it
    // released, homing is allowed again without a restart of the program.
    if (m_bEmergencyLatched == 0)
        g_bEmergencyStop = 0;

    // Servo alarms of the axes the machine uses.
    const int last = p.m_bNewCard4Router ? 4 : 8;
    bool alarm = false;
    for (int axis = 1; axis <= last && !alarm; ++axis)
        if (m_nAxisProfile[axis] > 0 && GetAxisCardNo(axis) == card && IsAxisAlarmByProfile(card, axis))
            alarm = true;
    if (!alarm) {
        m_bServoAlarmLatched = 0;
    } else if (!m_bServoAlarmLatched) {
        m_bServoAlarmLatched = 1;
        SetStatusLamps(3);
        WriteLog(("error - " + Text(kTextAlarm)).c_str());
        ruviri::ShowStatusLine(Text(kTextAlarm));
        // A drive in alarm cannot follow the job: the job ends as a stop, before the stop of the
        // machine below can be taken by the run for the end of its segments.
        const ruviri::win::ThreadId cutting = g_dwCutThreadId[CardIndex(card)];
        if (JobRuns(card) && CardIndex(card) == 0 && cutting != 0) {
            g_bStopRequest = 1;
            ruviri::win::PostThreadMessage(cutting, kMsgStop);
        }
        WatchStop(card);
    }
}

void CNewMotionCard::WatchLimitSwitches(int card) {
    if (g_bSuppressLimitWatch || g_bIOSettingOpen || g_bHomingAll || !m_Para.m_bCheckLimitStatus)
        return;
    auto watch = [&](int axis, std::atomic<int>& latch, const char* name) {
        const short profile = m_nAxisProfile[axis];
        if (profile <= 0)
            return;
        const bool active = IsLimitSwitch(card, profile, false) || IsLimitSwitch(card, profile, true);
        if (!active) {
            latch = 0;
            return;
        }
        if (latch)
            return;
        latch = 1;
        AfxMessageBox((std::string(name) + Text(kTextLimit)).c_str(), MB_SYSTEMMODAL);
    };
    watch(1, m_bLimitXLatched, "X");
    watch(2, m_bLimitYLatched, "Y");
}

// --- Head raise and return to zero ----------------------------------------------------------------

bool CNewMotionCard::RaiseHead(int head, bool homeUnhomed) {
    int axis = 0;
    if (head == 3) {
        if (m_Para.m_iMachineType != 3 || m_nAxisProfile[9] <= 0)
            return false;
        axis = 9;
    } else {
        axis = HeadLiftAxis(head);
    }
    if (axis == 0)
        return true;
    const int card = GetAxisCardNo(axis);
    if (!m_bAxisHomed[axis - 1]) {
        if (homeUnhomed)
            HomeAxis(card, axis);
        return false;
    }
    const double here = GetAxisPos(axis);
    if (std::fabs(here) < 1e-20)
        return true;
    MoveAxisBy(card, axis, -here);
    return std::fabs(GetAxisPos(axis)) < 1e-20;
}

int CNewMotionCard::ReturnAxisToZero(int axis) {
    if (axis < 1 || axis > kAxisCount)
        return 0;
    const int card = GetAxisCardNo(axis);
    if (IsAxisAlarmByProfile(card, axis)) {
        ruviri::ShowStatusLine(Text(kTextAlarm));
        return 0;
    }
    if (m_bAxisHomed[axis - 1]) {
        MoveAxisBy(card, axis, -GetAxisPos(axis));
        return 1;
    }
    return HomeAxis(card, axis);
}

// --- Motion command dispatch ------------------------------------------------------------------------

int CNewMotionCard::CommandAxis(int code) {
    // The jog codes every panel and dialog sends: 0 X, 2 Y, and from 6 on axis code - 3 (6 head 1's
    // lift axis, 8 head 2's); 1, 3, 4 and 5 move nothing.
    if (code == 0)
        return 1;
    if (code == 2)
        return 2;
    if (code >= 6 && code <= 13)
        return code - 3;
    if (code >= 0 && code <= 5)
        return 0;
    if (code >= 14 && code <= 27)
        return code - 13;
    if (code >= 35 && code <= 42)
        return code - 34;
    return 0;
}

void CNewMotionCard::SetPendingCommand(int code, const CPoint3D& target) {
    m_iPendingCommand = code;
    m_ptPendingTarget = target;
    m_bBusy = 1;
}

void CNewMotionCard::RunPendingCommand() {
    const int code = m_iPendingCommand;
    const int axis = CommandAxis(code);
    if (code >= 0 && code <= 13) {
        if (axis > 0)
            MoveAxisBy(GetAxisCardNo(axis), axis, m_dPendingDistance);
    } else if (code >= 14 && code <= 27) {
        switch (axis) {
            case 5:
                HomeAxis5();
                break;
            case 6:
                HomeAxis6();
                break;
            case 7:
                HomeAxis7();
                break;
            default:
                HomeAxis(axis >= 13 ? 1 : GetAxisCardNo(axis), axis);
                break;
        }
    } else if (code == 28) {
        const int head = m_iCurrentHead;
        const int lift = HeadLiftAxis(head);
        if (lift > 0)
            HomeAxis(GetAxisCardNo(lift), lift);
        if (HeadUsesRotaryAxis(head)) {
            if (head == 0)
                HomeAxis4();
            else if (head == 1)
                HomeAxis6();
            else if (head == 2)
                HomeAxis8();
        }
        WriteLog(Text(kTextHeadsHomed).c_str());
    } else if (code >= 29 && code <= 32) {
        const int head = code - 29;
        if (!m_bAxisHomed[0] || !m_bAxisHomed[1]) {
            ruviri::ShowStatusLine(Text(kTextNotHomed));
        } else {
            if (!m_Para.m_bIsGearMachine) {
                RaiseHead1();
                RaiseHead2();
                RaiseHead3();
            }
            CPoint3D origin(m_Para.m_dTableOriginX, m_Para.m_dTableOriginY, 0.0);
            ApplyHeadOffset(head, origin, 0);
            MoveToPoint(1, head, 0, origin, 2);
        }
    } else if (code >= 35 && code <= 42) {
        MoveAxisTo(GetAxisCardNo(axis), axis, m_dPendingDistance);
    } else if (code == 43 || code == 45) {
        MoveToPoint(1, m_iCurrentHead, 0, m_ptPendingTarget, 2);
    } else if (code == 44) {
        SetXYPosition(0.0, 0.0);
        WriteLog(Text(kTextXYZeroed).c_str());
    }
    m_bBusy = 0;
}

bool CNewMotionCard::StartHomingThreads() {
    if (!m_Para.m_bAutoHome)
        return false;
    SetAxisSoftLimits(1, 1, 0);
    SetAxisSoftLimits(1, 2, 0);
    g_bStopRequest = 0;
    g_bStopMarker = 0;
    g_bRunStopped = 0;
    m_bStopMotion[0] = 0;
    if (!IsReady())
        return true;
    if (m_bAxisHomed[0] && m_bAxisHomed[1]) {
        CPoint3D reference(0.0, 0.0, 0.0);
        ApplyHeadOffset(m_iCurrentHead, reference, 0);
        SetPendingCommand(43, reference);
        m_workers.push_back(std::make_unique<ruviri::win::Thread>([this] { RunPendingCommand(); }));
        return true;
    }
    if (!m_bAxisHomed[0])
        m_workers.push_back(std::make_unique<ruviri::win::Thread>([this] { HomeAxis1(); }));
    if (!m_bAxisHomed[1])
        m_workers.push_back(std::make_unique<ruviri::win::Thread>([this] { HomeAxis2(); }));
    return true;
}

int CNewMotionCard::MoveHeadByOffset(int head, double dx, double& x, double dy, double& y) {
    UpdatePositions();
    x = g_ptMachinePos.m_dX + dx;
    y = g_ptMachinePos.m_dY + dy;
    // The read-back is where the axes stand, and the move to a point adds the head's offset to
    // its target: the target is taken back by that offset, so the axes move by the step itself
    // (adding the offset here as well moved a head with an offset by the step plus twice it).
    CPoint3D target(x, y, 0.0);
    const MachineParameters& p = m_Para;
    const bool twinSecondHead = head == 1 && (p.m_bisS3 || p.m_bisS3_T);
    if (!twinSecondHead && m_iLiftAxisOfCrd != 13) {
        CPoint3D offset(0.0, 0.0, 0.0);
        ApplyHeadOffset(head, offset, 0);
        target.m_dX -= offset.m_dX;
        target.m_dY -= offset.m_dY;
    }
    MoveToPoint(1, head, 0, target, 2);
    return 1;
}

int CNewMotionCard::PathPreparationWorker() {
    return PrepareMachinePaths() ? 1 : 0;
}
