// The centre-line clean-up: the end-point record, junction repair, chaining, and the indexed
// searches against the plain scans they replace.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <random>

#include "geometry/entities/Line.h"
#include "tests/vision/SkeletonTestSupport.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/TraceEndPoint.h"

using namespace skeleton_test;

namespace {

// Tests the clean-up of traced centre lines step by step: merging nearby piece ends into clusters,
// repairing junctions, chaining pieces end to end, and the whole run through
// OptimizeSkeletonCurves. Fixed geometries pin the vertices and junction marks that must come out.
// Random tests give the same input to the indexed code and to a plain reference, LiteralMerge or
// LiteralChain, and demand identical results, order included. The steps change and delete the
// polylines they are given, so the tests take the pointers they need before the call and build new
// input for each step.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- end-point record

TEST(TraceEndPointTest, ARecordStartsWithOneEndAndAppendsInOrder) {
    // The record is flat: the z of 7 passed in is expected back as 0.
    TraceEndPoint a(CPoint3D(1, 2, 7), 3, true);
    ASSERT_EQ(a.m_vecPoints.size(), 1u);
    EXPECT_DOUBLE_EQ(a.m_vecPoints[0].m_dZ, 0.0);
    TraceEndPoint b(CPoint3D(4, 5, 0), 6, false);
    b.Append(TraceEndPoint(CPoint3D(7, 8, 0), 9, true));
    // b already holds two ends here, so a has to take over the whole record in b's order: 3, then
    // 6 and 9.
    a.Append(b);
    ASSERT_EQ(a.m_vecPoints.size(), 3u);
    EXPECT_EQ(a.m_vecIndices, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(a.m_vecAtStart, (std::vector<bool>{true, false, true}));
    EXPECT_DOUBLE_EQ(a.m_vecPoints[2].m_dX, 7);
    TraceEndPoint empty(CPoint3D(0, 0, 0), 0, true);
    // The three lists run in parallel, one entry per end, so they are cleared together. Appending
    // such an empty record must leave the target as it was.
    empty.m_vecPoints.clear();
    empty.m_vecIndices.clear();
    empty.m_vecAtStart.clear();
    a.Append(empty);
    EXPECT_EQ(a.m_vecPoints.size(), 3u);
    EXPECT_EQ(a.m_vecIndices.size(), 3u);
}

// The merge as a plain quadratic scan, to compare the indexed one with.
void LiteralMerge(std::vector<TraceEndPoint>& clusters, double distance) {
    // Only cluster i grows. With one end per record on entry, every later record still holds a
    // single end, so comparing its front() covers all of it.
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        bool merged = true;
        // An appended end can bring a record within reach that this pass has already gone by, so
        // passes repeat until one merges nothing. With ends at 0, 6 and 3 on a line and a distance
        // of 4, the first pass skips 6 and takes 3; the second takes 6 through 3.
        while (merged) {
            merged = false;
            std::size_t j = i + 1;
            while (j < clusters.size()) {
                const CPoint3D& p = clusters[j].m_vecPoints.front();
                bool near = false;
                for (const CPoint3D& q : clusters[i].m_vecPoints) {
                    // The comparison is strict, so ends exactly the distance apart stay separate.
                    // A NaN distance compares false, so an end with a NaN coordinate joins
                    // nothing.
                    if (p.DistanceTo(q) < distance) {
                        near = true;
                        break;
                    }
                }
                if (near) {
                    clusters[i].Append(clusters[j]);
                    // The erase moves the next record into position j, so j must not advance here
                    // or that record would be skipped in this pass.
                    clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
}

TEST(TraceEndPointTest, IndexedMergeGivesThePlainScansClusters) {
    std::mt19937 random(11);
    // The rounds range from crowded to sparse: 2 to 201 ends in a square whose half side is 5 to
    // 64.
    for (int round = 0; round < 300; ++round) {
        const int count = 2 + static_cast<int>(random() % 200);
        const double side = 5.0 + static_cast<double>(random() % 60);
        std::uniform_real_distribution<double> coordinate(-side, side);
        std::vector<TraceEndPoint> indexed;
        for (int k = 0; k < count; ++k) {
            // Whole and quarter coordinates put many pairs exactly 4.0 apart.
            double x = coordinate(random);
            double y = coordinate(random);
            if (round % 3 == 0) {
                x = std::round(x * 4) / 4;
                y = std::round(y * 4) / 4;
            }
            // Records come in pairs like the two ends of one polyline: k = 6 gives index 3 at its
            // start, k = 7 index 3 at its end. Index and side together identify an end, so
            // comparing both lists below checks the members of a cluster and their order.
            indexed.emplace_back(CPoint3D(x, y, 0), k / 2, k % 2 == 0);
        }
        // Every tenth round gives the first end a NaN x, which has no place in a spatial index.
        // The indexed merge must still leave that end alone, as the scan does.
        if (round % 10 == 0) {
            indexed[0].m_vecPoints[0].m_dX = kNaN;
        }
        std::vector<TraceEndPoint> literal = indexed;
        MergeTraceEndPoints(indexed, 4.0);
        LiteralMerge(literal, 4.0);
        ASSERT_EQ(indexed.size(), literal.size()) << "round " << round;
        for (std::size_t c = 0; c < indexed.size(); ++c) {
            ASSERT_EQ(indexed[c].m_vecIndices, literal[c].m_vecIndices) << "round " << round;
            ASSERT_EQ(indexed[c].m_vecAtStart, literal[c].m_vecAtStart) << "round " << round;
        }
    }
}

// ---------------------------------------------------------------- junction repair

// Pieces that start at the first junction (end vertex, then inner vertex) and all end at one
// common far junction, so that no far end is free.
PolylineList Network(const std::vector<std::pair<XY, XY>>& starts) {
    // There is one inner point per piece, so starts may hold at most four entries.
    const std::vector<XY> far = {{-200, 300}, {0, 400}, {200, 300}, {100, 450}};
    PolylineList pieces;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        pieces.list.push_back(NewPolyline({starts[k].first, starts[k].second, far[k], {0, 500}}));
    }
    return pieces;
}

XY First(const CPolyline* p) {
    return Points(*p).front();
}

void ExpectNear(const XY& actual, const XY& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.first, expected.first, tolerance);
    EXPECT_NEAR(actual.second, expected.second, tolerance);
}

TEST(RepairJunctionsTest, LoosePiecesAndLoopsAreDeleted) {
    CImageTrace tracer;
    {
        PolylineList none;
        tracer.RepairJunctions(none.list);
        EXPECT_TRUE(none.list.empty());
    }
    {
        PolylineList marked({{{0, 0}, {50, 0}}, {{0, 10}, {50, 10}}});
        for (CPolyline* p : marked.list) {
            p->m_bRemove = true;
        }
        tracer.RepairJunctions(marked.list);
        EXPECT_TRUE(marked.list.empty());
    }
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> pieces;
    };
    // The loop's ends (0, 0) and (1, 1) are about 1.41 apart, under the joining distance of 4, so
    // the piece meets itself. The short piece does the same with its length of 3. The open piece
    // goes because neither of its ends meets another piece.
    const std::vector<Case> cases = {
        {"a single open piece", {{{0, 0}, {50, 0}, {50, 50}}}},
        {"a loop", {{{0, 0}, {50, 0}, {50, 50}, {1, 1}}}},
        {"a short piece", {{{0, 0}, {3, 0}}}},
        {"one vertex", {{{7, 7}}}},
        {"no vertex", {{}}},
        {"a piece whose ends meet through another piece's ends",
         {{{0, 0}, {50, 0}, {50, 50}, {3.5, 0}}, {{1.5, 0}, {1.8, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolylineList list(c.pieces);
        tracer.RepairJunctions(list.list);
        EXPECT_TRUE(list.list.empty());
    }
}

TEST(RepairJunctionsTest, TwoEndsCloserThanFourAreJoinedAtFourApartDeleted) {
    CImageTrace tracer;
    // A triangle of three pieces: two exact joints and one gap.
    for (const double gap : {3.0, 4.0}) {
        SCOPED_TRACE(gap);
        PolylineList list({{{0, 0}, {100, 0}}, {{100 + gap, 0}, {50, 80}}, {{50, 80}, {0, 0}}});
        // Taken before the call because the list shrinks. In the 4.0 round a and b are deleted, so
        // their pointers must not be followed afterwards.
        CPolyline* a = list.list[0];
        CPolyline* b = list.list[1];
        CPolyline* c = list.list[2];
        tracer.RepairJunctions(list.list);
        if (gap < 4.0) {
            ASSERT_EQ(list.list.size(), 3u);
            // The first end of the cluster (b's start, gathered before a's end) moves onto a's end.
            ExpectNear(First(b), {100, 0});
            EXPECT_EQ(Points(*a), (std::vector<XY>{{0, 0}, {100, 0}}));
            EXPECT_EQ(Points(*c), (std::vector<XY>{{50, 80}, {0, 0}}));
        } else {
            // At a gap of 4.0 the test 4 < 4 fails, which leaves a and b with one free end each. c
            // stays although both its neighbours go: its ends had partners when the clusters were
            // formed, and the deletion does not carry on to it.
            ASSERT_EQ(list.list.size(), 1u);
            EXPECT_EQ(list.list[0], c);
        }
    }
}

TEST(RepairJunctionsTest, NearlyStraightTJunction) {
    CImageTrace tracer;
    // Cluster order: the last polyline's ends are gathered first, so c, b, a.
    PolylineList list = Network({{{-2, 0}, {-50, 0}}, {{0, 3}, {0, 60}}, {{2, 0}, {50, 0}}});
    CPolyline* a = list.list[0];
    CPolyline* b = list.list[1];
    CPolyline* c = list.list[2];
    tracer.RepairJunctions(list.list);
    ASSERT_EQ(list.list.size(), 3u);
    ExpectNear(First(c), {-2, 0});  // the first main end moves onto the second
    ExpectNear(First(a), {-2, 0});
    ExpectNear(First(b), {0, 0});  // the branch end lands on the main line
    // The mark sets the branch end apart from the joined main ends. With its junction stop on,
    // ChainPolylines does not absorb a piece at a marked end.
    EXPECT_TRUE(b->GetFirstVertex()->m_bFlag);
    EXPECT_FALSE(a->GetFirstVertex()->m_bFlag);
    EXPECT_FALSE(c->GetFirstVertex()->m_bFlag);
}

TEST(RepairJunctionsTest, BentJunctionWithShortEndEdges) {
    CImageTrace tracer;
    const double a20 = 20.0 * std::numbers::pi / 180.0;
    // c leaves the junction 20 degrees off the straight continuation of a. Its end edge is 10 long
    // in both rounds, so the length of a's end edge alone decides the outcome.
    const XY cEnd{2 * std::cos(a20), 2 * std::sin(a20)};
    const XY cInner{12 * std::cos(a20), 12 * std::sin(a20)};
    // 15 is the limit itself: an end edge of 10 counts as short and is given up, one of exactly 15
    // is kept.
    for (const double edge : {10.0, 15.0}) {
        SCOPED_TRACE(edge);
        const XY aInner{-2 - edge, 0};
        PolylineList list = Network({{{-2, 0}, aInner}, {{0, -2}, {0, -40}}, {cEnd, cInner}});
        CPolyline* a = list.list[0];
        CPolyline* b = list.list[1];
        CPolyline* c = list.list[2];
        tracer.RepairJunctions(list.list);
        ASSERT_EQ(list.list.size(), 3u);
        // Main ends c (first) and a (second), branch b.
        XY mainFrom = cInner;
        XY mainTo;
        if (edge < 15.0) {
            // Both main ends move back to a's inner vertex; a's end vertex, now a repeat, goes.
            ExpectNear(First(c), aInner);
            ExpectNear(First(a), aInner);
            EXPECT_EQ(a->GetCount(), 3);
            mainTo = aInner;
        } else {
            ExpectNear(First(c), {-2, 0});
            ExpectNear(First(a), {-2, 0});
            EXPECT_EQ(a->GetCount(), 4);
            mainTo = {-2, 0};
        }
        // The branch end lies where the main line crosses the branch's line x = 0.
        const double t = (0 - mainFrom.first) / (mainTo.first - mainFrom.first);
        ExpectNear(First(b), {0, mainFrom.second + t * (mainTo.second - mainFrom.second)}, 1e-9);
        EXPECT_TRUE(b->GetFirstVertex()->m_bFlag);
    }
}

TEST(RepairJunctionsTest, ParallelBranchEndsAtTheCentroid) {
    CImageTrace tracer;
    // The branch's end edge runs along y = 2, parallel to the main line y = 0, so there is no
    // crossing to move its end to.
    PolylineList list = Network({{{-2, 0}, {-50, 0}}, {{0, 2}, {10, 2}}, {{2, 0}, {50, 0}}});
    CPolyline* b = list.list[1];
    tracer.RepairJunctions(list.list);
    ASSERT_EQ(list.list.size(), 3u);
    // The mean of the three ends as they stood before the main ends were joined: (-2 + 0 + 2) / 3
    // and (0 + 2 + 0) / 3. Taken after the joining, x would come out as -4 / 3.
    ExpectNear(First(b), {0, 2.0 / 3.0});
    EXPECT_TRUE(b->GetFirstVertex()->m_bFlag);
}

TEST(RepairJunctionsTest, FourEndClusterLeavesItsFourthEnd) {
    CImageTrace tracer;
    // Cluster order d, c, b, a (d's start reaches c and a directly, b through c). Of the first
    // three, d and b are the straightest pair (27 degrees off, but d's end edge is long: a plain
    // snap of d onto b) and c is the branch.
    PolylineList list =
        Network({{{-2, 0}, {-50, 0}}, {{0, -2}, {0, -50}}, {{2, 0}, {50, 0}}, {{1, 2}, {20, 40}}});
    CPolyline* a = list.list[0];
    CPolyline* b = list.list[1];
    CPolyline* c = list.list[2];
    CPolyline* d = list.list[3];
    tracer.RepairJunctions(list.list);
    ASSERT_EQ(list.list.size(), 4u);
    ExpectNear(First(a), {-2, 0});  // the fourth end stays where it was
    EXPECT_FALSE(a->GetFirstVertex()->m_bFlag);
    ExpectNear(First(b), {0, -2});
    ExpectNear(First(d), {0, -2});
    // c's end moves onto the main line through d's inner vertex (20, 40) and (0, -2) along y = 0.
    ExpectNear(First(c), {2.0 * 20.0 / 42.0, 0});
    EXPECT_TRUE(c->GetFirstVertex()->m_bFlag);
}

TEST(RepairJunctionsTest, SpurIsDeletedAndItsClusterClosedAsATwoEndJoint) {
    CImageTrace tracer;
    // The starts of a and c are exactly 4 apart and would not pair on their own. The spur's end
    // (0, -2), about 2.83 from each, holds the cluster together, and a and c stay joined after the
    // spur is deleted for its free end at (0, -30).
    PolylineList list({{{-2, 0}, {-50, 0}, {0, 500}}, {{2, 0}, {50, 0}, {0, 500}}, {{0, -2}, {0, -30}}});
    CPolyline* a = list.list[0];
    CPolyline* c = list.list[1];
    tracer.RepairJunctions(list.list);
    ASSERT_EQ(list.list.size(), 2u);
    EXPECT_EQ(list.list[0], a);
    EXPECT_EQ(list.list[1], c);
    ExpectNear(First(c), {-2, 0});  // c's start comes first in the cluster after the spur's
    ExpectNear(First(a), {-2, 0});
    EXPECT_FALSE(a->GetFirstVertex()->m_bFlag);
    EXPECT_FALSE(c->GetFirstVertex()->m_bFlag);
}

// ---------------------------------------------------------------- chaining

struct ChainCase {
    const char* name;
    std::vector<std::vector<XY>> pieces;
    std::vector<std::pair<int, int>> flagged;  // (piece, vertex) carrying the junction mark
    bool junctionStop;
    double tolerance;
    // The polylines left after the call, in list order and each in its final direction.
    std::vector<std::vector<XY>> expected;
};

TEST(ChainPolylinesTest, EdgeCases) {
    // An expected piece that comes out backwards, such as (10, 0), (0, 0), is a chain that found
    // no partner at its last vertex, was reversed, and found none there either. The last piece is
    // taken up when no others remain, so it keeps its direction. Where pieces meet exactly, the
    // joint vertex is expected once, not twice.
    const std::vector<ChainCase> cases = {
        {"one polyline with one vertex stays", {{{1, 1}}}, {}, true, 0.01, {{{1, 1}}}},
        {"end to end", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, {}, true, 0.01, {{{0, 0}, {10, 0}, {20, 0}}}},
        {"second piece reversed",
         {{{0, 0}, {10, 0}}, {{20, 0}, {10, 0}}},
         {},
         true,
         0.01,
         {{{0, 0}, {10, 0}, {20, 0}}}},
        {"the chain is reversed first",
         {{{10, 0}, {20, 0}}, {{0, 0}, {10, 0}}},
         {},
         true,
         0.01,
         {{{20, 0}, {10, 0}, {0, 0}}}},
        {"a closed piece is never absorbed",
         {{{-10, 0}, {0, 0}}, {{0, 0}, {5, 0}, {5, 5}, {0, 0}}},
         {},
         true,
         0.01,
         {{{0, 0}, {-10, 0}}, {{0, 0}, {5, 0}, {5, 5}, {0, 0}}}},
        {"a closed piece absorbs at its last vertex",
         {{{0, 0}, {5, 0}, {5, 5}, {0, 0}}, {{0, 0}, {-10, 0}}},
         {},
         true,
         0.01,
         {{{0, 0}, {5, 0}, {5, 5}, {0, 0}, {-10, 0}}}},
        {"junction stop on: a marked touching end is not absorbed",
         {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}},
         {{1, 0}},
         true,
         0.01,
         {{{10, 0}, {0, 0}}, {{10, 0}, {20, 0}}}},
        {"junction stop off: marks are ignored",
         {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}},
         {{1, 0}},
         false,
         0.01,
         {{{0, 0}, {10, 0}, {20, 0}}}},
        {"a marked piece is absorbed by its other end",
         {{{30, 0}, {20, 0}}, {{10, 0}, {20, 0}}},
         {{1, 0}},
         true,
         0.01,
         {{{30, 0}, {20, 0}, {10, 0}}}},
        {"a chain whose last vertex is marked grows at neither end",
         {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{-10, 0}, {0, 0}}},
         {{0, 1}},
         true,
         0.01,
         {{{10, 0}, {0, 0}}, {{20, 0}, {10, 0}}, {{-10, 0}, {0, 0}}}},
        {"ends exactly the tolerance apart do not touch",
         {{{0, 0}, {10, 0}}, {{10.5, 0}, {20, 0}}},
         {},
         true,
         0.5,
         {{{10, 0}, {0, 0}}, {{10.5, 0}, {20, 0}}}},
        {"ends just inside the tolerance touch",
         {{{0, 0}, {10, 0}}, {{10.4999, 0}, {20, 0}}},
         {},
         true,
         0.5,
         {{{0, 0}, {10, 0}, {10.4999, 0}, {20, 0}}}},
        {"a piece of one vertex is deleted",
         {{{0, 0}, {10, 0}}, {{3, 3}}},
         {},
         true,
         0.01,
         {{{0, 0}, {10, 0}}}},
    };
    CImageTrace tracer;
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        PolylineList list(c.pieces);
        for (const auto& [piece, vertex] : c.flagged) {
            list.list[static_cast<std::size_t>(piece)]->m_pts[vertex]->m_bFlag = true;
        }
        list.list[0]->m_bSelected = 1;
        tracer.ChainPolylines(list.list, c.junctionStop, c.tolerance);
        EXPECT_EQ(list.All(), c.expected);
        // A list of a single polyline is handed back untouched, highlight included, so the check
        // applies from two pieces on.
        if (c.pieces.size() > 1) {
            EXPECT_EQ(list.list[0]->m_bSelected, 0);  // the highlight is cleared
        }
    }
}

// The chaining as written: the working list scanned from its start in every pass.
void LiteralChain(std::vector<CPolyline*>& polylines, bool junctionStop, double tolerance) {
    // This early return comes before the vertex count is looked at, so a lone polyline of one
    // vertex survives, while the same piece in a longer list is deleted.
    if (polylines.size() < 2) {
        return;
    }
    std::vector<CPolyline*> working;
    for (CPolyline* p : polylines) {
        p->m_bSelected = 0;
        if (p->GetCount() >= 2) {
            working.push_back(p);
        } else {
            p->m_bRemove = true;
        }
    }
    // Strict, so ends exactly the tolerance apart do not touch. A NaN distance also gives false,
    // so a NaN end attracts nothing.
    auto touch = [tolerance](const CPoint3D* a, const CPoint3D* b) { return a->DistanceTo(*b) < tolerance; };
    if (!working.empty()) {
        CPolyline* chain = working.front();
        // The chain leaves the working list so that it is not tested against itself.
        working.erase(working.begin());
        bool reversed = false;
        while (!working.empty()) {
            const std::size_t size = working.size();
            // Read anew in each pass, because absorbing a piece or reversing the chain changes
            // which vertex is last.
            CPoint3D* last = chain->GetLastVertex();
            if (!(junctionStop && last->m_bFlag)) {
                for (std::size_t k = 0; k < working.size(); ++k) {
                    CPolyline* p = working[k];
                    CPoint3D* s = p->GetFirstVertex();
                    CPoint3D* e = p->GetLastVertex();
                    bool take = false;
                    // A closed piece is skipped before its ends are compared, so it is not
                    // absorbed. It can still become a chain itself once it reaches the front of
                    // the list.
                    if (touch(s, e)) {
                        continue;
                    }
                    // The start is tried before the end. When both could join, this order decides
                    // the direction, and the indexed search has to make the same choice.
                    if (touch(last, s) && !(junctionStop && s->m_bFlag)) {
                        take = true;
                    } else if (touch(last, e) && !(junctionStop && e->m_bFlag)) {
                        // The touching end must come first before the vertices are appended, or
                        // the chain would jump to the far end and run back.
                        p->Reverse();
                        take = true;
                    }
                    if (take) {
                        p->m_bRemove = true;
                        for (int v = 0; v < p->GetCount(); ++v) {
                            chain->AddVertex(p->GetVertex(v));
                        }
                        working.erase(working.begin() + static_cast<std::ptrdiff_t>(k));
                        // The last vertex has changed, so the scan starts again from the front of
                        // the list. An earlier piece that did not touch before may touch now.
                        break;
                    }
                }
            }
            // An unchanged size means that nothing was absorbed. The first such pass turns the
            // chain round to try its other end, the second closes it and starts the next one. An
            // absorption does not reset reversed, so a chain is turned at most once.
            if (working.size() == size) {
                if (!reversed) {
                    chain->Reverse();
                    reversed = true;
                } else {
                    chain = working.front();
                    working.erase(working.begin());
                    reversed = false;
                }
            }
        }
    }
    // Short edges are removed before the deletions. An absorbed piece starts on the vertex where
    // the chain ended, so (0, 0), (10, 0), (10, 0), (20, 0) shrinks to three vertices.
    for (auto it = polylines.rbegin(); it != polylines.rend(); ++it) {
        (*it)->RemoveShortEdges(1e-16);
        if ((*it)->m_bRemove) {
            delete *it;
            *it = nullptr;
        }
    }
    // Deleted entries are nulled first and dropped here in one go, so the loop above does not
    // change the list it walks.
    std::erase(polylines, nullptr);
}

TEST(ChainPolylinesTest, IndexedSearchGivesThePlainScansChains) {
    std::mt19937 random(5);
    CImageTrace tracer;
    for (int round = 0; round < 300; ++round) {
        const int count = 2 + static_cast<int>(random() % 120);
        // A lattice of only 2 to 9 steps a side makes many ends coincide. Several pieces then
        // compete for the same joint, and a search that picks another than the first match shows
        // up as a different chain.
        const int lattice = 2 + static_cast<int>(random() % 8);
        std::vector<std::vector<XY>> pieces;
        for (int k = 0; k < count; ++k) {
            std::vector<XY> piece;
            // Pieces have 1 to 4 vertices, so some must be deleted for having just one.
            const int n = 1 + static_cast<int>(random() % 4);
            for (int v = 0; v < n; ++v) {
                // Lattice points meet exactly; the small offsets fall inside or outside 0.01.
                const double jitter = (random() % 4 == 0) ? (static_cast<double>(random() % 3) * 0.006) : 0.0;
                piece.emplace_back(static_cast<double>(random() % lattice) + jitter,
                                   static_cast<double>(random() % lattice));
            }
            pieces.push_back(piece);
        }
        PolylineList indexed(pieces);
        PolylineList literal(pieces);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            for (int v = 0; v < indexed.list[k]->GetCount(); ++v) {
                // Drawn once and set on both copies. Two separate draws would give the two
                // chainings different junction marks.
                const bool flag = random() % 7 == 0;
                indexed.list[k]->m_pts[v]->m_bFlag = flag;
                literal.list[k]->m_pts[v]->m_bFlag = flag;
            }
        }
        const bool stop = round % 2 == 0;
        tracer.ChainPolylines(indexed.list, stop, 0.01);
        LiteralChain(literal.list, stop, 0.01);
        ASSERT_EQ(indexed.All(), literal.All()) << "round " << round;
        for (std::size_t k = 0; k < indexed.list.size(); ++k) {
            // The coordinates alone would not show a junction mark that ended up on the wrong
            // vertex.
            ASSERT_EQ(Flags(*indexed.list[k]), Flags(*literal.list[k])) << "round " << round;
        }
    }
}

// ---------------------------------------------------------------- bad input and size

TEST(SkeletonCleanUpTest, EmptyShortAndNotANumberPolylinesInEveryStep) {
    // Every step gets its own set, because the one before may have changed or deleted pieces.
    auto make = [] {
        return std::vector<std::vector<XY>>{
            {},
            {{5, 5}},
            {{kNaN, 0}, {10, 0}, {20, kNaN}},
            {{0, 0}, {kNaN, kNaN}, {30, 0}},
            {{0, 0}, {10, 0}, {20, 0}, {30, 0}},
            {{30, 0}, {30, 10}, {kNaN, 20}, {0, 0}},
            {{kNaN, kNaN}},
        };
    };
    CImageTrace tracer;
    {
        PolylineList list(make());
        // Nothing is asserted about the result; the step just has to get through this input.
        tracer.RepairJunctions(list.list);
    }
    {
        PolylineList list(make());
        tracer.ChainPolylines(list.list, true, 0.01);
        // Pieces with fewer than two vertices must be gone from the list after chaining.
        for (const CPolyline* p : list.list) {
            EXPECT_GE(p->GetCount(), 2);
        }
    }
    {
        PolylineList list(make());
        tracer.FitBezierCurves(list.list, true);
        tracer.FitBezierCurves(list.list, false);
    }
    PolylineList seed(make());
    for (CPolyline*& p : seed.list) {
        tracer.m_vecPolylines.push_back(p);
        // The tracer takes over the polylines. Clearing the pointers here leaves a single owner,
        // so none of them is released twice.
        p = nullptr;
    }
    seed.list.clear();
    tracer.OptimizeSkeletonCurves();
    for (const CKrvBezierCurves* set : tracer.m_vecBeziers) {
        for (const CBezier* segment : set->m_vecBeziers) {
            // NaN in the input must not reach the fitted curves: anchors, handles and plain points
            // all have to be finite.
            for (const CPoint3D* p : {&segment->m_ptAnchor[0], &segment->m_ptAnchor[1],
                                      &segment->m_ptHandle[0], &segment->m_ptHandle[1]}) {
                EXPECT_TRUE(std::isfinite(p->m_dX) && std::isfinite(p->m_dY));
            }
        }
        for (const CPoint3D& p : set->m_vecPoints) {
            EXPECT_TRUE(std::isfinite(p.m_dX) && std::isfinite(p.m_dY));
        }
    }
}

TEST(SkeletonCleanUpTest, TenThousandRandomPiecesFinishInTime) {
    // 10,000 pieces have 20,000 ends, about 200 million pairs for a scan of all against all. The
    // time limit is there to catch a search that falls back to that.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> position(0.0, 1000.0);
    std::uniform_real_distribution<double> step(-8.0, 8.0);
    CImageTrace tracer;
    for (int k = 0; k < 10000; ++k) {
        auto* p = new CPolyline();
        double x = position(random);
        double y = position(random);
        const int n = 2 + static_cast<int>(random() % 4);
        for (int v = 0; v < n; ++v) {
            p->AddVertexXYZ(x, y, 0);
            x += step(random);
            y += step(random);
        }
        tracer.m_vecPolylines.push_back(p);
    }
    // The clock covers the clean-up alone, not the building of the pieces.
    const auto start = std::chrono::steady_clock::now();
    tracer.OptimizeSkeletonCurves();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ skeleton ] 10,000 random pieces cleaned up in %.3f s: %zu Bezier sets, %zu polylines\n",
                seconds, tracer.m_vecBeziers.size(), tracer.m_vecPolylines.size());
    EXPECT_LT(seconds, 2.0);
}

}  // namespace
