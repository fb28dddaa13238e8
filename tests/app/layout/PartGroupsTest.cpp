// Part groups for nesting: which curves start a group, the selection split and the limit.
#include <gtest/gtest.h>

#include <vector>

#include "app/document/RuviRIDoc.h"
#include "tests/app/AppTestSupport.h"

using namespace app_test;

namespace {

using Groups = std::vector<std::vector<CCompoundCurve*>>;

// Checks how the document gathers its curves into part groups, each led by an outer curve with its
// holes behind it. A test adds curves, builds the contour tree with Tree() and then calls the
// collectors for all, unselected or selected parts. Selection and deletion flags are set after the
// tree is built, and the collectors still follow them. The collectors append to the list they are
// given, so a list used twice is cleared in between.
class PartGroups : public ::testing::Test {
protected:
    CCompoundCurve* Add(CCompoundCurve* curve) {
        // Takes the count before the curve is added, which makes the index equal to its array
        // position.
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        curve->BuildAreaPath();
        m_doc.m_arrCurves.Add(curve);
        return curve;
    }
    // Two holes lie inside the plate and the disc stands clear of it at x 200, so the tree yields
    // two parts, the plate's first.
    void Plate() {
        m_plate = Add(MakeRectangle(0, 0, 100, 50));
        m_hole1 = Add(MakeRectangle(10, 10, 20, 20));
        m_hole2 = Add(MakeRectangle(30, 10, 40, 20));
        m_disc = Add(MakeRectangle(200, 0, 220, 20));
    }
    void Tree() { m_doc.BuildDocContourTree(false, true, false); }

    CRuviRIDoc m_doc;
    // Set by Plate(); they stay null in tests that build their own curves.
    CCompoundCurve* m_plate = nullptr;
    CCompoundCurve* m_hole1 = nullptr;
    CCompoundCurve* m_hole2 = nullptr;
    CCompoundCurve* m_disc = nullptr;
};

TEST_F(PartGroups, PlateWithHolesAndADiscSplitBySelection) {
    Plate();
    Tree();
    Groups unselected;
    Groups selected;
    // Both calls return 1, even though the selected list stays empty: finding no group is not a
    // failure.
    EXPECT_EQ(m_doc.CollectUnselectedPartGroups(unselected), 1);
    EXPECT_EQ(m_doc.CollectSelectedPartGroups(selected), 1);
    ASSERT_EQ(unselected.size(), 2u);
    EXPECT_EQ(unselected[0].front(), m_plate);
    EXPECT_EQ(unselected[0].size(), 3u);
    // The holes are counted rather than compared by position, so their order inside the group is
    // left open.
    EXPECT_EQ(std::count(unselected[0].begin(), unselected[0].end(), m_hole1), 1);
    EXPECT_EQ(std::count(unselected[0].begin(), unselected[0].end(), m_hole2), 1);
    EXPECT_EQ(unselected[1], std::vector<CCompoundCurve*>{m_disc});
    EXPECT_TRUE(selected.empty());

    m_disc->m_bSelected = 1;
    unselected.clear();
    EXPECT_EQ(m_doc.CollectUnselectedPartGroups(unselected), 1);
    EXPECT_EQ(m_doc.CollectSelectedPartGroups(selected), 1);
    ASSERT_EQ(unselected.size(), 1u);
    EXPECT_EQ(unselected[0].front(), m_plate);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], std::vector<CCompoundCurve*>{m_disc});
}

TEST_F(PartGroups, DeletedHoleIsLeftOut) {
    Plate();
    Tree();
    // Flagged after the tree was built, so the collector itself has to skip the curve.
    m_hole2->m_bUsed = 1;
    Groups groups;
    m_doc.CollectPartGroups(groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::vector<CCompoundCurve*>{m_plate, m_hole1}));
}

TEST_F(PartGroups, OpenOuterCurveIsAPartOnlyForAllParts) {
    CCompoundCurve* open = Add(MakeCurve({{0, 0}, {10, 0}, {10, 10}}));
    Tree();
    Groups all;
    Groups unselected;
    Groups selected;
    // The flag is set to suit each collector in turn, so it is the open shape and not the
    // selection that keeps the curve out of both lists.
    open->m_bSelected = 0;
    m_doc.CollectPartGroups(all);
    m_doc.CollectUnselectedPartGroups(unselected);
    open->m_bSelected = 1;
    m_doc.CollectSelectedPartGroups(selected);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_TRUE(unselected.empty());
    EXPECT_TRUE(selected.empty());
}

TEST_F(PartGroups, LimitedOperationsStopAfter101Groups) {
    for (int i = 0; i < 150; ++i) {
        // Rectangles 10 wide at a pitch of 20 do not touch or nest, so each of the 150 is a part
        // of its own.
        Add(MakeRectangle(i * 20.0, 0, i * 20.0 + 10, 10));
    }
    Tree();
    Groups unselected;
    Groups all;
    Groups selected;
    m_doc.CollectUnselectedPartGroups(unselected);
    m_doc.CollectPartGroups(all);
    EXPECT_EQ(unselected.size(), 101u);
    EXPECT_EQ(all.size(), 101u);
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        m_doc.m_arrCurves[i]->m_bSelected = 1;
    }
    m_doc.CollectSelectedPartGroups(selected);
    // Collecting the selected parts has no such limit and returns all 150.
    EXPECT_EQ(selected.size(), 150u);
}

TEST_F(PartGroups, OutputIsAppendedTo) {
    Plate();
    Tree();
    // One empty group is there beforehand; the plate and the disc bring the count to 3, and the
    // empty one keeps its place.
    Groups groups(1);
    m_doc.CollectPartGroups(groups);
    EXPECT_EQ(groups.size(), 3u);
    EXPECT_TRUE(groups[0].empty());
}

}  // namespace
