// The sheet corner location, the re-registration of the job onto the measured sheet and its
// restore, and the shape edge probes, on the simulated card with material of known outline.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "machine/card/io/DialogReverseCut.h"
#include "machine/measure/PointMeasure.h"
#include "tests/machine/EdgeFindingSupport.h"

namespace {

using card_test::Text;
using edge_test::Distance;
using edge_test::EdgeFixture;
using ruviri::gts::EllipseOutline;
using ruviri::gts::TurnedRectangleOutline;

constexpr double kDegree = std::numbers::pi / 180.0;
// The nominal corner of the sheet, where the job assumes it.
constexpr double kCornerX = 200.0;
constexpr double kCornerY = 150.0;

// Below a width of 50 the distances are fixed at 10 and 20. From 50 to 1000 the near one is 20 and
// the far one is the width less 20, so 50 gives 30 and 1000 gives 980. Above 1000 the far distance
// stays at 1000, which is why 1000.1 jumps from about 980 to 1000.
TEST(SheetCornerDistances, TheWidthGivesTheNearAndFarProbeDistances) {
    struct Case {
        double width, nearDistance, farDistance;
    };
    const Case cases[] = {
        {40.0, 10.0, 20.0},    {49.9, 10.0, 20.0},     {50.0, 20.0, 30.0},
        {1000.0, 20.0, 980.0}, {1000.1, 20.0, 1000.0},
    };
    for (const Case& c : cases) {
        // Both results come back through references. No expected value is 0, so a result left
        // unwritten fails the comparison.
        double nearDistance = 0.0;
        double farDistance = 0.0;
        CDialogReverseCut::ProbeDistances(c.width, nearDistance, farDistance);
        EXPECT_DOUBLE_EQ(nearDistance, c.nearDistance) << c.width;
        EXPECT_DOUBLE_EQ(farDistance, c.farDistance) << c.width;
    }
}

TEST(SheetCornerGeometry, TheCornerIsTheFootOfTheSidePointOnTheLowerEdge) {
    // A lower edge through (0, 0) rising at 30 degrees; the side point lies on the left edge.
    const double a = 30.0 * kDegree;
    // The three points are e = (8.66, 5), d = (43.30, 25) and b = (-10, 17.32). The vector b is at
    // right angles to the edge direction (0.866, 0.5), since -8.66 + 8.66 = 0, so its foot on the
    // edge is the origin.
    const CPoint3D e(10 * std::cos(a), 10 * std::sin(a), 0);
    const CPoint3D d(50 * std::cos(a), 50 * std::sin(a), 0);
    const CPoint3D b(-20 * std::sin(a), 20 * std::cos(a), 0);
    const auto corner = CDialogReverseCut::CornerFromEdges(e, d, b);
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner->m_dX, 0.0, 1e-9);
    EXPECT_NEAR(corner->m_dY, 0.0, 1e-9);
    // Two lower-edge points in one place give no corner.
    EXPECT_FALSE(CDialogReverseCut::CornerFromEdges(e, e, b));
    // Lines through (0, 0)-(1, 0) and (0, 1)-(1, 1) are parallel, so there is no crossing point to
    // return.
    EXPECT_FALSE(CDialogReverseCut::IntersectEdgeLines(CPoint3D(0, 0, 0), CPoint3D(1, 0, 0),
                                                       CPoint3D(0, 1, 0), CPoint3D(1, 1, 0)));
}

// Holds a small job and the vertices it had before any probing. The tests compare against that
// copy to see whether LocateSheetCorner moved the job and whether RestoreJob brought it back.
class SheetCorner : public EdgeFixture {
protected:
    // A job of two squares on the sheet, in the current group.
    void AddJob() {
        doc.Add(job_test::MakeSquare(300, 250, 100));
        doc.Add(job_test::MakeSquare(600, 400, 50));
        // Taken right after the job is added. Taken any later it could already hold moved
        // coordinates, and the comparisons would prove nothing.
        nominal = Vertices();
    }
    // Flattens the vertices of all curves into one list, in curve order and then vertex order, so
    // that two calls can be compared index by index. It reads doc.group directly and does not look
    // at hasGroup.
    std::vector<CPoint3D> Vertices() const {
        std::vector<CPoint3D> all;
        for (int i = 0; i < doc.group.GetCount(); ++i) {
            CCompoundCurve* curve = doc.group.GetAt(i);
            for (INT_PTR k = 0; k < curve->m_aVertices.GetSize(); ++k)
                all.emplace_back(curve->m_aVertices[k]->m_dX, curve->m_aVertices[k]->m_dY, 0.0);
        }
        return all;
    }
    // The sheet 800 x 600 with its lower-left corner at (x, y), turned by the angle about it.
    void LaySheet(double x, double y, double angle = 0.0, double width = 800) {
        // Only the material is shifted, turned or made wider. The card's own rectangle below stays
        // at the nominal corner with 800 x 600, and the difference between the two is what the
        // probe has to measure.
        LayOutlines({TurnedRectangleOutline(x, y, width, 600, angle)});
        card.m_rcSheet.Set(kCornerX, kCornerX + 800, kCornerY, kCornerY + 600, 0, 0);
    }
    std::vector<CPoint3D> nominal;
};

TEST_F(SheetCorner, ModeOneFindsTheCornerFromOutsideAndLeavesTheJobAlone) {
    // These widths reach each range of ProbeDistances that LocateSheetCorner accepts: below 50,
    // from 50 to 1000 with its upper end, and above 1000.
    for (const double width : {40.0, 200.0, 1000.0, 1000.1}) {
        SCOPED_TRACE(width);
        SetUp();
        boxes.clear();
        sim.ClearMaterials();
        // AddJob appends to the document, so without this the second width would run with four
        // squares instead of two.
        doc.Clear();
        AddJob();
        // The sheet is 1200 wide because a width of 1000.1 puts the far probe 1000 mm out, at
        // about x = 1201. A sheet of 800 would end near x = 1004 and the probe would meet nothing.
        LaySheet(kCornerX + 4, kCornerY + 2, 1.0 * kDegree, 1200);
        // 3 mm left of and below the corner it should find.
        PlaceHead(kCornerX + 1, kCornerY - 1);
        CDialogReverseCut probe(card);
        // The last argument is the mode. Mode 1 only locates the corner, while the tests with mode
        // 0 also expect the job to be registered onto the sheet.
        ASSERT_TRUE(probe.LocateSheetCorner(width, CPoint3D(kCornerX + 1, kCornerY - 1, 0), 1));
        const CPoint3D corner = probe.GetLocatedPoint();
        EXPECT_NEAR(corner.m_dX, kCornerX + 4, 0.05);
        EXPECT_NEAR(corner.m_dY, kCornerY + 2, 0.05);
        EXPECT_NEAR(Head().m_dX, corner.m_dX, 1e-3);
        EXPECT_NEAR(Head().m_dY, corner.m_dY, 1e-3);
        // No point pairs and no transform are kept in this mode, so there is no registration that
        // RestoreJob could undo.
        EXPECT_EQ(probe.m_vecNominal.GetSize(), 0);
        EXPECT_EQ(probe.m_vecMeasured.GetSize(), 0);
        EXPECT_EQ(probe.m_pTransform, nullptr);
        const auto after = Vertices();
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Compared exactly, since even a transform that moves nothing could leave rounding
            // errors in the coordinates.
            EXPECT_EQ(after[i].m_dX, nominal[i].m_dX);
            EXPECT_EQ(after[i].m_dY, nominal[i].m_dY);
        }
        EXPECT_TRUE(doc.viewShifts.empty());
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(SheetCorner, ANarrowSheetOrAnUnhomedAxisIsRefusedBeforeAnythingMoves) {
    struct Case {
        const char* what;
        double width;
        // The index of the axis to mark as not homed, or -1 to leave them all homed.
        int unhomed;
        int text;
    };
    // 39.9 lies just under 40, the smallest width that the mode 1 test locates a corner with. Both
    // axes share one message text.
    const Case cases[] = {
        {"width 39.9", 39.9, -1, 874}, {"X not homed", 200, 0, 418}, {"Y not homed", 200, 1, 418}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        boxes.clear();
        AddJob();
        LaySheet(kCornerX, kCornerY);
        if (c.unhomed >= 0)
            card.m_bAxisHomed[c.unhomed] = 0;
        PlaceHead(kCornerX, kCornerY);
        CDialogReverseCut probe(card);
        EXPECT_FALSE(probe.LocateSheetCorner(c.width, CPoint3D(kCornerX, kCornerY, 0), 0));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(c.text));
        EXPECT_TRUE(sim.JournalCopy().segments.empty());
        EXPECT_TRUE(sim.JournalCopy().moves.empty());
        EXPECT_EQ(probe.m_pTransform, nullptr);
        // Emptied at the end of the round, because the next round's AddJob appends and would
        // otherwise add to these squares.
        doc.Clear();
    }
}

TEST_F(SheetCorner, TheJobFollowsTheSheetAndComesBackAfterwards) {
    struct Case {
        const char* what;
        double dx, dy, angle;
    };
    const Case cases[] = {
        {"at the nominal place", 0, 0, 0},  {"shifted by (5, 3)", 5, 3, 0},
        {"shifted by (-4, -2)", -4, -2, 0}, {"turned 2 degrees about its corner", 0, 0, 2.0},
        {"shifted and turned", 3, 4, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        boxes.clear();
        sim.ClearMaterials();
        doc.Clear();
        // The test expects one view shift after locating and two after restoring, so shifts from
        // the previous case must not be counted.
        doc.viewShifts.clear();
        AddJob();
        const double angle = c.angle * kDegree;
        const double cornerX = kCornerX + c.dx;
        const double cornerY = kCornerY + c.dy;
        LaySheet(cornerX, cornerY, angle);
        // A copy, because the registration overwrites the card's rectangle and the old corners are
        // needed to work out the expected ones.
        const CBox3D sheetBefore = card.m_rcSheet;
        PlaceHead(kCornerX, kCornerY);
        CDialogReverseCut probe(card);
        ASSERT_TRUE(probe.LocateSheetCorner(800, CPoint3D(kCornerX, kCornerY, 0), 0));
        EXPECT_TRUE(boxes.empty());
        // The head stands on the measured corner.
        EXPECT_NEAR(Head().m_dX, cornerX, 0.05);
        EXPECT_NEAR(Head().m_dY, cornerY, 0.05);
        // Every vertex turned about the measured corner and moved with it.
        auto expected = [&](const CPoint3D& p) {
            // The vertex is taken relative to the nominal corner, turned, and set down at the
            // measured corner. For the shift (3, 4) with -1.5 degrees the vertex (300, 250) has u
            // = v = 100 and lands at about (305.58, 251.35).
            const double u = p.m_dX - kCornerX;
            const double v = p.m_dY - kCornerY;
            return CPoint3D(cornerX + u * std::cos(angle) - v * std::sin(angle),
                            cornerY + u * std::sin(angle) + v * std::cos(angle), 0);
        };
        const auto moved = Vertices();
        // Checked with ASSERT because the loop below indexes both lists together.
        ASSERT_EQ(moved.size(), nominal.size());
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const CPoint3D want = expected(nominal[i]);
            EXPECT_NEAR(moved[i].m_dX, want.m_dX, 0.05) << i;
            EXPECT_NEAR(moved[i].m_dY, want.m_dY, 0.05) << i;
        }
        // The view shifts against the first curve's move, so the job stays put on the screen.
        ASSERT_EQ(doc.viewShifts.size(), 1u);
        // The first square spans 300 to 400 and 250 to 350, so its centre is (350, 300). A shift
        // by (5, 3) takes it to (355, 303), and the view must then move by (-5, -3).
        const CPoint3D centre = expected(CPoint3D(350, 300, 0));
        EXPECT_NEAR(doc.viewShifts[0].first, 350 - centre.m_dX, 0.05);
        EXPECT_NEAR(doc.viewShifts[0].second, 300 - centre.m_dY, 0.05);
        // The sheet rectangle is set from its two mapped corners as they come.
        const CPoint3D low = expected(CPoint3D(sheetBefore.m_dMinX, sheetBefore.m_dMinY, 0));
        // The two corners are mapped singly and not widened to the box of the turned sheet. With 2
        // degrees the upper corner (1000, 750) maps to about (978.57, 777.55), while the lower one
        // stays at (200, 150).
        const CPoint3D high = expected(CPoint3D(sheetBefore.m_dMaxX, sheetBefore.m_dMaxY, 0));
        EXPECT_NEAR(card.m_rcSheet.m_dMinX, low.m_dX, 0.05);
        EXPECT_NEAR(card.m_rcSheet.m_dMinY, low.m_dY, 0.05);
        // This corner is 1000 mm from the measured one, so a small error in the angle moves it
        // further than the near corner. Hence the wider tolerance.
        EXPECT_NEAR(card.m_rcSheet.m_dMaxX, high.m_dX, 0.1);
        EXPECT_NEAR(card.m_rcSheet.m_dMaxY, high.m_dY, 0.1);
        // The box of the moved curve is its new box.
        const CBox3D box = doc.group.GetAt(0)->GetBoundingRect(false);
        // The box of a turned square has the same centre as the square, so this comparison holds
        // for the turned cases as well.
        EXPECT_NEAR((box.m_dMinX + box.m_dMaxX) / 2, centre.m_dX, 0.05);

        ASSERT_TRUE(probe.RestoreJob());
        const auto restored = Vertices();
        for (std::size_t i = 0; i < restored.size(); ++i) {
            // Exact equality is asked for. Mapping the points back through an inverse transform
            // could leave rounding errors and would not reliably pass.
            EXPECT_EQ(restored[i].m_dX, nominal[i].m_dX) << i;
            EXPECT_EQ(restored[i].m_dY, nominal[i].m_dY) << i;
        }
        ASSERT_EQ(doc.viewShifts.size(), 2u);
        // The second shift cancels the first, so the view ends where it began.
        EXPECT_NEAR(doc.viewShifts[1].first, -doc.viewShifts[0].first, 1e-9);
        EXPECT_NEAR(doc.viewShifts[1].second, -doc.viewShifts[0].second, 1e-9);
    }
}

TEST_F(SheetCorner, RestoreWithoutARegistrationChangesNothing) {
    AddJob();
    CDialogReverseCut probe(card);
    // RestoreJob reports false when no LocateSheetCorner has registered the job before it.
    EXPECT_FALSE(probe.RestoreJob());
    const auto after = Vertices();
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].m_dX, nominal[i].m_dX) << i;
        EXPECT_EQ(after[i].m_dY, nominal[i].m_dY) << i;
    }
    EXPECT_TRUE(doc.viewShifts.empty());
}

TEST_F(SheetCorner, WithoutACurveGroupTheTransformIsBuiltButNothingMoves) {
    AddJob();
    LaySheet(kCornerX + 5, kCornerY + 3);
    doc.hasGroup = false;
    PlaceHead(kCornerX, kCornerY);
    CDialogReverseCut probe(card);
    // The result is false although the corner was found: the head stands on it and the transform
    // exists, but there is no group to apply it to. No message is shown, so a caller has only the
    // result to go by.
    EXPECT_FALSE(probe.LocateSheetCorner(800, CPoint3D(kCornerX, kCornerY, 0), 0));
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(probe.m_pTransform, nullptr);
    EXPECT_NEAR(Head().m_dX, kCornerX + 5, 0.05);
    doc.hasGroup = true;
    const auto after = Vertices();
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].m_dX, nominal[i].m_dX) << i;
        EXPECT_EQ(after[i].m_dY, nominal[i].m_dY) << i;
    }
    EXPECT_TRUE(doc.viewShifts.empty());
}

TEST_F(SheetCorner, AProbeThatFindsNoEdgeSaysSoAndBringsTheHeadBack) {
    struct Case {
        const char* what;
        std::vector<ruviri::gts::Material> materials;
        const char* text;
    };
    using ruviri::gts::Material;
    // The text depends on how far the search got: "Fail！" when the first probe meets nothing,
    // "Failed！" once an edge has been found. A width of 800 probes at 20 and 780 mm from the
    // start. The strip covers x = 210 to 230, so the near probe at 220 meets it and the far one at
    // 980 does not. In the last case the left edge lies 300 mm left of the nominal corner.
    const Case cases[] = {
        {"no sheet", {}, "Fail！"},
        // Only a strip under the near point: the far sweep meets nothing.
        {"no lower edge far out",
         {Material{kCornerX + 10, kCornerY + 3, kCornerX + 30, kCornerY + 600, 3}},
         "Failed！"},
        // The sheet reaches far to the left: the side sweep runs on material only.
        {"no left edge",
         {Material{kCornerX - 300, kCornerY + 3, kCornerX + 800, kCornerY + 600, 3}},
         "Failed！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        boxes.clear();
        sim.ClearMaterials();
        doc.Clear();
        AddJob();
        for (const auto& m : c.materials)
            Lay(m);
        PlaceHead(kCornerX, kCornerY);
        CDialogReverseCut probe(card);
        EXPECT_FALSE(probe.LocateSheetCorner(800, CPoint3D(kCornerX, kCornerY, 0), 0));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_OK));
        // The probes have moved the head by now, so standing at the start again means it was
        // brought back after the failure.
        EXPECT_NEAR(Head().m_dX, kCornerX, 1e-3);
        EXPECT_NEAR(Head().m_dY, kCornerY, 1e-3);
        EXPECT_EQ(probe.m_pTransform, nullptr);
        const auto after = Vertices();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].m_dX, nominal[i].m_dX);
    }
}

// --- Shape edge probing -----------------------------------------------------------------------

class ShapeProbing : public EdgeFixture {
protected:
    void SetUp() override {
        EdgeFixture::SetUp();
        // The line probes refine the edge on their way back: the default speed is exact enough.
        card.m_Para.m_dSensorDetectVel = 2.0;
    }
};

TEST_F(ShapeProbing, ACircleProbedFromInsideGivesThreePointsOnItsEdge) {
    // The start lies 20 mm left of and 10 mm below the centre, so the three probes run different
    // lengths. To the right along y = 590 the edge is at about x = 919.58, to the left at 680.42,
    // and upwards along x = 780 at about y = 718.32.
    LayOutlines({EllipseOutline(800, 600, 120, 120)});
    PlaceHead(780, 590);
    CDialogReverseCut probe(card);
    // Starts as the opposite of the expected value, so the check below fails if the probe leaves
    // it unwritten.
    bool materialSide = false;
    ASSERT_TRUE(probe.ProbeCircle(CPoint3D(780, 590, 0), materialSide));
    EXPECT_TRUE(materialSide);
    // The order in which ProbeCircle stores its points: right, left, up.
    const double sign[3][2] = {{1, 0}, {-1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Distance(probe.m_ptCircle[i], 800, 600), 120.0, 0.1);
        // Along its own probe direction from the start.
        if (sign[i][0] != 0)
            EXPECT_NEAR(probe.m_ptCircle[i].m_dY, 590.0, 1e-6);
        else
            EXPECT_NEAR(probe.m_ptCircle[i].m_dX, 780.0, 1e-6);
        // The dot product with the probe direction is positive only when the point lies ahead of
        // the start. This catches points stored in the wrong order, which the distance check alone
        // would let through.
        EXPECT_GT(
            (probe.m_ptCircle[i].m_dX - 780) * sign[i][0] + (probe.m_ptCircle[i].m_dY - 590) * sign[i][1], 0);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShapeProbing, AHoleReadsTheFreeSide) {
    // A round hole in a large sheet: past the edge the sensor reads the material.
    LayOutlines({TurnedRectangleOutline(100, 100, 2000, 1400, 0), EllipseOutline(800, 600, 80, 80)});
    PlaceHead(800, 600);
    CDialogReverseCut probe(card);
    bool materialSide = true;
    ASSERT_TRUE(probe.ProbeCircle(CPoint3D(800, 600, 0), materialSide));
    EXPECT_FALSE(materialSide);
    EXPECT_NEAR(Distance(probe.m_ptCircle[2], 800, 600), 80.0, 0.1);
}

TEST_F(ShapeProbing, AStartOutsideAnyShapeFailsAndTheHeadReturns) {
    // No outline is laid in this test, so the first probe has nothing to find.
    PlaceHead(400, 300);
    CDialogReverseCut probe(card);
    bool materialSide = false;
    EXPECT_FALSE(probe.ProbeCircle(CPoint3D(400, 300, 0), materialSide));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Fail！");
    EXPECT_NEAR(Head().m_dX, 400.0, 1e-3);
    EXPECT_NEAR(Head().m_dY, 300.0, 1e-3);
    // Nothing stored.
    EXPECT_EQ(probe.m_ptCircle[0].m_dX, 0.0);
}

TEST_F(ShapeProbing, ARingFromInsideItsHoleGivesItsInnerAndOuterPoints) {
    // The inner outline cuts the hole. The start is 10 mm right of and 10 mm below the common
    // centre, inside the hole's radius of 60.
    LayOutlines({EllipseOutline(900, 700, 150, 150), EllipseOutline(900, 700, 60, 60)});
    PlaceHead(910, 690);
    CDialogReverseCut probe(card);
    bool materialSide = false;
    ASSERT_TRUE(probe.ProbeRing(CPoint3D(910, 690, 0), materialSide));
    // The start is on free table here and the flag is true, whereas ProbeCircle gives false from
    // inside a hole. The flags of the two methods must not be read alike.
    EXPECT_TRUE(materialSide);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Distance(probe.m_ptRingInner[i], 900, 700), 60.0, 0.1);
        EXPECT_NEAR(Distance(probe.m_ptRingOuter[i], 900, 700), 150.0, 0.1);
    }
    // The points are stored in the same order as for a circle: right, left, up.
    EXPECT_GT(probe.m_ptRingInner[0].m_dX, 910);
    EXPECT_LT(probe.m_ptRingInner[1].m_dX, 910);
    EXPECT_GT(probe.m_ptRingInner[2].m_dY, 690);
}

// Five points in general position determine a conic, including one whose axes are turned, as here
// by 20 degrees.
TEST_F(ShapeProbing, AnEllipseGivesFivePointsOnItsEdge) {
    LayOutlines({EllipseOutline(1000, 700, 200, 120, 20 * kDegree)});
    PlaceHead(1010, 690);
    CDialogReverseCut probe(card);
    bool materialSide = false;
    ASSERT_TRUE(probe.ProbeEllipse(CPoint3D(1010, 690, 0), materialSide));
    EXPECT_TRUE(materialSide);
    const double c = std::cos(20 * kDegree);
    const double s = std::sin(20 * kDegree);
    for (const CPoint3D& p : probe.m_ptEllipse) {
        // Turns the point back by 20 degrees into the ellipse's own axes, where u runs along the
        // half axis of 200 and v along that of 120. The tolerance of 0.1 / 120 then allows 0.1 mm
        // at the ends of the short axis and about 0.17 mm at the ends of the long one.
        const double u = (p.m_dX - 1000) * c + (p.m_dY - 700) * s;
        const double v = -(p.m_dX - 1000) * s + (p.m_dY - 700) * c;
        // On the ellipse: (u / a)^2 + (v / b)^2 = 1, within about 0.1 mm.
        EXPECT_NEAR(std::hypot(u / 200, v / 120), 1.0, 0.1 / 120);
    }
    // The fifth lies on the diagonal from the start.
    EXPECT_NEAR(probe.m_ptEllipse[4].m_dX - 1010, probe.m_ptEllipse[4].m_dY - 690, 0.05);
}

TEST_F(ShapeProbing, ARectangleIsTracedCounterClockwiseFromItsLowerRightCorner) {
    LayOutlines({TurnedRectangleOutline(500, 400, 300, 200, 0)});
    PlaceHead(620, 480);
    CDialogReverseCut probe(card);
    bool materialSide = false;
    ASSERT_TRUE(probe.TracePolygon(CPoint3D(620, 480, 0), materialSide));
    EXPECT_TRUE(materialSide);
    // The rectangle spans 500 to 800 and 400 to 600. The first corner ends the side below the
    // start, and the others follow counter-clockwise.
    const double corners[4][2] = {{800, 400}, {800, 600}, {500, 600}, {500, 400}};
    ASSERT_EQ(probe.m_vecPolygon.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(probe.m_vecPolygon[i].m_dX, corners[i][0], 0.1) << i;
        EXPECT_NEAR(probe.m_vecPolygon[i].m_dY, corners[i][1], 0.1) << i;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShapeProbing, ATurnedTriangleGivesItsThreeCorners) {
    const ruviri::gts::Outline triangle = {{400, 300}, {900, 350}, {600, 800}};
    LayOutlines({triangle});
    PlaceHead(630, 480);
    CDialogReverseCut probe(card);
    bool materialSide = false;
    ASSERT_TRUE(probe.TracePolygon(CPoint3D(630, 480, 0), materialSide));
    // The side below the start runs from (400, 300) to (900, 350) and passes x = 630 at y = 323.
    // Followed counter-clockwise it ends at (900, 350), which therefore comes first, and (400,
    // 300) comes last.
    ASSERT_EQ(probe.m_vecPolygon.size(), 3u);
    // Corner 0 lies between the side below the start and the next one counter-clockwise.
    const double corners[3][2] = {{900, 350}, {600, 800}, {400, 300}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(probe.m_vecPolygon[i].m_dX, corners[i][0], 0.2) << i;
        EXPECT_NEAR(probe.m_vecPolygon[i].m_dY, corners[i][1], 0.2) << i;
    }
}

TEST_F(ShapeProbing, ASideNearTheTableBorderIsProbedWithoutLeavingTheTable) {
    // The right side lies 10 mm inside the table's right border, the top 15 mm below its top.
    const double sizeX = card.m_Para.m_dTableSizeX;
    const double sizeY = card.m_Para.m_dTableSizeY;
    LayOutlines({TurnedRectangleOutline(sizeX - 410, sizeY - 315, 400, 300, 0)});
    PlaceHead(sizeX - 200, sizeY - 250);
    CDialogReverseCut probe(card);
    bool materialSide = false;
    ASSERT_TRUE(probe.TracePolygon(CPoint3D(sizeX - 200, sizeY - 250, 0), materialSide));
    ASSERT_EQ(probe.m_vecPolygon.size(), 4u);
    // Corner 0 is the lower right one and gives the right side; corner 1 is the upper right one
    // and gives the top. The start is 190 mm from the first side and 235 mm from the second.
    EXPECT_NEAR(probe.m_vecPolygon[0].m_dX, sizeX - 10, 0.1);
    EXPECT_NEAR(probe.m_vecPolygon[1].m_dY, sizeY - 15, 0.1);
    EXPECT_TRUE(StayedOnTable());
}

}  // namespace
