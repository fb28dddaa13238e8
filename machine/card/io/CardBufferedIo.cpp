// Commands that ride in coordinate system 1's buffer between the segments: buffered outputs and
// dwells, knife turns of the tangential axis and the tool's down and up moves. The card executes
// them in order with the motion, so an output switches exactly between two segments.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/LangTable.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/CardUnits.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"

namespace {

// Appends outputs, dwells, knife turns and tool moves to the buffer of coordinate system 1 on a
// chosen card and fifo. The senders go through SendWithRetry, and the longer ones first wait until
// the buffer has room, polling run messages so that the program stays responsive and can give up.
// A result of 1 also covers a command that does not apply to the machine or tool, so callers can
// chain calls and stop at 0. SendToolMove additionally starts the coordinate system once enough is
// buffered and remembers its last point to leave out repeats.
constexpr unsigned short kGeneralOutputs = 12;
constexpr unsigned short kValueOn = 0;
constexpr unsigned short kValueOff = 0xFFFF;  // -1: outputs are active low
// The same limit as the test for more than 200 in SendToolMove; the two should change together.
constexpr long kRoomToBuffer = 201;
// Motion starts when the free space falls below this, so that the card has a stock of segments
// before it begins to use them up.
constexpr long kRoomBeforeStart = 3800;
constexpr double kSamePointMm = 1e-6;

short Card(int card) {
    return static_cast<short>(card);
}

// Output 1 to 16 as its bit of the output word; 0 for an output that is not fitted.
unsigned short OutputMask(int output) {
    if (output < 1 || output > 16)
        return 0;
    return static_cast<unsigned short>(1u << (output - 1));
}

unsigned short WholeMilliseconds(double ms) {
    // Written as a negated comparison so that a NaN gives 0 as well, like zero and negative times.
    // Fractions are cut, so 12.9 becomes 12, and longer times are capped at 65535.
    if (!(ms > 0.0))
        return 0;
    return static_cast<unsigned short>(std::min(ms, 65535.0));
}

}  // namespace

// Returns 1 as soon as there is room and 0 when the message poll asks to end. Before the
// coordinate system has started nothing drains the buffer, so a caller must not wait on a full one
// that was never started.
int CNewMotionCard::WaitForRoomToBuffer(int card) {
    const int c = CardIndex(card);
    for (;;) {
        long space = 0;
        CardCrdSpace(Card(card), 1, &space, 0);
        if (space >= kRoomToBuffer)
            return 1;
        if (!PollRunMessagesOf(*this, card))
            return 0;
        if (m_bCrdStarted[c])
            UpdatePositions();
    }
}

int CNewMotionCard::BufferDelay(int card, double ms, int fifo) {
    const unsigned short whole = WholeMilliseconds(ms);
    return SendWithRetry(
        card, [&]() -> short { return CardBufDelayEx(Card(card), 1, whole, static_cast<short>(fifo)); });
}

int CNewMotionCard::BufferOutput(int card, int output, bool on, int fifo) {
    const unsigned short mask = OutputMask(output);
    // An output that is not fitted counts as done, so a machine without it runs the same sequence.
    // Output 5 would give the mask 16.
    if (mask == 0)
        return 1;
    return SendWithRetry(card, [&]() -> short {
        return CardBufIO(Card(card), 1, kGeneralOutputs, mask, on ? kValueOn : kValueOff,
                         static_cast<short>(fifo));
    });
}

int CNewMotionCard::BufferPunchValveOff(int card, int which, int fifo) {
    // Only 1 selects the down valve; any other value means the up valve.
    return BufferOutput(card, which == 1 ? m_Para.m_iPunchDownPort : m_Para.m_iPunchUpPort, false, fifo);
}

int CNewMotionCard::BufferPunchValveOn(int card, int which, int fifo) {
    return BufferOutput(card, which == 1 ? m_Para.m_iPunchDownPort : m_Para.m_iPunchUpPort, true, fifo);
}

int CNewMotionCard::BufferPrinterTrigger(int card, bool on, int fifo) {
    return BufferOutput(card, m_Para.m_iPrinterIntrigerPort, on, fifo);
}

int CNewMotionCard::BufferOutputOnWhenRoom(int card, int output, int fifo) {
    if (!WaitForRoomToBuffer(card))
        return 0;
    return BufferOutput(card, output, true, fifo);
}

int CNewMotionCard::BufferOutputOffWhenRoom(int card, int output, int fifo) {
    if (!WaitForRoomToBuffer(card))
        return 0;
    return BufferOutput(card, output, false, fifo);
}

// Gives the axis number that turns a head's tool, 0 for no such head. Head 1 uses axis 8 on a
// printer, gear or type 4 machine and axis 6 elsewhere; head 2 does the same, except that axis 10
// replaces 8 with m_bK52080.
int CNewMotionCard::HeadRotaryAxis(int head) const {
    const MachineParameters& p = m_Para;
    if (head < 0 || head > 2)
        return 0;
    if (head == 0)
        return 4;
    if (p.m_bUsePrinterFun || p.m_bIsGearMachine || p.m_iMachineType == 4)
        return head == 2 && p.m_bK52080 ? 10 : 8;
    return 6;
}

// Turns the knife to an angle given in degrees. Tools that do not rotate, two-axis heads and axes
// without a profile return 1 with nothing buffered, while the printer and the tape head turn
// without regard to the tool's rotation setting.
int CNewMotionCard::SendKnifeAngle(int card, int head, int /*mirrored*/, double angle, int gearForm, int fifo,
                                   void* /*stopContext*/, int useToolSpeed) {
    const MachineParameters& p = m_Para;
    if (head < 0 || head > 2)
        return 1;
    const int tool = p.m_iCurrentTool[head];
    const bool printerOrTape = (head == 2 && p.m_bUsePrinterFun) || (tool == 13 && p.m_bTapeFun);
    const bool knife = !IsTwoAxisHead(head) && tool != 7 && tool != 8 && tool != 11 && tool >= 0 &&
                       tool < kToolCount && p.m_bRotationEnable[tool];
    if (!printerOrTape && !knife)
        return 1;
    const int axis = HeadRotaryAxis(head);
    const short profile = axis > 0 ? m_nAxisProfile[axis] : 0;
    if (profile <= 0)
        return 1;
    if (tool == 5 && p.m_bReversePotDirection && !gearForm)
        angle += 180.0;
    // The card counts the rotary axis in its own pulses: a turn is the angle times the axis's
    // pulses per degree, and its speed and acceleration go through the one conversion with that
    // same scale, so that the read-back of the axis and the senders agree on degrees.
    const double pulsesPerDegree = m_dAxisPulsePerMm[axis - 1] > 0.0 ? m_dAxisPulsePerMm[axis - 1] : 1.0;
    // An angle of 90 at 100 pulses per degree and an axis sign of -1 gives -9000.
    const long pulses = std::lround(angle * pulsesPerDegree * AxisSign(axis));
    const short c = Card(card);
    const short f = static_cast<short>(fifo);
    // The gear form carries pulses alone, so no speed or acceleration is worked out for it.
    if (gearForm) {
        if (!WaitForRoomToBuffer(card))
            return 0;
        return SendWithRetry(card, [&]() -> short { return CardBufGearEx(c, 1, profile, pulses, f); });
    }
    const double speed =
        useToolSpeed && tool >= 0 && tool < kToolCount ? p.m_dAxisAAirSpeed[tool] : p.m_dPunchSpeed;
    const double velocity = card_units::SpeedToPulsesPerMs(speed, pulsesPerDegree);
    // Index 3 is the acceleration of axis 4, used whichever rotary axis turns.
    const double acceleration = card_units::AccelerationToPulsesPerMs2(p.m_dManualAcc[3], pulsesPerDegree);
    if (!WaitForRoomToBuffer(card))
        return 0;
    // Mode 1: the stream waits for the turn, so the knife stands before the next line cuts.
    return SendWithRetry(
        card, [&]() -> short { return CardBufMoveEx(c, 1, profile, pulses, velocity, acceleration, 1, f); });
}

// Lowers or raises a tool, either by an output between two dwells or by a line to the target
// point. Returns 0 when the run ends or a command cannot be sent.
int CNewMotionCard::SendToolMove(int card, int head, int mirrored, const CPoint3D& target, bool down,
                                 int fifo, void* /*stopContext*/, bool fast, int useToolExtra) {
    const MachineParameters& p = m_Para;
    const int c = CardIndex(card);
    if (head < 0 || head >= kCutterCount)
        return 1;
    const int t = p.m_iCurrentTool[head];
    const int tool = ToolIndex(head);
    const bool tape = t == 13 && p.m_bTapeFun;
    CPoint3D point = target;
    // The head offset is taken out before the comparison with the last point; the printer and tape
    // head keep the target as given.
    if (!(head == 2 && p.m_bUsePrinterFun) && !tape)
        RemoveHeadOffset(head, mirrored != 0, point, useToolExtra);
    if (m_pLastPoint && std::abs(m_pLastPoint->m_dX - point.m_dX) < kSamePointMm &&
        std::abs(m_pLastPoint->m_dY - point.m_dY) < kSamePointMm &&
        std::abs(m_pLastPoint->m_dZ - point.m_dZ) < kSamePointMm)
        return 1;

    // Tools switched by an output: a dwell, the output, a dwell.
    int output = 0;
    const bool newCutter = p.m_bK52080 || p.m_bNewCutter;
    // The order of these cases decides when several apply: tool 11 with a pen port takes that port
    // even where a later case would fit.
    if ((t == 11 && p.m_iPenPort >= 1 && !newCutter) ||
        (p.m_iMachineType == 4 && !p.m_bisS3_T && head == 2)) {
        output = p.m_iPenPort;
        if (p.m_iMachineType == 4 && head == 2 && p.m_bisS3 && useToolExtra == 1)
            output = p.m_iPunchDownPort;
    } else if (!p.m_bisS3 && ((t == 8 && p.m_iPunchDownPort > 0) || (p.m_iMachineType == 4 && head == 1))) {
        output = p.m_iPunchDownPort;
    } else if (!p.m_bisS3 && t == 6 && p.m_iPunchUpPort >= 1 && p.m_iMachineType == 4) {
        output = p.m_iPunchUpPort;
    } else if (!p.m_bisS3 && p.m_iMachineType == 4 && t == 2 && p.m_iPunchDownPort > 0) {
        output = p.m_iPunchDownPort;
    }
    double before = down ? p.m_dCutterDownWaitTimeBefore[tool] : p.m_dCutterUpWaitTimeBefore[tool];
    double after = down ? p.m_dCutterDownWaitTimeAfter[tool] : p.m_dCutterUpWaitTimeAfter[tool];
    if (output != 0) {
        // The output goes on for down and off for up. The chain stops at the first command that
        // fails, and the remembered point stays as it was because no axis moved.
        return BufferDelay(card, before, fifo) && BufferOutput(card, output, down, fifo) &&
                       BufferDelay(card, after, fifo)
                   ? 1
                   : 0;
    }

    // A vertical move of the lift axis, its speed and acceleration in the lift axis's pulses.
    if (tape)
        before = after = 10.0;
    const int lift = m_iLiftAxisOfCrd;
    const double liftPulses = m_dAxisPulsePerMm[lift - 1] > 0.0 ? m_dAxisPulsePerMm[lift - 1] : 1.0;
    const double speed =
        fast ? p.m_dCutterFastSpeed[tool] : (down ? p.m_dCutterDownSpeed[tool] : p.m_dCutterUpSpeed[tool]);
    const double velocity = card_units::SpeedToPulsesPerMs(speed, liftPulses);
    const double acceleration = card_units::AccelerationToPulsesPerMs2(p.m_dCUtterAcc[tool], liftPulses);
    const double endVelocity = velocity / 5.0;
    // Clamping comes before the conversion to pulses, so the line sent and the point remembered
    // both lie at the clamped place.
    ClampLiftTarget(head, point.m_dZ, point, down ? 1 : 0);
    ClampXTarget(point.m_dX);
    ClampYTarget(point.m_dY);
    const long x = std::lround(point.m_dX * m_dAxisPulsePerMm[0] * AxisSign(1));
    const long y = std::lround(point.m_dY * m_dAxisPulsePerMm[1] * AxisSign(2));
    const long z = std::lround(point.m_dZ * liftPulses * AxisSign(lift));
    if (IsTwoAxisHead(head))
        return 1;

    // Waits like WaitForRoomToBuffer, but also gives up when the card's running flag is cleared.
    for (;;) {
        long space = 0;
        CardCrdSpace(Card(card), 1, &space, 0);
        if (space > 200)
            break;
        if (!g_bCardRunning[c] || !PollRunMessagesOf(*this, card))
            return 0;
        if (m_bCrdStarted[c])
            UpdatePositions();
    }
    if (!BufferDelay(card, before, fifo))
        return 0;
    const short cn = Card(card);
    const short f = static_cast<short>(fifo);
    // In a two-dimensional system the line has no height, so z is left out and the move amounts to
    // its X and Y.
    const bool plane = m_iCrdDimension == 2;
    if (!SendWithRetry(card, [&]() -> short {
            return plane ? CardLnXY(cn, 1, x, y, velocity, acceleration, endVelocity, f)
                         : CardLnXYZ(cn, 1, x, y, z, velocity, acceleration, endVelocity, f);
        }))
        return 0;
    // At 3799 free places the system is started, at 3800 it is not yet. The started flag keeps
    // later moves from starting it again.
    if (!m_bCrdStarted[c] && GetCrdSpace(card) < kRoomBeforeStart) {
        if (!g_bCardRunning[c] || StartCrdOnce(card) != 0)
            return 0;
    }
    if (!BufferDelay(card, after, fifo))
        return 0;
    // Remembered only after the dwell, the line and the second dwell were accepted, so a move that
    // failed is not taken for a repeat when it is sent again.
    m_pLastPoint = std::make_unique<CPoint3D>(point.m_dX, point.m_dY, point.m_dZ);
    return 1;
}
