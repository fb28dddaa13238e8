// The skeleton tracing of line drawings, branch marking, loop linking, punch circles and the commit
// of traced curves to the document.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"
#include "tests/vision/SkeletonTestSupport.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/TraceDocument.h"

using skeleton_test::NewPolyline;
using skeleton_test::Points;
using skeleton_test::PolylineList;
using skeleton_test::XY;

namespace {

// Distance from p to the segment a-b.
double SegmentDistance(XY p, XY a, XY b) {
    const double dx = b.first - a.first;
    const double dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    // Position of the foot of the perpendicular along a-b, 0 at a and 1 at b. A segment of no
    // length takes 0, which avoids the division and gives the distance to a.
    double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0.0;
    // Beyond either end the nearest point is the end itself, so a trace that overshoots a stroke
    // is measured as an error.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.first - a.first - t * dx, p.second - a.second - t * dy);
}

PictureRecognitionParameters FullCrop(const cv::Mat& image) {
    PictureRecognitionParameters para;
    // Lies midway between the black strokes and the white paper of the test drawings.
    para.m_thread_value = 128;
    para.m_dCrop_Left = 0;
    // The crop is given with y up, so its top edge is at the picture height and not at 0.
    para.m_dCrop_top = image.rows;
    para.m_dCrop_width = image.cols;
    para.m_dCrop_height = image.rows;
    return para;
}

// Largest distance of a traced vertex from the true centre line (y up), given as a distance function.
template <class Distance>
double WorstDistance(const CImageTrace& tracer, Distance distance, int* vertices) {
    // With no vertices the worst distance stays 0 and would satisfy an upper limit, so callers
    // also check the vertex count, which starts from zero again on each call.
    double worst = 0.0;
    *vertices = 0;
    for (const CPolyline* p : tracer.GetPolylines()) {
        for (const XY& v : Points(*p)) {
            worst = std::max(worst, distance(v));
            ++*vertices;
        }
    }
    return worst;
}

}  // namespace

TEST(TraceSkeletonTest, LineDrawingsGiveTheirCentreLinesWithYUp) {
    const int h = 200;
    const int w = 240;
    // Square 40..160 (columns) x 30..150 (rows), 5 px strokes.
    {
        cv::Mat image(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::rectangle(image, cv::Point(40, 30), cv::Point(160, 150), cv::Scalar(0, 0, 0), 5);
        CImageTrace tracer;
        tracer.TraceSkeleton(image, FullCrop(image));
        auto distance = [&](XY v) {
            // Drawing uses rows counted downwards while traced vertices have y up, so row r
            // becomes h - r. The corners are listed in order round the square, so that neighbours,
            // with index 3 wrapping to 0, form its sides.
            const XY c[4] = {{40, h - 30}, {160, h - 30}, {160, h - 150}, {40, h - 150}};
            double d = 1e9;
            for (int k = 0; k < 4; ++k) {
                d = std::min(d, SegmentDistance(v, c[k], c[(k + 1) % 4]));
            }
            return d;
        };
        // The 15-point smoothing rounds the corners: within 1.5 px along the sides, within 2.5 px
        // in the 8 px next to a corner.
        auto sides = [&](XY v) {
            for (const XY& c : {XY{40, h - 30}, XY{160, h - 30}, XY{160, h - 150}, XY{40, h - 150}}) {
                if (std::hypot(v.first - c.first, v.second - c.second) < 8.0) {
                    // Zero takes a vertex near a corner out of the strict limit; the plain
                    // distance function still holds it to 2.5.
                    return 0.0;
                }
            }
            return distance(v);
        };
        int n = 0;
        EXPECT_LE(WorstDistance(tracer, sides, &n), 1.5);
        EXPECT_LE(WorstDistance(tracer, distance, &n), 2.5);
        EXPECT_GE(n, 4);
    }
    // Circle of radius 60 round (120, 100).
    {
        cv::Mat image(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::circle(image, cv::Point(120, 100), 60, cv::Scalar(0, 0, 0), 5);
        CImageTrace tracer;
        tracer.TraceSkeleton(image, FullCrop(image));
        // How far the vertex is off the ring, inside or outside; the centre row 100 is mirrored as
        // h - 100.
        auto distance = [&](XY v) { return std::fabs(std::hypot(v.first - 120, v.second - (h - 100)) - 60); };
        int n = 0;
        EXPECT_LE(WorstDistance(tracer, distance, &n), 1.5);
        EXPECT_GE(n, 8);
    }
    // "T": bar along row 40 from column 40 to 200, stem along column 120 from row 40 to 170.
    {
        cv::Mat image(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::line(image, cv::Point(40, 40), cv::Point(200, 40), cv::Scalar(0, 0, 0), 5);
        cv::line(image, cv::Point(120, 40), cv::Point(120, 170), cv::Scalar(0, 0, 0), 5);
        CImageTrace tracer;
        tracer.TraceSkeleton(image, FullCrop(image));
        auto distance = [&](XY v) {
            // A vertex may belong to the bar or the stem, so the nearer of the two centre lines
            // counts.
            return std::min(SegmentDistance(v, {40, h - 40}, {200, h - 40}),
                            SegmentDistance(v, {120, h - 40}, {120, h - 170}));
        };
        int n = 0;
        EXPECT_LE(WorstDistance(tracer, distance, &n), 1.5);
        EXPECT_GE(tracer.GetPolylines().size(), 3u);  // two bar halves and the stem
        // Every piece of a T has a free end.
        for (const CPolyline* p : tracer.GetPolylines()) {
            EXPECT_TRUE(p->m_bCentreMark);
        }
    }
}

TEST(TraceSkeletonTest, CropIsClampedAndANegativeSizeTracesNothing) {
    cv::Mat image(120, 160, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::line(image, cv::Point(20, 60), cv::Point(140, 60), cv::Scalar(0, 0, 0), 5);
    CImageTrace full;
    full.TraceSkeleton(image, FullCrop(image));
    ASSERT_FALSE(full.GetPolylines().empty());

    PictureRecognitionParameters wide = FullCrop(image);
    // This crop reaches past the picture on all four sides: x from -50 to 4950, y from 500 down to
    // -4500.
    wide.m_dCrop_Left = -50;
    wide.m_dCrop_top = 500;
    wide.m_dCrop_width = 5000;
    wide.m_dCrop_height = 5000;
    CImageTrace clamped;
    clamped.TraceSkeleton(image, wide);
    // Equal sizes are asserted first because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(clamped.GetPolylines().size(), full.GetPolylines().size());
    for (std::size_t i = 0; i < full.GetPolylines().size(); ++i) {
        // Compared exactly and not within a tolerance: after clamping, the tracer must work on the
        // same pixels as with the full crop.
        EXPECT_EQ(Points(*clamped.GetPolylines()[i]), Points(*full.GetPolylines()[i]));
    }

    // The left half only: the stroke is cut at the crop edge.
    PictureRecognitionParameters half = FullCrop(image);
    // The stroke runs from column 20 to 140 and is cut at 80; the check below allows half a pixel
    // beyond the edge.
    half.m_dCrop_width = 80;
    CImageTrace left;
    left.TraceSkeleton(image, half);
    ASSERT_FALSE(left.GetPolylines().empty());
    for (const CPolyline* p : left.GetPolylines()) {
        for (const XY& v : Points(*p)) {
            EXPECT_LE(v.first, 80.5);
        }
    }

    // One size at a time is negative while the other is valid, so each is seen to be enough on its
    // own.
    for (const auto& [width, height] : {std::pair{-10.0, 120.0}, std::pair{160.0, -1.0}}) {
        PictureRecognitionParameters negative = FullCrop(image);
        negative.m_dCrop_width = width;
        negative.m_dCrop_height = height;
        CImageTrace tracer;
        PolylineList old({{{0, 0}, {1, 1}}});
        tracer.AddPolylines(old.list);  // replaced by the (empty) result
        tracer.TraceSkeleton(image, negative);
        EXPECT_TRUE(tracer.GetPolylines().empty()) << width << " x " << height;
    }

    // An empty picture changes nothing.
    CImageTrace keep;
    PolylineList one({{{0, 0}, {3, 4}}});
    keep.AddPolylines(one.list);
    // Here the earlier result survives, whereas a negative crop size above replaced it with an
    // empty one.
    keep.TraceSkeleton(cv::Mat(), FullCrop(image));
    EXPECT_EQ(keep.GetPolylines().size(), 1u);
}

TEST(TraceSkeletonTest, APolygonOfOnePointIsDropped) {
    // The skeleton operators give no such polygon for a real picture, so the hand-over step that
    // ends the tracing is shown on its own.
    std::vector<CPolyline*> traced{NewPolyline({{1, 1}, {9, 1}}), NewPolyline({{4, 4}}), NewPolyline({}),
                                   NewPolyline({{0, 0}, {0, 5}, {5, 5}})};
    std::vector<CPolyline*> list{NewPolyline({{7, 7}, {8, 8}})};  // the previous result
    // The entries with one vertex and with none are dropped, the old content of the list is
    // replaced, and the remaining two keep their order.
    ReplaceTracedPolylines(list, traced);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(Points(*list[0]), (std::vector<XY>{{1, 1}, {9, 1}}));
    EXPECT_EQ(list[1]->GetCount(), 3);
    // The plain vector holds raw pointers, so the polylines have to be released by hand.
    DeletePolylines(list);
}

TEST(MarkBranchesTest, EndsSixApartAreNotClusteredAndJunctionsAreMarked) {
    // A triangle of three pieces whose joint at (10, 0) has a gap: under 6 the ends meet (no
    // free ends, nothing marked), at exactly 6 they are two free ends.
    for (const auto& [gap, marked] : {std::pair{5.99, false}, std::pair{6.0, true}}) {
        // Piece 0 ends at (10, 0) and piece 1 starts the gap further right. The other two joints,
        // (5, 20) and (0, 0), match exactly.
        PolylineList list({{{0, 0}, {10, 0}}, {{10 + gap, 0}, {5, 20}}, {{5, 20}, {0, 0}}});
        list.list[1]->m_bUsed = true;  // the joined flag is cleared
        CImageTrace tracer;
        tracer.MarkBranches(list.list);
        EXPECT_EQ(list.list[0]->m_bCentreMark, marked) << gap;
        EXPECT_EQ(list.list[1]->m_bCentreMark, marked) << gap;
        // Both ends of the third piece lie on exact joints, so the gap between the other two has
        // no effect on it.
        EXPECT_FALSE(list.list[2]->m_bCentreMark) << gap;
        EXPECT_FALSE(list.list[1]->m_bUsed);
    }
    // A self-closing branch, and four branches meeting at one point.
    PolylineList loop({{{0, 0}, {10, 0}, {10, 10}, {0, 0}}});
    // The first four pieces run from the centre to the tips, the last four link neighbouring tips.
    // Four ends meet at the centre but only three at each tip: (50, 0), for example, belongs to
    // pieces 0, 4 and 7.
    PolylineList star({{{0, 0}, {50, 0}},
                       {{0, 0}, {-50, 0}},
                       {{0, 0}, {0, 50}},
                       {{0, 0}, {0, -50}},
                       {{50, 0}, {0, 50}},
                       {{0, 50}, {-50, 0}},
                       {{-50, 0}, {0, -50}},
                       {{0, -50}, {50, 0}}});
    CImageTrace tracer;
    tracer.MarkBranches(loop.list);
    // Both ends of this piece meet only each other, so it hangs on nothing else and is marked.
    EXPECT_TRUE(loop.list[0]->m_bCentreMark);
    tracer.MarkBranches(star.list);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(star.list[static_cast<std::size_t>(i)]->m_bCentreMark) << i;  // crowded centre
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_FALSE(star.list[static_cast<std::size_t>(i)]->m_bCentreMark) << i;  // joints of three
    }
}

TEST(LinkIntoLoopsTest, OpenPolylineGivesItselfAndItsReverse) {
    CImageTrace tracer;
    PolylineList one({{{0, 0}, {5, 0}, {5, 5}}});
    tracer.AddPolylines(one.list);
    // The linking follows the pieces in both directions, so an open polyline yields two results
    // with the same points in opposite order.
    tracer.LinkIntoLoops();
    ASSERT_EQ(tracer.GetPolylines().size(), 2u);
    EXPECT_EQ(Points(*tracer.GetPolylines()[0]), (std::vector<XY>{{0, 0}, {5, 0}, {5, 5}}));
    EXPECT_EQ(Points(*tracer.GetPolylines()[1]), (std::vector<XY>{{5, 5}, {5, 0}, {0, 0}}));

    // A triangle of three pieces walks round both ways: two closed loops with the joints twice.
    CImageTrace triangle;
    PolylineList pieces({{{0, 0}, {10, 0}}, {{10, 0}, {5, 8}}, {{5, 8}, {0, 0}}});
    triangle.AddPolylines(pieces.list);
    triangle.LinkIntoLoops();
    ASSERT_EQ(triangle.GetPolylines().size(), 2u);
    for (CPolyline* loop : triangle.GetPolylines()) {
        // Three pieces of two vertices give 6 because the pieces are strung together whole: each
        // joint appears once as an end and once as a start.
        EXPECT_EQ(loop->GetCount(), 6);
        EXPECT_TRUE(loop->IsClosed());
    }

    CImageTrace empty;
    empty.LinkIntoLoops();
    EXPECT_TRUE(empty.GetPolylines().empty());
}

TEST(BuildPunchCirclesTest, ThirteenVerticesPerPointAndNoneWithoutPoints) {
    MachineParameters machine;
    // The factor 300 / 25.4 is the pixels per millimetre at 300 dpi, about 11.81, so 2 mm become
    // about 23.6 pixels. The machine value is used as a radius, without halving.
    machine.m_dLocationPtRadius = 2.0;
    CImageTrace tracer;
    tracer.m_pMachinePara = &machine;
    EXPECT_TRUE(tracer.BuildPunchCircles(10.0).empty());

    tracer.m_vecPunchPoints.push_back(new CPoint3D(100, 50, 0));
    tracer.m_vecPunchPoints.push_back(new CPoint3D(-20, 7, 0));
    PolylineList circles;
    circles.list = tracer.BuildPunchCircles(300.0 / 25.4);
    ASSERT_EQ(circles.list.size(), 2u);
    const double r = 2.0 * 300.0 / 25.4;
    for (std::size_t i = 0; i < 2; ++i) {
        const CPoint3D c = *tracer.m_vecPunchPoints[i];
        const CPolyline& circle = *circles.list[i];
        // Twelve steps round the circle plus the closing vertex.
        ASSERT_EQ(circle.GetCount(), 13);
        EXPECT_TRUE(circle.m_bPunch);
        for (int k = 0; k < 13; ++k) {
            const CPoint3D v = circle.GetVertex(k);
            EXPECT_NEAR(std::hypot(v.m_dX - c.m_dX, v.m_dY - c.m_dY), r, 1e-9);
            EXPECT_EQ(v.m_dZ, 0.0);
        }
        // The ring starts at angle 0, to the right of the centre.
        EXPECT_NEAR(circle.GetVertex(0).m_dX, c.m_dX + r, 1e-9);
        // Compared for exact equality: the closing vertex has to repeat the first one and not just
        // come close to it by rounding.
        EXPECT_EQ(circle.GetVertex(0).m_dX, circle.GetVertex(12).m_dX);
        EXPECT_EQ(circle.GetVertex(0).m_dY, circle.GetVertex(12).m_dY);
    }
    // Copies keep the punch flag.
    tracer.AddPolylines(circles.list);
    EXPECT_TRUE(tracer.GetPolylines()[0]->m_bPunch);
}

namespace {

// A document that records what the tracer commits.
class RecordingDocument : public CTraceDocument {
public:
    // Snapshot of one AddCompoundCurve call: each line is kept as start x, start y, end x, end y,
    // because the entities themselves are deleted during the call.
    struct Added {
        std::vector<std::array<double, 4>> lines;
        int cutter;
        double offset;
        // The import flag as it stood during the call, so a test can see that it was on while
        // curves were added although it is off again afterwards.
        bool importing;
    };
    // Owns the curves; the pointers given out by AddCompoundCurve and GetCurve are borrowed and
    // end with DeleteContents.
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    std::vector<Added> added;
    // Order of the steps that concern the whole document. Added curves are not logged here but in
    // added.
    std::vector<std::string> calls;
    bool importing = false;
    std::size_t classified = 0;
    bool cutOutOfBound = false;

    void DeleteContents() override {
        calls.push_back("delete");
        curves.clear();
    }
    // Takes over the segments: their coordinates are copied out first, then each one is deleted,
    // so the caller must not touch them after the call.
    CCompoundCurve* AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset) override {
        Added a{{}, cutter, offset, importing};
        for (CEntity* e : segments) {
            // The cast is unchecked and relies on the tracer handing over nothing but lines.
            auto* line = static_cast<CLine*>(e);
            a.lines.push_back({line->m_pStartDot->m_dX, line->m_pStartDot->m_dY, line->m_pEndDot->m_dX,
                               line->m_pEndDot->m_dY});
            delete e;
        }
        added.push_back(a);
        curves.push_back(std::make_unique<CCompoundCurve>());
        // Starts out set so that the test can see the commit reset it to 0.
        curves.back()->m_bUsed = 1;
        // The curve sits in its own heap block, so this pointer stays valid when the vector grows
        // with later calls.
        return curves.back().get();
    }
    int GetCurveCount() const override { return static_cast<int>(curves.size()); }
    CCompoundCurve* GetCurve(int i) const override { return curves[static_cast<std::size_t>(i)].get(); }
    void RecomputeExtents() override { calls.push_back("extents"); }
    void ResetCurveGroups() override { calls.push_back("groups"); }
    // Only the number of curves and the first flag are recorded; the last two flags are ignored.
    void ClassifyContainment(const std::vector<CCompoundCurve*>& c, bool cut, bool, bool) override {
        calls.push_back("classify");
        classified = c.size();
        cutOutOfBound = cut;
    }
    void SetImporting(bool on) override { importing = on; }
};

}  // namespace

TEST(AddCurvesToDocumentTest, ScalesCommitsAndGivesPunchCirclesCutterThree) {
    MachineParameters machine;
    // The setting is stated in the negative, so 1 here has to reach ClassifyContainment as a cut
    // flag of false.
    machine.m_bNotCutOutofBound = 1;
    // The second scale turns pixels at 300 dpi into millimetres: 300 pixels become 25.4 mm and 150
    // become 12.7 mm.
    for (const double scale : {1.0, 25.4 / 300.0}) {
        RecordingDocument doc;
        doc.curves.push_back(std::make_unique<CCompoundCurve>());  // the previous job
        CImageTrace tracer;
        tracer.m_pTraceDocument = &doc;
        tracer.m_pMachinePara = &machine;
        PolylineList input({{{0, 0}, {300, 0}, {300, 150}}, {{7, 7}}});
        tracer.AddPolylines(input.list);
        PolylineList punch({{{10, 10}, {20, 10}}});
        // This flag alone makes the difference between cutter 3 and the -1 of the ordinary curve.
        punch.list[0]->m_bPunch = true;
        tracer.AddPolylines(punch.list);
        tracer.AddCurvesToDocument(scale);

        ASSERT_EQ(doc.added.size(), 2u) << scale;  // the one-vertex polyline adds nothing
        EXPECT_EQ(doc.calls.front(), "delete");
        // Three vertices give two lines; the checks below read the end x of the first and the end
        // y of the second.
        ASSERT_EQ(doc.added[0].lines.size(), 2u);
        EXPECT_DOUBLE_EQ(doc.added[0].lines[0][2], 300 * scale);
        EXPECT_DOUBLE_EQ(doc.added[0].lines[1][3], 150 * scale);
        EXPECT_EQ(doc.added[0].cutter, -1);
        EXPECT_EQ(doc.added[1].cutter, 3);
        EXPECT_EQ(doc.added[0].offset, 0.0);
        EXPECT_TRUE(doc.added[0].importing);
        EXPECT_FALSE(doc.importing);
        // The commit also empties the tracer, so a second commit would have nothing to add.
        EXPECT_TRUE(tracer.GetPolylines().empty());
        // Two and not three: the curve of the previous job is gone before the classification runs.
        EXPECT_EQ(doc.classified, 2u);
        EXPECT_FALSE(doc.cutOutOfBound);
        EXPECT_EQ(doc.curves[0]->m_bUsed, 0);
        // The old content has to go before anything is added, and extents, groups and containment
        // come in this order afterwards. With the delete later, the new curves would be lost.
        EXPECT_EQ(doc.calls, (std::vector<std::string>{"delete", "extents", "groups", "classify"}));
    }
    // Nothing traced, or a scale that is not a number: the document is untouched.
    for (const double scale : {1.0, std::nan("")}) {
        RecordingDocument doc;
        CImageTrace tracer;
        tracer.m_pTraceDocument = &doc;
        // Only the NaN round gets a polyline, so there the scale is the sole reason for doing
        // nothing; the round with scale 1.0 has a valid scale but no curves.
        if (std::isnan(scale)) {
            PolylineList input({{{0, 0}, {1, 0}}});
            tracer.AddPolylines(input.list);
        }
        tracer.AddCurvesToDocument(scale);
        // Not even "delete" may be recorded: a refused commit must leave the drawing already in
        // the document.
        EXPECT_TRUE(doc.calls.empty());
        EXPECT_TRUE(doc.added.empty());
    }
}

TEST(ImageTraceTest, ClearedBezierListAddsNothingAndSingleChar) {
    CImageTrace tracer;
    tracer.ClearCurves();
    // Right after the clearing the list must be valid and empty, not hold pointers to deleted
    // sets.
    tracer.AddPolylinesFromBezierCurves(tracer.m_vecBeziers);
    EXPECT_TRUE(tracer.GetPolylines().empty());
    EXPECT_TRUE(IsSingleChar(CString("/"), '/'));
    // The whole string has to be that one character, so a doubled one and an empty string both
    // fail.
    EXPECT_FALSE(IsSingleChar(CString("//"), '/'));
    EXPECT_FALSE(IsSingleChar(CString(""), '/'));
}

TEST(ImageTraceTest, LoadImageOfAMissingOrBrokenFileHoldsNoPicture) {
    const std::string folder = ::testing::TempDir();
    const std::string broken = folder + "/broken.png";
    {
        FILE* f = std::fopen(broken.c_str(), "wb");
        // Starts with the PNG signature, so the file looks like a picture, but no valid image data
        // follows and decoding has to fail.
        std::fputs("\x89PNG\r\n\x1a\nnot really", f);
        std::fclose(f);
    }
    for (const std::string& path : {folder + "/missing.jpg", broken, std::string()}) {
        CImageTrace tracer;
        // Puts a picture in place first, so the null checks show that a failed load drops the old
        // one instead of leaving it to be taken for the new file.
        tracer.SetImageFromMat(cv::Mat(4, 4, CV_8UC3, cv::Scalar(0, 0, 0)));
        tracer.SetImagePath(CString(path.c_str()));
        EXPECT_EQ(tracer.LoadImage(), nullptr) << path;
        EXPECT_EQ(tracer.GetImage(), nullptr);
    }
}

// Time of a large drawing: printed, not checked (the machine is shared).
TEST(TraceSkeletonTest, LargeDrawingTiming) {
    cv::Mat image(3000, 4000, CV_8UC3, cv::Scalar(255, 255, 255));
    // Each of the 12 rectangles is 200 wide with 100 between neighbours, and its circle of radius
    // 80 stays 20 short of the sides. That gives 24 separate closed strokes, the last ending at
    // column 3600 of 4000.
    for (int i = 0; i < 12; ++i) {
        cv::rectangle(image, cv::Point(100 + 300 * i, 100), cv::Point(300 + 300 * i, 2800),
                      cv::Scalar(0, 0, 0), 5);
        cv::circle(image, cv::Point(200 + 300 * i, 1500), 80, cv::Scalar(0, 0, 0), 5);
    }
    CImageTrace tracer;
    int progressCalls = 0;
    // The callback holds a reference to the local counter, so the counter has to outlive the
    // tracing call.
    tracer.m_progress = [&](int, int) { ++progressCalls; };
    // The steady clock is not moved by changes of the system time, so the difference is a true
    // duration.
    const auto t0 = std::chrono::steady_clock::now();
    tracer.TraceSkeleton(image, FullCrop(image));
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_GT(progressCalls, 0);
    EXPECT_FALSE(tracer.GetPolylines().empty());
    std::printf(
        "TraceSkeleton of 4000 x 3000: %lld ms, %zu polylines\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()),
        tracer.GetPolylines().size());
}
