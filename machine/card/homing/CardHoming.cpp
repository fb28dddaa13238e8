// Axis homing: the switch and capture search of every axis, the search by the switch for the
// profiles above 8, the gantry homing of a gear machine's Y and the mechanisms that share
// profile 4 with axis 4.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/CardUnits.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

// Drives an axis onto its home switch, stops it, moves it on by an offset and makes that place
// position 0. HomeAxis steps the axis off the switch and hands over to HomeAxisCapture, which
// passes profiles above 8 to HomeAxisBySwitch; both finish in MoveOnAndZero. HomeGantryY replaces
// this path for a Y with two switches, and HomeSharedAxis borrows profile 4 for another mechanism
// and gives it back. HomeAxis and HomeGantryY return 1 for homed, 0 for not homed and -1 for
// stopped; HomeSharedAxis returns 0 for a stop too, and the two searches under HomeAxis return 0
// for success.
std::atomic<int> g_bSecondHeadHomed{0};
// The printer, third cutter and tape head homings share this marker, so it tells about whichever
// of them ran last.
std::atomic<int> g_bAxis8MechanismHomed{0};
std::atomic<int> g_bStopMarker{0};

namespace {

constexpr int kTextAlarm = 668;
constexpr int kTextStillOnSwitch = 1206;
// Bounds the step-off loops, so that a switch that never opens ends in the message below instead
// of an endless loop.
constexpr int kStepOffRounds = 100000;
// In pulses, and meant never to be reached: the switch ends the search. It still fits the 32 bits
// that Trunc converts through.
constexpr double kFarTarget = 100000000.0;

// Cuts towards zero, so 12.9 gives 12 and -12.9 gives -12. The value must fit a signed 32-bit
// integer, because converting a larger one is undefined.
long Trunc(double value) {
    return static_cast<long>(static_cast<std::int32_t>(std::trunc(value)));
}

// A homing search may run onto a limit switch on purpose: the limit watch of the run-message
// poll keeps quiet while any homing runs (a count, since two axes may home at once).
struct LimitWatchSuppressed {
    // The count also carries nesting: HomeAxis, HomeAxisCapture and HomeAxisBySwitch each hold one
    // during the same homing, and the watch must stay quiet until the outermost ends. Copying is
    // deleted because a copy would count down twice.
    LimitWatchSuppressed() { ++g_bSuppressLimitWatch; }
    ~LimitWatchSuppressed() { --g_bSuppressLimitWatch; }
    LimitWatchSuppressed(const LimitWatchSuppressed&) = delete;
    LimitWatchSuppressed& operator=(const LimitWatchSuppressed&) = delete;
};

}  // namespace

namespace {

// The tool offset of a head's current tool, mm (0 for a head without a tool).
double ToolOffset(const MachineParameters& p, int head) {
    const int tool = p.m_iCurrentTool[head];
    return tool >= 0 && tool < kToolCount ? p.m_dAngletoX[tool] : 0.0;
}

// The home direction: +1 towards a positive m_iHomeDir, negated by a direction flag of 1.
int HomeDirection(const MachineParameters& p, int axis) {
    // A setting of 0 counts as negative. With a setting of 1 and a direction flag of 1 the result
    // is -1, so the search runs to -100000000 and the step-off goes the positive way.
    int d = p.m_iHomeDir[axis - 1] > 0 ? 1 : -1;
    if (p.m_iDirFlag[axis - 1] == 1)
        d = -d;
    return d;
}

}  // namespace

// Blocks until the profile rests and returns 0, or stops the card and returns -1 with stopped set.
// The stop is tested before the motion, so a stop request wins even when the axis has just come to
// rest. The input word and the positions are refreshed meanwhile, since the caller does nothing
// else while it waits.
int CNewMotionCard::HomeWait(int card, short profile, bool& stopped) {
    const short c = static_cast<short>(card);
    const int ci = CardIndex(card);
    stopped = false;
    for (;;) {
        if (!PollRunMessagesOf(*this, card) || m_bStopMotion[ci]) {
            StopCard(card);
            stopped = true;
            return -1;
        }
        m_wInputs[ci] = ReadInputWord(card);
        if (!IsAxisMoving(c, profile))
            return 0;
        UpdatePositions();
        Sleep(5);
    }
}

// Homes one axis in four steps: step off the switch if the axis stands on it, work out the offset
// to travel after the switch, search, then record the reference. An axis that is out of range or
// has no profile returns 0 without a message.
int CNewMotionCard::HomeAxis(int card, int axis) {
    const LimitWatchSuppressed quietLimits;
    const MachineParameters& p = m_Para;
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return 0;
    if (IsAxisAlarmByProfile(card, axis)) {
        AfxMessageBox(GetLangText(kTextAlarm), MB_SYSTEMMODAL);
        return 0;
    }
    // Axis 2 of such a machine has a switch on either side, which the single search below cannot
    // square.
    if (p.m_bIsGearMachine && p.m_combox_XHome_Port > 0 && axis == 2)
        return HomeGantryY();
    const short c = static_cast<short>(card);
    const short prf = m_nAxisProfile[axis];
    SetAxisSoftLimits(card, axis, 0);
    // A stop left over from earlier work would otherwise end this homing at its first poll.
    m_bStopMotion[CardIndex(card)] = 0;
    CardClrSts(c, prf, 1);
    int s = IsHomeSwitch(card, prf);
    const int d = HomeDirection(p, axis);
    const double step = -3.0 * d;
    int lastCode = 0;
    // The switch reads 0 while the axis is on it. The search has to meet the switch from outside,
    // so the axis first backs away against the home direction.
    if (s == 0) {
        CardPrfTrap(c, prf);
        GtsTrapParameters trap;
        CardGetTrapPrm(c, prf, &trap);
        trap.acceleration = 0.6;
        trap.deceleration = 0.6;
        trap.startVelocity = 0.0;
        trap.smoothTime = 25;
        CardSetTrapPrm(c, prf, &trap);
        for (int round = 0; round < kStepOffRounds && s == 0; ++round) {
            double position = 0.0;
            CardGetPrfPos(c, prf, &position, 1);
            // Each round aims 3 pulse steps beyond the present profile position, so the target
            // keeps running ahead until the switch opens. With direction +1 and a pulse step of
            // 100, a position of 5000 gives a target of 4700.
            CardSetPos(c, prf, Trunc(position + step * p.m_dPulseStep[axis - 1]));
            CardSetVel(c, prf,
                       card_units::SpeedToPulsesPerMs(p.m_dHomingSpeed[axis - 1], p.m_dPulseStep[axis - 1]));
            lastCode = CardUpdateWithRetry(c, ProfileMask(prf));
            s = IsHomeSwitch(card, prf);
        }
        bool stopped = false;
        // The last target still lies ahead when the switch opens; the search must not start before
        // that rest of the way is done.
        HomeWait(card, prf, stopped);
        if (stopped)
            return -1;
        if (IsHomeSwitch(card, prf) == 0) {
            AfxMessageBox(GetLangText(kTextStillOnSwitch));
            return 0;
        }
    }
    // The pulses travelled on after the switch: with a tool offset of 2.5, a home offset of 1.0
    // and 100 pulses per unit, 350. Their sign is that of the profile and does not follow the home
    // direction.
    const double k = m_dAxisPulsePerMm[axis - 1];
    const double offset = p.m_dHomeOffset[axis - 1];
    long homePulses = 0;
    bool search = true;
    switch (axis) {
        case 4:
            // On a gear machine axis 4 carries the tool of head index 1, otherwise that of index
            // 0. The offset depends on the tool set at this moment, so a later tool change is not
            // contained in the zero.
            homePulses = Trunc((ToolOffset(p, p.m_bIsGearMachine ? 1 : 0) + offset) * k);
            break;
        case 6:
            homePulses = Trunc((ToolOffset(p, 1) + offset) * k);
            break;
        case 8:
            homePulses = Trunc((ToolOffset(p, p.m_iMachineType == 3 ? 0 : 2) + offset) * k);
            break;
        case 10:
            if (p.m_iMachineType == 3)
                homePulses = Trunc((ToolOffset(p, 1) + offset) * k);
            else
                search = false;
            // Without a search the result is the code of the last step-off command, or 0 if no
            // step-off was needed, and with 0 the axis counts as homed where it stands.
            break;
        // These axes take their zero where they rest after the switch; the configured home offset
        // is not applied to them here.
        case 1:
        case 2:
        case 11:
        case 12:
            break;
        default:
            homePulses = Trunc(offset * k);
            break;
    }
    const long target = static_cast<long>(d * kFarTarget);
    const int r = search ? HomeAxisCapture(axis, target, homePulses, p.m_dHomingSpeed[axis - 1]) : lastCode;
    // The cached position and the pulse remainder belong to the old zero and are dropped whatever
    // the result, before UpdatePositions reads the card again.
    m_dAxisProfilePos[axis] = 0.0;
    m_dAxisPulseResidue[axis - 1] = 0.0;
    UpdatePositions();
    // A stop is passed on without a report. Other codes than 0, including the 1 of a search that
    // found no switch, are reported and end as not homed.
    if (r == -1)
        return -1;
    if (r != 0) {
        ReportCardError(r);
        return 0;
    }
    m_bAxisHomed[axis - 1] = 1;
    // With this router HomeAxis6 homes axis 4 in place of axis 6, so the one homing has to set
    // both flags.
    if (p.m_bIsGearMachine && p.m_bNewCard4Router && axis == 4)
        m_bAxisHomed[5] = 1;
    if (axis == 1 || axis == 2 || axis == 4 || axis == 6)
        CardGetEncPos(c, static_cast<short>(axis), &g_dHomeEncPos[axis - 1], 1);
    // Reached after the homing of whichever axis was asked for, not just axis 4. With offsets of
    // 2.0 for head index 1 and 0.5 for index 0, axis 4 moves by 1.5.
    if (p.m_iMachineType == 4 && (!p.m_bisS3_T || p.m_bM83050) && m_iCurrentHead == 1) {
        const int tool = p.m_iCurrentTool[1];
        if (tool == 0 || tool == 1 || tool == 2 || tool == 6)
            MoveAxis4By(ToolOffset(p, 1) - ToolOffset(p, 0));
    }
    return 1;
}

int CNewMotionCard::HomeAxis5() {
    // There is nothing to move here on a gear machine; the flag is set so that a check for homed
    // axes can pass.
    if (m_Para.m_bIsGearMachine) {
        m_bAxisHomed[4] = 1;
        return 1;
    }
    return HomeAxis(GetAxisCardNo(5), 5);
}

int CNewMotionCard::HomeAxis6() {
    // The printer is switched away first, before the axis chosen below is moved.
    if (m_Para.m_bUsePrinterFun)
        SwitchToPrinter(false);
    const int axis = m_Para.m_bNewCard4Router ? 4 : 6;
    return HomeAxis(GetAxisCardNo(axis), axis);
}

int CNewMotionCard::HomeAxis7() {
    if (m_Para.m_bIsGearMachine) {
        m_bAxisHomed[6] = 1;
        return 1;
    }
    return HomeAxis(GetAxisCardNo(7), 7);
}

namespace {

// From the rest after the capture: on by the home pulses, then that place is profile 0.
int MoveOnAndZero(CNewMotionCard& card, short prf, int axis, double v, long homePulses) {
    // Returns 0 once zeroed and -1 when stopped. The axis must already be at rest, because the
    // target is counted from the position read here.
    const MachineParameters& p = card.m_Para;
    CardPrfTrap(1, prf);
    GtsTrapParameters trap;
    CardGetTrapPrm(1, prf, &trap);
    trap.acceleration = p.m_dManualAcc[axis - 1];
    trap.deceleration = p.m_dManualDec[axis - 1];
    trap.startVelocity = 0.0;
    trap.smoothTime = 25;
    CardSetTrapPrm(1, prf, &trap);
    double rest = 0.0;
    CardGetPrfPos(1, prf, &rest, 1);
    CardSetVel(1, prf, v);
    // A rest at 12034.6 with 350 home pulses gives the target 12384. Speed and target are set
    // first and started together by the update.
    CardSetPos(1, prf, Trunc(rest) + homePulses);
    CardUpdate(1, ProfileMask(prf));
    for (;;) {
        if (!PollRunMessages(card) || card.m_bStopMotion[0]) {
            card.StopCard(1);
            return -1;
        }
        if (!IsAxisMoving(1, prf))
            break;
        Sleep(0);
        card.UpdatePositions();
    }
    // Lets the axis settle before the zero is taken, since any movement after it would stay in the
    // position as an error.
    Sleep(200);
    CardZeroPos(1, prf, 1);
    card.UpdatePositions();
    return 0;
}

}  // namespace

// Searches on card 1 with the card's own home capture. Returns 0 when homed, 1 when the axis has
// no profile or came to rest without a capture, and -1 when stopped.
int CNewMotionCard::HomeAxisCapture(int axis, long target, long homePulses, double speed) {
    const LimitWatchSuppressed quietLimits;
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return 1;
    const short prf = m_nAxisProfile[axis];
    if (prf > 8)
        return HomeAxisBySwitch(axis, target, homePulses, speed);
    const double v = card_units::SpeedToPulsesPerMs(speed, m_dAxisPulsePerMm[axis - 1]);
    // The capture has to be armed before the motion starts, or a switch close by could be passed
    // unnoticed.
    CardSetCaptureMode(1, prf, 1);
    CardSetStopDec(1, prf, 0.6, 0.6);
    CardSetVel(1, prf, v);
    CardSetPos(1, prf, target);
    CardUpdate(1, ProfileMask(prf));
    for (;;) {
        if (!PollRunMessages(*this) || m_bStopMotion[0]) {
            StopCard(1);
            return -1;
        }
        long status = 0;
        CardGetSts(1, prf, &status, 1);
        short capture = 0;
        long value = 0;
        CardGetCaptureStatus(1, prf, &capture, &value, 1);
        // Bit 0x400 is the running flag. It is tested before the capture, so a capture counts only
        // while the axis was still moving when the status was read.
        if ((status & 0x400) == 0)
            return 1;
        UpdatePositions();
        Sleep(0);
        if (capture != 0)
            break;
    }
    // The captured position itself is not used: the offset is counted from where the axis rests
    // after braking. The homing speed and the stop deceleration above therefore take part in where
    // zero lies, and changing either can shift it.
    StopAxis(1, prf);
    Sleep(200);
    return MoveOnAndZero(*this, prf, axis, v, homePulses);
}

// The counterpart of HomeAxisCapture with the same results, but it polls the switch instead of
// arming a capture. How soon the switch is noticed therefore depends on how fast the loop goes
// round.
int CNewMotionCard::HomeAxisBySwitch(int axis, long target, long homePulses, double speed) {
    const LimitWatchSuppressed quietLimits;
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return 1;
    const short prf = m_nAxisProfile[axis];
    const double v = card_units::SpeedToPulsesPerMs(speed, m_dAxisPulsePerMm[axis - 1]);
    CardPrfTrap(1, prf);
    double here = 0.0;
    CardGetPrfPos(1, prf, &here, 1);
    m_bStopMotion[0] = 0;
    // Here the far target is counted from the present position: from 5000 with a target of
    // 100000000 the axis heads for 100005000.
    CardSetPos(1, prf, Trunc(here + static_cast<double>(target)));
    CardSetVel(1, prf, v);
    GtsTrapParameters trap;
    CardGetTrapPrm(1, prf, &trap);
    trap.acceleration = 0.6;
    trap.deceleration = 0.6;
    trap.startVelocity = 0.0;
    trap.smoothTime = 25;
    CardSetTrapPrm(1, prf, &trap);
    CardUpdateWithRetry(1, ProfileMask(prf));
    for (;;) {
        if (!PollRunMessages(*this) || m_bStopMotion[0]) {
            StopCard(1);
            return -1;
        }
        if (!IsAxisMoving(1, prf))
            return 1;
        if (IsHomeSwitch(1, prf) == 0) {
            StopAxis(1, prf);
            StopAxis(1, prf);
            Sleep(200);
            return MoveOnAndZero(*this, prf, axis, v, homePulses);
        }
        UpdatePositions();
        Sleep(0);
    }
}

// Homes a Y that is driven on two sides. Both sides run together until either switch is met, then
// a side whose switch is still missing searches alone while the other is held. After that one side
// is moved by the configured gap, and both go on to the home offset, where the position is zeroed.
int CNewMotionCard::HomeGantryY() {
    const LimitWatchSuppressed quietLimits;
    const MachineParameters& p = m_Para;
    const short prf = m_nAxisProfile[2];
    if (prf <= 0)
        return 0;
    SetAxisSoftLimits(1, 2, 0);
    m_bStopMotion[0] = 0;
    CardClrSts(1, prf, 1);
    SetSearchTrap(prf, p.m_dManualAcc[1], p.m_dManualDec[1]);
    // The main switch reads 0 while on it; the second switch (a general input) reads 1.
    auto mainOn = [&] { return IsHomeSwitch(1, prf) == 0; };
    auto secondOn = [&] { return IsHomeSwitch(1, 9) == 1; };
    const int d = HomeDirection(p, 2);
    const double step = -3.0 * d;
    // Both switches must be open before the search, since one already on would count as found at
    // once.
    if (mainOn() || secondOn()) {
        for (int round = 0; round < kStepOffRounds && (mainOn() || secondOn()); ++round) {
            const double position = ProfilePulses(prf);
            CardSetPos(1, prf, Trunc(position + step * p.m_dPulseStep[1]));
            CardSetVel(1, prf, card_units::SpeedToPulsesPerMs(p.m_dHomingSpeed[1], p.m_dPulseStep[1]));
            CardUpdateWithRetry(1, ProfileMask(prf));
        }
        bool stopped = false;
        HomeWait(1, prf, stopped);
        if (stopped)
            return -1;
        if (mainOn() || secondOn()) {
            AfxMessageBox(GetLangText(kTextStillOnSwitch));
            return 0;
        }
    }
    const double v =
        static_cast<float>(card_units::SpeedToPulsesPerMs(p.m_dHomingSpeed[1], m_dAxisPulsePerMm[1]));
    const long target = static_cast<long>(d * kFarTarget);
    auto startSearch = [&] {
        CardSetCaptureMode(1, prf, 1);
        CardSetStopDec(1, prf, 0.6, 0.6);
        CardSetVel(1, prf, v);
        CardSetPos(1, prf, target);
        CardUpdate(1, ProfileMask(prf));
    };
    auto captured = [&] {
        short capture = 0;
        long value = 0;
        CardGetCaptureStatus(1, prf, &capture, &value, 1);
        return capture != 0;
    };
    // A search that comes to rest without finding its switch has not homed the axis.
    auto noSwitch = [&] {
        WriteLog("warning - the gantry homing of Y found no home switch");
        return 0;
    };
    startSearch();
    for (;;) {
        if (!PollRunMessages(*this) || m_bStopMotion[0]) {
            StopCard(1);
            return -1;
        }
        // The hit is read before the motion test, yet an axis at rest is still judged as having
        // found no switch. A hit counts only if the axis is moving when it is noticed.
        const bool hit = captured() || secondOn();
        if (!IsAxisMoving(1, prf))
            return noSwitch();
        UpdatePositions();
        Sleep(0);
        if (hit)
            break;
    }
    StopAxis(1, prf);
    Sleep(200);
    while (IsAxisMoving(1, prf))
        ;
    // These two readings are discarded. The ones taken 100 ms later decide which side still has to
    // search.
    mainOn();
    secondOn();
    Sleep(100);
    const bool mainFound = mainOn();
    const bool secondFound = secondOn();
    // One side's own search, the other side's motor held off meanwhile: until its switch is found
    // while the axis moves, then the axis stopped; released again however it ends. An end of the
    // homing (stopped, or no switch before the axis came to rest) is its result.
    auto searchSide = [&](auto hold, auto start, auto found, bool followPositions) -> std::optional<int> {
        hold(true);
        start();
        for (;;) {
            if (!PollRunMessages(*this) || m_bStopMotion[0]) {
                StopCard(1);
                hold(false);
                return -1;
            }
            if (found())
                break;
            if (!IsAxisMoving(1, prf)) {
                hold(false);
                return noSwitch();
            }
            if (followPositions) {
                UpdatePositions();
                Sleep(0);
            }
        }
        StopAxis(1, prf);
        hold(false);
        return std::nullopt;
    };
    if (!mainFound) {
        // The test asks whether a result is present, not what it is: a search without a switch
        // yields 0, which still ends the homing. An empty optional means that the side was found.
        if (const std::optional<int> end =
                searchSide([&](bool on) { SetA1Switch(prf, on); }, startSearch, captured, true))
            return *end;
    }
    if (!secondFound) {
        // The capture is not armed again, because this side is recognised by polling its input.
        auto startSecond = [&] {
            CardSetVel(1, prf, v);
            CardSetPos(1, prf, target);
            CardUpdate(1, ProfileMask(prf));
        };
        if (const std::optional<int> end =
                searchSide([&](bool on) { SaveAxisForSwitch(prf, on); }, startSecond, secondOn, false))
            return *end;
    }
    // Squaring: the side that the gap's sign names moves on alone.
    const double gap = p.m_dGap4XAxis;
    // Either branch hands over a distance that is not negative: a gap of -0.8 holds with
    // SetA1Switch and moves by 0.8, a gap of 0.8 holds with SaveAxisForSwitch. A gap of 0 takes
    // the second branch with a move of 0.
    if (gap < 0.0) {
        SetA1Switch(prf, true);
        MoveAxis1By(-gap);
        SetA1Switch(prf, false);
    } else {
        SaveAxisForSwitch(prf, true);
        MoveAxis1By(gap);
        SaveAxisForSwitch(prf, false);
    }
    SetSearchTrap(prf, p.m_dManualAcc[1], p.m_dManualDec[1]);
    const double rest = ProfilePulses(prf);
    CardSetVel(1, prf, v);
    // Unlike axis 2 in HomeAxis, the home offset is applied here: 2.5 at 100 pulses per unit adds
    // 250 pulses to the rest position.
    CardSetPos(1, prf, Trunc(rest) + Trunc(p.m_dHomeOffset[1] * m_dAxisPulsePerMm[1]));
    CardUpdate(1, ProfileMask(prf));
    for (;;) {
        if (!PollRunMessages(*this) || m_bStopMotion[0]) {
            StopCard(1);
            return -1;
        }
        if (!IsAxisMoving(1, prf))
            break;
        Sleep(0);
        UpdatePositions();
    }
    Sleep(200);
    CardZeroPos(1, prf, 1);
    UpdatePositions();
    // Axis 2's reference comes from encoder 2, as the homing of any Y does.
    CardGetEncPos(1, 2, &g_dHomeEncPos[1], 1);
    m_dAxisProfilePos[2] = 0.0;
    m_dAxisPulseResidue[1] = 0.0;
    m_bAxisHomed[1] = 1;
    return 1;
}

// which: 0 second head, 1 printer, 2 third cutter, 3 tape head.
int CNewMotionCard::HomeSharedAxis(int which) {
    const LimitWatchSuppressed quietLimits;
    const MachineParameters& p = m_Para;
    constexpr short kShared = 4;
    bool applies = false;
    // Motion commands go to profile 4, while speeds, offsets, the switch and the homed flag come
    // from this axis number. Mixing the two would home with the settings of axis 4.
    int mechanism = 8;
    double homeValue = 0.0;
    switch (which) {
        case 0:
            applies = p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T && !p.m_bM83050;
            mechanism = 6;
            homeValue = ToolOffset(p, 1);
            break;
        case 1:
            applies = p.m_bUsePrinterFun != 0;
            homeValue = p.m_dAOffsetPrinter;
            break;
        case 2:
            applies = p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0;
            homeValue = ToolOffset(p, 2);
            break;
        default:
            applies = p.m_bTapeFun && p.m_iMachineType == 4 && p.m_bisS3;
            homeValue = ToolOffset(p, 2);
            break;
    }
    if (!applies)
        return 0;
    auto switchOver = [&](bool on) {
        switch (which) {
            case 0:
                SwitchToSecondHead(on);
                break;
            case 1:
                SwitchToPrinter(on);
                break;
            case 2:
                SwitchGearMachineCutter(on);
                break;
            default:
                SwitchToTapeHead(on);
                break;
        }
    };
    std::atomic<int>& marker = which == 0 ? g_bSecondHeadHomed : g_bAxis8MechanismHomed;
    // Profile 4 belongs to the mechanism from here on, so every return below has to switch it
    // back.
    switchOver(true);
    marker = 0;
    CardZeroPos(1, kShared, 1);
    // The output is read back to confirm the switch-over. Without it the moves below would drive
    // axis 4 itself, so the homing gives up before anything moves.
    bool outputOn = false;
    if (which == 2)
        outputOn = IsOutputOn(1, p.m_iGearMachineA1A3SwitchPort);
    else if (which == 3)
        outputOn = GetExtOutputState(p.m_iswitchPort2) != 0;
    else
        outputOn = IsOutputOn(1, p.m_iswitchPort);
    if (!outputOn) {
        switchOver(false);
        return 0;
    }
    if (IsAxisAlarm(1, kShared)) {
        AfxMessageBox(GetLangText(kTextAlarm), MB_SYSTEMMODAL);
        switchOver(false);
        return 0;
    }
    const int m = mechanism;
    SetAxisSoftLimits(1, 4, 0);
    m_bStopMotion[0] = 0;
    CardClrSts(1, kShared, 1);
    const short switchProfile = m_nAxisProfile[m];
    // The switch reads 1 while on it here, the opposite of the 0 that HomeAxis tests for.
    auto onSwitch = [&] { return IsHomeSwitch(1, switchProfile) == 1; };
    SetSearchTrap(kShared, p.m_dManualAcc[m - 1], p.m_dManualDec[m - 1]);
    auto fail = [&] {
        switchOver(false);
        return 0;
    };
    auto stop = [&] {
        StopCard(1);
        return fail();
    };
    if (onSwitch()) {
        for (int round = 0; round < kStepOffRounds && onSwitch(); ++round) {
            const double position = ProfilePulses(kShared);
            CardSetPos(1, kShared, Trunc(position - 3.0 * p.m_dPulseStep[m - 1]));
            CardSetVel(1, kShared,
                       card_units::SpeedToPulsesPerMs(p.m_dHomingSpeed[m - 1], p.m_dPulseStep[m - 1]));
            CardUpdateWithRetry(1, ProfileMask(kShared));
        }
        while (IsAxisMoving(1, kShared)) {
            if (!PollRunMessages(*this) || m_bStopMotion[0])
                return stop();
            Sleep(5);
        }
        if (onSwitch()) {
            AfxMessageBox(GetLangText(kTextStillOnSwitch));
            return fail();
        }
    }
    StopAxis(1, kShared);
    const double v =
        static_cast<float>(card_units::SpeedToPulsesPerMs(p.m_dHomingSpeed[m - 1], m_dAxisPulsePerMm[m - 1]));
    // The search runs at half the homing speed; the move to the offset afterwards uses the full
    // speed.
    CardSetVel(1, kShared, v / 2.0);
    CardSetPos(1, kShared, -100000000L);
    // The mask has one bit for each profile, so profile 4 is bit 3, which is 8.
    CardUpdate(1, 8);
    while (IsAxisMoving(1, kShared) && !onSwitch()) {
        if (!PollRunMessages(*this) || g_bStopMarker)
            return stop();
        long status = 0;
        CardGetSts(1, kShared, &status, 1);
    }
    // The loop also ends when the axis comes to rest, so the switch is asked again to tell a find
    // from a travel that ran out.
    if (!onSwitch())
        return fail();
    Sleep(200);
    CardPrfTrap(1, kShared);
    const double rest = ProfilePulses(kShared);
    CardSetVel(1, kShared, v);
    // With a home value of 3.0, a home offset of 0.5 and a pulse step of 100 the axis goes on by
    // 350 pulses.
    CardSetPos(1, kShared, Trunc(rest) + Trunc((homeValue + p.m_dHomeOffset[m - 1]) * p.m_dPulseStep[m - 1]));
    const short last = CardUpdate(1, 8);
    while (IsAxisMoving(1, kShared))
        if (!PollRunMessages(*this) || g_bStopMarker)
            return stop();
    CardZeroPos(1, kShared, 1);
    m_dAxisProfilePos[m] = 0.0;
    m_dAxisPulseResidue[m - 1] = 0.0;
    // If the card refused the last move, the axis is not where the offset puts it, so it is not
    // marked as homed although its position was zeroed.
    if (last != 0)
        return fail();
    m_bAxisHomed[m - 1] = 1;
    switchOver(false);
    // Set last, so that whoever polls the marker finds profile 4 already switched back to axis 4.
    marker = 1;
    return 1;
}

int CNewMotionCard::HomeSecondHeadAxis() {
    return HomeSharedAxis(0);
}
int CNewMotionCard::HomePrinterAxis() {
    return HomeSharedAxis(1);
}
int CNewMotionCard::HomeThirdCutterAxis() {
    return HomeSharedAxis(2);
}
int CNewMotionCard::HomeTapeHeadAxis() {
    return HomeSharedAxis(3);
}
