// Single-axis moves, the stops of a card, the target clamps, the move to a point through the
// look-ahead buffer, the head raise and the continuous jog.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/CardUnits.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr short kSmoothTime = 25;
// MoveAxisTo counts a target nearer than this as reached and sends nothing to the card.
constexpr double kSameTargetMm = 0.001;
// Width of the band at each end of the travel of axes 1 and 2 where a jog heading for that end
// drops to a tenth of its base speed.
constexpr double kSlowZoneMm = 50.0;

}  // namespace

// --- Single-axis moves ------------------------------------------------------------------------------

int CNewMotionCard::MoveAxisBy(int card, int axis, double distance) {
    if (axis < 1 || axis > kAxisCount)
        return 0;
    ReadAxisProfilePos(axis);
    if (m_bAxisHomed[axis - 1]) {
        // The factor carries the axis direction, so dividing by it gives a signed position in mm:
        // -5000 pulses at 100 pulses per mm and a sign of -1 are +50 mm. The position array is
        // indexed by the axis number itself, the scale and homed arrays by the number less one.
        const double k = m_dAxisPulsePerMm[axis - 1] * AxisSign(axis);
        const double here = k != 0.0 ? m_dAxisProfilePos[axis] / k : 0.0;
        return MoveAxisTo(card, axis, distance + here);
    }
    return MoveAxisRelative(card, axis, distance);
}

int CNewMotionCard::MoveAxisTo(int card, int axis, double position) {
    // An absolute target means nothing before homing, so the move is refused with 0.
    if (axis < 1 || axis > kAxisCount || !m_bAxisHomed[axis - 1])
        return 0;
    ReadAxisProfilePos(axis);
    const double k = m_dAxisPulsePerMm[axis - 1] * AxisSign(axis);
    const double here = k != 0.0 ? m_dAxisProfilePos[axis] / k : 0.0;
    const double distance = position - here;
    if (std::abs(distance) < kSameTargetMm)
        return 1;
    // The distance was just measured from the real position, which already contains the rounding
    // error of earlier moves. Keeping the residue would correct that error twice.
    m_dAxisPulseResidue[axis - 1] = 0.0;
    return MoveAxisRelative(card, axis, distance);
}

// Moves by a distance in mm and carries the part that does not fill a whole pulse over to the next
// call. At 10 pulses per mm, three steps of 0.12 mm send 1, 1 and 2 pulses with residues of 0.02,
// 0.04 and -0.04 mm; without the carry they would send 1 each and lose more with every step.
int CNewMotionCard::MoveAxisRelative(int card, int axis, double distance) {
    if (axis < 1 || axis > kAxisCount)
        return 0;
    const double k = m_dAxisPulsePerMm[axis - 1] * AxisSign(axis);
    if (k == 0.0)
        return 0;
    // The residue is kept in mm, not in pulses, and the reference writes it back to the axis. It
    // is updated before the move runs, so it describes the commanded distance even if the move is
    // cut short.
    double& residue = m_dAxisPulseResidue[axis - 1];
    const int pulses = RoundNearInteger((distance + residue) * k);
    residue = distance + residue - pulses / k;
    return MoveAxisPulses(card, axis, pulses);
}

// Runs a trapezoidal move and blocks until the axis rests. It returns 0 for a bad axis or profile
// and when the message poll ends the move. A move ended by the stop flag still returns 1, so a
// caller that must tell the two apart has to look at m_bStopMotion.
int CNewMotionCard::MoveAxisPulses(int card, int axis, long pulses) {
    if (pulses == 0)
        return 1;
    if (axis < 1 || axis > kAxisCount)
        return 0;
    const MachineParameters& p = m_Para;
    // Some machine setups drive two axes through one profile. The test compares profile numbers,
    // not axis numbers, so any axis that shares the profile of axis 8 (or 6) is sent to the
    // profile of axis 4. Speed, acceleration and scale below still come from the axis that was
    // asked for.
    short profile = m_nAxisProfile[axis];
    if (p.m_bUsePrinterFun && profile == m_nAxisProfile[8])
        profile = m_nAxisProfile[4];
    else if (p.m_bisS3_T && p.m_bisS3 && p.m_iMachineType == 4 && profile == m_nAxisProfile[6])
        profile = m_nAxisProfile[4];
    else if (p.m_bIsGearMachine && profile == m_nAxisProfile[8])
        profile = m_nAxisProfile[4];
    if (profile <= 0)
        return 0;
    const short c = static_cast<short>(card);
    const int ci = CardIndex(card);

    CardPrfTrap(c, profile);
    double position = 0.0;
    CardGetPrfPos(c, profile, &position, 1);
    // Cleared before the move is set up, so a stop left over from an earlier move does not end
    // this one, while a request that arrives from here on is seen by the loop below.
    m_bStopMotion[ci] = 0;
    // The card takes an absolute target: from profile position 12000, a move of -500 pulses sets
    // 11500.
    CardSetPos(c, profile,
               static_cast<long>(static_cast<std::int32_t>(position + static_cast<double>(pulses))));
    const double pulsesPerMm = p.m_dPulseStep[axis - 1];
    CardSetVel(
        c, profile,
        card_units::SpeedToPulsesPerMs(m_dPendingSpeedScale * p.m_dMachiningSpeed[axis - 1], pulsesPerMm));
    GtsTrapParameters trap;
    // The parameters are read first and then changed in part, so a field not assigned here goes
    // back to the card with the value it had.
    CardGetTrapPrm(c, profile, &trap);
    trap.acceleration = card_units::AccelerationToPulsesPerMs2(p.m_dManualAcc[axis - 1], pulsesPerMm);
    trap.deceleration = card_units::AccelerationToPulsesPerMs2(p.m_dManualDec[axis - 1], pulsesPerMm);
    trap.startVelocity = 0.0;
    trap.smoothTime = kSmoothTime;
    CardSetTrapPrm(c, profile, &trap);
    CardUpdateWithRetry(c, ProfileMask(profile));

    for (;;) {
        // The poll keeps messages handled during the wait. When it fails, the card is stopped
        // before the position is read back, so the stored position is the one where the axis came
        // to rest.
        if (!PollRunMessagesOf(*this, card)) {
            StopCard(card);
            ReadAxisProfilePos(axis);
            return 0;
        }
        if (m_bStopMotion[ci]) {
            StopCard(card);
            break;
        }
        m_wInputs[ci] = ReadInputWord(card);
        if (!IsAxisMoving(c, profile))
            break;
        UpdatePositions();
        Sleep(0);
    }
    ReadAxisProfilePos(axis);
    UpdatePositions();
    return 1;
}

// Starts the move at the axis's machining speed and returns without waiting for its end.
int CNewMotionCard::StartAxisPulses(int card, int axis, long pulses) {
    if (axis < 1 || axis > kAxisCount)
        return 0;
    return StartAxisPulsesAtSpeed(
        card, axis, pulses,
        card_units::SpeedToPulsesPerMs(m_Para.m_dMachiningSpeed[axis - 1], m_Para.m_dPulseStep[axis - 1]));
}

// The velocity is in pulses per ms, as StartAxisPulses converts it. Neither the trapezoidal mode
// nor the accelerations are set here, so the profile must already be prepared.
int CNewMotionCard::StartAxisPulsesAtSpeed(int card, int axis, long pulses, double velocity) {
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return 0;
    const short c = static_cast<short>(card);
    const short profile = m_nAxisProfile[axis];
    long target = 0;
    // The new target builds on the last commanded target, not on where the axis is now. Two calls
    // of 200 pulses from target 1000 therefore end at 1400 even if the second comes while the
    // first still runs.
    CardGetPos(c, profile, &target);
    CardSetPos(c, profile, target + pulses);
    CardSetVel(c, profile, velocity);
    return CardUpdateWithRetry(c, ProfileMask(profile));
}

// --- Stops -----------------------------------------------------------------------------------------

void CNewMotionCard::StopCard(int card) {
    // Stops everything on the card and blocks until profiles 1 and 2 rest and coordinate system 1
    // no longer runs. The other profiles get their stop command but are not waited for.
    const short c = static_cast<short>(card);
    const int ci = CardIndex(card);
    CardStop(c, 1023, 0);
    // Profiles still moving after the common stop are stopped once more, one by one.
    for (short profile = 1; profile <= 8; ++profile)
        if (IsAxisMoving(c, profile))
            CardStop(c, ProfileMask(profile), 0);
    while (IsAxisMoving(c, 1) || IsAxisMoving(c, 2)) {
        m_wInputs[ci] = ReadInputWord(card);
        Sleep(0);
    }
    CardStop(c, 256, 256);
    Sleep(10);
    CardStop(c, 256, 256);
    for (;;) {
        // Starts at 0, so a status read that writes nothing ends the wait instead of prolonging
        // it.
        short run = 0;
        long segment = 0;
        CardCrdStatus(c, 1, &run, &segment, 0);
        if (run != 1)
            break;
    }
}

void CNewMotionCard::StopAxis(int card, int profile) {
    // Takes a profile number, not an axis number, and ignores one out of range. It does not wait
    // for the axis to rest.
    if (profile >= 1 && profile <= kGtsProfileCount)
        CardStop(static_cast<short>(card), ProfileMask(static_cast<short>(profile)), 0);
}

// Returns 1 when bit 0 is clear in the status of every profile checked. Card 1 has 8 profiles
// checked, or 7 on machine type 3. Another card has 7 checked on type 3 and none otherwise, so
// there the answer is 1 without asking the card.
int CNewMotionCard::AxesStatusClear(int card) {
    const int type = m_Para.m_iMachineType;
    short last = 0;
    if (card == 1)
        last = type == 3 ? 7 : 8;
    else if (type == 3)
        last = 7;
    for (short profile = 1; profile <= last; ++profile) {
        long status = 0;
        CardGetSts(static_cast<short>(card), profile, &status, 1);
        if (status & 1L)
            return 0;
    }
    return 1;
}

// --- Target clamps ---------------------------------------------------------------------------------

namespace {

// The target brought inside the axis's travel; above its maximum it is the maximum even where
// the minimum is the larger.
double ClampToTravel(const MachineParameters& p, int axis, double& target) {
    // The axis index counts from 0 here, while the move methods count from 1. The caller's
    // variable is changed as well as returned.
    if (target > p.m_dAxisMaxTravel[axis])
        target = p.m_dAxisMaxTravel[axis];
    else if (target < p.m_dAxisMinTrave[axis])
        target = p.m_dAxisMinTrave[axis];
    return target;
}

}  // namespace

double CNewMotionCard::ClampXTarget(double& x) {
    return ClampToTravel(m_Para, 0, x);
}

double CNewMotionCard::ClampYTarget(double& y) {
    return ClampToTravel(m_Para, 1, y);
}

// Gives the lift limit for a head and says whether the height map applies to it. A head out of
// range is treated as head 0. The printer head and tool 13 with the tape function have limits of
// their own and take no height compensation.
CNewMotionCard::LiftLimit CNewMotionCard::LiftLimitOf(int head, int toolDown) const {
    const MachineParameters& p = m_Para;
    if (head < 0 || head >= kCutterCount)
        head = 0;
    if (head == 2 && p.m_bUsePrinterFun)
        return {p.m_dPrinterHeight, p.m_dPrinterHeight, false};
    if (p.m_iCurrentTool[head] == 13 && p.m_bTapeFun) {
        const double top = p.m_MaximalCutterDepthX[head] + p.m_CutterDepthAdd[head];
        return {top + 2.0, top, false};
    }
    const bool newCutter = p.m_bK52080 || p.m_bNewCutter;
    // The addition and the base depth are chosen separately. With the tool down, head 2 of a type
    // 4 S3 machine takes both from the S3T_3 values, while head 1 of a type 3 machine without the
    // new cutter changes only the addition and keeps its normal base depth.
    double add = p.m_CutterDepthAdd[head];
    if (p.m_iMachineType == 3 && toolDown && (head == 0 || head == 1))
        add = p.m_CutterDepthAdd_X[head];
    else if (p.m_iMachineType == 4 && p.m_bisS3 && toolDown && head == 2)
        add = p.m_CutterDepthAdd_S3T_3;
    else if (newCutter && toolDown && head == 1)
        add = p.m_CutterDepthAdd_S3T_3;
    double limit = p.m_MaximalCutterDepthX[head] + add;
    if (toolDown && ((head == 2 && p.m_iMachineType == 4 && p.m_bisS3) || (head == 1 && newCutter)))
        limit = p.m_MaximalCutterDepth_S3T_3 + add;
    return {limit + 2.0, limit, true};
}

double CNewMotionCard::HeightCompensation(const CPoint3D& point) const {
    // Map 0 decides for both maps: without it, or with its start flag off, the compensation is 0
    // even if map 1 exists.
    if (g_pHeightMap[0] == nullptr || !g_pHeightMap[0]->m_Para.m_bStartHeightMap)
        return 0.0;
    const CHeightMap* map = g_pHeightMap[0]->m_Para.m_bStartTemporaryHeightMap && g_pHeightMap[1]
                                ? g_pHeightMap[1]
                                : g_pHeightMap[0];
    return map->InterpolateZ(point.m_dX, point.m_dY);
}

// Changes z in place. Because the compensation is added to the caller's value, calling this twice
// on the same variable would add it twice.
double CNewMotionCard::ClampLiftTarget(int head, double& z, const CPoint3D& point, int toolDown) {
    const LiftLimit limit = LiftLimitOf(head, toolDown);
    // Added before the limits are tested, so they hold for the depth really sent. With z at 5 and
    // a compensation of -6, the sum of -1 is raised to 0 below.
    if (limit.compensated)
        z += HeightCompensation(point);
    if (z > limit.deepest)
        z = limit.clampTo;
    if (limit.compensated && z < 0.0)
        z = 0.0;
    return z;
}

// --- Move to a point -------------------------------------------------------------------------------

int CNewMotionCard::MoveToPoint(int card, int headKind, int moveFlags, const CPoint3D& target, int moveKind) {
    const MachineParameters& p = m_Para;
    m_bStopMotion[0] = 0;
    SetupLookAhead(card, headKind);
    if (!SendMoveSegments(card, headKind, moveFlags, target, 0, moveKind, nullptr, 0, nullptr))
        return 0;
    // A stop requested while the segments were being sent must keep the buffer from starting; the
    // second test catches one that came during the motion.
    if (!m_bStopMotion[0])
        StartCrdAndWait(card);
    if (m_bStopMotion[0])
        return 0;
    if (headKind == 3 && moveKind == 2) {
        // Extra settling time for head kind 3 with move kind 2. With a camera wait of 300 it is
        // 1100 on a plain type 4 machine, 500 on other types or with the small machine's new
        // camera, and 300 with m_bM83050.
        int wait = p.m_dCameraWaitTime + 800;
        if (p.m_iMachineType != 4 || p.m_bisSmallMachineNewCamera)
            wait = p.m_dCameraWaitTime + 200;
        else if (p.m_bM83050)
            wait = p.m_dCameraWaitTime;
        // A negative setting can bring the sum to zero or below; converted to unsigned it would
        // become an enormous sleep.
        if (wait > 0)
            Sleep(static_cast<std::uint32_t>(wait));
    }
    return 1;
}

// Unlike MoveToPoint it leaves the stop flag as it is, adds no camera wait and returns 1 whatever
// the outcome, so the result says nothing about arrival.
int CNewMotionCard::MoveToPointPlain(int card, int headKind, int moveFlags, const CPoint3D& target,
                                     int moveKind) {
    SetupLookAhead(card, headKind);
    SendMoveSegments(card, headKind, moveFlags, target, 0, moveKind, nullptr, 0, nullptr);
    StartCrdAndWait(card);
    return 1;
}

int CNewMotionCard::MoveToCommandPoint(int headKind, int moveFlags) {
    // A copy, so a new pending target set while this move runs does not change where it goes.
    const CPoint3D target = m_ptPendingTarget;
    return MoveToPoint(1, headKind, moveFlags, target, 2);
}

int CNewMotionCard::MoveToCommandPointPlain(int headKind, int moveFlags) {
    const CPoint3D target = m_ptPendingTarget;
    return MoveToPointPlain(1, headKind, moveFlags, target, 2);
}

int CNewMotionCard::MoveToCommandPointCard2(int headKind, int moveFlags) {
    const CPoint3D target = m_ptPendingTarget;
    return MoveToPoint(2, headKind, moveFlags, target, 2);
}

// --- Per-axis shorthands ---------------------------------------------------------------------------

int CNewMotionCard::MoveHead1LiftBy(double d) {
    const int axis = m_Para.m_bIsGearMachine ? 3 : 5;
    return MoveAxisBy(GetAxisCardNo(axis), axis, d);
}

int CNewMotionCard::MoveHead2LiftBy(double d) {
    const int axis = m_Para.m_bIsGearMachine && m_Para.m_iPort4Cutter3 > 0 ? 3 : 7;
    return MoveAxisBy(GetAxisCardNo(axis), axis, d);
}

int CNewMotionCard::MoveHead1RotaryBy(double d) {
    const MachineParameters& p = m_Para;
    const bool secondHead = p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T && !p.m_bM83050;
    if (p.m_bUsePrinterFun)
        SwitchToPrinter(false);
    else if (secondHead)
        SwitchToSecondHead(true);
    const int axis = p.m_bNewCard4Router ? 4 : 6;
    // The result is held until the head is switched back, so the switch also happens after a
    // failed move.
    const int result = MoveAxisBy(GetAxisCardNo(axis), axis, d);
    if (secondHead)
        SwitchToSecondHead(false);
    return result;
}

int CNewMotionCard::MoveAxis8By(double d) {
    const MachineParameters& p = m_Para;
    // The same choice serves both directions, so what is switched on before the move is switched
    // off after it, as long as the parameters stay unchanged in between.
    auto toggle = [&](bool on) {
        if (p.m_bUsePrinterFun)
            SwitchToPrinter(on);
        else if (p.m_bTapeFun && p.m_iMachineType == 4)
            SwitchToTapeHead(on);
        else if (p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0)
            SwitchGearMachineCutter(on);
    };
    toggle(true);
    const int result = MoveAxisBy(GetAxisCardNo(8), 8, d);
    toggle(false);
    return result;
}

bool CNewMotionCard::JogHead1Lift() {
    return JogAxis(m_Para.m_bIsGearMachine ? 3 : 5);
}

bool CNewMotionCard::JogHead2Lift() {
    return JogAxis(m_Para.m_bIsGearMachine && m_Para.m_iPort4Cutter3 > 0 ? 3 : 7);
}

bool CNewMotionCard::JogHead1Rotary() {
    if (m_Para.m_bUsePrinterFun)
        SwitchToPrinter(false);
    return JogAxis(m_Para.m_bNewCard4Router ? 4 : 6);
}

// --- Head raise ------------------------------------------------------------------------------------

int CNewMotionCard::HeadLiftAxis(int head) const {
    const MachineParameters& p = m_Para;
    int axis = 0;
    if (p.m_bIsGearMachine)
        axis = head >= 0 && head <= 2 ? 3 : 0;
    else if (head == 0)
        axis = 3;
    else if (head == 1)
        axis = p.m_iMachineType == 4 ? 3 : 5;
    else if (head == 2)
        axis = p.m_iMachineType == 4 ? 3 : 7;
    return axis > 0 && m_nAxisProfile[axis] > 0 ? axis : 0;
}

// --- Continuous jog --------------------------------------------------------------------------------

bool CNewMotionCard::JogAxis(int axis) {
    const MachineParameters& p = m_Para;
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return false;
    const short profile = m_nAxisProfile[axis];
    const int card = GetAxisCardNo(axis);
    const short c = static_cast<short>(card);
    const int ci = CardIndex(card);
    // Reports true although nothing moves. StopJog leaves early on the same condition.
    if (p.m_iMachineType == 4 && !p.m_bSmallMachine_roller_material && !m_bPaperStackReady)
        return true;
    // A jog would clear the run's stop flag and switch an axis of the running job to its own
    // profile. A paused job leaves the axes to the operator.
    constexpr int kTextJogDuringJob = 2801;
    if (IsJobRunningUnpaused()) {
        ShowAndLogRunError(kTextJogDuringJob);
        return false;
    }
    // Only a machine with a printer has a printer head to raise.
    if (p.m_bUsePrinterFun && !PrinterHeadDown(false))
        return false;
    if (AxesStatusClear(card) != 1 || !PollRunMessagesOf(*this, card) || m_bCollisionLatched ||
        m_bEmergencyLatched || m_bServoAlarmLatched)
        return false;

    // Cleared only after all refusals, so a refused jog leaves a pending stop request in place.
    m_bStopMotion[ci] = 0;
    SetAxisSoftLimits(card, axis, 1);

    const long distance = static_cast<long>(m_dPendingDistance * m_dAxisPulsePerMm[axis - 1]);
    CardPrfTrap(c, profile);
    long status = 0;
    CardGetSts(c, profile, &status, 1);
    CardClrSts(c, profile, 1);
    CardGetSts(c, profile, &status, 1);
    double position = 0.0;
    CardGetPrfPos(c, profile, &position, 1);
    // A target beyond the travel is pulled one pulse inside it. With a direction flag of 1, 100
    // pulses per mm and a maximum of 500 mm, the upper end is 50000, so 49000 + 5000 becomes
    // 49999.
    long target = static_cast<long>(position) + distance;
    const long upper =
        static_cast<long>(p.m_iDirFlag[axis - 1] * p.m_dPulseStep[axis - 1] * p.m_dAxisMaxTravel[axis - 1]);
    const long lower =
        static_cast<long>(p.m_iDirFlag[axis - 1] * p.m_dPulseStep[axis - 1] * p.m_dAxisMinTrave[axis - 1]);
    if (target > upper)
        target = upper - 1;
    if (target < lower)
        target = lower + 1;
    CardSetPos(c, profile, target);

    auto baseSpeed = [&](int a) {
        double speed = p.m_dMachiningSpeed[a - 1];
        // Axes 1 and 2 are capped at 20 before the scale is applied: a machining speed of 60 with
        // a scale of 0.5 gives 10, not 30.
        if (a == 1 || a == 2)
            speed = std::clamp(speed, 0.0, 20.0);
        return card_units::SpeedToPulsesPerMs(m_dPendingSpeedScale * speed, p.m_dPulseStep[a - 1]);
    };
    const bool fine = g_bFineJog != 0;
    const double normal = fine ? 0.1 : 1.0;
    const double fast = fine ? 0.2 : 2.0;
    const double slow = fine ? 0.02 : 0.2;
    const double v = baseSpeed(axis);
    auto setJogSpeed = [&](short prf) {
        CardSetVel(c, prf, v * normal);
        if (m_bShiftDown)
            CardSetVel(c, prf, v * fast);
        // Written last, so Ctrl wins when both keys are held.
        if (m_bCtrlDown)
            CardSetVel(c, prf, v * slow);
    };
    auto inSlowZone = [&](int a) {
        const double here = a == 1 ? g_ptMachinePos.m_dX : g_ptMachinePos.m_dY;
        // Slow only when heading for the near end. With a minimum of 0, an axis at 30 is slowed
        // for a negative distance but may leave at full jog speed for a positive one.
        return (here < p.m_dAxisMinTrave[a - 1] + kSlowZoneMm && m_dPendingDistance < 0.0) ||
               (here > p.m_dAxisMaxTravel[a - 1] - kSlowZoneMm && m_dPendingDistance > 0.0);
    };

    setJogSpeed(profile);
    GtsTrapParameters trap;
    CardGetTrapPrm(c, profile, &trap);
    trap.acceleration =
        card_units::AccelerationToPulsesPerMs2(p.m_dManualAcc[axis - 1], p.m_dPulseStep[axis - 1]);
    trap.deceleration =
        card_units::AccelerationToPulsesPerMs2(p.m_dManualDec[axis - 1], p.m_dPulseStep[axis - 1]);
    trap.smoothTime = kSmoothTime;
    // The slow zone test reads the published position, which must be fresh before the first speed
    // is chosen.
    UpdatePositions();
    if ((axis == 1 || axis == 2) && inSlowZone(axis)) {
        CardSetVel(c, profile, v / 10.0);
        CardUpdate(c, ProfileMask(profile));
    }
    CardSetTrapPrm(c, profile, &trap);
    CardUpdateWithRetry(c, ProfileMask(profile));

    while (!m_bStopMotion[ci]) {
        if (!PollRunMessagesOf(*this, card))
            return false;
        UpdatePositions();
        // The speed is chosen anew on each pass, so pressing Shift or Ctrl, or entering the slow
        // zone, takes effect during the jog. Other axes keep the speed they started with.
        if (axis == 1 || axis == 2) {
            if (inSlowZone(axis))
                CardSetVel(c, profile, v / 10.0);
            else
                setJogSpeed(profile);
            CardUpdate(c, ProfileMask(profile));
        }
    }
    UpdatePositions();
    return true;
}

int CNewMotionCard::StopJog(int axis) {
    const MachineParameters& p = m_Para;
    if (p.m_iMachineType == 4 && !m_bPaperStackReady && !p.m_bSmallMachine_roller_material)
        return 1;
    if (axis < 1 || axis > kAxisCount)
        return 1;
    // The jog was refused while the job runs: the key's release must not stop the job.
    if (IsJobRunningUnpaused())
        return 1;
    const short profile = m_nAxisProfile[axis];
    const int card = GetAxisCardNo(axis);
    const short c = static_cast<short>(card);
    const int ci = CardIndex(card);
    Sleep(10);
    const double d = p.m_dManualDec[axis - 1];
    CardSetStopDec(c, profile, d, d);
    if (!(g_bCardRunning[ci] && g_bCardPaused[ci])) {
        // The flag goes up before the axis is stopped, so the loop in JogAxis ends and sends no
        // further speeds.
        m_bStopMotion[ci] = 1;
        CardClrSts(c, profile, 1);
        StopAxis(card, profile);
        for (;;) {
            UpdatePositions();
            short run = 0;
            long segment = 0;
            CardCrdStatus(c, 1, &run, &segment, 0);
            if (run != 1)
                break;
        }
        UpdatePositions();
        // Undoes the soft limit setting JogAxis made, once the motion has ended.
        SetAxisSoftLimits(card, axis, 0);
    }
    return 1;
}
