#pragma once
// The runs' test pieces: a homed card with the default parameter file's values, the knife's
// lift and depth of the end-to-end fixture (pass depth 20 mm, lift height 13 mm), a small
// document linked as the card's, recording path passes, recorded operator hooks, curves with
// precomputed cutting points, and a cutting thread started the way the run commands start it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include <time.h>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/CuttingPointStruct.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardUnits.h"
#include "machine/card/CuttingJobDescription.h"
#include "machine/card/RunFlags.h"
#include "platform/gts/SimCard.h"
#include "platform/win/Thread.h"
#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace run_test {

// The processor time the test program has used so far, on all its threads. A run's cost is
// checked on it rather than on the wall clock, which also counts what the other programs of a
// loaded test machine take meanwhile.
inline std::chrono::nanoseconds ProcessCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// One cutting point: kind, position and angle (degrees).
struct Cut {
    int kind;
    double x;
    double y;
    double angle;
};

inline void SetCuttingPoints(CCompoundCurve& curve, const std::vector<Cut>& points) {
    curve.ClearCuttingPoints();
    for (const Cut& p : points) {
        CuttingPointStruct* c = curve.AddCuttingPoint();
        c->nType = p.kind;
        c->dAngle = p.angle;
        c->pDot = new CDot(p.x, p.y, 0.0);
    }
}

// The straight runs of a square of side `size` from (x, y), counter-clockwise: start, three lifted
// corners, end.
inline std::vector<Cut> SquareCuts(double x, double y, double size) {
    return {{CuttingPointStruct::kStart, x, y, 0},
            {CuttingPointStruct::kVertex, x + size, y, 90},
            {CuttingPointStruct::kVertex, x + size, y + size, 180},
            {CuttingPointStruct::kVertex, x, y + size, 270},
            {CuttingPointStruct::kEnd, x, y, 270}};
}

// A circle of n chords as one smooth run: the knife turns with the chords as it follows them.
inline std::vector<Cut> CircleCuts(double cx, double cy, double r, int n) {
    auto at = [&](int i) {
        const double a = 2.0 * std::numbers::pi * (i % n) / n;
        return std::pair<double, double>(cx + r * std::cos(a), cy + r * std::sin(a));
    };
    const double step = 360.0 / n;
    auto chord = [&](int i) { return std::fmod(step * i + step / 2.0 + 90.0, 360.0); };
    const double closing = chord(n - 1);
    std::vector<Cut> cuts;
    const auto [x0, y0] = at(0);
    // The run begins on the start point in the closing chord's direction.
    cuts.push_back({CuttingPointStruct::kStart, x0, y0, closing});
    cuts.push_back({CuttingPointStruct::kSmoothRun, x0, y0, closing});
    for (int b = 1; b < n; ++b) {
        const auto [x, y] = at(b);
        cuts.push_back({CuttingPointStruct::kSmoothRun, x, y, std::fmod(chord(b - 1) + b * step / n, 360.0)});
    }
    cuts.push_back({CuttingPointStruct::kSmoothRun, x0, y0, closing});
    cuts.push_back({CuttingPointStruct::kEnd, x0, y0, closing});
    return cuts;
}

// A homed card whose knife (head 1) cuts at 20 mm and travels at 13 mm between its curves: pass
// depth 20 mm, material 2 mm, the tools' up height 5 mm; no automatic cut order.
inline void SetUpKnife(CNewMotionCard& card) {
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    MachineParameters& p = card.m_Para;
    p.m_MaximalCutterDepthX[0] = 20.0;
    p.m_dMaterialThickness = 2.0;
    for (double& up : p.m_dCutterUpHeight)
        up = 5.0;
    p.m_bAutoOrderFunction = 0;
}

inline constexpr double kParkX = 2000.0;
inline constexpr double kParkY = 1000.0;

// The machine of the whole job: the knife of head 1 and the punch of head 2 in the cutter
// sequence 2, 1, 3, 4 without head offsets, one page cut once, the park point (2000, 1000), and
// the machine's travel: the table, and the knife from its top to just past the pass depth.
inline void SetUpWholeJobMachine(CNewMotionCard& card, ruviri::gts::SimCard& sim) {
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[0] = 0;
    p.m_iCurrentTool[1] = 10;
    p.m_bActive[1] = true;
    const int sequence[] = {2, 1, 3, 4};
    std::copy(std::begin(sequence), std::end(sequence), p.m_iCutterSequence);
    for (int head = 0; head < kCutterCount; ++head)
        p.m_dDisToLightX[head] = p.m_dDisToLightY[head] = 0.0;
    p.m_bOnlycutOnepage = 1;
    p.m_bSetStopPt = 1;
    p.m_dStopX = kParkX;
    p.m_dStopY = kParkY;
    sim.SetHardwareLimits(1, -1.0, p.m_dTableSizeX * 1000.0 + 1.0);
    sim.SetHardwareLimits(2, -1.0, p.m_dTableSizeY * 1000.0 + 1.0);
    sim.SetHardwareLimits(3, -1.0, 21000.0);
}

// X, Y and the knife's head wait for the home button: each axis finds its switch on the way from
// where it stands (the lift searching upwards, beyond its working travel).
inline void SetUpForTheHomeAll(CNewMotionCard& card, ruviri::gts::SimCard& sim) {
    for (int axis = 1; axis <= 4; ++axis)
        card.m_bAxisHomed[axis - 1] = 0;
    sim.SetHomeSwitch(1, 100000.0, 110000.0);
    sim.SetHomeSwitch(2, 50000.0, 60000.0);
    sim.SetHomeSwitch(3, -3000.0, -2000.0);
    sim.SetHomeSwitch(4, 1000.0, 2000.0);
    sim.SetHardwareLimits(3, -5000.0, 21000.0);
}

// The whole job's outputs: the punch's on/off output and its valve, and four listed suction zones,
// two strips on each half of the table.
inline constexpr int kPunchOnOffPort = 6;
inline constexpr int kPunchValvePort = 7;
inline constexpr int kZonePorts[] = {9, 10, 11, 12};
inline void SetUpWholeJobOutputs(MachineParameters& p) {
    p.m_iPunchOnOffPort = kPunchOnOffPort;
    p.m_iPunchUpPort = kPunchValvePort;
    p.m_bIsAirAreaDivisionMode = 1;
    p.m_iFrontAreaNum = 2;
    for (int port : kZonePorts)
        p.m_iArea_nPort.Add(port);
}

// --- The whole job's journal ------------------------------------------------------------------
// What the machine did in a run of the whole job, checked against what its parameters allow. The
// knife travels between its curves at 13 mm and cuts at 20 mm, in the lift axis's pulses.
inline constexpr double kLiftPulses = 13000.0;
inline constexpr double kPassDepthPulses = 20000.0;

// The simulated card of the whole-job runs: its trajectory sampled every millisecond, so that every
// speed change shows.
inline ruviri::gts::SimCardOptions EveryMillisecond() {
    ruviri::gts::SimCardOptions options;
    options.trajectoryIntervalMs = 1;
    return options;
}

// The general outputs are active low.
inline bool IsOn(long word, int output) {
    return (word & (1L << (output - 1))) == 0;
}

inline std::vector<ruviri::gts::SegmentEvent> SegmentsOfFifo(const ruviri::gts::Journal& journal,
                                                             short fifo) {
    std::vector<ruviri::gts::SegmentEvent> found;
    for (const auto& s : journal.segments)
        if (s.crd == 1 && s.fifo == fifo)
            found.push_back(s);
    return found;
}

// The user segment numbers of FIFO 0 in the order the curves ran.
inline std::vector<long> UserNumbersInOrder(const ruviri::gts::Journal& journal) {
    std::vector<long> numbers;
    for (const auto& s : SegmentsOfFifo(journal, 0))
        if (s.userSegment > 0 && std::find(numbers.begin(), numbers.end(), s.userSegment) == numbers.end())
            numbers.push_back(s.userSegment);
    return numbers;
}

// The first stop of coordinate system 1 at or after the time; -1 when there is none.
inline std::int64_t StopOfTheSystemAfter(const ruviri::gts::Journal& journal, std::int64_t time) {
    for (const auto& stop : journal.stops)
        if (stop.system && stop.index == 1 && stop.time >= time)
            return stop.time;
    return -1;
}

// The middle of the first cutting line at the pass depth of the curve of the user segment number:
// a time the knife is in the cut; -1 when it has none.
inline std::int64_t InTheFirstCuttingLine(const ruviri::gts::Journal& journal, long number) {
    for (const auto& s : journal.SegmentsWithUserNumber(number))
        if (s.crd == 1 && s.fifo == 0 && std::abs(s.start[2] - kPassDepthPulses) < 1.0 &&
            std::abs(s.end[2] - kPassDepthPulses) < 1.0)
            return (s.startTime + s.endTime) / 2;
    return -1;
}

// What the parameters allow axis 1 (X), 2 (Y), 3 (the knife's lift) or 4 (its rotary axis) in the
// whole job, in its pulses:
// - its travel;
// - its highest speed: X and Y head 1's cutting speed and its tool's air speed; the lift the tool's
//   up and down speeds, and its fast speed (the tool moves between the top and the travel height
//   at it); the rotary axis the tool's turn speed;
// - the highest acceleration of its moves: X and Y the tool's cutting and air accelerations and the
//   look-ahead's; the lift the tool's and the axis's manual one; the rotary axis its manual one;
// - for X, Y and the lift (the axes of the look-ahead's coordinate system) the velocity step a
//   corner of the look-ahead may make, its acceleration times its turn time.
struct AxisAllowance {
    short profile = 0;
    double low = 0.0;
    double high = 0.0;
    double speed = 0.0;         // pulses per ms
    double acceleration = 0.0;  // pulses per ms squared
    double corner = 0.0;        // pulses per ms
};

inline AxisAllowance AllowanceOf(const CNewMotionCard& card, int axis) {
    const MachineParameters& p = card.m_Para;
    const int t = p.m_iCurrentTool[0] >= 0 && p.m_iCurrentTool[0] < kToolCount ? p.m_iCurrentTool[0] : 0;
    const double pulses = card.m_dAxisPulsePerMm[axis - 1];
    auto speed = [&](double s) { return card_units::SpeedToPulsesPerMs(s, pulses); };
    auto acceleration = [&](double a) { return card_units::AccelerationToPulsesPerMs2(a, pulses); };
    AxisAllowance a;
    a.profile = card.m_nAxisProfile[axis];
    a.low = p.m_dAxisMinTrave[axis - 1] * pulses;
    a.high = p.m_dAxisMaxTravel[axis - 1] * pulses;
    switch (axis) {
        case 1:
        case 2:
            a.high = std::min(a.high, (axis == 1 ? p.m_dTableSizeX : p.m_dTableSizeY) * pulses);
            a.speed = std::max(speed(p.m_dCuttingSpeedX[0]), speed(p.m_dAxisXYAirSpeed[t]));
            a.acceleration = std::max({acceleration(p.m_dCUttingAcc[t]), acceleration(p.m_dCUtterAcc[t]),
                                       acceleration(p.m_dPublicAcc)});
            a.corner = acceleration(p.m_dPublicAcc) * p.m_dTurnTime;
            break;
        case 3:
            a.speed = std::max({speed(p.m_dCutterUpSpeed[t]), speed(p.m_dCutterDownSpeed[t]),
                                speed(p.m_dCutterFastSpeed[t])});
            a.acceleration = std::max(acceleration(p.m_dCUtterAcc[t]), acceleration(p.m_dManualAcc[2]));
            // The knife's lift is the third axis of the look-ahead's coordinate system: its plunges
            // end into the cut at the corner speed like the corners of X and Y.
            a.corner = acceleration(p.m_dPublicAcc) * p.m_dTurnTime;
            break;
        default:
            a.speed = speed(p.m_dAxisAAirSpeed[t]);
            a.acceleration = acceleration(p.m_dManualAcc[3]);
            break;
    }
    return a;
}

// Every trajectory sample of axes 1 to 4 lies within the axis's travel (the lift no deeper than
// the pass depth), and no limit stopped anything.
inline void ExpectWithinAxisLimits(const ruviri::gts::Journal& journal, const CNewMotionCard& card) {
    for (int axis = 1; axis <= 4; ++axis) {
        const AxisAllowance a = AllowanceOf(card, axis);
        const double high = axis == 3 ? std::min(a.high, kPassDepthPulses) : a.high;
        for (const auto& sample : journal.trajectory[static_cast<std::size_t>(a.profile - 1)]) {
            ASSERT_GE(sample.position, a.low - 0.5) << "axis " << axis << " at " << sample.time;
            ASSERT_LE(sample.position, high + 0.5) << "axis " << axis << " at " << sample.time;
        }
    }
    for (const auto& stop : journal.stops) {
        EXPECT_NE(stop.cause, ruviri::gts::StopCause::HardwareLimit);
        EXPECT_NE(stop.cause, ruviri::gts::StopCause::SoftLimit);
    }
}

// The spans of FIFO 0 segments during which the knife turned with the path (geared to it, as on a
// smooth run), each with the knife's pulses per pulse of the path.
struct GearedSpan {
    std::int64_t from;
    std::int64_t to;
    double ratio;
};
inline std::vector<GearedSpan> GearedKnifeSpans(const ruviri::gts::Journal& journal, short knife) {
    std::vector<GearedSpan> spans;
    for (const auto& s : SegmentsOfFifo(journal, 0)) {
        const double turned =
            std::abs(journal.PositionAt(knife, s.endTime) - journal.PositionAt(knife, s.startTime));
        const double path = std::hypot(s.end[0] - s.start[0], s.end[1] - s.start[1], s.end[2] - s.start[2]);
        if (turned > 0.5 && path > 0.5)
            spans.push_back({s.startTime, s.endTime, turned / path});
    }
    return spans;
}

// The speed of every sample of axes 1 to 4 at most the axis's highest, and its change from the
// sample before at most the axis's acceleration times the time between them; the axes of the
// look-ahead's coordinate system are allowed a corner's step besides, and the knife, while it
// turns with the path, the corner's step at its ratio to the path. The deceleration of a commanded
// stop (the pause and the stop stop the coordinate system abruptly) is the card's own, not a move
// of the job: from a stop of the axis or of its coordinate system until the axis stands, slowing
// down is not checked.
inline void ExpectSpeedsWithinTheParameters(const ruviri::gts::Journal& journal, const CNewMotionCard& card) {
    constexpr double kTolerance = 1e-6;
    const double pathCorner = AllowanceOf(card, 1).corner;
    for (int axis = 1; axis <= 4; ++axis) {
        const AxisAllowance a = AllowanceOf(card, axis);
        const std::vector<GearedSpan> geared =
            axis == 4 ? GearedKnifeSpans(journal, a.profile) : std::vector<GearedSpan>{};
        std::vector<std::int64_t> stops;
        for (const auto& stop : journal.stops)
            if ((stop.system && stop.index == 1) || (!stop.system && stop.index == a.profile))
                stops.push_back(stop.time);
        std::sort(stops.begin(), stops.end());
        const auto& samples = journal.trajectory[static_cast<std::size_t>(a.profile - 1)];
        auto nextStop = stops.begin();
        bool stopping = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto& s = samples[i];
            ASSERT_LE(std::abs(s.velocity), a.speed + kTolerance) << "axis " << axis << " at " << s.time;
            if (i == 0)
                continue;
            const auto& before = samples[i - 1];
            for (; nextStop != stops.end() && *nextStop <= s.time; ++nextStop)
                stopping = true;
            const double change = std::abs(s.velocity - before.velocity);
            const bool slowing =
                std::abs(s.velocity) <= std::abs(before.velocity) && s.velocity * before.velocity >= 0.0;
            // The tick that arrives covers what is left of the move: it may slow by up to one
            // tick's acceleration more.
            const bool arriving = slowing && std::abs(s.velocity) < a.acceleration;
            double corner = a.corner;
            for (const GearedSpan& g : geared)
                if (g.from <= s.time && before.time <= g.to)
                    corner = std::max(corner, pathCorner * g.ratio);
            if (!(stopping && slowing)) {
                const double dt = static_cast<double>(s.time - before.time) / 1000.0;
                const double allowed = a.acceleration * (dt + (arriving ? 1.0 : 0.0)) + corner;
                ASSERT_LE(change, allowed + kTolerance)
                    << "axis " << axis << " from " << before.time << " to " << s.time;
            }
            if (s.velocity == 0.0)
                stopping = false;
        }
    }
}

// The distance (mm) from a point to the curve's vertex chain.
inline double DistanceToCurve(const CCompoundCurve& curve, double x, double y) {
    double best = std::numeric_limits<double>::infinity();
    const int n = static_cast<int>(curve.m_aVertices.GetSize());
    for (int i = 0; i < n; ++i) {
        const CDot* a = curve.m_aVertices[i];
        const CDot* b = curve.m_aVertices[i + 1 < n ? i + 1 : i];
        const double dx = b->m_dX - a->m_dX;
        const double dy = b->m_dY - a->m_dY;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0.0 ? ((x - a->m_dX) * dx + (y - a->m_dY) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - a->m_dX - t * dx, y - a->m_dY - t * dy));
    }
    return best;
}

// The knife cuts only on its curves: every FIFO 0 segment that moves X or Y with the lift below the
// travel height has both ends on the curve of its user segment number within one pulse, and
// wherever the trajectory shows the knife below the travel height X and Y stand on one of the
// knife's curves within one pulse. The travels, the pause's lift and the park run with the knife
// up: in a run that went to its end the knife is below the travel height only while one of its
// curves runs (from the first to the last of its segments: the dwells of the tool moves and the
// turns at the lifted corners lie between its segments). A stopped run may leave the segment
// under way unfinished, and the card journals a segment once it is finished.
inline void ExpectKnifeDownOnlyOnTheCurves(const ruviri::gts::Journal& journal, const CNewMotionCard& card,
                                           const std::map<long, const CCompoundCurve*>& knifeCurves,
                                           bool toItsEnd = true) {
    const double pulsesPerMm = card.m_dAxisPulsePerMm[0];
    int cutting = 0;
    for (const auto& s : SegmentsOfFifo(journal, 0)) {
        const bool movesXY = std::abs(s.end[0] - s.start[0]) > 0.5 || std::abs(s.end[1] - s.start[1]) > 0.5;
        const bool down = std::max(s.start[2], s.end[2]) > kLiftPulses + 0.5;
        if (!movesXY || !down)
            continue;
        ++cutting;
        const auto curve = knifeCurves.find(s.userSegment);
        ASSERT_NE(curve, knifeCurves.end())
            << "the knife is down in segment " << s.sequence << " of number " << s.userSegment;
        for (const auto& end : {s.start, s.end}) {
            const double off = DistanceToCurve(*curve->second, end[0] / pulsesPerMm, end[1] / pulsesPerMm);
            EXPECT_LE(off * pulsesPerMm, 1.0) << "segment " << s.sequence << " (" << end[0] << ", " << end[1]
                                              << ") off the curve of number " << s.userSegment;
        }
    }
    if (toItsEnd) {
        EXPECT_GT(cutting, 0);
    }

    const short x = card.m_nAxisProfile[1];
    const short y = card.m_nAxisProfile[2];
    const short lift = card.m_nAxisProfile[3];
    for (const auto& sample : journal.trajectory[static_cast<std::size_t>(lift - 1)]) {
        if (sample.position <= kLiftPulses + 0.5)
            continue;
        const double px = journal.PositionAt(x, sample.time) / pulsesPerMm;
        const double py = journal.PositionAt(y, sample.time) / pulsesPerMm;
        double off = std::numeric_limits<double>::infinity();
        for (const auto& [number, curve] : knifeCurves)
            off = std::min(off, DistanceToCurve(*curve, px, py));
        ASSERT_LE(off * pulsesPerMm, 1.0) << "the knife is down off its curves at " << sample.time;
    }
    if (!toItsEnd)
        return;

    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const auto& [number, curve] : knifeCurves) {
        std::int64_t from = -1;
        std::int64_t to = -1;
        for (const auto& s : journal.SegmentsWithUserNumber(number)) {
            if (s.crd != 1 || s.fifo != 0)
                continue;
            from = from < 0 ? s.startTime : std::min(from, s.startTime);
            to = std::max(to, s.endTime);
        }
        spans.emplace_back(from, to);
    }
    for (const auto& sample : journal.trajectory[static_cast<std::size_t>(lift - 1)]) {
        if (sample.position <= kLiftPulses + 0.5)
            continue;
        const bool inside = std::any_of(spans.begin(), spans.end(), [&](const auto& span) {
            return span.first <= sample.time && sample.time <= span.second;
        });
        ASSERT_TRUE(inside) << "Z " << sample.position << " at " << sample.time;
    }
}

// The punch valve is stroked once at each of the punch curve's points and nowhere else: each stroke
// comes after the travel to its point (a segment of the curve's user segment number) and before the
// next segment, with X and Y standing on the point until the valve is off again.
inline void ExpectPunchStrokesOnlyAtItsPoints(const ruviri::gts::Journal& journal, const CNewMotionCard& card,
                                              long number,
                                              const std::vector<std::pair<double, double>>& points) {
    const double pulsesPerMm = card.m_dAxisPulsePerMm[0];
    const short x = card.m_nAxisProfile[1];
    const short y = card.m_nAxisProfile[2];
    std::vector<std::pair<std::int64_t, std::int64_t>> strokes;
    for (const auto& e : journal.outputs) {
        if (e.kind != ruviri::gts::OutputKind::General)
            continue;
        if (!IsOn(e.before, kPunchValvePort) && IsOn(e.after, kPunchValvePort))
            strokes.emplace_back(e.time, -1);
        else if (IsOn(e.before, kPunchValvePort) && !IsOn(e.after, kPunchValvePort) && !strokes.empty())
            strokes.back().second = e.time;
    }
    ASSERT_EQ(strokes.size(), points.size());
    const auto segments = SegmentsOfFifo(journal, 0);
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        const auto [on, off] = strokes[k];
        ASSERT_GE(off, on) << "stroke " << k << " never ended";
        for (const std::int64_t t : {on, off}) {
            EXPECT_NEAR(journal.PositionAt(x, t), points[k].first * pulsesPerMm, 1.0) << "stroke " << k;
            EXPECT_NEAR(journal.PositionAt(y, t), points[k].second * pulsesPerMm, 1.0) << "stroke " << k;
        }
        const ruviri::gts::SegmentEvent* before = nullptr;
        for (const auto& s : segments) {
            if (s.endTime <= on)
                before = &s;
            EXPECT_FALSE(s.startTime < off && on < s.endTime) << "stroke " << k << " runs beside a segment";
        }
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(before->userSegment, number) << "stroke " << k;
        EXPECT_NEAR(before->end[0], points[k].first * pulsesPerMm, 1.0) << "stroke " << k;
        EXPECT_NEAR(before->end[1], points[k].second * pulsesPerMm, 1.0) << "stroke " << k;
    }
}

// Every output of the whole job is off.
inline void ExpectWholeJobOutputsOff(const ruviri::gts::SimCard& sim) {
    const long word = sim.OutputWord();
    for (int output :
         {kPunchOnOffPort, kPunchValvePort, kZonePorts[0], kZonePorts[1], kZonePorts[2], kZonePorts[3]})
        EXPECT_FALSE(IsOn(word, output)) << "output " << output;
}

// The park move ends the job at the stop point with the knife up, every axis at rest.
inline void ExpectParked(const ruviri::gts::Journal& journal, const ruviri::gts::SimCard& sim) {
    for (int k = 0; k < 4; ++k) {
        const auto& samples = journal.trajectory[static_cast<std::size_t>(k)];
        ASSERT_FALSE(samples.empty());
        EXPECT_NEAR(samples.back().velocity, 0.0, 1e-9) << "profile " << k + 1;
    }
    const auto segments = SegmentsOfFifo(journal, 0);
    ASSERT_FALSE(segments.empty());
    EXPECT_NEAR(segments.back().end[0], kParkX * 1000.0, 1.0);
    EXPECT_NEAR(segments.back().end[1], kParkY * 1000.0, 1.0);
    EXPECT_NEAR(sim.ProfilePosition(1), kParkX * 1000.0, 1.0);
    EXPECT_NEAR(sim.ProfilePosition(2), kParkY * 1000.0, 1.0);
    EXPECT_NEAR(sim.ProfilePosition(3), 0.0, 1.0);
}

// The run is over: its flags are clear and its cutting thread has ended.
inline void ExpectRunEnded(const CNewMotionCard& card) {
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(g_bCardRunning[1], 0);
    EXPECT_EQ(g_bCardPaused[0], 0);
    EXPECT_EQ(g_bCardPaused[1], 0);
    EXPECT_EQ(g_bStopRequest, 0);
    EXPECT_FALSE(card.HasCuttingThread(1));
    EXPECT_EQ(card.m_hCuttingThread.load(), 0u);
    EXPECT_EQ(g_dwCutThreadId[0].load(), 0u);
}

// The operator hooks as a recorder.
struct Panels {
    int current = 0;
    int total = 0;
    int repeatCount = 1;
    int finished = 0;
    ruviri::CardOperatorHooks Hooks() {
        ruviri::CardOperatorHooks hooks;
        hooks.setCutCount = [this](int count) { current = count; };
        hooks.addCutCountToTotal = [this] { total += current; };
        hooks.getRepeatCount = [this] { return repeatCount; };
        hooks.notifyJobFinished = [this] { ++finished; };
        return hooks;
    }
};

class RunFixture : public card_test::MotionFixture {
protected:
    using MotionFixture::MotionFixture;

    void SetUp() override {
        MotionFixture::SetUp();
        g_LangTable.SetTexts(card_test::NumberedTexts(card_test::kRunTextCount));
        SetUpKnife(card);
        card.m_Para.m_bUseDualBump = 1;
        card.m_pDoc = &doc;
        card.m_pPathPasses = &passes;
        previousHooks = ruviri::SetCardOperatorHooks(panels.Hooks());
        g_bParkAtOrigin = 0;
        g_bKeepCurveState = 0;
        g_bPageCutting = 0;
        g_bHomingAll = 0;
        sim.ClearJournal();
    }
    void TearDown() override {
        ruviri::SetCardOperatorHooks(previousHooks);
        card.m_pDoc = nullptr;
        card.m_pPathPasses = nullptr;
        g_bPageCutting = 0;
        g_bHomingAll = 0;
        MotionFixture::TearDown();
    }

    // A fresh document: the card's lists forget the old curves first.
    void NewDocument() {
        for (auto& list : card.m_arrJobCurves)
            list.clear();
        doc.Clear();
    }

    // A curve of head `layer` whose cutting points are given and kept: the preparation marks it
    // ready without a pass. Depth: one pass through the material.
    CCompoundCurve* AddCut(const job_test::Points& vertices, bool closed, const std::vector<Cut>& cuts,
                           int layer = 0, int page = 0) {
        CCompoundCurve* curve = doc.AddToPage(page, job_test::MakeCurve(vertices, closed, layer));
        SetCuttingPoints(*curve, cuts);
        curve->Job().m_bPrecomputed = 1;
        curve->m_dSpeed1 = card.m_Para.m_dMaterialThickness;
        curve->m_dSpeed2 = card.m_Para.m_dMaterialThickness;
        return curve;
    }
    CCompoundCurve* AddSquare(double x, double y, double size, int layer = 0, int page = 0) {
        return AddCut({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true,
                      SquareCuts(x, y, size), layer, page);
    }

    // The whole job: a two-point punch curve for head 2, then a square and a 36-chord circle for
    // the knife of head 1.
    struct WholeJobCurves {
        CCompoundCurve* punch = nullptr;
        CCompoundCurve* square = nullptr;
        CCompoundCurve* circle = nullptr;
    };
    WholeJobCurves AddWholeJob() {
        WholeJobCurves job;
        job.punch =
            AddCut({{600, 300}, {650, 300}}, false,
                   {{CuttingPointStruct::kPunch, 600, 300, 0}, {CuttingPointStruct::kPunch, 650, 300, 0}}, 1);
        job.square = AddSquare(100, 100, 100, 0);
        job_test::Points chords;
        for (int i = 0; i < 36; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 36;
            chords.emplace_back(400 + 75 * std::cos(a), 200 + 75 * std::sin(a));
        }
        job.circle = AddCut(chords, true, CircleCuts(400, 200, 75, 36), 0);
        return job;
    }

    // The job as the windows show it now, handed to the card's next run as a start hands it.
    void HandTheJob() { card.HandJobToRun(ruviri::DescribeCuttingJob(card.m_pDoc)); }
    // The cutting run of the job handed over as the start hands it.
    int RunCuttingJob() {
        HandTheJob();
        return card.RunCuttingJob(1, nullptr);
    }

    // Runs the job on a cutting thread as the run commands start it, and waits for its end.
    void RunJobOnCuttingThread(const std::function<void(ruviri::win::ThreadId)>& whileRunning = {}) {
        HandTheJob();
        card.m_hCuttingThread = 1;
        std::atomic<ruviri::win::ThreadId> started{0};
        ruviri::win::Thread cutting([this, &started] {
            g_dwCutThreadId[0] = ruviri::win::CurrentThreadId();
            started = g_dwCutThreadId[0].load();
            CuttingThreadProc(nullptr);
            g_dwCutThreadId[0] = 0;
            card.m_hCuttingThread = 0;
        });
        if (whileRunning)
            whileRunning(cutting.Id());
        cutting.Join();
    }

    // The FIFO 0 segments of the user segment number.
    std::vector<ruviri::gts::SegmentEvent> SegmentsOf(long number) const {
        std::vector<ruviri::gts::SegmentEvent> found;
        for (const auto& s : Fifo0Segments())
            if (s.userSegment == number)
                found.push_back(s);
        return found;
    }

    job_test::JobDocument doc;
    job_test::RecordingPasses passes;
    Panels panels;
    ruviri::CardOperatorHooks previousHooks;
};

}  // namespace run_test
