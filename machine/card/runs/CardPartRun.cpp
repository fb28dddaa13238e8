// Two operations of a running job: the part run, which cuts one part of a part-list job with
// head 1 through the tool path sender, and the depth correction, which moves a depth axis while
// the job runs.
#include <cmath>
#include <memory>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/gts/Gts.h"

namespace {

constexpr int kRouter = 7;
constexpr int kSwitchMs = 10;

}  // namespace

int CNewMotionCard::RunPartCut(int card, void* context) {
    const MachineParameters& p = m_Para;
    const int c = card == 2 ? 1 : 0;
    CardPart part;
    const bool known = m_pDoc != nullptr && m_iPartIndex >= 0 && m_pDoc->GetPart(m_iPartIndex, part);
    if (!known || part.points.empty()) {
        g_bStopRequest = 1;
    } else {
        SwitchZonesForArea(1, m_JobBox);
        if (!p.m_bUseDualBump)
            OutputOffWait(1, p.m_iFanchuiCylinderPort, kSwitchMs);
        NotifyRunStage(1, 1);
        g_bStopRequest = 0;
        g_bCardRunning[c] = 0;
        NotifyRunStage(1, 0);
        g_bCardPaused[c] = 0;
        g_bCardRunning[c] = 1;
        g_bPageCutting = 1;
        SetCurrentHead(0);
        SetupLookAhead(card, 0);
        if (!g_bStopRequest) {
            if (p.m_iCurrentTool[0] == kRouter)
                ToolOn(card, p.m_iSpindlePort);
            m_iSendResult[c] = 1;
            m_bFirstPass = 0;
            m_bLastPass = 0;
        }
        // The part's path is cut as one temporary curve, owned here and deleted when the part
        // is done; it is never in the run curve list, so nothing else keeps a pointer to it.
        auto curve = std::make_unique<CCompoundCurve>();
        curve->m_nKissCutVariant = 0;
        curve->m_dCutterValue = part.speed;
        SendToolPath(card, 0, part.points, curve.get(), context, 0);
        if (!g_bStopRequest) {
            bool started = true;
            if (m_iSendResult[c] != 0 && !m_bCrdStarted[c])
                started = StartCrdOnce(card) == 0;  // a failed start has shown and logged text 637
            if (started) {
                if (m_bCrdStarted[c])
                    WaitCrdDone(card);
                SetStatusLamps(0);
            }
        }
    }
    // The cutting run sees the part's stop request after the job reset has cleared it.
    const bool stopped = g_bStopRequest != 0;
    FinishJob(1, false);
    if (stopped)
        g_bStopRequest = 1;
    g_bPageCutting = 0;
    m_iPartIndex = -1;
    return -1;
}

int CNewMotionCard::MoveDepthAxisBy(int which, double distance) {
    if (m_hCuttingThread == 0)
        return 0;
    const int axis = which == 2 ? 6 : 4;
    const short profile = which == 2 ? 10 : 9;
    const MachineParameters& p = m_Para;
    const int index = axis - 1;
    const long n = RoundNearInteger(distance * m_dAxisPulsePerMm[index] * m_iAxisDirSign[index]);
    if (n == 0)
        return 0;
    // Card errors are not checked: the correction is a best effort beside the running job.
    CardPrfTrap(1, profile);
    CardSetPos(1, profile, 0);
    double position = 0.0;
    CardGetPrfPos(1, profile, &position, 1);
    CardSetPos(1, profile, std::lround(position) + n);
    CardSetVel(
        1, profile,
        1000.0 * m_dPendingSpeedScale * p.m_dMachiningSpeed[index] * p.m_dPulseStep[index] / 1000.0 / 60.0);
    GtsTrapParameters trap;
    CardGetTrapPrm(1, profile, &trap);
    trap.acceleration = p.m_dManualAcc[index];
    trap.deceleration = p.m_dManualDec[index];
    trap.startVelocity = 0.0;
    trap.smoothTime = 25;
    CardSetTrapPrm(1, profile, &trap);
    CardUpdate(1, 1L << (profile - 1));
    return 1;
}
