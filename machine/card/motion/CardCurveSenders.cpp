// The senders that turn one curve's cutting points into the segment stream of coordinate system
// 1: the knife curve with its tangential angle, the point-tool runs (punch, rotary punch, second
// kiss-cut) and the V-cut run. Every segment of a curve carries the curve's user segment number,
// its position in the run curve list plus one, so that the read-back knows which curve is cut.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/CuttingPointStruct.h"
#include "machine/card/ArcSweep.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextCurveFailed = 1055;
// How long a sender that saw the run flag down waits for the stop's message, ms.
constexpr int kStopMessageWaitMs = 200;
// Points nearer to each other than this count as the same place, so a corner there sends its turn
// without a cutting line.
constexpr double kNearMm = 0.1;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Brings an angle difference to the short way round, above -180 and up to 180. It corrects by one
// full turn at most, which is enough for the difference of two angles within 0 to 360: 10 - 350 =
// -340 becomes 20, and 270 becomes -90. Exactly -180 becomes 180.
double WrapHalfTurn(double angle) {
    if (angle > 180.0)
        angle -= 360.0;
    else if (angle <= -180.0)
        angle += 360.0;
    return angle;
}

// Adds an angle to every cutting point, keeping each within 0 to 360; the destructor puts back
// the angles the points came with, so that they leave the pass unchanged on every way out.
class AngleShift {
public:
    // A zero shift saves nothing, so the destructor then has nothing to put back. One correction
    // by a full turn is enough for point angles of 0 to 360 and a shift of at most one turn: 350 +
    // 20 = 370 becomes 10, and 5 - 20 = -15 becomes 345.
    AngleShift(CCuttingPointArray& points, double shift) : m_points(points) {
        if (shift == 0.0)
            return;
        for (int i = 0; i < m_points.GetSize(); ++i) {
            double& a = m_points[i]->dAngle;
            // The old angle has to be saved before the shift is added. Saved angles and points
            // share their index, so the array must keep its order while the object lives.
            m_saved.push_back(a);
            a += shift;
            if (a < 0.0)
                a += 360.0;
            else if (a > 360.0)
                a -= 360.0;
        }
    }
    // Runs over the saved angles, and stops early if the array has become shorter in the meantime.
    ~AngleShift() {
        for (std::size_t i = 0; i < m_saved.size() && static_cast<int>(i) < m_points.GetSize(); ++i)
            m_points[static_cast<int>(i)]->dAngle = m_saved[i];
    }
    // A copy would write the saved angles back a second time, at its own end of life.
    AngleShift(const AngleShift&) = delete;
    AngleShift& operator=(const AngleShift&) = delete;

private:
    CCuttingPointArray& m_points;
    std::vector<double> m_saved;
};

// A point without a dot reads as 0 here and in PointY, so the senders need no null check of their
// own.
double PointX(const CuttingPointStruct* p) {
    return p->pDot ? p->pDot->m_dX : 0.0;
}

double PointY(const CuttingPointStruct* p) {
    return p->pDot ? p->pDot->m_dY : 0.0;
}

}  // namespace

// The number is the size of the list, which is the last entry's position plus one: with three
// curves the last is at position 2 and gets number 3. The curve being sent must therefore already
// be the last entry of m_RunCurves. The lock keeps the list from changing between the reading of
// its size and the storing of the number, which the senders then take from m_lSegmentCounter.
void CNewMotionCard::SetRunSegmentNumber(int card) {
    std::lock_guard<std::mutex> lock(m_hRunListMutex);
    const long n = static_cast<long>(m_RunCurves.size());
    CardSetUserSegNumEx(static_cast<short>(card), 1, n, 0);
    m_lSegmentCounter[CardIndex(card)] = n;
}

// Tells whether a failed send was really the operator's stop. Card 1 has its messages served
// first, so that a stop that is already waiting raises g_bStopRequest before it is looked at. For
// another card the present state of the flag decides at once, without a wait.
bool CNewMotionCard::SendEndedByStop(int card) {
    if (card == 1)
        PollRunMessages(*this);
    if (g_bStopRequest)
        return true;
    // The operator's stop takes the run flag down before it posts its message: a sender that saw
    // the flag gave up first, and the message that makes it a stop follows at once.
    if (card != 1 || g_bCardRunning[CardIndex(card)])
        return false;
    // Each round sleeps and then serves the messages, because the stop is raised while they are
    // polled. The limit counts rounds, not measured time, so the wait lasts longer when a sleep or
    // a poll does. If no stop arrives, the failure counts as a real one.
    for (int waited = 0; waited < kStopMessageWaitMs && !g_bStopRequest; ++waited) {
        Sleep(1);
        PollRunMessages(*this);
    }
    return g_bStopRequest != 0;
}

// The common end of a failed point-tool or V-cut run. The stop is looked for even when nothing is
// to be reported, since that also serves the waiting messages of card 1. The result is -1 in both
// cases; a stop just suppresses the error text.
int CNewMotionCard::RunFailed(int card, bool report) {
    const bool stopped = SendEndedByStop(card);
    if (report && !stopped)
        ShowAndLogRunError(kTextCurveFailed);
    return -1;
}

// --- The curve pass --------------------------------------------------------------------------------

int CNewMotionCard::SendCurvePass(int card, int head, CCompoundCurve* curve, double z, void* stopContext) {
    // Chooses the sender by the head's current tool and hands its result on: 1 when the pass ended
    // without a failure, -1 for a bad head, a missing curve or a failed send.
    const MachineParameters& p = m_Para;
    if (head < 0 || head >= kCutterCount || curve == nullptr)
        return -1;
    // On machine type 3 a head counts as mirrored when its m_iUsingCutter entry names the other
    // number: 2 for head 0, 1 for head 1. The senders get this as 0 or 1.
    const bool mirrored = p.m_iMachineType == 3 && ((head == 0 && p.m_iUsingCutter[0] == 2) ||
                                                    (head == 1 && p.m_iUsingCutter[1] == 1));
    const int m = mirrored ? 1 : 0;
    switch (p.m_iCurrentTool[head]) {
        case 1:
            return RunVCutCurve(card, head, m, curve, z, stopContext);
        case 10:
            if (p.m_bK52080 || p.m_bNewCutter)
                return RunRotaryPunch(card, head, curve->m_nKissCutVariant, curve, z, stopContext);
            return RunPunchPoints(card, head, curve, z, stopContext);
        // Tool 17 takes two passes over the same curve: first the strokes at its punch points,
        // then the knife along its path. The result of the pass is that of the knife.
        case 17:
            RunKissCut2Points(card, head, curve, z, stopContext);
            return SendKnifeCurve(card, head, m, curve, z, stopContext);
        default:
            return SendKnifeCurve(card, head, m, curve, z, stopContext);
    }
}

// Walks the cutting points and translates each type into moves, knife turns and outputs. Three
// values link a point to the one before: m_dLastPointAngle, the unwrapped angle the next turn
// starts from, m_dLastRawAngle, the angle as the point gave it, and q, the last point handled.
// They move on after a successful send, so the order of the points decides what is sent.
int CNewMotionCard::SendKnifeCurve(int card, int head, int mirrored, CCompoundCurve* curve, double z,
                                   void* stopContext) {
    const MachineParameters& p = m_Para;
    if (head < 0 || head >= kCutterCount || curve == nullptr)
        return -1;
    const int c = CardIndex(card);
    const int t = p.m_iCurrentTool[head];
    const int tool = ToolIndex(head);
    const bool newCutter = p.m_bK52080 || p.m_bNewCutter;
    const bool highest = p.m_bToolUpToHighestDuringInterval != 0;
    const int beam = curve->m_nKissCutVariant;
    CCuttingPointArray& points = curve->m_aCuttingPoints;

    // Depths grow downward from 0 at the top. Subtracting u from z cancels z, which leaves a
    // raised height that does not depend on the pass depth: with a maximal depth of 20, no
    // addition, an up height of 5, a thickness of 3 and z = 18, u is 5 + 3 - 2 = 6 and the raised
    // height 12, the same as 20 - 5 - 3.
    const double u = p.m_dCutterUpHeight[tool] + p.m_dMaterialThickness +
                     (z - p.m_MaximalCutterDepthX[head] - p.m_CutterDepthAdd[head]);
    const double corner = p.m_dLargeAngleT[tool];
    // Comes after u is worked out, so the addition lowers the raised height as much as the cutting
    // depth, and the stroke between the two keeps its length.
    if (t == 6)
        z += p.m_dHeightsetpforCrasingTool * curve->m_nCreaseMode;
    const double liftZ = z - u;
    const double topZ = 0.0;
    // The height map's compensation is added where every lift target is clamped and converted
    // (ClampLiftTarget), once for each point sent; adding it here as well would count it twice.

    double shift = 0.0;
    // The shift is the difference between the angle offsets of this head's tool and of head 0's
    // tool. With offsets of 92 and 90 a point at 359 is sent as 1. The guard below must remain a
    // named local: it has to live until the last point is sent.
    if (p.m_iMachineType == 4 && p.m_bM83050 && head == 1 && (t == 0 || t == 2 || t == 6))
        shift = p.m_dAngletoX[tool] - p.m_dAngletoX[ToolIndex(0)];
    // Taken off on every way out, a failed pass included: a later pass or run keeps the points.
    AngleShift angleShift(points, shift);

    // The curve's own cutting speed, when it has one, in place of the head's.
    SegmentSpeed curveSpeed{curve->m_dCutterValue};
    // The pointer refers to the local above and is valid just for this call. Cutting lines get it,
    // travel moves pass null.
    const SegmentSpeed* speed = curve->m_dCutterValue > 0.0 ? &curveSpeed : nullptr;
    // Set by the first point of a smooth run and cleared by the point types that break one. While
    // it is set, the next smooth point or the end point sends its change of angle ahead of its
    // line.
    bool follow = false;
    bool firstValveStroke = true;
    // The line helper reads this by reference, so a factor set by one point stays in force for
    // later lines until another point brings its own.
    double speedRatio = 1.0;
    const CuttingPointStruct* q = nullptr;

    // The stop has to be looked for before g_bStopRequest is raised here; the other way round
    // every failure would pass for a stop and go unreported. Raising it also ends the other loops
    // that watch it.
    auto fail = [&]() {
        // A stop that a sender saw is no failure: the pass ends all the same, without the message.
        if (!SendEndedByStop(card))
            ShowAndLogRunError(kTextCurveFailed);
        SetOutputOff(1, p.m_iA1StopPort);
        g_bStopRequest = 1;
        return -1;
    };

    for (int i = 0; i < points.GetSize(); ++i) {
        const CuttingPointStruct* pt = points[i];
        const int kind = pt->nType;
        // These types carry no angle for the knife, so w stays 0 for them. Without the newer
        // cutter they are skipped whole: no segment number, no polling, and q still names the
        // point before them.
        const bool valveKind = kind >= 6 && kind <= 9;
        if (valveKind && !newCutter)
            continue;

        // The unwrapped angle: the knife never turns by more than half a turn, a double blade by
        // more than a quarter.
        double w = 0.0;
        // Brings the point's angle next to the angle the knife stands at, which may have grown
        // past several turns. From 350 to a point at 10 the difference is -340, so h is 370, a
        // turn of 20. From 730 to a point at 5 it takes two rounds: h is first 365, then 725, a
        // turn of -5.
        if (!valveKind) {
            const double e = m_dLastPointAngle;
            double delta = pt->dAngle - e;
            double h = e + delta;
            do {
                if (delta > 180.0)
                    h = e + delta - 360.0;
                else if (delta < -180.0)
                    h = e + delta + 360.0;
                else
                    h = e + delta;
                delta = h - e;
            } while (std::abs(h - e) > 180.0);
            w = h;
            // For these tools an angle and the same angle half a turn on are the same cut, so the
            // shorter turn is taken: from 0 to 135 the knife goes to -45.
            if (t == 6 || p.m_bDoubleBlade[tool]) {
                if (delta > 90.0)
                    w = h - 180.0;
                else if (delta < -90.0)
                    w = h + 180.0;
            }
        }

        const double x = PointX(pt);
        const double y = PointY(pt);
        CPoint3D target(x, y, z);
        // Must come before n is read, since it writes the counter that n is taken from.
        SetRunSegmentNumber(card);
        const long n = m_lSegmentCounter[c];
        // Taken from the angles as the points gave them, not from w, which may include a half turn
        // for a double blade. If the points go from 135 to 140 while the knife stands at -45, w
        // becomes -40 and gear is 5, the same turn.
        const double gear = WrapHalfTurn(pt->dAngle - m_dLastRawAngle);

        auto line = [&](const CPoint3D& to) {
            CPoint3D point = to;
            point.m_dSpeedRatio = speedRatio;
            return SendMoveSegments(card, head, mirrored, point, n, 0, stopContext, 1, speed);
        };
        auto travel = [&](int h, const CPoint3D& to, int toolDown) {
            return SendMoveSegments(card, h, h == head ? mirrored : 0, to, n, 2, stopContext, toolDown,
                                    nullptr);
        };
        // Turns to an absolute angle, so it gets the unwrapped w. turnBy below gets a difference
        // instead; passing one kind of value to the other helper would turn the knife to a wrong
        // angle.
        auto turnTo = [&](double angle) {
            return SendKnifeAngle(card, head, mirrored, angle, 0, 0, stopContext, 1);
        };
        auto turnBy = [&](double angle) {
            return SendKnifeAngle(card, head, mirrored, angle, 1, 0, stopContext, 1);
        };
        auto toolMove = [&](const CPoint3D& to, bool down, bool fast) {
            return SendToolMove(card, head, mirrored, to, down, 0, stopContext, fast, 0);
        };

        bool ok = true;
        switch (kind) {
            case CuttingPointStruct::kStart: {
                // The first pass travels at the top height, later ones at the raised height. The
                // turn is sent before the tool goes down, so that the knife meets the material in
                // its cutting direction; then comes a fast move to the raised height and a slower
                // one to the depth.
                double travelZ = liftZ;
                if (m_bFirstPass) {
                    travelZ = topZ;
                    m_dLastCurveEndX = m_dLastCurveEndY = 0.0;
                }
                ok = travel(head, CPoint3D(x, y, travelZ), 0) && turnTo(w);
                if (ok && newCutter)
                    ok = BufferOutputOnWhenRoom(card, GetToolOutputPort(t, false, false), 0);
                ok = ok && toolMove(CPoint3D(x, y, liftZ), true, true) && toolMove(target, true, false);
                break;
            }
            case CuttingPointStruct::kEnd:
                // An unfinished smooth run still owes the change of angle up to this point, and it
                // is sent before the last line.
                if (follow)
                    ok = turnBy(gear);
                ok = ok && line(target);
                follow = false;
                if (ok) {
                    // After the last pass the tool goes up to the top; tool 7 first leaves the
                    // material in a separate slow move. Otherwise the raised height is enough,
                    // because the next curve's start travels there.
                    if (m_bLastPass) {
                        if (t == 7)
                            ok = toolMove(CPoint3D(x, y, liftZ), false, false) &&
                                 toolMove(CPoint3D(x, y, topZ), false, true);
                        else
                            ok = toolMove(CPoint3D(x, y, topZ), false, true);
                    } else {
                        ok = toolMove(CPoint3D(x, y, liftZ), false, false);
                    }
                }
                if (ok && m_bLastPass && newCutter)
                    ok = BufferOutputOffWhenRoom(card, GetToolOutputPort(t, beam != 0, false), 0);
                m_dLastCurveEndX = x;
                m_dLastCurveEndY = y;
                break;
            case CuttingPointStruct::kVertex: {
                follow = false;
                // A corner without a point before it is compared with itself: it is turned in the
                // material.
                const CuttingPointStruct* prev = q ? q : pt;
                // The lift point before this corner has already raised the tool, so the way here
                // is made at the raised height, and the turn comes before the plunge. With highest
                // set, the lift point sent no raise and this branch sends no plunge; the two cases
                // must stay matched.
                if (prev->nType == CuttingPointStruct::kLift) {
                    if (highest)
                        ok = line(target) && turnTo(w);
                    else
                        ok = line(CPoint3D(x, y, liftZ)) && turnTo(w) && toolMove(target, true, false);
                    break;
                }
                // The size of the turn the short way round, without its direction: from 350 to 10
                // the difference 340 becomes -20 and then 20.
                double cTurn = prev->dAngle - pt->dAngle;
                if (std::abs(cTurn) > 180.0)
                    cTurn = std::abs(cTurn) - 360.0;
                cTurn = std::abs(cTurn);
                const bool far = std::hypot(x - PointX(prev), y - PointY(prev)) > kNearMm;
                if (far)
                    ok = line(target);
                if (!ok)
                    break;
                // Up to the tool's limit the knife turns where it is, and a practically zero turn
                // sends nothing. Above it the tool is raised, turned and lowered again: with a
                // limit of 15, a corner of 10 turns in place and one of 20 is lifted. With highest
                // set, or for tool 15, the large turn is sent without a lift of its own.
                if (cTurn <= corner) {
                    if (cTurn > 0.00001)
                        ok = turnTo(w);
                } else if (highest || t == 15) {
                    ok = turnTo(w);
                } else if (cTurn > 0.00001) {
                    ok = toolMove(CPoint3D(x, y, liftZ), false, false) && turnTo(w) &&
                         toolMove(target, true, false);
                }
                break;
            }
            case CuttingPointStruct::kSmoothRun:
                speedRatio = pt->dSpeedFactor;
                // The first point of a run sends just its line. From the second on, the turn goes
                // into the stream ahead of the line it belongs to.
                if (follow) {
                    ok = turnBy(gear) && line(target);
                } else {
                    follow = true;
                    ok = line(target);
                }
                break;
            // Cuts up to the point and raises the tool there; the turn is left to the corner that
            // follows.
            case CuttingPointStruct::kLift:
                follow = false;
                ok = line(target);
                if (ok && !highest)
                    ok = toolMove(CPoint3D(x, y, liftZ), false, false);
                break;
            case CuttingPointStruct::kPunch:
            case CuttingPointStruct::kPunchBack:
            case CuttingPointStruct::kPunchListStart: {
                // These strokes go to head 1, whichever head cuts the curve. The point's list
                // number selects between the separate S3T_3 depths, for 1, and the usual depths of
                // head 1.
                const int b = pt->nPointList;
                const double depth = b == 1 ? p.m_MaximalCutterDepth_S3T_3 + p.m_CutterDepthAdd_S3T_3
                                            : p.m_MaximalCutterDepthX[1] + p.m_CutterDepthAdd[1];
                const double up = p.m_dCutterUpHeight[ToolIndex(1)] + p.m_dMaterialThickness;
                // Prepares a list of strokes: the knife tool's output goes off, head 1 travels to
                // half a millimetre above the height between strokes, and the valve comes on with
                // its waiting time. With a depth of 20 and an up of 8 that is 11.5, while the
                // strokes then run between 12 and 20.
                if (kind == CuttingPointStruct::kPunchListStart) {
                    ok = BufferOutputOffWhenRoom(card, GetToolOutputPort(t, beam != 0, false), 0) &&
                         SendMoveSegments(card, 1, 0, CPoint3D(x, y, depth - up - 0.5), n, 2, stopContext, b,
                                          nullptr) &&
                         BufferPunchValveOn(card, b, 0) &&
                         BufferDelay(card, p.m_dCutterDownWaitTimeBefore[10], 0);
                    break;
                }
                // The type of the point gives the direction. The first stroke of this call gets
                // five times the angle, 10000 instead of 2000.
                double turn = kind == CuttingPointStruct::kPunch ? 2000.0 : -2000.0;
                if (firstValveStroke)
                    turn *= 5.0;
                firstValveStroke = false;
                // The turn is sent ahead of the plunge, and the pulse on the stop port, on and
                // then off, follows the retreat. The chain ends at the first send that fails, so
                // no later step is sent without the ones before it.
                ok =
                    SendMoveSegments(card, 1, 0, CPoint3D(x, y, depth - up), n, 2, stopContext, b, nullptr) &&
                    SendKnifeAngle(card, 1, 0, turn, 0, 0, stopContext, 0) &&
                    SendToolMove(card, 1, 0, CPoint3D(x, y, depth), true, 0, stopContext, false, b) &&
                    SendToolMove(card, 1, 0, CPoint3D(x, y, depth - up), false, 0, stopContext, false, b) &&
                    BufferOutputOnWhenRoom(card, p.m_iA1StopPort, 0) &&
                    BufferOutputOffWhenRoom(card, p.m_iA1StopPort, 0);
                break;
            }
            // The counterpart of the list start: the valve goes off, its waiting time passes, the
            // stop port is off, and head 1 is turned back to 0.
            case CuttingPointStruct::kPunchListEnd:
                ok = BufferPunchValveOff(card, pt->nPointList, 0) &&
                     BufferDelay(card, p.m_dCutterUpWaitTimeBefore[10], 0) &&
                     BufferOutputOffWhenRoom(card, p.m_iA1StopPort, 0) &&
                     SendKnifeAngle(card, 1, 0, 0.0, 0, 0, stopContext, 0);
                break;
            case CuttingPointStruct::kCornerLoopStart:
                follow = false;
                ok = line(target);
                break;
            // Turns by the change of angle before every line, even at the first such point, and
            // uses the point's own speed factor.
            case CuttingPointStruct::kTurnThenCut:
            case CuttingPointStruct::kCornerLoopStep:
                follow = false;
                speedRatio = pt->dSpeedFactor;
                ok = turnBy(gear) && line(target);
                break;
            default:
                break;
        }
        m_iSendResult[c] = ok ? 1 : 0;
        if (!ok)
            return fail();

        // Moved on after a successful send, whether or not the point sent a turn, because the next
        // point's angle is unwrapped from here.
        m_dLastPointAngle = w;
        m_dKnifeAngle = w;
        m_dLastRawAngle = pt->dAngle;
        q = pt;

        // A stop noticed between two points ends the loop and still returns 1, so 1 does not prove
        // that the whole curve was sent; the caller has to look at g_bStopRequest. The axes are
        // enabled again so that the next run can move.
        if (!PollRunMessagesOf(*this, card))
            break;
        if (g_bStopRequest) {
            EnableAxes(card);
            break;
        }
    }
    return 1;
}

// --- The point-tool runs ----------------------------------------------------------------------------

namespace {

// Between two points of a point-tool run: card 1 serves the operator's pause, resume and stop; a
// stop (or a stop request) ends the run, the axes enabled again for the next one.
bool PointRunEnds(CNewMotionCard& machine, int card) {
    if (card == 1 && !PollRunMessages(machine))
        return true;
    // Looked at for every card, so a request raised while card 1 is served also ends a run on
    // another card.
    if (g_bStopRequest) {
        machine.EnableAxes(card);
        return true;
    }
    return false;
}

// A point-tool run needs a head, a curve and the head's current tool to be that run's tool.
bool RunsPointTool(const MachineParameters& p, int head, const CCompoundCurve* curve, int tool) {
    // The order of the tests matters: the head must be known to be in range before it is used as
    // an index.
    return head >= 0 && head < kCutterCount && curve != nullptr && p.m_iCurrentTool[head] == tool;
}

// The curve's points in order, each numbered as the segment the view follows; at a punch point
// the strokes of the curve's variant are sent and their success is the card's send result, a
// failed send failing the run. Between two points the operator's pause and stop are served.
template <class NumberSegment, class SendStrokes, class Fail>
int RunAtPunchPoints(CNewMotionCard& machine, int card, CCompoundCurve& curve, NumberSegment numberSegment,
                     SendStrokes sendStrokes, Fail fail) {
    const int c = CardIndex(card);
    const int variant = curve.m_nKissCutVariant;
    CCuttingPointArray& points = curve.m_aCuttingPoints;
    for (int i = 0; i < points.GetSize(); ++i) {
        const CuttingPointStruct* pt = points[i];
        // Sets the counter that is handed to the strokes below, so it has to run first. Points of
        // other types are numbered too, but send nothing.
        numberSegment();
        if (pt->nType == CuttingPointStruct::kPunch) {
            const bool ok = sendStrokes(pt, machine.m_lSegmentCounter[c], variant);
            machine.m_iSendResult[c] = ok ? 1 : 0;
            if (!ok)
                return fail();
        }
        if (PointRunEnds(machine, card))
            return 1;
    }
    return 1;
}

}  // namespace

// The stroke is made by the valve, not by the Z axis, so the height is sent as 0 and the depth is
// not used. The head waits before the valve comes on so that it stands still. The wait with the
// valve on joins two settings: 20 after going down and 30 before going up make one delay of 50.
int CNewMotionCard::RunPunchPoints(int card, int head, CCompoundCurve* curve, double /*depth*/,
                                   void* stopContext) {
    const MachineParameters& p = m_Para;
    if (!RunsPointTool(p, head, curve, 10))
        return RunFailed(card, true);
    return RunAtPunchPoints(
        *this, card, *curve, [&] { SetRunSegmentNumber(card); },
        [&](const CuttingPointStruct* pt, long n, int variant) {
            return SendMoveSegments(card, head, variant, CPoint3D(PointX(pt), PointY(pt), 0.0), n, 2,
                                    stopContext, variant, nullptr) &&
                   BufferDelay(card, p.m_dCutterDownWaitTimeBefore[10], 0) &&
                   BufferPunchValveOn(card, variant, 0) &&
                   BufferDelay(card, p.m_dCutterDownWaitTimeAfter[10] + p.m_dCutterUpWaitTimeBefore[10], 0) &&
                   BufferPunchValveOff(card, variant, 0) &&
                   BufferDelay(card, p.m_dCutterUpWaitTimeAfter[10], 0) &&
                   BufferPunchValveOff(card, variant, 0);
        },
        [&] { return RunFailed(card, true); });
}

// Here the Z axis makes the stroke. Both heights come from the head's own settings rather than
// from the depth passed in: a maximal depth of 20 with no addition, an up height of 5 and a
// thickness of 3 give 20 down and 12 up. Each point is travelled to at the upper height, and the
// tool returns there before the next one.
int CNewMotionCard::RunKissCut2Points(int card, int head, CCompoundCurve* curve, double /*depth*/,
                                      void* stopContext) {
    const MachineParameters& p = m_Para;
    if (!RunsPointTool(p, head, curve, 17))
        return RunFailed(card, true);
    const double zDown = p.m_MaximalCutterDepthX[head] + p.m_CutterDepthAdd[head];
    const double zUp = zDown - (p.m_dCutterUpHeight[17] + p.m_dMaterialThickness);
    return RunAtPunchPoints(
        *this, card, *curve, [&] { SetRunSegmentNumber(card); },
        [&](const CuttingPointStruct* pt, long n, int variant) {
            const double x = PointX(pt);
            const double y = PointY(pt);
            return SendMoveSegments(card, head, variant, CPoint3D(x, y, zUp), n, 2, stopContext, variant,
                                    nullptr) &&
                   SendToolMove(card, head, 0, CPoint3D(x, y, zDown), true, 0, stopContext, false, variant) &&
                   BufferDelay(card, p.m_dCutterDownWaitTimeAfter[17], 0) &&
                   SendToolMove(card, head, 0, CPoint3D(x, y, zUp), false, 0, stopContext, false, 0);
        },
        [&] { return RunFailed(card, true); });
}

// Sends one stroke per call, at the curve's first point; further points are not looked at. The
// valve stays on from the first pass to the last, so m_bFirstPass and m_bLastPass must be set
// correctly before each call. Failures are returned without a message.
int CNewMotionCard::RunRotaryPunch(int card, int head, int variant, CCompoundCurve* curve, double /*depth*/,
                                   void* stopContext) {
    const MachineParameters& p = m_Para;
    // Counted before the check, so a refused call also changes the direction of the next stroke.
    ++m_iPunchRunCount;
    if (!RunsPointTool(p, head, curve, 10))
        return RunFailed(card, false);
    const int c = CardIndex(card);
    // Variant 1 has depth settings of its own; the others use those of the head.
    const double depthAdd = variant == 1 ? p.m_CutterDepthAdd_S3T_3 : p.m_CutterDepthAdd[head];
    const double maxDepth = variant == 1 ? p.m_MaximalCutterDepth_S3T_3 : p.m_MaximalCutterDepthX[head];
    const double zDown = maxDepth + depthAdd;
    const double lift = p.m_dCutterUpHeight[10] + p.m_dMaterialThickness;
    const int port = p.m_iA1StopPort;
    double turn = 1000.0;
    CCuttingPointArray& points = curve->m_aCuttingPoints;

    bool ok = true;
    if (points.GetSize() > 0) {
        const CuttingPointStruct* pt = points[0];
        const double x = PointX(pt);
        const double y = PointY(pt);
        if (m_bFirstPass)
            ok = SendMoveSegments(card, head, variant, CPoint3D(x, y, 0.0), m_lSegmentCounter[c], 2,
                                  stopContext, variant, nullptr) &&
                 BufferPunchValveOn(card, variant, 0) &&
                 BufferDelay(card, p.m_dCutterDownWaitTimeBefore[10], 0);
        if (ok) {
            SetRunSegmentNumber(card);
            const long n = m_lSegmentCounter[c];
            // With an odd count a punch turns by +1000, with an even one by -1000. A back stroke
            // turns by -1000 in either case.
            if (pt->nType == CuttingPointStruct::kPunch || pt->nType == CuttingPointStruct::kPunchBack) {
                // Successive runs alternate the direction of a stroke; a back stroke always turns back.
                if (pt->nType == CuttingPointStruct::kPunchBack || m_iPunchRunCount % 2 == 0)
                    turn = -turn;
                ok = SendMoveSegments(card, head, variant, CPoint3D(x, y, zDown - lift), n, 2, stopContext,
                                      variant, nullptr) &&
                     BufferOutput(card, port, false, 0) &&
                     SendKnifeAngle(card, head, 0, turn, 0, 0, stopContext, 0) &&
                     SendToolMove(card, head, 0, CPoint3D(x, y, zDown), true, 0, stopContext, false,
                                  variant) &&
                     SendToolMove(card, head, 0, CPoint3D(x, y, zDown - lift), false, 0, stopContext, false,
                                  variant) &&
                     BufferOutput(card, port, true, 0) && BufferOutput(card, port, false, 0);
            }
        }
    }
    // Stands outside the test for points, so that a last curve without points still switches the
    // valve off.
    if (ok && m_bLastPass)
        ok = BufferPunchValveOff(card, variant, 0) && BufferDelay(card, p.m_dCutterUpWaitTimeBefore[10], 0);
    m_iSendResult[c] = ok ? 1 : 0;
    if (!ok)
        return RunFailed(card, false);
    // A stop that arrived while the stroke was sent makes this run return -1, although the sends
    // succeeded.
    if (!g_bStopRequest)
        return 1;
    EnableAxes(card);
    RunFailed(card, false);
    return -1;
}

// --- The V-cut run ----------------------------------------------------------------------------------

int CNewMotionCard::RunVCutCurve(int card, int head, int mirrored, CCompoundCurve* curve, double depth,
                                 void* stopContext) {
    // Cuts with a slanted knife in one of two ways. With a V-cut port the head stays at cutting
    // depth beside the line, and an output moves the knife in and out. Without one the Z axis does
    // it, and the head is shifted sideways with the height so that the knife goes in along its
    // slant.
    const MachineParameters& p = m_Para;
    if (head < 0 || head >= kCutterCount || curve == nullptr)
        return RunFailed(card, true);
    const int c = CardIndex(card);
    constexpr int type = 1;
    CCuttingPointArray& points = curve->m_aCuttingPoints;

    // The angle shift of the second head of some machines; the key that switches it is not in the
    // parameter file yet, so it reads as off.
    const int s24060 = 0;
    double shift = 0.0;
    if (s24060 && head == 1 && p.m_iMachineType == 4)
        shift = p.m_dAngletoX[ToolIndex(1)] - p.m_dAngletoX[ToolIndex(0)];
    AngleShift angleShift(points, shift);

    // Worked out as in the knife curve: depth - lift gives the raised height, and the pass depth
    // cancels out.
    double lift = p.m_dCutterUpHeight[type] + p.m_dMaterialThickness +
                  (depth - p.m_MaximalCutterDepthX[head] - p.m_CutterDepthAdd[head]);
    // Depth and lift change by the same amount, so the raised height stays and the cut alone gets
    // shallower or deeper. With a thickness of 10 and a slant depth of 8, cut is 2: a depth of 30
    // and a lift of 18 become 28 and 16, and the raised height is 12 both times.
    if (curve->m_bInclined == 1) {
        if (p.m_bClinedAngleMode) {
            const double cut = p.m_dMaterialThickness - p.m_dClinedAngleDepth;
            depth -= cut;
            lift -= cut;
        } else {
            depth += p.m_dClinedSingleCompensation;
            lift += p.m_dClinedSingleCompensation;
        }
    }
    const bool port = p.m_iVCutPort >= 1;
    // Without a port this is how far a slanted knife moves sideways over the height of the lift: a
    // lift of 10 at an angle of -45 gives 10, at 45 it gives -10. The angle is a divisor through
    // its tangent and must not be 0. It uses the corrected lift, so it has to follow the block
    // above.
    const double offset = port ? p.m_dVCutToolWidth : lift / std::tan(Radians(-p.m_dClinedAngle[head]));
    // Moves the point at right angles to the knife's angle: with a positive offset, toward -y at
    // an angle of 0 and toward +x at 90.
    auto shifted = [&](double x, double y, double angle, double z) {
        return CPoint3D(x + offset * std::sin(Radians(angle)), y - offset * std::cos(Radians(angle)), z);
    };

    // Adds up the steps from the first point for as long as smooth points follow, and stops once
    // the sum passes 10 mm: steps of 4, 4 and 4 reach 12 at the third. The flag is raised here but
    // not cleared.
    if (port) {
        double sum = 0.0;
        for (int i = 0; i + 1 < points.GetSize() && points[i + 1]->nType == CuttingPointStruct::kSmoothRun;
             ++i) {
            sum += std::hypot(PointX(points[i + 1]) - PointX(points[i]),
                              PointY(points[i + 1]) - PointY(points[i]));
            if (sum > 10.0) {
                m_bLongLeadIn = 1;
                break;
            }
        }
    }

    // The curve's own cutting speed, when it has one, in place of the head's.
    SegmentSpeed curveSpeed{curve->m_dCutterValue};
    const SegmentSpeed* speed = curve->m_dCutterValue > 0.0 ? &curveSpeed : nullptr;
    bool smoothPending = false;
    // Starts with the first point's own angle, so that point sees no change of angle.
    double prevAngle = points.GetSize() > 0 ? points[0]->dAngle : 0.0;
    const CuttingPointStruct* prev = nullptr;

    for (int i = 0; i < points.GetSize(); ++i) {
        const CuttingPointStruct* pt = points[i];
        const double a = pt->dAngle;
        const double x = PointX(pt);
        const double y = PointY(pt);
        // The turn from the last angle, taken the short way: from 350 to 10 it is 20, so the knife
        // angle grows to 370 instead of going back. A double blade may also use the opposite
        // direction, so 135 becomes -45.
        double d = a - m_dLastPointAngle;
        if (p.m_bDoubleBlade[type]) {
            if (d > 90.0)
                d -= 180.0;
            else if (d < -90.0)
                d += 180.0;
        } else {
            if (d > 180.0)
                d -= 360.0;
            else if (d < -180.0)
                d += 360.0;
        }
        // The turn is measured from m_dLastPointAngle but added to m_dKnifeAngle, so both must
        // hold the same angle. Both senders leave them equal after each point. A point that sends
        // no turn still adds its share, and the next absolute turn takes it in.
        m_dKnifeAngle += d;
        SetRunSegmentNumber(card);
        const long n = m_lSegmentCounter[c];

        auto cut = [&](const CPoint3D& to) {
            return SendMoveSegments(card, head, mirrored, to, n, 0, stopContext, 1, speed);
        };
        auto toolMove = [&](const CPoint3D& to, bool down, bool fast) {
            return SendToolMove(card, head, mirrored, to, down, 0, stopContext, fast, 0);
        };
        auto turnTo = [&]() {
            return SendKnifeAngle(card, head, mirrored, m_dKnifeAngle, 0, 0, stopContext, 1);
        };
        auto turnBy = [&](double g) { return SendKnifeAngle(card, head, mirrored, g, 1, 0, stopContext, 1); };
        // Takes the knife out through the port: a wait, the output off, then a wait for the
        // movement to finish. The head must not move on before that. enter below does the same in
        // the other direction.
        auto leave = [&]() {
            const bool ok = BufferDelay(card, p.m_dCutterUpWaitTimeBefore[type], 0) &&
                            BufferOutput(card, p.m_iVCutPort, false, 0);
            if (ok)
                BufferDelay(card, p.m_dCutterUpWaitTimeAfter[type], 0);
            return ok;
        };
        auto enter = [&]() {
            const bool ok = BufferDelay(card, p.m_dCutterDownWaitTimeBefore[type], 0) &&
                            BufferOutput(card, p.m_iVCutPort, true, 0);
            if (ok)
                BufferDelay(card, p.m_dCutterDownWaitTimeAfter[type], 0);
            return ok;
        };

        bool ok = true;
        switch (pt->nType) {
            case CuttingPointStruct::kStart:
                // The head comes down and turns while it stands beside the line. After that the
                // knife goes in, through the port or by the slanted move from the shifted point
                // onto the real one.
                smoothPending = false;
                ok = SendMoveSegments(card, head, mirrored,
                                      shifted(x, y, a, m_bFirstPass ? 0.0 : depth - lift), n, 2, stopContext,
                                      0, nullptr) &&
                     toolMove(shifted(x, y, a, port ? depth : depth - lift), true, false) && turnTo();
                if (ok) {
                    if (port)
                        ok = enter();
                    else
                        toolMove(CPoint3D(x, y, depth), true, false);
                }
                break;
            case CuttingPointStruct::kEnd:
                // Without a port the knife leaves along its slant, toward the shifted point. After
                // that the head goes over the real point, at the top after the last pass and
                // otherwise at the raised height.
                smoothPending = false;
                if (port)
                    ok = cut(shifted(x, y, a, depth)) && leave();
                else
                    ok = cut(CPoint3D(x, y, depth)) && toolMove(shifted(x, y, a, depth - lift), false, false);
                ok = ok &&
                     toolMove(m_bLastPass ? CPoint3D(x, y, 0.0) : CPoint3D(x, y, depth - lift), false, true);
                break;
            case CuttingPointStruct::kVertex: {
                smoothPending = false;
                // The knife is already out, so the head goes straight to the position shifted for
                // the new angle, turns there and lets the knife in again.
                if (prev != nullptr && prev->nType == CuttingPointStruct::kLift) {
                    if (port)
                        ok = cut(shifted(x, y, a, depth)) && turnTo() && enter();
                    else
                        ok = cut(shifted(x, y, a, depth - lift)) && turnTo() &&
                             toolMove(CPoint3D(x, y, depth), true, false);
                    break;
                }
                // With a port the corner is reached with the offset of the old angle, because the
                // knife has not turned yet.
                const CPoint3D corner = port ? shifted(x, y, prevAngle, depth) : CPoint3D(x, y, 0.0);
                double distance = 0.0;
                if (prev != nullptr) {
                    const double pz = prev->pDot ? prev->pDot->m_dZ : 0.0;
                    distance =
                        std::sqrt(std::pow(corner.m_dX - PointX(prev), 2) +
                                  std::pow(corner.m_dY - PointY(prev), 2) + std::pow(corner.m_dZ - pz, 2));
                }
                if (distance > kNearMm)
                    ok = cut(CPoint3D(corner.m_dX, corner.m_dY, depth));
                if (!ok)
                    break;
                double turn = prevAngle - a;
                if (std::abs(turn) > 180.0)
                    turn = std::abs(turn) - 360.0;
                // The knife comes out for a turn above the tool's limit, or after a way of more
                // than 50 mm, but in both cases the turn must exceed 4 degrees. With a limit of
                // 15, a turn of 10 after 60 mm takes it out and the same turn after 30 mm does
                // not; a turn of 3 does not after either. Once out, it turns, and the head moves
                // to the position for the new angle before the knife goes in again.
                if ((std::abs(turn) > p.m_dLargeAngleT[type] || distance > 50.0) && std::abs(turn) > 4.0) {
                    if (port)
                        ok = leave() && turnTo() && cut(shifted(x, y, a, depth)) && enter();
                    else
                        ok = toolMove(shifted(x, y, prevAngle, depth - lift), false, false) && turnTo() &&
                             cut(shifted(x, y, a, depth - lift)) &&
                             toolMove(CPoint3D(x, y, depth), true, false);
                } else if (turn > 1e-20) {
                    ok = turnBy(WrapHalfTurn(a - prevAngle));
                }
                break;
            }
            case CuttingPointStruct::kSmoothRun: {
                // Each smooth point is shifted by its own angle, so the offset turns along with
                // the curve.
                CPoint3D target = port ? shifted(x, y, a, depth) : CPoint3D(x, y, depth);
                target.m_dSpeedRatio = pt->dSpeedFactor;
                if (smoothPending) {
                    ok = turnBy(WrapHalfTurn(a - prevAngle)) && cut(target);
                } else {
                    smoothPending = true;
                    ok = cut(target);
                }
                break;
            }
            case CuttingPointStruct::kLift:
                smoothPending = false;
                // The offset of the previous angle is used, since the knife has not turned when it
                // arrives and leaves; the next corner sends the turn.
                if (port)
                    ok = cut(shifted(x, y, prevAngle, depth)) && leave();
                else
                    ok = cut(CPoint3D(x, y, depth)) &&
                         toolMove(shifted(x, y, prevAngle, depth - lift), false, false);
                break;
            default:
                break;
        }
        m_iSendResult[c] = ok ? 1 : 0;
        if (!ok)
            return RunFailed(card, true);

        // Kept as the point gave it, because the offsets and the size of a corner are worked out
        // from it, while the unwrapped angle below serves the next turn.
        prevAngle = a;
        m_dLastPointAngle = m_dKnifeAngle;
        prev = pt;
        if (PointRunEnds(*this, card))
            return 1;
    }
    return 1;
}

// --- The tool path sender ---------------------------------------------------------------------------

namespace {

// The point on the arc of the block halfway from start to its end (the arc's centre is absolute).
CPoint3D ArcMiddle(const CPoint3D& start, const PointSegment& block) {
    // The centre and the end must not be null, and the radius must be above 0; SendToolPath checks
    // both before it calls. About a centre at (0, 0) with radius 10, the arc from (10, 0) to (0,
    // 10) has its middle at 45 degrees when counter-clockwise, about (7.07, 7.07), and at -135
    // degrees when clockwise. The height is that of the start.
    const CPoint3D& centre = *block.GetCenterPoint();
    const CPoint3D& end = *block.GetEndPoint();
    const double r = block.GetRadius();
    const double a0 = std::atan2(start.m_dY - centre.m_dY, start.m_dX - centre.m_dX);
    const double a1 = std::atan2(end.m_dY - centre.m_dY, end.m_dX - centre.m_dX);
    // Counter-clockwise sweeps are positive; an arc back to its start is a full turn.
    const double size = card_arcs::SweepBetween(a0, a1, block.IsClockwise());
    const double sweep = block.IsClockwise() ? -size : size;
    const double middle = a0 + sweep / 2.0;
    return CPoint3D(centre.m_dX + r * std::cos(middle), centre.m_dY + r * std::sin(middle), start.m_dZ);
}

}  // namespace

// Returns 1 for success and 0 for a failure, unlike the curve passes with their -1. The list is a
// copy, so the removal below leaves the caller's list alone; the blocks it points to are neither
// changed nor deleted. The curve may be null and serves just for its speed.
int CNewMotionCard::SendToolPath(int card, int head, std::vector<PointSegment*> points, CCompoundCurve* curve,
                                 void* stopContext, int /*flag*/) {
    const MachineParameters& p = m_Para;
    const int c = CardIndex(card);
    if (head < 0 || head >= kCutterCount)
        return 0;
    // After this each block has an end point, which at relies on without a check of its own.
    points.erase(
        std::remove_if(points.begin(), points.end(),
                       [](const PointSegment* s) { return s == nullptr || s->GetEndPoint() == nullptr; }),
        points.end());
    if (points.empty())
        return 1;
    const int tool = ToolIndex(head);
    // The points' depths count from the material's top; the lift height is the tool's up height
    // above it.
    const double top = p.m_MaximalCutterDepthX[head] + p.m_CutterDepthAdd[head] - p.m_dMaterialThickness;
    // With a maximal depth of 20, no addition, a thickness of 3 and an up height of 5, top is 17
    // and lift is 12. A block whose Z is 2 is then sent at 19.
    const double lift = top - p.m_dCutterUpHeight[tool];
    auto at = [&](const PointSegment* s) {
        const CPoint3D* e = s->GetEndPoint();
        return CPoint3D(e->m_dX, e->m_dY, top + e->m_dZ);
    };
    SegmentSpeed curveSpeed{curve != nullptr ? curve->m_dCutterValue : 0.0};
    const SegmentSpeed* speed = curveSpeed.speed > 0.0 ? &curveSpeed : nullptr;
    // An arc is sent with its speed and acceleration as numbers, so the head's speed has to be
    // filled in here, while a line may pass null. A tool without an acceleration above 0 takes the
    // general one.
    const double arcSpeed = speed != nullptr ? speed->speed : p.m_dCuttingSpeedX[head];
    const double arcAcceleration = p.m_dCUttingAcc[tool] > 0.0 ? p.m_dCUttingAcc[tool] : p.m_dPublicAcc;

    // One number serves the whole path, so it is set once, before the first move.
    SetRunSegmentNumber(card);
    const long n = m_lSegmentCounter[c];
    // The first block gives just the place to go down at: a travel at the lift height, then the
    // plunge. The loop therefore starts with the second.
    CPoint3D here = at(points.front());
    bool ok = SendMoveSegments(card, head, 0, CPoint3D(here.m_dX, here.m_dY, lift), n, 2, stopContext, 0,
                               nullptr) &&
              SendToolMove(card, head, 0, here, true, 0, stopContext, false, 0);
    for (std::size_t i = 1; ok && i < points.size(); ++i) {
        const PointSegment* block = points[i];
        const CPoint3D target = at(block);
        // An arc without a centre or a radius is sent as a straight line to its end.
        if (block->IsArc() && block->GetCenterPoint() != nullptr && block->GetRadius() > 0.0) {
            CPoint3D start = here;
            CPoint3D end = target;
            // The arc keeps the height it starts at, whatever height its end point names. here
            // takes over that height too, so that the next block starts where the tool really is.
            end.m_dZ = here.m_dZ;
            ok = SendArcSegment(card, head, start, ArcMiddle(start, *block), end, n, arcSpeed,
                                arcAcceleration);
            here = end;
        } else {
            // Rapid blocks are sent as travel, without the curve's speed, but at the depth that
            // they name themselves.
            ok = SendMoveSegments(card, head, 0, target, n, block->IsRapid() ? 2 : 0, stopContext, 1,
                                  block->IsRapid() ? nullptr : speed);
            here = target;
        }
        // A stop leaves ok as it was, so a stopped path whose sends succeeded returns 1.
        if (!ok || !PollRunMessagesOf(*this, card) || g_bStopRequest)
            break;
    }
    // The closing lift goes straight up from the last position reached. It is left out after a
    // failed send or a stop request.
    if (ok && !g_bStopRequest)
        ok = SendToolMove(card, head, 0, CPoint3D(here.m_dX, here.m_dY, lift), false, 0, stopContext, false,
                          0);
    m_iSendResult[c] = ok ? 1 : 0;
    return ok ? 1 : 0;
}
