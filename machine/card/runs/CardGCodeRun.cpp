// The G-code program runs: the body of the cutting thread for a program of the main window (the
// outline of its area, or the program on a router head with the spindle on), the router block
// sender, the sender of the blocks a curve carries, and the straight and arc program moves on the
// look-ahead stream.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/PointSegment.h"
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
#include "platform/mfc/Time.h"

namespace {

constexpr int kTextHeadNotRouter = 655;
constexpr int kTextNoProgram = 656;
constexpr int kTextRunFailed = 1055;
constexpr int kRouterTool = 7;
constexpr int kReferenceHead = 4;
constexpr int kSwitchWaitMs = 10;
constexpr int kTravel = 2;
// A program point this close to the previous one closes a full circle.
constexpr double kFullCircleMm = 0.0001;
constexpr double kSamePointMm = 0.01;
// The longest wait one buffered delay holds (ms): a longer dwell is buffered in pieces.
constexpr double kLongestBufferedDelayMs = 60000.0;
// A program that would leave the travel or cut deeper than the head may: its line, the axis and
// the limit (mm, machine coordinates).
constexpr int kTextProgramPastTravel = 2790;
// A program point above the raised head, held at the top: its line, told once a run.
constexpr int kTextProgramAboveHead = 2791;
// The chords of an arc that the card cannot cut keep within this share of the fitting error;
// without one, within this distance (mm).
constexpr double kChordShareOfFittingError = 0.5;
constexpr double kDefaultChordDeviationMm = 0.01;
constexpr double kSameZMm = 1e-6;
constexpr int kMostChordsPerArc = 100000;

bool IsHead(int head) {
    return head >= 0 && head < kCutterCount;
}

// The blocks that can be sent: a block without an end point is nothing to move to.
std::vector<PointSegment*> UsableBlocks(std::vector<PointSegment*> blocks) {
    blocks.erase(
        std::remove_if(blocks.begin(), blocks.end(),
                       [](const PointSegment* b) { return b == nullptr || b->GetEndPoint() == nullptr; }),
        blocks.end());
    return blocks;
}

using card_arcs::kTurn;
using card_arcs::SweepBetween;

// The sweep in radians from a to b about c in XY, in (0, 2 pi].
double ArcSweep(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, bool clockwise) {
    return SweepBetween(std::atan2(a.m_dY - c.m_dY, a.m_dX - c.m_dX),
                        std::atan2(b.m_dY - c.m_dY, b.m_dX - c.m_dX), clockwise);
}

// The chord points of an arc from start to end about the centre in the plane (0 XY, 1 ZX, 2 YZ),
// after the start up to the end itself: the coordinate along the plane's normal moves evenly with
// the turn (a helix), and so does the radius when start and end lie at different distances from
// the centre. Each chord keeps within deviation of the arc.
void ArcChordPoints(const CPoint3D& start, const CPoint3D& end, const CPoint3D& centre, bool clockwise,
                    int plane, double deviation, std::vector<CPoint3D>& points) {
    const GCodePlaneAxes axes = GCodePlaneAxesOf(plane);
    auto a = [&](const CPoint3D& p) {
        return GCodeAxisValue(p, axes.first) - GCodeAxisValue(centre, axes.first);
    };
    auto b = [&](const CPoint3D& p) {
        return GCodeAxisValue(p, axes.second) - GCodeAxisValue(centre, axes.second);
    };
    const double r0 = std::hypot(a(start), b(start));
    const double r1 = std::hypot(a(end), b(end));
    const double radius = std::max(r0, r1);
    const double from = std::atan2(b(start), a(start));
    // An end on the start closes a full turn.
    const double sweep = std::hypot(a(end) - a(start), b(end) - b(start)) < kFullCircleMm
                             ? kTurn
                             : SweepBetween(from, std::atan2(b(end), a(end)), clockwise);
    int n = 1;
    if (radius > deviation) {
        const double step = 2.0 * std::acos(1.0 - deviation / radius);
        n = static_cast<int>(
            std::clamp(std::ceil(sweep / step), 1.0, static_cast<double>(kMostChordsPerArc)));
    }
    const double s0 = GCodeAxisValue(start, axes.normal);
    const double s1 = GCodeAxisValue(end, axes.normal);
    for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / n;
        const double angle = from + (clockwise ? -sweep : sweep) * t;
        const double r = r0 + (r1 - r0) * t;
        CPoint3D p;
        SetGCodeAxisValue(p, axes.first, GCodeAxisValue(centre, axes.first) + r * std::cos(angle));
        SetGCodeAxisValue(p, axes.second, GCodeAxisValue(centre, axes.second) + r * std::sin(angle));
        SetGCodeAxisValue(p, axes.normal, s0 + (s1 - s0) * t);
        points.push_back(p);
    }
    points.emplace_back(end.m_dX, end.m_dY, end.m_dZ);
}

// One move of a router program on the machine, to a point of the program in the machine's
// coordinates (from the table origin, Z as the lift's depth) before the head's offsets. An arc
// move is cut by the card in the XY plane from the point before it.
struct ProgramMove {
    CPoint3D target;
    int kind = 1;  // 0 rapid, 1 feed, 2 Z rising, 3 Z falling
    bool fast = false;
    double feed = 0.0;  // mm/min
    bool arc = false;
    CPoint3D centre;
    double radius = 0.0;
    bool clockwise = false;
    bool full = false;
    // The way to the program's start at the top before the first move: no block of the program.
    bool approach = false;
};

// How a router head runs a program's blocks: where each point lies on the machine and the moves
// each block makes.
class RouterProgram {
public:
    RouterProgram(const MachineParameters& p, int head, int tool, bool secondCutter) {
        const double depthAdd = p.m_iMachineType == 3 && secondCutter && (head == 0 || head == 1)
                                    ? p.m_CutterDepthAdd_X[head]
                                    : p.m_CutterDepthAdd[head];
        m_zBase = p.m_MaximalCutterDepthX[head] + depthAdd;
        m_up = p.m_dCutterUpHeight[tool];
        m_thickness = p.m_dMaterialThickness;
        m_ox = p.m_dTableOriginX;
        m_oy = p.m_dTableOriginY;
        // The head's travel speeds (m/min): across the table, and of the lift alone.
        m_travelFeed = p.m_dAxisXYAirSpeed[tool] * 1000.0;
        m_liftTravelFeed = p.m_dCutterFastSpeed[tool] * 1000.0;
        m_deviation = p.m_dFittingError > 0.0 ? p.m_dFittingError * kChordShareOfFittingError
                                              : kDefaultChordDeviationMm;
    }

    // Program Z grows upwards from the material's top, machine Z downwards from the raised head.
    CPoint3D Machine(const CPoint3D& point) const {
        CPoint3D m(point.m_dX + m_ox, point.m_dY + m_oy, m_zBase - point.m_dZ - m_thickness);
        m.m_dSpeedRatio = point.m_dSpeedRatio;
        return m;
    }

    static int KindOf(const PointSegment& block, const CPoint3D& previous) {
        if (block.IsZOnly())
            return block.GetEndPoint()->m_dZ > previous.m_dZ ? 2 : 3;
        return block.IsRapid() ? 0 : 1;
    }

    // A rapid runs at the head's travel speed, every other block at its own feed (F is modal: the
    // reader gives each block the F in force, arcs included).
    double FeedOf(const PointSegment& block) const {
        const double travel = block.IsZOnly() ? m_liftTravelFeed : m_travelFeed;
        return block.IsRapid() && travel > 0.0 ? travel : block.GetFeed();
    }

    // The moves of a block that starts at previous (program coordinates, mm); a dwell has none.
    // The first move of the program is preceded by the approach with the head raised, at the
    // travel speed: a block that cuts is approached at its start, where the head goes down to the
    // program's height at the block's feed and then cuts the block as written; a rapid is
    // approached above its end. cardArcs: arcs in the XY plane at one height go to the card as
    // arcs; otherwise every arc is cut as chords.
    void Moves(const PointSegment& block, const CPoint3D& previous, bool first, bool cardArcs,
               std::vector<ProgramMove>& moves) const {
        if (block.IsDwell())
            return;
        const CPoint3D& end = *block.GetEndPoint();
        const double feed = FeedOf(block);
        const CPoint3D* centre = block.GetCenterPoint();
        const bool isArc = block.IsArc() && centre != nullptr;
        if (first) {
            const bool cuts = !block.IsRapid();
            const CPoint3D& over = cuts ? previous : end;
            ProgramMove move;
            move.target = CPoint3D(over.m_dX + m_ox, over.m_dY + m_oy, 0.0);
            move.kind = 0;
            move.fast = true;
            move.feed = m_travelFeed;
            move.approach = true;
            moves.push_back(move);
            if (cuts) {
                move.target = Machine(previous);
                move.target.m_dSpeedRatio = 1.0;
                move.kind = 1;
                move.fast = false;
                move.feed = feed;
                move.approach = false;
                moves.push_back(move);
            }
        }
        const int kind = KindOf(block, previous);
        if (isArc) {
            const bool flat = std::fabs(end.m_dZ - previous.m_dZ) <= kSameZMm;
            if (cardArcs && block.GetPlane() == 0 && flat) {
                ProgramMove move;
                move.target = Machine(end);
                move.target.m_dSpeedRatio = 1.0;
                move.kind = kind;
                move.feed = feed;
                move.arc = true;
                move.centre = Machine(*centre);
                move.radius = block.GetRadius();
                move.clockwise = block.IsClockwise();
                move.full = std::hypot(end.m_dX - previous.m_dX, end.m_dY - previous.m_dY) < kFullCircleMm;
                moves.push_back(move);
                return;
            }
            // The card cuts arcs in XY at one height only: arcs of the other planes and helices
            // are cut as short straight moves along them.
            std::vector<CPoint3D> points;
            ArcChordPoints(previous, end, *centre, block.IsClockwise(), block.GetPlane(), m_deviation,
                           points);
            for (const CPoint3D& point : points) {
                ProgramMove move;
                move.target = Machine(point);
                move.target.m_dSpeedRatio = 1.0;
                move.kind = 1;
                move.feed = feed;
                moves.push_back(move);
            }
            return;
        }
        ProgramMove move;
        move.target = Machine(end);
        move.kind = kind;
        move.feed = feed;
        if (kind == 0 || kind == 1) {
            moves.push_back(move);
            return;
        }
        move.target.m_dSpeedRatio = 1.0;
        if (kind == 2) {
            // A rise goes the up height above its point first, then comes back to it.
            ProgramMove above = move;
            above.target.m_dZ -= m_up;
            moves.push_back(above);
        }
        move.fast = true;
        moves.push_back(move);
    }

private:
    double m_zBase = 0.0;
    double m_up = 0.0;
    double m_thickness = 0.0;
    double m_ox = 0.0;
    double m_oy = 0.0;
    double m_travelFeed = 0.0;
    double m_liftTravelFeed = 0.0;
    double m_deviation = kDefaultChordDeviationMm;
};

// Walks the program from its second block, each block in millimetres and with the end of the
// block before it (the first block only gives the start), while visit returns true. False when
// visit ended the walk.
// first: the block is the program's first move (dwells before it do not count).
template <class Visit>
bool WalkProgram(const std::vector<PointSegment*>& blocks, Visit visit) {
    blocks.front()->ToMillimetre();
    CPoint3D previous = *blocks.front()->GetEndPoint();
    bool moved = false;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        PointSegment* block = blocks[i];
        block->ToMillimetre();
        const bool first = !moved && !block->IsDwell();
        moved = moved || first;
        if (!visit(i, *block, previous, first))
            return false;
        previous = *block->GetEndPoint();
    }
    return true;
}

}  // namespace

// --- The cutting thread's body for a program ---------------------------------------------------------

int CNewMotionCard::RunBufferedIoJob(int card, void* parameter) {
    return RunBufferedIoJob(card, parameter, TakeRunJob());
}

int CNewMotionCard::RunBufferedIoJob(int card, void* parameter, const CuttingJobDescription& job) {
    const MachineParameters& p = m_Para;
    const int c = CardIndex(card);
    const short crd = static_cast<short>(card);
    m_bKeepFanOn = 0;
    bool outlineTraced = false;

    const std::vector<PointSegment*> program = UsableBlocks(job.gcodeBlocks);
    if (program.empty()) {
        ShowAndLogRunError(kTextNoProgram);
    } else {
        // In mm before the corner speeds are taken: the bend radii are compared with mm settings.
        for (PointSegment* block : program)
            block->ToMillimetre();
        std::vector<PointSegment*> blocks = program;
        const int runHead = GetCurrentHead();
        const double cuttingSpeed = IsHead(runHead) ? p.m_dCuttingSpeedX[runHead] : 0.0;
        const bool secondCutter = IsHead(runHead) && p.m_iMachineType == 3 && HeadUseCodeIs2Or3(runHead) &&
                                  p.m_iCurrentExtra[runHead];
        {
            CCompoundCurve corners;
            corners.SetArcSpeedFactors(blocks, cuttingSpeed, p.m_dArcSpeed[kRouterTool]);
        }
        m_JobBox.Set(p.m_dTableOriginX, p.m_dTableOriginX + job.gcodeSizeX, p.m_dTableOriginY,
                     p.m_dTableOriginY + job.gcodeSizeY, 0.0, 0.0);

        if (g_bFrameTraceRequest) {
            g_bFrameTraceRequest = 0;
            UpdatePositions();
            const CPoint3D before = ReadMachinePosition();
            SetupLookAhead(card, kReferenceHead, crd);
            SetCurrentHead(kReferenceHead);
            const CBox3D& box = m_JobBox;
            const CPoint3D corners[] = {{box.m_dMinX, box.m_dMinY, 0.0},
                                        {box.m_dMaxX, box.m_dMinY, 0.0},
                                        {box.m_dMaxX, box.m_dMaxY, 0.0},
                                        {box.m_dMinX, box.m_dMaxY, 0.0},
                                        {box.m_dMinX, box.m_dMinY, 0.0}};
            bool sent = true;
            for (const CPoint3D& corner : corners) {
                if (!SendMoveSegments(card, kReferenceHead, 0, corner, 0, 0, parameter, 0, nullptr, crd)) {
                    sent = false;
                    break;
                }
            }
            if (sent)
                StartCrdAndWait(card, crd);
            // The operator's stop ends the trace where it is: no move back after it.
            if (sent && !g_bStopRequest)
                MoveToPoint(card, kReferenceHead, 0, CPoint3D(before.m_dX, before.m_dY, 0.0), kTravel);
            outlineTraced = true;
        } else if (!IsHead(runHead) || p.m_iCurrentTool[runHead] != kRouterTool) {
            // Refused before anything is switched: the suction stays as it was.
            ShowAndLogRunError(kTextHeadNotRouter);
        } else if (int aboveHead = 0; !CheckGCodeExtent(runHead, blocks, secondCutter, &aboveHead)) {
            // Refused before anything is switched or moves: a clamped move would cut elsewhere.
        } else {
            if (aboveHead > 0) {
                // Held at the top, where nothing is cut: the operator is told once, not refused.
                const CString text = ruviri::FormatLangText(kTextProgramAboveHead, aboveHead);
                WriteLog(text.GetString());
                ruviri::ShowStatusLine(text.GetString());
            }
            StartSuction();
            if (!p.m_bUseDualBump)
                OutputOffWait(1, p.m_iFanchuiCylinderPort, kSwitchWaitMs);
            g_bCardRunning[c] = 1;
            g_bCardPaused[c] = 0;
            g_bStopRequest = 0;

            ToolOn(card, p.m_iSpindlePort);
            StartJobClock();
            m_bJobRunning = 1;
            m_bJobDone = 0;
            SetupLookAhead(card, runHead, crd);
            SendGCodeBlocks(card, runHead, blocks, parameter, secondCutter, crd);

            // A stopped program is not started afterwards: the stream holds what was sent before
            // the stop. A failed start has shown its own text (637).
            const bool startFailed = !g_bStopRequest && !m_bCrdStarted[c] && StartCrdOnce(card, crd) != 0;
            if (!startFailed && !g_bStopRequest) {
                WaitCrdDone(card);
                RaiseHead1();
                if (p.m_iMachineType != 3)
                    RaiseHead2();
                RaiseHead3();
                if (crd == 2) {
                    RaiseHead2();
                    RaiseHead4();
                }
                SetStatusLamps(0);
                if (p.m_bStartOnce && p.m_bIsGearMachine && !p.m_bEnableOilPort)
                    BufferOutput(card, p.m_iVacuum_Port, true, 0);
                ToolOff(card, p.m_iSpindlePort, kSwitchWaitMs);
            }
            if (!startFailed && g_bCardRunning[c] && !g_bStopRequest)
                ParkAfterJob();
        }
    }

    // The end of the thread, whatever happened before.
    FinishJob(static_cast<short>(card), outlineTraced);
    if (c == 0)
        m_hCuttingThread = 0;
    g_dwCutThreadId[c] = 0;
    ruviri::SetBottomPanelIdle();
    m_dJobEndTime = JobClockSeconds();
    m_bJobRunning = 0;
    m_bJobDone = 1;
    return -1;
}

// --- The router block sender ---------------------------------------------------------------------

int CNewMotionCard::SendGCodeBlocks(int card, int head, std::vector<PointSegment*> blocks, void* stopContext,
                                    bool secondCutter, short crd) {
    const MachineParameters& p = m_Para;
    blocks = UsableBlocks(std::move(blocks));
    if (blocks.empty())
        return 0;
    auto fail = [&]() {
        if (card == 1)
            PollRunMessages(*this);
        ShowAndLogRunError(kTextRunFailed);
        return -1;
    };
    if (!IsHead(head))
        return fail();

    const RouterProgram program(p, head, ToolIndex(head), secondCutter);
    const bool vacuumBuffered = p.m_bIsGearMachine && !p.m_bEnableOilPort;
    auto vacuum = [&](bool on) {
        return !vacuumBuffered || BufferOutput(card, p.m_iVacuum_Port, on, 0) != 0;
    };

    if (p.m_bStartOnce && !vacuum(false))
        return fail();

    std::vector<ProgramMove> moves;
    const bool walked =
        WalkProgram(blocks, [&](std::size_t i, PointSegment& block, const CPoint3D& previous, bool first) {
            // The view follows the program block by block.
            SetSegmentNumber(card, static_cast<long>(i), crd);
            if (block.IsDwell()) {
                // The program waits here: the card's buffered delay, in its turn among the moves.
                for (double left = block.GetDwellSeconds() * 1000.0; left >= 1.0;
                     left -= kLongestBufferedDelayMs) {
                    if (!WaitForRoom(card, crd) ||
                        BufferDelay(card, std::min(left, kLongestBufferedDelayMs), 0) == 0)
                        return false;
                }
            }
            // The hold-down follows the tool: off while it rises, on while it plunges.
            if (block.IsZOnly() && !p.m_bStartOnce && !vacuum(RouterProgram::KindOf(block, previous) == 3))
                return false;
            moves.clear();
            program.Moves(block, previous, first, true, moves);
            const double spindle = block.GetSpindleSpeed();
            for (const ProgramMove& move : moves) {
                // The approach is no block of the program.
                SetSegmentNumber(card, move.approach ? 0 : static_cast<long>(i), crd);
                const bool sent =
                    move.arc
                        ? SendGCodeArc(card, head, 0, move.target, move.centre, move.radius, move.clockwise,
                                       move.full, 0, move.kind, move.feed, spindle, 0, stopContext, crd) != 0
                        : SendGCodeLine(card, head, 0, move.target, move.kind, move.fast, move.feed, spindle,
                                        0, stopContext, crd) != 0;
                if (!sent)
                    return false;
            }
            if (card == 1 && !PollRunMessages(*this))
                return false;
            UpdatePositions();
            if (g_bStopRequest) {
                EnableAxes(card);
                return false;
            }
            return true;
        });
    return walked ? 1 : fail();
}

bool CNewMotionCard::CheckGCodeExtent(int head, std::vector<PointSegment*> blocks, bool secondCutter,
                                      int* aboveHeadLine) {
    const MachineParameters& p = m_Para;
    if (aboveHeadLine != nullptr)
        *aboveHeadLine = 0;
    blocks = UsableBlocks(std::move(blocks));
    if (blocks.empty() || !IsHead(head))
        return true;
    constexpr double kSlack = 1e-6;
    const RouterProgram program(p, head, ToolIndex(head), secondCutter);
    std::vector<ProgramMove> moves;
    return WalkProgram(blocks, [&](std::size_t i, PointSegment& block, const CPoint3D& previous, bool first) {
        moves.clear();
        // Arcs as chords: an arc may pass the travel between its ends.
        program.Moves(block, previous, first, false, moves);
        const int line = block.GetTag() > 0 ? block.GetTag() : static_cast<int>(i);
        for (const ProgramMove& move : moves) {
            CPoint3D point = move.target;
            ApplyHeadOffset(head, point, 0);
            const char* axis = nullptr;
            double limit = 0.0;
            const struct {
                const char* name;
                double value;
            } planeAxes[] = {{"X", point.m_dX}, {"Y", point.m_dY}};
            for (int a = 0; a < 2 && axis == nullptr; ++a) {
                const double value = planeAxes[a].value;
                if (value < p.m_dAxisMinTrave[a] - kSlack || value > p.m_dAxisMaxTravel[a] + kSlack) {
                    axis = planeAxes[a].name;
                    limit = value < p.m_dAxisMinTrave[a] ? p.m_dAxisMinTrave[a] : p.m_dAxisMaxTravel[a];
                }
            }
            if (axis == nullptr) {
                // Deeper than the head may go; a point above the raised head is only held at the
                // top, where nothing is cut.
                const LiftLimit lift = LiftLimitOf(head, move.kind != 0 ? 1 : 0);
                const double z = point.m_dZ + (lift.compensated ? HeightCompensation(point) : 0.0);
                if (z > lift.deepest + kSlack) {
                    axis = "Z";
                    limit = lift.deepest;
                } else if (lift.compensated && z < -kSlack && aboveHeadLine != nullptr &&
                           *aboveHeadLine == 0) {
                    *aboveHeadLine = line;
                }
            }
            if (axis != nullptr) {
                ShowAndLogRunError(ruviri::FormatLangText(kTextProgramPastTravel, line, axis, limit));
                return false;
            }
        }
        return true;
    });
}

// --- The blocks of a curve -----------------------------------------------------------------------

int CNewMotionCard::SendGCodeCurve(int card, int head, std::vector<PointSegment*> blocks,
                                   CCompoundCurve* curve, void* stopContext, bool secondCutter, short crd) {
    const MachineParameters& p = m_Para;
    blocks = UsableBlocks(std::move(blocks));
    if (blocks.empty() || !IsHead(head))
        return 0;
    const int variant = curve != nullptr ? curve->m_nKissCutVariant : 0;
    const int tool = ToolIndex(head);
    const bool newCutter = p.m_bK52080 || p.m_bNewCutter;
    const bool secondVariant =
        variant == 1 && ((p.m_iMachineType == 4 && p.m_bisS3 && head == 2) || (newCutter && head == 1));
    double depthAdd = p.m_CutterDepthAdd[head];
    if (p.m_iMachineType == 3 && secondCutter && (head == 0 || head == 1))
        depthAdd = p.m_CutterDepthAdd_X[head];
    else if (secondVariant)
        depthAdd = p.m_CutterDepthAdd_S3T_3;
    const double upHeight = p.m_dCutterUpHeight[tool];
    if (g_bTryoutRun)
        depthAdd -= 1.5 * (p.m_dMaterialThickness + upHeight);
    // The height map's compensation is added where every lift target is clamped and converted
    // (ClampLiftTarget), once for each point sent; adding it here as well would count it twice.
    const double zDown =
        (secondVariant ? p.m_MaximalCutterDepth_S3T_3 : p.m_MaximalCutterDepthX[head]) + depthAdd;
    // The approach height stays where it is whichever depth addition applies.
    const double lift = secondVariant
                            ? upHeight + p.m_dMaterialThickness
                            : upHeight + p.m_dMaterialThickness + (depthAdd - p.m_CutterDepthAdd[head]);
    const double approach = zDown - lift;

    SegmentSpeed curveSpeed{curve != nullptr ? curve->m_dCutterValue : 0.0};
    const SegmentSpeed* speed = curveSpeed.speed > 0.0 ? &curveSpeed : nullptr;
    SetRunSegmentNumber(card);
    const long n = m_lSegmentCounter[CardIndex(card)];
    auto move = [&](const CPoint3D& target, int kind, const SegmentSpeed* s, int toolDown) {
        return SendMoveSegments(card, head, variant, target, n, kind, stopContext, toolDown, s, crd) != 0;
    };
    auto toolMove = [&](const CPoint3D& target, bool down) {
        return SendToolMove(card, head, 0, target, down, 0, stopContext, false, variant) != 0;
    };

    double px = 0.0;
    double py = 0.0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        PointSegment* block = blocks[i];
        block->ToMillimetre();
        const CPoint3D& end = *block->GetEndPoint();
        const double x = end.m_dX;
        const double y = end.m_dY;
        const CPoint3D down(x, y, zDown - end.m_dZ);
        bool ok = true;
        if (i == 0) {
            if (m_bFirstPass)
                ok = move(CPoint3D(x, y, 0.0), kTravel, nullptr, 0) &&
                     toolMove(CPoint3D(x, y, approach), true);
            else
                ok = move(CPoint3D(x, y, approach), kTravel, speed, 0);
            ok = ok && toolMove(down, true);
        } else if (block->IsRapid()) {
            ok = toolMove(CPoint3D(px, py, approach), false) &&
                 move(CPoint3D(x, y, approach), kTravel, speed, 0) && toolMove(down, true);
        } else {
            CPoint3D target = down;
            target.m_dSpeedRatio = end.m_dSpeedRatio;
            ok = move(target, block->GetAuxFlag() ? 5 : 0, speed, 1);
        }
        if (ok && i + 1 == blocks.size())
            ok = toolMove(CPoint3D(x, y, m_bLastPass ? 0.0 : approach), false);
        if (!ok)
            return 0;
        if (card == 1 && !PollRunMessages(*this))
            return 1;
        if (g_bStopRequest) {
            EnableAxes(card);
            return 1;
        }
        UpdatePositions();
        px = x;
        py = y;
    }
    return 1;
}

// --- Program moves on the look-ahead stream --------------------------------------------------------

namespace {

// The speed of a program move, m/min: the head's own speeds for programs when chosen, else the
// program's feed (mm/min, so feed / 60 mm/s).
double ProgramMoveSpeed(const MachineParameters& p, int head, int tool, int kind, bool fast,
                        double feedRate) {
    auto headSpeed = [&]() {
        switch (kind) {
            case 0:
                return p.m_dAxisXYAirSpeed[tool];
            case 2:
                return fast ? p.m_dCutterFastSpeed[tool] : p.m_dCutterUpSpeed[tool];
            case 3:
                return fast ? p.m_dCutterFastSpeed[tool] : p.m_dCutterDownSpeed[tool];
            default:
                return p.m_dCuttingSpeedX[head];
        }
    };
    if (p.m_bCheckUseCustomFeedrate)
        return headSpeed();
    // A program without any F word would give moves of speed 0, which never end: the head's
    // speed for the move takes its place.
    if (!(feedRate > 0.0))
        return headSpeed();
    return feedRate / 1000.0;
}

// The acceleration of a program move, m/s^2: the tool's travel or cutting acceleration, else the
// machine's common one.
double ProgramMoveAcceleration(const MachineParameters& p, int tool, int kind) {
    const double acc = kind == 0 ? p.m_dCUtterAcc[tool] : p.m_dCUttingAcc[tool];
    return acc > 0.0 ? acc : p.m_dPublicAcc;
}

}  // namespace

int CNewMotionCard::SendGCodeLine(int card, int head, int extra, const CPoint3D& point, int kind, bool fast,
                                  double feedRate, double /*spindle*/, int fifo, void* /*stopContext*/,
                                  short crd) {
    const MachineParameters& p = m_Para;
    const int h = IsHead(head) ? head : 0;
    const int tool = ToolIndex(h);
    CPoint3D target = point;
    ApplyHeadOffset(head, target, extra);
    // The run has refused programs that leave the travel or go too deep; what is clamped here is
    // a point above the raised head, held at the top.
    ClampLiftTarget(h, target.m_dZ, target, kind != 0 ? 1 : 0);
    ClampXTarget(target.m_dX);
    ClampYTarget(target.m_dY);
    // Compared where the head really goes: a rise above the top, clamped onto the point the head
    // already stands on, is no move (the card refuses a line of length 0).
    if (m_pLastPoint && std::sqrt(std::pow(target.m_dX - m_pLastPoint->m_dX, 2) +
                                  std::pow(target.m_dY - m_pLastPoint->m_dY, 2) +
                                  std::pow(target.m_dZ - m_pLastPoint->m_dZ, 2)) < kSamePointMm)
        return 1;
    const long x = std::lround(target.m_dX * m_dAxisPulsePerMm[0] * AxisSign(1));
    const long y = std::lround(target.m_dY * m_dAxisPulsePerMm[1] * AxisSign(2));
    const int lift = m_iLiftAxisOfCrd;
    const long z = std::lround(target.m_dZ * m_dAxisPulsePerMm[lift - 1] * AxisSign(lift));

    const double factor = point.m_dSpeedRatio > 0.0 ? point.m_dSpeedRatio : 1.0;
    double velocity =
        card_units::SpeedToPulsesPerMs(ProgramMoveSpeed(p, h, tool, kind, fast, feedRate), PulsesPerMmX());
    double acceleration =
        card_units::AccelerationToPulsesPerMs2(ProgramMoveAcceleration(p, tool, kind), PulsesPerMmX());
    if (p.m_bAjustArcVel)
        velocity *= factor;
    if (p.m_bAjustArcAcc)
        acceleration *= factor;
    const double endVelocity = std::min(velocity, 10.0 * PulsesPerMmX() / 1000.0);

    if (!WaitForRoom(card, crd))
        return 0;
    const short cn = static_cast<short>(card);
    const short f = static_cast<short>(fifo);
    const bool plane = m_iCrdDimension == 2;
    if (!SendWithRetry(
            card,
            [&]() -> short {
                return plane ? CardLnXY(cn, crd, x, y, velocity, acceleration, endVelocity, f)
                             : CardLnXYZ(cn, crd, x, y, z, velocity, acceleration, endVelocity, f);
            },
            crd))
        return 0;
    if (!StartWhenFilled(card, crd))
        return 0;
    m_pLastPoint = std::make_unique<CPoint3D>(target.m_dX, target.m_dY, target.m_dZ);
    return 1;
}

int CNewMotionCard::SendGCodeArc(int card, int head, int extra, const CPoint3D& end, const CPoint3D& centre,
                                 double radius, bool clockwise, bool centreForm, int arcMode, int kind,
                                 double feedRate, double /*spindle*/, int fifo, void* /*stopContext*/,
                                 short crd) {
    const MachineParameters& p = m_Para;
    // The card's arcs lie in XY: an arc of another plane sent as one would be cut somewhere else.
    if (arcMode != 0 || !m_pLastPoint)
        return 0;
    const int h = IsHead(head) ? head : 0;
    const int tool = ToolIndex(h);
    const CPoint3D start = *m_pLastPoint;
    CPoint3D b = end;
    CPoint3D c = centre;
    ApplyHeadOffset(head, b, extra);
    ApplyHeadOffset(head, c, extra);
    ClampXTarget(b.m_dX);
    ClampYTarget(b.m_dY);

    const double kx = m_dAxisPulsePerMm[0] * AxisSign(1);
    const double ky = m_dAxisPulsePerMm[1] * AxisSign(2);
    short direction = clockwise ? 0 : 1;
    // A mirrored axis turns the arc's sense round.
    if (kx * ky < 0.0)
        direction = static_cast<short>(1 - direction);
    const long x = std::lround(b.m_dX * kx);
    const long y = std::lround(b.m_dY * ky);

    const double velocity =
        card_units::SpeedToPulsesPerMs(ProgramMoveSpeed(p, h, tool, kind, false, feedRate), PulsesPerMmX());
    const double acceleration =
        card_units::AccelerationToPulsesPerMs2(ProgramMoveAcceleration(p, tool, kind), PulsesPerMmX());
    const double endVelocity = std::min(velocity, 10.0 * PulsesPerMmX() / 1000.0);

    // By the radius, the card takes the shorter arc for a positive radius and the longer for a
    // negative one; the radius given is never shorter than half the chord the pulses make, so
    // that a half circle is not refused for rounding.
    double signedRadius = 0.0;
    if (!centreForm) {
        const double startX = std::round(start.m_dX * kx);
        const double startY = std::round(start.m_dY * ky);
        const double chord = std::hypot(static_cast<double>(x) - startX, static_cast<double>(y) - startY);
        double r = radius > 0.0 ? radius : std::hypot(b.m_dX - c.m_dX, b.m_dY - c.m_dY);
        r = std::max(r * std::abs(kx), chord / 2.0);
        signedRadius = ArcSweep(start, b, c, clockwise) > std::numbers::pi + 1e-9 ? -r : r;
    }
    const double xCentre = (c.m_dX - start.m_dX) * kx;
    const double yCentre = (c.m_dY - start.m_dY) * ky;

    if (!WaitForRoom(card, crd))
        return 0;
    const short cn = static_cast<short>(card);
    const short f = static_cast<short>(fifo);
    if (!SendWithRetry(
            card,
            [&]() -> short {
                return centreForm ? CardArcXYCEx(cn, crd, x, y, xCentre, yCentre, direction, velocity,
                                                 acceleration, endVelocity, f)
                                  : CardArcXYREx(cn, crd, x, y, signedRadius, direction, velocity,
                                                 acceleration, endVelocity, f);
            },
            crd))
        return 0;
    if (!StartWhenFilled(card, crd))
        return 0;
    // The arc runs in the XY plane: Z stays.
    m_pLastPoint = std::make_unique<CPoint3D>(b.m_dX, b.m_dY, start.m_dZ);
    return 1;
}
