// The look-ahead stream of coordinate system 1: buffer room and the deferred start, two-axis
// heads, the knife angle wrap, the look-ahead set-up, the line and arc senders, the start and the
// end-of-run waits.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/ArcSweep.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/CardUnits.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextStartFailed = 637;
constexpr int kTextSendRefused = 647;
// Free room that StartCrdOnce takes to mean that no segment has reached the card's buffer yet.
constexpr long kEmptyBuffer = 4096;
constexpr long kRoomToSend = 200;
// StartWhenFilled starts the system once free room drops below this. Against 4096 for an empty
// buffer, that is when at least 297 places are taken.
constexpr long kRoomBeforeStart = 3800;
constexpr long kRoomForSecondPush = 500;
// SendMoveSegments skips a move shorter than this, and SendArcSegment needs no joining line below
// it.
constexpr double kSamePointMm = 0.01;
constexpr double kLeastCuttingSpeed = 0.001;

short Card(int card) {
    return static_cast<short>(card);
}

void ShowSendRefused() {
    ruviri::ShowStatusLine(GetLangText(kTextSendRefused).GetString());
}

// If the status call leaves run untouched, the answer is "not running", the same as for a system
// that has ended. A paused system can also read as not running, so the waits below check the pause
// flag as well.
bool IsRunning(int card, short crd = 1) {
    short run = 0;
    long segment = 0;
    CardCrdStatus(Card(card), crd, &run, &segment, 0);
    return run == 1;
}

constexpr int kTextArcOffThePath = 2802;
constexpr int kTextArcPastTheTravel = 2803;
constexpr int kTextStoppedByMachine = 2804;
// An arc whose start lies this far from where the path stands is joined by a short line; farther
// off it is refused, mm. Closer than the senders' least move the card's pulse decides alone.
constexpr double kArcJoinToleranceMm = 0.5;
constexpr double kPi = 3.14159265358979323846;

// Stops the run with a message shown and logged: the arc cannot be cut where it was drawn.
void RefuseArc(int text, const std::string& detail) {
    // The stop request raised here also keeps EndStoppedByMachine from reporting a second reason
    // for the same stop.
    const CString words = GetLangText(text);
    AfxMessageBox(CString(words) + CString(detail.c_str()), MB_SYSTEMMODAL);
    WriteLog(CString("error - ") + words + CString(detail.c_str()));
    g_bStopRequest = 1;
}

// The box the arc sweeps from a to b about the centre (counter-clockwise when ccw): its ends and
// every axis extreme of its circle that the sweep passes.
struct ArcBox {
    double minX, maxX, minY, maxY;
};
// Example: centre (0, 0), from (10, 0) to (0, 10) counter-clockwise. The extremes at 0 and 90
// degrees lie on the sweep, those at 180 and 270 do not, so the box is 0 to 10 on both axes.
ArcBox ArcExtents(double ax, double ay, double bx, double by, double cx, double cy, bool ccw, bool full) {
    ArcBox box{std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
    const double r = std::hypot(ax - cx, ay - cy);
    const double turn = 2.0 * kPi;
    const double a0 = std::atan2(ay - cy, ax - cx);
    // The two ends of a full circle coincide, so their angles cannot tell a whole turn from none;
    // the flag decides.
    const double sweep = full ? turn : card_arcs::SweepBetween(a0, std::atan2(by - cy, bx - cx), !ccw);
    for (int k = 0; k < 4; ++k) {
        const double extreme = k * kPi / 2.0;
        double along = ccw ? extreme - a0 : a0 - extreme;
        // fmod keeps the sign of its first operand, so one turn is added and the remainder taken
        // again. An extreme 90 degrees behind the start thus becomes 270 degrees ahead of it.
        along = std::fmod(std::fmod(along, turn) + turn, turn);
        if (along > sweep)
            continue;
        const double x = cx + r * std::cos(extreme);
        const double y = cy + r * std::sin(extreme);
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
    }
    return box;
}

constexpr long kMachineStopBits =
    kGtsStatusServoAlarm | kGtsStatusEmergency | kGtsStatusPositiveLimit | kGtsStatusNegativeLimit;

}  // namespace

// A system that no longer runs ended either at the end of its segments or because the card stopped
// it: a limit switch, a servo alarm or the emergency stop. The latter ends the job as a stop does,
// so that what was not cut is neither reported finished nor marked cut.
bool CNewMotionCard::EndStoppedByMachine(int card) {
    // A stop that is already requested has its own reason, so it is not reported again as a
    // machine stop.
    if (g_bStopRequest)
        return false;
    // In a two-axis system the lift takes no part. Zero makes the loop skip it, so that a lift
    // alarm there does not end the job.
    const int lift = m_iCrdDimension == 3 ? m_iLiftAxisOfCrd : 0;
    bool stopped = false;
    for (const int axis : {1, 2, lift}) {
        if (axis <= 0 || axis > kAxisCount || m_nAxisProfile[axis] <= 0 || stopped)
            continue;
        const short profile = m_nAxisProfile[axis];
        long status = 0;
        CardGetSts(Card(card), profile, &status, 1);
        // The status word is tested together with the separate switch and alarm queries, and one
        // hit is enough. The last query takes the axis number, while the limit queries take the
        // profile number.
        stopped = (status & kMachineStopBits) != 0 || IsLimitSwitch(card, profile, false) ||
                  IsLimitSwitch(card, profile, true) || IsAxisAlarmByProfile(card, axis);
    }
    if (!stopped)
        return false;
    // Both flags are needed: the request marks the job as stopped, and the cleared running flag
    // makes WaitForRoom and SendWithRetry give up instead of feeding a halted system.
    g_bStopRequest = 1;
    g_bCardRunning[CardIndex(card)] = 0;
    const CString words = GetLangText(kTextStoppedByMachine);
    ruviri::ShowStatusLine(words.GetString());
    WriteLog(CString("error - ") + words);
    return true;
}

namespace {}  // namespace

// Axis numbers count from 1 and the sign table from 0. An axis out of range or a stored zero gives
// 1, so the result can be used as a factor without wiping out a position.
int CNewMotionCard::AxisSign(int axis) const {
    if (axis < 1 || axis > kAxisCount)
        return 1;
    return m_iAxisDirSign[axis - 1] < 0 ? -1 : 1;
}

// Used to convert speeds and accelerations. The fallback of 1 keeps an unset scale from turning
// them into zero.
double CNewMotionCard::PulsesPerMmX() const {
    return m_dAxisPulsePerMm[0] > 0.0 ? m_dAxisPulsePerMm[0] : 1.0;
}

// A head out of range, or a tool that is negative or too large, falls back to tool 0, so the
// result can index the per-tool tables without a further check.
int CNewMotionCard::ToolIndex(int head) const {
    if (head < 0 || head >= kCutterCount)
        return 0;
    const int tool = m_Para.m_iCurrentTool[head];
    return tool >= 0 && tool < kToolCount ? tool : 0;
}

// --- Buffer room and the deferred start ------------------------------------------------------------

int CNewMotionCard::GetCrdSpace(int card, short crd) {
    // A failed query reads as no room. StartWhenFilled then takes the buffer as filled and tries
    // to start the system.
    long space = 0;
    if (CardCrdSpace(Card(card), crd, &space, 0) != 0)
        return 0;
    return static_cast<int>(space);
}

// Returns 0 when the system is started or was already, and 1 when the start fails. This is the
// reverse of the senders, where 1 means success. The started flag makes repeated calls harmless to
// a running system.
int CNewMotionCard::StartCrdOnce(int card, short crd) {
    const int c = CardIndex(card);
    if (m_bCrdStarted[c])
        return 0;
    const long room = GetCrdSpace(card, crd);
    // The call without data pushes on what the look-ahead still holds. With the early start on,
    // more than 200 free places are enough; with it off, the push is made just when nothing has
    // reached the buffer, so that the start finds something to run.
    if ((g_bEarlyCrdStart && room > kRoomToSend) || (!g_bEarlyCrdStart && room == kEmptyBuffer))
        CardCrdDataEx(Card(card), crd, nullptr, 0);
    GetCrdSpace(card, crd);
    // The start call takes a bit mask, not a number: system 1 is bit value 1, system 2 is 2.
    if (CardCrdStart(Card(card), static_cast<short>(1 << (crd - 1)), 0) == 0) {
        m_bCrdStarted[c] = 1;
        SetStatusLamps(1);
        return 0;
    }
    ShowAndLogRunError(kTextStartFailed);
    return 1;
}

bool CNewMotionCard::IsTwoAxisHead(int head) const {
    if (head == 3 || head == 4)
        return true;
    // The range check must stay ahead of the tool lookup, which indexes by head. Unknown heads
    // count as two-axis, so no lift is driven for them.
    if (head < 0 || head >= kCutterCount)
        return true;
    const MachineParameters& p = m_Para;
    const int tool = p.m_iCurrentTool[head];
    if (tool == -1)
        return true;
    if (tool == 10 && !p.m_bK52080 && !p.m_bNewCutter)
        return true;
    if (tool == 11 && p.m_iPenPort > 0 && !p.m_bisS3 && !p.m_bK52080 && !p.m_bNewCutter)
        return true;
    return false;
}

int CNewMotionCard::WrapKnifeAngle() {
    // Returns 1 also when there is no knife axis, so a caller cannot tell from the result whether
    // anything was done.
    const short profile = m_nAxisProfile[4];
    if (profile <= 0)
        return 1;
    // The axis must stand still first: an angle read during motion would be out of date by the
    // time it is written back.
    if (IsAxisMoving(1, profile)) {
        CardStop(1, 1L << (profile - 1), 0);
        while (IsAxisMoving(1, profile))
            Sleep(5);
        Sleep(100);
    }
    const double pulsesPerDegree = m_Para.m_dPulseStep[3];
    const double angle = GetAxisPos(4);
    // For an angle of zero or more this takes off whole turns down to -180 up to 180. At 350
    // degrees, trunc(0.97 + 0.5) is 1, and 350 - 360 gives -10.
    const double turns = std::trunc(angle / 360.0 + 0.5);
    const double wrapped = angle - 360.0 * turns;
    // Rounded to the nearest pulse: truncating (wrapped x pulses + 0.5) would put every negative
    // angle one pulse short (-180 degrees would become -179.999).
    const long pulses = std::lround(wrapped * pulsesPerDegree);
    // This renames the position and turns nothing. The axis is synchronised afterwards so that it
    // agrees with the new profile position.
    CardSetPrfPos(1, profile, pulses);
    CardSynchAxisPos(1, 1L << (profile - 1));
    return 1;
}

// --- Look-ahead set-up ------------------------------------------------------------------------------

void CNewMotionCard::SetupLookAhead(int card, int headKind, short crdNumber) {
    // Must run before a stream is sent: it settles the dimension and lift axis that the senders
    // rely on, and clears the started flag and the segment number.
    const MachineParameters& p = m_Para;
    const short c = Card(card);
    const int lastAxis = p.m_iport4paperUp ? 4 : 8;
    for (short axis = 1; axis <= lastAxis; ++axis) {
        CardClrSts(c, axis, 1);
        // The limits are opened to the whole 32-bit range, so travel is guarded by the clamps in
        // SendMoveSegments and by ArcInsideTravel instead.
        CardSetSoftLimit(c, axis, 2147483647L, -2147483647L - 1);
    }

    int lift = 3;
    // Heads 1 and 2 have lifts of their own, axes 5 and 7, unless the machine's flags make them
    // share axis 3. The other heads use axis 3.
    if (headKind == 1 || headKind == 2) {
        const bool sharedLift =
            p.m_bNoPaperFeed || (p.m_iMachineType == 4 && p.m_bisS3) || p.m_bisS3 || p.m_bisS3_T;
        lift = sharedLift ? 3 : (headKind == 1 ? 5 : 7);
    }
    int dimension = IsTwoAxisHead(headKind) ? 2 : 3;
    // Machine type 4 overrides the choice made from the tool, so this has to come after it.
    if (p.m_iMachineType == 4)
        dimension = (headKind >= 0 && headKind <= 2 && p.m_bisS3) ? 3 : 2;
    // A lift axis that this machine does not have cannot be an axis of the system.
    if (m_nAxisProfile[lift] <= 0)
        dimension = 2;

    GtsCrdParameters crd;
    crd.dimension = static_cast<short>(dimension);
    // The table is indexed by profile and holds the axis of the system: 1 for X, 2 for Y, 3 for
    // the lift. If Y ran on profile 4, entry 3 would hold 2.
    if (m_nAxisProfile[1] > 0)
        crd.profile[m_nAxisProfile[1] - 1] = 1;
    if (m_nAxisProfile[2] > 0)
        crd.profile[m_nAxisProfile[2] - 1] = 2;
    if (dimension == 3)
        crd.profile[m_nAxisProfile[lift] - 1] = 3;
    crd.maxVelocity = 5000.0;
    crd.maxAcceleration = 100.0;
    crd.evenTime = 10;
    crd.setOrigin = 1;
    CardSetCrdPrm(c, crdNumber, &crd);

    GtsLookAheadParameters lookAhead;
    lookAhead.segmentCount = 200;
    lookAhead.turnTime = p.m_dTurnTime;
    lookAhead.acceleration = card_units::AccelerationToPulsesPerMs2(p.m_dPublicAcc, PulsesPerMmX());
    for (double& scale : lookAhead.axisScale)
        scale = m_dAxisPulsePerMm[0];
    lookAhead.axisRelation[0] = 1;
    lookAhead.axisRelation[1] = 2;
    lookAhead.axisRelation[2] = 3;
    GtsAxisLimitMode limitMode;
    limitMode.value[3] = 3;
    CardSetupLookAheadCrd(c, crdNumber, 0);
    CardSetAxisLimitModeLa(c, crdNumber, &limitMode);
    CardInitLookAheadEx(c, crdNumber, &lookAhead, 0, 0, nullptr);

    m_iCrdDimension = dimension;
    m_iLiftAxisOfCrd = lift;
    m_lSegmentCounter[CardIndex(card)] = 0;
    m_bCrdStarted[CardIndex(card)] = 0;
    // The old end point belongs to the previous stream. Positions are refreshed before the new one
    // is read, so that the first move's length and slope are measured from where the machine
    // stands.
    m_pLastPoint.reset();
    m_iLookAheadHeadKind = headKind;
    UpdatePositions();
    m_pLastPoint = std::make_unique<CPoint3D>(ReadMachinePosition());
}

// --- Sending ---------------------------------------------------------------------------------------

void CNewMotionCard::SetSegmentNumber(int card, long number, short crd) {
    long& current = m_lSegmentCounter[CardIndex(card)];
    // The number stays in force on the card until changed, so it is sent just when it differs.
    // After set-up the counter is 0, and segments numbered 0 send nothing.
    if (number != current) {
        CardSetUserSegNumEx(Card(card), crd, number, 0);
        current = number;
    }
}

// Returns 1 once more than 200 places are free, 0 when the run has ended meanwhile. The wait
// relies on a running system to drain the buffer; StartWhenFilled has normally started it long
// before room gets this low.
int CNewMotionCard::WaitForRoom(int card, short crd) {
    const int c = CardIndex(card);
    for (;;) {
        long space = 0;
        CardCrdSpace(Card(card), crd, &space, 0);
        if (space > kRoomToSend)
            return 1;
        if (!g_bCardRunning[c] || !PollRunMessagesOf(*this, card))
            return 0;
        if (m_bCrdStarted[c])
            UpdatePositions();
    }
}

int CNewMotionCard::StartWhenFilled(int card, short crd) {
    if (!m_bCrdStarted[CardIndex(card)] && GetCrdSpace(card, crd) < kRoomBeforeStart &&
        StartCrdOnce(card, crd) != 0)
        return 0;
    return 1;
}

// Result 0 means accepted, 1 means try again, and anything else is shown as refused. The sender is
// called afresh on each round, so it must pass the same values each time.
int CNewMotionCard::SendWithRetry(int card, const std::function<short()>& send, short crd) {
    const int c = CardIndex(card);
    for (;;) {
        const short result = send();
        if (result == 0)
            return 1;
        if (result != 1) {
            ShowSendRefused();
            return 0;
        }
        if (!g_bCardRunning[c])
            return 0;
        // A system that has not started takes nothing out of its buffer, so retrying without this
        // start could go on for ever.
        if (!m_bCrdStarted[c] && StartCrdOnce(card, crd) != 0)
            return 0;
        if (!PollRunMessagesOf(*this, card))
            return 0;
        if (m_bCrdStarted[c])
            UpdatePositions();
    }
}

// Works in millimetres up to the pulse conversion: offset, skip of tiny moves, clamping, then
// speed and sending. Returns 1 for a segment sent or not needed, 0 when the stream cannot go on.
int CNewMotionCard::SendMoveSegments(int card, int headKind, int moveFlags, const CPoint3D& target,
                                     long segmentNumber, int moveKind, void* /*stopContext*/, int toolDown,
                                     const SegmentSpeed* speed, short crd) {
    const MachineParameters& p = m_Para;
    CPoint3D point = target;
    const bool twinSecondHead = headKind == 1 && (p.m_bisS3 || p.m_bisS3_T);
    if (!twinSecondHead && m_iLiftAxisOfCrd != 13)
        ApplyHeadOffset(headKind, point, moveFlags);

    double unitZ = 0.0;
    if (m_pLastPoint) {
        const double dx = point.m_dX - m_pLastPoint->m_dX;
        const double dy = point.m_dY - m_pLastPoint->m_dY;
        const double dz = point.m_dZ - m_pLastPoint->m_dZ;
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The last point is left as it was, so small steps add up instead of getting lost: after
        // two steps of 0.006 mm in one direction the second measures 0.012 mm and is sent.
        if (length < kSamePointMm)
            return 1;
        unitZ = dz / length;
    }

    if (moveKind != 6 && moveKind != 7) {
        ClampLiftTarget(headKind, point.m_dZ, point, toolDown);
        ClampXTarget(point.m_dX);
        ClampYTarget(point.m_dY);
    }
    const long x = std::lround(point.m_dX * m_dAxisPulsePerMm[0] * AxisSign(1));
    const long y = std::lround(point.m_dY * m_dAxisPulsePerMm[1] * AxisSign(2));
    const int lift = m_iLiftAxisOfCrd;
    const long z = std::lround(point.m_dZ * m_dAxisPulsePerMm[lift - 1] * AxisSign(lift));

    // Speeds in m/min and accelerations in m/s^2, converted once (CardUnits.h) in X's pulses.
    const int tool = ToolIndex(headKind);
    const int head = headKind >= 0 && headKind < kCutterCount ? headKind : 0;
    const bool air = moveKind == 2 || moveKind == 6;
    double moveSpeed = air ? p.m_dAxisXYAirSpeed[tool] : p.m_dCuttingSpeedX[head];
    if (!air && speed != nullptr && (moveKind == 0 || moveKind == 5))
        moveSpeed = speed->speed;
    // Feed moves (the sheet loader's carries) run at the feed speed the loader sets for them.
    if (moveKind == 3)
        moveSpeed = p.m_dMaterialFeedVel;
    double factor = 1.0;
    // Holds the vertical part of a sloping move to the tool's down speed. With a down speed of 5,
    // a slope of 0.5 and a move speed of 20, the factor is 5 / 0.5 / 20 = 0.5: the path runs at 10
    // and the lift at 5. The factor can slow a move but not speed it up.
    if (m_pLastPoint && std::abs(unitZ) > 0.1 && m_iCrdDimension == 3 && moveSpeed > 0.0) {
        factor = p.m_dCutterDownSpeed[tool] / std::abs(unitZ) / moveSpeed;
        if (factor > 1.0 || factor <= 0.0)
            factor = 1.0;
    }
    double velocity = card_units::SpeedToPulsesPerMs(moveSpeed, PulsesPerMmX());
    if (moveKind == 2 || moveKind == 6 || moveKind == 5)
        velocity *= factor;
    if (moveKind == 5) {
        const double percent = p.m_bNoPaperFeed && p.m_dLastDepthFeed > 0 ? p.m_dLastDepthFeed : 80.0;
        velocity *= percent / 100.0;
    }
    // A ratio of 0, or of 1 and more, leaves the speed alone, and the sign is ignored: both 0.25
    // and -0.25 give a quarter of it.
    if ((moveKind == 0 || moveKind == 5) && std::abs(target.m_dSpeedRatio) > 0.0 &&
        std::abs(target.m_dSpeedRatio) < 1.0)
        velocity *= std::abs(target.m_dSpeedRatio);
    // A head on lift axis 3 whose cutting speed is not set still moves: at 1 pulse per ms, since
    // a segment at velocity 0 would never end.
    if (!air && m_iLiftAxisOfCrd == 3 && moveSpeed < kLeastCuttingSpeed)
        velocity = 1.0;
    double acc = air ? p.m_dCUtterAcc[tool] : p.m_dCUttingAcc[tool];
    if (acc <= 0.0)
        acc = p.m_dPublicAcc;
    const double acceleration = card_units::AccelerationToPulsesPerMs2(acc, PulsesPerMmX());
    // Ends at 10 mm/s by default, given in pulses per ms: at 100 pulses per mm that is 1. Kinds 1,
    // 5 and 7 end at a fifth of their own speed instead.
    double endVelocity = 10.0 * PulsesPerMmX() / 1000.0;
    if (moveKind == 1 || moveKind == 5 || moveKind == 7)
        endVelocity = velocity / 5.0;

    if (!WaitForRoom(card, crd))
        return 0;
    // The number goes ahead of the segment, because it applies to what is sent after it.
    SetSegmentNumber(card, segmentNumber, crd);
    const short c = Card(card);
    const bool plane = m_iCrdDimension == 2;
    const int result = SendWithRetry(
        card,
        [&]() -> short {
            return plane ? CardLnXY(c, crd, x, y, velocity, acceleration, endVelocity, 0)
                         : CardLnXYZ(c, crd, x, y, z, velocity, acceleration, endVelocity, 0);
        },
        crd);
    if (!result)
        return 0;
    if (!StartWhenFilled(card, crd))
        return 0;
    // Stored after the card has accepted the segment, and with offset and clamping included, so
    // the next move is measured from the point really sent.
    m_pLastPoint = std::make_unique<CPoint3D>(point.m_dX, point.m_dY, point.m_dZ);
    return 1;
}

int CNewMotionCard::SendArcSegment(int card, int headKind, const CPoint3D& start, const CPoint3D& middle,
                                   const CPoint3D& end, long segmentNumber, double speed,
                                   double acceleration) {
    CPoint3D a = start;
    CPoint3D m = middle;
    CPoint3D b = end;
    ApplyHeadOffset(headKind, a, 0);
    ApplyHeadOffset(headKind, m, 0);
    ApplyHeadOffset(headKind, b, 0);
    const bool full = std::hypot(b.m_dX - a.m_dX, b.m_dY - a.m_dY) < 1e-6;
    double cx = 0.0;
    double cy = 0.0;
    short direction = 1;
    if (full) {
        // The middle point of a full circle lies opposite the start; it runs counter-clockwise.
        cx = (a.m_dX + m.m_dX) / 2.0;
        cy = (a.m_dY + m.m_dY) / 2.0;
    } else {
        // This is zero when the three points lie on one line and no circle passes through them, so
        // it is tested before the division. For (10, 0), (0, 10), (-10, 0) it is 400, the centre
        // comes out at (0, 0), and the turn of 200 makes the arc counter-clockwise.
        const double d =
            2.0 * (a.m_dX * (m.m_dY - b.m_dY) + m.m_dX * (b.m_dY - a.m_dY) + b.m_dX * (a.m_dY - m.m_dY));
        if (std::abs(d) < 1e-12) {
            ShowSendRefused();
            return 0;
        }
        const double a2 = a.m_dX * a.m_dX + a.m_dY * a.m_dY;
        const double m2 = m.m_dX * m.m_dX + m.m_dY * m.m_dY;
        const double b2 = b.m_dX * b.m_dX + b.m_dY * b.m_dY;
        cx = (a2 * (m.m_dY - b.m_dY) + m2 * (b.m_dY - a.m_dY) + b2 * (a.m_dY - m.m_dY)) / d;
        cy = (a2 * (b.m_dX - m.m_dX) + m2 * (a.m_dX - b.m_dX) + b2 * (m.m_dX - a.m_dX)) / d;
        const double turn = (m.m_dX - a.m_dX) * (b.m_dY - m.m_dY) - (m.m_dY - a.m_dY) * (b.m_dX - m.m_dX);
        direction = turn > 0.0 ? 1 : 0;
    }
    // The soft limits are off during the look-ahead and only a line's target is clamped: an arc
    // whose body leaves the travel is refused before any of it is sent.
    if (!ArcInsideTravel(a, b, cx, cy, direction == 1, full))
        return 0;
    // The card runs the arc from where the path stands, its centre taken relative to that point.
    if (m_pLastPoint) {
        // A gap of 0.005 mm is ignored, 0.3 mm is bridged by a line, and 0.7 mm stops the run.
        const double off = std::hypot(a.m_dX - m_pLastPoint->m_dX, a.m_dY - m_pLastPoint->m_dY);
        if (off > kArcJoinToleranceMm) {
            char detail[160];
            std::snprintf(detail, sizeof detail, " (%.3f mm: %.3f, %.3f / %.3f, %.3f)", off,
                          m_pLastPoint->m_dX, m_pLastPoint->m_dY, a.m_dX, a.m_dY);
            RefuseArc(kTextArcOffThePath, detail);
            return 0;
        }
        if (off >= kSamePointMm) {
            // Built from the point without offset, because SendMoveSegments does its own head
            // offset; passing the shifted point would offset it twice.
            CPoint3D join = start;
            join.m_dZ = m_pLastPoint->m_dZ;
            if (!SendMoveSegments(card, headKind, 0, join, segmentNumber, 0, nullptr, 1, nullptr))
                return 0;
        }
    }
    // Read again here because the joining line may have moved the last point. The centre has to be
    // relative to the newest one.
    const CPoint3D from = m_pLastPoint ? CPoint3D(m_pLastPoint->m_dX, m_pLastPoint->m_dY, 0.0) : a;
    // The signs are part of the factors, so end point and centre are mirrored alike. With both
    // axes mirrored the product is positive and the sense stays.
    const double kx = m_dAxisPulsePerMm[0] * AxisSign(1);
    const double ky = m_dAxisPulsePerMm[1] * AxisSign(2);
    // A mirrored axis turns the arc's sense round.
    if (kx * ky < 0.0)
        direction = static_cast<short>(1 - direction);
    const long x = std::lround(b.m_dX * kx);
    const long y = std::lround(b.m_dY * ky);
    // With the path at (10, 0), the centre at (0, 0) and 100 pulses per mm, this gives -1000.
    const double xCentre = (cx - from.m_dX) * kx;
    const double yCentre = (cy - from.m_dY) * ky;
    const double velocity = card_units::SpeedToPulsesPerMs(speed, PulsesPerMmX());
    const double acc = card_units::AccelerationToPulsesPerMs2(acceleration, PulsesPerMmX());

    if (!WaitForRoom(card))
        return 0;
    SetSegmentNumber(card, segmentNumber);
    const short c = Card(card);
    if (!SendWithRetry(card, [&]() -> short {
            return CardArcXYCEx(c, 1, x, y, xCentre, yCentre, direction, velocity, acc, 0.0, 0);
        }))
        return 0;
    if (!StartWhenFilled(card))
        return 0;
    // The arc moves X and Y alone, so the height of the last point is carried on rather than taken
    // from the drawn end.
    m_pLastPoint = std::make_unique<CPoint3D>(b.m_dX, b.m_dY, m_pLastPoint ? m_pLastPoint->m_dZ : b.m_dZ);
    return 1;
}

// Checks the whole sweep, not just the ends. From (20, 0) to (0, 0) counter-clockwise about (10,
// 0) the arc reaches Y 10, so a Y limit of 8 refuses it. A refusal also raises the stop request
// through RefuseArc.
bool CNewMotionCard::ArcInsideTravel(const CPoint3D& a, const CPoint3D& b, double cx, double cy, bool ccw,
                                     bool full) {
    const MachineParameters& p = m_Para;
    const ArcBox box = ArcExtents(a.m_dX, a.m_dY, b.m_dX, b.m_dY, cx, cy, ccw, full);
    const struct {
        const char* name;
        double low;
        double high;
        int index;
    } axes[] = {{"X", box.minX, box.maxX, 0}, {"Y", box.minY, box.maxY, 1}};
    for (const auto& axis : axes) {
        const double minimum = p.m_dAxisMinTrave[axis.index];
        const double maximum = p.m_dAxisMaxTravel[axis.index];
        // Within one pulse of its limit an arc still ends on it.
        const double pulse = 1.0 / std::max(m_dAxisPulsePerMm[axis.index], 1.0);
        // An empty text doubles as the sign that this axis is within its travel.
        char detail[160] = "";
        if (axis.high > maximum + pulse)
            std::snprintf(detail, sizeof detail, " %s %.3f > %.3f", axis.name, axis.high, maximum);
        else if (axis.low < minimum - pulse)
            std::snprintf(detail, sizeof detail, " %s %.3f < %.3f", axis.name, axis.low, minimum);
        if (detail[0] != 0) {
            RefuseArc(kTextArcPastTheTravel, detail);
            return false;
        }
    }
    return true;
}

// --- Start and the end-of-run waits ----------------------------------------------------------------

void CNewMotionCard::StartCrdAndWait(int card, short crd) {
    const int c = CardIndex(card);
    const short cn = Card(card);
    if (!PollRunMessagesOf(*this, card))
        return;
    long space = 0;
    CardCrdSpace(cn, crd, &space, 0);
    CardCrdDataEx(cn, crd, nullptr, 0);
    // A failed start returns before the clean-up at the end, so the running and paused flags stay
    // as they were.
    if (CardCrdStart(cn, static_cast<short>(1 << (crd - 1)), 0) != 0) {
        ShowAndLogRunError(kTextStartFailed);
        return;
    }
    // Started: the read-back follows the run's progress while this waits.
    m_bCrdStarted[c] = 1;
    for (;;) {
        // A stop asked for from outside must halt the card itself, while a system that has ended
        // by itself needs no stop.
        if (!PollRunMessagesOf(*this, card) || m_bStopMotion[c]) {
            StopCard(card);
            break;
        }
        UpdatePositions();
        // Without the pause check a paused run would be taken for a finished one and its flags
        // cleared.
        if (!IsRunning(card, crd) && !g_bCardPaused[c]) {
            EndStoppedByMachine(card);
            break;
        }
    }
    ClearAxisStatus(card);
    g_bCardRunning[c] = 0;
    g_bCardPaused[c] = 0;
    // The system ran to its end: a later stream on it is started again.
    m_bCrdStarted[c] = 0;
}

// Unlike StartCrdAndWait this starts nothing: it pushes out the rest of a stream already under way
// and waits for its end. When polling ends the loop, the card is not stopped here.
void CNewMotionCard::WaitCrdDone(int card) {
    const int c = CardIndex(card);
    const short cn = Card(card);
    IsRunning(card);
    CardCrdDataEx(cn, 1, nullptr, 0);
    bool pushedAgain = false;
    while (PollRunMessagesOf(*this, card)) {
        // A single second push, made once over 500 places are free, brings over segments that the
        // first may not have been able to place in a fuller buffer.
        if (!pushedAgain && GetCrdSpace(card) > kRoomForSecondPush) {
            CardCrdDataEx(cn, 1, nullptr, 0);
            pushedAgain = true;
        }
        // Taken before the positions are refreshed, so the last refresh in the loop sees the
        // machine after its final segment.
        const bool done = !IsRunning(card) && !g_bCardPaused[c];
        if (done && EndStoppedByMachine(card)) {
            // The segment under way stays the current curve's: it was not cut to its end.
            m_bCrdStarted[c] = 0;
            return;
        }
        UpdatePositions();
        if (done)
            break;
    }
    // Reached after a normal end and after a broken-off wait; clearing the flag lets StartCrdOnce
    // start the next stream.
    m_bCrdStarted[c] = 0;
    UpdatePositions();
}
