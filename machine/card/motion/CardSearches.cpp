// The tool-setting searches, the touch probe and the analog height sensor; the axis stops, the
// ADC means, the thickness measurement, the profile trace sample, the rotary position read and
// the X and Y position setting.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "machine/measure/HeightMap.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextThicknessDone = 638;
constexpr int kTextNotHomedForMeasure = 418;
constexpr int kTextInputActive = 646;
constexpr short kSmoothTime = 25;
// The scraping strokes run on Y.
constexpr int kStrokeAxis = 2;

void ShowInputActive(unsigned flags) {
    AfxMessageBox(GetLangText(kTextInputActive), flags);
}

}  // namespace

// --- Helpers of the searches --------------------------------------------------------------------

bool CNewMotionCard::IsGeneralInputActive(int input) {
    // Numbers outside 1 to 16 read as inactive without touching the card, so a port setting of 0
    // can never report a trip or a touch.
    if (input < 1 || input > 16)
        return false;
    long word = 0;
    CardReadGpi(1, &word);
    // The whole input word is kept as well, so each query in range refreshes the stored inputs of
    // card 1.
    m_wInputs[0] = static_cast<std::uint16_t>(word);
    // The inputs are active low: input 3 is tested with mask 4 and counts as active while that bit
    // is 0.
    return (word & (1L << (input - 1))) == 0;
}

// The message queue is polled first and unconditionally, so messages are served even when one of
// the flags already stands. A poll result of 0 counts as a stop; the global stop request counts
// only if the caller asks for it.
bool CNewMotionCard::SearchStopped(bool stopRequestToo) {
    const bool byMessage = PollRunMessages(*this) == 0;
    return byMessage || m_bStopMotion[0] || (stopRequestToo && g_bStopRequest);
}

// The result is in pulses; callers divide by the axis's pulse step to get millimetres.
double CNewMotionCard::ProfilePulses(short profile) {
    double pulses = 0.0;
    CardGetPrfPos(1, profile, &pulses, 1);
    return pulses;
}

// The profile is switched to trapezoidal mode before its parameters are read, and the read-back
// structure is changed and written again, so fields not set here keep the card's values.
void CNewMotionCard::SetSearchTrap(short profile, double acceleration, double deceleration) {
    CardPrfTrap(1, profile);
    GtsTrapParameters trap;
    CardGetTrapPrm(1, profile, &trap);
    trap.acceleration = acceleration;
    trap.deceleration = deceleration;
    trap.startVelocity = 0.0;
    trap.smoothTime = kSmoothTime;
    CardSetTrapPrm(1, profile, &trap);
}

// Velocity and target take effect together with the update. The target is an absolute position in
// pulses, cut to whole pulses, and the call returns while the axis is still moving: the caller has
// to poll for the end.
void CNewMotionCard::StartSearchMove(short profile, double target, double velocity) {
    CardSetVel(1, profile, velocity);
    CardSetPos(1, profile, static_cast<long>(target));
    CardUpdate(1, ProfileMask(profile));
}

// Returns 1 once the axis rests. On a stop it halts card 1 itself and returns 0, so callers need
// only give up.
int CNewMotionCard::WaitSearchRest(short profile, bool stopRequestToo) {
    while (IsAxisMoving(1, profile)) {
        if (SearchStopped(stopRequestToo)) {
            StopCard(1);
            return 0;
        }
    }
    return 1;
}

// --- Tool-setting searches ------------------------------------------------------------------------

double CNewMotionCard::SearchSensorTwoPass(int axis, int sensor, int guard) {
    // Every failure of this search returns -1.0. The range test stands first because the later
    // steps index tables by the axis number.
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return -1.0;
    // A sensor that is already on would end the first pass at its starting point and give a false
    // height.
    if (IsGeneralInputActive(sensor) || IsGeneralInputActive(guard)) {
        ShowInputActive(MB_OK);
        return -1.0;
    }
    const MachineParameters& p = m_Para;
    const short prf = m_nAxisProfile[axis];
    const double k = p.m_dPulseStep[axis - 1];
    // The factors leave 0.8 of speed times pulses over 60. With a homing speed of 3 and 1000
    // pulses per mm, v is 40: the first pass runs at 24, the back-off at 12, the second pass at 4
    // and the return at 200.
    const double v = 800.0 * p.m_dHomingSpeed[axis - 1] * k / 1000.0 / 60.0;
    SetSearchTrap(prf, p.m_dManualAcc[axis - 1], p.m_dManualDec[axis - 1]);

    // First pass: down until the sensor switches; the guard is the only end of travel.
    StartSearchMove(prf, 1000.0 * k, 0.6 * v);
    double position = 0.0;
    for (;;) {
        if (SearchStopped(true)) {
            StopCard(1);
            return -1.0;
        }
        if (IsGeneralInputActive(sensor)) {
            // Read before the stop, so the braking distance is not part of the position. The
            // back-off below is counted from this value and not from where the axis comes to rest.
            position = ProfilePulses(prf);
            StopAxis(1, prf);
            Sleep(100);
            break;
        }
        // The sensor is tested before the guard, so if both are on in the same round the sensor
        // wins and the search goes on.
        if (IsGeneralInputActive(guard)) {
            StopAxis(1, prf);
            ShowInputActive(MB_OK);
            return -1.0;
        }
    }
    // Back off 1 mm, then the slow second pass.
    StartSearchMove(prf, position - k, 0.3 * v);
    if (!WaitSearchRest(prf, true))
        return -1.0;
    StopAxis(1, prf);
    Sleep(100);
    position = ProfilePulses(prf);
    StartSearchMove(prf, position + 10.0 * k, 0.1 * v);
    double contact = 0.0;
    for (;;) {
        if (SearchStopped(true)) {
            StopCard(1);
            return -1.0;
        }
        if (IsGeneralInputActive(sensor)) {
            // At a sixth of the first pass's speed the axis travels less between two reads of the
            // input, so this contact is the one that is returned.
            contact = ProfilePulses(prf);
            StopAxis(1, prf);
            Sleep(100);
            break;
        }
    }
    // The axis goes back to 0 before the result is given; a stop on the way discards the measured
    // contact.
    StartSearchMove(prf, 0.0, 5.0 * v);
    if (!WaitSearchRest(prf, true))
        return -1.0;
    return contact / k;
}

// Runs Y to an absolute position in millimetres and returns 0 if it arrives without a touch, 1 if
// the input came on, and -1 on a stop. The velocity is not set here: the caller must have set it.
int CNewMotionCard::ScrapeStroke(double target, bool updating, double& reference) {
    const short prf = m_nAxisProfile[kStrokeAxis];
    CardSetPos(1, prf, static_cast<long>(target * m_Para.m_dPulseStep[kStrokeAxis - 1]));
    CardUpdate(1, ProfileMask(prf));
    for (;;) {
        if (m_bStopMotion[0])
            return -1;
        // Polled for its effects only: the result is dropped, and the stop is taken from
        // m_bStopMotion[0].
        PollRunMessages(*this);
        if (!IsAxisMoving(1, prf))
            return 0;
        if (IsGeneralInputActive(m_Para.m_iDuidaoPort)) {
            StopAxis(1, prf);
            // With updating on, the touch point becomes the new centre of the strokes that follow;
            // confirming strokes pass false and leave it alone.
            if (updating)
                reference = ProfilePulses(prf) / m_Para.m_dPulseStep[kStrokeAxis - 1];
            // Y must rest before the caller gives it the next target.
            while (IsAxisMoving(1, prf))
                if (m_bStopMotion[0])
                    return -1;
            return 1;
        }
    }
}

// Lowers the tool in 0.5 mm steps, stroking Y to both sides of a reference until a touch is
// confirmed by a second one, then raises it in 0.05 mm steps until the strokes pass free. That
// height is returned in millimetres, and -1.0 on a refusal or a stop.
double CNewMotionCard::ScrapeToolSetting(int liftAxis) {
    const MachineParameters& p = m_Para;
    double depth = 20.0;
    int rotary = 0;
    int head = -1;
    // The rotary axis is the one numbered after the lift axis. On axis 9 of a machine that is not
    // type 3 the head stays -1: nothing is turned and the starting depth stays 20.
    switch (liftAxis) {
        case 3:
            rotary = 4;
            head = 0;
            break;
        case 5:
            rotary = 6;
            head = 1;
            break;
        case 7:
            rotary = 8;
            head = p.m_iMachineType == 3 ? 0 : 2;
            break;
        case 9:
            rotary = 10;
            head = p.m_iMachineType == 3 ? 1 : -1;
            break;
        default:
            return -1.0;
    }
    // The lift axis is replaced after the rotary axis and head were chosen, so a request for axis
    // 5 lifts axis 3 but still turns axis 6 for head 1.
    if (p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T) {
        depth = 0.0;
        if (liftAxis == 5)
            liftAxis = 3;
    }
    double turn = 0.0;
    if (head >= 0 && HeadUsesRotaryAxis(head)) {
        const double c = GetAxisPos(rotary);
        turn = 90.0 - c;
        // Here the turn is brought into the half circle: from -150 the way to 90 would be 240 and
        // becomes -120.
        if (liftAxis == 7 && p.m_iMachineType != 3) {
            if (turn > 180.0)
                turn -= 360.0;
            else if (turn < -180.0)
                turn += 360.0;
        }
        MoveAxisBy(GetAxisCardNo(rotary), rotary, turn);
    } else if (head >= 0) {
        // A head without a rotary axis skips the fast descent, and its first coarse step is at 0.5
        // mm instead of 20.5.
        depth = 0.0;
    }
    const int a = liftAxis;
    if (m_nAxisProfile[a] <= 0 || m_nAxisProfile[kStrokeAxis] <= 0)
        return -1.0;
    const short prf = m_nAxisProfile[a];
    const short yPrf = m_nAxisProfile[kStrokeAxis];
    SetAxisSoftLimits(1, a, 0);
    SetAxisSoftLimits(1, kStrokeAxis, 0);
    if (IsGeneralInputActive(p.m_iDuidaoPort)) {
        ShowInputActive(MB_SYSTEMMODAL);
        return -1.0;
    }
    const double k = p.m_dPulseStep[a - 1];
    SetSearchTrap(prf, p.m_dManualAcc[a - 1], p.m_dManualDec[a - 1]);
    SetSearchTrap(yPrf, p.m_dManualAcc[kStrokeAxis - 1], p.m_dManualDec[kStrokeAxis - 1]);
    const double v = p.m_dHomingSpeed[a - 1] * k / 60.0;
    // Set once for the whole search: the strokes and the returns to the reference give Y only new
    // targets.
    CardSetVel(1, yPrf, 0.6 * p.m_dHomingSpeed[kStrokeAxis - 1] * p.m_dPulseStep[kStrokeAxis - 1] / 60.0);
    if (depth > 0.0) {
        StartSearchMove(prf, depth * k, v);
        while (IsAxisMoving(1, prf))
            if (m_bStopMotion[0]) {
                StopCard(1);
                return -1.0;
            }
    }
    CardSetVel(1, prf, 0.1 * v);
    double reference = ProfilePulses(yPrf) / p.m_dPulseStep[kStrokeAxis - 1];
    // Only starts the move. The coarse search strokes Y while the axis may still be going down;
    // the fine search waits for rest itself.
    auto lower = [&](double mm) {
        CardSetPos(1, prf, static_cast<long>(mm * k));
        CardUpdate(1, ProfileMask(prf));
    };
    auto stopped = [&]() {
        StopCard(1);
        return -1.0;
    };
    auto backToReference = [&]() {
        CardSetPos(1, yPrf, static_cast<long>(reference * p.m_dPulseStep[kStrokeAxis - 1]));
        CardUpdate(1, ProfileMask(yPrf));
        while (IsAxisMoving(1, yPrf))
            if (m_bStopMotion[0])
                return false;
        return true;
    };
    double amplitude = 0.8;
    m_vecScrapeSteps.clear();
    for (int step = 1;; ++step) {
        const double target = depth + 0.5 * step;
        // The cap looks at the previous value: the strokes grow 0.96, 1.152, 1.382, 1.659, 1.991,
        // 2.389 and then stay at 2.0.
        amplitude = amplitude >= 2.0 ? 2.0 : amplitude * 1.2;
        m_vecScrapeSteps.push_back({target, amplitude});
        lower(target);
        int c = ScrapeStroke(reference + amplitude, true, reference);
        if (c < 0)
            return stopped();
        if (c == 1) {
            // A single touch is not trusted. The strokes are repeated about the touch point
            // without moving it, first to the plus side and then to the minus side; if neither
            // touches, the search goes on with the regular minus stroke.
            int again = ScrapeStroke(reference + amplitude, false, reference);
            if (again == 0)
                again = ScrapeStroke(reference - amplitude, false, reference);
            if (again < 0)
                return stopped();
            if (again == 1)
                break;
        }
        c = ScrapeStroke(reference - amplitude, true, reference);
        if (c < 0)
            return stopped();
        if (c == 1) {
            int again = ScrapeStroke(reference + amplitude, false, reference);
            // On this side the confirming stroke reaches twice as far: with the reference at 100
            // and an amplitude of 0.96 it runs to 98.08.
            if (again == 0)
                again = ScrapeStroke(reference - 2.0 * amplitude, false, reference);
            if (again < 0)
                return stopped();
            if (again == 1)
                break;
        }
        // The reference may have moved with an unconfirmed touch; the next step starts from the
        // moved one.
        if (!backToReference())
            return stopped();
    }
    // Fine search: up in 0.05 mm steps until neither stroke touches.
    const double coarse = ProfilePulses(prf) / k;
    const auto router = [&](int h) { return p.m_iCurrentTool[h] == 7; };
    const bool wide = (a == 3 && router(0)) || ((a == 5 || a == 9) && router(1)) ||
                      (a == 7 && p.m_iMachineType == 3 && (router(0) || router(2)));
    // The fine strokes sweep from +0.6 to -1.2 mm about the reference when wide, otherwise from
    // +0.2 to -0.4.
    const double fine = wide ? 0.6 : 0.2;
    CardSetVel(1, prf, 0.005 * v);
    // Step 0 tries the coarse height again. From 23.40 the heights are 23.40, 23.35, 23.30 and so
    // on, and the first one without a touch ends the search.
    for (int step = 0;; ++step) {
        lower(coarse - 0.05 * step);
        while (IsAxisMoving(1, prf))
            if (m_bStopMotion[0])
                return stopped();
        int c = ScrapeStroke(reference + fine, true, reference);
        if (c == 0)
            c = ScrapeStroke(reference - 2.0 * fine, true, reference);
        // Y returns to the reference before the result is looked at, so it also stands there when
        // the search ends.
        if (c < 0 || !backToReference())
            return stopped();
        if (c == 0)
            break;
    }
    const double height = ProfilePulses(prf) / k;
    StopAxis(1, prf);
    Sleep(100);
    StartSearchMove(prf, 0.0, v);
    while (IsAxisMoving(1, prf))
        if (m_bStopMotion[0])
            return stopped();
    // The turn is undone only for the lift axes named here; after a search on axis 9 the rotary
    // axis stays where it was turned.
    if (turn != 0.0 && (a == 3 || a == 5 || liftAxis == 5 || (a == 7 && HeadUsesRotaryAxis(2))))
        MoveAxisBy(GetAxisCardNo(rotary), rotary, -turn);
    return height;
}

// --- Probes ----------------------------------------------------------------------------------------

double CNewMotionCard::ProbeSurfaceHeight() {
    const MachineParameters& p = m_Para;
    const int probe = g_pHeightMap[0] != nullptr ? g_pHeightMap[0]->m_Para.m_comboPort4HeightMode : 0;
    if (IsGeneralInputActive(probe)) {
        ShowInputActive(MB_OK);
        return -1.0;
    }
    // Axis 3 carries the probe move, except with tool 7 in head 0 on a machine that is not a gear
    // machine, where it is axis 5.
    int axis = 3;
    if (p.m_iCurrentTool[0] == 7)
        axis = p.m_bIsGearMachine ? 3 : 5;
    if (m_nAxisProfile[axis] <= 0)
        return -1.0;
    const short prf = m_nAxisProfile[axis];
    const double k = p.m_dPulseStep[axis - 1];
    const double fastSpeed = p.m_dCutterFastSpeed[4];
    // The fast speed is a divisor in both velocities below, so zero is refused before any move.
    if (fastSpeed == 0.0)
        return -1.0;
    const double b = fastSpeed * p.m_dPulseStep[2] / 60.0;
    SetSearchTrap(prf, p.m_dCUtterAcc[4], p.m_dCUtterAcc[4]);
    // The fast speed cancels out: with a pulse step of 1000 and a down speed of 3 the move runs at
    // 50, whatever the fast speed is.
    StartSearchMove(prf, 1000.0 * k, b * p.m_dCutterDownSpeed[4] / fastSpeed);
    double touch = 0.0;
    for (;;) {
        if (SearchStopped(true)) {
            StopCard(1);
            return -1.0;
        }
        if (IsGeneralInputActive(probe)) {
            touch = ProfilePulses(prf);
            StopAxis(1, prf);
            Sleep(100);
            break;
        }
    }
    // After the touch the axis goes to this absolute position, not back to 0 as in the
    // tool-setting searches. The value returned is still the touch.
    const double limit = p.m_iCurrentTool[0] == 7 ? p.m_MaximalCutterDepthX[1] : p.m_MaximalCutterDepthX[0];
    StartSearchMove(prf, limit * k, b * p.m_dCutterUpSpeed[4] / fastSpeed);
    if (!WaitSearchRest(prf, true))
        return -1.0;
    return touch / k;
}

double CNewMotionCard::ReadAnalogSensor() {
    Sleep(300);
    // A straight line through 50 at a mean reading of 5, with 2 per unit: a mean of 6.5 gives 53.
    return 50.0 + 2.0 * (ReadAdcAverage(1, m_Para.m_iHeightPort) - 5.0);
}

double CNewMotionCard::ReadAnalogSensorFast() {
    // The same scale as the slower read, but from ten samples and without the 300 ms wait
    // beforehand.
    return 50.0 + 2.0 * (ReadAdcAverage10(1, m_Para.m_iHeightPort) - 5.0);
}

// --- Axis stops, ADC means, thickness, trace and positions ---------------------------------------

void CNewMotionCard::StopAllAxes() {
    CardStop(1, 1023, 0);
    // Profiles that still report motion after the common stop are stopped one by one.
    for (short profile = 1; profile <= 8; ++profile)
        if (IsAxisMoving(1, profile))
            StopAxis(1, profile);
}

// The card argument is ignored and card 1 is read. Sleep(0) offers the processor to other threads
// between samples.
double CNewMotionCard::ReadAdcAverage(int, int channel) {
    double sum = 0.0;
    for (int i = 0; i < 100; ++i) {
        Sleep(0);
        double value = 0.0;
        CardGetAdc(1, static_cast<short>(channel), &value, 1);
        sum += value;
    }
    return sum / 100.0;
}

double CNewMotionCard::ReadAdcAverage10(int, int channel) {
    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
        Sleep(0);
        double value = 0.0;
        CardGetAdc(1, static_cast<short>(channel), &value, 1);
        sum += value;
    }
    return sum / 10.0;
}

int CNewMotionCard::MeasureMaterialThickness(int) {
    // The measurement moves the head: on a machine that is not homed it is refused, as the runs
    // are, and a move that does not take place leaves the thickness as it was.
    if (!IsAxisHomed(1) || !IsAxisHomed(2)) {
        AfxMessageBox(GetLangText(kTextNotHomedForMeasure), MB_SYSTEMMODAL);
        WriteLog("error - the height measurement was refused: X or Y is not homed");
        return 0;
    }
    // Refreshed first, because all three moves below are counted from this starting point.
    UpdatePositions();
    const double x = g_ptMachinePos.m_dX;
    const double y = g_ptMachinePos.m_dY;
    if (MoveToPoint(1, 4, 0, CPoint3D(x, y + 10.0, 0.0), 1) == 0)
        return 0;
    Sleep(200);
    const double first = ReadAnalogSensor();
    if (MoveToPoint(1, 4, 0, CPoint3D(x, y - 10.0, 0.0), 1) == 0)
        return 0;
    Sleep(200);
    const double second = ReadAnalogSensor();
    // Both readings are in hand, so the result of the move back to the start does not decide the
    // measurement.
    MoveToPoint(1, 4, 0, CPoint3D(x, y, 0.0), 1);
    // The constant part of the sensor scale cancels in the difference, and its sign does not
    // matter. The value is cut, not rounded, to hundredths: readings of 50 and 53.457 give 3.45.
    m_Para.m_dMaterialThickness = std::trunc(std::fabs(second - first) * 100.0) / 100.0;
    SaveParameters();
    AfxMessageBox(GetLangText(kTextThicknessDone), MB_SYSTEMMODAL);
    return 1;
}

namespace {
std::once_flag g_traceTickOnce;
std::atomic<std::uint32_t> g_traceLastTick{0};
}  // namespace

void CNewMotionCard::SampleProfileTrace() {
    // The first call seeds the tick with the present time, so the trace begins only after the
    // interval has passed.
    std::call_once(g_traceTickOnce, [] { g_traceLastTick = GetTickCount(); });
    const std::uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 4 is 6,
    // and a sample is taken.
    if (static_cast<std::uint32_t>(now - g_traceLastTick.load()) <= 5)
        return;
    g_traceLastTick = now;
    double positions[4]{};
    CardGetPrfPos(1, 1, positions, 4);
    // An axis without a scale is divided by 1, so its position is traced in pulses instead of
    // dividing by zero.
    const double kx = m_dAxisPulsePerMm[0] != 0.0 ? m_dAxisPulsePerMm[0] : 1.0;
    const double ky = m_dAxisPulsePerMm[1] != 0.0 ? m_dAxisPulsePerMm[1] : 1.0;
    CPoint3D point(positions[0] / kx, positions[1] / ky, 0.0);
    ApplyHeadOffset(m_iCurrentHead, point, 0);
    double velocity = 0.0;
    CardGetCrdVel(1, 1, &velocity);
    TraceEntry entry;
    // The third coordinate carries a quarter of the path velocity, not a height.
    entry.dot = CPoint3D(point.m_dX, point.m_dY, velocity / 4.0);
    std::lock_guard<std::mutex> lock(m_hProfileTraceMutex);
    g_vecProfileTrace.push_back(entry);
}

void CNewMotionCard::SetTraceLastTickForTest(std::uint32_t tick) {
    // Uses up the once flag with an empty call, so that the next sample does not overwrite the
    // tick set here.
    std::call_once(g_traceTickOnce, [] {});
    g_traceLastTick = tick;
}

double CNewMotionCard::GetHeadRotaryPosition(int head) {
    const MachineParameters& p = m_Para;
    // A zero scale or a result beyond 999999999 gives 0; otherwise the pulses are scaled and given
    // the axis's direction sign.
    auto scaled = [&](int axis, double pulses) {
        const double k = m_dAxisPulsePerMm[axis - 1];
        if (k == 0.0)
            return 0.0;
        const double value = pulses / k * m_iAxisDirSign[axis - 1];
        return std::fabs(value) > 999999999.0 ? 0.0 : value;
    };
    auto fromCard = [&](int axis) { return scaled(axis, ProfilePulses(m_nAxisProfile[axis])); };
    // Heads other than 1 and 2 fall back to axis 4, and the value is the last stored one, without
    // a call to the card.
    auto stored = [&]() {
        const int axis = head == 1 ? 6 : head == 2 ? 8 : 4;
        return scaled(axis, m_dAxisProfilePos[axis]);
    };
    // Heads 1 and 2 share axis 4 here: the active one is read live, and the others get their
    // stored position.
    if (p.m_bUsePrinterFun) {
        if ((head == 2 && m_bPrinterHeadActive) || (head == 1 && !m_bPrinterHeadActive))
            return fromCard(4);
        return stored();
    }
    if (p.m_bTapeFun && p.m_iMachineType == 4) {
        if (head == 2 && m_bTapeHeadActive)
            return fromCard(4);
        return stored();
    }
    // The two branches above return before this range check, so there a head outside 0 to 2 gets
    // the stored position of axis 4.
    if (head < 0 || head > 2 || IsTwoAxisHead(head))
        return 0.0;
    const int tool = p.m_iCurrentTool[head];
    // The bounds of the tool number are tested before it indexes the rotation table; the order
    // matters.
    if (tool == 7 || tool == 8 || tool == 11 || tool < 0 || tool >= kToolCount || !p.m_bRotationEnable[tool])
        return 0.0;
    // In these configurations the head turns on axis 4; otherwise head 1 uses axis 6 and head 2
    // axis 8.
    if (head == 0 || (head == 1 && p.m_bIsGearMachine && p.m_bNewCard4Router) ||
        (head == 2 && p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0) || (head == 1 && p.m_iMachineType == 4) ||
        p.m_bK52080 || p.m_bNewCutter)
        return fromCard(4);
    return head == 2 ? fromCard(8) : fromCard(6);
}

// Redefines where X and Y stand without commanding a move. With 100 pulses per mm and a direction
// sign of -1, an x of 12.5 is written as -1250. Each synch call must follow the write of its own
// profile to take up the new value.
void CNewMotionCard::SetXYPosition(double x, double y) {
    const short px = m_nAxisProfile[1];
    const short py = m_nAxisProfile[2];
    CardSetPrfPos(1, px, static_cast<long>(std::trunc(x * m_dAxisPulsePerMm[0] * m_iAxisDirSign[0])));
    CardSynchAxisPos(1, ProfileMask(px));
    CardSetPrfPos(1, py, static_cast<long>(std::trunc(y * m_dAxisPulsePerMm[1] * m_iAxisDirSign[1])));
    CardSynchAxisPos(1, ProfileMask(py));
}
