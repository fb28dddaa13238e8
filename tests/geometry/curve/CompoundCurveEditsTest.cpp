// End edits, vertex picking, crossing with a segment and region cutting.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>

#include "geometry/entities/Line.h"
#include "geometry/polyline/Polyline.h"
#include "tests/geometry/CompoundCurveTestSupport.h"

using namespace curve_test;

namespace {

// Adds nothing to CurveTest; it gives these tests a suite name of their own.
class CurveEdits : public CurveTest {};

// Two edges of 10 on one line, total length 20, so expected end points can be read off as
// distances along x.
const Points kOpen = {{0, 0}, {10, 0}, {20, 0}};
const Points kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// Clipper works on integers, so millimetres are scaled and then truncated toward zero by the cast.
// The first corner is not repeated, as Clipper closes a polygon by itself.
ClipperLib::Path Rectangle(double x0, double y0, double x1, double y1) {
    auto units = [](double mm) { return static_cast<ClipperLib::cInt>(mm * kCurvePathScale); };
    return {{units(x0), units(y0)}, {units(x1), units(y0)}, {units(x1), units(y1)}, {units(x0), units(y1)}};
}

// Unlike the Clipper path above, a polyline has to repeat its first vertex to be closed.
std::unique_ptr<CPolyline> Outline(double x0, double y0, double x1, double y1) {
    auto polyline = std::make_unique<CPolyline>();
    for (const auto& [x, y] : Points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) {
        polyline->AddVertexXYZ(x, y, 0);
    }
    return polyline;
}

// Clipper's area is signed by orientation, so the absolute value is summed; a hole would add to
// the sum and not reduce it. The scale is divided out twice because an area carries it squared.
double AreaMm2(const ClipperLib::Paths& paths) {
    double area = 0;
    for (const ClipperLib::Path& path : paths) {
        area += std::fabs(ClipperLib::Area(path));
    }
    return area / kCurvePathScale / kCurvePathScale;
}

}  // namespace

TEST_F(CurveEdits, ExtendMovesAnOpenEndOnly) {
    CCompoundCurve curve;
    SetChain(curve, kOpen);
    // The end vertex slides along its own edge: from 20 to 25, with the middle vertex left in
    // place.
    curve.ExtendEnd(5);
    EXPECT_EQ(Vertices(curve), (Points{{0, 0}, {10, 0}, {25, 0}}));
    curve.ExtendStart(5);
    EXPECT_EQ(Vertices(curve), (Points{{-5, 0}, {10, 0}, {25, 0}}));
    curve.ExtendEnd(-10);  // a negative length shortens the last edge
    EXPECT_EQ(Vertices(curve), (Points{{-5, 0}, {10, 0}, {15, 0}}));
    EXPECT_EQ(curve.m_bReady, 1);
    // From -5 to 15 after the three edits, so the length follows the moved vertices.
    EXPECT_DOUBLE_EQ(curve.GetLength(), 20);

    CCompoundCurve closed;
    SetChain(closed, kSquare);
    // A closed curve has no free end; moving one of its two coincident end vertices would open it.
    closed.ExtendEnd(5);
    closed.ExtendStart(5);
    EXPECT_EQ(Vertices(closed), kSquare);

    CCompoundCurve single;
    // One vertex has no edge and so no direction to extend along.
    SetChain(single, {{3, 4}});
    single.ExtendEnd(5);
    EXPECT_EQ(Vertices(single), (Points{{3, 4}}));
}

TEST_F(CurveEdits, TrimEndTable) {
    struct Case {
        double length;
        Points expected;
    };
    const Case cases[] = {
        {20, kOpen},                      // the full length: nothing
        {25, kOpen},                      // more than the length: nothing
        {10, {{0, 0}, {10, 0}}},          // ends on a vertex: the vertices after it go
        {4, {{0, 0}, {10, 0}, {16, 0}}},  // ends inside the last edge
        {14, {{0, 0}, {6, 0}}},           // ends inside an earlier edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CCompoundCurve curve;
        SetChain(curve, kOpen);
        // The length is taken off from the end, edge by edge. For 14, the last edge uses up 10 and
        // its end vertex goes; the other 4 shorten the first edge from 10 to 6.
        curve.TrimEnd(c.length);
        EXPECT_EQ(Vertices(curve), c.expected);
        EXPECT_EQ(curve.m_bReady, 1);
    }
}

TEST_F(CurveEdits, PickVertexAndEdgesRecordNothing) {
    RecordingDocument doc;
    CCompoundCurve curve;
    SetChain(curve, kSquare);
    curve.m_pDoc = &doc;

    curve.PickPoint().SetXYZ(100.5, 0, 0);
    // The pick is 0.5 from vertex 1. With false as the second argument just vertices are tried,
    // and a hit returns 1.
    EXPECT_EQ(curve.PickVertex(1, false), 1);
    EXPECT_EQ(curve.m_iPickedVertex, 1);

    curve.PickPoint().SetXYZ(50, 0.5, 0);
    EXPECT_EQ(curve.PickVertex(1, true), 1);
    EXPECT_EQ(curve.m_iPickedVertex, 1);  // the end of the edge under the pick
    // The same point is about 50 from the nearest vertex. The miss returns -1 and also clears the
    // index left by the pick before it.
    EXPECT_EQ(curve.PickVertex(1, false), -1);
    EXPECT_EQ(curve.m_iPickedVertex, -1);

    curve.PickPoint().SetXYZ(50, 50, 0);
    // With edges allowed a miss returns 0, not -1, so callers have to tell the two modes apart.
    EXPECT_EQ(curve.PickVertex(1, true), 0);
    curve.PickPoint().SetXYZ(300, 0, 0);
    EXPECT_EQ(curve.PickVertex(1, true), 0);

    EXPECT_TRUE(doc.replaces.empty());
    EXPECT_TRUE(doc.moves.empty());
}

TEST_F(CurveEdits, MovingTheFirstVertexOfAClosedCurveMovesTheLast) {
    CCompoundCurve curve;
    SetChain(curve, kSquare);
    curve.PickPoint().SetXYZ(0.3, 0.2, 0);
    ASSERT_EQ(curve.PickVertex(1, false), 1);
    // Vertices 0 and 4 lie at the same place; the first one is reported.
    ASSERT_EQ(curve.m_iPickedVertex, 0);
    // The pick point serves twice: it located the vertex above and is now the target of the move.
    curve.PickPoint().SetXYZ(-5, -6, 0);
    EXPECT_TRUE(curve.MovePickedVertexToPick());
    EXPECT_TRUE(At(curve.m_aVertices[0], -5, -6));
    EXPECT_TRUE(At(curve.m_aVertices[4], -5, -6));
    EXPECT_EQ(curve.m_bReady, 1);
    // The bounds must come from the moved vertices, not from a box computed earlier.
    EXPECT_DOUBLE_EQ(curve.GetBoundingRect(false).m_dMinX, -5);

    // The arguments of the drag are an offset, not a position: -5 + 5 and -6 + 6 bring the vertex
    // back to (0, 0).
    curve.DragOrigin().SetXYZ(-5, -6, 0);
    EXPECT_TRUE(curve.DragPickedVertex(5, 6));
    EXPECT_TRUE(At(curve.m_aVertices[0], 0, 0));
    EXPECT_TRUE(At(curve.m_aVertices[4], 0, 0));

    // With no vertex picked both calls refuse and return false.
    curve.m_iPickedVertex = -1;
    EXPECT_FALSE(curve.MovePickedVertexToPick());
    EXPECT_FALSE(curve.DragPickedVertex(1, 1));
}

TEST_F(CurveEdits, IntersectSegmentGivesTheFirstCrossing) {
    CCompoundCurve curve;
    SetChain(curve, kSquare);
    // Enters through the left edge, x = 0, and ends inside, so there is one crossing.
    CLine across(-10, 50, 50, 50);
    double x = 0;
    double y = 0;
    EXPECT_TRUE(curve.IntersectSegment(&across, x, y));
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 50);
    // Lies wholly inside the square. Being within the area is no crossing; an edge has to be met.
    CLine inside(10, 10, 50, 50);
    EXPECT_FALSE(curve.IntersectSegment(&inside, x, y));
}

TEST_F(CurveEdits, CutRegionAddsTheOverlapAndKeepsTheRest) {
    RecordingDocument doc;
    CurveDrawContext view;
    CCompoundCurve curve;
    curve.m_pDoc = &doc;
    curve.m_pView = &view;
    view.m_remainingArea = {Rectangle(0, 0, 100, 100)};

    // An outline that misses the sheet adds nothing.
    auto missing = Outline(200, 0, 300, 100);
    // The result is 1 even though nothing was cut, so it does not tell whether a piece was added.
    EXPECT_EQ(curve.CutRegion(view.m_remainingArea, missing.get()), 1);
    EXPECT_TRUE(doc.added.empty());
    EXPECT_TRUE(view.m_cutRegions.empty());
    EXPECT_NEAR(AreaMm2(view.m_remainingArea), 10000, 1e-6);

    auto overlapping = Outline(50, 0, 150, 100);
    // A copy is passed, which keeps the input apart from the view's member that this cut updates.
    const ClipperLib::Paths area = view.m_remainingArea;
    EXPECT_EQ(curve.CutRegion(area, overlapping.get()), 1);
    ASSERT_EQ(doc.added.size(), 1u);
    const CCompoundCurve& piece = *doc.added[0];
    EXPECT_EQ(piece.m_bRegion, 1);
    EXPECT_EQ(piece.m_iRegion, 0);
    // A piece of a running division, until the division is confirmed or cancelled.
    EXPECT_EQ(piece.m_bTemporary, 1);
    EXPECT_EQ(piece.m_bClosed, 1);
    EXPECT_EQ(piece.m_nLayer, -1);        // no cutter
    EXPECT_EQ(doc.addedOffsets[0], 0.0);  // no offset
    CBox3D box = doc.added[0]->GetBoundingRect(true);
    // The outline reaches to x = 150 but the piece stops at 100, the edge of the remaining area.
    EXPECT_NEAR(box.m_dMinX, 50, 1e-6);
    EXPECT_NEAR(box.m_dMaxX, 100, 1e-6);
    ASSERT_EQ(view.m_cutRegions.size(), 1u);
    // The piece of 50 x 100 is taken out of the 10000 that were left.
    EXPECT_NEAR(AreaMm2(view.m_remainingArea), 5000, 1e-6);

    // A cut that takes everything that is left leaves no remaining area.
    auto everything = Outline(-10, -10, 110, 110);
    const ClipperLib::Paths rest = view.m_remainingArea;
    curve.CutRegion(rest, everything.get());
    // The document keeps the first piece, so this cut added one more.
    EXPECT_EQ(doc.added.size(), 2u);
    // The path list itself must be empty, which is stricter than an area of zero.
    EXPECT_TRUE(view.m_remainingArea.empty());
}
