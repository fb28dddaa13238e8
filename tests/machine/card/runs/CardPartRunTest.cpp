// The part run of a part-list job and the depth correction during a run, on the simulated card.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/card/CardCalls.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;
using run_test::RunFixture;
using ruviri::gts::GtsCall;

class PartRun : public RunFixture {
protected:
    void TearDown() override {
        for (PointSegment* point : points)
            delete point;
        RunFixture::TearDown();
    }
    // A part whose tool path runs through the points at depth (mm below the material's top).
    CardPart& AddPart(const std::vector<std::pair<double, double>>& at, double depth, double speed) {
        CardPart part;
        for (const auto& [x, y] : at) {
            points.push_back(new PointSegment(CPoint3D(x, y, depth), 1));
            part.points.push_back(points.back());
        }
        part.speed = speed;
        part.enabled = true;
        doc.parts.push_back(part);
        return doc.parts.back();
    }
    std::vector<PointSegment*> points;
};

TEST_F(PartRun, AMissingPartStopsTheRunAndStillEndsTheJob) {
    for (const int index : {-1, 0, 5}) {
        card.m_iPartIndex = index;
        // The fan runs before each way out, so that its stop is a change that is logged.
        card.m_iLoggedFanState = 1;
        g_bStopRequest = 0;
        sim.ClearJournal();
        EXPECT_EQ(card.RunPartCut(1, nullptr), -1);
        EXPECT_EQ(g_bStopRequest.load(), 1) << index;
        EXPECT_EQ(card.m_iPartIndex, -1);
        EXPECT_TRUE(Fifo0Segments().empty());
    }
    // Each way out ends the job: the suction goes off.
    EXPECT_EQ(LogCount(Text(1299)), 3);
}

TEST_F(PartRun, ARouterPartIsCutThroughTheToolPathSenderWithTheSpindleOn) {
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[0] = 7;
    p.m_iSpindlePort = 6;
    AddPart({{100, 100}, {200, 100}, {200, 150}}, 1.5, 4.0);
    card.m_iPartIndex = 0;
    card.RunPartCut(1, nullptr);
    EXPECT_EQ(g_bStopRequest.load(), 0);
    EXPECT_EQ(card.m_iPartIndex, -1);
    // The spindle went on before the first segment and is off again.
    std::int64_t on = -1;
    for (const auto& e : sim.JournalCopy().outputs)
        if (on < 0 && (e.before & (1L << 5)) && !(e.after & (1L << 5)))
            on = e.time;
    const auto segments = Fifo0Segments();
    ASSERT_FALSE(segments.empty());
    ASSERT_GE(on, 0);
    EXPECT_LE(on, segments.front().startTime);
    EXPECT_TRUE(sim.OutputWord() & (1L << 5));
    // Travel at the lift height 20 - 2 - 5 = 13 mm, down to 20 - 2 + 1.5 = 19.5 mm, the path at
    // that depth at the part's speed, then up.
    std::vector<std::array<double, 3>> ends;
    for (const auto& s : segments)
        ends.push_back({s.end[0], s.end[1], s.end[2]});
    ASSERT_GE(ends.size(), 5u);
    EXPECT_NEAR(ends[0][2], 13000, 1);
    EXPECT_NEAR(ends[0][0], 100000, 1);
    EXPECT_NEAR(ends[1][2], 19500, 1);
    EXPECT_NEAR(ends[2][0], 200000, 1);
    EXPECT_NEAR(ends[2][2], 19500, 1);
    EXPECT_NEAR(ends[3][1], 150000, 1);
    EXPECT_NEAR(ends[4][2], 13000, 1);
    // 4 m/min in pulses per ms.
    EXPECT_NEAR(segments[2].peakVelocity, 4.0 * 1000.0 * 1000.0 / 60000.0, 0.5);
}

TEST_F(PartRun, TheDepthCorrectionMovesOnlyDuringARunAndByWholePulses) {
    card.m_dAxisPulsePerMm[3] = 1000.0;
    struct Case {
        const char* name;
        bool running;
        int which;
        double distance;
        int result;
        short profile;
        long pulses;
    };
    const Case cases[] = {
        {"no run", false, 1, 2.0, 0, 0, 0},
        {"less than a pulse", true, 1, 0.0001, 0, 0, 0},
        {"axis 4", true, 1, 2.0, 1, 9, 2000},
        {"axis 6", true, 2, -0.5, 1, 10, -500},
    };
    card.m_dAxisPulsePerMm[5] = 1000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_hCuttingThread = c.running ? 1 : 0;
        sim.ClearJournal();
        const std::int64_t before = sim.Now();
        EXPECT_EQ(card.MoveDepthAxisBy(c.which, c.distance), c.result);
        const auto journal = sim.JournalCopy();
        if (c.result == 0) {
            EXPECT_TRUE(journal.calls.empty()) << "no card call";
            continue;
        }
        ASSERT_EQ(journal.CountCalls(GtsCall::Update), 1u);
        const auto trap = Calls(GtsCall::PrfTrap);
        ASSERT_EQ(trap.size(), 1u);
        EXPECT_EQ(trap[0][0], c.profile);
        const auto update = Calls(GtsCall::Update);
        EXPECT_EQ(update[0][0], static_cast<double>(1L << (c.profile - 1)));
        const auto targets = Calls(GtsCall::SetPos);
        ASSERT_EQ(targets.size(), 2u);
        EXPECT_EQ(targets[1][1], c.pulses);
        // It returns without waiting for the move.
        EXPECT_LT(sim.Now() - before, 5000);
        EXPECT_NE(sim.ProfilePosition(c.profile), static_cast<double>(c.pulses));
    }
    card.m_hCuttingThread = 0;
}

}  // namespace
