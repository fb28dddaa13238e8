// Head offsets between the reference point and each head's tool, and the head and axis
// predicates that the homing, raising and run routines ask before touching a head's axes.
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kReferenceHead = 4;

bool IsHead(int head) {
    return head >= 0 && head < kCutterCount;
}

// Heads 0 to 2 as the machine type has them: type 0 has the first head only, the third head
// belongs to type 2.
bool MachineHasHead(const MachineParameters& p, int head) {
    if (head < 0 || head > 2)
        return false;
    if (head == 2 && p.m_iMachineType != 2)
        return false;
    return !(head >= 1 && p.m_iMachineType == 0);
}

// The extra eccentricity of the head's tool type: the router always, the punch and the kiss cut
// only when asked for. False when none applies.
bool ToolExtra(const MachineParameters& p, int tool, int useToolExtra, double& ex, double& ey) {
    if (tool == 16 || tool == 7) {
        ex = p.m_deccentricDis_X_router;
        ey = p.m_deccentricDis_Y_router;
        return true;
    }
    if (tool == 10 && useToolExtra == 1) {
        ex = p.m_deccentricDis_X_punch;
        ey = p.m_deccentricDis_Y_punch;
        return true;
    }
    if (tool == 8 && useToolExtra == 1) {
        ex = p.m_deccentricDis_X_kiss;
        ey = p.m_deccentricDis_Y_kiss;
        return true;
    }
    ex = ey = 0.0;
    return false;
}

}  // namespace

void CNewMotionCard::ApplyHeadOffset(int head, CPoint3D& point, int useToolExtra) {
    if (!IsHead(head) || head == kReferenceHead)
        return;
    double ex = 0.0;
    double ey = 0.0;
    ToolExtra(m_Para, m_Para.m_iCurrentTool[head], useToolExtra, ex, ey);
    point.m_dX += m_Para.m_dDisToLightX[head] + ex;
    point.m_dY += m_Para.m_dDisToLightY[head] + ey;
}

void CNewMotionCard::RemoveHeadOffset(int head, bool mirrored, CPoint3D& point, int useToolExtra) {
    if (!IsHead(head) || head == kReferenceHead)
        return;
    const MachineParameters& p = m_Para;
    double ex = 0.0;
    double ey = 0.0;
    if (ToolExtra(p, p.m_iCurrentTool[head], useToolExtra, ex, ey)) {
        point.m_dX -= p.m_dDisToLightX[head] + ex;
        point.m_dY -= p.m_dDisToLightY[head] + ey;
        return;
    }
    if (p.m_iMachineType != 3 || (!mirrored && head != 1)) {
        point.m_dX -= p.m_dDisToLightX[head];
        point.m_dY -= p.m_dDisToLightY[head];
        return;
    }
    // Machine type 3: the mirrored head works against its slave values.
    if (head >= kSlaveCutterCount)
        return;
    const double sx = p.m_dDisToLightX_X[head];
    const double sy = p.m_dDisToLightY_X[head];
    if (head == 0) {
        point.m_dX -= sx;
        point.m_dY = sy - point.m_dY;
    } else if (mirrored) {
        point.m_dX = sx - point.m_dX;
        point.m_dY = sy - point.m_dY;
    } else {
        point.m_dX = sx - point.m_dX;
        point.m_dY -= sy;
    }
}

bool CNewMotionCard::HeadUsesLiftAxis(int head) const {
    const MachineParameters& p = m_Para;
    if (p.m_iMachineType == 4) {
        return (p.m_bisS3 && p.m_bisS3_T && (head == 0 || head == 1)) || (p.m_bisS3 && head == 0) ||
               (p.m_bTapeFun && head == 2);
    }
    if (!MachineHasHead(p, head))
        return false;
    if (head >= 1 && p.m_bIsGearMachine)
        return false;
    if (p.m_iMachineType == 3 && head < kSlaveCutterCount && p.m_iUsingCutter[head] == 0)
        return false;
    switch (p.m_iCurrentTool[head]) {
        case 10:
        case -1:
            return false;
        case 11:
            return p.m_iPenPort < 1;
        default:
            return true;
    }
}

bool CNewMotionCard::HeadUsesRotaryAxis(int head) const {
    const MachineParameters& p = m_Para;
    if (!MachineHasHead(p, head))
        return false;
    switch (p.m_iCurrentTool[head]) {
        case 7:
        case 8:
        case 10:
        case 11:
        case 14:
        case -1:
            return false;
        default:
            return true;
    }
}

bool CNewMotionCard::HeadUseCodeIs2Or3(int head) const {
    if (head != 0 && head != 1)
        return false;
    return m_Para.m_iMachineType == 3 &&
           (m_Para.m_iUsingCutter[head] == 2 || m_Para.m_iUsingCutter[head] == 3);
}

int CNewMotionCard::GetToolOutputPort(int toolType, bool second, bool punch) const {
    const MachineParameters& p = m_Para;
    switch (toolType) {
        case 2:
        case 9:
            return p.m_i5VoltPort;
        case 5:
            return p.m_iPOTPort;
        case 11:
            return second ? p.m_iPenPort : p.m_iPunchOnOffPort;
        case 10:
            if (punch)
                return second ? p.m_iPunchDownPort : p.m_iPunchUpPort;
            return 0;
        default:
            return 0;
    }
}
