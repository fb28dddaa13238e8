// Overcut avoidance: the pieces a closed tool path is split into at its cut-in corners, in both
// orders, on hand-made paths and on many random polygons; and the short-segment speed rule.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/geometry/MachinePointsTestSupport.h"
#include "tests/geometry/RandomPolygons.h"

namespace {

using machine_points_test::LoadBlocks;
using machine_points_test::MachinePointsTest;
using machine_points_test::Points;
using random_polygons::RandomPolygon;
using random_polygons::SignedArea;

// Stop points are computed, so piece coordinates are compared within this tolerance instead of
// exactly.
constexpr double kTol = 1e-9;
constexpr double kDeg = std::numbers::pi / 180.0;

// Counter-clockwise, with its one inward corner at index 3, (50, 50). As in the other closed paths
// here, the first point is repeated at the end, so index 6 is the same place as index 0.
const Points kL{{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}, {0, 0}};
const Points kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// Takes one point per block, its end point. The first block's end point is where the piece starts,
// so a piece of two points has two blocks.
Points PiecePoints(const CCompoundCurve* piece) {
    Points points;
    for (const PointSegment* block : piece->m_vecBlocks) {
        points.emplace_back(block->GetEndPoint()->m_dX, block->GetEndPoint()->m_dY);
    }
    return points;
}

// Keeps the order in which the split left the pieces; that order is what tells immediate from
// deferred.
std::vector<Points> Pieces(const CCompoundCurve& curve) {
    std::vector<Points> pieces;
    for (const CCompoundCurve* piece : curve.SubCurves()) {
        pieces.push_back(PiecePoints(piece));
    }
    return pieces;
}

std::string Show(const std::vector<Points>& pieces) {
    std::ostringstream out;
    for (const Points& piece : pieces) {
        out << "[";
        for (const auto& [x, y] : piece) {
            out << "(" << x << "," << y << ")";
        }
        out << "] ";
    }
    return out.str();
}

// A wrong count leaves this function before anything is indexed, but the calling test goes on, so
// later checks there still run.
void ExpectPieces(const CCompoundCurve& curve, const std::vector<Points>& expected, const std::string& what) {
    const std::vector<Points> actual = Pieces(curve);
    ASSERT_EQ(actual.size(), expected.size()) << what << ": " << Show(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << what << " piece " << i << ": " << Show(actual);
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            EXPECT_NEAR(actual[i][j].first, expected[i][j].first, kTol)
                << what << " piece " << i << " point " << j;
            EXPECT_NEAR(actual[i][j].second, expected[i][j].second, kTol)
                << what << " piece " << i << " point " << j;
        }
    }
}

// Blocks without the corner pass, for paths whose runs a test sets by hand.
void LoadRaw(CCompoundCurve& curve, const Points& path) {
    machine_points_test::LoadPath(curve, path, true);
}

// first and last are vertex indices, and neighbouring runs share their border vertex. kind 1 is a
// straight run, whose vertices are corners; kind 2 is a smooth run.
struct Run {
    int first, last, kind;
};

// The run tables and the corner marks the corner pass would set for them.
void SetRuns(CCompoundCurve& curve, const std::vector<Run>& runs) {
    // The three arrays are parallel: index r in each describes run r, so they are cleared and
    // filled together.
    curve.RunLists().m_aiWork1.RemoveAll();
    curve.RunLists().m_aiWork2.RemoveAll();
    curve.RunLists().m_aiWork3.RemoveAll();
    // Old marks must go first, since the loop below only sets marks and never takes one away.
    for (PointSegment* block : curve.m_vecBlocks) {
        block->GetEndPoint()->m_nUser = 0;
    }
    for (const Run& run : runs) {
        curve.RunLists().m_aiWork1.Add(run.first);
        curve.RunLists().m_aiWork2.Add(run.last);
        curve.RunLists().m_aiWork3.Add(run.kind);
        // In a straight run the vertices between its ends are corners too, while a smooth run is
        // marked only at its end. Of the runs {1, 5, 2} and {5, 9, 1} the first marks vertex 5 and
        // the second marks 6, 7, 8 and 9. Vertex 0 is not marked as the start of a run.
        if (run.kind == 1) {
            for (int i = run.first + 1; i < run.last; ++i) {
                curve.m_vecBlocks[i]->GetEndPoint()->m_nUser = 1;
            }
        }
        curve.m_vecBlocks[run.last]->GetEndPoint()->m_nUser = 1;
    }
}

class OvercutTest : public MachinePointsTest {
protected:
    // Sets the distance d and the order of the pieces. SplitForAvoidOverCut takes no arguments and
    // goes by these settings at the time of the call, so Use must come before it.
    void Use(double distance, bool deferred) {
        points.m_dAvoidOvercutDis = distance;
        points.m_bAvoidOverCutType = deferred;
    }
};

// The segment into (50, 50) comes from (100, 50) and is 50 long. With d = 5 the first piece stops
// at (55, 50), the back-cut runs from the corner out to that stop point, against the path's
// direction, and the next piece starts at the corner again. The deferred order holds the same
// three pieces with the back-cut moved to the end.
TEST_F(OvercutTest, LShapeInBothOrders) {
    CCompoundCurve curve;
    LoadBlocks(curve, kL, true);
    Use(5.0, false);
    EXPECT_EQ(curve.SplitForAvoidOverCut(), 1);
    ExpectPieces(curve,
                 {{{0, 0}, {100, 0}, {100, 50}, {55, 50}},
                  {{50, 50}, {55, 50}},
                  {{50, 50}, {50, 100}, {0, 100}, {0, 0}}},
                 "immediate");
    Use(5.0, true);
    curve.SplitForAvoidOverCut();
    ExpectPieces(curve,
                 {{{0, 0}, {100, 0}, {100, 50}, {55, 50}},
                  {{50, 50}, {50, 100}, {0, 100}, {0, 0}},
                  {{50, 50}, {55, 50}}},
                 "deferred");
    // The back-cuts collected during a deferred split have been moved into the list of pieces, so
    // none may be left behind here.
    EXPECT_TRUE(curve.RunLists().m_vecDeferredBackCuts.empty());
    // Longer than half the incoming segment: the stop point is its midpoint.
    Use(30.0, false);
    // min(30, 50 / 2) is 25, which puts the stop point at x = 50 + 25 = 75.
    curve.SplitForAvoidOverCut();
    ExpectPieces(curve,
                 {{{0, 0}, {100, 0}, {100, 50}, {75, 50}},
                  {{50, 50}, {75, 50}},
                  {{50, 50}, {50, 100}, {0, 100}, {0, 0}}},
                 "d = 30");
    // The curve's own path is untouched.
    ASSERT_EQ(curve.m_vecBlocks.size(), kL.size());
    EXPECT_EQ(curve.m_vecBlocks[3]->GetEndPoint()->m_dX, 50.0);
}

// With m_bOuter at 0 the test of the turn is reversed: the five outward corners are cut into and
// the inward one at (50, 50) is passed through. Five corners give ten pieces, five that stop short
// and five back-cuts. No piece follows the last back-cut, because its corner is the closing
// vertex.
TEST_F(OvercutTest, LShapeAsAHoleCutsIntoItsConvexCorners) {
    CCompoundCurve curve;
    LoadBlocks(curve, kL, true);
    curve.m_bOuter = 0;
    // These values are set on the source curve after loading and must turn up on each piece, as
    // the loop below checks.
    curve.m_nLayer = 2;
    curve.m_dSpeed1 = 3.0;
    curve.m_dSpeed2 = 1.0;
    curve.m_dSpeed3 = 0.5;
    curve.m_dSpeed4 = 0.25;
    curve.m_iPathParam2 = 2;
    curve.m_dCutterValue = 150.0;
    curve.m_iPathParam4 = 1;
    Use(5.0, false);
    curve.SplitForAvoidOverCut();
    ExpectPieces(curve,
                 {{{0, 0}, {95, 0}},
                  {{100, 0}, {95, 0}},
                  {{100, 0}, {100, 45}},
                  {{100, 50}, {100, 45}},
                  {{100, 50}, {50, 50}, {50, 95}},
                  {{50, 100}, {50, 95}},
                  {{50, 100}, {5, 100}},
                  {{0, 100}, {5, 100}},
                  {{0, 100}, {0, 5}},
                  {{0, 0}, {0, 5}}},
                 "hole");
    for (const CCompoundCurve* piece : curve.RunLists().m_vecSubCurves) {
        EXPECT_EQ(piece->m_nLayer, 2);
        EXPECT_EQ(piece->m_dSpeed1, 3.0);
        EXPECT_EQ(piece->m_dSpeed2, 1.0);
        EXPECT_EQ(piece->m_dSpeed3, 0.5);
        EXPECT_EQ(piece->m_dSpeed4, 0.25);
        EXPECT_EQ(piece->m_iPathParam2, 2);
        EXPECT_EQ(piece->m_dCutterValue, 150.0);
        EXPECT_EQ(piece->m_iPathParam4, 1);
        // Nothing else is taken over.
        EXPECT_EQ(piece->m_bOuter, 1);
        // A piece is an open curve although the curve it came from is closed.
        EXPECT_EQ(piece->m_bClosed, 0);
        EXPECT_EQ(piece->m_aCuttingPoints.GetSize(), 0);
        for (const PointSegment* block : piece->m_vecBlocks) {
            EXPECT_EQ(block->GetNumber(), 1);
            EXPECT_EQ(block->GetEndPoint()->m_dZ, 0.0);
        }
    }
}

// A path whose straight run ends at a smooth run (1..5) that ends at a cut-in corner at vertex 5
// when the turn is taken toward the next vertex, not when toward the one after it.
const Points kSmoothThenRight{{0, 0},    {100, 0},  {100, 10}, {100, 20}, {100, 30},
                              {100, 40}, {101, 40}, {90, 60},  {0, 60},   {0, 0}};
// The same with the signs the other way round at vertex 5.
const Points kSmoothThenLeft{{0, 0},    {100, 0}, {100, 10}, {100, 20}, {100, 30},
                             {100, 40}, {99, 40}, {120, 60}, {0, 60},   {0, 0}};
// Fits both paths above: one straight segment, the smooth run over vertices 1 to 5, then a
// straight run up to the closing vertex 9.
const std::vector<Run> kSmoothRuns{{0, 1, 1}, {1, 5, 2}, {5, 9, 1}};

// One path with its settings and the pieces expected from it, in order. An empty list of pieces
// means that the split leaves none.
struct TableCase {
    const char* name;
    Points path;
    bool closed;
    std::vector<Run> runs;  // empty: the corner pass sets them
    double distance;
    bool deferred;
    std::vector<Points> pieces;
};

// Straight corners stop at a computed point; smooth runs back up over whole vertices. With d = 5
// the run ending at (100, 40) is cut back to (100, 20), since two segments of 10 are taken. With d
// = 50, more than the run's length of 40, the back-cut ends at (100, 10), one vertex after the
// run's start. In the path that turns left, the segment from (100, 40) to (99, 40) is only 1 long,
// so its stop point is the midpoint at x = 99.5.
TEST_F(OvercutTest, TableOfPaths) {
    // In the deferred rows the back-cuts come last, the latest made first: with two corners, the
    // one at (30, 40) precedes the one at (70, 40). A corner at the closing vertex has no piece
    // after its back-cut. With d = 0 the back-cut is kept as two equal points, so the number of
    // pieces stays the same as for a positive d.
    const TableCase cases[] = {
        {"open curve", {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}}, false, {}, 5, false, {}},
        {"no cut-in corner", kSquare, true, {}, 5, false, {kSquare}},
        {"closing-vertex corner",
         {{50, 50}, {50, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 50}, {50, 50}},
         true,
         {},
         5,
         false,
         {{{50, 50}, {50, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 50}, {55, 50}}, {{50, 50}, {55, 50}}}},
        {"two corners deferred",
         {{0, 0}, {100, 0}, {100, 100}, {70, 100}, {70, 40}, {30, 40}, {30, 100}, {0, 100}, {0, 0}},
         true,
         {},
         5,
         true,
         {{{0, 0}, {100, 0}, {100, 100}, {70, 100}, {70, 45}},
          {{70, 40}, {35, 40}},
          {{30, 40}, {30, 100}, {0, 100}, {0, 0}},
          {{30, 40}, {35, 40}},
          {{70, 40}, {70, 45}}}},
        {"smooth run, last segment longer than d",
         kSmoothThenRight,
         true,
         kSmoothRuns,
         5,
         false,
         {{{0, 0}, {100, 0}, {100, 10}, {100, 20}},
          {{100, 40}, {100, 30}, {100, 20}},
          {{100, 40}, {101, 40}, {90, 60}, {0, 60}, {0, 0}}}},
        {"smooth run shorter than d",
         kSmoothThenRight,
         true,
         kSmoothRuns,
         50,
         false,
         {{{0, 0}, {100, 0}, {100, 10}},
          {{100, 40}, {100, 30}, {100, 20}, {100, 10}},
          {{100, 40}, {101, 40}, {90, 60}, {0, 60}, {0, 0}}}},
        {"smooth run split only in immediate order (deferred)",
         kSmoothThenRight,
         true,
         kSmoothRuns,
         5,
         true,
         {kSmoothThenRight}},
        {"smooth run split only in deferred order (immediate)",
         kSmoothThenLeft,
         true,
         kSmoothRuns,
         5,
         false,
         {{{0, 0}, {100, 0}, {100, 10}, {100, 20}, {100, 30}, {100, 40}, {99.5, 40}},
          {{99, 40}, {99.5, 40}},
          {{99, 40}, {120, 60}, {0, 60}, {0, 0}}}},
        {"smooth run split only in deferred order (deferred)",
         kSmoothThenLeft,
         true,
         kSmoothRuns,
         5,
         true,
         {{{0, 0}, {100, 0}, {100, 10}, {100, 20}},
          {{100, 40}, {99.5, 40}},
          {{99, 40}, {120, 60}, {0, 60}, {0, 0}},
          {{99, 40}, {99.5, 40}},
          {{100, 40}, {100, 30}, {100, 20}}}},
        {"smooth run ending at the closing vertex",
         {{100, 40},
          {140, 40},
          {140, 80},
          {0, 80},
          {0, 0},
          {100, 0},
          {100, 10},
          {100, 20},
          {100, 30},
          {100, 40}},
         true,
         {{0, 5, 1}, {5, 9, 2}},
         5,
         false,
         {{{100, 40}, {140, 40}, {140, 80}, {0, 80}, {0, 0}, {100, 0}, {100, 10}, {100, 20}},
          {{100, 40}, {100, 30}, {100, 20}}}},
        {"d = 0",
         kL,
         true,
         {},
         0,
         false,
         {{{0, 0}, {100, 0}, {100, 50}, {50, 50}},
          {{50, 50}, {50, 50}},
          {{50, 50}, {50, 100}, {0, 100}, {0, 0}}}},
    };
    for (const TableCase& c : cases) {
        CCompoundCurve curve;
        // Rows without runs go through the corner pass of LoadBlocks. The others are loaded raw
        // and get their runs and marks by hand, because the row needs exactly these runs.
        if (c.runs.empty()) {
            LoadBlocks(curve, c.path, c.closed);
        } else {
            LoadRaw(curve, c.path);
            SetRuns(curve, c.runs);
        }
        Use(c.distance, c.deferred);
        // The result is 1 for the open curve too, which gets no pieces, so it does not tell
        // whether anything was split.
        EXPECT_EQ(curve.SplitForAvoidOverCut(), 1) << c.name;
        ExpectPieces(curve, c.pieces, c.name);
        EXPECT_TRUE(curve.RunLists().m_vecDeferredBackCuts.empty()) << c.name;
    }
}

// The reversal turns round the list of pieces and the points within each piece. The L's last
// piece, from (50, 50) to (0, 0), becomes the first and runs from (0, 0) to (50, 50), and the
// back-cut now leads from the stop point into the corner. A path that stays in one piece is not
// reversed, as the square shows.
TEST_F(OvercutTest, PotHeadReversal) {
    // Entry 0 goes with the m_nLayer of 0 that both curves get below.
    points.m_iCurrentTool[0] = 5;
    points.m_bReversePotDirection = 1;
    Use(5.0, false);
    CCompoundCurve curve;
    curve.m_nLayer = 0;
    LoadBlocks(curve, kL, true);
    curve.SplitForAvoidOverCut();
    ExpectPieces(curve,
                 {{{0, 0}, {0, 100}, {50, 100}, {50, 50}},
                  {{55, 50}, {50, 50}},
                  {{55, 50}, {100, 50}, {100, 0}, {0, 0}}},
                 "pot, three pieces");
    CCompoundCurve square;
    square.m_nLayer = 0;
    LoadBlocks(square, kSquare, true);
    square.SplitForAvoidOverCut();
    ExpectPieces(square, {kSquare}, "pot, one piece");
    // Another tool kind keeps the order.
    points.m_iCurrentTool[0] = 0;
    // m_bReversePotDirection is still 1, so the tool kind alone brings the old order back: the
    // first piece ends at the stop point (55, 50) again instead of at the corner.
    curve.SplitForAvoidOverCut();
    EXPECT_EQ(Pieces(curve).front().back(), std::make_pair(55.0, 50.0));
}

TEST_F(OvercutTest, RepeatedSplitReplacesThePieces) {
    Use(5.0, false);
    CCompoundCurve curve;
    LoadBlocks(curve, kL, true);
    curve.SplitForAvoidOverCut();
    const std::vector<Points> first = Pieces(curve);
    curve.SplitForAvoidOverCut();
    // Compared exactly, since equal input takes the same arithmetic. Pieces added to the old ones
    // instead of replacing them would double the list.
    EXPECT_EQ(Pieces(curve), first);
    // An open curve or an empty block list now leaves no pieces; the old ones are freed.
    curve.m_bClosed = 0;
    curve.SplitForAvoidOverCut();
    EXPECT_TRUE(curve.RunLists().m_vecSubCurves.empty());
    curve.m_bClosed = 1;
    curve.SplitForAvoidOverCut();
    EXPECT_EQ(curve.RunLists().m_vecSubCurves.size(), 3u);
    // The vector holds plain pointers, so clearing it does not free the blocks; they are deleted
    // one by one first.
    for (PointSegment* block : curve.m_vecBlocks) {
        delete block;
    }
    curve.m_vecBlocks.clear();
    // The curve is still marked closed here, so it is the empty block list that leads to no
    // pieces.
    curve.SplitForAvoidOverCut();
    EXPECT_TRUE(curve.RunLists().m_vecSubCurves.empty());
    // The curve's clean-up frees the pieces as well (AddressSanitizer watches the destructor).
    LoadBlocks(curve, kL, true);
    curve.SplitForAvoidOverCut();
    curve.FreeContents();
    EXPECT_TRUE(curve.RunLists().m_vecSubCurves.empty());
    LoadBlocks(curve, kL, true);
    // These pieces are still held when the curve goes out of scope, which gives the destructor
    // something to free.
    curve.SplitForAvoidOverCut();
}

TEST_F(OvercutTest, RunTablesThatDoNotFitThePathGiveNoPieces) {
    Use(5.0, false);
    CCompoundCurve curve;
    LoadRaw(curve, kL);
    // SetRuns uses the last index to reach into the blocks, so it is given a run that fits, and
    // the index that does not fit is written into the table afterwards.
    SetRuns(curve, {{0, 6, 1}});
    curve.RunLists().m_aiWork2[0] = 9;  // beyond the last vertex
    curve.SplitForAvoidOverCut();
    EXPECT_TRUE(curve.RunLists().m_vecSubCurves.empty());
    curve.RunLists().m_aiWork1.RemoveAll();
    curve.RunLists().m_aiWork2.RemoveAll();
    curve.RunLists().m_aiWork3.RemoveAll();
    // A closed path with blocks but without runs gives no pieces either, not the whole path as one
    // piece.
    curve.SplitForAvoidOverCut();
    EXPECT_TRUE(curve.RunLists().m_vecSubCurves.empty());
}

// --- Random closed polygons ----------------------------------------------------------------

bool Same(const std::pair<double, double>& a, const std::pair<double, double>& b) {
    return std::fabs(a.first - b.first) < 1e-9 && std::fabs(a.second - b.second) < 1e-9;
}

double DistanceOf(const std::pair<double, double>& a, const std::pair<double, double>& b) {
    return std::hypot(a.first - b.first, a.second - b.second);
}

// Gives 0 for a single point or none; the smooth back-cut check relies on this when only one point
// remains.
double PathLength(const Points& points) {
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        length += DistanceOf(points[i - 1], points[i]);
    }
    return length;
}

// Splits the immediate order's list into the main pieces and the back-cuts: a back-cut follows
// the piece that stops short of its corner and ends at the same stop point.
void Classify(const std::vector<Points>& pieces, std::vector<Points>& main, std::vector<Points>& backCuts) {
    // Starting with true keeps the first piece a main piece.
    bool previousWasBackCut = true;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // In the L with d = 5 the first two pieces both end at (55, 50), so the second is a
        // back-cut; the third ends at (0, 0) and is a main piece. The flag prevents two back-cuts
        // in a row, which matters when d is 0 and neighbouring pieces may end at the same point.
        const bool backCut = k > 0 && !previousWasBackCut && Same(pieces[k].back(), pieces[k - 1].back());
        (backCut ? backCuts : main).push_back(pieces[k]);
        previousWasBackCut = backCut;
    }
}

TEST_F(OvercutTest, RandomPolygonsKeepTheRules) {
    // The fixed seed makes runs repeatable with the same standard library, so the trial number in
    // a failure message leads back to the same polygon. The polygon, d and the outer flag draw
    // from one generator, so an added or removed draw changes every later trial.
    std::mt19937 rng(45);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int splitCurves = 0;
    int smoothBackCuts = 0;
    for (int trial = 0; trial < 5000; ++trial) {
        const Points path = RandomPolygon(rng);
        // One trial in ten uses d = 0, where stop point and corner coincide; the others take d
        // from 0 up to 20.
        const double d = trial % 10 == 0 ? 0.0 : 20.0 * unit(rng);
        const bool outer = unit(rng) < 0.7;
        CCompoundCurve curve;
        LoadBlocks(curve, path, true);
        // Both flags are set after loading and before the corners are judged or split. The outer
        // flag alone can turn round which corners are cut into, as the hole test shows.
        curve.m_bCCW = SignedArea(path) >= 0.0 ? 1 : 0;
        curve.m_bOuter = outer ? 1 : 0;
        const std::string what = "trial " + std::to_string(trial);
        const int n = static_cast<int>(path.size());
        std::vector<CDot> dots;
        for (const auto& [x, y] : path) {
            dots.emplace_back(x, y, 0.0);
        }
        // Copied before the first split, so the checks below work from what the corner pass
        // marked.
        std::vector<int> marks;
        for (const PointSegment* block : curve.m_vecBlocks) {
            marks.push_back(block->GetEndPoint()->m_nUser);
        }
        // A corner is cut into when it is marked and the turn there is negative. i must be at
        // least 1 because the vertex before it is used, and j is the vertex the turn is taken
        // toward, which is not always i + 1.
        const auto cutIn = [&](int i, int j) {
            return marks[i] == 1 && curve.CornerTurn(&dots[i - 1], &dots[i], &dots[j]) < 0.0;
        };

        // The cut-in corners of straight runs, and whether the smooth-run corners are decided
        // alike in both orders.
        std::vector<int> straightCorners;
        bool ordersAgree = true;
        for (INT_PTR r = 0; r < curve.RunLists().m_aiWork1.GetSize(); ++r) {
            const int a = curve.RunLists().m_aiWork1[r];
            const int b = curve.RunLists().m_aiWork2[r];
            if (curve.RunLists().m_aiWork3[r] == 1) {
                for (int i = a + 1; i < b; ++i) {
                    if (cutIn(i, i + 1)) {
                        straightCorners.push_back(i);
                    }
                }
                // The end of a straight run is judged toward the vertex after the next one. At the
                // closing vertex that is path[1], since path[0] is the same place as path[n - 1].
                // Elsewhere it is b + 2, and if the path has no such vertex, the corner is not cut
                // into.
                if (b == n - 1 ? cutIn(b, 1) : (b + 2 < n && cutIn(b, b + 2))) {
                    straightCorners.push_back(b);
                }
            } else if (b < n - 1) {
                // At the end of a smooth run the immediate order looks toward the next vertex and
                // the deferred order toward the one after it. The two can disagree, as the paths
                // kSmoothThenRight and kSmoothThenLeft do at vertex 5, and then the two orders
                // hold different pieces.
                const bool immediate = cutIn(b, b + 1);
                const bool deferred = b + 2 < n && cutIn(b, b + 2);
                ordersAgree = ordersAgree && immediate == deferred;
            }
        }

        Use(d, false);
        curve.SplitForAvoidOverCut();
        // Copied as plain points, because the second split on the same curve replaces these
        // pieces.
        const std::vector<Points> immediate = Pieces(curve);
        Use(d, true);
        curve.SplitForAvoidOverCut();
        const std::vector<Points> deferred = Pieces(curve);
        ASSERT_FALSE(immediate.empty()) << what;
        if (immediate.size() > 1) {
            ++splitCurves;
        }

        std::vector<Points> main;
        std::vector<Points> backCuts;
        Classify(immediate, main, backCuts);
        for (const Points& piece : immediate) {
            ASSERT_GE(piece.size(), 2u) << what;
        }

        // The main pieces visit the path's points in order; every other point is a stop point on
        // the segment into the next corner visited, and points left out lie in a back-cut.
        int cursor = 0;
        // Records the vertices found in a main piece or a back-cut; at the end none may be left
        // out.
        std::vector<bool> covered(n, false);
        for (std::size_t m = 0; m < main.size(); ++m) {
            for (std::size_t j = 0; j < main[m].size(); ++j) {
                const auto& point = main[m][j];
                if (m > 0 && j == 0) {
                    // A piece after a back-cut starts at that back-cut's corner, which lies ahead
                    // (or is the stop point itself when d is 0).
                    int found = -1;
                    // Starts one before the cursor because with d = 0 the corner has already been
                    // visited. In the L that piece visits indices 0 to 3 and leaves the cursor at
                    // 4, while the next one starts at index 3 again. With d = 5 the cursor is
                    // still 3. After a smooth back-cut the corner may lie several vertices ahead.
                    for (int k = std::max(cursor - 1, 0); k < n && found < 0; ++k) {
                        if (Same(point, path[k])) {
                            found = k;
                        }
                    }
                    ASSERT_GE(found, 0) << what << ": a piece starts off the path";
                    covered[found] = true;
                    cursor = found + 1;
                    continue;
                }
                if (cursor < n && Same(point, path[cursor])) {
                    covered[cursor] = true;
                    ++cursor;
                    continue;
                }
                // Only a stop point, on the segment into the next corner, ends a piece off the path.
                ASSERT_EQ(j + 1, main[m].size()) << what << ": a point off the path";
                // The cursor is the next vertex not yet visited, so the stop point must lie
                // between the vertices cursor - 1 and cursor.
                ASSERT_TRUE(cursor >= 1 && cursor < n) << what;
                const auto& prev = path[cursor - 1];
                const auto& at = path[cursor];
                // A point lies on a segment when its distances to both ends add up to the
                // segment's length.
                EXPECT_NEAR(DistanceOf(prev, point) + DistanceOf(point, at), DistanceOf(prev, at), 1e-7)
                    << what;
                // Stopping short is allowed only if some back-cut joins this very stop point to
                // the corner; otherwise a part of the path would stay uncut.
                EXPECT_TRUE(std::any_of(backCuts.begin(), backCuts.end(), [&](const Points& b) {
                    return Same(b.front(), at) && Same(b.back(), point);
                })) << what;
            }
        }

        // Back-cuts: each starts at a corner mark, straight ones exactly d' long, smooth ones no
        // longer than d before their last two segments.
        for (const Points& backCut : backCuts) {
            // The search starts at 1 because vertex 0 has no segment leading into it. The last
            // match counts, so a back-cut at the closing vertex is found as n - 1.
            int corner = -1;
            for (int k = 1; k < n; ++k) {
                if (Same(backCut.front(), path[k]) && marks[k] == 1) {
                    corner = k;
                }
            }
            ASSERT_GE(corner, 1) << what;
            if (backCut.size() == 2) {
                const double length = DistanceOf(path[corner - 1], path[corner]);
                // With an incoming segment of 50, d = 5 gives a length of 5 and d = 30 gives 25.
                EXPECT_NEAR(DistanceOf(backCut.front(), backCut.back()), std::min(d, length / 2.0), 1e-7)
                    << what;
            } else {
                ++smoothBackCuts;
                // A smooth back-cut ends on a vertex and may be longer than d, so only the part
                // before its last two segments is bounded. The back-cut (100, 40), (100, 30),
                // (100, 20) for d = 5 is 20 long, but dropping two points leaves one, with length
                // 0.
                const Points head(backCut.begin(),
                                  backCut.end() - std::min<std::ptrdiff_t>(2, backCut.size() - 1));
                EXPECT_LE(PathLength(head), d + 1e-9) << what;
            }
            // Smooth back-cuts pass through vertices that the main piece skipped by stopping
            // early, so they count as covered here.
            for (const auto& point : backCut) {
                for (int k = 0; k < n; ++k) {
                    if (Same(point, path[k])) {
                        covered[k] = true;
                    }
                }
            }
        }
        for (int k = 0; k < n; ++k) {
            EXPECT_TRUE(covered[k]) << what << ": vertex " << k << " in no piece";
        }

        // Every cut-in corner of a straight run has exactly one back-cut of two points.
        for (const int corner : straightCorners) {
            const auto count = std::count_if(backCuts.begin(), backCuts.end(), [&](const Points& b) {
                return Same(b.front(), path[corner]) && b.size() == 2;
            });
            EXPECT_EQ(count, 1) << what << ": corner " << corner;
        }

        // The deferred order holds the same pieces: the main pieces in order, then the back-cuts
        // from the last made to the first.
        if (ordersAgree) {
            std::vector<Points> expected = main;
            expected.insert(expected.end(), backCuts.rbegin(), backCuts.rend());
            // Compared exactly, because the same stop points must come out of both orders, not
            // merely close ones.
            EXPECT_EQ(deferred, expected) << what << "\n" << Show(immediate) << "\n" << Show(deferred);
        }
    }
    // The sample exercises splits and smooth-run back-cuts.
    EXPECT_GT(splitCurves, 1000);
    // These lower bounds keep the test meaningful: if the random polygons hardly ever led to a
    // split, the checks above would pass with little to look at.
    EXPECT_GT(smoothBackCuts, 50);
}

// --- Short-segment speed rule --------------------------------------------------------------

TEST(ShortSegmentSpeedFactor, ReplacementsAndFormula) {
    struct Case {
        double angle, length, divisor, limit, scale, base, factor;
    };
    // Half of the 90 degree angle in the first row, since the formula takes the cosine of the half
    // angle.
    const double c45 = std::cos(45.0 * kDeg);
    // For the row with length 10 and base -1, the replaced values give 0.02 + 5 / 5 * 0.3 = 0.32.
    // In the last row (0.1 + 9.5 / 5 * 0.3) / 0.1 is 6.7, which the cap brings down to 1.
    const Case cases[] = {
        // (0.1 + (10 / 2) / cos 45 / 5 * 0.3) / 2
        {90, 10, 2, 20, 5, 0.1, (0.1 + 5.0 / c45 / 5.0 * 0.3) / 2.0},
        // straight: (0 + 4 / 1 / 10 * 0.3) / 1 = 0.12
        {0, 8, 1, 20, 10, 0, 0.12},
        // limit 0 -> 50, scale 2000 -> 5, base -1 -> 0.02
        {0, 40, 1, 0, 2000, -1, std::min(1.0, 0.02 + 20.0 / 5.0 * 0.3)},
        {0, 10, 1, 0, 2000, -1, 0.02 + 5.0 / 5.0 * 0.3},
        // at or past the limit, and a zero length: full speed
        {0, 20, 1, 20, 5, 0.1, 1.0},
        {0, 0, 1, 20, 5, 0.1, 1.0},
        // capped at 1
        {0, 19, 0.1, 20, 5, 0.1, 1.0},
    };
    for (const Case& c : cases) {
        CuttingPointStruct record;
        // A value the formula cannot give here, so a factor that was left unwritten shows up, also
        // in the rows that expect full speed.
        record.dSpeedFactor = -5.0;
        // The 123.0 is the same in every row and has no part in the expected factors.
        EXPECT_EQ(CCompoundCurve::SetShortSegmentSpeedFactor(&record, c.angle, c.length, 123.0, c.divisor,
                                                             c.limit, c.scale, c.base),
                  1);
        EXPECT_NEAR(record.dSpeedFactor, c.factor, 1e-12) << c.angle << " " << c.length;
    }
    // A null record is accepted and the result is still 1.
    EXPECT_EQ(CCompoundCurve::SetShortSegmentSpeedFactor(nullptr, 0, 1, 0, 1, 20, 5, 0.1), 1);
}

}  // namespace
