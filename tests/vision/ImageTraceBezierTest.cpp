// Bezier fitting of traced polylines, the whole skeleton clean-up on a "Y", and the punch marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/vision/SkeletonTestSupport.h"
#include "vision/recognition/ImageTrace.h"

using namespace skeleton_test;

namespace {

// One cubic Bezier piece as plain x/y pairs: handle1 belongs to start and handle2 to end. A handle
// lying on its anchor gives the curve no bend at that end.
struct Segment {
    XY start;
    XY handle1;
    XY handle2;
    XY end;
};

// Flattens a set into value copies in drawing order, dropping z, so that tests can compare anchors
// and handles directly.
std::vector<Segment> Segments(const CKrvBezierCurves& set) {
    std::vector<Segment> out;
    for (const CBezier* b : set.m_vecBeziers) {
        auto xy = [](const CPoint3D& p) { return XY{p.m_dX, p.m_dY}; };
        out.push_back(
            {xy(b->m_ptAnchor[0]), xy(b->m_ptHandle[0]), xy(b->m_ptHandle[1]), xy(b->m_ptAnchor[1])});
    }
    return out;
}

void ExpectXY(const XY& actual, const XY& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.first, expected.first, tolerance);
    EXPECT_NEAR(actual.second, expected.second, tolerance);
}

// Fits one polyline in replace mode and gives the one set made of it (the tracer keeps it).
const CKrvBezierCurves* FitOne(CImageTrace& tracer, const std::vector<XY>& points, int closedState) {
    PolylineList list({points});
    // The tests use 1 for closed, 0 for open and -1 for undetermined, where the fit has to decide
    // for itself.
    list.list[0]->m_nClosed = closedState;
    tracer.FitBezierCurves(list.list, true);
    EXPECT_TRUE(list.list.empty());  // the converted polyline left the list
    // Anything but exactly one set gives null, so callers assert on the pointer before reading it.
    // The set belongs to the tracer and must not be used after the tracer is gone.
    return tracer.m_vecBeziers.size() == 1 ? tracer.m_vecBeziers[0] : nullptr;
}

// Fitting needs at least three vertices: the polylines with two and one vertices stay in the list
// unconverted.
TEST(FitBezierCurvesTest, ShortPolylinesStayAndTheBezierListIsEmptied) {
    CImageTrace tracer;
    // A leftover set from an earlier run, which must go even though this run produces no new one.
    tracer.m_vecBeziers.push_back(new CKrvBezierCurves());
    PolylineList list({{{0, 0}, {1, 1}}, {{2, 2}}, {}});
    tracer.FitBezierCurves(list.list, true);
    EXPECT_TRUE(tracer.m_vecBeziers.empty());
    ASSERT_EQ(list.list.size(), 2u);  // the one without vertices goes
    EXPECT_EQ(list.All(), (std::vector<std::vector<XY>>{{{0, 0}, {1, 1}}, {{2, 2}}}));
}

// The inner handles lie 0.15 of the way along the vector between the neighbouring vertices. At
// (10, 0) that vector is (20, 0), so the offset is 3 and the handles are at 7 and 13. The two ends
// of an open polyline keep their handles on the vertex.
TEST(FitBezierCurvesTest, StraightPolylineGetsHandlesAlongIt) {
    CImageTrace tracer;
    const CKrvBezierCurves* set = FitOne(tracer, {{0, 0}, {10, 0}, {20, 0}}, 0);
    ASSERT_NE(set, nullptr);
    const std::vector<Segment> s = Segments(*set);
    ASSERT_EQ(s.size(), 2u);
    ExpectXY(s[0].start, {0, 0});
    ExpectXY(s[0].handle1, {0, 0});
    ExpectXY(s[0].handle2, {7, 0});
    ExpectXY(s[0].end, {10, 0});
    ExpectXY(s[1].start, {10, 0});
    ExpectXY(s[1].handle1, {13, 0});
    ExpectXY(s[1].handle2, {20, 0});
    ExpectXY(s[1].end, {20, 0});
    EXPECT_FALSE(set->m_bClosedSet);
}

// The limit is inclusive: a right angle is a corner at 90, with both handles on the vertex, and is
// smoothed at 89. Smoothing uses the neighbours (0, 0) and (10, 10): 0.15 of (10, 10) is (1.5,
// 1.5), taken off the vertex for the incoming handle and added for the outgoing one.
TEST(FitBezierCurvesTest, CornerAngleDecidesTheHandlesAtARightAngle) {
    struct Case {
        int cornerAngle;
        XY incoming;
        XY outgoing;
    };
    for (const Case& c : {Case{90, {10, 0}, {10, 0}}, Case{89, {8.5, -1.5}, {11.5, 1.5}}}) {
        SCOPED_TRACE(c.cornerAngle);
        CImageTrace tracer;
        tracer.m_RecognitionPara.m_dResearveAngle = 1;
        // Both edges are exactly 10 long and still get smooth handles in the 89 case, so only an
        // edge longer than this value is drawn straight.
        tracer.m_RecognitionPara.m_iReserveAngleLen = 10;
        tracer.m_RecognitionPara.m_ithreadAngle = c.cornerAngle;
        const CKrvBezierCurves* set = FitOne(tracer, {{0, 0}, {10, 0}, {10, 10}}, 0);
        ASSERT_NE(set, nullptr);
        const std::vector<Segment> s = Segments(*set);
        ASSERT_EQ(s.size(), 2u);
        ExpectXY(s[0].handle2, c.incoming);
        ExpectXY(s[1].handle1, c.outgoing);
    }
}

TEST(FitBezierCurvesTest, EdgeLongerThanTheSmoothLengthIsDrawnStraight) {
    CImageTrace tracer;
    tracer.m_RecognitionPara.m_dResearveAngle = 1;
    tracer.m_RecognitionPara.m_iReserveAngleLen = 10;
    // An angle limit of 0 keeps the corner rule from acting on these blunt bends, so that the edge
    // length alone decides.
    tracer.m_RecognitionPara.m_ithreadAngle = 0;
    // The middle edge is 30 long, over the limit of 10; the outer edges measure about 5.8 and stay
    // under it.
    const CKrvBezierCurves* set = FitOne(tracer, {{0, 0}, {5, 3}, {35, 3}, {40, 0}}, 0);
    ASSERT_NE(set, nullptr);
    const std::vector<Segment> s = Segments(*set);
    ASSERT_EQ(s.size(), 3u);
    ExpectXY(s[1].handle1, {5, 3});
    ExpectXY(s[1].handle2, {35, 3});
    // The short edges around it keep a smooth handle at their other end.
    EXPECT_GT(std::hypot(s[0].handle2.first - 5, s[0].handle2.second - 3), 0.1);
    for (const CBezier* b : {set->m_vecBeziers[1]}) {
        for (const CPoint3D& p : b->m_vecSamples) {
            // With both handles on the anchors the cubic runs along the chord, so each sample must
            // keep the y of the edge.
            EXPECT_NEAR(p.m_dY, 3.0, 1e-5);
        }
    }
}

TEST(FitBezierCurvesTest, ClosedStateOfTheSquare) {
    // The first vertex is repeated at the end, so five points give four segments. The coinciding
    // ends are also what lets the undetermined state come out as closed.
    const std::vector<XY> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case {
        const char* name;
        int state;
        bool closed;
    };
    for (const Case& c : {Case{"closed", 1, true}, Case{"undetermined", -1, true}, Case{"open", 0, false}}) {
        SCOPED_TRACE(c.name);
        CImageTrace tracer;
        const CKrvBezierCurves* set = FitOne(tracer, square, c.state);
        ASSERT_NE(set, nullptr);
        const std::vector<Segment> s = Segments(*set);
        ASSERT_EQ(s.size(), 4u);
        EXPECT_EQ(set->m_bClosedSet, c.closed);
        for (std::size_t k = 0; k + 1 < s.size(); ++k) {
            ExpectXY(s[k].end, s[k + 1].start);
        }
        if (c.closed) {
            // Vertex 0 gets a smooth pair of handles: both off the vertex, on one line through it.
            const XY in = s[3].handle2;
            // Vertex 0 is the origin, so the handle coordinates are at the same time the offsets
            // from the vertex. A cross product of zero then means that both handles lie on one
            // line through it.
            const XY out = s[0].handle1;
            EXPECT_GT(std::hypot(out.first, out.second), 0.1);
            EXPECT_NEAR(in.first * out.second - in.second * out.first, 0.0, 1e-9);
            // The neighbours of vertex 0 round the ring are (0, 10) and (10, 0); 0.15 of the
            // vector (10, -10) between them is (1.5, -1.5).
            ExpectXY(out, {1.5, -1.5});
            ExpectXY(in, {-1.5, 1.5});
        } else {
            // The open state wins over the coinciding ends: both ends are treated as loose and get
            // no smooth handle.
            ExpectXY(s[0].handle1, {0, 0});
            ExpectXY(s[3].handle2, {0, 0});
        }
    }
    // With the corner rule every right angle keeps its handles on the vertex.
    CImageTrace tracer;
    tracer.m_RecognitionPara.m_dResearveAngle = 1;
    // Well above the edge length of 10, so the long-edge rule stays out and the handles on the
    // vertices come from the corner angle alone.
    tracer.m_RecognitionPara.m_iReserveAngleLen = 100;
    tracer.m_RecognitionPara.m_ithreadAngle = 90;
    const CKrvBezierCurves* set = FitOne(tracer, square, 1);
    ASSERT_NE(set, nullptr);
    for (const Segment& s : Segments(*set)) {
        ExpectXY(s.handle1, s.start);
        ExpectXY(s.handle2, s.end);
    }
}

// With the second argument false the fit leaves no Bezier sets behind; the polyline in the list is
// replaced by points sampled along the curves.
TEST(FitBezierCurvesTest, ResampleModeRepeatsTheJoints) {
    CImageTrace tracer;
    PolylineList list({{{0, 0}, {10, 0}, {20, 0}}});
    list.list[0]->m_nClosed = 0;
    tracer.FitBezierCurves(list.list, false);
    EXPECT_TRUE(tracer.m_vecBeziers.empty());
    ASSERT_EQ(list.list.size(), 1u);
    const std::vector<XY> points = Points(*list.list[0]);
    ASSERT_GT(points.size(), 10u);
    ExpectXY(points.front(), {0, 0}, 1e-5);
    ExpectXY(points.back(), {20, 0}, 1e-5);
    int joints = 0;
    for (const XY& p : points) {
        joints += std::fabs(p.first - 10) < 1e-5 ? 1 : 0;
    }
    // The joint at x = 10 is both the last sample of the first segment and the first sample of the
    // second, and the two are not merged. Code that walks such a polyline must expect a
    // zero-length edge there.
    EXPECT_EQ(joints, 2);
}

// Repeated vertices give edges of length zero, where dividing by the length would produce NaN. The
// inputs cover a doubled start, a tripled start and a polyline that is a single spot throughout.
TEST(FitBezierCurvesTest, ZeroLengthEdgesGiveFiniteHandles) {
    for (const auto& points : std::vector<std::vector<XY>>{{{0, 0}, {0, 0}, {0, 0}, {10, 0}},
                                                           {{0, 0}, {0, 0}, {10, 0}},
                                                           {{5, 5}, {5, 5}, {5, 5}, {5, 5}}}) {
        // Runs each input without and with the corner rule, since angles and edge lengths are
        // undefined at doubled vertices as well.
        for (const int keep : {0, 1}) {
            CImageTrace tracer;
            tracer.m_RecognitionPara.m_dResearveAngle = keep;
            tracer.m_RecognitionPara.m_iReserveAngleLen = 10;
            tracer.m_RecognitionPara.m_ithreadAngle = 30;
            const CKrvBezierCurves* set = FitOne(tracer, points, 0);
            ASSERT_NE(set, nullptr);
            for (const Segment& s : Segments(*set)) {
                for (const XY& p : {s.start, s.handle1, s.handle2, s.end}) {
                    EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second));
                }
            }
            // The points stored with the set are checked too, since a bad handle would spread into
            // them.
            for (const CPoint3D& p : set->m_vecPoints) {
                EXPECT_TRUE(std::isfinite(p.m_dX) && std::isfinite(p.m_dY));
            }
        }
    }
}

// ---------------------------------------------------------------- the whole clean-up

double DistanceToSet(const CKrvBezierCurves& set, const XY& p) {
    // Stays this large for a set without curves, so a check for a small distance fails instead of
    // passing on nothing.
    double best = 1e300;
    for (CBezier* b : set.m_vecBeziers) {
        // Tries 2001 parameter values from 0 to 1 on each curve. The sampled minimum can exceed
        // the true distance but, rounding aside, not fall below it, so a passing upper limit also
        // holds for the real curve.
        for (int k = 0; k <= 2000; ++k) {
            const CPoint3D q = b->PointAt(static_cast<float>(k) / 2000.0f);
            best = std::min(best, std::hypot(q.m_dX - p.first, q.m_dY - p.second));
        }
    }
    return best;
}

TEST(OptimizeSkeletonCurvesTest, YOfThreePiecesBecomesAMainLineAndABranch) {
    CImageTrace tracer;
    // The three pieces stop 2 to 3 pixels short of the junction at (0, 0); their far ends meet
    // at (0, 100), so that no end is free.
    const std::vector<std::vector<XY>> pieces = {
        {{-2.5, 0}, {-20, 0}, {-40, 0}, {-60, 0}, {-60, 100}, {0, 100}},
        {{0.5, -2.5}, {0.5, -40}, {0.5, -60}, {-120, -60}, {-120, 150}, {0, 150}, {0, 100}},
        {{2, 0}, {20, 0}, {40, 0}, {60, 0}, {60, 100}, {0, 100}},
    };
    for (const auto& piece : pieces) {
        tracer.m_vecPolylines.push_back(NewPolyline(piece));
    }
    // The left and right pieces run on into each other as the main line. The lower piece, coming
    // up along x = 0.5, is left as the branch and is lengthened to meet that line at (0.5, 0).
    tracer.OptimizeSkeletonCurves();
    EXPECT_TRUE(tracer.m_vecPolylines.empty());
    ASSERT_EQ(tracer.m_vecBeziers.size(), 2u);
    // The branch is the set that starts or ends at the junction's branch point.
    const CKrvBezierCurves* branch = nullptr;
    const CKrvBezierCurves* main = nullptr;
    for (const CKrvBezierCurves* set : tracer.m_vecBeziers) {
        const CPoint3D& first = set->m_vecBeziers.front()->m_ptAnchor[0];
        const CPoint3D& last = set->m_vecBeziers.back()->m_ptAnchor[1];
        // No other piece end has x = 0.5. Both ends are tested because a set may run in either
        // direction. If both sets or neither matched, one pointer would stay null and the
        // assertions below would stop the test.
        const bool isBranch = std::fabs(first.m_dX - 0.5) < 1e-9 || std::fabs(last.m_dX - 0.5) < 1e-9;
        (isBranch ? branch : main) = set;
    }
    ASSERT_NE(branch, nullptr);
    ASSERT_NE(main, nullptr);
    const CPoint3D& first = branch->m_vecBeziers.front()->m_ptAnchor[0];
    const CPoint3D& last = branch->m_vecBeziers.back()->m_ptAnchor[1];
    // The other end of the branch is far up near y = 100, so the smaller height picks the end at
    // the junction.
    const CPoint3D& end = std::fabs(first.m_dY) < std::fabs(last.m_dY) ? first : last;
    EXPECT_NEAR(end.m_dY, 0.0, 1e-9);
    // The branch has to touch the fitted curve of the main line, not only the old junction point;
    // the 0.01 leaves room for the sampling in DistanceToSet.
    EXPECT_LT(DistanceToSet(*main, {end.m_dX, end.m_dY}), 0.01);
}

// Unlike FitBezierCurves, which empties the Bezier list even when nothing can be fitted, the
// clean-up returns before touching it.
TEST(OptimizeSkeletonCurvesTest, EmptyListDoesNothing) {
    CImageTrace tracer;
    tracer.m_vecBeziers.push_back(new CKrvBezierCurves());
    tracer.OptimizeSkeletonCurves();
    EXPECT_EQ(tracer.m_vecBeziers.size(), 1u);  // not even the Bezier list is touched
}

// ---------------------------------------------------------------- punch marks

std::vector<XY> PunchPoints(const CImageTrace& tracer) {
    std::vector<XY> out;
    for (const CPoint3D* p : tracer.m_vecPunchPoints) {
        out.emplace_back(p->m_dX, p->m_dY);
    }
    return out;
}

TEST(PunchMarksTest, ColumnsOfFourCornerPoints) {
    CImageTrace tracer;
    // A pitch of 300 over 1000 pixels gives three full columns and a last one of 100, so the count
    // is rounded up to 4. Each column is inset by 10 on the left and right and reaches 5 beyond
    // the picture at the bottom and top: the last one, 900 to 1000, has its points at x 910 and
    // 990.
    EXPECT_EQ(tracer.LayoutPunchPoints(cv::Mat(200, 1000, CV_8UC3), 300, 10, 5), 4);
    std::vector<XY> points = PunchPoints(tracer);
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(std::vector<XY>(points.begin(), points.begin() + 4),
              (std::vector<XY>{{10, -5}, {10, 205}, {290, 205}, {290, -5}}));
    EXPECT_EQ(std::vector<XY>(points.begin() + 12, points.end()),
              (std::vector<XY>{{910, -5}, {910, 205}, {990, 205}, {990, -5}}));

    // 900 divides evenly into three columns with no empty fourth, and the new layout replaces the
    // 16 earlier points instead of adding to them.
    EXPECT_EQ(tracer.LayoutPunchPoints(cv::Mat(200, 900, CV_8UC3), 300, 10, 5), 3);
    EXPECT_EQ(tracer.m_vecPunchPoints.size(), 12u);

    // Refusals: an empty picture and a pitch below 1 leave the list as it is.
    EXPECT_EQ(tracer.LayoutPunchPoints(cv::Mat(), 300, 10, 5), 0);
    EXPECT_EQ(tracer.LayoutPunchPoints(cv::Mat(200, 900, CV_8UC3), 0, 10, 5), 0);
    EXPECT_EQ(tracer.LayoutPunchPoints(cv::Mat(200, 900, CV_8UC3), -3, 10, 5), 0);
    EXPECT_EQ(tracer.m_vecPunchPoints.size(), 12u);
    // More than 1000 columns: none, and the list is empty.
    EXPECT_EQ(tracer.LayoutPunchPoints(cv::Mat(2, 2002, CV_8UC3), 2, 0, 0), 0);
    EXPECT_TRUE(tracer.m_vecPunchPoints.empty());
}

// Builds a regular 12-sided ring of 13 vertices, the last closing it on the first. The caller
// takes over the allocated polyline.
CPolyline* Circle(double cx, double cy, double r) {
    auto* p = new CPolyline();
    for (int k = 0; k <= 12; ++k) {
        const double t = 2.0 * std::numbers::pi * k / 12;
        p->AddVertexXYZ(cx + r * std::cos(t), cy + r * std::sin(t), 0);
    }
    return p;
}

TEST(PunchMarksTest, DrawnOnAWhiteCanvasAroundThePicture) {
    CImageTrace tracer;
    MachineParameters machine;
    machine.m_diameter4Punch = 2.0;  // used as the radius: 2 mm x 5 px/mm = 10 px
    tracer.m_pMachinePara = &machine;
    cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(40, 120, 200));
    EXPECT_TRUE(tracer.DrawPunchMarks(picture, {}, 5.0).empty());  // no punch points yet

    // Punch points have to be laid out first, because without them DrawPunchMarks gives an empty
    // picture. The height of 300 puts them at y -10 and 310.
    tracer.LayoutPunchPoints(picture, 100, 10, 10);
    const cv::Mat plain = tracer.DrawPunchMarks(picture, {}, 5.0);
    // 300 x 400 plus 4 white pixels on each side. The punch points lie further out than that and
    // do not enlarge the canvas.
    ASSERT_EQ(plain.rows, 308);
    ASSERT_EQ(plain.cols, 408);
    // An infinity norm of 0 means that no pixel of the picture differs after the shift by the
    // margin.
    EXPECT_EQ(cv::norm(plain(cv::Rect(4, 4, 400, 300)), picture, cv::NORM_INF), 0.0);
    EXPECT_EQ(plain.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(plain.at<cv::Vec3b>(307, 407), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(plain.at<cv::Vec3b>(3, 200), cv::Vec3b(255, 255, 255));

    PolylineList circles;
    circles.list = {Circle(100, 50, 10), Circle(300, 200, 10)};
    const cv::Mat marked = tracer.DrawPunchMarks(picture, circles.list, 5.0);
    ASSERT_EQ(marked.rows, 308);
    ASSERT_EQ(marked.cols, 408);
    // Centres at column x + 4 and row H - (y + 4), y up on the canvas.
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{104, 254}, {304, 104}}) {
        // Circle (100, 50) lands at column 104 and row 308 - 54 = 254, circle (300, 200) at column
        // 304 and row 308 - 204 = 104.
        EXPECT_EQ(marked.at<cv::Vec3b>(row, column), cv::Vec3b(0, 0, 0));
        // The mark is a filled disc of radius 10. Probing at 8 and 12 pixels stays 2 away from the
        // rim, so the exact rasterising of the edge does not matter.
        EXPECT_EQ(marked.at<cv::Vec3b>(row, column + 8), cv::Vec3b(0, 0, 0));
        EXPECT_EQ(marked.at<cv::Vec3b>(row - 8, column), cv::Vec3b(0, 0, 0));
        EXPECT_EQ(marked.at<cv::Vec3b>(row, column + 12), picture.at<cv::Vec3b>(0, 0));
        EXPECT_EQ(marked.at<cv::Vec3b>(row + 12, column), picture.at<cv::Vec3b>(0, 0));
    }

    // A polyline far away would ask for a canvas of gigabytes: refused.
    PolylineList far;
    far.list = {Circle(1e7, 1e7, 10)};
    EXPECT_TRUE(tracer.DrawPunchMarks(picture, far.list, 5.0).empty());
    // Polylines without a position are left off.
    PolylineList bad;
    // One polyline has no vertices and the other a NaN coordinate, so neither gives a usable
    // centre; the canvas must still come out.
    bad.list = {new CPolyline(), NewPolyline({{std::numeric_limits<double>::quiet_NaN(), 0}})};
    EXPECT_FALSE(tracer.DrawPunchMarks(picture, bad.list, 5.0).empty());
}

}  // namespace
