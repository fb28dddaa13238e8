// Tool-length measurement at the tool setter: the head's tool is lowered onto the setter and the
// height becomes the cutting depth limits of every head that carries the same tool type.
#include <cmath>
#include <vector>

#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"

namespace {

constexpr int kHeadOutOfRangeText = 667;
constexpr int kCannotMeasureText = 666;
constexpr int kNotHomedText = 652;
constexpr int kSetterOutOfRangeText = 1445;
constexpr int kSpindleEmptyText = 1447;

// MeasureToolLength accepts type 7 on a gear machine only; MeasureMillToolLength accepts nothing
// else.
constexpr int kRouterTool = 7;
// The router setter must lie inside this range on both axes, mm.
constexpr double kSetterMin = -300.0;
constexpr double kSetterMax = 1000.0;

// The height cut to whole hundredths of a millimetre, toward zero.
double ToHundredths(double height) {
    // Truncation, not rounding: 12.349 gives 12.34, and -12.349 gives -12.34.
    return std::trunc(height * 100.0) / 100.0;
}

bool IsToolType(int type) {
    return type >= 0 && type < kToolCount;
}

// A tool-down output switched on for the measurement, to be switched off again afterwards.
struct ToolDownOutput {
    int port = 0;
    int wait = 10;
    bool used = false;
};

}  // namespace

bool CNewMotionCard::ToolHeight(int type, int index, double& height) const {
    return GetCutterHeight(m_arrCutterInfo, type, index, height);
}

// Works in stages: refuse while the machine still stands if anything is missing, move over the
// setter, search with the tool-down outputs on, then write and save the depths. A return of 0
// leaves the stored depths as they were.
int CNewMotionCard::MeasureToolLength(int head) {
    MachineParameters& p = m_Para;
    if (head < 0 || head > 2) {
        ShowAndLogRunError(kHeadOutOfRangeText);
        return 0;
    }
    const int t = p.m_iCurrentTool[head];
    if (!IsToolType(t) || t == 1 || t == 6 || t == 8 || t == 9 || t == 11 ||
        (t == kRouterTool && !p.m_bIsGearMachine)) {
        ShowAndLogRunError(kCannotMeasureText);
        return 0;
    }
    // Every tool height the result needs must exist before anything moves.
    const int current = GetCurrentHead();
    // A current head outside the range gives -1, which fails IsToolType below and ends in the
    // refusal instead of reading past the array.
    const int c = current >= 0 && current < kCutterCount ? p.m_iCurrentTool[current] : -1;
    double measuredHeight = 0.0;
    bool heightsKnown = IsToolType(c) && ToolHeight(t, p.m_iCurrentToolIndex[head], measuredHeight);
    // Checks just the heads that share type c, the ones whose depths are written at the end. One
    // missing height refuses the whole measurement.
    for (int i = 0; i < kCutterCount && heightsKnown; ++i) {
        double h = 0.0;
        if (p.m_iCurrentTool[i] == c)
            heightsKnown = ToolHeight(c, p.m_iCurrentToolIndex[i], h);
    }
    if (!heightsKnown) {
        ShowAndLogRunError(kCannotMeasureText);
        return 0;
    }

    auto homed = [&](int axis) { return IsAxisHomed(axis) != 0; };
    bool ready = homed(1) && homed(2);
    // The lift axis is 3, 5 or 7 for heads 0, 1 and 2, and the rotary axis is one number above, so
    // head 1 needs axes 5 and 6 as far as it uses them. Head 2 has these checked only on machine
    // type 2.
    const int firstAxis = head == 0 ? 3 : head == 1 ? 5 : 7;
    if (head < 2 || p.m_iMachineType == 2)
        ready = ready && (!HeadUsesLiftAxis(head) || homed(firstAxis)) &&
                (!HeadUsesRotaryAxis(head) || homed(firstAxis + 1));
    if (!ready) {
        ShowAndLogRunError(kNotHomedText);
        return 0;
    }

    // Has to be read before the raise and the move to the setter, as the return at the end goes to
    // this point.
    const CPoint3D back = CurrentPointOfHead(head);
    if (head == 0)
        RaiseHead1();
    else if (head == 1)
        RaiseHead2();

    CPoint3D setter(p.m_dAutoDuidaoPtX, p.m_dAutoDuidaoPtY, 0.0);
    if (p.m_bUsingDuidao2 && (head == 1 || (head == 2 && p.m_iMachineType == 2)))
        setter = CPoint3D(p.m_dAutoDuidaoPtX2, p.m_dAutoDuidaoPtY2, 0.0);
    MoveToPoint(1, head, 0, setter, 2);
    PollRunMessages(*this);
    if (m_bStopMotion[0]) {
        StopCard(1);
        return 0;
    }

    // The tool-down outputs in the order they go off again afterwards.
    ToolDownOutput fiveVolt{p.m_i5VoltPort, 10, t == 2};
    ToolDownOutput pot{p.m_iPOTPort, 10, t == 5};
    const bool tarn = p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T;
    ToolDownOutput punchUp{p.m_iPunchUpPort, 10, tarn && head == 0};
    ToolDownOutput punchDown{p.m_iPunchDownPort, 10, tarn && head == 1};
    ToolDownOutput cutter3{p.m_combo_Cutter3Port, 10, tarn && head == 2 && p.m_bTapeFun};
    ToolDownOutput secondCutter{p.m_iPort2CutterTwo, p.m_iCutterTwoDelayTime,
                                p.m_bIsGearMachine && current == 1 && p.m_iPort2CutterTwo > 0};
    ToolDownOutput thirdCutter{p.m_iPort4Cutter3, p.m_iCutterTwoDelayTime,
                               p.m_bIsGearMachine && current == 2 && p.m_iPort4Cutter3 > 0};
    // Switched on only after the stop check above, so a stopped move returns before any of them is
    // on.
    for (const ToolDownOutput* o :
         {&punchUp, &punchDown, &cutter3, &secondCutter, &thirdCutter, &fiveVolt, &pot})
        if (o->used)
            OutputOnWait(1, o->port, o->wait);

    // On a gear machine head 1 searches with axis 3 like head 0, and head 2 does so when
    // m_iPort4Cutter3 is above zero; otherwise head 2 uses axis 7.
    int lift = 3;
    if (head == 1)
        lift = p.m_bIsGearMachine ? 3 : 5;
    else if (head == 2)
        lift = p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0 ? 3 : 7;
    SetAxisSoftLimits(1, lift, 0);
    const double height = p.m_bIsGearMachine ? SearchSensorTwoPass(lift, p.m_iDuidaoPort, p.m_iDuidaoPort + 1)
                                             : ScrapeToolSetting(lift);

    // Switched off before the height is looked at, so a failed search also passes through here.
    for (const ToolDownOutput* o :
         {&fiveVolt, &pot, &punchUp, &punchDown, &cutter3, &secondCutter, &thirdCutter})
        if (o->used)
            OutputOffWait(1, o->port, o->wait);
    // Both searches report failure as -1.0; returning here skips the depth update and the return
    // move.
    if (height == -1.0)
        return 0;

    // Only the sensor height is truncated: 52.347 with a compensation of 0.2 and a tool height of
    // 10 gives 52.34 + 0.2 + 10 = 62.54.
    p.m_MaximalCutterDepth_base[t] =
        ToHundredths(height) + p.m_dAutoDuidaoDepthCompensation[t] + measuredHeight;
    p.m_CutterDepthAdd[head] = 0.0;
    if (head < kSlaveCutterCount)
        p.m_CutterDepthAdd_X[head] = 0.0;
    // A tool with a greater stored height gets a smaller depth: from a base of 62.54 and an offset
    // of 0.5, a height of 10 gives 52.04 and a height of 12 gives 50.04.
    for (int i = 0; i < kCutterCount; ++i) {
        double h = 0.0;
        if (p.m_iCurrentTool[i] == c && ToolHeight(c, p.m_iCurrentToolIndex[i], h))
            p.m_MaximalCutterDepthX[i] = p.m_MaximalCutterDepth_base[c] - h - p.m_dToolSetterOffset;
    }
    for (int j = 0; j < kSlaveCutterCount; ++j) {
        double h = 0.0;
        if (p.m_iCurrentTool[j] == c && ToolHeight(c, p.m_iCurrentToolIndex[j], h))
            p.m_MaximalCutterDepthX_X[j] = p.m_MaximalCutterDepth_base[c] - h - p.m_dToolSetterOffset;
    }
    SaveParameters();
    MoveToPoint(1, head, 0, back, 2);
    return 1;
}

// Uses the mill library's own setter position, ports and compensation. Unlike MeasureToolLength it
// makes no return move after the search.
int CNewMotionCard::MeasureMillToolLength(int head) {
    MachineParameters& p = m_Para;
    if (head < 0 || head > 2) {
        ShowAndLogRunError(kHeadOutOfRangeText);
        return 0;
    }
    const MillToolLibParameters lib = CopyMillToolLib();
    // ChangeMillTool sets the index to -1 and empties the name once the old tool is put away, so a
    // change that ended before the new tool was taken is refused here.
    if (lib.m_CurrentToolIndex < 0 || lib.m_CurrentToolIndex > 3 || lib.m_CurrentToolName.IsEmpty()) {
        ShowAndLogRunError(kSpindleEmptyText);
        return 0;
    }
    double routerHeight = 0.0;
    // The search runs with axis 3, head 0's lift axis: heads 1 and 2 would need their own.
    if (p.m_iCurrentTool[head] != kRouterTool || head != 0 || !ToolHeight(kRouterTool, 0, routerHeight)) {
        ShowAndLogRunError(kCannotMeasureText);
        return 0;
    }
    if (!IsAxisHomed(1) || !IsAxisHomed(2) || (HeadUsesLiftAxis(0) && !IsAxisHomed(3)) ||
        (HeadUsesRotaryAxis(0) && !IsAxisHomed(4))) {
        ShowAndLogRunError(kNotHomedText);
        return 0;
    }
    CurrentPointOfHead(head);
    RaiseHead1();
    const CPoint3D setter(lib.m_toolDuiDaoPos0, lib.m_toolDuiDaoPos1, 0.0);
    auto inRange = [](double v) { return v >= kSetterMin && v <= kSetterMax; };
    if (!inRange(setter.m_dX) || !inRange(setter.m_dY)) {
        ShowAndLogRunError(kSetterOutOfRangeText);
        return 0;
    }
    g_bStopRequest = 0;
    MoveToPoint(1, head, 0, setter, 2);
    PollRunMessages(*this);
    if (m_bStopMotion[0]) {
        StopCard(1);
        return 0;
    }
    SetAxisSoftLimits(1, 3, 0);
    const double height = SearchSensorTwoPass(3, lib.m_combo_ToolDuidaoPort, lib.m_combo_millDuidaoLimitPort);
    if (height == -1.0)
        return 0;
    p.m_MaximalCutterDepth_base[kRouterTool] =
        ToHundredths(height) + lib.m_dtoolDuiDaoCpmpensation + routerHeight;
    // The stored router height cancels out again: a sensor height of 40.128, a compensation of 0.1
    // and an offset of 0.5 give 40.12 + 0.1 - 0.5 = 39.72 for every head with the router tool.
    for (int i = 0; i < kCutterCount; ++i)
        if (p.m_iCurrentTool[i] == kRouterTool)
            p.m_MaximalCutterDepthX[i] =
                p.m_MaximalCutterDepth_base[kRouterTool] - routerHeight - p.m_dToolSetterOffset;
    SaveParameters();
    return 1;
}
