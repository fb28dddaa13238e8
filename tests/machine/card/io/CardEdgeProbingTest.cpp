// Edge probing with the distance sensor of head 4, over simulated material on the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::DistanceSensor;
using ruviri::gts::GtsCall;
using ruviri::gts::Material;
using ruviri::gts::SegmentKind;

constexpr double kThickness = 3.0;

class EdgeProbing : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iHeightPort = 2;
        p.m_dMaterialThickness = kThickness;
        p.m_dSensorDetectVel = 1.0;
        DistanceSensor sensor;
        sensor.channel = 2;
        sensor.pulsesPerMmX = 1000.0;
        sensor.pulsesPerMmY = 1000.0;
        sim.SetDistanceSensor(sensor);
        speedBefore = p.m_dCuttingSpeedX[4];
    }
    void TearDown() override {
        EXPECT_EQ(card.m_Para.m_dCuttingSpeedX[4], speedBefore);
        MotionFixture::TearDown();
    }
    void Lay(double minX, double minY, double maxX, double maxY, double thickness = kThickness) {
        sim.AddMaterial(Material{minX, minY, maxX, maxY, thickness});
    }
    void PlaceHead(double x, double y) {
        sim.SetPhysicalPosition(1, x * 1000.0);
        sim.SetPhysicalPosition(2, y * 1000.0);
        sim.ClearJournal();
    }
    CPoint3D Head() const {
        return CPoint3D(sim.ProfilePosition(1) / 1000.0, sim.ProfilePosition(2) / 1000.0, 0.0);
    }
    // The end angles (degrees, seen from the centre) of the arcs sent.
    std::vector<double> ArcEndAngles(const CPoint3D& centre) const {
        std::vector<double> angles;
        for (const auto& s : sim.JournalCopy().segments)
            if (s.kind == SegmentKind::Arc)
                angles.push_back(
                    std::atan2(s.end[1] / 1000.0 - centre.m_dY, s.end[0] / 1000.0 - centre.m_dX) * 180.0 /
                    std::numbers::pi);
        return angles;
    }
    double speedBefore = 0.0;
};

TEST_F(EdgeProbing, TheLineSearchStopsAtTheEdgeAndTellsWhetherThePastSideIsMaterial) {
    struct Case {
        const char* what;
        std::vector<Material> materials;
        bool onMaterial;
    };
    const std::vector<Case> cases = {
        {"material ends at the edge", {{0, 0, 120, 1600, kThickness}}, true},
        {"material begins at the edge", {{120, 0, 2500, 1600, kThickness}}, false},
        // A narrow groove: 0.5 mm past the edge the reading equals the one at the start.
        {"groove", {{0, 0, 120, 1600, kThickness}, {120.3, 0, 2500, 1600, kThickness}}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        sim.ClearMaterials();
        for (const Material& m : c.materials)
            sim.AddMaterial(m);
        PlaceHead(90.0, 500.0);
        CPoint3D edge;
        bool onMaterial = !c.onMaterial;
        ASSERT_TRUE(card.LineToEdgeAndBack(CPoint3D(100, 500, 0), CPoint3D(150, 500, 0), edge, onMaterial))
            << c.what;
        EXPECT_EQ(onMaterial, c.onMaterial) << c.what;
        // The way back meets the edge nearest the start: at 120, or the groove's far side.
        const double expected = c.materials.size() == 2 ? 120.3 : 120.0;
        EXPECT_NEAR(edge.m_dX, expected, 0.1) << c.what;
        EXPECT_DOUBLE_EQ(edge.m_dY, 500.0) << c.what;
        EXPECT_EQ(edge.m_dZ, 0.0) << c.what;
        // The position reported is the refreshed one after the stop.
        EXPECT_DOUBLE_EQ(edge.m_dX, Head().m_dX) << c.what;
        EXPECT_FALSE(g_bCardRunning[0]) << c.what;
    }
}

TEST_F(EdgeProbing, TheFirstStopOfTheLineSearchIsAtTheEdge) {
    Lay(0, 0, 120, 1600);
    PlaceHead(100, 500);
    card.SetupLookAhead(1, 4);
    const double saved = card.m_Para.m_dCuttingSpeedX[4];
    card.m_Para.m_dCuttingSpeedX[4] = card.m_Para.m_dSensorDetectVel;
    ASSERT_EQ(card.SendMoveSegments(1, 4, 0, CPoint3D(150, 500, 0), 0, 0, nullptr, 0, nullptr), 1);
    card.m_Para.m_dCuttingSpeedX[4] = saved;
    CPoint3D edge;
    ASSERT_TRUE(card.WatchForEdge(edge));
    EXPECT_NEAR(edge.m_dX, 120.0, 0.1);
    EXPECT_GE(edge.m_dX, 120.0);
    EXPECT_DOUBLE_EQ(edge.m_dX, g_ptMachinePos.m_dX);
    EXPECT_DOUBLE_EQ(edge.m_dX, Head().m_dX);
}

TEST_F(EdgeProbing, AJumpOfExactlyTheThresholdIsNoEdge) {
    // The threshold is 0.6 x 5 = 3 mm; the material is 3 mm thick.
    card.m_Para.m_dMaterialThickness = 5.0;
    Lay(0, 0, 120, 1600);
    PlaceHead(100, 500);
    CPoint3D edge(-1, -1, -1);
    bool onMaterial = false;
    EXPECT_FALSE(card.LineToEdgeAndBack(CPoint3D(100, 500, 0), CPoint3D(150, 500, 0), edge, onMaterial));
    EXPECT_DOUBLE_EQ(edge.m_dX, -1.0);
    // The motion ran to its end.
    EXPECT_DOUBLE_EQ(Head().m_dX, 150.0);
    // A little more is an edge.
    sim.ClearMaterials();
    Lay(0, 0, 120, 1600, 3.02);
    EXPECT_TRUE(card.LineToEdgeAndBack(CPoint3D(100, 500, 0), CPoint3D(150, 500, 0), edge, onMaterial));
}

TEST_F(EdgeProbing, TheArcSearchFindsTheEdgeOnItsCircle) {
    // Material up to y = 550; the arc of radius 80 about (200, 500) from (280, 500) crosses it.
    Lay(0, 0, 2500, 550);
    PlaceHead(280, 500);
    const CPoint3D centre(200, 500, 0);
    CPoint3D edge;
    ASSERT_TRUE(card.ArcToEdgeAndBack(centre, CPoint3D(280, 500, 0), edge));
    EXPECT_NEAR(edge.m_dY, 550.0, 0.1);
    EXPECT_NEAR(std::hypot(edge.m_dX - 200.0, edge.m_dY - 500.0), 80.0, 0.1);
    EXPECT_NEAR(edge.m_dX, 200.0 + std::sqrt(80.0 * 80.0 - 50.0 * 50.0), 0.2);
    // Out counter-clockwise, back clockwise: both arcs stay on the short side between 0 and 90.
    for (const auto& s : sim.JournalCopy().segments) {
        if (s.kind == SegmentKind::Arc) {
            EXPECT_GE(s.end[1], 499'999.0);
        }
    }
}

TEST_F(EdgeProbing, TheArcSearchFindsTheEdgeOnTheWayBackHoweverLateTheReferenceIsRead) {
    // The way back takes its reference reading once its motion runs. How far the head has gone by
    // then depends on the card's bus time (what each look at the sensor costs) and on how fast the
    // head leaves its start (the acceleration). The way back must find the edge in every case,
    // also when the reading falls on the servo ticks that carry the head back over the edge.
    for (const double acceleration : {1.0, 10.0}) {
        for (std::int64_t busUs = 5; busUs <= 60; busUs += 5) {
            SCOPED_TRACE(::testing::Message()
                         << "acceleration " << acceleration << " m/s2, bus " << busUs << " us");
            SetUp();
            for (double& a : card.m_Para.m_dCUttingAcc)
                a = acceleration;
            sim.SetBusTime(busUs);
            Lay(0, 0, 2500, 550);
            PlaceHead(280, 500);
            const CPoint3D centre(200, 500, 0);
            CPoint3D edge;
            ASSERT_TRUE(card.ArcToEdgeAndBack(centre, CPoint3D(280, 500, 0), edge));
            EXPECT_NEAR(edge.m_dY, 550.0, 0.1);
            EXPECT_NEAR(std::hypot(edge.m_dX - 200.0, edge.m_dY - 500.0), 80.0, 0.1);
            // Found on the way back: the head stopped on the material's side of the edge.
            EXPECT_LE(Head().m_dY, 550.0);
        }
    }
}

TEST_F(EdgeProbing, FindEdgeNearSweepsAHundredMillimetreArcAtMostFortyDegrees) {
    struct Case {
        double distance;
        double sweep;
    };
    for (const Case c : {Case{1000.0, 100.0 / 1000.0 * 180.0 / std::numbers::pi}, Case{100.0, 40.0}}) {
        SetUp();
        PlaceHead(200, 800);
        const CPoint3D centre(200 + c.distance, 800, 0);
        CPoint3D edge;
        // No material: nothing changes, so the sweep goes first to the + side.
        EXPECT_FALSE(card.FindEdgeNear(centre, 0.0, 0.0, edge, 50.0, true)) << c.distance;
        const auto ends = ArcEndAngles(centre);
        ASSERT_EQ(ends.size(), 2u) << c.distance;
        EXPECT_NEAR(std::remainder(ends[0] - 180.0, 360.0), c.sweep, 0.01) << c.distance;
        EXPECT_NEAR(std::remainder(ends[1] - 180.0, 360.0), -c.sweep, 0.01) << c.distance;
        // Back at the start point whatever the result.
        EXPECT_NEAR(Head().m_dX, 200.0, 1e-9) << c.distance;
        EXPECT_NEAR(Head().m_dY, 800.0, 1e-9) << c.distance;
    }
}

TEST_F(EdgeProbing, FindEdgeNearReportsTheEdgeOnItsSweepAndComesBack) {
    // Material below y = 760; the sweep about (600, 800) from (500, 800) goes down to 220 degrees.
    Lay(0, 0, 2500, 760);
    PlaceHead(500, 800);
    const CPoint3D centre(600, 800, 0);
    CPoint3D edge;
    ASSERT_TRUE(card.FindEdgeNear(centre, 0.0, 0.0, edge, 50.0, true));
    EXPECT_NEAR(edge.m_dY, 760.0, 0.1);
    EXPECT_NEAR(std::hypot(edge.m_dX - 600.0, edge.m_dY - 800.0), 100.0, 0.1);
    EXPECT_NEAR(Head().m_dX, 500.0, 1e-9);
    EXPECT_NEAR(Head().m_dY, 800.0, 1e-9);
}

TEST_F(EdgeProbing, WithoutAnEdgeEveryRoutineEndsWhereItsMotionEnded) {
    CPoint3D edge;
    PlaceHead(100, 500);
    bool onMaterial = false;
    EXPECT_FALSE(card.LineToEdgeAndBack(CPoint3D(100, 500, 0), CPoint3D(150, 500, 0), edge, onMaterial));
    EXPECT_NEAR(Head().m_dX, 150.0, 1e-9);

    PlaceHead(280, 500);
    const CPoint3D centre(200, 500, 0);
    EXPECT_FALSE(card.ArcToEdgeAndBack(centre, CPoint3D(280, 500, 0), edge));
    const double turned = 178.0 * std::numbers::pi / 180.0;
    EXPECT_NEAR(Head().m_dX, 200.0 + 80.0 * std::cos(turned), 0.01);
    EXPECT_NEAR(Head().m_dY, 500.0 + 80.0 * std::sin(turned), 0.01);

    // A reading already off the reference with a change expected: the - side first, then the +.
    PlaceHead(280, 500);
    EXPECT_FALSE(card.SweepForEdge(4, centre, CPoint3D(280, 500, 0), edge, 30.0, 40.0, true));
    const auto ends = ArcEndAngles(centre);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0], -30.0, 0.01);
    EXPECT_NEAR(ends[1], 30.0, 0.01);
    EXPECT_NEAR(Head().m_dX, 200.0 + 80.0 * std::cos(std::numbers::pi / 6.0), 0.01);
    EXPECT_NEAR(Head().m_dY, 500.0 + 80.0 * std::sin(std::numbers::pi / 6.0), 0.01);
}

TEST_F(EdgeProbing, AFailedStartIsShownAndFindsNoEdge) {
    Lay(0, 0, 2500, 550);
    PlaceHead(280, 500);
    sim.ScriptResult(GtsCall::CrdStart, 1, 1);
    CPoint3D edge;
    EXPECT_FALSE(card.ArcToEdgeAndBack(CPoint3D(200, 500, 0), CPoint3D(280, 500, 0), edge));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(637));
    EXPECT_EQ(boxes[0].flags & MB_SYSTEMMODAL, static_cast<unsigned>(MB_SYSTEMMODAL));
}

TEST_F(EdgeProbing, AStopEndsTheWatchAsNoEdge) {
    Lay(0, 0, 2500, 550);
    PlaceHead(280, 500);
    sim.Schedule(sim.Now() + 1'500'000, [this](ruviri::gts::SimCard&) { card.m_bStopMotion[0] = 1; });
    CPoint3D edge;
    EXPECT_FALSE(card.SweepForEdge(4, CPoint3D(200, 500, 0), CPoint3D(280, 500, 0), edge, 60.0, 47.0, true));
    // Stopped on the first side, short of its end; the second side is not swept.
    const double angle = std::atan2(Head().m_dY - 500.0, Head().m_dX - 200.0) * 180.0 / std::numbers::pi;
    EXPECT_GT(angle, 1.0);
    EXPECT_LT(angle, 30.0);
    EXPECT_FALSE(IsAxisMoving(1, 1));
    EXPECT_FALSE(IsAxisMoving(1, 2));
}

}  // namespace
