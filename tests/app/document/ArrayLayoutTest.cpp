// The array layout command: the copies of every cell, their groups and containment, the totals
// of the dialog and the undo of the grouping step.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/document/ArrayLayout.h"
#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeRectangle;

namespace {

// Fixture for the layout tests: one document, with a card installed in the global pointer for as
// long as the test lives. The destructor body runs before the members are destroyed, so both
// globals are cleared while the document and the card still exist.
class ArrayLayout : public ::testing::Test {
protected:
    ArrayLayout() { g_pMotionCard = &m_card; }
    ~ArrayLayout() override {
        g_pfnRunLayoutSetting = nullptr;
        g_pMotionCard = nullptr;
    }

    // Stores the index the document returned on the curve itself; group lists name their members
    // by this index.
    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->m_iIndex = m_doc.AppendCurve(curve);
        return curve;
    }

    // Lowest x and y of a curve. The sources used with it start at x 0 and y 0, so the corner of a
    // copy equals its offset.
    std::pair<double, double> CornerOf(int index) const {
        const CBox3D box = m_doc.m_arrCurves[index]->GetBoundingRect(true);
        return {box.m_dMinX, box.m_dMinY};
    }

    CNewMotionCard m_card;
    // Declared after the card, so it is destroyed before it.
    CRuviRIDoc m_doc;
};

TEST_F(ArrayLayout, PlainCopiesMoveByPartWidthAndSpacing) {
    struct Case {
        int absolute;
        double dx;
    };
    // With absolute 0 the spacing is the gap between parts, so the step is 10 + 20 = 30. With
    // absolute 1 the spacing is the whole step, 20.
    for (const Case& c : {Case{0, 30.0}, Case{1, 20.0}}) {
        SCOPED_TRACE(c.absolute);
        // Empties the document so that the second case again has its source at index 0 and its
        // copy at index 1.
        m_doc.DeleteContents();
        CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 5));
        ArrayLayoutParams p;
        p.countX = 2;
        p.countY = 1.0;
        p.spacingX = 20.0;
        p.absolute = c.absolute;
        p.partWidth = 10.0;
        p.partHeight = 5.0;
        // The result counts the new curves only: 1 here, while the document then holds 2.
        EXPECT_EQ(m_doc.MakeArrayLayout({curve}, p, nullptr), 1);
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
        EXPECT_NEAR(CornerOf(1).first, c.dx, 1e-9);
        EXPECT_NEAR(CornerOf(1).second, 0.0, 1e-9);
    }
}

TEST_F(ArrayLayout, StaggeredCopiesUseTheXSpacingInBothDirections) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    ArrayLayoutParams p;
    p.countX = 2;
    p.countY = 2.0;
    p.spacingX = 10.0;
    p.spacingY = 99.0;  // not used when staggered
    p.crosswise = 1;
    p.partWidth = 10.0;
    p.partHeight = 10.0;
    ASSERT_EQ(m_doc.MakeArrayLayout({curve}, p, nullptr), 3);
    // The step is part size 10 plus spacing 10, so 20. Rows lie 20 * sqrt(3) / 2 = 17.32 apart and
    // every second row is shifted by half a step, 10. Copies come column by column: row 1 of
    // column 0 first, then both rows of column 1.
    const std::pair<double, double> expected[] = {{10, 17.320508075689}, {20, 0}, {30, 17.320508075689}};
    for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(CornerOf(n + 1).first, expected[n].first, 1e-9);
        EXPECT_NEAR(CornerOf(n + 1).second, expected[n].second, 1e-9);
    }
}

TEST_F(ArrayLayout, RowsAreTruncatedAndOneCellMakesNothing) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    ArrayLayoutParams p;
    p.countX = 1;
    p.countY = 1.0;
    EXPECT_EQ(m_doc.MakeArrayLayout({curve}, p, nullptr), 0);
    // 2.9 rows count as 2, which gives one copy beside the source; rounding up would give two.
    p.countY = 2.9;
    EXPECT_EQ(m_doc.MakeArrayLayout({curve}, p, nullptr), 1);
    p.countX = 0;
    EXPECT_EQ(m_doc.MakeArrayLayout({curve}, p, nullptr), 0);
}

TEST_F(ArrayLayout, EachCellIsAGroupWithItsSourcesContainment) {
    CCompoundCurve* outer = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* inner = Add(MakeRectangle(2, 2, 4, 4));
    CCompoundCurve* loose = Add(MakeRectangle(6, 6, 8, 8));
    CCompoundCurve* unselected = Add(MakeRectangle(-50, -50, 50, 50));
    inner->m_pParent = outer;
    outer->m_aHoles = {inner};
    // The parent of this curve is not part of the selection, so its copies have no counterpart to
    // point to and must end without a parent.
    loose->m_pParent = unselected;
    ArrayLayoutParams p;
    p.countX = 2;
    p.countY = 2.0;
    p.partWidth = 10.0;
    p.partHeight = 10.0;
    // Four cells less the source cell, times three curves, makes 9.
    ASSERT_EQ(m_doc.MakeArrayLayout({outer, inner, loose}, p, nullptr), 9);
    for (int cell = 0; cell < 3; ++cell) {
        // The document already holds four curves, the unselected one included, so the copies start
        // at index 4 and each cell takes three consecutive places in source order.
        CCompoundCurve* o = m_doc.m_arrCurves[4 + cell * 3];
        CCompoundCurve* i = m_doc.m_arrCurves[5 + cell * 3];
        CCompoundCurve* l = m_doc.m_arrCurves[6 + cell * 3];
        EXPECT_EQ(i->m_pParent, o);
        ASSERT_EQ(o->m_aHoles.size(), 1u);
        EXPECT_EQ(o->m_aHoles[0], i);
        EXPECT_EQ(l->m_pParent, nullptr);
        // The first curve of a cell carries the group: it lists the indices of the other two, not
        // its own.
        ASSERT_EQ(o->m_aiBoxLock.GetSize(), 2);
        EXPECT_EQ(o->m_aiBoxLock[0], i->m_iIndex);
        EXPECT_EQ(o->m_aiBoxLock[1], l->m_iIndex);
    }
}

TEST_F(ArrayLayout, UndoReversesOnlyTheGrouping) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 5));
    CCompoundCurve* b = Add(MakeRectangle(20, 0, 30, 5));
    for (CCompoundCurve* curve : {a, b}) {
        curve->m_bSelected = 1;
        m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_doc.m_arrSelIndex.Add(curve->m_iIndex);
    }
    std::vector<CCompoundCurve*> shown;
    // Stands in for the settings dialog: it records the curves it is handed and runs the layout at
    // once. Spacing and row count keep their defaults.
    g_pfnRunLayoutSetting = [&shown](CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& curves) {
        shown = curves;
        const CBox3D box = curves.front()->m_boxOriginal;
        ArrayLayoutParams p;
        p.countX = 2;
        p.partWidth = box.m_dMaxX - box.m_dMinX;
        p.partHeight = box.m_dMaxY - box.m_dMinY;
        doc.MakeArrayLayout(curves, p, nullptr);
    };
    m_doc.OnArray();
    EXPECT_EQ(shown, (std::vector<CCompoundCurve*>{a, b}));
    // The group box of the first curve is the pair's common box: 30 wide, so the copies move 50.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    EXPECT_NEAR(CornerOf(2).first, 50.0, 1e-9);
    ASSERT_EQ(a->m_aiBoxLock.GetSize(), 1);
    EXPECT_EQ(a->m_aiBoxLock[0], b->m_iIndex);
    EXPECT_EQ(m_doc.m_arrSelKind.GetSize(), 0);
    // One undo takes the group off the sources, yet the two copies stay. The stack is then empty,
    // so making the copies left no step of its own.
    m_doc.OnUndo();
    EXPECT_EQ(a->m_aiBoxLock.GetSize(), 0);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST(ArrayLayoutTotals, FollowTheEntries) {
    ArrayLayoutParams p;
    p.partWidth = 10.0;
    p.partHeight = 5.0;
    p.spacingX = 20.0;
    p.spacingY = 4.0;
    p.countX = 3;
    p.countY = 2.0;
    // Two steps of 10 + 20 plus the width of the last part: 70.
    EXPECT_DOUBLE_EQ(LayoutTotalX(p), 2 * 30.0 + 10.0);
    EXPECT_DOUBLE_EQ(LayoutTotalYForRows(p), 9.0 + 5.0);
    // Without stagger the value passed in comes back unchanged.
    EXPECT_DOUBLE_EQ(LayoutTotalYForSpacingX(p, 7.0), 7.0);
    p.crosswise = 1;
    // The shifted rows stick out by half a step, 15, which makes 85.
    EXPECT_DOUBLE_EQ(LayoutTotalX(p), 2 * 30.0 + 10.0 + 15.0);
    // Row distance when staggered: (spacingX 20 + partHeight 5) * sqrt(3) / 2, about 21.65.
    // Neither spacingY nor the 7 passed below enters the staggered totals.
    const double f = 25.0 * 1.7320508075689 / 2.0;
    EXPECT_DOUBLE_EQ(LayoutTotalYForSpacingX(p, 7.0), f + 5.0 + f / 2.0);
    EXPECT_DOUBLE_EQ(LayoutTotalYForSpacingY(p), f + 5.0);
}

}  // namespace
