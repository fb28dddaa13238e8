// The outline spacing over libnest2d: array pitches of grown outlines, the staggered pitch and the
// slide distance, with the placer's added modes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "nest/client/LibNest2DWrapper.h"
#include "nest/client/SlidePlacer.h"

namespace {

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
    curve->RotatedPath() = curve->m_pathArea;
    return curve;
}

std::unique_ptr<CCompoundCurve> MakeBox(double minX, double minY, double w, double h) {
    return MakeOutline({{minX, minY}, {minX + w, minY}, {minX + w, minY + h}, {minX, minY + h}});
}

CBox3D BoxOf(double minX, double maxX, double minY, double maxY) {
    CBox3D box;
    box.Set(minX, maxX, minY, maxY, 0.0, 0.0);
    return box;
}

TEST(LibNest2DWrapper, PlainPitchIsTheGrownOutlineWidth) {
    // Gap 0 grows each outline by 1.1 mm: a 10 x 5 box becomes 12.2 x 7.2 and copies touch.
    struct Case {
        double gap;
        double grown;
    };
    for (const Case& c : {Case{0.0, 12.2}, Case{2.0, 12.2}, Case{4.0, 14.4}}) {
        SCOPED_TRACE(c.gap);
        auto box = MakeBox(0, 0, 10, 5);
        LibNest2DWrapper wrapper(c.gap);
        double cross = -1.0;
        const double x = wrapper.ComputeArrayPitch({box.get()}, BoxOf(0, 10, 0, 5), cross, false, false);
        EXPECT_NEAR(x, c.grown, 0.01);
        EXPECT_NEAR(cross, 0.0, 0.01);
        const double y = wrapper.ComputeArrayPitch({box.get()}, BoxOf(0, 10, 0, 5), cross, true, false);
        EXPECT_NEAR(y, c.grown - 5.0, 0.01);
        EXPECT_NEAR(cross, 0.0, 0.01);
    }
}

TEST(LibNest2DWrapper, OnlyOuterOutlinesCount) {
    auto outer = MakeBox(0, 0, 10, 10);
    auto inner = MakeBox(2, 2, 2, 2);
    inner->m_pParent = outer.get();
    LibNest2DWrapper wrapper(0.0);
    double cross = 7.0;
    EXPECT_EQ(wrapper.ComputeArrayPitch({inner.get()}, BoxOf(2, 4, 2, 4), cross, false, false), 0.0);
    EXPECT_EQ(wrapper.ComputeArrayPitch({}, BoxOf(0, 10, 0, 10), cross, false, false), 0.0);
    EXPECT_EQ(cross, 7.0);
    // The hole changes nothing in the outer outline's pitch.
    EXPECT_NEAR(
        wrapper.ComputeArrayPitch({outer.get(), inner.get()}, BoxOf(0, 10, 0, 10), cross, false, false), 12.2,
        0.01);
}

TEST(LibNest2DWrapper, StaggeredPitchIsHorizontalOnly) {
    auto box = MakeBox(0, 0, 10, 10);
    LibNest2DWrapper wrapper(0.0);
    double cross = 3.0;
    EXPECT_EQ(wrapper.ComputeStaggeredPitch({box.get()}, BoxOf(0, 10, 0, 10), cross, true, false), 0.0);
    EXPECT_EQ(cross, 3.0);
    EXPECT_EQ(wrapper.ComputeStaggeredPitch({}, BoxOf(0, 10, 0, 10), cross, false, false), 0.0);
    // The third copy comes down beside the column of two in 3 mm steps and stops 0.5 mm (the
    // stepped epsilon) from it: 12.2 + 0.5 across, one step below the upper copy.
    const double pitch = wrapper.ComputeStaggeredPitch({box.get()}, BoxOf(0, 10, 0, 10), cross, false, false);
    EXPECT_NEAR(pitch, 12.7, 0.01);
    EXPECT_NEAR(cross, 9.7, 0.01);
}

TEST(LibNest2DWrapper, ATurnedTriangleNestsCloserThanAPlainOne) {
    // Centred on the origin, as the document centres a group before it measures: the turn is
    // about the origin.
    auto triangle = MakeOutline({{-10, -10}, {10, -10}, {-10, 10}});
    LibNest2DWrapper wrapper(0.0);
    double cross = 0.0;
    const CBox3D box = BoxOf(-10, 10, -10, 10);
    const double plain = wrapper.ComputeArrayPitch({triangle.get()}, box, cross, false, false);
    const double turned = wrapper.ComputeArrayPitch({triangle.get()}, box, cross, false, true);
    EXPECT_NEAR(plain, 22.2, 0.01);
    // Hypotenuse against hypotenuse, 2.2 mm apart across the diagonal: 2.2 x sqrt(2) along x.
    EXPECT_NEAR(turned, 3.11, 0.01);
}

TEST(LibNest2DWrapper, ADegenerateBoxGivesNoPitch) {
    auto box = MakeBox(0, 0, 10, 10);
    LibNest2DWrapper wrapper(0.0);
    double cross = 0.0;
    EXPECT_EQ(wrapper.ComputeArrayPitch({box.get()}, BoxOf(0, 0, 0, 10), cross, false, false), 0.0);
    EXPECT_EQ(wrapper.ComputeArrayPitch({box.get()}, BoxOf(0, std::nan(""), 0, 10), cross, false, false),
              0.0);
}

TEST(LibNest2DWrapper, SlideDistanceIsTheSmallerOfLeftAndDown) {
    auto moving = MakeBox(100, 100, 10, 10);
    auto left = MakeBox(60, 100, 10, 10);   // 30 mm to the left
    auto below = MakeBox(100, 80, 10, 10);  // 10 mm below
    LibNest2DWrapper wrapper(0.0);
    EXPECT_NEAR(wrapper.ComputeSlideDistance(moving.get(), {left.get()}, {below.get()}), 10.0 * 10000, 2.0);
    EXPECT_NEAR(wrapper.ComputeSlideDistance(moving.get(), {left.get()}, {}), 30.0 * 10000, 2.0);
    EXPECT_EQ(wrapper.ComputeSlideDistance(nullptr, {}, {}), 0.0);
}

}  // namespace
