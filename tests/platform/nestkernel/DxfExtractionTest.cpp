// The kernel's DXF extraction on small files whose expected numbers are worked out by hand.
#include <gtest/gtest.h>

#include <dxflib/dl_dxf.h>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "platform/nestkernel/DxfPrepass.h"
#include "tests/io/BadInputHarness.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"

using namespace ZavaDivedevuz;
using namespace dxftest;

namespace {

constexpr double kPi = std::numbers::pi;

// Gives null for an item that is not an arc, so a test must check the result before using it. The
// pointer is borrowed: it does not keep the item alive.
const ArcItem* AsArc(const GeomItemPtr& item) {
    return dynamic_cast<const ArcItem*>(item.get());
}

// Picks out the arcs in list order and drops the other items. The pointers are borrowed, so
// something else must still own the items while the result is in use.
std::vector<const ArcItem*> Arcs(const GeomItemList& items) {
    std::vector<const ArcItem*> arcs;
    for (const auto& item : items) {
        if (const ArcItem* arc = AsArc(item)) {
            arcs.push_back(arc);
        }
    }
    return arcs;
}

// A bulge is the tangent of a quarter of the arc's sweep, so -1 is a clockwise half circle.
// Between (10, 0) and (20, 0) its radius is 5 and it passes above the chord at (15, 5). The total
// length is 10 + 5 pi + 10.
TEST(DxfExtraction, OpenPolylineWithClockwiseBulge) {
    std::string message;
    auto data =
        Extract(File(LwPolyline({{{0, 0, 0}}, {{10, 0, -1}}, {{20, 0, 0}}, {{30, 0, 0}}}, false)), &message);
    ASSERT_TRUE(data);
    // An empty message means that no entity was left out.
    EXPECT_EQ(message, "");
    const GeomItemList items = Loose(*data);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(Length(items), 20.0 + 5.0 * kPi, 1e-9);
    // The bulge belongs to the vertex where its segment starts, so the second vertex's -1 shapes
    // the second item.
    const ArcItem* arc = AsArc(items[1]);
    ASSERT_NE(arc, nullptr);
    EXPECT_LT(arc->GetSweepAngle(), 0.0);
    const Point2D middle = ArcMiddle(*arc);
    EXPECT_NEAR(middle.X(), 15.0, 1e-9);
    EXPECT_NEAR(middle.Y(), 5.0, 1e-9);
    // The chain runs in the file's order.
    EXPECT_NEAR(items[1]->GetStartPoint().X(), 10.0, 1e-9);
    EXPECT_NEAR(items[1]->GetEndPoint().X(), 20.0, 1e-9);
}

// An extraction told to stop (the import's cancel) gives nothing and says why, whether its
// readers end their pieces first or stop in the middle of one; the next one reads the drawing
// again.
TEST(DxfExtraction, AStoppedReadingGivesNothingAndTheNextReads) {
    // The loop includes both ends, so it makes 10001 vertices, which give 10000 segments.
    std::vector<std::array<double, 3>> many;
    for (int i = 0; i <= 10000; ++i) {
        many.push_back({{static_cast<double>(i), 0, 0}});
    }
    const struct {
        const char* name;
        std::string file;
        size_t items;
    } cases[] = {
        {"small", File(LwPolyline({{{0, 0, 0}}, {{10, 0, 0}}, {{20, 0, 0}}}, false)), 2},
        {"beyond a reader's first look", File(LwPolyline(many, false)), 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stop is a state that outlasts the call: it holds for later extractions until it is
        // cleared below.
        NestFacade::StopReading(true);
        std::string message;
        // These two checks are EXPECT and not ASSERT, so a failure still reaches the call that
        // clears the stop. An early return here would leave the stop set for the tests that run
        // afterwards.
        EXPECT_FALSE(Extract(c.file, &message));
        EXPECT_EQ(message, "the reading was cancelled");
        NestFacade::StopReading(false);
        const auto data = Extract(c.file, &message);
        ASSERT_TRUE(data);
        EXPECT_EQ(Loose(*data).size(), c.items);
    }
}

TEST(DxfExtraction, SlotBothWaysRoundHasTheSameArea) {
    // The slot is a 30 by 10 rectangle with a half circle of radius 5 on each short side: 300 + 25
    // pi, about 378.54.
    const double expected = 300.0 + 25.0 * kPi;
    // The first outline runs counter-clockwise with bulges of 1, the second clockwise with bulges
    // of -1. Reversing the direction also flips the bulge's sign, so both bow outwards; with the
    // wrong sign the ends would cut into the rectangle.
    const std::vector<std::vector<std::array<double, 3>>> slots = {
        {{{0, 0, 0}}, {{30, 0, 1}}, {{30, 10, 0}}, {{0, 10, 1}}},
        {{{0, 0, -1}}, {{0, 10, 0}}, {{30, 10, -1}}, {{30, 0, 0}}},
    };
    for (const auto& slot : slots) {
        auto data = Extract(File(LwPolyline(slot, true)));
        ASSERT_TRUE(data);
        // A closed polyline comes out as one loop in the poly list and leaves nothing in the list
        // of loose lines and arcs.
        EXPECT_TRUE(data->GetImpLineArcItemList()->empty());
        ASSERT_EQ(data->GetImpPolyDataList()->size(), 1u);
        const ImpPolyData& loop = *data->GetImpPolyDataList()->front();
        // Two straight sides and two arcs: a bulged side stays one item and is not broken into
        // chords.
        EXPECT_EQ(loop.size(), 4u);
        EXPECT_NEAR(std::fabs(SignedArea(loop)), expected, 0.2);
        const Rect2D box = loop.GetRectBox();
        // The half circles reach 5 beyond the rectangle on the left and right, so the box runs
        // from -5 to 35.
        EXPECT_NEAR(box.GetXMin(), -5.0, 1e-9);
        EXPECT_NEAR(box.GetWidth(), 40.0, 1e-9);
    }
}

TEST(DxfExtraction, MirroredExtrusionPutsTheArcAtItsTruePlace) {
    // With an extrusion of (0, 0, -1), DXF's arbitrary axis rule turns the entity's x axis to -x
    // and keeps y. The centre (5, 0) therefore lands at (-5, 0), and the end (5, 2) at (-5, 2).
    const std::string arc = Text({{0, "ARC"},
                                  {8, "0"},
                                  {10, "5"},
                                  {20, "0"},
                                  {30, "0"},
                                  {40, "2"},
                                  {50, "0"},
                                  {51, "90"},
                                  {210, "0"},
                                  {220, "0"},
                                  {230, "-1"}});
    auto data = Extract(File(arc));
    ASSERT_TRUE(data);
    const GeomItemList items = Loose(*data);
    ASSERT_EQ(items.size(), 1u);
    const ArcItem* item = AsArc(items[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->GetCenterPoint().X(), -5.0, 1e-9);
    EXPECT_NEAR(item->GetCenterPoint().Y(), 0.0, 1e-9);
    // The OCS start (7, 0) lands at (-7, 0) and the arc runs clockwise to (-5, 2).
    EXPECT_NEAR(item->GetStartPoint().X(), -7.0, 1e-9);
    EXPECT_NEAR(item->GetEndPoint().X(), -5.0, 1e-9);
    EXPECT_NEAR(item->GetEndPoint().Y(), 2.0, 1e-9);
    // Mirroring reverses the turning direction, so the counter-clockwise quarter in the file has a
    // negative sweep here. Moving the centre alone would leave the sign wrong.
    EXPECT_NEAR(item->GetSweepAngle(), -kPi / 2.0, 1e-12);
}

// Builds an ARC entity as DXF text. The angles are in degrees and the arc runs counter-clockwise
// from a1 to a2. The extra pairs go in after the layer and before the geometry, so a geometry code
// repeated in them comes ahead of the fixed value.
std::string ArcText(double cx, double cy, double r, double a1, double a2, const Pairs& extra = {}) {
    Pairs p{{0, "ARC"}, {8, "0"}};
    p.insert(p.end(), extra.begin(), extra.end());
    Pairs q{{10, Num(cx)}, {20, Num(cy)}, {30, "0"}, {40, Num(r)}, {50, Num(a1)}, {51, Num(a2)}};
    p.insert(p.end(), q.begin(), q.end());
    return Text(p);
}

TEST(DxfExtraction, MirroredRotatedInsertAndMinsert) {
    // The block holds a quarter arc of radius 2 around (10, 0) and a half circle of radius 3 given
    // as a bulge, so both ways of writing an arc go through the insert.
    const std::string block =
        Block("B", ArcText(10, 0, 2, 0, 90) + LwPolyline({{{0, 0, 1}}, {{6, 0, 0}}}, false));
    {
        auto data = Extract(File(InsertText("B", 100, 50, {{41, "-1"}, {42, "1"}, {50, "30"}}), block));
        ASSERT_TRUE(data);
        const GeomItemList items = Loose(*data);
        ASSERT_EQ(items.size(), 2u);
        // p -> R(30) (-x, y) + (100, 50).
        const double c = std::cos(kPi / 6.0);
        const double s = std::sin(kPi / 6.0);
        // The order is fixed: scale first, then rotate, then move to the insertion point. For (10,
        // 0) the mirror gives (-10, 0), the rotation about (-8.66, -5), and the move about (91.34,
        // 45).
        auto map = [&](double x, double y) { return Point2D(100.0 + c * -x - s * y, 50.0 + s * -x + c * y); };
        const ArcItem* arc = AsArc(items[0]);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->GetCenterPoint().X(), map(10, 0).X(), 1e-9);
        EXPECT_NEAR(arc->GetCenterPoint().Y(), map(10, 0).Y(), 1e-9);
        EXPECT_NEAR(arc->GetSweepAngle(), -kPi / 2.0, 1e-12);
        // The arc's start direction of 0 degrees becomes 180 by the mirror and 210 after the
        // rotation. Its end direction of 90 degrees is unchanged by the mirror and becomes 120, so
        // the sweep from 210 to 120 is -90 degrees.
        EXPECT_NEAR(arc->GetStartAngle(), 210.0 * kPi / 180.0, 1e-12);
        EXPECT_NEAR(arc->GetEndPoint().X(), map(10, 2).X(), 1e-9);
        EXPECT_NEAR(arc->GetEndPoint().Y(), map(10, 2).Y(), 1e-9);
        // The bulge semicircle from (0, 0) to (6, 0) bows to y = -3; mirrored it still passes the
        // image of (3, -3), now running clockwise.
        const ArcItem* bulge = AsArc(items[1]);
        ASSERT_NE(bulge, nullptr);
        EXPECT_LT(bulge->GetSweepAngle(), 0.0);
        const Point2D middle = ArcMiddle(*bulge);
        EXPECT_NEAR(middle.X(), map(3, -3).X(), 1e-9);
        EXPECT_NEAR(middle.Y(), map(3, -3).Y(), 1e-9);
    }
    {
        auto data =
            Extract(File(InsertText("B", 0, 0, {{70, "2"}, {71, "3"}, {44, "20"}, {45, "30"}}), block));
        ASSERT_TRUE(data);
        // A set makes the comparison independent of the order in which the copies come out.
        // Rounding to whole numbers gives keys that compare exactly, which raw doubles might not.
        std::set<std::pair<long, long>> centres;
        for (const ArcItem* arc : Arcs(Loose(*data))) {
            // The radius tells the block's quarter arc from its half circle of radius 3, which is
            // also an arc in each copy.
            if (std::fabs(arc->GetRadius() - 2.0) < 1e-9) {
                centres.insert(
                    {std::lround(arc->GetCenterPoint().X()), std::lround(arc->GetCenterPoint().Y())});
            }
        }
        const std::set<std::pair<long, long>> expected = {{10, 0},  {30, 0},  {10, 30},
                                                          {30, 30}, {10, 60}, {30, 60}};
        EXPECT_EQ(centres, expected);
    }
}

// A circle scaled by 2 in x and 1 in y is no longer an arc, so it must come out as a closed loop.
// Radius 5 gives half-axes of 10 and 5.
TEST(DxfExtraction, CircleUnderUnevenScaleBecomesAnEllipseLoop) {
    const std::string circle = Text({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}});
    auto data = Extract(File(InsertText("C", 0, 0, {{41, "2"}, {42, "1"}}), Block("C", circle)));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->GetImpLineArcItemList()->empty());
    ASSERT_EQ(data->GetImpPolyDataList()->size(), 1u);
    const ImpPolyData& loop = *data->GetImpPolyDataList()->front();
    const Rect2D box = loop.GetRectBox();
    // The loop follows the ellipse by chords, so the box may be slightly small. The tolerance of
    // 0.02 leaves 0.01 for each side.
    EXPECT_NEAR(box.GetWidth(), 20.0, 0.02);
    EXPECT_NEAR(box.GetHeight(), 10.0, 0.02);
    EXPECT_NEAR(std::fabs(SignedArea(loop)), kPi * 10.0 * 5.0, 0.5);
    // The last item must end where the first one starts. A gap from rounding at the full turn
    // would leave the loop open.
    EXPECT_NEAR(loop.front()->GetStartPoint().X(), loop.back()->GetEndPoint().X(), 1e-12);
    EXPECT_NEAR(loop.front()->GetStartPoint().Y(), loop.back()->GetEndPoint().Y(), 1e-12);
}

TEST(DxfExtraction, ColoursBecomeColorRefs) {
    // Colour 0 is BYBLOCK: the line takes the colour of the insert that places it, here 5.
    const std::string block = Block("K", Line(0, 0, 1, 0, "0", {{62, "0"}}));
    // Five cases in file order: an ACI colour, a true colour that wins over the ACI one beside it,
    // a colour taken from the layer, one taken from the insert, and BYBLOCK with no insert around
    // it.
    const std::string entities = Line(0, 0, 1, 0, "L", {{62, "1"}}) +
                                 Line(0, 1, 1, 1, "L", {{62, "1"}, {420, std::to_string(0xFF8000)}}) +
                                 Line(0, 2, 1, 2, "OFF") + InsertText("K", 0, 5, {{62, "5"}}) +
                                 Line(0, 3, 1, 3, "L", {{62, "0"}});
    // A negative layer colour marks the layer as switched off. Its line is still read, and with
    // the colour's absolute value: -3 gives ACI 3, green.
    auto data = Extract(File(entities, block, {{"L", 2}, {"OFF", -3}}));
    ASSERT_TRUE(data);
    const auto& items = *data->GetImpLineArcItemList();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->GetColor(), 0x000000FFul);
    // Group 420 holds 0xRRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change places:
    // 0xFF8000 becomes 0x000080FF.
    EXPECT_EQ(items[1]->GetColor(), 0x000080FFul);
    EXPECT_EQ(items[2]->GetColor(), 0x0000FF00ul);
    // The line inside the block shows the insert's ACI 5, blue, which sits in the high colour byte
    // of a COLORREF.
    EXPECT_EQ(items[3]->GetColor(), 0x00FF0000ul);
    // BYBLOCK at the top level is ACI 7.
    EXPECT_EQ(items[4]->GetColor(), 0x00FFFFFFul);
}

TEST(DxfExtraction, LayersOfBlocksAndOutsideBytes) {
    // These bytes are not valid UTF-8. The name has to be converted from GBK, where each character
    // here takes two bytes, to UTF-8, where each takes three.
    const std::string gbkName = "\xCD\xBC\xB2\xE3";
    const std::string block = Block("P", Line(0, 0, 1, 0, "0") + Line(0, 1, 1, 1, "OWN"));
    const std::string entities = InsertText("P", 0, 0, {{8, "PLACED"}}) + Line(0, 5, 1, 5, gbkName);
    // The insert's own layer group comes after the fixed pairs; dxflib takes the last one.
    auto data = Extract(File(entities, block));
    ASSERT_TRUE(data);
    const auto& items = *data->GetImpLineArcItemList();
    ASSERT_EQ(items.size(), 3u);
    // Layer "0" inside a block means the layer of the insert. An entity on a layer of its own
    // keeps it, as the next check shows.
    EXPECT_EQ(items[0]->GetLayerName(), "PLACED");
    EXPECT_EQ(items[1]->GetLayerName(), "OWN");
    EXPECT_EQ(items[2]->GetLayerName(), "\xE5\x9B\xBE\xE5\xB1\x82");
}

TEST(DxfExtraction, PaperSpaceAndUnreadKindsAreLeftOutAndCounted) {
    const std::string text = Text({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "hello"}});
    // Group 67 set to 1 puts the second line in paper space, although it stands in the same
    // ENTITIES section as the first.
    const std::string entities = Line(0, 0, 5, 0) + Line(0, 0, 9, 9, "0", {{67, "1"}}) + text;
    // The line in this block counts as paper space by the block's name, even though no insert
    // refers to the block. Together with the line marked by group 67 it makes the 2 in the
    // message.
    const std::string paperBlock = Block("*Paper_Space", Line(0, 0, 3, 3));
    std::string message;
    auto data = Extract(File(entities, paperBlock), &message);
    ASSERT_TRUE(data);
    const GeomItemList items = Loose(*data);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(Length(items), 5.0, 1e-12);
    EXPECT_EQ(message, "3 entities were left out: 1 TEXT, 2 in paper space");
    // The same counts, for the window to say in the operator's language.
    EXPECT_EQ(data->GetLeftOut(), (std::vector<ImpData::LeftOutCount>{{"TEXT", 1}, {"in paper space", 2}}));
}

TEST(DxfExtraction, RationalQuarterCircleAndFitPointSpline) {
    // The middle control point's weight, cos(45 degrees), makes the degree 2 curve an exact
    // quarter circle of radius 100. Were the weights ignored, it would be a parabola and its inner
    // points would lie off the circle.
    const double w = std::sqrt(2.0) / 2.0;
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots, as group 72 says. Each weight in
    // group 41 follows the control point it belongs to.
    const std::string quarter =
        Text({{0, "SPLINE"}, {8, "0"},    {70, "8"}, {71, "2"},   {72, "6"},   {73, "3"}, {74, "0"},
              {40, "0"},     {40, "0"},   {40, "0"}, {40, "1"},   {40, "1"},   {40, "1"}, {10, "100"},
              {20, "0"},     {30, "0"},   {41, "1"}, {10, "100"}, {20, "100"}, {30, "0"}, {41, Num(w)},
              {10, "0"},     {20, "100"}, {30, "0"}, {41, "1"}});
    auto data = Extract(File(quarter));
    ASSERT_TRUE(data);
    const GeomItemList items = Loose(*data);
    // This is a loose lower bound. At radius 100 a gap of 0.01 allows chords of about 0.0283
    // radians, so a quarter turn needs at least 56 of them.
    ASSERT_GT(items.size(), 10u);
    for (const auto& item : items) {
        const Point2D s = item->GetStartPoint();
        const Point2D e = item->GetEndPoint();
        // The chords' ends must lie on the curve itself; the error is allowed only between them.
        EXPECT_NEAR(std::hypot(s.X(), s.Y()), 100.0, 1e-9);
        // The chord's middle is the farthest point from the circle.
        EXPECT_LE(100.0 - std::hypot((s.X() + e.X()) / 2.0, (s.Y() + e.Y()) / 2.0), 0.01);
    }
    EXPECT_NEAR(items.front()->GetStartPoint().X(), 100.0, 1e-9);
    EXPECT_NEAR(items.back()->GetEndPoint().Y(), 100.0, 1e-9);

    // This spline has no knots and no control points, just four fit points, so the curve has to be
    // interpolated from them.
    const std::vector<std::array<double, 2>> fit = {{{0, 0}}, {{10, 5}}, {{20, 0}}, {{30, 5}}};
    Pairs p{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "0"}, {73, "0"}, {74, "4"}};
    for (const auto& f : fit) {
        p.push_back({11, Num(f[0])});
        p.push_back({21, Num(f[1])});
        p.push_back({31, "0"});
    }
    data = Extract(File(Text(p)));
    ASSERT_TRUE(data);
    const GeomItemList chain = Loose(*data);
    ASSERT_GT(chain.size(), 3u);
    // Each fit point must be an end of some chord. A curve that passes through the point but is
    // sampled only on either side of it would fail here.
    for (const auto& f : fit) {
        double nearest = 1e9;
        for (const auto& item : chain) {
            nearest =
                std::min(nearest, std::hypot(item->GetEndPoint().X() - f[0], item->GetEndPoint().Y() - f[1]));
            // The starts are looked at as well because the first fit point begins the chain, so on
            // an open chain no item ends there.
            nearest = std::min(
                nearest, std::hypot(item->GetStartPoint().X() - f[0], item->GetStartPoint().Y() - f[1]));
        }
        EXPECT_LT(nearest, 1e-9) << f[0];
    }
    // A curve, not the polyline through its fit points.
    EXPECT_GT(Length(chain), 3.0 * std::hypot(10.0, 5.0) + 0.5);
    EXPECT_GT(chain.size(), 10u);
}

TEST(DxfExtraction, InchUnitsDoNotScale) {
    // $INSUNITS 1 stands for inches. The line must keep its length of 1 and not become 25.4.
    const std::string header = Text({{9, "$INSUNITS"}, {70, "1"}});
    auto data = Extract(File(Line(0, 0, 1, 0), std::string(), {}, header));
    ASSERT_TRUE(data);
    EXPECT_NEAR(Length(Loose(*data)), 1.0, 1e-12);
}

TEST(DxfExtraction, OldPolylinesSkipFrameVerticesAndMeshes) {
    // Vertex flag 16 marks a control point of the spline frame and flag 8 a vertex created by the
    // fitting. The flag 8 vertices alone form the outline: two segments of 10. Reading the frame
    // too would draw lines to (50, 50).
    const std::string fitted = OldPolyline(
        4, Vertex(0, 0, 16) + Vertex(50, 50, 16) + Vertex(0, 0, 8) + Vertex(10, 0, 8) + Vertex(10, 10, 8));
    // Polyline flag 64 marks a polyface mesh, which has no outline to extract. It is dropped whole
    // and counted in the message.
    const std::string mesh = OldPolyline(64, Vertex(0, 0, 192) + Vertex(5, 0, 192));
    std::string message;
    auto data = Extract(File(fitted + mesh + Line(100, 0, 101, 0)), &message);
    ASSERT_TRUE(data);
    const GeomItemList items = Loose(*data);
    ASSERT_EQ(items.size(), 3u);
    // Two segments of 10 from the fitted polyline and the line of 1 after the mesh, which shows
    // that reading goes on past a dropped entity.
    EXPECT_NEAR(Length(items), 21.0, 1e-12);
    EXPECT_NE(message.find("1 mesh polylines"), std::string::npos) << message;
}

TEST(DxfExtraction, FullEllipseIsALoopWithinTheChordTolerance) {
    const std::string ellipse = Ellipse(20, 0, 0.5, 0, 2.0 * kPi);
    auto data = Extract(File(ellipse));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->GetImpPolyDataList()->size(), 1u);
    const ImpPolyData& loop = *data->GetImpPolyDataList()->front();
    // The half-axes are 20 and 10, so the area is 200 pi, about 628.3. The chords cut off a
    // little, for which a thousandth is allowed.
    EXPECT_NEAR(std::fabs(SignedArea(loop)), kPi * 20.0 * 10.0, kPi * 20.0 * 10.0 * 1e-3);
    for (const auto& item : loop) {
        const Point2D s = item->GetStartPoint();
        const Point2D e = item->GetEndPoint();
        const double mx = (s.X() + e.X()) / 2.0;
        const double my = (s.Y() + e.Y()) / 2.0;
        // How far inside the ellipse the chord's middle lies, measured along the radius.
        const double k = std::sqrt(mx * mx / 400.0 + my * my / 100.0);
        // The value k is 1 on the ellipse and below 1 inside it, so the point m / k lies on the
        // curve and the gap is |m| (1 - k) / k. For a middle at (19.99, 0), k is 0.9995 and the
        // gap 0.01. The floor on k avoids a division by zero at the centre.
        EXPECT_LE((1.0 - k) * std::hypot(mx, my) / std::max(k, 1e-9), 0.011);
    }
}

// Some programs write an ellipse with its minor axis given as the major one (ratio above 1): it is
// the same ellipse with the axes exchanged, read whole or as the arc its parameters give.
TEST(DxfExtraction, EllipseWithRatioAboveOne) {
    auto ellipse = [](double ratio, double start, double end) { return Ellipse(10, 0, ratio, start, end); };
    std::string message;
    // Ratio 2 on a 10 mm major axis along x: 20 mm along y, so 10 by 20 half-axes.
    auto full = Extract(File(ellipse(2.0, 0.0, 2.0 * kPi)), &message);
    ASSERT_TRUE(full);
    // Exchanging the axes is no loss, so it must not be reported as an entity left out.
    EXPECT_EQ(message, "");
    ASSERT_EQ(full->GetImpPolyDataList()->size(), 1u);
    const ImpPolyData& loop = *full->GetImpPolyDataList()->front();
    EXPECT_NEAR(std::fabs(SignedArea(loop)), kPi * 10.0 * 20.0, kPi * 200.0 * 1e-3);
    const Rect2D box = loop.GetRectBox();
    // The end of the given axis is expected to be a vertex of the loop, so x is checked closely.
    // The top at y = 20 may fall between two vertices, so y gets the chord tolerance.
    EXPECT_NEAR(box.GetXMax(), 10.0, 1e-6);
    EXPECT_NEAR(box.GetYMax(), 20.0, 0.011);
    // The quarter from parameter 0 to pi/2 runs from the end of the given axis (10, 0) to the
    // end of the other one (0, 20), counter-clockwise.
    auto quarter = Extract(File(ellipse(2.0, 0.0, kPi / 2.0)), &message);
    ASSERT_TRUE(quarter);
    const GeomItemList items = Loose(*quarter);
    ASSERT_FALSE(items.empty());
    // Exchanging the axes shifts the ellipse's parameter by a quarter turn, so the start and end
    // parameters must be shifted with it. Without that the quarter would begin at the wrong axis.
    EXPECT_NEAR(items.front()->GetStartPoint().X(), 10.0, 1e-9);
    EXPECT_NEAR(items.front()->GetStartPoint().Y(), 0.0, 1e-9);
    EXPECT_NEAR(items.back()->GetEndPoint().X(), 0.0, 1e-9);
    EXPECT_NEAR(items.back()->GetEndPoint().Y(), 20.0, 1e-9);
    for (const auto& item : items) {
        const Point2D p = item->GetEndPoint();
        EXPECT_NEAR(p.X() * p.X() / 100.0 + p.Y() * p.Y() / 400.0, 1.0, 1e-9);
    }
}

// Every entity that gives nothing is named in the message, by kind, with what was wrong.
TEST(DxfExtraction, LeftOutMessageNamesEveryKind) {
    const std::string helix = Text({{0, "HELIX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}});
    const std::string zeroCircle =
        Text({{0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {40, "0"}});
    const std::string negativeArc =
        Text({{0, "ARC"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {40, "-2"}, {50, "0"}, {51, "90"}});
    // The major axis has zero length, so the ratio has nothing to scale and there is no curve.
    const std::string flatEllipse = Ellipse(0, 0, 0.5, 0, 1);
    const std::string dot = Line(3, 3, 3, 3);
    const std::string shortPolyline = LwPolyline({{{1, 1, 0}}}, false);
    // One control point of degree 3 needs 1 + 3 + 1 = 5 knots, but the spline has two.
    const std::string badSpline = Text({{0, "SPLINE"},
                                        {8, "0"},
                                        {70, "8"},
                                        {71, "3"},
                                        {72, "2"},
                                        {73, "1"},
                                        {40, "0"},
                                        {40, "1"},
                                        {10, "0"},
                                        {20, "0"},
                                        {30, "0"}});
    const std::string ray =
        Text({{0, "RAY"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}});
    std::string message;
    // The helix stands in the text twice, with other kinds between, so its count must add up over
    // the whole file. The two helixes and seven other bad entities make 9; the first line is the
    // one item that remains.
    auto data = Extract(File(Line(0, 0, 10, 0) + helix + zeroCircle + negativeArc + flatEllipse + dot +
                             shortPolyline + badSpline + ray + helix),
                        &message);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetItemCount(), 1u);
    // Searching backwards from position 0 can match only at the start of the string, so this
    // checks that the message begins with the total.
    EXPECT_EQ(message.rfind("9 entities were left out: ", 0), 0u) << message;
    for (const char* named :
         {"2 HELIX", "1 RAY", "1 CIRCLE of radius 0 or below", "1 ARC of radius 0 or below", "1 ELLIPSE",
          "1 LINE of zero length", "1 POLYLINE", "1 splines whose knots"}) {
        EXPECT_NE(message.find(named), std::string::npos) << named << " in " << message;
    }
}

TEST(DxfExtraction, RefusalsAndDrops) {
    // One input and its expected outcome. An empty message part is found in any string, so it
    // checks nothing; the item count is looked at only when a drawing was returned.
    struct Case {
        const char* name;
        std::string text;
        bool read;
        const char* message;  // a part of the message
        size_t items;
    };
    // The block's own line is read once and the insert of itself inside it is dropped, so one item
    // comes out and the recursion ends.
    const std::string selfInsert = Block("S", Line(0, 0, 1, 0) + InsertText("S", 1, 0));
    // A inserts B, which inserts A again. That second A is dropped, but B's line is kept, so the
    // cycle must be detected along the chain of inserts and not just for a block that names
    // itself.
    const std::string loopA =
        Block("A", InsertText("B", 0, 0)) + Block("B", InsertText("A", 0, 0) + Line(0, 0, 2, 0));
    // The count in group 90 is the largest 32-bit int while three vertices follow. Storage taken
    // by the stated count would be enormous; the result must follow the vertices present, which
    // give two segments.
    std::string hugeCount = Text({{0, "LWPOLYLINE"},
                                  {8, "0"},
                                  {90, "2147483647"},
                                  {70, "0"},
                                  {10, "0"},
                                  {20, "0"},
                                  {10, "10"},
                                  {20, "0"},
                                  {10, "10"},
                                  {20, "10"}});
    // The binary header needs its zero byte added as a separate string, because a string built
    // from a literal stops at the first zero. The value 1e308 is finite and so is refused by the
    // size limit, not by the check for finite numbers.
    const std::vector<Case> cases = {
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a") + std::string(1, '\0') + "junk", false,
         "binary DXF", 0},
        {"no group codes", "hello\nworld\n", false, "holds no group code", 0},
        {"vertex count 2147483647 with three vertices", File(hugeCount), true, "", 2},
        {"a block that inserts itself", File(InsertText("S", 0, 0), selfInsert), true, "insert themselves",
         1},
        {"blocks that insert each other", File(InsertText("A", 0, 0), loopA), true, "insert themselves", 1},
        {"NaN coordinate", File(Line(0, 0, 1, 0) + Line(0, 0, 5, 0, "0", {{10, "nan"}})), true, "not finite",
         1},
        {"1e308 coordinate", File(Line(0, 0, 1, 0) + Line(1e308, 0, 5, 0)), true, "beyond 10,000,000", 1},
        {"after EOF", File(Line(0, 0, 1, 0)) + Line(0, 0, 7, 0), true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        const auto start = std::chrono::steady_clock::now();
        auto data = Extract(c.text, &message);
        // The limit is generous for files this small; it catches work that grows with a stated
        // count or with nested inserts.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(static_cast<bool>(data), c.read);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        if (data) {
            EXPECT_EQ(data->GetItemCount(), c.items);
        }
    }
}

TEST(DxfExtraction, MissingFileIsRefused) {
    std::string message;
    // This calls the facade directly with a path, because the case is about a file that does not
    // exist rather than about its content.
    EXPECT_FALSE(
        NestFacade::ExtractGeomItems((ruviri::test::ProgramFolder() / "none.dxf").string(), &message));
    EXPECT_EQ(message, "the file cannot be opened");
}

TEST(DxfExtraction, BadInputs) {
    // The sample joins a closed polyline with bulges, an arc, a 3 by 3 insert, a block and a
    // layer, so damaged copies of it can reach several kinds of reader.
    const std::string sample = File(
        LwPolyline({{{0, 0, 0}}, {{30, 0, 1}}, {{30, 10, 0}}, {{0, 10, 1}}}, true) +
            ArcText(5, 5, 2, 0, 180) + InsertText("B", 10, 10, {{70, "3"}, {71, "3"}, {44, "5"}, {45, "5"}}),
        Block("B", Line(0, 0, 1, 1)), {{"L", 1}});
    auto cases = ruviri::test::StandardBadInputs<bool>(sample, "0\n", {});
    ruviri::test::RunBadInputs<bool>(cases, [](const std::string& bytes) {
        std::string message;
        // A null result is acceptable only with a message that says why. A drawing is acceptable
        // with or without one, since entities may have been left out.
        auto data = Extract(bytes, &message);
        // Either a drawing or a reason.
        return data || !message.empty();
    });
}

TEST(DxfPrepass, CountsAreLoweredToThePairsPresent) {
    std::string copy;
    // The counts claim far more than is there: two knots (group 40), one control point (group 10)
    // and no fit point (group 11) follow them.
    const std::string spline = Text({{0, "SECTION"},
                                     {2, "ENTITIES"},
                                     {0, "SPLINE"},
                                     {72, "99999999"},
                                     {73, "2000000000"},
                                     {74, "7"},
                                     {40, "0"},
                                     {40, "1"},
                                     {10, "0"},
                                     {20, "0"},
                                     {0, "ENDSEC"},
                                     {0, "EOF"}});
    // The pre-pass writes the text to be read into the second argument; the input stays as it was.
    const DxfPrepassResult result = PrepassDxfBytes(spline, copy);
    ASSERT_TRUE(result.ok);
    // All three counts were too high, the fit point count included, which goes from 7 to 0.
    EXPECT_EQ(result.clampedCounts, 3);
    EXPECT_NE(copy.find("72\n2\n73\n1\n74\n0\n"), std::string::npos) << copy;
}

// The coordinates the pre-pass keeps are the finite numbers as dxflib reads them (a comma for the
// point, a leading plus), whether or not they are written plainly; the rest take their entity out.
TEST(DxfExtraction, CoordinatesThatAreFiniteNumbers) {
    // Four hundred nines exceed the largest double, about 1.8e308, without any exponent being
    // written.
    const std::string longWhole(400, '9');
    // This is 1e-401, below the smallest double above zero. It is expected to be refused, while a
    // plain "0.000" is kept.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    // The flag says whether the line stays in. Sixty ones are kept although they are a huge
    // coordinate: this step asks only whether the number is finite.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"5", true},          {"-5", true},        {"5.", true},         {".5", true},
        {"-.5", true},        {"+2.5", true},      {"2,5", true},        {"007.250", true},
        {"1e5", true},        {"-1.5E-3", true},   {"0.000", true},      {std::string(60, '1'), true},
        {"1e999", false},     {"-1e999", false},   {longWhole, false},   {tiny, false},
        {"nan", false},       {"inf", false},      {"-", false},         {".", false},
        {"-.", false},        {"1.2.3", false},    {"1-2", false},       {"--1", false},
        {"1 2", false},       {"0x10", false},     {"", false},
    };
    for (const auto& [value, finite] : cases) {
        // The value is cut to 20 characters so that the 400-digit cases do not flood a failure's
        // output.
        SCOPED_TRACE("coordinate \"" + value.substr(0, 20) + "\"");
        // The value under test is the line's end x in group 11; the other coordinates are plain
        // numbers, so a dropped line can be put down to this one.
        const std::string line =
            Text({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, value}, {21, "1"}, {31, "0"}});
        std::string copy;
        const DxfPrepassResult result = PrepassDxfBytes(File(line), copy);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.nonFinite, finite ? 0 : 1);
        // The entity's name must vanish from the copy when its coordinate is refused and stay when
        // it is kept, so the whole entity goes and not just the bad pair.
        EXPECT_EQ(copy.find("\nLINE\n") != std::string::npos, finite);
    }
}

// An LWPOLYLINE without its count would take the vertices of the one before it.
TEST(DxfExtraction, PolylineWithoutItsCount) {
    std::string second = LwPolyline({{{100, 0, 0}}, {{110, 0, 0}}}, false);
    // Takes out the count's pair, five characters with both line ends. If the text were not found,
    // erase would throw rather than leave the count in place.
    second.erase(second.find("90\n2\n"), 5);
    auto data =
        Extract(File(LwPolyline({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{0, 10, 0}}}, false) + second));
    ASSERT_TRUE(data);
    const GeomItemList items = Loose(*data);
    // Four vertices give three segments and the second polyline's two give one. The checks below
    // make sure that the last item comes from the second polyline's own vertices.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_NEAR(items.back()->GetStartPoint().X(), 100.0, 1e-12);
    EXPECT_NEAR(items.back()->GetEndPoint().X(), 110.0, 1e-12);
}

// Files written by dxflib itself, in both versions the job's exports use.
TEST(DxfExtraction, FilesWrittenThroughDxflib) {
    for (DL_Codes::version version : {DL_Codes::AC1009, DL_Codes::AC1015}) {
        SCOPED_TRACE(version == DL_Codes::AC1009 ? "R12" : "R2000");
        const std::string path = (ruviri::test::ProgramFolder() / "written.dxf").string();
        {
            // The writer lives in a scope of its own, so the file is closed and fully written
            // before it is read back below.
            DL_Dxf dxf;
            // The caller owns the writer that out() returns, hence the unique_ptr. Its calls
            // append to the file directly, so their order is the order of the sections and tables
            // in the DXF.
            std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), version));
            ASSERT_TRUE(dw);
            dxf.writeHeader(*dw);
            dw->sectionEnd();
            dw->sectionTables();
            dxf.writeVPort(*dw);
            dw->tableLinetypes(1);
            dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
            dw->tableEnd();
            dw->tableLayers(2);
            dxf.writeLayer(*dw, DL_LayerData("0", 0), DL_Attributes("", 7, 100, "CONTINUOUS", 1.0));
            dxf.writeLayer(*dw, DL_LayerData("CUT", 0), DL_Attributes("", 1, 100, "CONTINUOUS", 1.0));
            dw->tableEnd();
            dxf.writeStyle(*dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
            dxf.writeView(*dw);
            dxf.writeUcs(*dw);
            dw->tableAppid(1);
            dw->tableAppidEntry(0x12);
            dw->dxfString(2, "ACAD");
            dw->dxfInt(70, 0);
            dw->tableEnd();
            dxf.writeDimStyle(*dw, 1.0, 1.0, 1.0, 1.0, 1.0);
            // The block record table belongs to the R2000 format and is not written for R12. The
            // call leaves the table open, so it is ended here.
            if (version == DL_Codes::AC1015) {
                dxf.writeBlockRecord(*dw);
                dw->tableEnd();
            }
            dw->sectionEnd();
            dw->sectionBlocks();
            dxf.writeBlock(*dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
            dxf.writeEndBlock(*dw, "*Model_Space");
            dw->sectionEnd();
            dw->sectionEntities();
            // Colour 256 is BYLAYER, so the red expected below has to come from layer CUT, which
            // has ACI 1.
            const DL_Attributes cut("CUT", 256, -1, "BYLAYER", 1.0);
            dxf.writeLine(*dw, DL_LineData(0, 0, 0, 100, 0, 0), cut);
            dxf.writeArc(*dw, DL_ArcData(100, 20, 0, 20, 270, 90), cut);
            dxf.writeCircle(*dw, DL_CircleData(50, 20, 0, 10), cut);
            // The same slot as above, moved up by 60. For R12 dxflib writes it as a POLYLINE with
            // separate VERTEX entities, for R2000 as an LWPOLYLINE, so the two rounds take
            // different reading paths to one result.
            dxf.writePolyline(*dw, DL_PolylineData(4, 0, 0, 1), cut);
            dxf.writeVertex(*dw, DL_VertexData(0, 60, 0, 0));
            dxf.writeVertex(*dw, DL_VertexData(30, 60, 0, 1));
            dxf.writeVertex(*dw, DL_VertexData(30, 70, 0, 0));
            dxf.writeVertex(*dw, DL_VertexData(0, 70, 0, 1));
            dxf.writePolylineEnd(*dw);
            dw->sectionEnd();
            if (version == DL_Codes::AC1015) {
                dxf.writeObjects(*dw);
                dxf.writeObjectsEnd(*dw);
            }
            dw->dxfEOF();
            dw->close();
        }
        std::string message;
        auto data = NestFacade::ExtractGeomItems(path, &message);
        ASSERT_TRUE(data) << message;
        // The line, the arc and the circle. An unscaled circle stays a single item in this list
        // and is not turned into a loop.
        EXPECT_EQ(data->GetImpLineArcItemList()->size(), 3u);
        ASSERT_EQ(data->GetImpPolyDataList()->size(), 1u);
        const Rect2D box = data->GetAllGeomItems()->GetRectBox();
        // The slot's left end reaches -5 and its top 70. The arc around (100, 20) with radius 20
        // runs through its right side, which gives 120, and starts at y = 0.
        EXPECT_NEAR(box.GetXMin(), -5.0, 0.01);
        EXPECT_NEAR(box.GetXMax(), 120.0, 0.01);
        EXPECT_NEAR(box.GetYMin(), 0.0, 0.01);
        EXPECT_NEAR(box.GetYMax(), 70.0, 0.01);
        EXPECT_NEAR(std::fabs(SignedArea(*data->GetImpPolyDataList()->front())), 300.0 + 25.0 * kPi, 0.2);
        for (const auto& item : *data->GetImpLineArcItemList()) {
            EXPECT_EQ(item->GetLayerName(), "CUT");
            EXPECT_EQ(item->GetColor(), 0x000000FFul);
        }
    }
}

TEST(DxfExtraction, ItemsWrittenByTheKernelReadBack) {
    GeomItemList items;
    // The list takes over each new item.
    items.emplace_back(new LineItem(Point2D(0, 0), Point2D(10, 0)));
    // Starts at 270 degrees, which is (10, 0), the end of the line, and runs clockwise through (5,
    // 5) to (10, 10). The negative sweep must survive a format whose ARC runs counter-clockwise.
    items.emplace_back(new ArcItem(Point2D(10, 5), 5.0, 1.5 * kPi, -kPi));
    items.emplace_back(new ArcItem(Point2D(50, 50), 3.0, 0.0, 2.0 * kPi));
    for (int version : {0, 1}) {
        const std::string path = (ruviri::test::ProgramFolder() / "items.dxf").string();
        ASSERT_TRUE(NestFacade::GeomItems2DxfDwg(items, path, version, 0));
        auto data = NestFacade::ExtractGeomItems(path);
        ASSERT_TRUE(data);
        const GeomItemList back = Loose(*data);
        ASSERT_EQ(back.size(), 3u);
        // The lengths add up to 10 + 5 pi + 6 pi, about 44.56. An arc read back as the other part
        // of its circle would go unnoticed here, because it is a half circle.
        EXPECT_NEAR(Length(back), Length(items), 1e-6);
        // Relies on the items coming back in the order they were written. The full turn must
        // return as one circle, not as chords or as an arc of zero sweep.
        const ArcItem* circle = AsArc(back[2]);
        ASSERT_NE(circle, nullptr);
        EXPECT_TRUE(circle->IsCircle());
    }
}

}  // namespace
