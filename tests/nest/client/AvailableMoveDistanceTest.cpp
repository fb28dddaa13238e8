#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "nest/client/AvailableMoveDistance.h"
#include "nest/client/SlidePlacer.h"

namespace {

// A closed curve through the points (in mm), with its integer outline built.
std::unique_ptr<CCompoundCurve> MakeOutline(std::initializer_list<std::pair<double, double>> points) {
    auto curve = std::make_unique<CCompoundCurve>();
    for (const auto& [x, y] : points) {
        curve->m_aVertices.Add(new CDot(x, y, 0.0));
    }
    curve->m_aVertices.Add(new CDot(points.begin()->first, points.begin()->second, 0.0));
    curve->m_bClosed = 1;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    curve->BuildAreaPath();
    return curve;
}

std::unique_ptr<CCompoundCurve> MakeSquare(double minX, double minY, double size) {
    return MakeOutline({{minX, minY}, {minX + size, minY}, {minX + size, minY + size}, {minX, minY + size}});
}

// Every working outline turned by the same angle about the moving curve's centre, as the move does.
void TurnAll(double angle, std::initializer_list<CCompoundCurve*> curves) {
    const CDot centre = curves.begin()[0]->m_centerDot;
    const int cx = static_cast<int>(centre.m_dX * kCurvePathScale);
    const int cy = static_cast<int>(centre.m_dY * kCurvePathScale);
    for (CCompoundCurve* curve : curves) {
        curve->RotatePath(angle, cx, cy);
    }
}

constexpr double kUnitsPerMm = 10000.0;

}  // namespace

TEST(AvailableMoveDistanceTest, SquareSlidesIntoTheNotchOfAnL) {
    // The L's box covers the square, its outline leaves a notch open toward the square: bottom arm
    // y 80..95, upright x 60..80. The square meets the upright after 20 mm; its box is 0 mm away.
    auto square = MakeSquare(100, 100, 10);
    auto ell = MakeOutline({{60, 80}, {108, 80}, {108, 95}, {80, 95}, {80, 130}, {60, 130}});
    TurnAll(0.0, {square.get(), ell.get()});
    EXPECT_NEAR(GetAvailableMoveDistance(square.get(), {ell.get()}, {}), 20.0 * kUnitsPerMm, 2.0);
    EXPECT_NEAR(GetAvailableMoveDistance(square.get(), {}, {ell.get()}), 20.0 * kUnitsPerMm, 2.0);
}

TEST(AvailableMoveDistanceTest, ContactAheadAfterTurningTheMoveToMinusX) {
    // Moving +x toward a square 30 mm to the right: turned by pi, the obstacle lies to the left.
    auto square = MakeSquare(100, 100, 10);
    auto ahead = MakeSquare(140, 95, 20);
    TurnAll(3.14159265358979323846, {square.get(), ahead.get()});
    EXPECT_NEAR(GetAvailableMoveDistance(square.get(), {ahead.get()}, {}), 30.0 * kUnitsPerMm, 2.0);
    // Two obstacles: the nearer one decides, whichever group it is in.
    auto nearer = MakeSquare(125, 100, 5);
    TurnAll(3.14159265358979323846, {square.get(), ahead.get(), nearer.get()});
    EXPECT_NEAR(GetAvailableMoveDistance(square.get(), {ahead.get()}, {nearer.get()}), 15.0 * kUnitsPerMm,
                2.0);
}

TEST(AvailableMoveDistanceTest, NoContactAndMissingOutlines) {
    auto square = MakeSquare(100, 100, 10);
    auto above = MakeSquare(50, 130, 10);    // left of the square, but above its path
    auto behind = MakeSquare(130, 100, 10);  // on the other side
    TurnAll(0.0, {square.get(), above.get(), behind.get()});
    EXPECT_DOUBLE_EQ(GetAvailableMoveDistance(square.get(), {above.get(), behind.get()}, {behind.get()}),
                     kNoContactDistance);
    EXPECT_DOUBLE_EQ(GetAvailableMoveDistance(square.get(), {}, {}), kNoContactDistance);

    // An overlap-group obstacle whose outline already meets the curve's is left out.
    auto crossing = MakeSquare(95, 95, 10);
    TurnAll(0.0, {square.get(), crossing.get()});
    EXPECT_DOUBLE_EQ(GetAvailableMoveDistance(square.get(), {}, {crossing.get()}), kNoContactDistance);

    // A curve without a working outline gives 0; obstacles without one, or null, are passed over.
    CCompoundCurve bare;
    EXPECT_DOUBLE_EQ(GetAvailableMoveDistance(&bare, {square.get()}, {square.get()}), 0.0);
    EXPECT_DOUBLE_EQ(GetAvailableMoveDistance(nullptr, {}, {}), 0.0);
    EXPECT_DOUBLE_EQ(GetAvailableMoveDistance(square.get(), {&bare, nullptr}, {&bare, nullptr}),
                     kNoContactDistance);
}

TEST(SlidePlacerTest, OutlineItemsAreClosedAndClockwise) {
    const ClipperLib::Path counterClockwise{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::optional<NestItem> item = MakeOutlineItem(counterClockwise);
    ASSERT_TRUE(item.has_value());
    const ClipperLib::Path& contour = item->rawShape().Contour;
    ASSERT_EQ(contour.size(), 5u);
    EXPECT_EQ(contour.front(), contour.back());
    EXPECT_LT(ClipperLib::Area(contour), 0.0);
    EXPECT_FALSE(MakeOutlineItem({}).has_value());
    EXPECT_FALSE(MakeOutlineItem({{0, 0}, {5, 5}, {0, 0}}).has_value());
}
