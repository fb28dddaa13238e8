// The operator sequences that the recognitions and the image tracer run, on small drawn pictures: the
// layer must carry each of them to the expected answer.
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tests/platform/halcon/Pictures.h"

namespace ruviri::halcon::test {
namespace {

// The dark-area edge sequence: crossings of a large dark area's outline with the middle row.
TEST(SequenceTest, DarkAreaOutlineCrossesTheMiddleRowAtTheBandEdge) {
    cv::Mat frame(200, 300, CV_8UC1, cv::Scalar(20));
    frame.colRange(220, 300).setTo(230);  // a bright band on the right
    HObject image = ImageOf(frame), part, grey, dark, border, contours, large;
    CropPart(image, &part, 1, 1, 298, 198);
    Rgb1ToGray(part, &grey);
    Threshold(grey, &dark, 0, 100);
    Boundary(dark, &border, "inner");
    GenContourRegionXld(border, &contours, "border");
    SelectShapeXld(contours, &large, "area", "and", 298 * 198 / 10, 999999999);
    ASSERT_EQ(large.CountObj(), 1);
    HTuple row1, column1, row2, column2;
    SmallestRectangle1Xld(large, &row1, &column1, &row2, &column2);
    const double middleRow = (row1.D() + row2.D()) / 2;
    HTuple rows, columns;
    IntersectionLineContourXld(large, middleRow, 0, middleRow, 297, &rows, &columns);
    std::vector<double> kept;
    for (Hlong i = 0; i < columns.Length(); ++i)
        if (columns[i].D() > 50 && columns[i].D() < 298 - 50)
            kept.push_back(columns[i].D());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_DOUBLE_EQ(kept.front() + 1, 219.5);  // the pixel edge between columns 219 and 220 of the frame
}

// The skeleton tracing: threshold, skeleton, branches, smoothing, polygons.
TEST(SequenceTest, SkeletonTracingGivesOnePolygonPerStroke) {
    cv::Mat picture(200, 200, CV_8UC1, cv::Scalar(255));
    cv::line(picture, {20, 30}, {180, 30}, cv::Scalar(0), 5);
    cv::line(picture, {30, 80}, {170, 170}, cv::Scalar(0), 5);
    cv::circle(picture, {100, 120}, 30, cv::Scalar(0), 4);
    HObject image = ImageOf(picture), rectangle, reduced, region, skeleton, contours, smoothed, polygons;
    gen_rectangle1(&rectangle, 0, 0, 200, 200);
    ReduceDomain(image, rectangle, &reduced);
    Threshold(reduced, &region, 0, 100);
    Skeleton(region, &skeleton);
    GenContoursSkeletonXld(skeleton, &contours, 4, "filter");
    SmoothContoursXld(contours, &smoothed, 15);
    GenPolygonsXld(smoothed, &polygons, "ramer", 2);
    HTuple count;
    CountObj(polygons, &count);
    // The circle crosses the diagonal: it is cut at the two crossings.
    ASSERT_GE(count.I(), 3);
    HObject first;
    SelectObj(polygons, &first, 1);
    HTuple rows, columns;
    GetPolygonXld(first, &rows, &columns);
    ASSERT_EQ(rows.Length(), 2);  // the straight top stroke: its two ends
    EXPECT_NEAR(rows[0].D(), 30, 1);
    EXPECT_NEAR(rows[1].D(), 30, 1);
    EXPECT_LT(columns[0].D(), 30);
    EXPECT_GT(columns[1].D(), 170);
}

// The straight edge sequence after the edge extraction: segments, unions and line fits.
TEST(SequenceTest, BrokenEdgeIsJoinedAndFittedAsOneLine) {
    std::vector<HXld> pieces;
    for (int start : {0, 125, 250}) {  // gaps of 6 rows
        HXld piece;
        for (int i = start; i < start + 120; ++i)
            piece.points.emplace_back(100 + 0.2 * std::sin(i * 0.7),
                                      10 + i);  // a vertical edge at column 100
        pieces.push_back(piece);
    }
    HObject segments, joined;
    SegmentContoursXld(HObject::FromXlds(pieces), &segments, "lines", 8, 20, 15);
    UnionAdjacentContoursXld(segments, &joined, 10, 1, "attr_keep");
    ASSERT_EQ(joined.CountObj(), 1);
    HTuple rowBegin, columnBegin, rowEnd, columnEnd, nr, nc, dist, length;
    FitLineContourXld(joined, "tukey", -1, 0, 10, 3, &rowBegin, &columnBegin, &rowEnd, &columnEnd, &nr, &nc,
                      &dist);
    DistancePp(rowBegin, columnBegin, rowEnd, columnEnd, &length);
    EXPECT_NEAR(length.D(), 369, 1);
    EXPECT_NEAR((columnBegin.D() + columnEnd.D()) / 2, 100, 0.2);
}

}  // namespace
}  // namespace ruviri::halcon::test
