/*
 * Checks a group that holds bare pointers to curves and works out x bounds and an extent from the
 * bounding box each curve has cached. The helper builds a two-point curve and refreshes that box,
 * because the group reads only what is stored. The tests keep ownership in unique_ptr and lend raw
 * pointers, so the group must not delete a curve when it is removed.
 */
#include "geometry/curve/CurveGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A curve running along x from minX to maxX, its cached box up to date.
std::unique_ptr<CCompoundCurve> CurveSpanning(double minX, double maxX) {
    auto curve = std::make_unique<CCompoundCurve>();
    curve->m_aVertices.Add(new CDot(minX, 0.0, 0.0));
    curve->m_aVertices.Add(new CDot(maxX, 5.0, 0.0));
    curve->GetBoundingRect(true);
    return curve;
}

TEST(CurveGroup, EmptyGroup) {
    CCurveGroup group;
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(group.m_dExtent, 0.0);
    EXPECT_EQ(group.GetAt(0), nullptr);
    EXPECT_EQ(group.GetAt(-1), nullptr);
    EXPECT_EQ(group.GetMaxBound(), -99999.0);
    EXPECT_EQ(group.GetMinBound(), 99999.0);
    // The extent stays 0 until this call stores maximum minus minimum: with no curves that is
    // -99999 - 99999 = -199998.
    group.UpdateExtent();
    EXPECT_EQ(group.m_dExtent, -199998.0);
    group.RemoveAt(0);
    group.RemoveAll();
    EXPECT_EQ(group.GetCount(), 0);
}

TEST(CurveGroup, BoundsAndExtentOverTheCurves) {
    const auto first = CurveSpanning(10, 40);
    // The spans overlap from 35 to 40, so the extent is the overall width, 120 - 10 = 110, not the
    // summed widths 30 + 85 = 115.
    const auto second = CurveSpanning(35, 120);
    CCurveGroup group;
    group.m_curves.Add(first.get());
    group.m_curves.Add(second.get());
    EXPECT_EQ(group.GetCount(), 2);
    EXPECT_EQ(group.GetAt(0), first.get());
    EXPECT_EQ(group.GetAt(1), second.get());
    EXPECT_EQ(group.GetAt(2), nullptr);
    EXPECT_EQ(group.GetMaxBound(), 120.0);
    EXPECT_EQ(group.GetMinBound(), 10.0);
    group.UpdateExtent();
    EXPECT_EQ(group.m_dExtent, 110.0);
}

// The group reads the boxes as the curves keep them; bringing them up to date is the owner's job.
TEST(CurveGroup, BoundsComeFromTheCachedBoxes) {
    // Wholly negative x values show that the maximum does not start from 0.
    const auto curve = CurveSpanning(-30, -10);
    CCurveGroup group;
    group.m_curves.Add(curve.get());
    curve->m_aVertices.Add(new CDot(500.0, 0.0, 0.0));
    EXPECT_EQ(group.GetMaxBound(), -10.0);
    curve->GetBoundingRect(true);
    EXPECT_EQ(group.GetMaxBound(), 500.0);
    EXPECT_EQ(group.GetMinBound(), -30.0);
}

TEST(CurveGroup, RemovingLeavesTheCurves) {
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    CCurveGroup group;
    for (double x : {0.0, 100.0, 200.0}) {
        curves.push_back(CurveSpanning(x, x + 50));
        group.m_curves.Add(curves.back().get());
    }
    // Indexes outside the group are ignored here, not clamped to the nearest curve.
    group.RemoveAt(3);
    group.RemoveAt(-1);
    EXPECT_EQ(group.GetCount(), 3);

    group.RemoveAt(1);
    ASSERT_EQ(group.GetCount(), 2);
    EXPECT_EQ(group.GetAt(0), curves[0].get());
    EXPECT_EQ(group.GetAt(1), curves[2].get());
    EXPECT_EQ(group.GetMinBound(), 0.0);
    EXPECT_EQ(group.GetMaxBound(), 250.0);

    group.RemoveAll();
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(curves[1]->m_aVertices.GetSize(), 2);  // the curves are untouched
}

}  // namespace
