/*
 * Renders height maps through DrawHeightMap on a black ground and checks pixels of the grabbed
 * frame. One test expects the height colours and the grid lines of a 3 x 3 map, the other an
 * untouched background for a map without points.
 */
#include <gtest/gtest.h>

#include "machine/measure/HeightMap.h"
#include "tests/view/GLTestSupport.h"
#include "view/HeightMapDraw.h"

namespace {

using ruviri::test::DrawWidget;

// A 3 x 3 grid 100 pixels apart from (50, 50), its heights given row by row.
CHeightMap Grid(const double (&heights)[3][3]) {
    CHeightMap map;
    map.Resize(3, 3);
    map.SetStep(100, 100);
    // The first index moves along x and the second along y, so heights[2][0] stands at (250, 50).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            map.SetPoint(i, j, CPoint3D(50 + i * 100, 50 + j * 100, heights[i][j]));
    return map;
}

TEST(HeightMapDraw, HighestPointRedLowestBlueWithGridLines) {
    const CHeightMap map = Grid({{1.0, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.0}});
    DrawWidget widget(300, 300);
    widget.drawer = [&] {
        // Black replaces the white that paintGL has just cleared to; otherwise the background
        // itself would be counted as white grid lines.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawHeightMap(map);
    };
    ASSERT_TRUE(ruviri::test::ShowAndWait(widget));
    const QImage image = widget.grabFramebuffer();
    ruviri::test::SaveScreenshot(image, "height_map");
    EXPECT_TRUE(ruviri::test::ColorNear(image, 50, 50, QColor(255, 0, 0), 1, 10));
    EXPECT_TRUE(ruviri::test::ColorNear(image, 250, 250, QColor(0, 0, 255), 1, 10));
    // A middle point: c = 255 + 16711425 / 2, truncated.
    const int c = static_cast<int>(255 + 16711425 * 0.5);
    // c is 8355967, with red in its low byte: (127, 128, 127).
    EXPECT_TRUE(
        ruviri::test::ColorNear(image, 150, 150, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), 1, 10));
    // The stippled white grid lines between the points.
    const int white = ruviri::test::CountColor(image, 60, 148, 140, 152, QColor(255, 255, 255), 20);
    EXPECT_GT(white, 10);
    EXPECT_LT(white, 81 * 5) << "stippled, not solid";
}

TEST(HeightMapDraw, EmptyMapDrawsNothing) {
    CHeightMap empty;
    DrawWidget widget(100, 100);
    widget.drawer = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawHeightMap(empty);
    };
    ASSERT_TRUE(ruviri::test::ShowAndWait(widget));
    const QImage image = widget.grabFramebuffer();
    // The corners are included, so 0 to 99 covers the whole widget and one stray pixel fails the
    // test.
    EXPECT_EQ(ruviri::test::CountColor(image, 0, 0, 99, 99, QColor(0, 0, 0), 5), 100 * 100);
}

}  // namespace
