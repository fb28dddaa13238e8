// Contour paths: compensation, cutting order, drill points and start choice.
#include "tests/toolpath/ToolPathTestSupport.h"

namespace {

using namespace toolpath_test;

// An offset moves both sides of an outline, so the width changes by twice the offset; the expected
// values below rely on this.
double Width(CPolyline* p) {
    return p->GetBoundingRect(true).GetWidth();
}

TEST_F(ToolPathTest, NestedSquaresAreCutInnerFirst) {
    Outlines outlines;
    outlines.list = {Rectangle(0, 0, 100, 100), Rectangle(40, 40, 20, 20, false)};
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    BuildContours(set, 1.0, true, false, 0.0);
    ASSERT_EQ(set.contours.size(), 2u);
    PrepareContourPaths(set, true, CPoint3D(), true, false, true, false, false);
    ASSERT_EQ(set.paths.size(), 2u);
    // The offset of 1.0 narrows the hole's path from 20 to 20 - 2 = 18 and widens the outer one
    // from 100 to 100 + 2 = 102. The widths thus also tell which path comes first.
    EXPECT_NEAR(Width(set.paths[0]), 18.0, 1e-3);  // the hole, grown into the part
    EXPECT_NEAR(Width(set.paths[1]), 102.0, 1e-3);
}

TEST_F(ToolPathTest, PartInAHoleComesBeforeTheHoleAndItsOutline) {
    CPolyline* outline = Rectangle(0, 0, 200, 200);
    CPolyline* hole = Rectangle(50, 50, 100, 100, false);
    CPolyline* part = Rectangle(80, 80, 40, 40);
    CPolyline* other = Rectangle(300, 0, 20, 20);
    Outlines owner;
    owner.list = {outline, part, other, hole};
    // The ordering rearranges the list it is given. Working on a copy leaves owner.list in the
    // original sequence, which the indices refer to.
    std::vector<CPolyline*> list = owner.list;
    std::vector<int> indices;
    OrderContoursForCutting(list, indices);
    // Stored in reverse: the cutting order is read from the back.
    const std::vector<CPolyline*> cutOrder(list.rbegin(), list.rend());
    EXPECT_EQ(cutOrder, (std::vector<CPolyline*>{part, hole, outline, other}));
    // Each entry is a position in the original list {outline, part, other, hole}. Reading 2, 0, 3,
    // 1 gives other, outline, hole, part, which is the cutting order backwards.
    EXPECT_EQ(indices, (std::vector<int>{2, 0, 3, 1}));
    // No nesting links may remain on the polylines once they are ordered.
    for (CPolyline* p : list) {
        EXPECT_TRUE(p->m_vecInner.empty());
        EXPECT_EQ(p->m_pParent, nullptr);
    }
}

TEST_F(ToolPathTest, SmallCircleBecomesADrillPoint) {
    // The circle, with radius 3, is smaller than this cutter radius, while the 50 by 50 rectangle
    // is not. The value has to be set before the paths are prepared.
    settings.m_dCutterradius = 6.0;
    Outlines outlines;
    outlines.list = {Circle(20, 30, 3, 36), Rectangle(100, 0, 50, 50)};
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    BuildContours(set, 0.0, false, false, 0.0);
    PrepareContourPaths(set, false, CPoint3D(), false, true, false, false, false);
    ASSERT_EQ(set.paths.size(), 2u);
    EXPECT_EQ(set.paths[0]->GetCount(), 5);  // the rectangle, last outline first
    // A drill point is still a polyline: three vertices, all at the centre of the circle.
    ASSERT_EQ(set.paths[1]->GetCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(set.paths[1]->GetVertex(k).m_dX, 20.0, 1e-9);
        EXPECT_NEAR(set.paths[1]->GetVertex(k).m_dY, 30.0, 1e-9);
    }
    EXPECT_EQ(set.pathCopies.size(), 2u);
}

TEST_F(ToolPathTest, OffsetZeroKeepsTheOutlines) {
    Outlines outlines;
    outlines.list = {Rectangle(0, 0, 40, 30)};
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    BuildContours(set, 0.0, true, false, 0.0);
    // With a zero offset no contours are built, yet the preparation below still yields a path,
    // taken from the boundary itself.
    EXPECT_TRUE(set.contours.empty());
    PrepareContourPaths(set, true, CPoint3D(), true, false, false, false, false);
    ASSERT_EQ(set.paths.size(), 1u);
    // A closed rectangle has five vertices, as the first corner is repeated at the end. The exact
    // comparison below shows that the coordinates are passed on without rounding.
    ASSERT_EQ(set.paths[0]->GetCount(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(set.paths[0]->GetVertex(k).m_dX, outlines.list[0]->GetVertex(k).m_dX);
        EXPECT_EQ(set.paths[0]->GetVertex(k).m_dY, outlines.list[0]->GetVertex(k).m_dY);
    }
    EXPECT_TRUE(set.pathCopies.empty());  // a single pass needs no copies
}

TEST_F(ToolPathTest, RoughContoursKeepTheAllowance) {
    Outlines outlines;
    outlines.list = {Rectangle(0, 0, 100, 100)};
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    BuildContours(set, 2.0, false, false, 0.0);  // no gear flag: 0.3 mm
    ASSERT_EQ(set.roughContours.size(), 1u);
    // Offset and allowance add up on both sides: 100 + 2 * (2.0 + 0.3) = 104.6.
    EXPECT_NEAR(Width(set.roughContours[0]), 104.6, 1e-3);
    BuildContours(set, -2.0, false, false, 1.0);  // a given allowance, negated with the offset
    // The second build replaces the rough contours of the first, so index 0 is the new result.
    // Both values now point inwards: 100 - 2 * (2.0 + 1.0) = 94.
    EXPECT_NEAR(Width(set.roughContours[0]), 94.0, 1e-3);
    // With this flag set on the outline, even an offset of 2.0 builds no contour for it.
    outlines.list[0]->m_nNoCompensation = 1;
    BuildContours(set, 2.0, false, false, 0.0);
    EXPECT_TRUE(set.contours.empty());
}

TEST_F(ToolPathTest, ClosedPathStartsNearThePoint) {
    Outlines outlines;
    outlines.list = {Rectangle(0, 0, 100, 50)};
    ToolPathSet set;
    SetBoundaries(set, outlines.list);
    // No contours were built for this set, so the path comes from the boundary. The point (40, -5)
    // lies below the rectangle, and the nearest place on it is (40, 0), in the middle of an edge
    // rather than at a corner.
    PrepareContourPaths(set, true, CPoint3D(40, -5, 0), true, false, false, false, true);
    ASSERT_EQ(set.paths.size(), 1u);
    const CPolyline* path = set.paths[0];
    EXPECT_NEAR(path->GetVertex(0).m_dX, 40.0, 1e-9);  // the foot on the bottom edge
    EXPECT_NEAR(path->GetVertex(0).m_dY, 0.0, 1e-9);
    EXPECT_NEAR(path->GetVertex(path->GetCount() - 1).m_dX, 40.0, 1e-9);
    // The new start point stands at both ends with the four corners between them: 1 + 4 + 1 = 6,
    // one more than the plain closed rectangle.
    EXPECT_EQ(path->GetCount(), 6);
}

}  // namespace
