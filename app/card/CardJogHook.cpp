#include "app/card/CardJogHook.h"

#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/Thread.h"
#include "platform/win/TimeSource.h"

namespace {

// A stop that comes before the jog has cleared the card's stop flag would be lost: the stop is
// repeated until the jog has returned, for at most this many rounds of 10 ms.
constexpr int kStopRounds = 500;

}  // namespace

CCardJogHook::CCardJogHook(CNewMotionCard& card) : m_card(card) {}

CCardJogHook::~CCardJogHook() {
    int axis = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        axis = m_iJogAxis;
    }
    if (axis != 0)
        StopAxis(axis);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jog.reset();
}

int CCardJogHook::LogicalAxis(int code) {
    if (code == kJogCodeX)
        return 1;
    if (code == kJogCodeY)
        return 2;
    return code >= 1 && code <= kAxisCount ? code : 0;
}

bool CCardJogHook::IsRunActive() const {
    return g_bCardRunning[0] != 0 || g_bCardRunning[1] != 0;
}

bool CCardJogHook::IsOperatingModeActive() const {
    if (m_card.m_bBusy != 0)
        return true;
    std::lock_guard<std::mutex> lock(m_card.m_hRunMutex);
    return m_card.m_bManualOperation != 0;
}

// Machines whose X and Y run the other way round on the screen swap the arrow pairs; the type-4
// machines without the first or with the second head model jog in neither mode, and their
// second-beam model swaps the pairs again.
void CCardJogHook::AdjustJogAxes(JogAxes& axes) const {
    const MachineParameters& p = m_card.m_Para;
    if (p.m_bChangeMoveDir) {
        axes.nAxisLR = kJogCodeY;
        axes.nAxisUD = kJogCodeX;
        axes.nStopAxis1 = 2;
        axes.nStopAxis2 = 1;
        axes.bJogMode1 = 0;
        axes.bJogMode2 = 1;
    }
    if (p.m_iMachineType == 4 && (!p.m_bisS3 || p.m_bisS3_T)) {
        axes = JogAxes();
        axes.bJogMode1 = 0;
        axes.bJogMode2 = 0;
        if (p.m_bisS3_T) {
            axes.nAxisLR = kJogCodeY;
            axes.nAxisUD = kJogCodeX;
        }
    }
    // A window that jogs the lift axis with the up and down arrows has them while it says so.
    if (g_bLiftAxisKeyJog)
        axes.nAxisUD = 0;
}

bool CCardJogHook::IsLeftJogNegative() const {
    return m_card.m_Para.m_bChangeKeyArrowDirection == 0;
}

bool CCardJogHook::IsUpJogNegative() const {
    return m_card.m_Para.m_iMachineType == 4 && m_card.m_Para.m_bisS3_T != 0;
}

bool CCardJogHook::MayMove() {
    return m_card.IsReady() && !IsJogging();
}

bool CCardJogHook::IsJogging() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jog != nullptr && !m_jog->Finished();
}

void CCardJogHook::StartJog(int axis, double speed, double accelerationFactor) {
    const int logical = LogicalAxis(axis);
    if (logical == 0 || speed == 0.0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_jog != nullptr && !m_jog->Finished())
        return;
    m_jog.reset();
    m_card.m_dPendingDistance = speed < 0.0 ? -kJogDistanceMm : kJogDistanceMm;
    m_card.m_dPendingSpeedScale = accelerationFactor > 0.0 ? accelerationFactor : 1.0;
    m_iJogAxis = logical;
    CNewMotionCard& card = m_card;
    m_jog = std::make_unique<ruviri::win::Thread>([&card, logical] { card.JogAxis(logical); });
}

void CCardJogHook::StopAxis(int axis) {
    const int logical = LogicalAxis(axis);
    if (logical == 0)
        return;
    m_card.StopJog(logical);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (logical != m_iJogAxis || m_jog == nullptr)
        return;
    for (int round = 0; round < kStopRounds && !m_jog->Finished(); ++round) {
        Sleep(10);
        m_card.StopJog(logical);
    }
    if (m_jog->Finished()) {
        // The jog's last speed update may have come after the stop and set the axis going again:
        // once the jog has returned, one more stop is the last word.
        m_card.StopJog(logical);
        m_jog.reset();
        m_iJogAxis = 0;
    }
}
