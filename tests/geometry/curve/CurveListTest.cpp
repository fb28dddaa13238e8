// The curve list: clamped access, picking and the manual cutting order.
#include <gtest/gtest.h>

#include "geometry/curve/CurveList.h"
#include "tests/geometry/CompoundCurveTestSupport.h"

using namespace curve_test;

namespace {

// Three unit squares side by side at x = 0, 10 and 20; the list owns them.
class CurveListTest : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            auto* curve = new CCompoundCurve;
            const double x = 10.0 * i;
            // The last point repeats the first, which closes the square.
            SetChain(*curve, {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {x, 0}});
            curves[i] = curve;
            list.Add(curve);
        }
    }
    void TearDown() override {
        // Frees whatever curves are still in the list, so a test that takes one out has to delete
        // it itself.
        list.DeleteAll();
        CurveTest::TearDown();
    }

    CCurveList list;
    CCompoundCurve* curves[3] = {};
};

}  // namespace

TEST_F(CurveListTest, IndexesClampForGetAndRemove) {
    EXPECT_EQ(list.GetAtClamped(-5), curves[0]);
    EXPECT_EQ(list.GetAtClamped(list.GetSize() + 3), curves[2]);
    // With three curves, index 6 clamps to 2 and removes the last; -5 then clamps to 0 and removes
    // the first, which leaves curves[1].
    list.RemoveAtClamped(list.GetSize() + 3);
    ASSERT_EQ(list.GetSize(), 2);
    list.RemoveAtClamped(-5);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.GetAt(0), curves[1]);
    delete curves[0];  // removing does not free
    delete curves[2];
    list.DeleteAll();
    EXPECT_EQ(list.m_nNextOrder, -1);
    EXPECT_EQ(list.GetAtClamped(0), nullptr);
    list.RemoveAtClamped(0);  // nothing to remove
    // An empty list's DeleteAll only sets the next position.
    list.m_nNextOrder = 4;
    EXPECT_TRUE(list.DeleteAll());
    EXPECT_EQ(list.m_nNextOrder, -1);
}

TEST_F(CurveListTest, MissedPickOnlyRenumbers) {
    curves[1]->m_bPicked = 1;
    list.Renumber();
    CDot miss(5, 5, 0);
    // (5, 5) is farther than 0.5 from each square, so nothing is hit, yet the pick still clears
    // the flag set on curves[1] above.
    EXPECT_EQ(list.PickAt(&miss, 0.5), -1);
    EXPECT_EQ(list.m_nPicked, -1);
    for (CCompoundCurve* curve : curves) {
        EXPECT_EQ(curve->m_bPicked, 0);
    }
    // With nothing picked no curves are swapped, but the next position still advances from 0 to 1.
    EXPECT_TRUE(list.TakePickedAsNext());
    EXPECT_EQ(list.GetAt(0), curves[0]);
    EXPECT_EQ(list.GetAt(1), curves[1]);
    EXPECT_EQ(list.m_nNextOrder, 1);
    EXPECT_EQ(curves[2]->m_nNumber, 3);
}

TEST_F(CurveListTest, ManualOrderSwapsPicksIntoPlace) {
    list.Renumber();
    EXPECT_EQ(list.m_nNextOrder, 0);
    // Picking the curve already next swaps it with itself.
    CDot onFirst(0.5, 0, 0);
    EXPECT_EQ(list.PickAt(&onFirst, 0.2), 0);
    EXPECT_EQ(curves[0]->m_bPicked, 1);
    list.TakePickedAsNext();
    EXPECT_EQ(list.GetAt(0), curves[0]);
    EXPECT_EQ(curves[0]->m_bPicked, 0);
    // The third curve becomes the second.
    CDot onThird(20.5, 1, 0);
    EXPECT_EQ(list.PickAt(&onThird, 0.2), 2);
    // The next position is 1 by now, so the picked index 2 trades places with index 1. Numbers are
    // one more than the index, which gives 2 and 3.
    list.TakePickedAsNext();
    EXPECT_EQ(list.GetAt(1), curves[2]);
    EXPECT_EQ(list.GetAt(2), curves[1]);
    EXPECT_EQ(curves[2]->m_nNumber, 2);
    EXPECT_EQ(curves[1]->m_nNumber, 3);
    EXPECT_EQ(list.m_nNextOrder, 2);
}

TEST_F(CurveListTest, AppendAndResetKeepTheCurves) {
    CCurveList other;
    curves[0]->m_bPicked = 1;
    // Both lists now hold the same three pointers. The reset below must empty this one without
    // deleting, since the fixture's list frees the curves in TearDown.
    other.AppendFrom(list);
    EXPECT_EQ(other.GetSize(), 3);
    EXPECT_EQ(curves[0]->m_bPicked, 0);
    EXPECT_TRUE(other.ResetWithMode(-1));
    EXPECT_EQ(other.GetSize(), 0);
    EXPECT_EQ(other.m_bShowNumbers, -1);
}

TEST_F(CurveListTest, SortingPredicates) {
    // The arguments are two pairs of keys: 2 beats 1 whatever the second keys are, and the second
    // key decides only when the first keys tie.
    EXPECT_TRUE(KeyDescending(2, 0, 1, 5));
    EXPECT_TRUE(KeyDescending(1, 5, 1, 4));
    EXPECT_FALSE(KeyDescending(1, 4, 1, 5));
    EXPECT_TRUE(MaxXDescending(curves[2], curves[0]));
    CCompoundCurve above;
    SetChain(above, {{0, 5}, {1, 5}, {1, 6}, {0, 6}, {0, 5}});
    // Both squares are 1 high and lie 5 apart in y, well over the half height of 0.5.
    EXPECT_TRUE(ComesAfterInRow(curves[0], &above));   // higher by more than half a height
    EXPECT_FALSE(ComesAfterInRow(&above, curves[0]));  // lower
}
