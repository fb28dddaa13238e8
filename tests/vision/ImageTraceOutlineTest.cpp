// Tracing pictures into outlines: accuracy on pictures with known outlines, the edge cases of the
// trace, and bad pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <typeinfo>

#include "geometry/polyline/PolylineRecords.h"
#include "tests/vision/TraceTestSupport.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/trace/KRVImageTrace.h"

using namespace trace_test;

namespace {

// Traces pictures through CImageTrace::TraceImage and KRVImageTrace and compares the outlines with
// known shapes, with recorded digests or with a second way of getting the same result.
// TraceOutlines copies the polylines into plain point lists, because they belong to a tracer that
// ends with the call. The later tests go below the tracer: they check the packed bitmap handed to
// potrace against OpenCV's own conversion and threshold, and the grouping of potrace's paths into
// regions with holes. Bits are set for bright pixels, so dark shapes appear as holes of a bright
// region, the outermost of which is the white frame put round the picture. The limit on the
// packer's instructions is shared state that the bitmap tests change and restore.
std::vector<Outline> TraceOutlines(const cv::Mat& picture, const PictureRecognitionParameters& para) {
    CImageTrace tracer;
    tracer.TraceImage(&para, &picture);
    std::vector<Outline> out;
    for (CPolyline* p : tracer.GetPolylines()) {
        out.push_back(FromPolyline(*p));
    }
    return out;
}

// The outline whose centroid lies nearest to the point.
const Outline* Nearest(const std::vector<Outline>& outlines, Pt at) {
    // Returns a pointer into the given vector, valid as long as that vector is unchanged, or null
    // for an empty one. Of two equally near outlines the first is taken.
    const Outline* best = nullptr;
    double bestDistance = 1e300;
    for (const Outline& o : outlines) {
        const Pt c = Centroid(o);
        const double d = std::hypot(c.x - at.x, c.y - at.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = &o;
        }
    }
    return best;
}

// The light outlines are painted over the dark ones, which is how the ring gets its hole. The
// limit is the largest Hausdorff distance allowed, in pixels.
struct AccuracyCase {
    const char* name;
    int w;
    int h;
    std::vector<Outline> dark;   // filled black
    std::vector<Outline> light;  // filled white afterwards
    double limit;
};

TEST(ImageTraceOutlineTest, TracedOutlinesFollowTheTrueOnes) {
    const std::vector<AccuracyCase> cases = {
        {"disc r 120", 640, 480, {CircleOutline(320.3, 240.7, 120)}, {}, 1.0},
        {"rectangle 300 x 200 turned 17 degrees",
         640,
         480,
         {RotatedRectangle(320, 240, 300, 200, 17)},
         {},
         1.5},
        {"ring 150 / 80", 640, 480, {CircleOutline(320, 240, 150)}, {CircleOutline(320, 240, 80)}, 1.0},
        {"five-pointed star (tips of 48 degrees)", 640, 480, {Star(320, 240, 200, 90)}, {}, 1.5},
        // The regular star's tips of 36 degrees: the binarisation itself cuts the last 1.5 to 2
        // pixels of a tip off (the contour finder is as far off), so it has a wider bound.
        {"five-pointed star (regular, tips of 36 degrees)", 640, 480, {Star(320, 240, 200, 76.4)}, {}, 2.0},
    };
    const PictureRecognitionParameters para = AccuracyParameters();
    for (const AccuracyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Shape> dark;
        std::vector<Shape> light;
        for (const Outline& o : c.dark) {
            dark.push_back(ShapeOf(o));
        }
        for (const Outline& o : c.light) {
            light.push_back(ShapeOf(o));
        }
        const cv::Mat picture = Render(c.w, c.h, dark, light);
        const std::vector<Outline> traced = TraceOutlines(picture, para);
        const std::vector<Outline> contours = ContoursOf(picture, para.m_thread_value);
        // The outlines used for drawing serve as the truth as well: one for the simple shapes, two
        // for the ring.
        std::vector<Outline> truths = c.dark;
        truths.insert(truths.end(), c.light.begin(), c.light.end());
        // Also guards the access to the first traced outline below, as there is at least one truth
        // in each case.
        ASSERT_EQ(traced.size(), truths.size());
        for (const Outline& truth : truths) {
            // The ring's two outlines share a centre: pick by mean radius instead of centroid.
            const Outline* mine = &traced[0];
            const Outline* theirs = contours.empty() ? nullptr : &contours[0];
            double bestMine = 1e300;
            // The traced outline with the smallest Hausdorff distance is taken, which tells the
            // ring's radii of 150 and 80 apart where equal centroids could not.
            for (const Outline& o : traced) {
                const double h = Hausdorff(o, truth);
                if (h < bestMine) {
                    bestMine = h;
                    mine = &o;
                }
            }
            // The contour finder's result is printed for comparison and not asserted; it would
            // show as 1e300 if no contour had been found.
            double bestTheirs = 1e300;
            for (const Outline& o : contours) {
                bestTheirs = std::min(bestTheirs, Hausdorff(o, truth));
            }
            (void)theirs;
            std::printf("[ outline  ] %-48s traced %.3f px, findContours %.3f px\n", c.name, bestMine,
                        bestTheirs);
            EXPECT_LE(bestMine, c.limit);
            // After the transform to y up every outline runs counter-clockwise.
            EXPECT_GT(SignedArea(*mine), 0.0);
        }
    }
}

TEST(ImageTraceOutlineTest, SheetOfRandomDiscs) {
    const int w = 2000;
    const int h = 1500;
    // The fixed seed 7 gives the same discs on each run, so the printed worst distances can be
    // compared between runs.
    const std::vector<Disc> discs = RandomDiscs(w, h, 200, 7);
    // Makes sure that the generator placed all the discs asked for, as the later counts are
    // compared with the size of this list.
    ASSERT_EQ(discs.size(), 200u);
    const cv::Mat picture = DiscSheet(discs, w, h);
    const PictureRecognitionParameters para = AccuracyParameters();
    const std::vector<Outline> traced = TraceOutlines(picture, para);
    const std::vector<Outline> contours = ContoursOf(picture, para.m_thread_value);
    ASSERT_EQ(traced.size(), discs.size());
    double worstMine = 0.0;
    double worstTheirs = 0.0;
    for (const Disc& d : discs) {
        const Outline truth = CircleOutline(d.cx, d.cy, d.r);
        // Picking by centroid is enough here, since the discs have different centres and the count
        // above has shown one outline for each.
        const Outline* mine = Nearest(traced, {d.cx, d.cy});
        ASSERT_NE(mine, nullptr);
        worstMine = std::max(worstMine, Hausdorff(*mine, truth));
        if (const Outline* theirs = Nearest(contours, {d.cx, d.cy})) {
            worstTheirs = std::max(worstTheirs, Hausdorff(*theirs, truth));
        }
    }
    std::printf("[ outline  ] 200 random discs: worst traced %.3f px, findContours %.3f px\n", worstMine,
                worstTheirs);
    EXPECT_LE(worstMine, 1.0);
}

// Builds a polyline list with one marker polyline, to see whether a trace replaced it.
struct TracerWithMarker {
    // The marker is a single vertex at (-5, -5), outside the traced pictures. The struct does not
    // delete it after pushing it into the tracer's list.
    CImageTrace tracer;
    CPolyline* marker;
    TracerWithMarker() {
        marker = new CPolyline();
        marker->AddVertexXYZ(-5, -5, 0);
        tracer.m_vecPolylines.push_back(marker);
    }
    // Compares the pointer, so a new polyline list of the same length is not mistaken for the old
    // one.
    bool Kept() const { return tracer.m_vecPolylines.size() == 1 && tracer.m_vecPolylines[0] == marker; }
};

// A dark square with a white island that holds a dark dot, on a 200 x 200 picture.
cv::Mat NestedPicture() {
    // Squares of 160, 80 and 20 pixels inside each other, so the outlines alternate between dark
    // and bright and have areas of 25600, 6400 and 400.
    cv::Mat picture = White(200, 200);
    cv::rectangle(picture, cv::Rect(20, 20, 160, 160), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::rectangle(picture, cv::Rect(60, 60, 80, 80), cv::Scalar(255, 255, 255), cv::FILLED);
    cv::rectangle(picture, cv::Rect(90, 90, 20, 20), cv::Scalar(0, 0, 0), cv::FILLED);
    return picture;
}

CRect3D Bounds(const CPolyline& p) {
    return p.ComputeBoundingRect();
}

TEST(ImageTraceOutlineTest, EdgeCasesOfTheTrace) {
    const PictureRecognitionParameters base = AccuracyParameters();
    {
        SCOPED_TRACE("no picture: nothing changes");
        TracerWithMarker t;
        // Neither an argument nor a picture held by the tracer is there, so the call has to return
        // before it clears the list.
        t.tracer.TraceImage(&base);
        EXPECT_TRUE(t.Kept());
    }
    {
        SCOPED_TRACE("the held picture is traced without an argument");
        TracerWithMarker t;
        cv::Mat picture = White(100, 80);
        cv::rectangle(picture, cv::Rect(10, 10, 30, 20), cv::Scalar(0, 0, 0), cv::FILLED);
        t.tracer.SetImageFromMat(picture);
        t.tracer.TraceImage(&base);
        ASSERT_EQ(t.tracer.m_vecPolylines.size(), 1u);
        const CRect3D r = Bounds(*t.tracer.m_vecPolylines[0]);
        // Outlines run along the outer edges of the pixels: 30 columns starting at 10 end at 40.
        // With y upwards, rows 10 to 30 of a picture 80 high become y = 50 to 70.
        EXPECT_NEAR(r.m_dMinX, 10, 0.5);
        EXPECT_NEAR(r.m_dMaxX, 40, 0.5);
        EXPECT_NEAR(r.m_dMinY, 80 - 30, 0.5);
        EXPECT_NEAR(r.m_dMaxY, 80 - 10, 0.5);
    }
    {
        SCOPED_TRACE("no record: nothing changes");
        TracerWithMarker t;
        const cv::Mat picture = NestedPicture();
        t.tracer.TraceImage(nullptr, &picture);
        EXPECT_TRUE(t.Kept());
    }
    {
        SCOPED_TRACE("a white picture gives an empty list");
        TracerWithMarker t;
        const cv::Mat picture = White(120, 90);
        t.tracer.TraceImage(&base, &picture);
        // Unlike the calls without a picture or a record, this trace ran and found nothing, so the
        // marker has to be gone.
        EXPECT_TRUE(t.tracer.m_vecPolylines.empty());
    }
    {
        SCOPED_TRACE("an all-dark picture gives one outline along the border");
        TracerWithMarker t;
        // cv::Mat takes rows first: the picture is 120 wide and 90 high. The outline has to lie
        // exactly on its border, without a trace of the frame's width in the coordinates.
        const cv::Mat picture(90, 120, CV_8UC3, cv::Scalar(0, 0, 0));
        t.tracer.TraceImage(&base, &picture);
        ASSERT_EQ(t.tracer.m_vecPolylines.size(), 1u);
        const CRect3D r = Bounds(*t.tracer.m_vecPolylines[0]);
        EXPECT_NEAR(r.m_dMinX, 0, 1e-9);
        EXPECT_NEAR(r.m_dMinY, 0, 1e-9);
        EXPECT_NEAR(r.m_dMaxX, 120, 1e-9);
        EXPECT_NEAR(r.m_dMaxY, 90, 1e-9);
        EXPECT_TRUE(t.tracer.m_vecPolylines[0]->IsClosed());
    }
    {
        SCOPED_TRACE("threshold 255: nothing is traced and the list keeps its content");
        TracerWithMarker t;
        PictureRecognitionParameters para = base;
        // No 8-bit grey is above 255, so even the white frame counts as dark and the bitmap holds
        // no bright region at all. This ends differently from the white picture, which empties the
        // list.
        para.m_thread_value = 255;
        const cv::Mat picture = NestedPicture();
        t.tracer.TraceImage(&para, &picture);
        EXPECT_TRUE(t.Kept());
    }
    {
        SCOPED_TRACE("all outlines, then the outermost only");
        const cv::Mat picture = NestedPicture();
        EXPECT_EQ(TraceOutlines(picture, base).size(), 3u);
        PictureRecognitionParameters para = base;
        // Keeps just the outermost bright region, the frame, with its hole. The island and the dot
        // inside it belong to an inner region and go.
        para.m_bExtractOutMost = 1;
        const std::vector<Outline> outer = TraceOutlines(picture, para);
        ASSERT_EQ(outer.size(), 1u);
        EXPECT_NEAR(std::fabs(SignedArea(outer[0])), 160.0 * 160.0, 1.0);
    }
    {
        SCOPED_TRACE("a maximum area that rejects the frame keeps the island's outline");
        const cv::Mat picture = NestedPicture();
        PictureRecognitionParameters para = base;
        para.m_bSizeLimit_y = 1;
        // The picture's 200 pixels plus a frame of 10 on both sides give 220 x 220 = 48400. An
        // area equal to the limit is already rejected.
        para.m_dSizeLimit_y = 220.0 * 220.0;  // not above the padded area: the frame is rejected
        const std::vector<Outline> outlines = TraceOutlines(picture, para);
        ASSERT_EQ(outlines.size(), 2u);  // the island (the frame's dark square goes with the frame)
        std::vector<double> areas;
        for (const Outline& o : outlines) {
            areas.push_back(std::fabs(SignedArea(o)));
        }
        std::sort(areas.begin(), areas.end());
        // After sorting, the dot comes first with 400 and the island second with 6400, whatever
        // order the trace lists them in.
        EXPECT_NEAR(areas[0], 20.0 * 20.0, 1.0);
        EXPECT_NEAR(areas[1], 80.0 * 80.0, 1.0);
        for (const Outline& o : outlines) {
            EXPECT_GT(SignedArea(o), 0.0);
        }
        // With the frame rejected by its area and inner regions excluded by the outermost flag, no
        // outline is left, and the old list stays instead of becoming empty.
        TracerWithMarker t;
        para.m_bExtractOutMost = 1;
        t.tracer.TraceImage(&para, &picture);
        EXPECT_TRUE(t.Kept());
    }
    {
        SCOPED_TRACE("holes not above the minimum area are dropped");
        cv::Mat picture = White(200, 100);
        cv::rectangle(picture, cv::Rect(20, 20, 60, 60), cv::Scalar(0, 0, 0), cv::FILLED);
        cv::rectangle(picture, cv::Rect(120, 40, 10, 10), cv::Scalar(0, 0, 0), cv::FILLED);  // area 100
        PictureRecognitionParameters para = base;
        para.m_bSizeLimit_x = 1;
        // The bound is strict: the small square's area of 100 is not above 100 and goes, but it is
        // above 99 and stays. The large square with 3600 passes both times.
        para.m_dSizeLimit_x = 100;
        EXPECT_EQ(TraceOutlines(picture, para).size(), 1u);
        para.m_dSizeLimit_x = 99;
        EXPECT_EQ(TraceOutlines(picture, para).size(), 2u);
    }
    {
        SCOPED_TRACE("Bezier sample 100 and 0: steps 0.2 and 10 pixels");
        const cv::Mat picture = Render(640, 480, {ShapeOf(CircleOutline(320, 240, 120))}, {});
        PictureRecognitionParameters para = base;
        para.m_dBezierSample = 0;
        const std::vector<Outline> coarse = TraceOutlines(picture, para);
        para.m_dBezierSample = 100;
        const std::vector<Outline> fine = TraceOutlines(picture, para);
        ASSERT_EQ(coarse.size(), 1u);
        ASSERT_EQ(fine.size(), 1u);
        // The perimeter is about 754 pixels.
        EXPECT_GT(coarse[0].size(), 60u);
        EXPECT_LT(coarse[0].size(), 110u);
        EXPECT_GT(fine[0].size(), 300u);
    }
    {
        SCOPED_TRACE("a negative offset takes the offset branch");
        const cv::Mat picture = Render(640, 480, {ShapeOf(CircleOutline(320.5, 240.5, 120))}, {});
        PictureRecognitionParameters para = base;
        // The expected radii are 117 and 123 around the same centre, so a wrong sign would miss
        // the bound of 1 pixel by far.
        for (const double d : {-3.0, 3.0}) {
            para.m_dOffsetDis = d;
            const std::vector<Outline> outlines = TraceOutlines(picture, para);
            ASSERT_EQ(outlines.size(), 1u);
            // A positive distance grows the dark shape's outline, a negative one shrinks it.
            EXPECT_LE(Hausdorff(outlines[0], CircleOutline(320.5, 240.5, 120 + d)), 1.0) << d;
        }
    }
}

// A digest of the traced polylines, vertex for vertex (to 1e-9 pixel), with their count.
std::uint64_t TraceDigest(const cv::Mat& picture, const PictureRecognitionParameters& para) {
    // Two lists give the same digest if they have the same number of polylines, the same vertex
    // counts and the same coordinates in the same order, after rounding. A digest tells that
    // something changed but not what.
    CImageTrace tracer;
    tracer.TraceImage(&para, &picture);
    std::uint64_t hash = 1469598103934665603ull;
    // Feeds the value in byte by byte, the lowest first. The multiplication after each byte makes
    // the result depend on the order as well as on the values.
    auto mix = [&hash](long long value) {
        for (int b = 0; b < 8; ++b) {
            hash = (hash ^ static_cast<std::uint64_t>((value >> (8 * b)) & 0xff)) * 1099511628211ull;
        }
    };
    mix(static_cast<long long>(tracer.m_vecPolylines.size()));
    for (const CPolyline* polyline : tracer.m_vecPolylines) {
        // Mixing in the count keeps apart two lists with the same vertices divided differently
        // between their polylines.
        mix(polyline->GetCount());
        for (INT_PTR i = 0; i < polyline->GetCount(); ++i) {
            // Rounded to whole units of 1e-9 pixel, so 1.5 enters as 1500000000 and differences
            // far below that seldom matter.
            mix(std::llround(polyline->m_pts[i]->m_dX * 1e9));
            mix(std::llround(polyline->m_pts[i]->m_dY * 1e9));
        }
    }
    return hash;
}

// The trace gives the outlines it gave when the picture was first framed, converted to grey and
// thresholded in copies of its own: colour, grey and four-channel pictures, regions of interest,
// shapes cut by the picture's border, thresholds at both ends, an offset of the outlines. A region
// of interest is framed in white like a whole picture (the copy once framed a colour one with the
// pixels around it in the larger picture, tracing what lay outside it): it traces as the same
// region in grey does.
TEST(ImageTraceOutlineTest, OutlinesStayAsTheFramedCopyGaveThem) {
    cv::Mat sheet = DiscSheet(RandomDiscs(700, 500, 30, 11), 700, 500);
    cv::circle(sheet, {0, 0}, 60, cv::Scalar(10, 200, 40), cv::FILLED);      // cut by two sides
    cv::circle(sheet, {699, 250}, 45, cv::Scalar(90, 20, 160), cv::FILLED);  // cut by the right side
    cv::rectangle(sheet, cv::Rect(300, 470, 120, 30), cv::Scalar::all(0), cv::FILLED);  // on the bottom
    // Grey and four-channel versions of the same sheet: their cases below carry the digests of the
    // colour ones, so the three kinds of picture have to trace alike.
    cv::Mat grey;
    cv::cvtColor(sheet, grey, cv::COLOR_BGR2GRAY);
    cv::Mat bgra;
    cv::cvtColor(sheet, bgra, cv::COLOR_BGR2BGRA);
    // A region that starts and ends inside the sheet: its rows are not contiguous in memory, and
    // real pixels surround it on all four sides.
    const cv::Rect window(37, 21, 611, 433);
    PictureRecognitionParameters offset = AccuracyParameters();
    offset.m_dOffsetDis = 1.5;
    PictureRecognitionParameters dark = AccuracyParameters();
    dark.m_thread_value = 40;
    PictureRecognitionParameters bright = AccuracyParameters();
    bright.m_thread_value = 254;
    PictureRecognitionParameters outermost = AccuracyParameters();
    outermost.m_bExtractOutMost = 1;
    struct Case {
        const char* name;
        cv::Mat picture;
        PictureRecognitionParameters para;
        std::uint64_t digest;
    };
    // The digests are recorded results. A deliberate change of the trace that moves vertices needs
    // new numbers here; equal numbers within the table are meant to stay equal. That "outermost
    // only" has the digest of the plain trace shows that leaving out inner regions changes nothing
    // on this sheet.
    const std::vector<Case> cases = {
        {"colour", sheet, AccuracyParameters(), 3169187426374225374ull},
        {"colour window", sheet(window), AccuracyParameters(), 13136066660592646194ull},
        {"grey", grey, AccuracyParameters(), 3169187426374225374ull},
        {"grey window", grey(window), AccuracyParameters(), 13136066660592646194ull},
        {"four channels", bgra, AccuracyParameters(), 3169187426374225374ull},
        {"four channels window", bgra(window), AccuracyParameters(), 13136066660592646194ull},
        {"offset", sheet, offset, 15032360065979770623ull},
        {"dark threshold", sheet, dark, 14132544490868093860ull},
        {"bright threshold", sheet, bright, 4781343162971035726ull},
        {"outermost only", sheet, outermost, 3169187426374225374ull},
        {"narrow", sheet(cv::Rect(0, 0, 7, 500)), AccuracyParameters(), 9722446964416647961ull},
        {"narrow grey", grey(cv::Rect(0, 0, 7, 500)), AccuracyParameters(), 9722446964416647961ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceDigest(c.picture, c.para), c.digest) << c.name;
    }
}

// Every field of the vertex as the fresh trace's vertex has it.
void ExpectSameVertex(const CPoint3D& got, const CPoint3D& fresh) {
    // Compares the objects' actual types through the references, so that a vertex of a derived
    // kind left in a reused polyline is noticed even if its fields match.
    EXPECT_TRUE(typeid(got) == typeid(CPoint3D));
    // Exact comparison without a tolerance: the same steps on the same picture have to give the
    // same doubles.
    EXPECT_EQ(got.m_dX, fresh.m_dX);
    EXPECT_EQ(got.m_dY, fresh.m_dY);
    EXPECT_EQ(got.m_dZ, fresh.m_dZ);
    EXPECT_EQ(got.m_nUser, fresh.m_nUser);
    EXPECT_EQ(got.m_dTurnFactor, fresh.m_dTurnFactor);
    EXPECT_EQ(got.m_dSpeedRatio, fresh.m_dSpeedRatio);
    EXPECT_EQ(got.m_bFlag, fresh.m_bFlag);
    EXPECT_EQ(got.m_dParam, fresh.m_dParam);
    EXPECT_EQ(got.m_bHidden, fresh.m_bHidden);
    EXPECT_EQ(got.m_bStippled, fresh.m_bStippled);
    EXPECT_EQ(got.m_nRef1, fresh.m_nRef1);
    EXPECT_EQ(got.m_nRef2, fresh.m_nRef2);
    EXPECT_EQ(got.m_nVertexMark, fresh.m_nVertexMark);
}

// A tracer that traced before (more outlines or fewer, vertices marked by later steps, a polyline
// of another kind of vertex put in its list) traces each picture exactly as a fresh tracer does:
// every polyline, its closed state and every field of every vertex.
TEST(ImageTraceOutlineTest, ARetraceGivesWhatAFreshTracerGives) {
    const cv::Mat sheet = DiscSheet(RandomDiscs(700, 500, 30, 11), 700, 500);
    const cv::Mat disc = Render(200, 160, {ShapeOf(CircleOutline(100.3, 80.6, 50))}, {});
    const PictureRecognitionParameters plain = AccuracyParameters();
    PictureRecognitionParameters offset = AccuracyParameters();
    offset.m_dOffsetDis = 1.5;
    struct Step {
        const char* name;
        const cv::Mat* picture;
        const PictureRecognitionParameters* para;
    };
    // The order makes the list shrink, grow, keep its size, change its parameters and shrink
    // again, so that reuse of old polylines is tried in each of these situations.
    const std::vector<Step> steps = {
        {"sheet", &sheet, &plain},
        {"disc after the sheet", &disc, &plain},
        {"sheet after the disc", &sheet, &plain},
        {"sheet again", &sheet, &plain},
        {"offset sheet", &sheet, &offset},
        {"disc after the offset", &disc, &plain},
    };
    // This one tracer lives through all the steps and carries its polylines from one to the next,
    // while the one it is compared with is built anew each time.
    CImageTrace tracer;
    auto* marker = new CPolyline();
    // The polyline takes over a vertex of the derived type CEvt. If the first trace reused that
    // object in place, the type check would fail.
    marker->AdoptVertex(new CPolyline::CEvt(CPoint3D(1, 2, 3), 4));
    marker->AddVertexXYZ(5, 6, 7);
    tracer.m_vecPolylines.push_back(marker);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // What later steps write on the vertices they are given.
        for (CPolyline* polyline : tracer.m_vecPolylines) {
            for (INT_PTR i = 0; i < polyline->GetCount(); ++i) {
                CPoint3D& v = *polyline->m_pts[i];
                v.m_dZ = 9.0;
                v.m_nUser = 3;
                v.m_dTurnFactor = 2.0;
                v.m_dSpeedRatio = 0.5;
                v.m_bFlag = true;
                v.m_dParam = 4.0;
                v.m_bHidden = true;
                v.m_bStippled = true;
                v.m_nRef1 = 7;
                v.m_nRef2 = 8;
                v.m_nVertexMark = 1;
            }
        }
        tracer.TraceImage(step.para, step.picture);
        CImageTrace fresh;
        fresh.TraceImage(step.para, step.picture);
        // Without this, two empty lists would compare as equal and the step would test nothing.
        ASSERT_FALSE(fresh.m_vecPolylines.empty());
        ASSERT_EQ(tracer.m_vecPolylines.size(), fresh.m_vecPolylines.size());
        for (std::size_t k = 0; k < fresh.m_vecPolylines.size(); ++k) {
            const CPolyline& got = *tracer.m_vecPolylines[k];
            const CPolyline& want = *fresh.m_vecPolylines[k];
            EXPECT_EQ(got.m_nClosed, want.m_nClosed);
            ASSERT_EQ(got.GetCount(), want.GetCount()) << k;
            for (INT_PTR i = 0; i < want.GetCount(); ++i) {
                ExpectSameVertex(*got.m_pts[i], *want.m_pts[i]);
            }
            // Stops at the first polyline that differs, as the vertex checks do not end the test
            // themselves and would otherwise report thousands of lines.
            ASSERT_FALSE(HasFailure()) << "polyline " << k;
        }
    }
}

TEST(ImageTraceOutlineTest, FlatteningStepsGiveAtLeastThreePointsASegment) {
    const CPoint3D a(0, 0, 0);
    const CPoint3D b(1, 0, 0);
    const CPoint3D c(2, 0, 0);
    const CPoint3D d(3, 0, 0);
    // The control points span a length of 3. A step of 10 asks for less than one piece and is
    // raised to the minimum of 3, while 3 / 0.2 gives 15.
    EXPECT_EQ(BezierStepCount(a, b, c, d, 10.0), 3);
    EXPECT_EQ(BezierStepCount(a, b, c, d, 0.2), 15);
    EXPECT_EQ(BezierStepCount(a, b, c, d, 0.0), 3);  // not a count: the minimum
    // At 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8: x = 3 * 3/8 + 3 * 1/8 = 1.5 and y = 3 *
    // 3/8 + 3 * 3/8 = 2.25.
    const CPoint3D mid = BezierPoint(a, CPoint3D(0, 3, 0), CPoint3D(3, 3, 0), d, 0.5);
    EXPECT_DOUBLE_EQ(mid.m_dX, 1.5);
    EXPECT_DOUBLE_EQ(mid.m_dY, 2.25);
}

TEST(ImageTraceOutlineTest, BitmapHasTheLeftmostPixelInTheMostSignificantBit) {
    std::mt19937 random(2);
    // The word size depends on the platform, so the bit positions below are calculated from it and
    // not written as 64.
    constexpr int kBits = static_cast<int>(sizeof(potrace_word) * 8);
    // Tries each width up to 70, which covers both sides of a 64-bit word's end, and then steps of
    // 13 up to 200 for rows of several words.
    for (int w = 1; w <= 200; w += (w < 70 ? 1 : 13)) {
        cv::Mat binary(3, w, CV_8UC1);
        for (int y = 0; y < binary.rows; ++y) {
            for (int x = 0; x < w; ++x) {
                // The four values 0, 1, 128 and 255 lie next to the thresholds tried, where a
                // comparison that is wrong by one or treats bytes as signed would show.
                const unsigned v = random() % 4;
                binary.at<unsigned char>(y, x) = static_cast<unsigned char>(v == 0   ? 0
                                                                            : v == 1 ? 255
                                                                            : v == 2 ? 1
                                                                                     : 128);
            }
        }
        // The packed comparison gives cv::threshold's binary picture, bit for bit.
        for (const int threshold : {-1, 0, 1, 127, 128, 254, 255, 300}) {
            // The comparison is strict, greater than the threshold. -1 therefore sets all pixels,
            // and 255 and 300 set none, although 300 does not fit into a byte.
            cv::Mat thresholded;
            cv::threshold(binary, thresholded, threshold, 255, cv::THRESH_BINARY);
            TraceBitmap bitmap;
            BuildTraceBitmap(binary, threshold, bitmap);
            // Rows are rounded up to whole words: with 64 bits, a width of 64 takes one word and
            // 65 takes two.
            ASSERT_EQ(bitmap.m_bitmap.dy, (w + kBits - 1) / kBits);
            for (int y = 0; y < binary.rows; ++y) {
                // Runs on past the picture's width to the end of the last word, so the unused bits
                // are checked to be clear too. The later tests compare whole words and depend on
                // that.
                for (int x = 0; x < bitmap.m_bitmap.dy * kBits; ++x) {
                    const potrace_word word = bitmap.m_bitmap.map[y * bitmap.m_bitmap.dy + x / kBits];
                    // For x = 0 the shift is kBits - 1, which brings the top bit down; the last
                    // pixel of a word needs no shift.
                    const bool set = ((word >> (kBits - 1 - x % kBits)) & 1) != 0;
                    const bool expected = x < w && thresholded.at<unsigned char>(y, x) > 0;
                    ASSERT_EQ(set, expected) << "width " << w << " threshold " << threshold << " pixel " << x;
                }
            }
        }
    }
}

// Each way of packing a colour bitmap, for a test to run with the packer limited to it (the
// processor's widest again at the end).
struct PackingPaths {
    const std::vector<TraceBitmapInstructions> paths = {
        TraceBitmapInstructions::Plain, TraceBitmapInstructions::Avx2, TraceBitmapInstructions::Avx512};
    // A destructor is used because a failing ASSERT returns from the test at once; the limit would
    // otherwise stay in force for the tests that follow.
    ~PackingPaths() { LimitTraceBitmapInstructions(TraceBitmapInstructions::Avx512); }
};

// The bitmap potrace would get from OpenCV's own steps: the picture alone framed in white, made grey by
// cvtColor, then thresholded.
TraceBitmap ReferenceBitmap(const cv::Mat& picture, int threshold, int frame) {
    // BORDER_ISOLATED makes OpenCV treat a region of a larger picture as if it stood alone, so the
    // frame is white on all sides instead of taking in neighbouring pixels.
    cv::Mat framed;
    cv::copyMakeBorder(picture, framed, frame, frame, frame, frame, cv::BORDER_CONSTANT | cv::BORDER_ISOLATED,
                       cv::Scalar::all(255));
    cv::Mat grey = framed;
    if (picture.channels() == 3) {
        cv::cvtColor(framed, grey, cv::COLOR_BGR2GRAY);
    } else if (picture.channels() == 4) {
        cv::cvtColor(framed, grey, cv::COLOR_BGRA2GRAY);
    }
    TraceBitmap bitmap;
    // Packs with the overload for grey pictures, which has its own test against cv::threshold
    // above. The colour packer is thus checked against OpenCV's grey and not against its own
    // arithmetic.
    BuildTraceBitmap(grey, threshold, bitmap);
    return bitmap;
}

TEST(ImageTraceOutlineTest, ColourBitmapHasOpenCVsGreyForEveryColour) {
    // Every one of the 16.7M colours once, in BGR and in BGRA with a varying alpha.
    cv::Mat bgr(4096, 4096, CV_8UC3);
    cv::Mat bgra(4096, 4096, CV_8UC4);
    // 4096 * 4096 is 2 to the power of 24, the number of colours with three 8-bit channels. The
    // low byte of i is blue and the high one red: i = 0x123456 gives blue 0x56, green 0x34 and red
    // 0x12.
    for (int i = 0; i < 4096 * 4096; ++i) {
        unsigned char* p = bgr.data + 3 * static_cast<std::size_t>(i);
        unsigned char* q = bgra.data + 4 * static_cast<std::size_t>(i);
        p[0] = q[0] = static_cast<unsigned char>(i & 255);
        p[1] = q[1] = static_cast<unsigned char>((i >> 8) & 255);
        p[2] = q[2] = static_cast<unsigned char>(i >> 16);
        // The alpha changes from pixel to pixel and wraps round at 256; the grey must not depend
        // on it.
        q[3] = static_cast<unsigned char>(i * 7);
    }
    const PackingPaths packing;
    for (const cv::Mat* picture : {&bgr, &bgra}) {
        for (const int threshold : {-1, 0, 1, 127, 128, 200, 254, 255}) {
            // Calculated once per threshold outside the loop over the paths, since framing and
            // converting 16.7 million pixels is the slow part.
            const TraceBitmap expected = ReferenceBitmap(*picture, threshold, 0);
            for (const TraceBitmapInstructions path : packing.paths) {
                // Has to come before the packing call, which takes no argument for the path and
                // follows the limit in force.
                LimitTraceBitmapInstructions(path);
                TraceBitmap bitmap;
                BuildTraceBitmap(*picture, threshold, 0, bitmap);
                ASSERT_EQ(bitmap.m_words, expected.m_words)
                    << picture->channels() << " channels, threshold " << threshold << ", path "
                    << static_cast<int>(path);
            }
        }
    }
}

TEST(ImageTraceOutlineTest, FramedBitmapIsTheBitmapOfTheFramedPicture) {
    std::mt19937 random(5);
    struct Case {
        int w;
        int h;
        int frame;
    };
    // Sizes round the word boundary: with 64-bit words, frames of 63, 64 and 70 put the first
    // picture pixel on the last bit of the first word, on the start of the second and on its
    // seventh bit. Frame 0 covers packing without a border, and the 1 x 1 picture is the smallest
    // possible.
    const Case cases[] = {{1, 1, 0},
                          {5, 3, 1},
                          {63, 4, 10},
                          {64, 3, 0},
                          {65, 5, 63},
                          {67, 2, 64},
                          {130, 3, 70},
                          {200, 7, 3},
                          {333, 6, 10},
                          // large enough to be packed in bands on several threads
                          {1000, 800, 10}};
    const PackingPaths packing;
    for (const Case& c : cases) {
        for (const int channels : {1, 3, 4}) {
            // A region of a larger picture: its rows are not contiguous.
            cv::Mat whole(c.h + 2, c.w + 3, CV_8UC(channels));
            // Fills the surroundings of the region as well, so that a packer reading beyond it
            // picks up random pixels and the words differ.
            for (std::size_t i = 0; i < whole.total() * whole.elemSize(); ++i) {
                whole.data[i] = static_cast<unsigned char>(random());
            }
            // The region starts at column 2 and row 1, which leaves spare pixels on all four sides
            // and a row step larger than its own width.
            const cv::Mat picture = whole(cv::Rect(2, 1, c.w, c.h));
            for (const int threshold : {-1, 0, 100, 128, 254, 255}) {
                const TraceBitmap expected = ReferenceBitmap(picture, threshold, c.frame);
                for (const TraceBitmapInstructions path : packing.paths) {
                    LimitTraceBitmapInstructions(path);
                    TraceBitmap bitmap;
                    BuildTraceBitmap(picture, threshold, c.frame, bitmap);
                    // The sizes are compared first, so that a wrong frame is reported as such and
                    // not as a difference somewhere in the words.
                    ASSERT_EQ(bitmap.m_bitmap.w, expected.m_bitmap.w);
                    ASSERT_EQ(bitmap.m_bitmap.h, expected.m_bitmap.h);
                    ASSERT_EQ(bitmap.m_words, expected.m_words)
                        << "width " << c.w << " frame " << c.frame << ", " << channels
                        << " channels, threshold " << threshold << ", path " << static_cast<int>(path);
                }
            }
        }
    }
}

TEST(ImageTraceOutlineTest, RunsOfOneGreyHaveTheBitsOfThatGrey) {
    // Rows of one grey over whole words and a short tail, in BGR and in BGRA with another alpha;
    // one row has a single pixel of a colour whose bytes hold the same value in another order.
    const PackingPaths packing;
    for (const int channels : {3, 4}) {
        for (const int value : {0, 1, 127, 128, 254, 255}) {
            cv::Mat picture(3, 150, CV_8UC(channels), cv::Scalar::all(value));
            if (channels == 4) {
                // Gives the alpha a value different from the colour bytes. A check for runs of one
                // grey that compared alpha as well would take another way here.
                picture.setTo(cv::Scalar(value, value, value, 255 - value));
            }
            // Changes the green byte of pixel 70 in the middle row: the column index counts bytes,
            // hence the factor for the channels. With 64-bit words and no frame it falls into the
            // second word, so one word of the row is mixed among uniform ones.
            picture.at<unsigned char>(1, 70 * channels + 1) = static_cast<unsigned char>(255 - value);
            // value - 1 and value lie directly on both sides of the comparison: a grey of 128 is
            // set for threshold 127 and clear for 128. The outer two give rows that are completely
            // set and completely clear.
            for (const int threshold : {-1, value - 1, value, 255}) {
                for (const int frame : {0, 5}) {
                    const TraceBitmap expected = ReferenceBitmap(picture, threshold, frame);
                    for (const TraceBitmapInstructions path : packing.paths) {
                        LimitTraceBitmapInstructions(path);
                        TraceBitmap bitmap;
                        BuildTraceBitmap(picture, threshold, frame, bitmap);
                        ASSERT_EQ(bitmap.m_words, expected.m_words)
                            << channels << " channels, grey " << value << ", threshold " << threshold
                            << ", frame " << frame << ", path " << static_cast<int>(path);
                    }
                }
            }
        }
    }
}

TEST(ImageTraceOutlineTest, ColourPictureTracesAsItsGreyPicture) {
    cv::Mat noise(120, 170, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat blurred;
    // Blurring turns the noise into soft blobs with greys close together, so rounding differences
    // in the grey conversion would move outlines at the thresholds tried.
    cv::GaussianBlur(noise, blurred, cv::Size(9, 9), 3.0);
    const cv::Mat sheet = DiscSheet(RandomDiscs(700, 500, 30, 3), 700, 500);
    cv::Mat tinted = Render(300, 200, {ShapeOf(Star(150, 100, 80, 35))}, {});
    // Recolours the star's dark pixels. Their new grey is 0.114 * 40 + 0.587 * 200 + 0.299 * 90,
    // about 149, so the fill is dark for the threshold 190 but bright for 60 and 128.
    tinted.setTo(cv::Scalar(40, 200, 90), tinted < 128);
    const cv::Mat pictures[] = {blurred, sheet, tinted};
    PictureRecognitionParameters para = AccuracyParameters();
    for (const cv::Mat& picture : pictures) {
        for (const int threshold : {60, 128, 190}) {
            para.m_thread_value = threshold;
            cv::Mat grey;
            cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
            const std::vector<Outline> fromColour = TraceOutlines(picture, para);
            const std::vector<Outline> fromGrey = TraceOutlines(grey, para);
            ASSERT_EQ(fromColour.size(), fromGrey.size()) << "threshold " << threshold;
            for (std::size_t i = 0; i < fromColour.size(); ++i) {
                ASSERT_EQ(fromColour[i].size(), fromGrey[i].size());
                for (std::size_t k = 0; k < fromColour[i].size(); ++k) {
                    // Exact equality is asked for: both pictures should lead to the same bitmap,
                    // and the trace from there on is the same calculation.
                    ASSERT_EQ(fromColour[i][k].x, fromGrey[i][k].x);
                    ASSERT_EQ(fromColour[i][k].y, fromGrey[i][k].y);
                }
            }
        }
    }
}

// Vertices of a polyline as x and y by turns.
std::vector<double> CoordinatesOf(const CPolyline* polyline) {
    std::vector<double> out;
    // A null polyline gives an empty list through the loop's condition, so a missing outline shows
    // as a difference and not as a crash.
    for (int i = 0; polyline != nullptr && i < polyline->GetCount(); ++i) {
        out.push_back(polyline->GetVertex(i).m_dX);
        out.push_back(polyline->GetVertex(i).m_dY);
    }
    return out;
}

TEST(ImageTraceOutlineTest, GroupsOfPolylinesHoldTheTracedOutlines) {
    // Two dark rings, each round a bright island with a dark dot in it, and a dark square.
    cv::Mat picture(240, 320, CV_8UC3, cv::Scalar(255, 255, 255));
    for (const cv::Point centre : {cv::Point(80, 120), cv::Point(200, 110)}) {
        cv::circle(picture, centre, 50, cv::Scalar(0, 0, 0), cv::FILLED);
        cv::circle(picture, centre, 30, cv::Scalar(255, 255, 255), cv::FILLED);
        cv::circle(picture, centre, 8, cv::Scalar(0, 0, 0), cv::FILLED);
    }
    cv::rectangle(picture, cv::Rect(270, 20, 30, 30), cv::Scalar(0, 0, 0), cv::FILLED);
    const int kFrame = 10;
    TraceBitmap bitmap;
    // The trace below receives a pointer to this bitmap's words, so it is declared outside the
    // loop and stays alive together with the potrace state.
    BuildTraceBitmap(picture, 128, kFrame, bitmap);
    potrace_param_t* param = potrace_param_default();
    // potrace allocates the state and the parameters; both are freed by hand after the loop, and
    // the path list in the state must not be used after that.
    potrace_state_t* state = potrace_trace(param, &bitmap.m_bitmap);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->status, POTRACE_STATUS_OK);
    // Areas in pixels. The minimum of 900 lies above the dots (about 201) and below the islands
    // (about 2827). The maximum of 5e4 lies below the framed picture, 340 * 260 = 88400, so the
    // frame is rejected while the smaller regions stay.
    const struct {
        const char* name;
        double minArea, maxArea;
        int outermost;
    } bounds[] = {{"all", 0, 9999999999.0, -1},
                  {"outermost", 0, 9999999999.0, 1},
                  {"small ones out", 900, 9999999999.0, -1},
                  {"frame out", 0, 5e4, -1}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.name);
        std::vector<TracedOutline> outlines;
        std::vector<double> coordinates;
        // Gives the outlines as one flat list: the vertices lie one after another in coordinates,
        // and an outline knows its first vertex and its count. The groups built next hold the same
        // outlines as polylines.
        CollectOutlines(state->plist, 1.0, b.minArea, b.maxArea, b.outermost, outlines, coordinates);
        std::vector<TraceOutlineGroup> groups =
            CollectOutlineGroups(state->plist, 1.0, b.minArea, b.maxArea, b.outermost);
        // The groups walk the regions and their holes as the outlines do, vertex for vertex.
        std::size_t at = 0;
        for (const TraceOutlineGroup& group : groups) {
            ASSERT_LT(at, outlines.size());
            EXPECT_NE(outlines[at].m_kind, TracedOutline::Kind::Hole);
            EXPECT_EQ(group.m_bFrame, outlines[at].m_kind == TracedOutline::Kind::Frame);
            // Two doubles belong to a vertex: an outline with m_first 10 and m_count 4 takes the
            // doubles 20 to 27.
            auto vertices = [&](const TracedOutline& o) {
                return std::vector<double>(
                    coordinates.begin() + static_cast<std::ptrdiff_t>(2 * o.m_first),
                    coordinates.begin() + static_cast<std::ptrdiff_t>(2 * (o.m_first + o.m_count)));
            };
            EXPECT_EQ(CoordinatesOf(group.m_pOuter), vertices(outlines[at]));
            // The position moves on by one for the outer outline and for each hole, so reaching
            // the end of the list after the last group proves that none was left out or added.
            ++at;
            for (const CPolyline* hole : group.m_vecHoles) {
                ASSERT_LT(at, outlines.size());
                EXPECT_EQ(outlines[at].m_kind, TracedOutline::Kind::Hole);
                EXPECT_EQ(CoordinatesOf(hole), vertices(outlines[at]));
                ++at;
            }
        }
        EXPECT_EQ(at, outlines.size());
        if (b.outermost > 0) {
            EXPECT_EQ(groups.size(), 1u);
        }
        EXPECT_EQ(!groups.empty() && groups[0].m_bFrame, b.maxArea > 1e5)
            << "the frame is the largest region";
        // Each region's own group is the group of the walk.
        std::size_t region = 0;
        // Goes through potrace's paths and the groups side by side. A region refused by the area
        // bounds gives no group and does not advance the index; with the outermost filter the loop
        // ends after the single group.
        for (const potrace_path_t* path = state->plist; path != nullptr && region < groups.size();
             path = path->next) {
            if (path->sign != '+')
                continue;  // holes come with their region
            std::optional<TraceOutlineGroup> own =
                MakeOutlineGroup(path, 1.0, b.minArea, b.maxArea, false, false);
            if (!own)
                continue;
            EXPECT_EQ(CoordinatesOf(own->m_pOuter), CoordinatesOf(groups[region].m_pOuter));
            ASSERT_EQ(own->m_vecHoles.size(), groups[region].m_vecHoles.size());
            for (std::size_t k = 0; k < own->m_vecHoles.size(); ++k)
                EXPECT_EQ(CoordinatesOf(own->m_vecHoles[k]), CoordinatesOf(groups[region].m_vecHoles[k]));
            // The group holds raw pointers, so the copy in this vector hands the same polylines to
            // the deletion. The original must not be used after it.
            std::vector<TraceOutlineGroup> owned{*own};
            DeleteOutlineGroups(owned);
            ++region;
        }
        EXPECT_EQ(region, groups.size());
        DeleteOutlineGroups(groups);
        // The deletion also clears the vector, which leaves no pointers to deleted polylines
        // behind.
        EXPECT_TRUE(groups.empty());
    }
    potrace_state_free(state);
    potrace_param_free(param);

    // The tracer's groups are its outlines: a frame, the two islands, each region with its holes.
    KRVImageTrace tracer;
    ASSERT_TRUE(tracer.Trace(picture, kFrame));
    // The caller owns the polylines of these groups and releases them at the end of the test.
    std::vector<TraceOutlineGroup> groups = tracer.GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_TRUE(groups[0].m_bFrame);
    // Dark shapes are holes of the bright region round them: the rings and the square belong to
    // the frame, and a dot belongs to the island inside its ring.
    EXPECT_EQ(groups[0].m_vecHoles.size(), 3u) << "two rings and the square";
    for (int island : {1, 2}) {
        EXPECT_FALSE(groups[island].m_bFrame);
        EXPECT_EQ(groups[island].m_vecHoles.size(), 1u) << "the dot";
    }
    std::size_t vertices = 0;
    for (const TraceOutlineGroup& group : groups) {
        vertices += static_cast<std::size_t>(group.m_pOuter->GetCount());
        for (const CPolyline* hole : group.m_vecHoles) {
            vertices += static_cast<std::size_t>(hole->GetCount());
        }
    }
    // The groups together have as many vertices as the tracer's flat list, which stores two
    // coordinates for each, so no outline is missing or listed twice.
    EXPECT_EQ(2 * vertices, tracer.GetCoordinates().size());
    DeleteOutlineGroups(groups);
}

TEST(ImageTraceOutlineTest, SampleStepNotAboveZeroKeepsThePreviousStep) {
    KRVImageTrace tracer;
    tracer.SetSampleStep(2.5);
    tracer.SetSampleStep(0.0);
    tracer.SetSampleStep(-1.0);
    // NaN compares false with everything, so it is refused only if the setter asks whether the
    // step is above zero; a check for zero or less would let it through.
    tracer.SetSampleStep(std::nan(""));
    EXPECT_DOUBLE_EQ(tracer.GetSampleStep(), 2.5);
}

TEST(ImageTraceOutlineTest, BadPicturesDoNotCrash) {
    PictureRecognitionParameters para = AccuracyParameters();
    para.m_iMinimunPixelThread = 0;  // a single dark pixel is an outline
    cv::Mat grey(100, 100, CV_8UC1, cv::Scalar(255));
    cv::circle(grey, cv::Point(50, 50), 20, cv::Scalar(0), cv::FILLED);
    cv::Mat bgra;
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    struct Case {
        const char* name;
        cv::Mat picture;
        int outlines;  // -1: the list keeps its content
    };
    // Pictures that are refused leave the marker in the list, while a readable one without dark
    // pixels empties it. Grey, colour and four-channel pictures are accepted; the others here are
    // refused for their depth, channel count, size or lack of pixels.
    const std::vector<Case> cases = {
        {"empty", cv::Mat(), -1},
        {"1 x 1 white", cv::Mat(1, 1, CV_8UC3, cv::Scalar(255, 255, 255)), 0},
        {"1 x 1 black", cv::Mat(1, 1, CV_8UC3, cv::Scalar(0, 0, 0)), 1},
        {"1 channel", grey, 1},
        {"4 channels", bgra, 1},
        {"16-bit", cv::Mat(100, 100, CV_16UC3, cv::Scalar(0, 0, 0)), -1},
        {"2 channels", cv::Mat(10, 10, CV_8UC2, cv::Scalar(0, 0)), -1},
        // Never touched: refused by its size before any copy.
        {"20000 x 20000", cv::Mat(20000, 20000, CV_8UC3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracer for each case, so that a result left by one picture cannot pass for that of
        // the next.
        TracerWithMarker t;
        t.tracer.TraceImage(&para, &c.picture);
        if (c.outlines < 0) {
            EXPECT_TRUE(t.Kept());
        } else {
            EXPECT_EQ(static_cast<int>(t.tracer.m_vecPolylines.size()), c.outlines);
        }
    }
}

}  // namespace
