// The tool-path work record: blocks and the collected infill paths.
#include "tests/toolpath/ToolPathTestSupport.h"

namespace {

using namespace toolpath_test;

// The steps share one record, and each block is compared with the point the previous one left
// there, so the order of the rows matters. The second row moves in x, y and z and is not vertical;
// the fourth moves y by only 0.0001, which is enough to count.
TEST(ToolPathSetTest, VerticalOnlyWhenOnlyZChanges) {
    ToolPathSet set;
    struct Step {
        CPoint3D point;
        bool zOnly;
    };
    const Step steps[] = {
        {CPoint3D(0, 0, -1), true},  // a fresh record's last point is the origin
        {CPoint3D(1, 2, 0), false},       {CPoint3D(1, 2, -3), true},
        {CPoint3D(1, 2.0001, -3), false}, {CPoint3D(1, 2.0001, -3), false},  // no move at all
    };
    for (const Step& s : steps) {
        // The caller owns the block that is returned.
        std::unique_ptr<PointSegment> block(MakeLinearBlock(set, s.point, true, true));
        EXPECT_EQ(block->IsZOnly(), s.zOnly) << s.point.m_dX << " " << s.point.m_dY << " " << s.point.m_dZ;
        EXPECT_TRUE(block->IsMetric());
        EXPECT_TRUE(block->IsAbsolute());
        EXPECT_FALSE(block->IsArc());
        EXPECT_EQ(block->GetFeed(), 0.0);
        EXPECT_EQ(block->GetSpindleSpeed(), 0.0);
        EXPECT_TRUE(block->IsRapid());
        EXPECT_TRUE(block->GetAuxFlag());
        EXPECT_EQ(block->GetNumber(), 1);
        EXPECT_EQ(block->GetEndPoint()->m_dZ, s.point.m_dZ);
    }
    // Both flags were true in the loop; passing false for both shows that they are carried over
    // and not fixed.
    std::unique_ptr<PointSegment> cut(MakeLinearBlock(set, CPoint3D(5, 5, 0), false, false));
    EXPECT_FALSE(cut->IsRapid());
    EXPECT_FALSE(cut->GetAuxFlag());
}

TEST(ToolPathSetTest, CollectedPathsShareRingsAndCopyThem) {
    ToolPathSet set;
    // An empty record is valid input and collects nothing.
    CollectInfillPaths(set, true);
    EXPECT_TRUE(set.paths.empty());
    EXPECT_TRUE(set.pathCopies.empty());

    CPolyline* ring = Rectangle(0, 0, 10, 10);
    auto* line = new CPolyline();
    line->AddVertexXYZ(1, 1, 0);
    line->AddVertexXYZ(9, 1, 0);
    set.rings.push_back(ring);
    set.fillLines.push_back(line);
    // With true the rings go before the fill lines. The collected list holds the very objects of
    // rings and fillLines, not copies.
    CollectInfillPaths(set, true);
    ASSERT_EQ(set.paths.size(), 2u);
    EXPECT_EQ(set.paths[0], ring);
    EXPECT_EQ(set.paths[1], line);
    ASSERT_EQ(set.pathCopies.size(), 2u);
    EXPECT_NE(set.pathCopies[0], ring);
    EXPECT_EQ(set.pathCopies[0]->GetCount(), ring->GetCount());

    // Fill lines first; collecting again frees the old copies (AddressSanitizer checks).
    CollectInfillPaths(set, false);
    // From here ring and line point to deleted objects, so only the containers may be looked at.
    // The source lists had to be emptied with the paths, or they would keep those dead pointers.
    EXPECT_TRUE(set.paths.empty());  // the first collect's objects were deleted with the paths
    EXPECT_TRUE(set.rings.empty());
}

TEST(ToolPathSetTest, ReverseAndClearPaths) {
    ToolPathSet set;
    auto* line = new CPolyline();
    line->AddVertexXYZ(1, 1, 0);
    line->AddVertexXYZ(9, 1, 0);
    set.fillLines.push_back(line);
    // The line is turned round in place, so the pointer held here stays good.
    ReverseInfillPaths(set);
    EXPECT_EQ(line->GetVertex(0).m_dX, 9);
    CollectInfillPaths(set, false);
    ClearPaths(set);
    EXPECT_TRUE(set.paths.empty());
    EXPECT_TRUE(set.pathCopies.empty());
    // The line was shared with the collected paths, so clearing those has to drop it from here as
    // well.
    EXPECT_TRUE(set.fillLines.empty());
}

}  // namespace
