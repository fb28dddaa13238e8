/*
 * Exercises the nesting data objects and the geometry around them: object IDs, the closed-boundary
 * check, the chaining of lines and arcs into polygons, boxes and areas, lists searched by ID,
 * parameter defaults and the viewport mapping. Small builders make lines, arcs and squares, which
 * the tests hand to NestFacade directly or through a Part. Open outlines come from a square whose
 * last side stops short or from stray lines beside a closed one. The viewport test runs on a fake
 * surface without a rendering context, so it checks the arithmetic alone and that drawing calls
 * return without failing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "platform/nestkernel/GlViewPort.h"
#include "platform/nestkernel/NestFacade.h"
#include "platform/nestkernel/NestParam.h"
#include "platform/nestkernel/NestTask.h"

namespace {

using namespace ZavaDivedevuz;

constexpr double kPi = std::numbers::pi;

GeomItemPtr Line(double x1, double y1, double x2, double y2) {
    return GeomItemPtr(new LineItem(Point2D(x1, y1), Point2D(x2, y2)));
}

// Angles are in radians and the sweep is signed: positive runs counter-clockwise, negative
// clockwise.
GeomItemPtr Arc(double cx, double cy, double r, double start, double sweep) {
    return GeomItemPtr(new ArcItem(Point2D(cx, cy), r, start, sweep));
}

// The sides run counter-clockwise from (x, y). The gap shortens the last one: Square(0, 0, 10,
// 0.05) ends at (0, 0.05), which leaves 0.05 to the starting point.
GeomItemList Square(double x, double y, double side, double gap = 0.0) {
    GeomItemList items;
    items.push_back(Line(x, y, x + side, y));
    items.push_back(Line(x + side, y, x + side, y + side));
    items.push_back(Line(x + side, y + side, x, y + side));
    items.push_back(Line(x, y + side, x, y + gap));
    return items;
}

TEST(NPDataBase, IdsAreUniqueAndRiseInCreationOrder) {
    std::set<std::int64_t> seen;
    std::int64_t last = 0;
    for (int i = 0; i < 100000; ++i) {
        // Every kind of data object draws from the same sequence.
        std::int64_t id = 0;
        // Each object is a temporary that is gone after its statement, so the test also shows that
        // an ID is not handed out again once its object has ended.
        switch (i % 4) {
            case 0:
                id = Part().GetID();
                break;
            case 1:
                id = NestPartList().GetID();
                break;
            case 2:
                id = RectMat("m", Rect2D(), 1).GetID();
                break;
            default:
                id = AncillaryData().GetID();
                break;
        }
        // Only a rise is asked for, not steps of one, so code must not count on consecutive IDs.
        EXPECT_GT(id, last);
        last = id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100000u);
    // A copy is a new object with an ID of its own.
    const Part part;
    const Part copy(part);
    EXPECT_NE(part.GetID(), copy.GetID());
}

TEST(CheckClosedBoundary, Cases) {
    struct Case {
        const char* name;
        GeomItemList items;
        double tolerance;
        bool closed;
    };
    GeomItemList danglingSquare = Square(0, 0, 10);
    // The line starts at a corner where two sides already meet, and its far end (20, 20) touches
    // nothing.
    danglingSquare.push_back(Line(10, 10, 20, 20));
    GeomItemList twoLoops = Square(0, 0, 10);
    const GeomItemList second = Square(50, 50, 5);
    twoLoops.insert(twoLoops.end(), second.begin(), second.end());
    // A loop whose items run in no common direction: a reversed line and a clockwise arc.
    GeomItemList mixed;
    mixed.push_back(Line(0, 0, 10, 0));
    // Runs down to (10, 0), where the first line also ends, so the chain has to be followed end to
    // end here instead of end to start.
    mixed.push_back(Line(10, 10, 10, 0));
    mixed.push_back(Arc(5, 10, 5, 0, kPi));  // (10,10) to (0,10) counter-clockwise
    mixed.push_back(Line(0, 10, 0, 0));
    GeomItemList clockwise;
    clockwise.push_back(Line(0, 0, 0, 10));
    clockwise.push_back(Arc(5, 10, 5, kPi, -kPi));  // (0,10) over the top to (10,10)
    clockwise.push_back(Line(10, 10, 10, 0));
    clockwise.push_back(Line(10, 0, 0, 0));
    GeomItemList circle;
    circle.push_back(Arc(3, 4, 2, 0, 2 * kPi));
    GeomItemList openArc;
    // The half circle runs from (5, 4) to (1, 4), so its ends are 4 apart, while the full turn
    // above closes on itself as a single item.
    openArc.push_back(Arc(3, 4, 2, 0, kPi));

    // What decides is whether an end stays free within the tolerance. Two loops apart from each
    // other pass, one loop with a stray line fails, and the same 0.05 gap passes at 0.1 and fails
    // at 0.01. An empty list is not closed.
    const std::vector<Case> cases = {
        {"closed square", Square(0, 0, 10), 0.01, true},
        {"gap 0.05 at tolerance 0.1", Square(0, 0, 10, 0.05), 0.1, true},
        {"gap 0.05 at tolerance 0.01", Square(0, 0, 10, 0.05), 0.01, false},
        {"lone full circle", circle, 0.01, true},
        {"half circle", openArc, 0.01, false},
        {"square with a dangling line", danglingSquare, 0.01, false},
        {"empty list", GeomItemList(), 0.1, false},
        {"two disjoint loops", twoLoops, 0.01, true},
        {"reversed line in the loop", mixed, 0.01, true},
        {"clockwise arc in the loop", clockwise, 0.01, true},
    };
    for (const Case& c : cases) {
        auto part = std::make_shared<Part>();
        part->SetGeomItemList(GeomItemListPtr(new GeomItemList(c.items)));
        EXPECT_EQ(NestFacade::CheckClosedBoundary(part, c.tolerance).GetErrorCode() == 0, c.closed) << c.name;
    }
    // The overload that takes a bare list reports why an empty one fails.
    EXPECT_EQ(NestFacade::CheckClosedBoundary(GeomItemList(), 0.1).GetErrorCode(), KernelResult::kNoItems);
}

TEST(BuildPolyListFromLineArc, TheSheetLinesGiveOnePolygonInChainOrder) {
    const double L = 2500, W = 1250;
    GeomItemList sheet;
    sheet.push_back(Line(0, 0, 0, W));
    sheet.push_back(Line(0, W, L, W));
    sheet.push_back(Line(L, W, L, 0));
    sheet.push_back(Line(L, 0, 0, 0));
    const Poly2DListPtr polys = NestFacade::BuildPolyListFromLineArc(sheet, 0.1);
    ASSERT_EQ(polys->size(), 1u);
    const std::vector<Point2D>& pts = (*polys)[0]->GetPointList();
    // The closing point is not repeated: four lines give four points, starting at the first line's
    // start and keeping its direction up the left side.
    ASSERT_EQ(pts.size(), 4u);
    const double expected[4][2] = {{0, 0}, {0, W}, {L, W}, {L, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pts[i].X(), expected[i][0]) << i;
        EXPECT_EQ(pts[i].Y(), expected[i][1]) << i;
    }
    // The edges include the closing one from (L, 0) back to (0, 0), hence four edges from four
    // points.
    const std::vector<LineSeg2D> edges = (*polys)[0]->GetLineList();
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_DOUBLE_EQ(edges[0].GetLength(), W);
    EXPECT_DOUBLE_EQ(edges[1].GetLength(), L);
    const Rect2D box = (*polys)[0]->GetBoundaryRect();
    EXPECT_EQ(box.GetWidth(), L);
    EXPECT_EQ(box.GetHeight(), W);
}

TEST(BuildPolyListFromLineArc, ARoundedRectangleKeepsItsArea) {
    // 100 x 60 with corners of radius 10, the arcs alternately clockwise (reversed items).
    const double r = 10;
    GeomItemList items;
    items.push_back(Line(10, 0, 90, 0));
    items.push_back(Arc(90, 10, r, -kPi / 2, kPi / 2));
    items.push_back(Line(100, 10, 100, 50));
    items.push_back(Arc(90, 50, r, kPi / 2, -kPi / 2));  // stored from (90,60) back to (100,50)
    items.push_back(Line(90, 60, 10, 60));
    items.push_back(Arc(10, 50, r, kPi / 2, kPi / 2));
    items.push_back(Line(0, 50, 0, 10));
    items.push_back(Arc(10, 10, r, kPi, kPi / 2));
    const Poly2DListPtr polys = NestFacade::BuildPolyListFromLineArc(items, 0.01);
    ASSERT_EQ(polys->size(), 1u);
    // Each corner square of side r keeps only a quarter disc, so together they lose (4 - pi) *
    // 100, about 85.8, which leaves about 5914.2.
    const double trueArea = 100 * 60 - (4 - kPi) * r * r;
    // The allowance is about 5.9. Corners cut straight across would lose a further 114 or so, so
    // an arc replaced by its chord fails here.
    EXPECT_NEAR((*polys)[0]->GetArea(), trueArea, trueArea * 0.001);
    // The straight lines alone have eight ends, so more points than that show that the arcs were
    // split into chords.
    EXPECT_GT((*polys)[0]->GetPointList().size(), 8u);
}

TEST(BuildPolyListFromLineArc, OpenChainsAreLeftOut) {
    GeomItemList items = Square(0, 0, 10);
    items.push_back(Line(50, 50, 60, 50));
    items.push_back(Line(60, 50, 60, 60));
    const Poly2DListPtr polys = NestFacade::BuildPolyListFromLineArc(items, 0.01);
    // The two lines at (50, 50) form an open chain that gives no polygon and does not disturb the
    // square.
    ASSERT_EQ(polys->size(), 1u);
    EXPECT_DOUBLE_EQ((*polys)[0]->GetArea(), 100.0);
    // The gap of 1.0 is ten times the tolerance, so the only chain stays open. The result is then
    // an empty list, not a null pointer.
    EXPECT_TRUE(NestFacade::BuildPolyListFromLineArc(Square(0, 0, 10, 1.0), 0.1)->empty());
    GeomItemList circle;
    circle.push_back(Arc(0, 0, 5, 0, -2 * kPi));
    const Poly2DListPtr circles = NestFacade::BuildPolyListFromLineArc(circle, 0.01);
    ASSERT_EQ(circles->size(), 1u);
    // Chords at most the chord tolerance inside the circle lose at most that strip.
    EXPECT_LT((*circles)[0]->GetArea(), kPi * 25);
    // The strip's area is bounded by the tolerance times the circumference, 2 * pi * 5.
    EXPECT_GT((*circles)[0]->GetArea(), kPi * 25 - NestFacade::kPolyChordTolerance * 2 * kPi * 5);
}

TEST(Poly2DList, GetMaxAreaPolyPicksTheLargestAndRemoveTakesIt) {
    Poly2DList list;
    // The largest square stands in the middle, so picking simply the first or the last would fail.
    for (const double side : {2.0, 7.0, 3.0}) {
        list.push_back(std::make_shared<Polygon2D>(
            std::vector<Point2D>{Point2D(0, 0), Point2D(side, 0), Point2D(side, side), Point2D(0, side)}));
    }
    EXPECT_EQ(list.GetMaxAreaPolyIndex(), 1);
    const Polygon2DPtr largest = list.GetMaxAreaPoly();
    EXPECT_DOUBLE_EQ(largest->GetArea(), 49.0);
    EXPECT_TRUE(list.RemovePoly(largest));
    // The polygon has already left the list, so the second removal finds nothing and says so.
    EXPECT_FALSE(list.RemovePoly(largest));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_DOUBLE_EQ(list.GetMaxAreaPoly()->GetArea(), 9.0);
    // An empty list gives null, so a caller has to check the result before using it.
    EXPECT_EQ(Poly2DList().GetMaxAreaPoly(), nullptr);
}

TEST(GeomItemList, TheBoxOfAQuarterArcIsItsTrueBox) {
    // From (10, 0) to (0, 10) about the origin, and the same quarter run clockwise.
    for (const auto& [start, sweep] : {std::pair{0.0, kPi / 2}, std::pair{kPi / 2, -kPi / 2}}) {
        GeomItemList items;
        items.push_back(Arc(0, 0, 10, start, sweep));
        // The box follows the part of the circle that is swept: a box of the whole circle would
        // reach down to -10 on both axes.
        const Rect2D box = items.GetRectBox();
        EXPECT_NEAR(box.GetXMin(), 0, 1e-9);
        EXPECT_NEAR(box.GetXMax(), 10, 1e-9);
        EXPECT_NEAR(box.GetYMin(), 0, 1e-9);
        EXPECT_NEAR(box.GetYMax(), 10, 1e-9);
    }
}

TEST(Rect2D, TheConstructorTakesXThenY) {
    // The order is x min, x max, y min, y max. Read as the corners (1, 5) and (2, 10), the width
    // would be 1 instead of 4.
    Rect2D rect(1, 5, 2, 10);
    EXPECT_EQ(rect.GetXMin(), 1);
    EXPECT_EQ(rect.GetXMax(), 5);
    EXPECT_EQ(rect.GetYMin(), 2);
    EXPECT_EQ(rect.GetYMax(), 10);
    EXPECT_EQ(rect.GetWidth(), 4);
    EXPECT_EQ(rect.GetHeight(), 8);
    rect.SetXMin(0);
    rect.SetYMin(0);
    rect.SetXMax(30);
    rect.SetYMax(20);
    EXPECT_EQ(rect.GetWidth(), 30);
    EXPECT_EQ(rect.GetHeight(), 20);
}

TEST(NestTask, ListsFindAndRemoveByIdAndSheetsEditInPlace) {
    auto part = std::make_shared<Part>();
    part->SetName("P");
    auto a = std::make_shared<NestPart>(part, NestPriority(10), 3, PART_ROT_PI_INCREMENT, false);
    auto b = std::make_shared<NestPart>(part, NestPriority(10), 1, PART_ROT_FREE, false);
    NestPartList parts;
    parts.push_back(a);
    parts.push_back(b);
    EXPECT_EQ(parts.GetNestPartByID(b->GetID()), b);
    // The part has a valid ID from the common sequence, but it is not an entry of this list, so
    // the search gives null.
    EXPECT_EQ(parts.GetNestPartByID(part->GetID()), nullptr);
    EXPECT_TRUE(parts.DelNestPartByID(a->GetID()));
    EXPECT_FALSE(parts.DelNestPartByID(a->GetID()));
    ASSERT_EQ(parts.size(), 1u);
    // Removal drops only the list's pointer; the entry lives on through the local one and keeps
    // its values.
    EXPECT_EQ(a->GetNestCount(), 3);
    // The literal pins the number behind PART_ROT_PI_INCREMENT, so renumbering the rotation styles
    // fails here.
    EXPECT_EQ(a->GetRotStyle(), 2);
    EXPECT_EQ(a->m_iGrade, -1);

    auto rect = std::make_shared<RectMat>("KRV_mat", Rect2D(0, 100, 0, 50), 2);
    MatList mats;
    mats.push_back(rect);
    MatPtr mat = mats.GetMatByID(rect->GetID());
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->GetType(), Mat::kRectMat);
    // GetMatRect gives access to the stored rectangle itself, so the edit is seen through the
    // pointer found in the list, which refers to the same sheet.
    rect->GetMatRect().SetXMax(300);
    EXPECT_EQ(std::static_pointer_cast<RectMat>(mat)->GetMatRect().GetWidth(), 300);
    EXPECT_TRUE(mats.DelMatByID(rect->GetID()));
    EXPECT_TRUE(mats.empty());
}

TEST(NestTask, GetGeomItemsGivesTheOutlineOrEverything) {
    auto part = std::make_shared<Part>();
    part->SetGeomItemList(GeomItemListPtr(new GeomItemList(Square(0, 0, 10))));
    auto extra = std::make_shared<AncillaryData>();
    GeomItemListPtr mark(new GeomItemList);
    mark->push_back(Line(2, 2, 8, 8));
    extra->AddItemList(mark);
    part->SetAncillaryData(extra);
    // With true the part hands out its own list, the same pointer and not a copy, so a change made
    // through it changes the part.
    EXPECT_EQ(part->GetGeomItems(true), part->GetGeomItemList());
    // Four sides and one mark make 5. They must be joined in a separate list: appending the mark
    // to the outline would make the next check find 5 instead of 4.
    EXPECT_EQ(part->GetGeomItems(false)->size(), 5u);
    EXPECT_EQ(part->GetGeomItemList()->size(), 4u);
}

TEST(NestFacade, UnloadNestKernelLeavesTheLayerUsable) {
    NestFacade::UnloadNestKernel();
    // The second call shows that unloading twice is allowed; polygons can still be built
    // afterwards without any reload.
    NestFacade::UnloadNestKernel();
    EXPECT_EQ(NestFacade::BuildPolyListFromLineArc(Square(0, 0, 1), 0.01)->size(), 1u);
}

TEST(NestParam, DefaultsAreTheDocumentedOnes) {
    const NestParam param;
    EXPECT_EQ(param.GetConTol(), NestParam::kDefaultConTol);
    EXPECT_EQ(param.GetPartDis(), NestParam::kDefaultPartDis);
    EXPECT_EQ(param.GetMatLeftMargin(), NestParam::kDefaultMatMargin);
    EXPECT_FALSE(param.IsPartInPart());
    NestParam changed;
    // The same name reads the flag without an argument and sets it with one.
    changed.IsPartInPart(true);
    EXPECT_TRUE(changed.IsPartInPart());
}

// The mapping alone, without a window: a fit shows the box centred inside the window.
class FakeSurface : public GlRenderSurface {
public:
    // Refusing the context is what makes BindRendContext fail in the test below.
    bool MakeSurfaceCurrent() override { return false; }
    int GetSurfaceWidth() const override { return 200; }
    int GetSurfaceHeight() const override { return 100; }
    void PresentSurface() override {}
};

TEST(GlViewPort, AFitCentresTheBoxWithTheFactorsAsMargins) {
    FakeSurface surface;
    GlViewPort port;
    ASSERT_TRUE(port.InitEnv(&surface, 1e-5, 10000));
    const Rect2D box(10, 30, 0, 40);  // 20 x 40: the height limits
    Point2D leftBottom;
    const double scale = port.GetFitAllParam(200, 100, box, 1.2, leftBottom);
    // The scale is in world units per pixel. The width needs 20 / 200 = 0.1 and the height 40 /
    // 100 = 0.4; the larger one wins, and the factor 1.2 makes it 0.48.
    EXPECT_DOUBLE_EQ(scale, 1.2 * 40 / 100);
    port.SetDrawingArea(1.1 * scale, 200, 100, leftBottom);
    double px = 0, py = 0;
    port.WorldToPixel(20, 20, px, py);
    // The middle of the box lands in the middle of the window even though the area was set with a
    // scale 1.1 times the fitted one.
    EXPECT_NEAR(px, 100, 1e-9);
    EXPECT_NEAR(py, 50, 1e-9);
    port.WorldToPixel(10, 40, px, py);
    // The top edge is 20 units above the centre, which at 0.528 units per pixel is about 37.9
    // pixels. Pixel y grows downwards, so it lands near 12.1.
    EXPECT_NEAR(py, 50 - 20 / (1.32 * 0.4), 1e-9);
    // Zooming keeps the world point under the cursor; panning moves by pixels.
    double wx = 0, wy = 0;
    port.PixelToWorld(30, 70, wx, wy);
    port.ZoomViewPort(0.8, 30, 70);
    port.WorldToPixel(wx, wy, px, py);
    EXPECT_NEAR(px, 30, 1e-9);
    EXPECT_NEAR(py, 70, 1e-9);
    // The zoom factor multiplies the scale, so 0.8 means fewer units per pixel and a closer view:
    // 0.528 becomes 0.4224.
    EXPECT_NEAR(port.GetScale(), 0.8 * 1.1 * scale, 1e-12);
    port.PanViewPort(5, -3);
    port.WorldToPixel(wx, wy, px, py);
    EXPECT_NEAR(px, 35, 1e-9);
    EXPECT_NEAR(py, 67, 1e-9);
    // Without a context nothing is drawn and nothing fails.
    EXPECT_FALSE(port.BindRendContext());
    port.ClearScreen();
    port.DrawGeomItemList(Square(0, 0, 1));
    port.SwapBuffers();
}

}  // namespace
