// The material feed by axis 1 with its clamp (and a geared conveyor), the machine's push buttons
// and the two reset routines of the run state.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextAxis1Moving = 639;
constexpr int kTextAxis1NotHomed = 640;
// Material moved in one clamped stroke before the strokes when the axis stands this far from the
// end it feeds towards, mm.
constexpr double kFirstStrokeMm = 500.0;

void ShowWarning(int text) {
    const CString message = GetLangText(text);
    WriteLog(CString("warning - ") + message);
    AfxMessageBox(message);
}

}  // namespace

// --- Material feed by axis 1 ---------------------------------------------------------------------------

bool CNewMotionCard::FeedMaterialByAxis1(double length, bool useGiven) {
    MachineParameters& p = m_Para;
    const double feed = useGiven ? length : m_dPendingFeedLength;
    if (std::abs(feed) < 1.0)
        return true;
    const int card = GetAxisCardNo(1);
    const short axisProfile = m_nAxisProfile[1];
    if (!IsAxisHomed(1)) {
        ShowWarning(kTextAxis1NotHomed);
        if (ruviri::GetCardPanelHooks().enableFeedButton)
            ruviri::GetCardPanelHooks().enableFeedButton(false);
        return false;
    }
    if (axisProfile > 0 && IsAxisMoving(static_cast<short>(card), axisProfile)) {
        ShowWarning(kTextAxis1Moving);
        if (ruviri::GetCardPanelHooks().enableFeedButton)
            ruviri::GetCardPanelHooks().enableFeedButton(false);
        return false;
    }
    m_bFeeding = 1;
    g_bStopRequest = 0;

    const bool gearing = p.m_bX8AssistFeed != 0;
    const bool withoutBump = p.m_bFeedwithoutBump != 0;
    const bool cylinder = !withoutBump && !gearing && !p.m_bUseDualBump;
    const short conveyor = m_nAxisProfile[p.m_iMachineType == 2 ? 4 : 7];
    const bool fanWasOn = IsOutputOn(1, p.m_iFanPort);
    // The blow-off releases the vacuum and reverses the air so that the material slides.
    if (gearing && fanWasOn) {
        BlowOffOn();
        EnableAxes(1);
    }
    if (withoutBump && fanWasOn) {
        BlowOffOn();
        Sleep(static_cast<std::uint32_t>(std::max(p.m_airreversetime, 0)));
    }

    auto clamp = [&]() {
        if (!withoutBump && !gearing) {
            StopSuction();
            // The heads must be clear of the material before it moves under them.
            RaiseHead1();
            RaiseHead2();
            RaiseHead3();
        }
        OutputOnWait(1, p.m_iJialiaoPort, 500);
        if (cylinder) {
            OutputOnWait(1, p.m_iFanchuiCylinderPort, 500);
            Sleep(static_cast<std::uint32_t>(std::max(p.m_iAirRevserStartDelay, 0)));
        }
        if (gearing && conveyor > 0) {
            // The release of the stroke before switched the conveyor's servo off; a gear on an
            // axis without its servo would carry nothing along.
            CardAxisOn(1, conveyor);
            CardZeroPos(1, conveyor, 1);
            CardPrfGear(1, conveyor, 0);
            CardSetGearMaster(1, conveyor, axisProfile, 2, 0);
            CardSetGearRatio(1, conveyor, 1, 1, 0);
            CardGearStart(1, 1L << (conveyor - 1));
        }
    };
    auto release = [&]() {
        if (cylinder) {
            OutputOffWait(1, p.m_iFanchuiCylinderPort, 100);
            Sleep(static_cast<std::uint32_t>(std::max(p.m_airreversetime, 0)));
        }
        OutputOffWait(1, p.m_iJialiaoPort, 100);
        if (fanWasOn)
            OutputOnWait(1, p.m_iFanPort, 500);
        else
            OutputOffWait(1, p.m_iFanPort, 100);
        if (gearing && conveyor > 0) {
            EnableAxes(1);
            CardAxisOff(1, conveyor);
        }
    };
    auto moveBy = [&](double distance, double speed) {
        const double saved = p.m_dMachiningSpeed[0];
        p.m_dMachiningSpeed[0] = speed;
        const int moved = MoveAxisBy(card, 1, distance);
        p.m_dMachiningSpeed[0] = saved;
        return moved != 0 && !g_bStopRequest;
    };

    UpdatePositions();
    const double position = GetAxisPos(1);
    const double minimum = p.m_dAxisMinTrave[0];
    const double maximum = p.m_dAxisMaxTravel[0];
    const double stroke = maximum - minimum;
    const double speed = p.m_dMaterialFeedVel;
    double d = -feed;

    if ((d >= minimum - position && d <= 0.0) || (d >= 0.0 && d <= maximum - position)) {
        clamp();
        moveBy(d, speed);
        Sleep(400);
    } else if (std::abs(d) <= stroke) {
        const double back = d > 0.0 ? stroke - d - position : std::abs(std::abs(d) - position);
        if (moveBy(back, 4.0 * speed)) {
            clamp();
            moveBy(d, speed);
            Sleep(400);
        }
    } else if (stroke > 0.0) {
        // Several strokes: the axis returns unclamped to the far end before each one.
        const double sign = d < 0.0 ? -1.0 : 1.0;
        const double start = d < 0.0 ? maximum : minimum;
        const double room = d < 0.0 ? position - minimum : maximum - position;
        double rest = std::abs(d);
        bool ok = true;
        if (room > kFirstStrokeMm) {
            clamp();
            ok = moveBy(sign * room, speed);
            release();
            rest -= room;
        }
        const int n = static_cast<int>(std::ceil(rest / stroke - 1e-9));
        const double step = n > 0 ? rest / n : 0.0;
        for (int i = 0; ok && i < n; ++i) {
            UpdatePositions();
            if (std::abs(GetAxisPos(1) - start) > 1.0) {
                release();
                if (!moveBy(start - GetAxisPos(1), 4.0 * speed))
                    break;
            }
            clamp();
            ok = moveBy(sign * step, speed);
            release();
        }
    }
    release();
    m_bFeeding = 0;
    return !g_bStopRequest;
}

// --- Push buttons ---------------------------------------------------------------------------------------------

namespace {

bool FrameStopped() {
    const ruviri::CardPanelHooks& hooks = ruviri::GetCardPanelHooks();
    if (hooks.isFrameStopped)
        return hooks.isFrameStopped();
    return g_bCardRunning[0] == 0;
}

void PostBottomPanel(unsigned command) {
    const ruviri::CardPanelHooks& hooks = ruviri::GetCardPanelHooks();
    if (hooks.postBottomPanelCommand)
        hooks.postBottomPanelCommand(static_cast<int>(command));
}

}  // namespace

void CNewMotionCard::PollPanelButtons() {
    const MachineParameters& p = m_Para;
    struct Button {
        int input;
        bool smallTable;
    };
    const Button buttons[7] = {{p.m_combox_StartB_port, false},         {p.m_combox_PauseB_port, false},
                               {p.m_combox_StopB_port, false},          {p.m_combox_ResetB_port, false},
                               {p.m_combox_SmallTableUpB_port, true},   {p.m_combox_SmallTableDownB_port, true},
                               {p.m_combox_SmallTableHomeB_port, true}};
    const ruviri::CardPanelHooks& hooks = ruviri::GetCardPanelHooks();
    for (int i = 0; i < 7; ++i) {
        const Button& b = buttons[i];
        if (b.smallTable && p.m_iMachineType != 4)
            continue;
        if (b.input < 1 || b.input > 16 || !IsGeneralInputActive(b.input)) {
            m_bPanelLatch[i] = 0;
            continue;
        }
        // A press counts once it is still held 100 ms later; the latch makes it act only once.
        Sleep(100);
        if (!IsGeneralInputActive(b.input) || m_bPanelLatch[i])
            continue;
        m_bPanelLatch[i] = 1;
        switch (i) {
        case 0:
            if (FrameStopped())
                PostBottomPanel(IDC_START_PAUSE);
            break;
        case 1:
            if (!FrameStopped())
                PostBottomPanel(IDC_START_PAUSE);
            break;
        case 2:
            g_bCardRunning[0] = 0;
            ruviri::win::PostThreadMessage(g_dwCutThreadId[0], kMsgStop, 0, 0);
            g_bStopRequest = 1;
            if (hooks.setFrameStopped)
                hooks.setFrameStopped(true);
            if (hooks.showBottomPanelStopped)
                hooks.showBottomPanelStopped();
            break;
        case 3:
            StopAndResetCard();
            PostBottomPanel(IDC_RETURN_TO_ORIGIN);
            break;
        case 4:
            if (hooks.raiseSmallTable)
                hooks.raiseSmallTable();
            break;
        case 5:
            if (hooks.lowerSmallTable)
                hooks.lowerSmallTable();
            break;
        case 6:
            HomePaperStack();
            break;
        }
    }
}

// --- Run-state resets -------------------------------------------------------------------------------------------

namespace {

// How long a reset waits for the cutting thread to leave its waits, ms.
constexpr std::uint32_t kCuttingThreadEndMs = 3000;
constexpr std::uint32_t kCuttingThreadPollMs = 10;

// The flag writes both resets share: the run is over and every wait loop of it ends. The thread's
// handle and id are forgotten only once no cutting thread is left to use them: a thread that still
// runs gives them back itself when it ends.
void ClearRunFlags(CNewMotionCard& card, bool threadEnded = true) {
    g_bStopRequest = 1;
    g_bRunStopped = 1;
    if (threadEnded) {
        card.m_hCuttingThread = 0;
        g_dwCutThreadId[0] = 0;
    }
    card.m_bCrdStarted[0] = 0;
    g_bCardPaused[0] = 0;
}

// Ends the cutting thread of coordinate system 1 and joins it: its waits (a pause among them) end
// on the stop flags and the stop message. False when it is still running after the bounded wait.
bool EndCuttingThread() {
    ruviri::win::Thread& thread = g_hCutThread[0];
    if (!thread.Joinable())
        return true;
    if (thread.Id() == ruviri::win::CurrentThreadId())
        return false;
    const ruviri::win::ThreadId id = g_dwCutThreadId[0];
    if (id != 0)
        ruviri::win::PostThreadMessage(id, kMsgStop, 0, 0);
    for (std::uint32_t waited = 0; !thread.Finished() && waited < kCuttingThreadEndMs;
         waited += kCuttingThreadPollMs)
        Sleep(kCuttingThreadPollMs);
    if (!thread.Finished())
        return false;
    thread.Join();
    return true;
}

}  // namespace

void CNewMotionCard::StopAndResetCard() {
    g_bCardRunning[0] = 0;
    m_bStopMotion[0] = 1;
    g_bStopRequest = 1;
    g_bRunStopped = 1;
    StopCard(1);
    const bool ended = EndCuttingThread();
    ClearRunFlags(*this, ended);
    EmergencyReset();
}

void CNewMotionCard::ResetRunState() {
    g_bCardRunning[0] = 0;
    m_bStopMotion[0] = 1;
    ClearRunFlags(*this);
    for (int i = 0; i < kAxisCount; ++i) {
        m_bAxisHomed[i] = 0;
        m_dAxisPulseResidue[i] = 0.0;
        m_dAxisScale[i] = 1.0;
    }
    m_bBusy = 0;
    g_bCardBusy = 0;
    m_bWatchStopped[0] = m_bWatchStopped[1] = 0;
    m_bWatchPaused[0] = m_bWatchPaused[1] = 0;
    m_bCrdStarted[1] = 0;
    m_bStopAlarmOn = 0;
    m_abOilOutputOn[0] = m_abOilOutputOn[1] = false;
    // The shared axis 4 keeps its switched state: without a card call its switching output is
    // still as it was, and the state must go on saying which mechanism profile 4 drives.
}
