// Pocket infill: offset rings and fill lines, checked against bare Clipper offsets.
#include <polyclipping/clipper.hpp>

#include "tests/toolpath/ToolPathTestSupport.h"

namespace {

using namespace toolpath_test;

// The first ring would lie half the cutter, 5 mm, inside a 5 mm square, so the offset leaves
// nothing. A contour already in the record has to survive such a run: both the count and the
// pointer are checked, so a replacement of the same size would show too.
TEST_F(ToolPathTest, OutlineNarrowerThanTheCutterGivesNoRing) {
    Outlines outlines;
    outlines.list = {Rectangle(0, 0, 5, 5)};
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    CPolyline* previous = Rectangle(1, 1, 1, 1);
    set.contours.push_back(previous);
    BuildContourRings(set, 10.0, 8.0, -1);
    EXPECT_TRUE(set.ringSets.empty());
    ASSERT_EQ(set.contours.size(), 1u);
    EXPECT_EQ(set.contours[0], previous);
}

TEST_F(ToolPathTest, RingsStepInwardUntilNothingIsLeft) {
    Outlines outlines;
    outlines.list = {Rectangle(0, 0, 100, 100)};
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    // A ring count of -1 sets no limit; the loop ends when an offset comes back empty.
    BuildContourRings(set, 10.0, 8.0, -1);
    ASSERT_EQ(set.ringSets.size(), 6u);  // 5, 13, 21, 29, 37, 45; 53 passes the middle
    for (std::size_t k = 0; k < set.ringSets.size(); ++k) {
        ASSERT_EQ(set.ringSets[k].size(), 1u);
        const CBox3D box = set.ringSets[k][0]->GetBoundingRect(true);
        // Ring k lies 5 + 8k inside the outline: k = 2 gives 21, so its box runs from 21 to 79 on
        // both axes.
        EXPECT_NEAR(box.m_dMinX, 5.0 + 8.0 * k, 1e-3) << k;
        EXPECT_NEAR(box.m_dMaxY, 95.0 - 8.0 * k, 1e-3) << k;
    }
    // Ordering moves the rings out of the nested sets into one flat list, so the sets are empty
    // afterwards.
    OrderRings(set);
    EXPECT_EQ(set.rings.size(), 6u);
    EXPECT_TRUE(set.ringSets.empty());
    // Exactly two rings when asked for two; none, only the 0.01 mm inset, for zero.
    BuildContourRings(set, 10.0, 8.0, 2);
    EXPECT_EQ(set.ringSets.size(), 2u);
    BuildContourRings(set, 10.0, 8.0, 0);
    EXPECT_TRUE(set.ringSets.empty());
    ASSERT_EQ(set.contours.size(), 1u);
    EXPECT_NEAR(set.contours[0]->GetBoundingRect(true).m_dMinX, 0.01, 1e-4);
}

// Winding of Clipper's offset result at the point: inside the outer paths and outside the holes.
bool InsideRegion(const ClipperLib::Paths& region, double x, double y) {
    // The same factor of 10000 is used for the input paths and the offset distance below; all
    // three must agree, or the point is tested at another scale than the region.
    const ClipperLib::IntPoint p(static_cast<ClipperLib::cInt>(std::llround(x * 10000)),
                                 static_cast<ClipperLib::cInt>(std::llround(y * 10000)));
    int winding = 0;
    for (const ClipperLib::Path& path : region) {
        // PointInPolygon gives 0 outside, 1 inside and -1 on the edge, so a point exactly on a
        // path counts as within it.
        if (ClipperLib::PointInPolygon(p, path) != 0) {
            // Outer paths turn counter-clockwise and add 1, holes take 1 away. A point in the hole
            // gets 1 - 1 = 0 and is outside; a point on a hole's edge is outside as well.
            winding += ClipperLib::Orientation(path) ? 1 : -1;
        }
    }
    return winding > 0;
}

TEST_F(ToolPathTest, FillLinesLieInsideTheOutlineShrunkByRingAndHalfStep) {
    Outlines outlines;
    // The circle runs clockwise, which makes it a hole in the square.
    outlines.list = {Rectangle(0, 0, 100, 100), Circle(50, 50, 15, 72, false)};
    const double cutter = 10.0;
    const double step = 8.0;
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    BuildContourRings(set, cutter, step, 1);
    BuildFillLines(set, step, 30.0 * std::numbers::pi / 180.0, 0.0);
    ASSERT_FALSE(set.fillLines.empty());

    ClipperLib::Paths input;
    for (CPolyline* outline : outlines.list) {
        ClipperLib::Path path;
        // The outline repeats its first vertex at the end, while Clipper closes the polygon
        // itself, so the last vertex is left out.
        for (int k = 0; k + 1 < outline->GetCount(); ++k) {
            path.emplace_back(std::llround(outline->GetVertex(k).m_dX * 10000),
                              std::llround(outline->GetVertex(k).m_dY * 10000));
        }
        input.push_back(path);
    }
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPaths(input, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths region;
    // A hair less than cutter / 2 + step / 2 for the rounding of both offsets.
    offset.Execute(region, -(cutter / 2.0 + step / 2.0 - 0.01) * 10000);
    int vertices = 0;
    for (const CPolyline* line : set.fillLines) {
        for (int k = 0; k < line->GetCount(); ++k) {
            const CPoint3D v = line->GetVertex(k);
            EXPECT_TRUE(InsideRegion(region, v.m_dX, v.m_dY)) << v.m_dX << ", " << v.m_dY;
            ++vertices;
        }
    }
    // Without this floor the loop above would pass on a handful of vertices and prove little.
    EXPECT_GT(vertices, 20);
    OrderFillLines(set, false);
    CollectInfillPaths(set, true);
    EXPECT_EQ(set.paths.size(), set.rings.size() + set.fillLines.size());
}

// Seen from the origin the ends of nearLine are 100 and 2 away, those of far about 112 and 50, so
// nearLine comes first and is turned round. It then ends at (100, 0), from where far's ends are 50
// and about 111 away, so far keeps its direction.
TEST_F(ToolPathTest, FillLinesAreCutFromTheirNearerEnd) {
    ToolPathSet set;
    auto* far = new CPolyline();
    far->AddVertexXYZ(100, 50, 0);
    far->AddVertexXYZ(1, 50, 0);
    auto* nearLine = new CPolyline();
    nearLine->AddVertexXYZ(100, 0, 0);
    nearLine->AddVertexXYZ(2, 0, 0);
    set.fillLines = {far, nearLine};
    OrderFillLines(set, false);
    ASSERT_EQ(set.fillLines.size(), 2u);
    EXPECT_EQ(set.fillLines[0], nearLine);
    EXPECT_EQ(nearLine->GetVertex(0).m_dX, 2);  // reversed to start at the nearer end
    EXPECT_EQ(set.fillLines[1], far);
    EXPECT_EQ(far->GetVertex(0).m_dX, 100);  // from (100, 0) its first vertex is nearer
    OrderFillLines(set, true);
    EXPECT_EQ(nearLine->GetVertex(0).m_dX, 2);
}

}  // namespace
