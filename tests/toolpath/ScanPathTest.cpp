/*
 * Checks how ScanPath computes and keeps its bounding box, and that it frees the points it holds
 * unless they are detached. Points are made on the heap and handed to a set through AddPoint. The
 * ownership test compares the live allocation count before and after, so it has to free whatever
 * it takes back from a set.
 */
#include <gtest/gtest.h>

#include "tests/toolpath/AllocationCounter.h"
#include "toolpath/ScanPath.h"

namespace {

ScanPoint* Point(float x, float y, float z) {
    ScanPoint* p = new ScanPoint;
    p->x = x;
    p->y = y;
    p->z = z;
    return p;
}

// Compares exactly, so the tests use coordinates such as 2.5 that a float holds without rounding.
void ExpectBox(const CBox3D& box, double minX, double maxX, double minY, double maxY, double minZ,
               double maxZ) {
    EXPECT_EQ(box.m_dMinX, minX);
    EXPECT_EQ(box.m_dMaxX, maxX);
    EXPECT_EQ(box.m_dMinY, minY);
    EXPECT_EQ(box.m_dMaxY, maxY);
    EXPECT_EQ(box.m_dMinZ, minZ);
    EXPECT_EQ(box.m_dMaxZ, maxZ);
}

TEST(ScanPath, NewSetHasAZeroBox) {
    ScanPath set;
    EXPECT_FALSE(set.m_bFlag);
    ExpectBox(set.GetExtents(), 0, 0, 0, 0, 0, 0);
}

TEST(ScanPath, ExtentsOfThePoints) {
    ScanPath set;
    set.AddPoint(Point(2.5f, -1, 7));
    ExpectBox(set.GetExtents(), 2.5, 2.5, -1, -1, 7, 7);

    ScanPath two;
    two.AddPoint(Point(1, 5, 0));
    two.AddPoint(Point(3, -2, 4));
    const CBox3D box = two.GetExtents();
    ExpectBox(box, 1, 3, -2, 5, 0, 4);
    ExpectBox(two.m_box, 1, 3, -2, 5, 0, 4);
    EXPECT_EQ(box.m_nState, 0);
}

TEST(ScanPath, EmptiedSetKeepsItsLastBox) {
    ScanPath set;
    set.AddPoint(Point(1, 5, 0));
    set.AddPoint(Point(3, -2, 4));
    // This call stores the box while the points still exist; the check after DeletePoints relies
    // on it.
    set.GetExtents();
    set.DeletePoints();
    EXPECT_TRUE(set.m_points.empty());
    ExpectBox(set.GetExtents(), 1, 3, -2, 5, 0, 4);
}

TEST(ScanPath, OwnsItsPointsUntilDetached) {
    // Taken before the first point is made, so kept must be deleted before the final comparison.
    // The sets live in inner blocks because their destructors must have run by then too.
    const int64_t before = toolpath_test::LiveAllocations();
    ScanPoint* kept = Point(1, 1, 1);
    {
        ScanPath set;
        set.AddPoint(Point(0, 0, 0));
        set.AddPoint(Point(2, 2, 2));
        set.DeletePoints();
        set.AddPoint(Point(3, 3, 3));
        set.AddPoint(Point(4, 4, 4));  // freed by the destructor
    }
    {
        ScanPath set;
        set.AddPoint(kept);
        // Detaching empties the list without freeing the points, so kept outlives the set and can
        // still be read below.
        set.DetachPoints();
        EXPECT_TRUE(set.m_points.empty());
    }
    EXPECT_EQ(kept->x, 1.0f);
    delete kept;
    EXPECT_EQ(toolpath_test::LiveAllocations(), before);
}

}  // namespace
