// The records of the intersection code and the sweep-line self-intersection search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "geometry/polyline/PolylineRecords.h"
#include "tests/geometry/PolylineTestHelpers.h"

using polyline_test::Make;
using polyline_test::Points;
using polyline_test::XY;

namespace {

// Owns the records that a search adds to the list. Deleting a record also deletes its children, so
// the list may hold only records without a parent in the same list.
struct Records {
    CPolyline::CIstPtArray list;
    ~Records() {
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            delete list[i];
        }
    }
};

// Every crossing of two non-neighbouring segments, found pair by pair: the independent answer
// the sweep is checked against. Positions as (first, second), rounded to 1e-6.
std::set<std::pair<double, double>> CrossingsByBruteForce(const std::vector<XY>& pts) {
    std::set<std::pair<double, double>> out;
    const int segments = static_cast<int>(pts.size()) - 1;
    auto round6 = [](double v) { return std::round(v * 1e6) / 1e6; };
    for (int a = 0; a < segments; ++a) {
        // Starting at a + 2 skips the next segment, which shares a vertex with a. In a closed list
        // the first and last segments are neighbours too, hence the test below: with 4 segments,
        // pair (0, 3) is dropped and (0, 2) and (1, 3) remain.
        for (int b = a + 2; b < segments; ++b) {
            if (b - a == segments - 1) {
                continue;
            }
            const XY p = pts[a], q = pts[a + 1], r = pts[b], s = pts[b + 1];
            const double d =
                (q.first - p.first) * (s.second - r.second) - (q.second - p.second) * (s.first - r.first);
            // The cross product of the two directions is 0 for parallel segments. They have no
            // single crossing point, and the divisions below would fail.
            if (d == 0) {
                continue;
            }
            const double t =
                ((r.first - p.first) * (s.second - r.second) - (r.second - p.second) * (s.first - r.first)) /
                d;
            const double u =
                ((r.first - p.first) * (q.second - p.second) - (r.second - p.second) * (q.first - p.first)) /
                d;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
                // A position is the segment index plus the fraction travelled along it: 1.5 is
                // half way along segment 1. Since b is greater than a, the smaller position comes
                // first.
                out.emplace(round6(a + t), round6(b + u));
            }
        }
    }
    return out;
}

std::set<std::pair<double, double>> Positions(const CPolyline::CIstPtArray& list) {
    // The set merges records with the same rounded positions, so a crossing reported twice still
    // compares equal. Rounding absorbs the small differences between the two ways of computing a
    // position.
    std::set<std::pair<double, double>> out;
    auto round6 = [](double v) { return std::round(v * 1e6) / 1e6; };
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        out.emplace(round6(list[i]->m_dFirst), round6(list[i]->m_dSecond));
    }
    return out;
}

TEST(PolylineRecordsTest, EventOrderIsHigherFirstThenLeftFirst) {
    const CPolyline::CEvt a(CPoint3D(1, 5, 0), 0);
    const CPolyline::CEvt b(CPoint3D(2, 5, 0), 1);
    const CPolyline::CEvt c(CPoint3D(0, 4, 0), 2);
    const CPolyline::CEvt same(CPoint3D(1, 5, 0), 3);
    EXPECT_TRUE(a.Precedes(b));
    EXPECT_TRUE(b.Follows(a));
    EXPECT_TRUE(b.Precedes(c));
    EXPECT_TRUE(c.Follows(a));
    // Events at the same point neither precede nor follow each other, whatever their vertex index.
    EXPECT_FALSE(a.Precedes(same));
    EXPECT_FALSE(a.Follows(same));

    CPoint3D vertex(3, 4, 5);
    vertex.m_nRef1 = 7;
    vertex.m_dParam = 2;
    const CPolyline::CEvt fromVertex(vertex, 9);
    // Building an event from a vertex takes its coordinates, z included, but not its working
    // values: the 7 and the 2 are replaced by -1 and 0.
    EXPECT_EQ(fromVertex.m_nRef1, -1);
    EXPECT_DOUBLE_EQ(fromVertex.m_dParam, 0.0);
    EXPECT_DOUBLE_EQ(fromVertex.m_dZ, 5.0);
    EXPECT_EQ(fromVertex.m_nVertex, 9);
}

TEST(PolylineRecordsTest, IntersectionRecordRelations) {
    const CPolyline::CIstPt a(CPoint3D(0, 0, 0), 1.5, 4.2);
    const CPolyline::CIstPt b(CPoint3D(1, 0, 0), 3.0, 6.1);
    const CPolyline::CIstPt inner(CPoint3D(2, 0, 0), 2.0, 3.0);
    const CPolyline::CIstPt sharesEnd(CPoint3D(3, 0, 0), 4.2, 6.0);
    // Intervals interleave when one starts inside the other and ends outside it: 1.5 < 3.0 < 4.2 <
    // 6.1. Sharing just the end 4.2 does not count.
    EXPECT_TRUE(a.Interleaves(b));
    EXPECT_TRUE(b.Interleaves(a));
    EXPECT_FALSE(a.Interleaves(inner));
    EXPECT_FALSE(a.Interleaves(sharesEnd));
    EXPECT_TRUE(inner.IsNestedIn(a));
    EXPECT_TRUE(a.Contains(inner));

    // Equal intervals at different points: nested in and containing each other.
    const CPolyline::CIstPt twin(CPoint3D(5, 5, 0), 1.5, 4.2);
    EXPECT_TRUE(twin.IsNestedIn(a));
    EXPECT_TRUE(twin.Contains(a));
    const CPolyline::CIstPt samePoint(CPoint3D(0, 0, 0), 2.0, 3.0);
    // The interval 2.0 to 3.0 lies inside 1.5 to 4.2, yet records at the same point are not
    // nested. HasSamePoint covers that case.
    EXPECT_FALSE(samePoint.IsNestedIn(a));
    EXPECT_TRUE(samePoint.HasSamePoint(a));
}

// Counts its destructions, to see that a tree is deleted once and completely.
int g_deleted = 0;
// Children are held as base class pointers, so the count is right only if the base destructor is
// virtual.
class CountedRecord : public CPolyline::CIstPt {
public:
    ~CountedRecord() override { ++g_deleted; }
};

TEST(PolylineRecordsTest, DeletingTheRootDeletesTheTreeOnce) {
    g_deleted = 0;
    auto* root = new CountedRecord();
    for (int i = 0; i < 2; ++i) {
        auto* child = new CountedRecord();
        child->m_pParent = root;
        root->m_children.Add(child);
        for (int k = 0; k < 3; ++k) {
            auto* grandchild = new CountedRecord();
            grandchild->m_pParent = child;
            child->m_children.Add(grandchild);
        }
    }
    delete root;
    // One root, 2 children and 2 * 3 grandchildren make 9. A lower count would mean a leak, a
    // higher one a double deletion.
    EXPECT_EQ(g_deleted, 9);

    // A copy takes the point and the positions, never the children.
    CPolyline::CIstPt parent(CPoint3D(1, 2, 3), 0.5, 2.5);
    parent.m_children.Add(new CPolyline::CIstPt());
    const CPolyline::CIstPt copy(parent);
    // The child belongs to the parent on the stack. If the copy held it as well, both destructors
    // would delete it at the end of the test.
    EXPECT_EQ(copy.m_children.GetSize(), 0);
    EXPECT_EQ(copy.m_pParent, nullptr);
    EXPECT_DOUBLE_EQ(copy.m_dSecond, 2.5);
}

TEST(PolylineRecordsTest, ActiveSegmentOrderAtTheSweepHeight) {
    const CPolyline::CStatus left(CPoint3D(0, 10, 0), CPoint3D(-5, 0, 0), 1);
    const CPolyline::CStatus right(CPoint3D(0, 10, 0), CPoint3D(5, 0, 0), 2);
    // Both pass x = 0 at height 10: the lower points decide.
    EXPECT_TRUE(left.IsLeftOfAt(right, 10));
    EXPECT_TRUE(right.IsRightOfAt(left, 10));
    EXPECT_FALSE(left.IsRightOfAt(right, 10));
    const CPolyline::CStatus far(CPoint3D(10, 5, 0), CPoint3D(10, 0, 0), 3);
    EXPECT_TRUE(far.IsRightOfAt(right, 5));  // right is at x = 2.5 there
    // Half way down from (0, 10) to (5, 0) the segment is at x = 2.5, left of the vertical one at
    // x = 10.
    EXPECT_DOUBLE_EQ(right.XAtHeight(5), 2.5);
}

TEST(PolylineRecordsTest, BisectorOffsetPointIsTheMiterPoint) {
    // Counter-clockwise corner at (10, 0): the offset lies inside, 1 from both edges.
    CPolyline::CBisector b(CPoint3D(10, 0, 0));
    // The offset lines are y = 1 for the incoming edge and x = 9 for the outgoing one; they meet
    // at (9, 1).
    b.UpdateOffsetPoint(CPoint3D(0, 0, 0), CPoint3D(10, 10, 0), 1.0);
    EXPECT_NEAR(b.m_ptOffset.m_dX, 9, 1e-12);
    EXPECT_NEAR(b.m_ptOffset.m_dY, 1, 1e-12);
    // A straight vertex: along the left normal of the outgoing edge.
    CPolyline::CBisector s(CPoint3D(5, 0, 0));
    // Both edges have the same offset line here, so there is no single intersection to take. The
    // point is the vertex moved by 2 along the normal (0, 1), giving (5, 2).
    s.UpdateOffsetPoint(CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), 2.0);
    EXPECT_NEAR(s.m_ptOffset.m_dX, 5, 1e-12);
    EXPECT_NEAR(s.m_ptOffset.m_dY, 2, 1e-12);

    // Bisector segments that only touch at an end cross.
    CPolyline::CBisector a(CPoint3D(0, 0, 0));
    a.m_ptOffset = CPoint3D(2, 2, 0);
    CPolyline::CBisector c(CPoint3D(4, 0, 0));
    c.m_ptOffset = CPoint3D(2, 2, 0);
    // The segments (0, 0) to (2, 2) and (4, 0) to (2, 2) share just their end. With the second one
    // ending at (3, 2), the lines would meet at x = 8/3, beyond both ends.
    EXPECT_TRUE(a.CrossesBisector(c));
    c.m_ptOffset = CPoint3D(3, 2, 0);
    EXPECT_FALSE(a.CrossesBisector(c));
}

TEST(SelfIntersectionTest, SimplePolygonHasNoneAndStartsAtItsTopLeftVertex) {
    for (bool reversed : {false, true}) {
        auto p = Make(polyline_test::Star(6, 20, 8), true);
        // Shifts the starting vertex before the search, which is expected to put a vertex at the
        // top height of 20 in front and leave the list closed.
        CPolyline::RotateClosedList(p->m_pts, 3);
        if (reversed) {
            p->Reverse();
        }
        Records r;
        EXPECT_EQ(CPolyline::FindSelfIntersections(p->m_pts, r.list), 0);
        EXPECT_EQ(r.list.GetSize(), 0);
        EXPECT_NEAR(p->m_pts[0]->m_dY, 20, 1e-9);
        EXPECT_TRUE(p->IsClosed());
    }
}

TEST(SelfIntersectionTest, TopVertexTieGoesToTheLeftmost) {
    auto p = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    Records r;
    CPolyline::FindSelfIntersections(p->m_pts, r.list);
    // Both (10, 10) and (0, 10) are at the top; the smaller x decides.
    EXPECT_EQ(Points(*p).front(), XY(0, 10));
}

TEST(SelfIntersectionTest, FigureEightCrossesAtItsCentre) {
    for (bool reversed : {false, true}) {
        auto p = Make({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
        if (reversed) {
            p->Reverse();
        }
        Records r;
        // The search reorders the vertex list in place, and the positions refer to the new order.
        // Points must therefore be read after this call. The count is checked as at least 1, and
        // the comparisons below work on sets.
        ASSERT_GE(CPolyline::FindSelfIntersections(p->m_pts, r.list), 1);
        // The expected positions hold only for a list starting at (0, 10), so the test stops if it
        // starts elsewhere.
        ASSERT_EQ(Points(*p).front(), XY(0, 10));
        for (INT_PTR i = 0; i < r.list.GetSize(); ++i) {
            EXPECT_NEAR(r.list[i]->m_pt.m_dX, 5, 1e-12);
            EXPECT_NEAR(r.list[i]->m_pt.m_dY, 5, 1e-12);
        }
        EXPECT_EQ(Positions(r.list), CrossingsByBruteForce(Points(*p)));
        // Rotated to D A B C D the crossing lies half way along segments 1 and 3; reversed,
        // D C B A D, along segments 0 and 2.
        const std::pair<double, double> expected = reversed ? std::pair(0.5, 2.5) : std::pair(1.5, 3.5);
        EXPECT_EQ(Positions(r.list), (std::set<std::pair<double, double>>{expected}));
    }
}

TEST(SelfIntersectionTest, StarCrossingsMatchThePairByPairSearch) {
    struct Case {
        const char* name;
        std::vector<XY> pts;
    };
    std::vector<Case> cases;
    // The pentagram and a seven-pointed star drawn in one stroke.
    for (int n : {5, 7}) {
        // A step of 2 for 5 corners or 3 for 7 has no common factor with the number of corners, so
        // one stroke visits them all: 0, 2, 4, 1, 3 for the pentagram.
        const int step = n / 2;
        std::vector<XY> stroke;
        const auto corners = polyline_test::RegularPolygon(n, 50, 0, 0, 0.3);
        for (int i = 0; i < n; ++i) {
            stroke.push_back(corners[static_cast<std::size_t>((i * step) % n)]);
        }
        cases.push_back({n == 5 ? "pentagram" : "heptagram", stroke});
    }
    // A zig-zag whose return run crosses every tooth.
    cases.push_back({"comb", {{0, 0}, {10, 20}, {20, 0}, {30, 20}, {40, 0}, {40, 12}, {0, 12}}});
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            auto p = Make(c.pts, true);
            if (reversed) {
                p->Reverse();
            }
            Records r;
            CPolyline::FindSelfIntersections(p->m_pts, r.list);
            const auto expected = CrossingsByBruteForce(Points(*p));
            // Two empty sets would also compare equal, so the reference has to contain crossings
            // for the next check to mean anything.
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(Positions(r.list), expected) << c.name << (reversed ? " reversed" : "");
            for (INT_PTR i = 0; i < r.list.GetSize(); ++i) {
                EXPECT_LT(r.list[i]->m_dFirst, r.list[i]->m_dSecond);
            }
        }
    }
}

TEST(SelfIntersectionTest, NeighbouringSegmentsNeverCross) {
    // The closing segment folds back over the first one.
    auto p = Make({{0, 10}, {10, 10}, {10, 0}, {0, 0}, {5, 10}});
    // Repeats the first vertex by hand to close the list, giving 6 vertices and 5 segments.
    p->AddVertexXYZ(0, 10, 0);
    Records r;
    CPolyline::FindSelfIntersections(p->m_pts, r.list);
    for (INT_PTR i = 0; i < r.list.GetSize(); ++i) {
        // Truncating a position gives its segment index. Neighbours differ by 1, or by the number
        // of vertices minus 2 for the first and last segments, here 6 - 2 = 4.
        const int a = static_cast<int>(r.list[i]->m_dFirst);
        const int b = static_cast<int>(r.list[i]->m_dSecond);
        EXPECT_NE(std::abs(a - b), 1);
        EXPECT_NE(std::abs(a - b), p->GetCount() - 2);
    }
}

TEST(SelfIntersectionTest, HorizontalSegmentIsCrossedWithTheActiveSegments) {
    // The edge (12, 5) -> (-2, 5) is horizontal and crosses both sides of the tall outline.
    auto p = Make({{0, 10}, {0, 0}, {10, 0}, {10, 8}, {12, 5}, {-2, 5}, {5, 10}}, true);
    // Both ends of the edge are at the same height, so the sweep reaches it as a whole rather than
    // from an upper to a lower point. As segment 4 it meets the left side at positions (0.5,
    // 4.857143) and the right side at (2.625, 4.142857).
    Records r;
    CPolyline::FindSelfIntersections(p->m_pts, r.list);
    EXPECT_EQ(Positions(r.list), CrossingsByBruteForce(Points(*p)));
}

TEST(SelfIntersectionTest, PairSearchAndSegmentTest) {
    auto p = Make({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
    Records r;
    EXPECT_EQ(CPolyline::FindSelfIntersectionsByPairs(p->m_pts, r.list), 1);
    // The positions refer to the order given, starting at (0, 0): segments 0 and 2 cross half way.
    // The sweep would have put (0, 10) first and reported 1.5 and 3.5.
    EXPECT_NEAR(r.list[0]->m_dFirst, 0.5, 1e-12);
    EXPECT_NEAR(r.list[0]->m_dSecond, 2.5, 1e-12);
    EXPECT_TRUE(CPolyline::SegmentCrossesOthers(p->m_pts, 0));
    // Segment 1 is the side from (10, 10) to (10, 0), which meets others at its shared ends only;
    // those do not count as crossings.
    EXPECT_FALSE(CPolyline::SegmentCrossesOthers(p->m_pts, 1));
}

}  // namespace

namespace {

TEST(SelfIntersectionTest, RandomPolygonsMatchThePairByPairSearch) {
    // Random closed polygons in general position, in both orientations.
    std::uint32_t state = 12345;
    auto next = [&state]() {
        // A linear congruential generator with a fixed start, so each run checks the same
        // polygons. The unsigned arithmetic wraps modulo 2^32 by definition. The low 8 bits, which
        // repeat after short periods in such a generator, are shifted out, and the remaining 24
        // bits are scaled to the range from 0 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / static_cast<double>(1u << 24);
    };
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        // Cycles through 4 to 30 vertices, so 300 rounds cover each size at least 11 times.
        const int n = 4 + round % 27;
        std::vector<XY> pts;
        for (int i = 0; i < n; ++i) {
            pts.emplace_back(100 * next(), 100 * next());
        }
        auto p = Make(pts, true);
        Records r;
        CPolyline::FindSelfIntersections(p->m_pts, r.list);
        if (Positions(r.list) != CrossingsByBruteForce(Points(*p))) {
            ++failures;
            // Reports the round and carries on with the next one. The number found counts the
            // records in the list, while the expected number counts distinct positions, so the two
            // may differ by repeated records.
            ADD_FAILURE() << "round " << round << ": " << r.list.GetSize() << " found, "
                          << CrossingsByBruteForce(Points(*p)).size() << " expected";
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
