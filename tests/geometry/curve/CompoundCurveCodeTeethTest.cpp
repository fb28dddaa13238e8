// Code teeth: the row's decomposition, the tooth shapes and their places, the all-or-nothing
// rule and the rounded corners. The document only records here; its exchange is tested with the
// document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tests/geometry/CompoundCurveTestSupport.h"

using namespace curve_test;

namespace {

class CodeTeeth : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        Points line;
        for (int x = 0; x <= 100; x += 10) {
            line.emplace_back(x, 0);
        }
        SetChain(curve, line);
        curve.m_pDoc = &doc;
        curve.CodeTeeth().teeth_width = 4;
        curve.CodeTeeth().teeth_height = 3;
        curve.CodeTeeth().teeth_gap = 2;
    }
    static CodeTeethPick Pick(int segment, double x, double y) {
        CodeTeethPick pick;
        pick.segmentIndex = segment;
        pick.point.SetXYZ(x, y, 0);
        return pick;
    }

    RecordingDocument doc;
    CCompoundCurve curve;
};

double MaxAbsY(const std::vector<CDot*>& dots) {
    double most = 0;
    for (const CDot* dot : dots) {
        most = std::max(most, std::fabs(dot->m_dY));
    }
    return most;
}

}  // namespace

TEST_F(CodeTeeth, RowsTable) {
    struct Case {
        const char* name;
        int code;
        bool half;
        std::vector<std::size_t> outlineSizes;  // ten 4, five and half 12, one 3
    };
    const Case cases[] = {
        {"0 without half: an edit with no teeth", 0, false, {}},
        {"15 with half: a rectangle and two rounded tips", 15, true, {4, 12, 12}},
        {"23: two rectangles and three triangles", 23, false, {4, 4, 3, 3, 3}},
        {"5 with half: two rounded tips", 5, true, {12, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ClearReplaces();
        curve.CodeTeeth().codeNum = c.code;
        curve.CodeTeeth().half = c.half;
        const Points before = Vertices(curve);
        curve.AddCodeTeeth(Pick(3, 21, 0));
        ASSERT_EQ(doc.replaces.size(), 1u);
        const RecordingDocument::Replace& edit = doc.replaces[0];
        EXPECT_EQ(edit.curve, &curve);
        std::vector<std::size_t> sizes;
        for (const auto& run : edit.runs) {
            sizes.push_back(run.size());
        }
        EXPECT_EQ(sizes, c.outlineSizes);
        EXPECT_EQ(edit.starts.size(), c.outlineSizes.size());
        EXPECT_EQ(edit.ends.size(), c.outlineSizes.size());
        // The curve changes only through the document, which performs nothing here.
        EXPECT_EQ(Vertices(curve), before);
        EXPECT_TRUE(curve.PendingTeeth().empty());
        EXPECT_EQ(curve.m_bReady, 1);
    }
}

TEST_F(CodeTeeth, FifteenWithHalfPlacesTheTeethAlongThePick) {
    curve.CodeTeeth().codeNum = 15;
    curve.CodeTeeth().half = true;
    curve.AddCodeTeeth(Pick(3, 21, 0));
    ASSERT_EQ(doc.replaces.size(), 1u);
    const RecordingDocument::Replace& edit = doc.replaces[0];
    ASSERT_EQ(edit.runs.size(), 3u);
    // At 0, w + g and 2 (w + g) from the pick, each w long; dir clear: teeth to the right (-y).
    const double starts[] = {21, 27, 33};
    for (std::size_t t = 0; t < 3; ++t) {
        const std::vector<CDot*>& run = edit.runs[t];
        EXPECT_TRUE(At(run.front(), starts[t], 0)) << t;
        EXPECT_TRUE(At(run.back(), starts[t] + 4, 0)) << t;
        EXPECT_TRUE(At(run[1], starts[t], -3)) << t;
        EXPECT_TRUE(At(run[run.size() - 2], starts[t] + 4, -3)) << t;
    }
    EXPECT_DOUBLE_EQ(MaxAbsY(edit.runs[0]), 3);
    // The rounded tip reaches at most h + 0.375 w (the samples miss its very top).
    EXPECT_LE(MaxAbsY(edit.runs[1]), 4.5 + 1e-6);
    EXPECT_GT(MaxAbsY(edit.runs[1]), 4.4);
    // Each replaces the vertices between its ends.
    EXPECT_EQ(edit.starts, (std::vector<int>{3, 3, 4}));
    EXPECT_EQ(edit.ends, (std::vector<int>{3, 4, 4}));

    // The inner side puts the teeth to the left (+y).
    doc.ClearReplaces();
    curve.CodeTeeth().dir = true;
    curve.AddCodeTeeth(Pick(3, 21, 0));
    ASSERT_EQ(doc.replaces.size(), 1u);
    EXPECT_TRUE(At(doc.replaces[0].runs[0][1], 21, 3));
}

TEST_F(CodeTeeth, ARowLongerThanWhatIsLeftFailsWhole) {
    curve.CodeTeeth().codeNum = 23;  // five teeth over 28 mm
    curve.AddCodeTeeth(Pick(10, 91, 0));
    EXPECT_TRUE(doc.replaces.empty());
    EXPECT_TRUE(curve.PendingTeeth().empty());
    EXPECT_TRUE(curve.PendingTeethRuns()[0].empty());
    EXPECT_TRUE(curve.PendingTeethRuns()[1].empty());
    EXPECT_EQ(curve.m_aVertices.GetSize(), 11);
    // Without a document nothing is made either.
    curve.m_pDoc = nullptr;
    curve.AddCodeTeeth(Pick(3, 21, 0));
    EXPECT_TRUE(doc.replaces.empty());
}

TEST_F(CodeTeeth, RoundedToothRunsFromTheLastVertexKeptIntoTheFillets) {
    settings.m_dLargeAngle = 30;  // 8 samples per right-angle fillet
    curve.CodeTeeth().codeNum = 10;
    curve.CodeTeeth().teeth_gap = 4;
    curve.CodeTeeth().round = true;
    curve.CodeTeeth().rould_r = 2;
    curve.AddCodeTeeth(Pick(3, 25, 0));
    ASSERT_EQ(doc.replaces.size(), 1u);
    const RecordingDocument::Replace& edit = doc.replaces[0];
    ASSERT_EQ(edit.runs.size(), 1u);
    // Vertex 30 lies within the radius of the tooth's end and goes; 20 and 40 stay.
    EXPECT_EQ(edit.starts, (std::vector<int>{3}));
    EXPECT_EQ(edit.ends, (std::vector<int>{4}));
    const std::vector<CDot*>& run = edit.runs[0];
    EXPECT_EQ(run.size(), 4u * 8u);
    EXPECT_TRUE(At(run.front(), 23, 0, 1e-4));
    EXPECT_TRUE(At(run.back(), 31, 0, 1e-4));
}

TEST_F(CodeTeeth, RoundedTeethOnADenseChainGiveRunsInOrder) {
    // Vertices every 0.5 mm and a search radius as large as the spacing: each tooth's backward
    // search reaches into the run of the tooth before it.
    Points dense;
    for (int i = 0; i <= 200; ++i) {
        dense.emplace_back(0.5 * i, 0);
    }
    SetChain(curve, dense);
    settings.m_dLargeAngle = 30;
    curve.CodeTeeth().codeNum = 30;
    curve.CodeTeeth().round = true;
    curve.CodeTeeth().rould_r = 2;
    curve.AddCodeTeeth(Pick(21, 10.2, 0));
    ASSERT_EQ(doc.replaces.size(), 1u);
    const RecordingDocument::Replace& edit = doc.replaces[0];
    ASSERT_EQ(edit.starts.size(), 3u);
    for (std::size_t t = 0; t < 3; ++t) {
        EXPECT_LE(edit.starts[t], edit.ends[t]) << t;
        if (t > 0) {
            EXPECT_GE(edit.starts[t], edit.ends[t - 1]) << t;
        }
    }
}

TEST_F(CodeTeeth, PointAtDistanceAndNeighbourSearches) {
    CDot point;
    double normal = 0;
    int segment = 0;
    EXPECT_TRUE(curve.GetPointAtDistance(Pick(3, 21, 0), 25, point, normal, segment));
    EXPECT_TRUE(At(&point, 46, 0));
    EXPECT_EQ(segment, 5);
    EXPECT_DOUBLE_EQ(normal, 270);
    curve.CodeTeeth().dir = true;
    EXPECT_TRUE(curve.GetPointAtDistance(Pick(3, 21, 0), 0, point, normal, segment));
    EXPECT_DOUBLE_EQ(normal, 90);
    EXPECT_EQ(segment, 3);
    EXPECT_FALSE(curve.GetPointAtDistance(Pick(3, 21, 0), 80, point, normal, segment));

    int found = -1;
    CDot base(25, 0, 0);
    EXPECT_TRUE(curve.FindVertexBefore(3, base, 6, found));
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(curve.FindVertexAfter(3, base, 6, found));
    EXPECT_EQ(found, 4);
    EXPECT_FALSE(curve.FindVertexAfter(3, base, 100, found));
}

TEST_F(CodeTeeth, TurnedNormalsAverageTheShortWayRound) {
    // A tooth whose ends lie on two segments with normals at 350 and 10 degrees points at 0.
    CCompoundCurve bent;
    const double a = 10.0 * std::numbers::pi / 180.0;
    // Up at 80 degrees, then on at 100 degrees; the teeth go to the right.
    SetChain(bent, {{0, 0}, {10 * std::sin(a), 10 * std::cos(a)}, {0, 20 * std::cos(a)}});
    bent.m_pDoc = &doc;
    bent.CodeTeeth().codeNum = 10;
    bent.CodeTeeth().teeth_width = 4;
    bent.CodeTeeth().teeth_height = 3;
    bent.AddCodeTeeth(Pick(1, 8 * std::sin(a), 8 * std::cos(a)));
    ASSERT_EQ(doc.replaces.size(), 1u);
    const std::vector<CDot*>& run = doc.replaces[0].runs[0];
    ASSERT_EQ(run.size(), 4u);
    EXPECT_NEAR(run[1]->m_dX - run[0]->m_dX, 3, 1e-9);
    EXPECT_NEAR(run[1]->m_dY - run[0]->m_dY, 0, 1e-9);
}

TEST_F(CodeTeeth, ListCornerFillets) {
    settings.m_dLargeAngle = 30;
    std::vector<CDot*> list = {new CDot(0, 0, 0), new CDot(10, 0, 0), new CDot(10, 10, 0),
                               new CDot(20, 10, 0)};
    curve.RoundListCorners(2, list);
    // The ends only serve as neighbours; two right-angle corners of 8 samples each.
    ASSERT_EQ(list.size(), 16u);
    EXPECT_TRUE(At(list.front(), 8, 0, 1e-4));
    EXPECT_TRUE(At(list[7], 10, 2, 1e-4));
    for (CDot* dot : list) {
        delete dot;
    }
    // A gentle turn (below 8 degrees) and a side not longer than the radius stay sharp.
    std::vector<CDot*> sharp = {new CDot(0, 0, 0), new CDot(10, 0, 0), new CDot(20, 1, 0),
                                new CDot(20.5, 2.5, 0)};
    curve.RoundListCorners(2, sharp);
    EXPECT_EQ(DotPoints(sharp), (Points{{10, 0}, {20, 1}}));
    for (CDot* dot : sharp) {
        delete dot;
    }
}
