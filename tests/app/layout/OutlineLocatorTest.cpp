// The banded point locator answers as Clipper's point-in-polygon does, on every kind of point.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/layout/OutlineLocator.h"

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;

Path Circle(double radius, int points) {
    Path path;
    for (int i = 0; i < points; ++i) {
        const double angle = 2.0 * 3.141592653589793 * i / points;
        path.emplace_back(static_cast<ClipperLib::cInt>(std::lround(radius * std::cos(angle))),
                          static_cast<ClipperLib::cInt>(std::lround(radius * std::sin(angle))));
    }
    return path;
}

// Tall thin teeth: every edge spans nearly the whole height, so the bands must widen.
Path Comb(int teeth) {
    Path path;
    for (int i = 0; i < teeth; ++i) {
        path.emplace_back(i * 10, 0);
        path.emplace_back(i * 10 + 5, 1000);
    }
    path.emplace_back(teeth * 10, 0);
    path.emplace_back(teeth * 10, -10);
    path.emplace_back(0, -10);
    return path;
}

// Horizontal runs, a repeated point and a spike that folds back on itself.
Path Stairs() {
    return {{0, 0},   {100, 0}, {100, 10}, {80, 10}, {80, 20}, {80, 20}, {60, 20},
            {60, 40}, {70, 40}, {60, 40},  {40, 40}, {40, 60}, {0, 60}};
}

struct Shape {
    std::string name;
    Path outline;
};

// Clipper's answer is the reference: 0 outside, 1 inside, -1 on the outline. The locator has to
// return the same value, not merely agree on inside or outside.
TEST(OutlineLocator, AnswersAsClipperOnVerticesEdgesAndAround) {
    const std::vector<Shape> shapes = {
        {"triangle", {{0, 0}, {100, 0}, {50, 80}}},
        {"circle", Circle(5000.0, 2000)},
        {"comb", Comb(200)},
        {"stairs", Stairs()},
        {"flat", {{0, 0}, {50, 0}, {100, 0}}},
    };
    std::mt19937 random(7);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const Path& outline = shape.outline;
        const COutlineLocator locator(outline);
        // An edge is stored in each band it crosses, so long edges could multiply the storage. The
        // limit is four entries per point: the comb's 403 points allow 1612.
        EXPECT_LE(locator.StoredEdges(), 4 * outline.size());
        ClipperLib::cInt minX = outline[0].X, maxX = minX, minY = outline[0].Y, maxY = minY;
        for (const IntPoint& p : outline) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        std::vector<IntPoint> asked;
        for (size_t k = 0; k < outline.size(); ++k) {
            const IntPoint& a = outline[k];
            // The modulo brings in the closing edge from the last point back to the first.
            const IntPoint& b = outline[(k + 1) % outline.size()];
            asked.push_back(a);
            // Whole-number division can put the midpoint just beside the edge: between (0, 0) and
            // (5, 1000) it gives (2, 500), while the edge passes x = 2.5 there.
            asked.emplace_back((a.X + b.X) / 2, (a.Y + b.Y) / 2);
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    asked.emplace_back(a.X + dx, a.Y + dy);
                }
            }
        }
        // The margin of 20 also asks about points beyond the outline's box on each side.
        std::uniform_int_distribution<ClipperLib::cInt> x(minX - 20, maxX + 20);
        std::uniform_int_distribution<ClipperLib::cInt> y(minY - 20, maxY + 20);
        for (int i = 0; i < 5000; ++i) {
            asked.emplace_back(x(random), y(random));
        }
        int mismatches = 0;
        for (const IntPoint& point : asked) {
            const int expected = ClipperLib::PointInPolygon(point, outline);
            const int located = locator.Locate(point);
            // The count rises only when the answers differ. The first five differences are
            // printed, while the check below sees the full number.
            if (expected != located && ++mismatches <= 5) {
                ADD_FAILURE() << "(" << point.X << ", " << point.Y << "): Clipper " << expected
                              << ", locator " << located;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Even a vertex, or a point on the segment such as (5, 5) between (0, 0) and (10, 10), counts as
// outside here, not as on the outline.
TEST(OutlineLocator, AnOutlineOfFewerThanThreePointsHoldsNothing) {
    for (const Path& outline : {Path{}, Path{{0, 0}}, Path{{0, 0}, {10, 10}}}) {
        const COutlineLocator locator(outline);
        EXPECT_EQ(locator.Locate(IntPoint(0, 0)), 0);
        EXPECT_EQ(locator.Locate(IntPoint(5, 5)), 0);
    }
}

}  // namespace
