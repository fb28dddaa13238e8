/*
 * Checks the zoom and pan that FitDrawingToView and FitTableToView return for given extents,
 * client size and rotation. The expected values are written as formulas, so a case shows how its
 * number comes about. Both functions share the 90 percent zoom rule but differ in how they pan,
 * and a false valid flag marks input that yields no fit.
 */
#include <gtest/gtest.h>

#include "app/document/ViewFit.h"

TEST(ViewFit, DrawingFillsNinetyPercentOfTheTighterDirection) {
    struct Case {
        double rotation;
        double zoom;
        double panX;
        double panY;
    };
    // A 1000 x 500 mm drawing from (0, 0) in a 1000 x 1000 pixel client: centre (500, 250).
    const Case cases[] = {
        {0.0, 0.9, 1000 / 1.8 - 500, 1000 / 1.8 - 250},
        {90.0, 0.9, 1000 / 1.8 + 250, 500 - 500 + 0.05 * 1000 / 0.9},
        {180.0, 0.9, 1000 / 1.8 + 500, 1000 / 1.8 + 250},
        {270.0, 0.9, 1000 / 1.8 - 250, 1000 / 1.8 + 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        // Upright, the zoom is 0.9 * min(1000 / 1000, 1000 / 500) = 0.9, and panX is half the
        // client in drawing units, 1000 / 1.8, less the centre's 500.
        const ViewFit fit = FitDrawingToView(0, 1000, 0, 500, 1000, 1000, c.rotation);
        ASSERT_TRUE(fit.valid);
        EXPECT_DOUBLE_EQ(fit.zoom, c.zoom);
        EXPECT_DOUBLE_EQ(fit.panX, c.panX);
        EXPECT_DOUBLE_EQ(fit.panY, c.panY);
    }
    // Wide client: the height decides.
    EXPECT_DOUBLE_EQ(FitDrawingToView(0, 1000, 0, 500, 4000, 1000, 0).zoom, 0.9 * 2.0);
    // Turned by a quarter, the drawing's x runs along the client's height.
    EXPECT_DOUBLE_EQ(FitDrawingToView(0, 1000, 0, 500, 1000, 4000, 90).zoom, 0.9 * 2.0);
}

// A zero extent cannot be divided by; taken as 0.01 it gives the dot a zoom of 0.9 * 1000 / 0.01 =
// 90000, while the thin line is decided by its height of 100.
TEST(ViewFit, SizesBelowAHundredthCountAsAHundredth) {
    const ViewFit thin = FitDrawingToView(5, 5, 0, 100, 1000, 1000, 0);
    EXPECT_DOUBLE_EQ(thin.zoom, 0.9 * 1000 / 100);
    const ViewFit dot = FitDrawingToView(5, 5, 7, 7, 1000, 1000, 0);
    EXPECT_DOUBLE_EQ(dot.zoom, 0.9 * 1000 / 0.01);
}

// 360 is refused rather than taken as 0, and one zero client side is enough for a refusal.
TEST(ViewFit, OtherRotationsAndEmptyClientsLeaveTheView) {
    EXPECT_FALSE(FitDrawingToView(0, 10, 0, 10, 100, 100, 45).valid);
    EXPECT_FALSE(FitTableToView(10, 10, 100, 100, 360).valid);
    EXPECT_FALSE(FitDrawingToView(0, 10, 0, 10, 0, 100, 0).valid);
    EXPECT_FALSE(FitTableToView(10, 10, 100, 0, 0).valid);
}

TEST(ViewFit, TableHasItsOwnPanRule) {
    struct Case {
        double rotation;
        double panX;
        double panY;
    };
    // A 2000 x 1000 mm table in a 1000 x 1000 client: r = 0.45 upright, 0.45 turned.
    const double r = 0.45;
    const Case cases[] = {
        {0.0, (1000 / (2 * r) - 1000) * 1.3, (1000 / (2 * r) - 500) * 3},
        {90.0, 1000 / (2 * r) + 500, 0.08 * 1000 / r},
        {180.0, (1000 / (2 * r) + 1000) * 1.3, (1000 / (2 * r) + 500) * 1.3},
        {270.0, 1000 / (2 * r), 1.3 * (1000 + 1000 / (2 * r))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        const ViewFit fit = FitTableToView(2000, 1000, 1000, 1000, c.rotation);
        ASSERT_TRUE(fit.valid);
        EXPECT_DOUBLE_EQ(fit.zoom, r);
        EXPECT_DOUBLE_EQ(fit.panX, c.panX);
        EXPECT_DOUBLE_EQ(fit.panY, c.panY);
    }
}
