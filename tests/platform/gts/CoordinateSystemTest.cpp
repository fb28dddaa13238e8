/*
 * Checks buffered motion in coordinate system 1: lines, arcs, outputs, delays, and moves of other
 * axes are queued in a FIFO and run in order. A typical test sets up the system, queues its
 * commands, flushes, starts, and polls until the run ends. It then compares positions and the
 * card's journal, which records segments, stops, moves and delays with their virtual times in
 * microseconds. Velocities are in pulses per millisecond. The journal covers the whole test, so
 * tests with several runs pick out the entries of the latest one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/win/TimeSource.h"
#include "tests/platform/gts/CardFixture.h"

namespace {

using gts_test::CardTest;
using ruviri::gts::Journal;
using ruviri::gts::SegmentEvent;
using ruviri::gts::StopCause;

class CrdTest : public CardTest {
protected:
    static double X() { return Position(1); }
    // Marks the end of the data and sends on what the look-ahead still holds. Without it the run
    // waits after the last segment for more and does not end.
    static void Flush() { ASSERT_EQ(GT_CrdDataEx(1, nullptr, 0), 0); }
    static void Start(short option = 0) { ASSERT_EQ(GT_CrdStart(1, option), 0); }
    static long Executed(short fifo = 0) {
        short run = 0;
        long executed = 0;
        EXPECT_EQ(GT_CrdStatus(1, &run, &executed, fifo), 0);
        return executed;
    }
    // Segments of FIFO 0 in the journal, from the `skip`th on.
    std::vector<SegmentEvent> Segments(std::size_t skip = 0, short fifo = 0) {
        std::vector<SegmentEvent> found;
        for (const SegmentEvent& s : card.JournalCopy().segments)
            if (s.fifo == fifo)
                found.push_back(s);
        // The count is clamped because erasing past the end is undefined: skipping 4 of 2 entries
        // removes both and returns an empty list.
        found.erase(found.begin(), found.begin() + static_cast<long>(std::min(skip, found.size())));
        return found;
    }
};

TEST_F(CrdTest, StraightLinesTakeTheirTrapezoidTime) {
    struct Case {
        long pulses;
        double velocity;
        double acceleration;
    };
    // 100 mm at 1000 and at 200 pulses per mm, 100 mm/s and 1 m/s²: 1.1 s.
    for (const Case c : {Case{100000, 100, 1}, Case{20000, 20, 0.2}}) {
        SetupCrd(2);
        // The second case starts where the first one stopped, so its target must be counted from
        // the present position.
        const long start = std::lround(X());
        ASSERT_EQ(GT_LnXY(1, start + c.pulses, 0, c.velocity, c.acceleration, 0, 0), 0);
        Flush();
        Start();
        WaitCrd();
        EXPECT_EQ(X(), double(start + c.pulses));
        const SegmentEvent line = Segments().back();
        // Length / velocity + velocity / acceleration: 100000 / 100 + 100 / 1 = 1100 ms, and 20000
        // / 20 + 20 / 0.2 = 1100 ms. The margin is 22 ms.
        EXPECT_NEAR(double(line.endTime - line.startTime), 1.1e6, 1.1e6 * 0.02) << c.pulses;
        EXPECT_NEAR(line.peakVelocity, c.velocity, 1e-9);
        EXPECT_EQ(line.endVelocity, 0);
    }
}

TEST_F(CrdTest, APausingSenderDoesNotEndTheRun) {
    SetupCrd(2);
    const auto send = [](long from, long to) {
        for (long n = from; n <= to; ++n) {
            // The number is set before the line it belongs to. Counting from 1 makes it equal to
            // the journal's sequence number, which is compared below.
            ASSERT_EQ(GT_SetUserSegNumEx(1, n, 0), 0);
            ASSERT_EQ(GT_LnXY(1, n * 50, 0, 50, 1, 50, 0), 0);
        }
    };
    send(1, 300);
    Start();
    // 300 lines of 50 pulses at 50 per ms take little more than 300 ms, so the FIFO has run dry
    // well before this sleep ends. No Flush was sent, so the run must not end.
    Sleep(500);
    EXPECT_EQ(Run(), 1);  // waiting at the end of segment 300, still running
    EXPECT_EQ(Executed(), 300);
    EXPECT_EQ(X(), 300.0 * 50);
    const std::int64_t resumed = card.Now();
    send(301, 600);
    Flush();
    WaitCrd();
    EXPECT_EQ(X(), 600.0 * 50);

    const std::vector<SegmentEvent> segments = Segments();
    ASSERT_EQ(segments.size(), 600u);
    std::map<long, int> runs;
    for (const SegmentEvent& s : segments) {
        // Counts how often each sequence number was journalled. One entry each means that the
        // pause neither repeated nor split a segment.
        ++runs[s.sequence];
        EXPECT_EQ(s.userSegment, s.sequence);
    }
    EXPECT_EQ(runs.size(), 600u);
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r.second == 1; }));
    EXPECT_LT(segments[299].endTime, resumed);
    EXPECT_GE(segments[300].startTime, resumed);
    const Journal journal = card.JournalCopy();
    // The 300th line was to end at full speed with nothing behind it. The card has to stop there,
    // and the journal must give the cause, the time and the velocity it still had.
    const bool underrun = std::any_of(journal.stops.begin(), journal.stops.end(), [&](const auto& stop) {
        return stop.cause == StopCause::Underrun && stop.time == segments[299].endTime && stop.velocity > 0;
    });
    EXPECT_TRUE(underrun);
}

TEST_F(CrdTest, LookAheadQueueFillsBeforeTheFifoAndRunsInOrder) {
    SetupCrd(2);
    SetupLookAhead(200, 10, 1);
    const long total = 200 + kGtsFifoPlaces;
    for (long n = 1; n <= total; ++n) {
        ASSERT_EQ(GT_SetUserSegNumEx(1, n, 0), 0);
        ASSERT_EQ(GT_LnXY(1, n * 100, 0, 50, 1, 50, 0), 0) << n;
        long space = 0;
        ASSERT_EQ(GT_CrdSpace(1, &space, 0), 0);
        ASSERT_EQ(space, n <= 200 ? kGtsFifoPlaces : kGtsFifoPlaces - (n - 200)) << n;
    }
    EXPECT_EQ(GT_LnXY(1, (total + 1) * 100, 0, 50, 1, 50, 0), 1);  // the FIFO is full
    // Succeeds although the FIFO has no place left. The 200 lines still in the look-ahead must
    // follow as places come free, which the segment count after the run confirms.
    Flush();
    long space = -1;
    ASSERT_EQ(GT_CrdSpace(1, &space, 0), 0);
    EXPECT_EQ(space, 0);

    Start();
    long lastUser = 0;
    long lastExecuted = 0;
    std::int64_t lastTime = card.Now();
    while (Run() == 1) {
        long user = 0;
        ASSERT_EQ(GT_GetUserSegNum(1, &user, 0), 0);
        const std::int64_t now = card.Now();  // the count below is read at this time
        const long executed = Executed();
        ASSERT_GE(user, lastUser);
        // Each time is divided before subtracting, so this counts the tick boundaries passed: from
        // 1999 to 2001 µs is one tick, though only 2 µs went by.
        ASSERT_LE(executed - lastExecuted, now / 1000 - lastTime / 1000);  // one segment a tick at most
        lastUser = user;
        lastExecuted = executed;
        lastTime = now;
    }
    EXPECT_EQ(lastUser, total);
    const std::vector<SegmentEvent> segments = Segments();
    ASSERT_EQ(segments.size(), static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].userSegment, static_cast<long>(i + 1));
        EXPECT_LE(segments[i].peakVelocity, 50 + 1e-9);
    }
    EXPECT_EQ(segments.back().endVelocity, 0);
    // Checked in the middle of the run, away from the ramps at both ends.
    EXPECT_NEAR(segments[total / 2].endVelocity, 50, 1e-9);  // straight joints at full speed
    const Journal journal = card.JournalCopy();
    EXPECT_TRUE(std::none_of(journal.stops.begin(), journal.stops.end(),
                             [](const auto& stop) { return stop.cause == StopCause::Underrun; }));
}

TEST_F(CrdTest, ACornerIsPassedSlowerThanAStraightJoint) {
    std::vector<double> joints;
    for (const bool corner : {false, true}) {
        SetupCrd(2);
        SetupLookAhead(200, 10, 1);
        const long x = std::lround(X());
        const long y = std::lround(Position(2));
        ASSERT_EQ(GT_LnXY(1, x + 10000, y, 50, 1, 50, 0), 0);
        // The second line either goes straight on along X or turns by 90° into Y.
        ASSERT_EQ(GT_LnXY(1, corner ? x + 10000 : x + 20000, corner ? y + 10000 : y, 50, 1, 50, 0), 0);
        Flush();
        Start();
        WaitCrd();
        // The last entry but one is the first line of the latest run, so its end velocity is the
        // speed at the joint.
        joints.push_back(Segments().rbegin()[1].endVelocity);
    }
    EXPECT_NEAR(joints[0], 50, 1e-9);
    // 1 x 10 / (2 x 0.7071) = 7.07 pulses per ms, against 50 at the straight joint.
    EXPECT_NEAR(joints[1], 10 / (2 * std::sin(M_PI / 4)), 1e-6);  // acceleration x turn time / 2 sin 45°
}

TEST_F(CrdTest, BufferedOutputSwitchesAtTheTickItsSegmentEnds) {
    SetupCrd(2);
    ASSERT_EQ(GT_SetDo(kGtsDoGeneral, 0xFFFF), 0);
    ASSERT_EQ(GT_SetUserSegNumEx(1, 7, 0), 0);
    ASSERT_EQ(GT_LnXY(1, 10000, 0, 50, 1, 20, 0), 0);
    // An output is on when its bit is 0. The mask 0x0004 picks bit 2 and the value 0 clears it, so
    // 0xFFFF becomes 0xFFFB.
    ASSERT_EQ(GT_BufIO(1, kGtsDoGeneral, 0x0004, 0, 0), 0);  // output 3 on
    ASSERT_EQ(GT_SetUserSegNumEx(1, 8, 0), 0);
    ASSERT_EQ(GT_LnXY(1, 20000, 0, 50, 1, 0, 0), 0);
    ASSERT_EQ(GT_BufIO(1, kGtsDoGeneral, 0x0004, 0xFFFF, 0), 0);  // off again
    EXPECT_EQ(GT_BufIO(1, 11, 1, 0, 0), 7);                       // only the general outputs
    Flush();
    Start();
    WaitCrd();
    const std::vector<SegmentEvent> segments = Segments();
    ASSERT_EQ(segments.size(), 2u);
    const auto changes = card.JournalCopy().OutputChangesBetween(0, card.Now());
    // Just the two buffered writes may appear: the direct write of 0xFFFF must leave no change in
    // the journal, and neither may the refused call.
    ASSERT_EQ(changes.size(), 2u);
    // The output must change when the line before it has ended, not when the command was queued.
    EXPECT_EQ(changes[0].time, segments[0].endTime);
    EXPECT_EQ(changes[0].after, 0xFFFB);
    EXPECT_TRUE(changes[0].source.buffered);
    EXPECT_EQ(changes[0].source.crd, 1);
    EXPECT_EQ(changes[0].source.userSegment, 7);
    EXPECT_EQ(changes[1].time, segments[1].endTime);
    long outputs = 0;
    ASSERT_EQ(GT_GetDo(kGtsDoGeneral, &outputs), 0);
    EXPECT_EQ(outputs, 0xFFFF);
}

TEST_F(CrdTest, BufferedDelayLengthensTheRunByItsTime) {
    std::vector<std::int64_t> durations;
    for (const bool delay : {false, true}) {
        SetupCrd(2);
        const long x = std::lround(X());
        // Both lines end at velocity 0, with or without the delay between them, so the two runs
        // differ by the delay alone.
        ASSERT_EQ(GT_LnXY(1, x + 10000, 0, 50, 1, 0, 0), 0);
        if (delay) {
            ASSERT_EQ(GT_BufDelayEx(1, 300, 0), 0);
        }
        ASSERT_EQ(GT_LnXY(1, x + 20000, 0, 50, 1, 0, 0), 0);
        Flush();
        Start();
        WaitCrd();
        // Skips the two segments of each earlier run: none in the first pass, two in the second.
        const std::vector<SegmentEvent> run = Segments(durations.size() * 2);
        ASSERT_EQ(run.size(), 2u);
        durations.push_back(run[1].endTime - run[0].startTime);
    }
    // 300 ms is 300000 µs, and the margin is one tick of 1000 µs.
    EXPECT_NEAR(double(durations[1] - durations[0]), 300e3, 1000);
    const Journal journal = card.JournalCopy();
    ASSERT_EQ(journal.delays.size(), 1u);
    EXPECT_EQ(journal.delays[0].endTime - journal.delays[0].startTime, 300000);
}

TEST_F(CrdTest, GearMoveIsSpreadOverTheNextSegment) {
    SetupCrd(2);
    // The gear command does not move by itself. Its 900 pulses are shared out over the next line
    // of 9000, so profile 3 makes one pulse for each ten of X.
    ASSERT_EQ(GT_BufGearEx(1, 3, 900, 0), 0);
    EXPECT_EQ(GT_BufGearEx(1, 1, 900, 0), 7);  // not an axis of the system
    ASSERT_EQ(GT_LnXY(1, 9000, 0, 30, 1, 0, 0), 0);
    Flush();
    Start();
    double both[3] = {};
    while (Run() == 1) {
        // One call reads the three positions together. Separate calls could let time pass in
        // between and spoil the ratio.
        ASSERT_EQ(GT_GetPrfPos(1, both, 3), 0);
        ASSERT_NEAR(both[2], both[0] / 10, 1e-6);
    }
    EXPECT_EQ(Position(3), 900.0);
}

TEST_F(CrdTest, WaitingBufferedMoveHoldsTheNextLine) {
    // Mode 1 makes the line wait for the move of profile 4; mode 0 lets both run at the same time.
    for (const short mode : {1, 0}) {
        SetupCrd(2);
        // SetupCrd(2) switches on axes 1 and 2, so axis 4 needs its own call.
        ASSERT_EQ(GT_AxisOn(4), 0);
        const long target = std::lround(Position(4)) + 5000;
        ASSERT_EQ(GT_BufMoveEx(1, 4, target, 10, 1, mode, 0), 0);
        ASSERT_EQ(GT_LnXY(1, std::lround(X()) + 1000, 0, 50, 1, 0, 0), 0);
        Flush();
        Start();
        WaitCrd();
        // In mode 0 the line is done after about 70 ms, while profile 4 needs 5000 / 10 + 10 / 1 =
        // 510 ms, so the end of the run does not mean that it rests.
        WaitRest(4);
        EXPECT_EQ(Position(4), double(target));
        const Journal journal = card.JournalCopy();
        const auto move = journal.moves.back();
        ASSERT_EQ(move.profile, 4);
        EXPECT_TRUE(move.source.buffered);
        const SegmentEvent line = journal.segments.back();
        if (mode == 1)
            EXPECT_GE(line.startTime, move.endTime);
        else
            EXPECT_LT(line.startTime, move.endTime);
    }
}

TEST_F(CrdTest, PauseOnFifoZeroLiftOnFifoOneAndResume) {
    SetupCrd(3);
    for (long n = 1; n <= 100; ++n)
        ASSERT_EQ(GT_LnXYZ(1, n * 1000, 0, 0, 20, 0.5, n == 100 ? 0 : 20, 0), 0);
    Flush();
    Start();
    // The body can be empty because each status call lets virtual time move on.
    while (Executed() < 50) {
    }
    ASSERT_EQ(GT_Stop(256, 256), 0);  // abrupt stop of coordinate system 1
    WaitCrd();
    const long executedAtStop = Executed();
    EXPECT_LT(executedAtStop, 100);
    double stop[3] = {};
    ASSERT_EQ(GT_GetCrdPos(1, stop), 0);
    ASSERT_EQ(GT_Stop(256, 256), 0);  // a second stop keeps the remainder

    // Lift on FIFO 1: it runs on its own and the system stops again.
    const long sx = std::lround(stop[0]);
    const long sy = std::lround(stop[1]);
    ASSERT_EQ(GT_LnXYZ(1, sx, sy, -5000, 20, 0.5, 0, 1), 0);
    // FIFO 1 gets no Flush, and its run is still expected to end after its single line.
    Start(1);
    WaitCrd();
    EXPECT_EQ(Position(3), -5000.0);
    EXPECT_EQ(Executed(0), executedAtStop);
    EXPECT_EQ(GT_CrdStart(1, 0), 1);  // not at the stop point

    // Back down, but 5 pulses off: FIFO 0 refuses until the position is set to the stop point.
    ASSERT_EQ(GT_LnXYZ(1, sx + 5, sy, 0, 20, 0.5, 0, 1), 0);
    Start(1);
    WaitCrd();
    EXPECT_EQ(GT_CrdStart(1, 0), 1);
    // Sets X to the rounded stop point, so the start allows for the rounding of up to half a
    // pulse, though it refused an offset of 5.
    ASSERT_EQ(GT_SetPrfPos(1, sx), 0);
    ASSERT_EQ(GT_SynchAxisPos(1), 0);
    Start(0);
    WaitCrd();
    EXPECT_EQ(Executed(0), 100);
    EXPECT_EQ(X(), 100000.0);

    const std::vector<SegmentEvent> segments = Segments();
    // The line cut by the stop is finished after the restart but keeps one entry, marked as
    // interrupted, so there are 100 entries and not 101.
    ASSERT_EQ(segments.size(), 100u);
    for (std::size_t i = 0; i < segments.size(); ++i)
        EXPECT_EQ(segments[i].sequence, static_cast<long>(i + 1));
    const auto interrupted =
        std::count_if(segments.begin(), segments.end(), [](auto& s) { return s.interrupted; });
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(Segments(0, 1).size(), 2u);
}

TEST_F(CrdTest, ClearDiscardsTheRemainder) {
    SetupCrd(2);
    for (long n = 1; n <= 10; ++n)
        ASSERT_EQ(GT_LnXY(1, n * 1000, 0, 20, 1, 20, 0), 0);
    Flush();
    Start();
    while (Executed() < 3) {
    }
    // The second mask is 0, so this is not the abrupt stop used in the pause test.
    ASSERT_EQ(GT_Stop(256, 0), 0);
    WaitCrd();
    const double stoppedAt = X();
    // Moves Y away from the stop point on FIFO 1, so that FIFO 0 must refuse to go on with what it
    // still holds.
    ASSERT_EQ(GT_LnXY(1, std::lround(stoppedAt), 5000, 20, 1, 0, 1), 0);
    Start(1);
    WaitCrd();
    EXPECT_EQ(GT_CrdStart(1, 0), 1);  // the remainder waits for the stop point
    ASSERT_EQ(GT_CrdClear(1, 0), 0);
    Flush();
    Start();  // nothing is left: the run ends at once
    WaitCrd();
    // The clear also sets the count of executed segments back to 0.
    EXPECT_EQ(Executed(), 0);
    // The line on FIFO 1 went to X rounded to a whole pulse, which can differ from the stop by
    // half a pulse.
    EXPECT_NEAR(X(), stoppedAt, 0.5);
}

TEST_F(CrdTest, ArcsByCentreAndRadius) {
    SetupCrd(2);
    // A full circle counter-clockwise around (10000, 0) from (0, 0).
    ASSERT_EQ(GT_ArcXYCEx(1, 0, 0, 10000, 0, 1, 50, 1, 0, 0), 0);
    Flush();
    Start();
    double lowestY = 0, highestX = 0;
    double xy[2] = {};
    while (Run() == 1) {
        ASSERT_EQ(GT_GetPrfPos(1, xy, 2), 0);
        // Each polled point must lie on the circle, not just the end point.
        ASSERT_NEAR(std::hypot(xy[0] - 10000, xy[1]), 10000, 1e-6);
        if (highestX == 0 && std::abs(xy[1]) > 5000) {
            EXPECT_LT(xy[1], 0);  // counter-clockwise from angle 180°
        }
        lowestY = std::min(lowestY, xy[1]);
        highestX = std::max(highestX, xy[0]);
    }
    EXPECT_EQ(Position(1), 0.0);
    EXPECT_EQ(Position(2), 0.0);
    // Polling can miss the extreme point itself. With samples 50 pulses apart, the nearest is at
    // most 25 along the arc and falls short by 25² / 20000 = 0.03 pulse.
    EXPECT_NEAR(highestX, 20000, 1);
    EXPECT_NEAR(lowestY, -10000, 1);
    const SegmentEvent arc = Segments().back();
    EXPECT_EQ(arc.kind, ruviri::gts::SegmentKind::Arc);

    // A quarter by radius, clockwise: (0, 0) to (10000, 10000) around (10000, 0).
    ASSERT_EQ(GT_ArcXYREx(1, 10000, 10000, 10000, 0, 50, 1, 0, 0), 0);
    Flush();
    Start();
    while (Run() == 1) {
        ASSERT_EQ(GT_GetPrfPos(1, xy, 2), 0);
        // Both ends are 10000 from (10000, 0). Another centre fits the same radius and ends, so
        // the distance check also shows that the direction picked the right one.
        ASSERT_NEAR(std::hypot(xy[0] - 10000, xy[1]), 10000, 1e-6);
    }
    EXPECT_EQ(Position(1), 10000.0);
    EXPECT_EQ(Position(2), 10000.0);

    struct Refusal {
        short code;
        short result;
    };
    // The calls run in the order written, starting from (10000, 10000), where the last arc ended.
    // Arc centres count from the start point: (0, 0) gives radius 0, and (100, 0) gives a circle
    // of radius 100 that does not reach the end (0, 0).
    const Refusal refusals[] = {
        {GT_ArcXYCEx(1, 0, 0, 0, 0, 1, 50, 1, 0, 0), 2},           // radius 0
        {GT_ArcXYREx(1, 10000, 10000, 0, 1, 50, 1, 0, 0), 2},      // radius 0
        {GT_ArcXYREx(1, 10000, 10000, 1000, 1, 50, 1, 0, 0), 2},   // chord 0 (the end is the start)
        {GT_ArcXYREx(1, 40000, 10000, 10000, 1, 50, 1, 0, 0), 5},  // chord 30000 > diameter 20000
        {GT_ArcXYREx(1, 20000, 10000, 10000, 1, -50, 1, 0, 0), 4},
        {GT_ArcXYCEx(1, 0, 0, 100, 0, 1, 50, 1, 0, 0), 7},  // end off the circle
        {GT_LnXY(1, 10000, 10000, 50, 1, 0, 0), 3},         // zero length
        {GT_LnXY(1, 0, 0, 6000, 1, 0, 0), 4},               // above the system's maximum velocity
        {GT_LnXY(1, 0, 0, 50, 0, 0, 0), 4},
        {GT_LnXYZ(1, 0, 0, 0, 50, 1, 0, 0), 7},  // Z on a two-axis system
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(r.code, r.result);
}

}  // namespace
