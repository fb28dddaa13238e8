/*
 * Checks the builder that chains parallel scan lines into a back-and-forth path, from choosing the
 * start corner to joining finished paths. Helpers turn plain numbers into lines and paths, and
 * points back into values that compare and print. Paths hold raw pointers: a test frees a path
 * itself, or pushes it to the builder, whose releaseMem then deletes the points. Two tests compare
 * the count of live allocations before and after, to catch a point left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/toolpath/AllocationCounter.h"
#include "toolpath/ZigZagPath.h"

namespace {

struct Segment {
    double x1, y1, z1, x2, y2, z2;
};

std::vector<CLine> Lines(const std::vector<Segment>& segments) {
    std::vector<CLine> lines(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        CDot start(segments[i].x1, segments[i].y1, segments[i].z1);
        CDot end(segments[i].x2, segments[i].y2, segments[i].z2);
        lines[i].SetPoints(&start, &end);
    }
    return lines;
}

// n scan lines along x from 0 to 10, 2 apart in y; the z of line i is i, to tell the lines apart.
std::vector<CLine> ScanLines(int n) {
    std::vector<Segment> segments;
    for (int i = 0; i < n; ++i)
        segments.push_back({0, 2.0 * i, double(i), 10, 2.0 * i, double(i)});
    return Lines(segments);
}

struct Xyz {
    double x, y, z;
    // Comparison is exact, with no tolerance, so the expected values must be the very numbers the
    // lines were made from.
    bool operator==(const Xyz&) const = default;
};

// Lets a failed comparison print the coordinates.
std::ostream& operator<<(std::ostream& out, const Xyz& p) {
    return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

Xyz Of(const CPoint3D& p) {
    return {p.m_dX, p.m_dY, p.m_dZ};
}

std::vector<Xyz> Positions(const ZigzagPath& path) {
    std::vector<Xyz> positions;
    for (const ZigzagPoint* p : path)
        positions.push_back(Of(p->point));
    return positions;
}

// For paths the test still owns. Points already pushed to a builder must not go through here,
// because releaseMem deletes them too.
void Free(ZigzagPath& path) {
    for (ZigzagPoint* p : path)
        delete p;
    path.clear();
}

// A path of points along y = 0 at the given x positions.
ZigzagPath PathAt(double y, std::initializer_list<double> xs) {
    ZigzagPath path;
    for (double x : xs) {
        ZigzagPoint* p = new ZigzagPoint;
        // The points share one y and lie at z 0, so only x tells them apart.
        p->point.SetXYZ(x, y, 0);
        path.push_back(p);
    }
    return path;
}

TEST(ZigZagPath, FiveLinesFromEachCorner) {
    struct Case {
        int corner;
        std::vector<int> lineOrder;
        bool firstRunsForward;
        Xyz end;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}, true, {10, 8, 4}},
        {1, {0, 1, 2, 3, 4}, false, {0, 8, 4}},
        {2, {4, 3, 2, 1, 0}, true, {10, 0, 0}},
        {3, {4, 3, 2, 1, 0}, false, {0, 0, 0}},
    };
    std::vector<CLine> lines = ScanLines(5);
    CZigZagPath builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        ZigzagPath path;
        builder.GntZigzagFRomlines(path, lines, c.corner);
        ASSERT_EQ(path.size(), 10u);
        std::vector<Xyz> expected;
        bool forward = c.firstRunsForward;
        for (int line : c.lineOrder) {
            const double y = 2.0 * line;
            expected.push_back({forward ? 0.0 : 10.0, y, double(line)});
            expected.push_back({forward ? 10.0 : 0.0, y, double(line)});
            // Each line runs against the one before it, so the step between lines is only the
            // spacing of 2, not the full width of 10.
            forward = !forward;
        }
        EXPECT_EQ(Positions(path), expected);
        // Each line gives two points, its entry at an even index and its exit at an odd one.
        for (size_t i = 0; i < path.size(); ++i)
            EXPECT_EQ(path[i]->lineStart, i % 2 == 0);
        // The end point is worked out from the lines and the corner alone, and has to agree with
        // the path actually built.
        EXPECT_EQ(Of(builder.GetZigzagEndPoint(lines, c.corner)), c.end);
        EXPECT_EQ(Of(path.back()->point), c.end);
        Free(path);
    }
}

// An odd number of lines ends on the side opposite to the start, an even number on the same side:
// three lines from x = 0 end at x = 10, two lines from x = 10 end at x = 10 again.
TEST(ZigZagPath, ShortChains) {
    CZigZagPath builder;
    std::vector<CLine> three = ScanLines(3);
    ZigzagPath path;
    builder.GntZigzagFRomlines(path, three, 0);
    EXPECT_EQ(Positions(path),
              (std::vector<Xyz>{{0, 0, 0}, {10, 0, 0}, {10, 2, 1}, {0, 2, 1}, {0, 4, 2}, {10, 4, 2}}));
    EXPECT_EQ(Of(builder.GetZigzagEndPoint(three, 0)), (Xyz{10, 4, 2}));

    std::vector<CLine> two = ScanLines(2);
    // The path still holds the six points of the first build; the builder frees them before it
    // fills the path anew.
    builder.GntZigzagFRomlines(path, two, 3);
    EXPECT_EQ(Positions(path), (std::vector<Xyz>{{10, 2, 1}, {0, 2, 1}, {0, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(Of(builder.GetZigzagEndPoint(two, 3)), (Xyz{10, 0, 0}));
    Free(path);
}

TEST(ZigZagPath, NoLinesOrUnknownCorner) {
    CZigZagPath builder;
    std::vector<CLine> none;
    std::vector<CLine> lines = ScanLines(2);
    ZigzagPath path;
    // The path is filled first, so that the call without lines has something to empty.
    builder.GntZigzagFRomlines(path, lines, 0);
    builder.GntZigzagFRomlines(path, none, 0);
    EXPECT_TRUE(path.empty());
    builder.GntZigzagFRomlines(path, lines, 4);
    EXPECT_TRUE(path.empty());
    builder.GntZigzagFRomlines(path, lines, -1);
    EXPECT_TRUE(path.empty());

    const Xyz origin = Of(CPoint3D());
    EXPECT_EQ(Of(builder.GetZigzagEndPoint(none, 0)), origin);
    EXPECT_EQ(Of(builder.GetZigzagEndPoint(lines, 5)), origin);

    // The result 4 is one past the last corner and means that none was found. The length is then
    // left as it was, which the 42 makes visible.
    double len = 42.0;
    EXPECT_EQ(builder.FindShortestLen(CPoint3D(1, 1, 0), none, len), 4);
    EXPECT_EQ(len, 42.0);
}

TEST(ZigZagPath, RebuildingFreesThePointsItHeld) {
    const int64_t before = toolpath_test::LiveAllocations();
    {
        std::vector<CLine> lines = ScanLines(4);
        CZigZagPath builder;
        ZigzagPath path;
        for (int corner = 0; corner < 4; ++corner)
            builder.GntZigzagFRomlines(path, lines, corner);
        // An unknown corner still frees the old points and leaves the path empty, so nothing has
        // to be deleted by hand before the count.
        builder.GntZigzagFRomlines(path, lines, 9);
    }
    EXPECT_EQ(toolpath_test::LiveAllocations(), before);
}

TEST(ZigZagPath, NearestCorner) {
    // Line 0 from (0, 0) to (10, 0), the last line from (0, 8) to (10, 8).
    std::vector<CLine> lines = ScanLines(5);
    CZigZagPath builder;
    struct Case {
        CPoint3D position;
        int corner;
        double len;
    };
    // Distances include z. From (5, 4, 2) each corner is 5 away in x, 4 in y and 2 in z, which
    // gives the square root of 45 four times, and the lowest corner number wins.
    const Case cases[] = {
        {CPoint3D(10, 0, 0), 1, 0.0},
        {CPoint3D(-1, -1, 0), 0, std::sqrt(2.0)},
        {CPoint3D(1, 9, 4), 2, std::sqrt(2.0)},
        {CPoint3D(12, 8, 4), 3, 2.0},
        {CPoint3D(5, 4, 2), 0, std::sqrt(25.0 + 16.0 + 4.0)},  // as far from all four
    };
    for (const Case& c : cases) {
        double len = -1.0;
        EXPECT_EQ(builder.FindShortestLen(c.position, lines, len), c.corner) << c.position.m_dX;
        EXPECT_DOUBLE_EQ(len, c.len);
    }

    // All four first points equally far: the first corner wins.
    std::vector<CLine> square = Lines({{-1, -1, 0, 1, -1, 0}, {-1, 1, 0, 1, 1, 0}});
    double len = -1.0;
    EXPECT_EQ(builder.FindShortestLen(CPoint3D(0, 0, 0), square, len), 0);
    EXPECT_DOUBLE_EQ(len, std::sqrt(2.0));

    len = 42.0;
    // Every comparison with a NaN distance is false, so no corner is ever taken as nearer, and the
    // length stays untouched.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(builder.FindShortestLen(CPoint3D(nan, 0, 0), lines, len), 4);
    EXPECT_EQ(len, 42.0);
}

TEST(ZigZagPath, RegionByRegionRoad) {
    // Two regions side by side; the second one's corner is sought from where the first ended.
    std::vector<CLine> left = ScanLines(3);
    std::vector<CLine> right = Lines({{20, 0, 0, 30, 0, 0}, {20, 2, 0, 30, 2, 0}, {20, 4, 0, 30, 4, 0}});
    CZigZagPath builder;
    CPoint3D position(0, 0, 0);
    for (std::vector<CLine>* region : {&left, &right}) {
        double len = 0.0;
        // The corner must be sought before position moves on. After the first region it is (10, 4,
        // 2): the second region's corner 2 at (20, 4, 0) is the square root of 104 away, corner 0
        // at (20, 0, 0) the square root of 120.
        const int corner = builder.FindShortestLen(position, *region, len);
        ZigzagPath path;
        builder.GntZigzagFRomlines(path, *region, corner);
        builder.push_up_Path(path);
        path.clear();  // the points now belong to m_paths
        position = builder.GetZigzagEndPoint(*region, corner);
    }
    ASSERT_EQ(builder.m_paths.size(), 2u);
    EXPECT_EQ(Of(builder.m_paths[0].front()->point), (Xyz{0, 0, 0}));
    // The first region ends at (10, 4), nearest to the second region's start of its last line.
    EXPECT_EQ(Of(builder.m_paths[1].front()->point), (Xyz{20, 4, 0}));
    EXPECT_EQ(Of(position), (Xyz{30, 0, 0}));
    builder.releaseMem();
    EXPECT_TRUE(builder.m_paths.empty());
}

// The first path ends at (10, 0). A second one starting at (10, 2) is exactly the limit of 2 away
// and is joined, so the limit itself still counts. One starting at (0, 2) is over 10 away, and one
// at (10, 2.1) just too far.
TEST(ZigZagPath, JoinsPathsThatContinueEachOther) {
    struct Case {
        const char* name;
        double secondY;
        std::initializer_list<double> secondXs;
        size_t finePaths;
    };
    const Case cases[] = {
        {"neighbouring line, running back", 2.0, {10, 0}, 1},
        {"neighbouring line, running the same way", 2.0, {0, 10}, 2},
        {"a line further off", 2.1, {10, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZigZagPath builder;
        builder.push_up_Path(PathAt(0.0, {0, 10}));
        builder.push_up_Path(PathAt(c.secondY, c.secondXs));
        builder.FineProcessingPath(2.0);
        ASSERT_EQ(builder.m_finePaths.size(), c.finePaths);
        if (c.finePaths == 1) {
            ASSERT_EQ(builder.m_finePaths[0].size(), 4u);
            // The joined path holds the same point objects as the source paths, not copies.
            EXPECT_EQ(builder.m_finePaths[0][2], builder.m_paths[1][0]);
        }
        builder.releaseMem();
        EXPECT_TRUE(builder.m_finePaths.empty());
    }
}

TEST(ZigZagPath, FineProcessingKeepsWhatItCannotJoin) {
    CZigZagPath builder;
    builder.FineProcessingPath(2.0);  // no paths
    EXPECT_TRUE(builder.m_finePaths.empty());

    builder.push_up_Path(PathAt(0.0, {0, 10}));
    builder.FineProcessingPath(2.0);
    builder.FineProcessingPath(2.0);  // appends again: the list is not emptied first
    EXPECT_EQ(builder.m_finePaths.size(), 2u);

    // This point is only 2 from the end of the first path, yet the count of fine paths below stays
    // at 2.
    builder.push_up_Path(PathAt(2.0, {10}));  // a path of one point
    builder.FineProcessingPath(2.0);
    EXPECT_EQ(builder.m_finePaths.size(), 2u);
    builder.releaseMem();
}

// After joining, a point is reachable from both m_paths and m_finePaths, so releaseMem may delete
// it through one of them only; deleting through both would free it twice.
TEST(ZigZagPath, ReleaseAfterFineProcessingFreesEachPointOnce) {
    const int64_t before = toolpath_test::LiveAllocations();
    {
        std::vector<CLine> lines = ScanLines(4);
        CZigZagPath builder;
        for (int corner = 0; corner < 4; ++corner) {
            ZigzagPath path;
            builder.GntZigzagFRomlines(path, lines, corner);
            // The path goes out of scope without being freed, as its points now belong to the
            // builder.
            builder.push_up_Path(path);
        }
        // A loose point goes to m_tmpPath, which needs its own clear_tmppath call; without it the
        // final count would be too high.
        builder.push_up_Point(new ZigzagPoint);
        builder.FineProcessingPath(2.0);
        EXPECT_FALSE(builder.m_finePaths.empty());
        builder.releaseMem();
        EXPECT_EQ(builder.m_tmpPath.size(), 1u);  // left alone by releaseMem
        builder.clear_tmppath();
        EXPECT_TRUE(builder.m_tmpPath.empty());
    }
    EXPECT_EQ(toolpath_test::LiveAllocations(), before);
}

TEST(ZigZagPath, CopyOfAPointCarriesEveryField) {
    ZigzagPoint p;
    p.point.SetXYZ(1, 2, 3);
    // Different numbers in the two parameters would show a copy that swaps them.
    p.param1 = 4;
    p.param2 = 5;
    p.lineStart = true;
    p.flag = true;
    const ZigzagPoint q = p;
    EXPECT_EQ(Of(q.point), (Xyz{1, 2, 3}));
    EXPECT_EQ(q.param1, 4);
    EXPECT_EQ(q.param2, 5);
    EXPECT_TRUE(q.lineStart);
    EXPECT_TRUE(q.flag);
}

}  // namespace
