// The operators of the edge-contour pipeline, each on its own: region morphology, segmentation into
// lines and arcs, the four unions, the selections, closing, the shape fits and the generated shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"
#include "tests/platform/halcon/Pictures.h"

namespace ruviri::halcon::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Returns steps + 1 points with both ends included: from column 0 to 47 in 47 steps gives 48
// points one pixel apart. The cast keeps k / steps from being an integer division. steps must be
// above zero, or the factor is 0 / 0.
std::vector<cv::Point2d> Line(cv::Point2d from, cv::Point2d to, int steps) {
    std::vector<cv::Point2d> points;
    for (int k = 0; k <= steps; ++k)
        points.push_back(from + (to - from) * (double(k) / steps));
    return points;
}

// Points of an arc about (column, row) = centre, angle counter-clockwise on the screen.
std::vector<cv::Point2d> Arc(cv::Point2d centre, double radius, double from, double to, int steps) {
    std::vector<cv::Point2d> points;
    for (int k = 0; k <= steps; ++k) {
        const double t = from + (to - from) * k / steps;
        // Rows grow downwards, so the sine is subtracted to make a positive angle go up on the
        // screen. About (100, 40) with radius 60, the angle -pi/2 gives (100, 100), below the
        // centre, and 0 gives (160, 40).
        points.emplace_back(centre.x + radius * std::cos(t), centre.y - radius * std::sin(t));
    }
    return points;
}

// Marks each contour as open, whatever its points are, and keeps the order of the lists.
HObject Contours(const std::vector<std::vector<cv::Point2d>>& lists) {
    std::vector<HXld> xlds;
    for (const auto& points : lists)
        xlds.push_back(HXld{points, false});
    return HObject::FromXlds(xlds);
}

// The generator takes the last row and column inclusively, hence the - 1: row 10 with height 5
// covers rows 10..14.
HObject RegionOfRect(int row, int column, int height, int width) {
    HObject region;
    gen_rectangle1(&region, row, column, row + height - 1, column + width - 1);
    return region;
}

// Reads a single number, so it is meant for an object with one region, as in the calls below.
double AreaOf(const HObject& region) {
    HTuple area, row, column;
    area_center(region, &area, &row, &column);
    return area.D();
}

TEST(EdgeContourOperatorTest, RegionMorphologyAndSetOperations) {
    HObject disc;
    {
        cv::Mat picture(200, 200, CV_8UC1, cv::Scalar(255));
        DrawDisc(picture, 100, 100, 40, 0);
        disc = DarkRegion(picture);
    }
    const double discArea = AreaOf(disc);
    HObject grown, shrunk, filled, band, one;
    DilationCircle(disc, &grown, 2);
    ErosionCircle(disc, &shrunk, 30);
    // Growing the radius 40 by 2 gives 42, and shrinking it by 30 gives 10. The small disc gets
    // the wider relative tolerance because its pixel outline is a larger share of its area.
    EXPECT_NEAR(AreaOf(grown), kPi * 42 * 42, 0.02 * kPi * 42 * 42);
    EXPECT_NEAR(AreaOf(shrunk), kPi * 10 * 10, 0.1 * kPi * 10 * 10);
    EXPECT_LT(AreaOf(shrunk), discArea);
    // A ring filled up becomes the disc; the band is the grown disc less the inner disc.
    HObject ring;
    // The shrunk disc lies wholly inside the disc, so the areas subtract exactly. The same holds
    // for the band below.
    Difference(disc, shrunk, &ring);
    EXPECT_DOUBLE_EQ(AreaOf(ring), discArea - AreaOf(shrunk));
    FillUp(ring, &filled);
    EXPECT_DOUBLE_EQ(AreaOf(filled), discArea);
    Difference(grown, shrunk, &band);
    EXPECT_DOUBLE_EQ(AreaOf(band), AreaOf(grown) - AreaOf(shrunk));
    // A region thinner than the disc erodes to nothing.
    HObject thin;
    // A disc of radius 3 spans seven rows and the rectangle has five, so no position fits. The
    // result still holds one object with an empty region, which keeps input and output paired by
    // index.
    ErosionCircle(RegionOfRect(10, 10, 5, 100), &thin, 3);
    EXPECT_EQ(thin.CountObj(), 1);
    EXPECT_EQ(AreaOf(thin), 0);
    // Union of two overlapping rectangles.
    HObject both;
    Connection(RegionOfRect(0, 0, 10, 10), &both);
    HObject pair = HObject::FromRegions(
        {RegionOfRect(0, 0, 10, 10).Regions()[0], RegionOfRect(5, 5, 10, 10).Regions()[0]});
    Union1(pair, &one);
    ASSERT_EQ(one.CountObj(), 1);
    // The squares cover rows and columns 0..9 and 5..14 and share 5 * 5 pixels, which must be
    // counted once.
    EXPECT_EQ(AreaOf(one), 100 + 100 - 25);
    // Empty inputs give empty outputs; other kinds and bad radii throw.
    HObject empty, out;
    Union1(empty, &out);
    EXPECT_EQ(out.CountObj(), 0);
    EXPECT_THROW(DilationCircle(ContourOf(Line({0, 0}, {5, 5}, 5)), &out, 2), HException);
    EXPECT_THROW(ErosionCircle(disc, &out, 0), HException);
    // NaN compares false with everything, so a test for a radius at or below zero would let it
    // through. It has to be refused by a condition that NaN also fails.
    EXPECT_THROW(DilationCircle(disc, &out, std::nan("")), HException);
}

// Erosion and dilation by a circle keep exactly what OpenCV's mask morphology keeps with the disc of the
// offsets within the radius, on blobs with holes, bays and thin necks, for small and large radii and
// across whole and half pixels.
TEST(EdgeContourOperatorTest, MorphologyMatchesTheDiscOfOffsets) {
    cv::Mat picture(260, 320, CV_8UC1, cv::Scalar(0));
    // A fixed seed gives the same blobs in each run. The centres and radii keep the white circles
    // at least a few pixels inside the picture: the smallest centre coordinate is 50 and the
    // largest radius 44, as the upper bound of uniform is exclusive.
    cv::RNG rng(11);
    for (int k = 0; k < 14; ++k)
        cv::circle(picture, {rng.uniform(50, 270), rng.uniform(50, 210)}, rng.uniform(4, 45), cv::Scalar(255),
                   cv::FILLED);
    for (int k = 0; k < 10; ++k)
        cv::circle(picture, {rng.uniform(50, 270), rng.uniform(50, 210)}, rng.uniform(2, 12), cv::Scalar(0),
                   cv::FILLED);
    cv::line(picture, {40, 230}, {280, 40}, cv::Scalar(255), 3);
    HObject blobs;
    // DarkRegion picks dark pixels while the blobs are drawn in white, hence the inversion.
    Connection(DarkRegion(255 - picture), &blobs);
    ASSERT_GT(blobs.CountObj(), 1);
    // Fractional radii matter because the disc changes between whole numbers. At 1.0 it holds the
    // centre and four neighbours; at 1.5 the diagonal offset, 1 + 1 = 2 against 2.25, comes in as
    // well and the disc is a full 3 by 3 square, although reach is 1 in both cases.
    for (const double radius : {1.0, 1.5, 2.0, 3.5, 5.0, 5.5, 6.0, 7.3, 12.0, 30.0}) {
        const int reach = static_cast<int>(std::floor(radius));
        cv::Mat disc = cv::Mat::zeros(2 * reach + 1, 2 * reach + 1, CV_8U);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                disc.at<std::uint8_t>(dy + reach, dx + reach) = dx * dx + dy * dy <= radius * radius;
        HObject eroded, dilated;
        ErosionCircle(blobs, &eroded, radius);
        DilationCircle(blobs, &dilated, radius);
        // A blob that erodes away must keep its place as an empty region, or index i would no
        // longer name the same blob in the three lists below.
        ASSERT_EQ(eroded.CountObj(), blobs.CountObj());
        ASSERT_EQ(dilated.CountObj(), blobs.CountObj());
        for (std::size_t i = 0; i < blobs.Regions().size(); ++i) {
            // The blob alone on a canvas with room for the grown disc.
            cv::Mat alone = cv::Mat::zeros(picture.rows + 80, picture.cols + 80, CV_8U);
            for (const HRun& run : blobs.Regions()[i].runs)
                alone.row(run.row + 40).colRange(run.columnBegin + 40, run.columnEnd + 41).setTo(255);
            cv::Mat shrunk, grown;
            cv::erode(alone, shrunk, disc, {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
            cv::dilate(alone, grown, disc, {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
            // The offset of -40 undoes the margin, so both sides are in picture coordinates.
            // Comparing runs instead of areas catches a single misplaced pixel.
            EXPECT_EQ(eroded.Regions()[i].runs, detail::RegionFromMask(shrunk, {-40, -40}).runs)
                << "erosion by " << radius << " of blob " << i;
            EXPECT_EQ(dilated.Regions()[i].runs, detail::RegionFromMask(grown, {-40, -40}).runs)
                << "dilation by " << radius << " of blob " << i;
        }
    }
}

// Filling up adds exactly the background that OpenCV's 4-connected flood from outside the region's
// box does not reach: holes of rings, holes in holes' islands, a hole that meets the outside only at a
// corner, and bays that open to the border.
TEST(EdgeContourOperatorTest, FillUpAddsWhatTheFloodFromOutsideMisses) {
    cv::Mat picture(120, 160, CV_8UC1, cv::Scalar(0));
    cv::circle(picture, {40, 40}, 30, cv::Scalar(255), 6);
    cv::circle(picture, {40, 40}, 8, cv::Scalar(255), cv::FILLED);
    cv::rectangle(picture, cv::Rect(90, 10, 50, 40), cv::Scalar(255), 3);
    picture(cv::Rect(90, 10, 3, 3)).setTo(0);  // the corner opened, its pixel inside touches it diagonally
    picture.at<std::uint8_t>(12, 92) = 255;
    cv::ellipse(picture, {110, 90}, {35, 20}, 0, 30, 330, cv::Scalar(255), 4);  // a bay
    cv::RNG rng(3);
    // The exclusive or flips a pixel either way, adding specks in the background and pinholes in
    // the shapes. A pixel drawn twice is flipped back.
    for (int k = 0; k < 300; ++k)
        picture.at<std::uint8_t>(rng.uniform(0, 120), rng.uniform(0, 160)) ^= 255;
    HObject region = HObject::FromRegions({detail::RegionFromMask(picture)}), parts;
    Connection(region, &parts);
    // The same pixels are filled once as a single region and once part by part. In the second case
    // each part is judged alone, so an island inside a ring counts as part of the ring's hole.
    for (const HObject& input : {region, parts}) {
        HObject filled;
        FillUp(input, &filled);
        ASSERT_EQ(filled.CountObj(), input.CountObj());
        const auto total = [](const HObject& regions) {
            std::int64_t area = 0;
            for (const HRegion& one : regions.Regions())
                area += one.Area();
            return area;
        };
        // Makes sure that the picture really has large holes to fill; without this, an operator
        // that returned its input could go unnoticed if the holes were lost from the drawing.
        EXPECT_GT(total(filled), total(input) + 2000);
        for (std::size_t i = 0; i < input.Regions().size(); ++i) {
            cv::Point origin;
            const cv::Mat mask = detail::MaskFromRegion(input.Regions()[i], 1, &origin);
            cv::Mat outside = mask.clone();
            // The seed (0, 0) must be background outside the region. The flood turns the
            // background it reaches into 128 and leaves enclosed holes at 0, so everything that is
            // not 128 is the region plus its holes. Four neighbours are used so that the flood
            // does not slip through a diagonal gap.
            cv::floodFill(outside, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(0), cv::Scalar(0),
                          4);
            EXPECT_EQ(filled.Regions()[i].runs, detail::RegionFromMask(outside != 128, origin).runs) << i;
        }
    }
}

TEST(EdgeContourOperatorTest, SegmentationSplitsARunAndAQuarterCircle) {
    // A straight run of 100 px, then a quarter circle of radius 60 continuing it tangentially.
    std::vector<cv::Point2d> points = Line({0, 100}, {100, 100}, 100);
    const std::vector<cv::Point2d> arc = Arc({100, 40}, 60, -kPi / 2, 0, 90);
    // The arc starts at (100, 100), which is already the last point of the line, so its first
    // point is skipped to avoid a doubled one.
    points.insert(points.end(), arc.begin() + 1, arc.end());
    HObject segments;
    SegmentContoursXld(ContourOf(points), &segments, "lines_circles", 5, 4, 2);
    ASSERT_EQ(segments.CountObj(), 2);
    const HXld& line = segments.Xlds()[0];
    const HXld& circle = segments.Xlds()[1];
    // The arc leaves the line tangentially, so the break is not sharp: 12 pixels along it, the arc
    // is only about 12 * 12 / 120 = 1.2 pixels off the line. That is why the tolerance is wide
    // here, while the circle fitted to the second piece must still be close.
    EXPECT_NEAR(line.points.back().x, 100, 12);
    HTuple row, column, radius, start, end, order;
    FitCircleContourXld(HObject::FromXlds({circle}), "algebraic", -1, 0, 0, 0, 2, &row, &column, &radius,
                        &start, &end, &order);
    EXPECT_NEAR(radius.D(), 60, 0.5);
    EXPECT_NEAR(row.D(), 40, 0.5);
    // Mode "lines" leaves the arc in straight pieces.
    SegmentContoursXld(ContourOf(points), &segments, "lines", 5, 4, 2);
    // A single chord over the quarter circle would miss it by up to 60 * (1 - cos 45 degrees),
    // about 17.6 pixels, so the arc needs more than one straight piece.
    EXPECT_GT(segments.CountObj(), 2);
    EXPECT_THROW(SegmentContoursXld(ContourOf(points), &segments, "ellipses", 5, 4, 2), HException);
}

// Many contours, long enough together to be segmented several at a time, give the pieces each gives
// alone, in the contours' order.
TEST(EdgeContourOperatorTest, SegmentationOfManyContoursIsThatOfEachAlone) {
    std::mt19937 random(8);
    std::normal_distribution<double> jitter(0, 0.3);
    std::vector<HXld> contours;
    for (int k = 0; k < 12; ++k) {
        std::vector<cv::Point2d> points = Line({10.0 * k, 20}, {10.0 * k + 80, 60}, 60 + 7 * k);
        // The centre lies 30 above the end of the line, and the angle -pi/2 points straight down
        // from it, so the arc begins at that end. It then covers three quarters of a turn.
        const std::vector<cv::Point2d> arc = Arc(points.back() + cv::Point2d(0, -30), 30, -kPi / 2, kPi, 90);
        points.insert(points.end(), arc.begin() + 1, arc.end());
        for (cv::Point2d& p : points)
            p += cv::Point2d(jitter(random), jitter(random));
        contours.push_back(HXld{points, false});
    }
    // A contour of one point has nothing to segment. Placed last, it checks that such a contour is
    // treated the same in a batch as alone.
    contours.push_back(HXld{{{5, 5}}, false});
    for (const char* mode : {"lines", "lines_circles"}) {
        HObject all;
        SegmentContoursXld(HObject::FromXlds(contours), &all, mode, 5, 4, 2);
        std::vector<HXld> alone;
        for (const HXld& one : contours) {
            HObject some;
            SegmentContoursXld(HObject::FromXlds({one}), &some, mode, 5, 4, 2);
            alone.insert(alone.end(), some.Xlds().begin(), some.Xlds().end());
        }
        ASSERT_EQ(all.Xlds().size(), alone.size()) << mode;
        // At least one contour must really be cut, or the comparison would say little. The points
        // below are compared without a tolerance, because working on several contours at once must
        // not change the arithmetic for any of them.
        EXPECT_GT(alone.size(), contours.size()) << mode;
        for (std::size_t i = 0; i < alone.size(); ++i)
            EXPECT_EQ(all.Xlds()[i].points, alone[i].points) << mode << " piece " << i;
    }
}

TEST(EdgeContourOperatorTest, UnionsJoinAGapWithinTheirDistance) {
    // Two halves of a horizontal line with a 6 px gap; for the cocircular union two arcs of one circle.
    const HObject halves = Contours({Line({0, 50}, {47, 50}, 47), Line({53, 50}, {100, 50}, 47)});
    const HObject arcs =
        Contours({Arc({100, 100}, 80, 0, 1.0, 80), Arc({100, 100}, 80, 1.0 + 6.0 / 80, 2.0, 80)});
    using Union = std::function<void(double, HObject*)>;
    // Gives the four unions one signature, a distance and an output, as each takes its distance at
    // a different position and has further limits of its own. The lambdas refer to halves and arcs
    // by reference, so those must outlive the table.
    struct Case {
        const char* name;
        Union run;
    };
    const Case cases[] = {
        {"collinear",
         [&](double d, HObject* out) { UnionCollinearContoursXld(halves, out, d, 1, 2, 0.1, "attr_keep"); }},
        {"adjacent",
         [&](double d, HObject* out) { UnionAdjacentContoursXld(halves, out, d, 1.0, "attr_keep"); }},
        {"cotangential",
         [&](double d, HObject* out) {
             UnionCotangentialContoursXld(halves, out, 0, 1.0, 0.785398, d, 10, 2, "attr_forget");
         }},
        {"cocircular",
         [&](double d, HObject* out) {
             UnionCocircularContoursXld(arcs, out, 0.5, 0.1, 0.2, d, 10, 10, "true", 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HObject joined, apart;
        // The gap of 6 lies between the two distances, so 10 must join and 4 must not. With the
        // other limits unchanged, the distance alone makes the difference.
        c.run(10, &joined);
        c.run(4, &apart);
        ASSERT_EQ(joined.CountObj(), 1);
        // Each half has 48 points and each arc 81, and 2 * 81 = 96 + 66. The sums leave no room
        // for points added in the gap or dropped at the ends.
        EXPECT_EQ(joined.Xlds()[0].points.size(), 48u * 2 + (std::string(c.name) == "cocircular" ? 66 : 0));
        EXPECT_EQ(apart.CountObj(), 2);
    }
    // Lines that meet at a right angle are not collinear, nor cotangential.
    const HObject corner = Contours({Line({0, 50}, {47, 50}, 47), Line({50, 53}, {50, 100}, 47)});
    HObject out;
    UnionCollinearContoursXld(corner, &out, 10, 1, 2, 0.1, "attr_keep");
    EXPECT_EQ(out.CountObj(), 2);
    UnionCotangentialContoursXld(corner, &out, 0, 1.0, 0.785398, 10, 10, 2, "attr_forget");
    EXPECT_EQ(out.CountObj(), 2);
    // Without attributes to keep, forgetting them joins alike; an unknown mode is refused.
    HObject kept;
    UnionCollinearContoursXld(halves, &kept, 10, 1, 2, 0.1, "attr_keep");
    UnionCollinearContoursXld(halves, &out, 10, 1, 2, 0.1, "attr_forget");
    EXPECT_EQ(out.CountObj(), kept.CountObj());
    EXPECT_THROW(UnionCollinearContoursXld(halves, &out, 10, 1, 2, 0.1, "attr_none"), HException);
}

TEST(EdgeContourOperatorTest, SelectionsByLengthClosureDirectionAndRadius) {
    const std::vector<cv::Point2d> horizontal = Line({0, 10}, {100, 10}, 50);
    const std::vector<cv::Point2d> almostClosed = Arc({50, 50}, 20, 0, 2 * kPi - 0.1, 60);  // gap 2 px
    struct Case {
        const char* name;
        std::vector<cv::Point2d> points;
        const char* feature;
        double min1, max1;
        bool kept;
    };
    // For "closed" and "open" the upper bound acts as the largest gap that still counts as closed.
    // The arc's ends are 2 * 20 * sin(0.05), about 2, apart: closed within 5 but not within 1, and
    // so not open at 5. The straight line is 100 long, and its ends are as far apart.
    const Case cases[] = {
        {"length inside", horizontal, "contour_length", 50, 200, true},
        {"length too short", horizontal, "contour_length", 150, 200, false},
        {"direction 0 +- 0.2", horizontal, "direction", -0.2, 0.2, true},
        {"direction pi/2 +- 0.2", horizontal, "direction", kPi / 2 - 0.2, kPi / 2 + 0.2, false},
        {"closed within 5", almostClosed, "closed", 0, 5, true},
        {"closed within 1", almostClosed, "closed", 0, 1, false},
        {"open line", horizontal, "open", 0, 5, true},
        {"open, almost closed", almostClosed, "open", 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HObject selected;
        // The second range, -0.5 to 0.5, is the same in each case, so the outcomes differ by the
        // points, the feature and the first range.
        SelectContoursXld(ContourOf(c.points), &selected, c.feature, c.min1, c.max1, -0.5, 0.5);
        EXPECT_EQ(selected.CountObj(), c.kept ? 1 : 0);
    }
    // Outer radius: the circle of radius 20 passes 15 .. 100, not 25 .. 100.
    HObject selected;
    SelectShapeXld(ContourOf(almostClosed), &selected, "outer_radius", "and", 15, 100);
    EXPECT_EQ(selected.CountObj(), 1);
    SelectShapeXld(ContourOf(almostClosed), &selected, "outer_radius", "and", 25, 100);
    EXPECT_EQ(selected.CountObj(), 0);
    EXPECT_THROW(SelectContoursXld(ContourOf(horizontal), &selected, "curvature", 0, 1, 0, 1), HException);
    // Closing appends the first point.
    HObject closed;
    CloseContoursXld(ContourOf(almostClosed), &closed);
    ASSERT_EQ(closed.CountObj(), 1);
    EXPECT_TRUE(closed.Xlds()[0].closed);
    EXPECT_EQ(closed.Xlds()[0].points.back(), closed.Xlds()[0].points.front());
    HTuple rows, columns;
    GetContourXld(closed, &rows, &columns);
    // The 61 points of the arc stay and the copy of the first is added, giving 62.
    EXPECT_EQ(rows.Length(), Hlong(almostClosed.size() + 1));
    // Reading points needs a contour to read from, so an empty object is an error here, unlike the
    // operators above that pass an empty input on as an empty output.
    EXPECT_THROW(GetContourXld(HObject(), &rows, &columns), HException);
}

// The arc the generators draw from StartPhi to EndPhi: the way round the point order goes, on
// round past the end of a turn where the end lies behind the start, and a whole closed turn when
// the two are a turn apart. The circle and an ellipse of two equal radii draw the same arc.
TEST(EdgeContourOperatorTest, GeneratedArcsGoRoundTheWayOfTheirPointOrder) {
    // The sweep is signed, positive for counter-clockwise. From 0.5 to 2.0 the positive way is
    // 1.5, and the negative way is the rest of the turn, 1.5 - 2 pi. In the last row the angles
    // are one and a half turns apart, yet the result is one whole turn that ends at the start and
    // not at the end angle given.
    const struct {
        double from, to;
        const char* order;
        double sweep;
        bool closed;
    } cases[] = {
        {0.5, 2.0, "positive", 1.5, false},
        {0.5, 2.0, "negative", 1.5 - 2 * kPi, false},
        {2.0, 0.5, "positive", 2 * kPi - 1.5, false},
        {2.0, 0.5, "negative", -1.5, false},
        {1.0, 1.0 + 2 * kPi, "negative", -2 * kPi, true},
        {1.0, 1.0 - 3 * kPi, "positive", 2 * kPi, true},
    };
    const cv::Point2d centre(60, 40);  // column, row
    const double radius = 25;
    for (const auto& c : cases) {
        HObject circle, ellipse;
        GenCircleContourXld(&circle, centre.y, centre.x, radius, c.from, c.to, c.order, 1);
        GenEllipseContourXld(&ellipse, centre.y, centre.x, 0, radius, radius, c.from, c.to, c.order, 1);
        for (const HObject* shape : {&circle, &ellipse}) {
            SCOPED_TRACE(std::string(c.order) + " from " + std::to_string(c.from) + " to " +
                         std::to_string(c.to) + (shape == &circle ? ", circle" : ", ellipse"));
            ASSERT_EQ(shape->CountObj(), 1);
            const HXld& xld = shape->Xlds()[0];
            EXPECT_EQ(xld.closed, c.closed);
            // The points are at most one pixel apart along the arc: a sweep of 1.5 at radius 25 is
            // 37.5 long, which rounds up to 38 steps and 39 points.
            const std::size_t steps = static_cast<std::size_t>(std::ceil(std::fabs(c.sweep) * radius));
            ASSERT_EQ(xld.points.size(), steps + 1);
            // Angles on the screen: the row grows downwards.
            auto angleOf = [&](const cv::Point2d& p) {
                return std::atan2(-(p.y - centre.y), p.x - centre.x);
            };
            auto expectAngle = [&](const cv::Point2d& p, double t) {
                // The remainder folds the difference into -pi..pi, so angles a whole turn apart
                // count as equal. Without it, an end angle past pi would fail against the range of
                // atan2.
                EXPECT_NEAR(std::remainder(angleOf(p) - t, 2 * kPi), 0, 1e-9);
            };
            expectAngle(xld.points.front(), c.from);
            // The second point fixes the direction. The first and last points alone could not tell
            // a sweep of 1.5 from one of 1.5 - 2 pi, since both end at the same angle.
            expectAngle(xld.points[1], c.from + c.sweep / static_cast<double>(steps));
            expectAngle(xld.points.back(), c.from + c.sweep);
        }
    }
}

TEST(EdgeContourOperatorTest, FitsFindTheGeneratedShapes) {
    // Circle: generated, with every fourth point pushed 5 px out (the robust fit ignores them).
    HObject circle;
    GenCircleContourXld(&circle, 120.25, 80.5, 40, 0, 2 * kPi, "positive", 1);
    ASSERT_EQ(circle.CountObj(), 1);
    EXPECT_TRUE(circle.Xlds()[0].closed);
    HXld noisy = circle.Xlds()[0];
    // One point in seven moves outwards along its own radius: scaling the offset from the centre
    // by 5 / 40 takes it from radius 40 to 45. All of them move outwards, so a fit without weights
    // would report too large a radius.
    for (std::size_t i = 0; i + 1 < noisy.points.size(); i += 7)
        noisy.points[i] += (noisy.points[i] - cv::Point2d(80.5, 120.25)) * (5.0 / 40);
    HTuple row, column, radius, start, end, order;
    FitCircleContourXld(HObject::FromXlds({noisy}), "atukey", -1, 2, 0, 10, 1, &row, &column, &radius, &start,
                        &end, &order);
    EXPECT_NEAR(row.D(), 120.25, 0.05);
    EXPECT_NEAR(column.D(), 80.5, 0.05);
    EXPECT_NEAR(radius.D(), 40, 0.05);
    EXPECT_EQ(order.S(), "positive");
    // An open arc reports its angles.
    HObject arc;
    GenCircleContourXld(&arc, 50, 50, 30, 0.5, 2.0, "positive", 1);
    FitCircleContourXld(arc, "atukey", -1, 2, 0, 10, 1, &row, &column, &radius, &start, &end, &order);
    // Start and end must come back in the order in which the arc was drawn, which also ties them
    // to the reported point order.
    EXPECT_NEAR(start.D(), 0.5, 1e-6);
    EXPECT_NEAR(end.D(), 2.0, 1e-6);

    // Rectangle.
    HObject rectangle, dense;
    GenRectangle2ContourXld(&rectangle, 200, 300, 0.4, 90, 50);
    std::vector<cv::Point2d> points;
    const HXld& corners = rectangle.Xlds()[0];
    // Each side is filled with points because four corners alone are too sparse for a robust fit.
    // The last point of a side is left out since the next side begins with it, so a side adds 60
    // points and no corner is doubled.
    for (std::size_t k = 0; k + 1 < corners.points.size(); ++k) {
        const auto side = Line(corners.points[k], corners.points[k + 1], 60);
        points.insert(points.end(), side.begin(), side.end() - 1);
    }
    HTuple phi, length1, length2;
    FitRectangle2ContourXld(ContourOf(points, false), "tukey", -1, 0, 0, 3, 2, &row, &column, &phi, &length1,
                            &length2, &order);
    EXPECT_NEAR(row.D(), 200, 1e-3);
    EXPECT_NEAR(column.D(), 300, 1e-3);
    // A rectangle looks the same after half a turn, or after a quarter turn with its lengths
    // swapped. Checking the angle and both lengths therefore also fixes which of these equal
    // descriptions is returned.
    EXPECT_NEAR(phi.D(), 0.4, 1e-4);
    EXPECT_NEAR(length1.D(), 90, 1e-3);
    EXPECT_NEAR(length2.D(), 50, 1e-3);

    // Ellipse.
    HObject ellipse;
    GenEllipseContourXld(&ellipse, 150, 220, -0.3, 100, 40, 0, 2 * kPi, "positive", 1);
    HTuple radius1, radius2;
    FitEllipseContourXld(ellipse, "fitzgibbon", -1, 2, 0, 200, 3, 2, &row, &column, &phi, &radius1, &radius2,
                         &start, &end, &order);
    EXPECT_NEAR(row.D(), 150, 0.01);
    EXPECT_NEAR(column.D(), 220, 0.01);
    // An ellipse is unchanged by half a turn too, so this expects -0.3 and not pi - 0.3, with the
    // longer radius first.
    EXPECT_NEAR(phi.D(), -0.3, 1e-3);
    EXPECT_NEAR(radius1.D(), 100, 0.01);
    EXPECT_NEAR(radius2.D(), 40, 0.01);

    // Failures: too few points, points on a line, bad algorithm, another kind.
    const HObject two = ContourOf({{0, 0}, {10, 10}});
    const HObject straight = ContourOf(Line({0, 0}, {100, 0}, 20));
    EXPECT_THROW(
        FitCircleContourXld(two, "atukey", -1, 2, 0, 10, 1, &row, &column, &radius, &start, &end, &order),
        HException);
    EXPECT_THROW(FitCircleContourXld(straight, "atukey", -1, 2, 0, 10, 1, &row, &column, &radius, &start,
                                     &end, &order),
                 HException);
    EXPECT_THROW(FitCircleContourXld(straight, "geometric", -1, 2, 0, 10, 1, &row, &column, &radius, &start,
                                     &end, &order),
                 HException);
    EXPECT_THROW(FitRectangle2ContourXld(two, "tukey", -1, 0, 0, 3, 2, &row, &column, &phi, &length1,
                                         &length2, &order),
                 HException);
    EXPECT_THROW(FitEllipseContourXld(two, "fitzgibbon", -1, 2, 0, 200, 3, 2, &row, &column, &phi, &radius1,
                                      &radius2, &start, &end, &order),
                 HException);
    EXPECT_THROW(FitCircleContourXld(RegionOfRect(0, 0, 5, 5), "atukey", -1, 2, 0, 10, 1, &row, &column,
                                     &radius, &start, &end, &order),
                 HException);
    EXPECT_THROW(GenCircleContourXld(&circle, 1, 1, -5, 0, 1, "positive", 1), HException);
    // The last argument is the spacing of the points, so zero would ask for endlessly many; the
    // negative radius above is refused as well.
    EXPECT_THROW(GenCircleContourXld(&circle, 1, 1, 5, 0, 1, "positive", 0), HException);
    // Empty input gives empty output.
    FitCircleContourXld(HObject(), "atukey", -1, 2, 0, 10, 1, &row, &column, &radius, &start, &end, &order);
    // radius was filled by earlier fits, so a length of 0 shows that the call empties its outputs
    // and does not leave old values behind.
    EXPECT_EQ(radius.Length(), 0);
}

}  // namespace
}  // namespace ruviri::halcon::test

namespace ruviri::halcon::test {
namespace {

TEST(EdgeContourOperatorTest, LinesGaussFindsTheCentreOfABrightBar) {
    struct Case {
        const char* name;
        double coverOfColumn103;  // the bar spans columns 98 .. 102 and this part of 103
        double centre;
        const char* polarity;
        bool found;
    };
    const Case cases[] = {
        {"whole pixels", 0, 100, "light", true},
        {"half a pixel more", 0.5, 100.25, "light", true},
        {"dark lines only", 0, 100, "dark", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat picture(120, 200, CV_8UC1, cv::Scalar(20));
        picture.colRange(98, 103).setTo(220);
        // Grey values stand for coverage: half of column 103 gives 20 + 200 * 0.5 = 120. The bar
        // then reaches from 97.5 to 103.0, and its centre moves from 100 to 100.25.
        picture.col(103).setTo(int(20 + 200 * c.coverOfColumn103));
        HObject lines;
        LinesGauss(ImageOf(picture), &lines, 1.5, 3, 8, c.polarity, "true", "bar-shaped", "true");
        if (!c.found) {
            // A bright bar has no dark line along it, so nothing may be found; leaving the round
            // here also avoids reading the first contour of an empty list.
            EXPECT_EQ(lines.CountObj(), 0);
            continue;
        }
        ASSERT_EQ(lines.CountObj(), 1);
        const HXld& line = lines.Xlds()[0];
        EXPECT_GT(line.points.size(), 100u);
        for (const cv::Point2d& p : line.points)
            if (p.y > 10 && p.y < 110) {
                // The rows near the top and bottom are left out because the filter reaches past
                // the picture there. The tolerance of 0.2 is smaller than the shift of 0.25, so a
                // result stuck at column 100 would fail the half-pixel case.
                EXPECT_NEAR(p.x, c.centre, 0.2);
            }
    }
    HObject lines;
    cv::Mat picture(20, 20, CV_8UC1, cv::Scalar(20));
    // The refused calls each change one thing against the valid one: a smoothing width of 0.2, a
    // lower threshold of 8 above the upper one of 3, and an unknown polarity. An empty object is
    // no error and gives an empty result.
    EXPECT_THROW(LinesGauss(ImageOf(picture), &lines, 0.2, 3, 8, "light", "true", "bar-shaped", "true"),
                 HException);
    EXPECT_THROW(LinesGauss(ImageOf(picture), &lines, 1.5, 8, 3, "light", "true", "bar-shaped", "true"),
                 HException);
    EXPECT_THROW(LinesGauss(ImageOf(picture), &lines, 1.5, 3, 8, "grey", "true", "bar-shaped", "true"),
                 HException);
    LinesGauss(HObject(), &lines, 1.5, 3, 8, "light", "true", "bar-shaped", "true");
    EXPECT_EQ(lines.CountObj(), 0);
}

}  // namespace
}  // namespace ruviri::halcon::test
