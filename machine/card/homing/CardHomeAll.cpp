// The home button's home-all: a worker per head group homes that head's axes at once, the X
// and Y workers wait until every head is up and homed, so that no tool drags over the table while
// the gantry moves, and the Y worker ends it with the park at the home offsets, which becomes the
// origin of X and Y. Every worker runs on a thread of the card's own, joined before the card goes.
#include "machine/card/homing/CardHomeAll.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/TimeSource.h"

std::atomic<int> g_bHead1Homed{0};
std::atomic<int> g_bHead2Homed{0};
std::atomic<int> g_bHead3Homed{0};
std::atomic<int> g_bHomingAbort{0};

namespace {

constexpr int kTextHeadsHomed = 1290;
constexpr int kTextMachineBusy = 2780;
constexpr int kTextHomeAllRunning = 2781;
constexpr int kTextXNotHomed = 2800;

constexpr int kReferenceHead = 4;
constexpr std::uint32_t kGatePollMs = 200;
// The pending commands of the dispatcher that the park runs: the move to a point, then the
// zeroing of X and Y.
constexpr int kCommandMoveToPoint = 43;
constexpr int kCommandZeroXY = 44;
// The park counts as made when X and Y stand this close to the point it was sent to, mm.
constexpr double kParkToleranceMm = 0.01;

// The 24060 variant of the S3 arrangement has no key in the parameter file yet: it reads as not
// fitted.
constexpr int kS24060 = 0;

// A stop ends the home-all by clearing its flag: from then on no worker starts another motion.
bool HomeAllGoesOn() {
    return g_bHomingAll != 0;
}

// A head worker that cannot finish tells the waiting X and Y workers to give up.
int AbortHomeAll() {
    g_bHomingAbort = 1;
    return 0;
}

}  // namespace

bool CNewMotionCard::HomeAllGateOpen() const {
    if (!g_bHead1Homed || !g_bHead2Homed || !g_bHead3Homed)
        return false;
    const MachineParameters& p = m_Para;
    if (p.m_bUsePrinterFun || (p.m_bTapeFun && p.m_iMachineType == 4) ||
        (p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0))
        return g_bAuxHomed != 0;
    if (p.m_bisS3 && p.m_bisS3_T && !kS24060)
        return g_bS3AuxHomed != 0;
    return true;
}

int CNewMotionCard::WaitAtHomeAllGate(bool sleepFirst) {
    for (;;) {
        if (sleepFirst)
            Sleep(kGatePollMs);
        if (HomeAllGateOpen())
            return 1;
        if (g_bHomingAbort || !HomeAllGoesOn())
            return 0;
        if (!sleepFirst)
            Sleep(kGatePollMs);
    }
}

bool CNewMotionCard::RaiseHeadForHomeAll(int head) {
    if (!HomeAllGoesOn())
        return false;
    RaiseHead(head);
    // An unhomed lift axis is homed by the raise; when that failed the tool may still be down.
    const int lift = HeadLiftAxis(head);
    return lift == 0 || m_bAxisHomed[lift - 1] != 0;
}

void CNewMotionCard::ReturnSharedMechanismHome(int axis) {
    ReadAxisProfilePos(axis);
    const double k = m_dAxisPulsePerMm[axis - 1] * AxisSign(axis);
    if (k != 0.0)
        MoveAxisBy(GetAxisCardNo(axis), axis, -m_dAxisProfilePos[axis] / k);
}

int CNewMotionCard::HomeXAfterHeads() {
    if (!WaitAtHomeAllGate(false))
        return 0;
    // An X that did not home must end the home-all: Y waits for it and would wait for ever.
    if (HomeAxis1() != 1) {
        if (HomeAllGoesOn() && !m_bHomingStopped[0]) {
            const CString words = GetLangText(kTextXNotHomed);
            ruviri::ShowStatusLine(words.GetString());
            WriteLog(CString("error - ") + words);
        }
        return AbortHomeAll();
    }
    return 1;
}

int CNewMotionCard::HomeYAfterHeads() {
    if (!WaitAtHomeAllGate(true))
        return 0;
    const int homed = HomeAxis2();
    // X may still be homing in its own worker.
    for (;;) {
        // A Y that did not home never parks: waiting on would keep the home-all open for ever.
        if (g_bHomingAbort || !HomeAllGoesOn() || homed != 1)
            return 0;
        if (m_bAxisHomed[0] && m_bAxisHomed[1])
            break;
        Sleep(kGatePollMs);
    }
    const MachineParameters& p = m_Para;
    CPoint3D park(p.m_dHomeOffset[0], p.m_dHomeOffset[1], 0.0);
    ApplyHeadOffset(kReferenceHead, park, 0);
    m_dPendingDistance = 0.0;
    m_dPendingSpeedScale = 1.0;
    m_ptHomeAllPark = park;
    SetPendingCommand(kCommandMoveToPoint, park);
    StartHomeAllWorker(HomeAllWorker::Park);
    return 1;
}

bool CNewMotionCard::ParkReached() {
    if (!m_pLastPoint)
        return false;
    for (int axis = 1; axis <= 2; ++axis) {
        const double k = m_dAxisPulsePerMm[axis - 1] * AxisSign(axis);
        const double target = (axis == 1 ? m_pLastPoint->m_dX : m_pLastPoint->m_dY) * k;
        if (std::fabs(GetAxisPosPulses(axis) - target) > std::fabs(k) * kParkToleranceMm + 1.0)
            return false;
    }
    return true;
}

int CNewMotionCard::ParkAfterHomeAll() {
    RunPendingCommand();
    // Stopped on the way: where the gantry stands is not the home offsets, so it is not made the
    // origin. The stop's flags follow its stop of the axes, so the place reached tells it first.
    if (!HomeAllGoesOn() || !ParkReached())
        return 0;
    SetPendingCommand(kCommandZeroXY, m_ptHomeAllPark);
    RunPendingCommand();
    UpdatePositions();
    g_bHomingAll = 0;
    return 1;
}

int CNewMotionCard::HomeHead1Axes() {
    const MachineParameters& p = m_Para;
    g_bHead1Homed = 0;
    if (!HeadUsesLiftAxis(0)) {
        m_bAxisHomed[2] = 1;
        if (p.m_iMachineType == 4) {
            if (!HeadUsesRotaryAxis(0))
                g_bHead1Homed = 1;
            if (!HomeAllGoesOn() || HomeAxis(GetAxisCardNo(4), 4) != 1)
                return AbortHomeAll();
        }
        m_bAxisHomed[3] = 1;
        g_bHead1Homed = 1;
        return 1;
    }
    if (!RaiseHeadForHomeAll(0))
        return AbortHomeAll();
    if (!HeadUsesRotaryAxis(0)) {
        g_bHead1Homed = 1;
        return 1;
    }
    if (!HomeAllGoesOn() || HomeAxis(GetAxisCardNo(4), 4) != 1)
        return AbortHomeAll();
    if (p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T) {
        // Axis 6 of the second head, and with the tape arrangement axis 8, ride on the rotary drive
        // of axis 4: a homed one is taken back to its home through the drive, else it is homed.
        struct Mechanism {
            int axis;
            bool fitted;
            bool (CNewMotionCard::*switchTo)(bool);
            int (CNewMotionCard::*home)();
        };
        const Mechanism mechanisms[] = {
            {6, true, &CNewMotionCard::SwitchToSecondHead, &CNewMotionCard::HomeSecondHeadAxis},
            {8, p.m_bTapeFun != 0, &CNewMotionCard::SwitchToTapeHead, &CNewMotionCard::HomeTapeHeadAxis},
        };
        for (const Mechanism& m : mechanisms) {
            if (!m.fitted)
                continue;
            if (!HomeAllGoesOn())
                return AbortHomeAll();
            if (m_bAxisHomed[m.axis - 1]) {
                if (!kS24060) {
                    (this->*m.switchTo)(true);
                    ReturnSharedMechanismHome(m.axis);
                    (this->*m.switchTo)(false);
                }
            } else if ((this->*m.home)() == 0) {
                return AbortHomeAll();
            }
        }
    }
    g_bHead1Homed = 1;
    WriteLog(GetLangText(kTextHeadsHomed));
    return 1;
}

int CNewMotionCard::HomeHead2Axes() {
    const MachineParameters& p = m_Para;
    g_bHead2Homed = 0;
    if (p.m_bUsePrinterFun) {
        if (m_bAxisHomed[4]) {
            SwitchToPrinter(true);
            ReturnSharedMechanismHome(8);
            SwitchToPrinter(false);
        } else if (!HomeAllGoesOn() || HomePrinterAxis() == 0) {
            return AbortHomeAll();
        }
    }
    const int rotaryAxis = p.m_bNewCard4Router ? 4 : 6;
    if (p.m_iMachineType == 4 && p.m_bisS3) {
        m_bAxisHomed[4] = 1;
        if (!(p.m_bisS3_T && !kS24060))
            m_bAxisHomed[5] = 1;
        g_bHead2Homed = 1;
        return 1;
    }
    if (HeadUsesLiftAxis(1)) {
        if (!RaiseHeadForHomeAll(1))
            return AbortHomeAll();
        if (!HeadUsesRotaryAxis(1)) {
            g_bHead2Homed = 1;
            return 1;
        }
        if (!HomeAllGoesOn() || HomeAxis(GetAxisCardNo(rotaryAxis), rotaryAxis) != 1)
            return AbortHomeAll();
        g_bHead2Homed = 1;
        WriteLog(GetLangText(kTextHeadsHomed));
        return 1;
    }
    m_bAxisHomed[4] = 1;
    if (!p.m_bIsGearMachine) {
        m_bAxisHomed[5] = 1;
        g_bHead2Homed = 1;
        return 1;
    }
    if (HeadUsesRotaryAxis(1)) {
        if (!HomeAllGoesOn() || HomeAxis(GetAxisCardNo(rotaryAxis), rotaryAxis) != 1)
            return AbortHomeAll();
        g_bHead2Homed = 1;
        if (p.m_iPort4Cutter3 > 0 && !m_bAxisHomed[7] && (!HomeAllGoesOn() || HomeThirdCutterAxis() == 0))
            return AbortHomeAll();
        return 1;
    }
    g_bHead2Homed = 1;
    return 1;
}

int CNewMotionCard::HomeHead3Axes() {
    const MachineParameters& p = m_Para;
    if ((p.m_bTapeFun && p.m_iMachineType == 4) || (p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0)) {
        m_bAxisHomed[6] = 1;
        g_bHead3Homed = 1;
        return 1;
    }
    g_bHead3Homed = 0;
    auto homeChecked = [this](int axis) {
        return HomeAllGoesOn() && HomeAxis(GetAxisCardNo(axis), axis) == 1;
    };
    if (p.m_iMachineType == 3) {
        // The second beam's head answers the lift and rotary questions of head index 0.
        if (HeadUsesLiftAxis(0)) {
            if (!RaiseHeadForHomeAll(2))
                return AbortHomeAll();
            if (HeadUsesRotaryAxis(0) && !homeChecked(8))
                return AbortHomeAll();
            g_bHead3Homed = 1;
            return 1;
        }
        m_bAxisHomed[6] = 1;
        m_bAxisHomed[7] = 1;
        g_bHead3Homed = 1;
        return 1;
    }
    if (HeadUsesLiftAxis(2)) {
        if (!RaiseHeadForHomeAll(2))
            return AbortHomeAll();
        if (!HeadUsesRotaryAxis(2)) {
            g_bHead3Homed = 1;
            return 1;
        }
        if (!homeChecked(8))
            return AbortHomeAll();
        g_bHead3Homed = 1;
        WriteLog(GetLangText(kTextHeadsHomed));
        return 1;
    }
    m_bAxisHomed[6] = 1;
    if (HeadUsesRotaryAxis(2)) {
        if (!homeChecked(p.m_bNewCard4Router ? 4 : 8))
            return AbortHomeAll();
        g_bHead3Homed = 1;
        return 1;
    }
    m_bAxisHomed[7] = 1;
    g_bHead3Homed = 1;
    return 1;
}

int CNewMotionCard::RunHomeAllWorker(HomeAllWorker worker) {
    switch (worker) {
        case HomeAllWorker::X:
            return HomeXAfterHeads();
        case HomeAllWorker::Y:
            return HomeYAfterHeads();
        case HomeAllWorker::Head1:
            return HomeHead1Axes();
        case HomeAllWorker::Head2:
            return HomeHead2Axes();
        case HomeAllWorker::Head3:
            return HomeHead3Axes();
        case HomeAllWorker::Park:
            return ParkAfterHomeAll();
    }
    return 0;
}

void CNewMotionCard::StartHomeAllWorker(HomeAllWorker worker) {
    auto record = std::make_unique<HomeAllThread>();
    HomeAllThread* r = record.get();
    r->worker = worker;
    {
        std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
        ++m_iHomeAllRunning;
    }
    r->thread = ruviri::win::Thread([this, r] {
        const int result = RunHomeAllWorker(r->worker);
        r->endedUs = ruviri::win::NowMicroseconds();
        r->result = result;
        // The last worker to end ends the home-all: without a park (Y homed already, or a worker
        // failed) nothing else would clear the flag, and every cutting run would be refused.
        std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
        if (--m_iHomeAllRunning == 0)
            g_bHomingAll = 0;
    });
    std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
    m_homeAllThreads.push_back(std::move(record));
}

int CNewMotionCard::StartHomeAll() {
    {
        std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
        if (m_iHomeAllRunning > 0) {
            // A second press while the machine homes: the home-all under way goes on.
            const CString words = GetLangText(kTextHomeAllRunning);
            ruviri::ShowStatusLine(words.GetString());
            WriteLog(words);
            return -1;
        }
    }
    bool manual = false;
    {
        std::lock_guard<std::mutex> lock(m_hRunMutex);
        manual = m_bManualOperation != 0;
    }
    // Homing moves X and Y on their own: never under a running job or another machine operation.
    if (manual || m_hCuttingThread != 0 || g_dwCutThreadId[0] != 0 || m_bBusy || m_bToolSettingBusy) {
        ShowAndLogRunError(kTextMachineBusy);
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
        // The workers of an earlier home-all have ended: their threads are joined, their results kept.
        for (const auto& t : m_homeAllThreads)
            if (t->thread.Finished())
                t->thread.Join();
        g_bHead1Homed = 0;
        g_bHead2Homed = 0;
        g_bHead3Homed = 0;
        g_bHomingAbort = 0;
        // An auxiliary axis homed already is not homed again by any worker.
        g_bAuxHomed = m_bAxisHomed[7] != 0 ? 1 : 0;
        g_bS3AuxHomed = m_bAxisHomed[5] != 0 ? 1 : 0;
        m_bHomingStopped[0] = 0;
        g_bHomingAll = 1;
        // Held while the workers start, so that a worker ending at once does not end the home-all.
        ++m_iHomeAllRunning;
    }
    auto homed = [this](int axis) { return m_bAxisHomed[axis - 1] != 0; };
    int started = 0;
    auto start = [&](HomeAllWorker worker) {
        StartHomeAllWorker(worker);
        ++started;
    };
    const struct {
        int lift;
        int rotary;
        std::atomic<int>& gate;
        HomeAllWorker worker;
    } heads[] = {{3, 4, g_bHead1Homed, HomeAllWorker::Head1},
                 {5, 6, g_bHead2Homed, HomeAllWorker::Head2},
                 {7, 8, g_bHead3Homed, HomeAllWorker::Head3}};
    for (const auto& head : heads) {
        if (homed(head.lift) && homed(head.rotary))
            head.gate = 1;
        else
            start(head.worker);
    }
    if (!homed(1))
        start(HomeAllWorker::X);
    if (!homed(2))
        start(HomeAllWorker::Y);
    std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
    if (--m_iHomeAllRunning == 0)
        g_bHomingAll = 0;
    return started;
}

std::vector<CNewMotionCard::HomeAllWorkerResult> CNewMotionCard::HomeAllWorkerResults() {
    std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
    std::vector<HomeAllWorkerResult> results;
    for (const auto& t : m_homeAllThreads)
        results.push_back({t->worker, t->result.load(), t->endedUs.load()});
    return results;
}

void CNewMotionCard::WaitForHomeAll() {
    // The Y worker adds the park while it ends: the list is taken again until nothing is left.
    for (;;) {
        std::vector<ruviri::win::Thread*> running;
        {
            std::lock_guard<std::mutex> lock(m_hHomeAllMutex);
            for (const auto& t : m_homeAllThreads)
                if (t->thread.Joinable())
                    running.push_back(&t->thread);
        }
        if (running.empty())
            return;
        for (ruviri::win::Thread* thread : running)
            thread->Join();
    }
}

void CNewMotionCard::EndHomeAll() {
    const bool running = HomeAllWorkersRunning();
    if (running) {
        g_bHomingAll = 0;
        g_bHomingAbort = 1;
        m_bStopMotion[0] = 1;
        m_bStopMotion[1] = 1;
        g_bStopMarker = 1;
    }
    WaitForHomeAll();
    if (running)
        g_bStopMarker = 0;
}
