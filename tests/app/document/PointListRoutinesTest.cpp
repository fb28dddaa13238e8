/*
 * Checks the routines that clean up, rotate and convert lists of dots, and those that order curves
 * and judge their spacing. The outline tests state input and result as coordinate pairs: Loop and
 * Fill turn pairs into dots or vertices, the routine runs, and Get or VerticesOf reads the pairs
 * back. The pairs are compared exactly, so order, start point and the repeated closing point all
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/document/PointListRoutines.h"
#include "geometry/polyline/Polyline.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// A loop of dots that the test owns.
struct Loop {
    CDotArray dots;
    explicit Loop(const Points& points) {
        for (const auto& [x, y] : points) {
            dots.Add(new CDot(x, y, 0.0));
        }
    }
    // Frees whatever the list holds by then, so a routine that adds a dot must take it from the
    // heap and may not list one twice.
    ~Loop() { DeleteDots(dots); }
    Points Get() const {
        Points result;
        for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
            result.emplace_back(dots[i]->m_dX, dots[i]->m_dY);
        }
        return result;
    }
};

Points VerticesOf(const CPolyline& polyline) {
    Points result;
    for (INT_PTR i = 0; i < polyline.m_pts.GetSize(); ++i) {
        result.emplace_back(polyline.m_pts[i]->m_dX, polyline.m_pts[i]->m_dY);
    }
    return result;
}

// Appends only, so the polyline must be empty if these points are to be all it holds.
void Fill(CPolyline& polyline, const Points& points) {
    for (const auto& [x, y] : points) {
        polyline.AddVertexXYZ(x, y, 0.0);
    }
}

}  // namespace

TEST(PointListRoutines, DotTests) {
    const CDot o(0, 0, 0), a(2, 0, 0), b(0, 3, 0), c(4, 0.00001, 0);
    // The vectors run from o to a and from o to b: 2 x 3 - 0 x 0 = 6.
    EXPECT_DOUBLE_EQ(o.Cross(&a, &b), 6.0);
    EXPECT_DOUBLE_EQ(a.Distance2D(&b), std::sqrt(13.0));
    EXPECT_TRUE(o.IsCollinear(&o, &o, 0.0));  // three equal points
    EXPECT_FALSE(o.IsCollinear(&a, &b, 0.1));
    // c lies 0.00001 off the line through o and a. The bare cross product is 2 x 0.00001 =
    // 0.00002, above this tolerance, so the tolerance is not applied to the product itself.
    EXPECT_TRUE(o.IsCollinear(&a, &c, 0.00001));
    EXPECT_FALSE(o.IsCollinear(&a, &c, 0.000001));
}

// A dot on the straight line between its neighbours goes, even the first one: a loop from (5, 0)
// then starts and closes at (10, 0). The turning point of a loop on one line stays although it is
// collinear, and two points are too few to simplify.
TEST(PointListRoutines, SimplifyClosedLoop) {
    const struct {
        const char* name;
        Points in;
        Points out;
    } cases[] = {
        {"square with a mid-side point and a repeated closing point",
         {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"a loop on one line", {{0, 0}, {5, 0}, {10, 0}, {0, 0}}, {{0, 0}, {10, 0}, {0, 0}}},
        {"starts in the middle of a side",
         {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}},
         {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}},
        {"two points stay", {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop(c.in);
        SimplifyClosedLoop(loop.dots, 0.00001);
        EXPECT_EQ(loop.Get(), c.out);
        // No dot appears twice: the closing one is a copy, so the list can own its dots.
        std::vector<CDot*> pointers;
        for (INT_PTR i = 0; i < loop.dots.GetSize(); ++i) {
            pointers.push_back(loop.dots[i]);
        }
        std::sort(pointers.begin(), pointers.end());
        // After sorting, equal pointers would be neighbours. A dot listed twice would be deleted
        // twice by the Loop destructor.
        EXPECT_EQ(std::adjacent_find(pointers.begin(), pointers.end()), pointers.end());
    }
}

TEST(PointListRoutines, RealignLoopStart) {
    const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    {
        SCOPED_TRACE("a reference that starts on a straight edge");
        // The start (5, 0.5) lies between (2, 0.5) and (8, 0.5) on one line, so its nearest point
        // on the square, (5, 0), becomes a new vertex and the list grows from 5 to 6.
        Loop reference({{5, 0.5}, {8, 0.5}, {8, 9.5}, {2, 9.5}, {2, 0.5}, {5, 0.5}});
        CPolyline polyline;
        Fill(polyline, square);
        RealignLoopStart(reference.dots, polyline, 0.0);
        EXPECT_EQ(VerticesOf(polyline), (Points{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));
    }
    {
        SCOPED_TRACE("a reference that starts at a right-angle corner");
        // At a corner the loop starts at the matching corner (10, 0), although (9.5, 0) and (10,
        // 0.5) on the sides are nearer to the reference start. No vertex is added.
        Loop reference({{9.5, 0.5}, {9.5, 9.5}, {0.5, 9.5}, {0.5, 0.5}, {9.5, 0.5}});
        CPolyline polyline;
        Fill(polyline, square);
        RealignLoopStart(reference.dots, polyline, 0.0);
        EXPECT_EQ(VerticesOf(polyline), (Points{{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}));
    }
    {
        SCOPED_TRACE("a reference of one dot changes nothing");
        Loop reference({{9.5, 0.5}});
        CPolyline polyline;
        Fill(polyline, square);
        RealignLoopStart(reference.dots, polyline, 0.0);
        EXPECT_EQ(VerticesOf(polyline), square);
    }
}

// A chain counts as closed if it ends where it began and has more than three dots. Its first and
// last dots are one point, so the polyline starts at the second dot and repeats that one at the
// end: four dots give four vertices.
TEST(PointListRoutines, BuildPolylineFromDots) {
    const struct {
        const char* name;
        Points dots;
        Points vertices;
        int closed;
    } cases[] = {
        {"closed chain starts at its second dot",
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         {{10, 0}, {10, 10}, {0, 0}, {10, 0}},
         1},
        {"open chain", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}, 0},
        {"three dots back to the start stay open", {{0, 0}, {10, 0}, {0, 0}}, {{0, 0}, {10, 0}, {0, 0}}, 0},
        {"near duplicates go", {{0, 0}, {0.000001, 0}, {10, 0}}, {{0, 0}, {10, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loop dots(c.dots);
        CPolyline polyline;
        Fill(polyline, {{99, 99}});  // replaced
        BuildPolylineFromDots(dots.dots, polyline);
        EXPECT_EQ(VerticesOf(polyline), c.vertices);
        EXPECT_EQ(polyline.m_nClosed, c.closed);
    }
}

TEST(PointListRoutines, CurveOrderAndSpacing) {
    using app_test::MakeRectangle;
    // Centres (10, 0.2), (5, 0.6), (0, 5).
    std::unique_ptr<CCompoundCurve> right(MakeRectangle(5, -4.8, 15, 5.2));
    std::unique_ptr<CCompoundCurve> left(MakeRectangle(0, -4.4, 10, 5.6));
    std::unique_ptr<CCompoundCurve> above(MakeRectangle(-5, 0, 5, 10));
    // 0.4 mm apart in y is one row: left to right.
    EXPECT_TRUE(CompareCurveRowMajor(left.get(), right.get()));
    // By centre height alone the right curve would come first, 0.2 against 0.6; within one row
    // only x decides, and the reversed call has to say no for std::sort to work.
    EXPECT_FALSE(CompareCurveRowMajor(right.get(), left.get()));
    std::vector<CCompoundCurve*> curves{above.get(), right.get(), left.get()};
    std::sort(curves.begin(), curves.end(), CompareCurveRowMajor);
    EXPECT_EQ(curves, (std::vector<CCompoundCurve*>{left.get(), right.get(), above.get()}));
    // Columns: within 0.5 mm in x bottom to top, else by x.
    EXPECT_TRUE(CompareCurveColumnMajor(above.get(), left.get()));
    EXPECT_TRUE(CompareCurveLeft(above.get(), left.get()));

    // Two shapes of width 10 laid side by side.
    std::unique_ptr<CCompoundCurve> a(MakeRectangle(0, 0, 10, 10));
    std::unique_ptr<CCompoundCurve> b(MakeRectangle(10, 0, 20, 10));
    std::unique_ptr<CCompoundCurve> c(MakeRectangle(21, 0, 31, 10));
    // The centres at x = 5 and 15 are 10 apart, which is the mean width. From b to c it is 26 - 15
    // = 11, off by 1 and so beyond the tolerance of 0.5.
    EXPECT_TRUE(IsSpacedByMeanWidth(a.get(), b.get(), 0.5));
    EXPECT_FALSE(IsSpacedByMeanWidth(b.get(), c.get(), 0.5));
    EXPECT_TRUE(IsEvenlySpacedRow(std::vector<CCompoundCurve*>{a.get(), b.get()}, 0.5));
    EXPECT_FALSE(IsEvenlySpacedRow(std::vector<CCompoundCurve*>{a.get(), b.get(), c.get()}, 0.5));
    // One curve has no spacing to judge, and that counts as no row.
    EXPECT_FALSE(IsEvenlySpacedRow(std::vector<CCompoundCurve*>{a.get()}, 0.5));
}
