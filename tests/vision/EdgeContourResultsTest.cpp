// The edge contours of fixed pictures, compared with the result kept in tests/vision/data/results/:
// the sub-pixel edges of a picture with a reduced domain, the thinned edge region, the contours the
// outer-radius selection keeps, and the image tracer's edge outlines over the whole picture, a crop
// and a textured colour picture. Faster operators must give exactly these points.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"
#include "platform/halcon/Halcon.h"
#include "tests/support/ResultRecord.h"
#include "vision/halcon/MatConversion.h"
#include "vision/recognition/ImageTrace.h"

namespace {

using namespace ruviri::halcon;
using ruviri::test::ResultRecord;

// A disc, a turned rectangle and an ellipse, grey 220 on 20, drawn large and scaled down.
cv::Mat Picture() {
    cv::Mat big(2400, 3200, CV_8UC1, cv::Scalar(20));
    cv::circle(big, {600, 640}, 400, cv::Scalar(220), cv::FILLED);
    const cv::RotatedRect turned({1720, 700}, {960, 640}, -25);
    cv::Point2f corners[4];
    turned.points(corners);
    std::vector<cv::Point> polygon(corners, corners + 4);
    cv::fillConvexPoly(big, polygon, cv::Scalar(220));
    cv::ellipse(big, {2360, 1760}, {600, 360}, 0, 0, 360, cv::Scalar(220), cv::FILLED);
    cv::Mat small;
    cv::resize(big, small, {800, 600}, 0, 0, cv::INTER_AREA);
    return small;
}

// The picture in colour with seeded noise, small bright specks and a thin line touching the disc.
cv::Mat TexturedPicture() {
    cv::Mat grey = Picture();
    cv::line(grey, {40, 560}, {150, 200}, cv::Scalar(200), 2, cv::LINE_AA);
    cv::RNG rng(7);
    for (int k = 0; k < 40; ++k)
        cv::circle(grey, {rng.uniform(0, 800), rng.uniform(0, 600)}, rng.uniform(2, 9), cv::Scalar(230),
                   cv::FILLED, cv::LINE_AA);
    cv::Mat noise(grey.size(), CV_16S);
    rng.fill(noise, cv::RNG::NORMAL, 0, 6);
    cv::Mat noisy;
    grey.convertTo(noisy, CV_16S);
    noisy += noise;
    noisy.convertTo(grey, CV_8U);
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

void RecordXlds(ResultRecord& record, const HObject& contours) {
    record.Word("contours").Number(static_cast<double>(contours.Xlds().size())).EndLine();
    for (const HXld& xld : contours.Xlds()) {
        record.Word("contour")
            .Number(xld.closed ? 1 : 0)
            .Number(static_cast<double>(xld.points.size()))
            .EndLine();
        for (const cv::Point2d& p : xld.points)
            record.Number(p.x).Number(p.y).EndLine();
    }
}

void RecordRegions(ResultRecord& record, const HObject& regions) {
    record.Word("regions").Number(static_cast<double>(regions.Regions().size())).EndLine();
    for (const HRegion& region : regions.Regions()) {
        record.Word("region").Number(static_cast<double>(region.runs.size())).EndLine();
        for (const HRun& run : region.runs)
            record.Number(run.row).Number(run.columnBegin).Number(run.columnEnd).EndLine();
    }
}

PictureRecognitionParameters EdgeParameters() {
    PictureRecognitionParameters para;
    para.m_dCrop_Left = 0;
    para.m_dCrop_top = 600;
    para.m_dCrop_width = 800;
    para.m_dCrop_height = 600;
    para.m_thread_value = 60;
    para.m_dalpha = 1.0;
    para.m_dUnionAdjacentContoursXld_MaxDistAbs = 5;
    para.m_bContour_close = true;
    para.m_dSelectContoursXld_maximum_extent = 20;
    para.m_dOffsetDis = 0;
    return para;
}

// Sub-pixel edges on a domain that cuts through the shapes and reaches the picture's border, at two
// smoothings; the edge region thinned; the outer-radius selection of the edges.
TEST(EdgeContourResults, OperatorsGiveTheKeptResults) {
    ResultRecord record;
    const HObject picture = MatToHObject(Picture());
    HObject domain, reduced;
    gen_rectangle1(&domain, 0, 100, 420, 799);
    ReduceDomain(picture, domain, &reduced);
    for (const double alpha : {1.0, 2.5}) {
        HObject edges;
        EdgesSubPix(reduced, &edges, "canny", alpha, 20, 40);
        record.Word("edges").Number(alpha).EndLine();
        RecordXlds(record, edges);
        HObject selected;
        SelectShapeXld(edges, &selected, "outer_radius", "and", 120, 100000);
        record.Word("selected").EndLine();
        RecordXlds(record, selected);
    }
    HObject whole;
    EdgesSubPix(MatToHObject(TexturedPicture()), &whole, "canny", 1.0, 20, 40);
    record.Word("textured").EndLine();
    RecordXlds(record, whole);

    HObject bright, blobs, dilated, band, thin;
    Threshold(picture, &bright, 60, 255);
    Connection(bright, &blobs);
    DilationCircle(blobs, &dilated, 3.5);
    Difference(dilated, blobs, &band);
    Skeleton(band, &thin);
    record.Word("skeleton").EndLine();
    RecordRegions(record, thin);
    ruviri::test::ExpectSameAsKept(record, "vision/data/results/edge-operators.txt");
}

struct TraceCase {
    const char* name;
    bool textured;
    double left, top, width, height;
    bool skipSelections;
    int shape;  // -1 the contour itself
};

const TraceCase kTraceCases[] = {
    {"whole", false, 0, 600, 800, 600, false, -1},
    {"crop", false, 30, 560, 500, 300, false, -1},
    {"textured", true, 0, 600, 800, 600, false, -1},
    {"textured-unselected", true, 30, 590, 700, 560, true, -1},
    {"ellipses", false, 0, 600, 800, 600, false, 2},
};

TEST(EdgeContourResults, TracedOutlinesAreTheKeptOnes) {
    ResultRecord record;
    for (const TraceCase& c : kTraceCases) {
        PictureRecognitionParameters para = EdgeParameters();
        para.m_dCrop_Left = c.left;
        para.m_dCrop_top = c.top;
        para.m_dCrop_width = c.width;
        para.m_dCrop_height = c.height;
        para.m_bSpecifyShape = c.shape >= 0;
        para.m_iSpecifyShape = std::max(c.shape, 0);
        CImageTrace trace;
        trace.ExtractLinesAndCircles(c.textured ? TexturedPicture() : Picture(), &para, c.skipSelections);
        record.Word(c.name).Number(static_cast<double>(trace.m_vecPolylines.size())).EndLine();
        for (CPolyline* polyline : trace.m_vecPolylines) {
            record.Word("polyline").Number(polyline->GetCount()).EndLine();
            for (int i = 0; i < polyline->GetCount(); ++i) {
                const CPoint3D v = polyline->GetVertex(i);
                record.Number(v.m_dX).Number(v.m_dY).EndLine();
            }
        }
    }
    ruviri::test::ExpectSameAsKept(record, "vision/data/results/traced-outlines.txt");
}

}  // namespace
