// Height-map probing on the simulated card: the analog scan along the rows and the touch probe.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "machine/card/CardHooks.h"
#include "machine/measure/HeightMap.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::BoxSensor;
using ruviri::gts::DistanceSensor;
using ruviri::gts::GtsCall;
using ruviri::gts::InputBank;
using ruviri::gts::OutputKind;
using ruviri::gts::TablePlane;

// Runs the card object's height-map probing against a simulated card and checks the stored
// heights, the head's moves, the fan output, the message boxes and the checking flag. The fixture
// puts its own map into slot 0 of the global g_pHeightMap; a test then shapes the grid, the sensor
// or a fault and starts the probing. Lengths are millimetres in the tests and pulses in the
// simulator, at 1000 pulses per millimetre. Globals are shared with the rest of the process, so
// TearDown puts the map pointers and the window hook back.
constexpr int kFan = 1;
constexpr int kProbeInput = 9;

class HeightMapProbing : public MotionFixture {
protected:
    // What the process had before, taken once: the cases of a table run SetUp again.
    HeightMapProbing() : saved{g_pHeightMap[0], g_pHeightMap[1]} {
        // The hook captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        previousHook = ruviri::SetWindowCommandHook(
            [this](void* window, int command) { commands.emplace_back(window, command); });
    }
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_Para.m_iHeightPort = 2;
        card.m_Para.m_iFanPort = kFan;
        // Assigned in place: points and modes set by an earlier case are dropped while the address
        // in g_pHeightMap stays valid.
        map = CHeightMap();
        g_pHeightMap[0] = &map;
        g_pHeightMap[1] = nullptr;
        Grid(map, 5, 3);
        commands.clear();
        // Starts at 1 so that a test can tell a run that cleared the flag from a refusal that left
        // it alone.
        g_bHeightMapChecking = 1;
        PlaceHead(50.0, 60.0);
    }
    void TearDown() override {
        ruviri::SetWindowCommandHook(previousHook);
        g_pHeightMap[0] = saved[0];
        g_pHeightMap[1] = saved[1];
        MotionFixture::TearDown();
    }
    // A grid from (100, 300) with 50 mm between columns and 100 mm between rows.
    static void Grid(CHeightMap& m, int countX, int countY) {
        m.m_Para.m_StartXPos = 100.0;
        m.m_Para.m_StartYPos = 300.0;
        m.m_Para.m_ixCount = countX;
        m.m_Para.m_iyCount = countY;
        // The size is the span between the outer points, one step less than the count: 5 columns
        // give 200 mm.
        m.m_Para.m_dSizeX = 50.0 * (countX - 1);
        m.m_Para.m_dSizeY = 100.0 * (countY - 1);
        m.BuildGridFromRecord();
    }
    void Sensor() {
        DistanceSensor sensor;
        // Must equal the m_iHeightPort set in SetUp, or the card would read another channel.
        sensor.channel = 2;
        sensor.pulsesPerMmX = 1000.0;
        sensor.pulsesPerMmY = 1000.0;
        sim.SetDistanceSensor(sensor);
    }
    void PlaceHead(double x, double y) {
        sim.SetPhysicalPosition(1, x * 1000.0);
        sim.SetPhysicalPosition(2, y * 1000.0);
        sim.ClearJournal();
    }
    // The input answers only with the head within one pulse of xMm and the lift (axis 3, positive
    // downward) at touchMm or deeper. AddProbe(25, 5) covers X 24999 to 25001 and lift positions
    // from 5000 pulses.
    void AddProbe(double xMm, double touchMm) {
        BoxSensor sensor;
        sensor.bank = InputBank::General;
        sensor.number = kProbeInput;
        sensor.ranges = {{1, xMm * 1000.0 - 1.0, xMm * 1000.0 + 1.0}, {3, touchMm * 1000.0, 1e9}};
        sim.AddBoxSensor(sensor);
    }
    void TouchMode() {
        map.m_Para.m_bHeightMapMeasureMode = 1;
        map.m_Para.m_comboPort4HeightMode = kProbeInput;
    }
    bool FanSwitchedOn() const {
        // Outputs are active low, so switching on is bit 0 (fan port 1) falling from 1 to 0. The
        // journal is searched because the fan may be off again by the end.
        for (const auto& e : sim.JournalCopy().outputs)
            if (e.kind == OutputKind::General && (e.before & 1) != 0 && (e.after & 1) == 0)
                return true;
        return false;
    }
    CPoint3D Head() const {
        return CPoint3D(sim.ProfilePosition(1) / 1000.0, sim.ProfilePosition(2) / 1000.0, 0.0);
    }

    CHeightMap map;
    CHeightMap* saved[2]{};
    ruviri::WindowCommandHook previousHook;
    std::vector<std::pair<void*, int>> commands;
};

TEST_F(HeightMapProbing, TheScanRunsASerpentineAndMatchesASlopedSurface) {
    Sensor();
    // 2 mm of slope across the 200 mm of each row, and some across the rows.
    sim.SetTablePlane(TablePlane{1.0, 0.01, 0.002});
    // Only the address counts: it stands as the window handle and is compared with the one the
    // hook received.
    int window = 0;
    map.SetNotifyWindow(&window);
    ASSERT_EQ(card.ProbeHeightMap(), 1);

    // Forward, backward, forward along the rows.
    std::vector<double> rowMoves;
    // A row is 200 mm long, or 200,000 pulses. Equal Y at both ends and the 150,000 limit keep the
    // moves between rows out.
    for (const auto& s : sim.JournalCopy().segments)
        if (s.start[1] == s.end[1] && std::fabs(s.end[0] - s.start[0]) > 150'000.0)
            rowMoves.push_back(s.end[0] - s.start[0]);
    ASSERT_EQ(rowMoves.size(), 3u);
    EXPECT_GT(rowMoves[0], 0.0);
    EXPECT_LT(rowMoves[1], 0.0);
    EXPECT_GT(rowMoves[2], 0.0);

    // Each point holds the sensor's distance to the surface there: measured as the head passed it.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column) {
            const CPoint3D point = map.GetPoint(column, row);
            EXPECT_DOUBLE_EQ(point.m_dX, 100.0 + 50.0 * column);
            EXPECT_DOUBLE_EQ(point.m_dY, 300.0 + 100.0 * row);
            // The sensor's zero lies 50 mm above the table's. At column 0, row 0 that gives 50 -
            // (1 + 1 + 0.6) = 47.4; at column 4, row 2 it is 45, so the spread stays below the 5
            // mm limit.
            const double distance = 50.0 - (1.0 + 0.01 * point.m_dX + 0.002 * point.m_dY);
            EXPECT_NEAR(point.m_dZ, distance, 0.02) << column << " " << row;
        }
    EXPECT_NEAR(Head().m_dX, 50.0, 1e-9);
    EXPECT_NEAR(Head().m_dY, 60.0, 1e-9);
    EXPECT_TRUE(FanSwitchedOn());
    EXPECT_FALSE(card.IsOutputOn(1, kFan));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(638));
    EXPECT_EQ(commands, (std::vector<std::pair<void*, int>>{{&window, 1490}}));
    EXPECT_EQ(card.GetCurrentHead(), 4);
    EXPECT_EQ(g_bHeightMapChecking.load(), 0);
}

// 12.345678 would become 12.35 if rounded, and -0.005 would become -0.01 if floored; cutting
// toward zero gives 12.34 and 0.
TEST_F(HeightMapProbing, HeightsAreCutTowardZeroToHundredths) {
    Grid(map, 2, 1);
    struct Case {
        double reading;
        double stored;
    };
    for (const Case c : {Case{12.345678, 12.34}, Case{-0.005, 0.0}}) {
        // The sensor reads 50 + 2 (U - 5) mm for U volts.
        sim.SetAdcVolts(2, 5.0 + (c.reading - 50.0) / 2.0);
        PlaceHead(50.0, 60.0);
        // The pass before cleared the flag, so it is set again for the check at the end.
        g_bHeightMapChecking = 1;
        EXPECT_EQ(card.ProbeHeightMap(), 1) << c.reading;
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(map.GetPoint(column, 0).m_dZ, c.stored) << c.reading;
        EXPECT_EQ(g_bHeightMapChecking.load(), 0);
    }
}

TEST_F(HeightMapProbing, AnEmptyGridProbesNothingAndPasses) {
    Sensor();
    Grid(map, 5, 0);
    EXPECT_EQ(card.ProbeHeightMap(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(638));
    // With no rows there is not even a move to the start, yet the run reports the same text as a
    // completed scan.
    EXPECT_TRUE(sim.JournalCopy().segments.empty());
    EXPECT_NEAR(Head().m_dX, 50.0, 1e-9);
    EXPECT_NEAR(Head().m_dY, 60.0, 1e-9);
    EXPECT_EQ(g_bHeightMapChecking.load(), 0);
}

TEST_F(HeightMapProbing, ARangeAboveFiveMillimetresFails) {
    Sensor();
    // 6 mm across a row.
    sim.SetTablePlane(TablePlane{0.0, 0.03, 0.0});
    // X runs from 100 to 300, so the distance falls from 47 to 41 mm: a range of 6 against the
    // limit of 5.
    EXPECT_EQ(card.ProbeHeightMap(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1586));
    EXPECT_EQ(g_bHeightMapChecking.load(), 0);
}

TEST_F(HeightMapProbing, AFailedStartIsShownAndLoggedAndEndsTheProbing) {
    Sensor();
    // The move to the row's start and the row's own start both fail.
    sim.ScriptResult(GtsCall::CrdStart, 2, 1);
    EXPECT_EQ(card.ProbeHeightMap(), 0);
    // Guards the call of back() below, which needs a box to exist.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, Text(637));
    EXPECT_GE(LogCount("error - " + Text(637)), 1);
    EXPECT_EQ(g_bHeightMapChecking.load(), 0);
    // The fan stays on.
    EXPECT_TRUE(card.IsOutputOn(1, kFan));
}

TEST_F(HeightMapProbing, EarlyRefusalsLeaveTheCheckingFlagSet) {
    struct Case {
        const char* what;
        // A plain function pointer suffices, since the lambdas capture nothing and reach the map
        // through the argument or the global.
        void (*set)(CHeightMap& main);
    };
    const Case cases[] = {
        {"no main map", [](CHeightMap&) { g_pHeightMap[0] = nullptr; }},
        {"local map missing", [](CHeightMap& m) { m.m_Para.m_bStartTemporaryHeightMap = 1; }},
        {"touch without a probe input",
         [](CHeightMap& m) {
             m.m_Para.m_bHeightMapMeasureMode = 1;
             m.m_Para.m_comboPort4HeightMode = 0;
         }},
    };
    for (const Case& c : cases) {
        // Undoes the change of the case before, including the map pointer and the checking flag.
        SetUp();
        c.set(map);
        EXPECT_EQ(card.ProbeHeightMap(), 0) << c.what;
        EXPECT_EQ(g_bHeightMapChecking.load(), 1) << c.what;
        EXPECT_TRUE(sim.JournalCopy().segments.empty()) << c.what;
        EXPECT_TRUE(boxes.empty()) << c.what;
        g_pHeightMap[0] = &map;
    }
}

TEST_F(HeightMapProbing, TheGearMachinesTouchProbeStaysInsideTheTableEdge) {
    card.m_Para.m_bIsGearMachine = 1;
    // The profile map depends on the machine flags, so it is built after the gear flag is set.
    card.BuildProfileMap();
    TouchMode();
    Grid(map, 2, 1);
    map.SetPoint(0, 0, CPoint3D(0.0, 300.0, 0.0));
    map.SetPoint(1, 0, CPoint3D(100.0, 300.0, 0.0));
    // The first point lies at X 0, but its probe answers only at X 25. A height is found there
    // only if the head measures 25 mm inside the edge, while the stored point keeps X 0.
    AddProbe(25.0, 5.0);
    AddProbe(100.0, 6.0);
    PlaceHead(200.0, 300.0);
    ASSERT_EQ(card.ProbeHeightMap(), 1);
    const CPoint3D edge = map.GetPoint(0, 0);
    EXPECT_EQ(edge.m_dX, 0.0);
    EXPECT_EQ(edge.m_dY, 300.0);
    EXPECT_NEAR(edge.m_dZ, 5.0, 0.1);
    EXPECT_NEAR(map.GetPoint(1, 0).m_dZ, 6.0, 0.1);
    EXPECT_EQ(sim.ProfilePosition(3), 0.0);
    EXPECT_FALSE(card.IsOutputOn(1, kFan));
    EXPECT_EQ(g_bHeightMapChecking.load(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(638));
}

TEST_F(HeightMapProbing, AStopWhileTheTouchProbeLowersBringsTheLiftBackUp) {
    TouchMode();
    // Without the fan delay the lift is already on its way down when the stop arrives after 100
    // ms.
    card.m_Para.m_iFanDelayTime = 0;
    // The stop command of the main thread sets all three.
    sim.Schedule(sim.Now() + 100'000, [this](ruviri::gts::SimCard&) {
        card.m_bStopMotion[0] = 1;
        g_bStopRequest = 1;
        card.m_bAbortHeightMap = 1;
    });
    // No probe sensor was added, so no touch can end the lowering before the stop does.
    EXPECT_EQ(card.ProbeHeightMapByTouch(), 0);
    EXPECT_EQ(sim.ProfilePosition(3), 0.0);
    EXPECT_TRUE(FanSwitchedOn());
    EXPECT_FALSE(card.IsOutputOn(1, kFan));
    EXPECT_EQ(g_bHeightMapChecking.load(), 0);
    // Stopped on the way down: the lift axis had begun to go down, far short of the depth limit.
    const double atStop = sim.JournalCopy().PositionAt(3, 100'000);
    EXPECT_GT(atStop, 1000.0);
    EXPECT_LT(atStop, card.m_Para.m_MaximalCutterDepthX[0] * 1000.0 / 2.0);
}

}  // namespace
