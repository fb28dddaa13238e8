/*
 * Tests the region operators on drawn shapes: thresholding, connected components, circles and
 * shape features, selection, boundary, skeleton and dilation. Most tests paint dark shapes on a
 * white matrix, turn them into a region with DarkRegion and compare the result with geometry
 * worked out by hand. Thresholding, thinning and dilation are instead compared with a plain
 * reference computed in the test or by OpenCV. Random pictures use seeded generators, and many
 * comparisons rely on runs and components coming in row-major order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include "platform/halcon/Detail.h"

#include "tests/platform/halcon/Pictures.h"

namespace ruviri::halcon::test {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(RegionOperatorTest, Rectangle1IsInclusiveAndEmptyWhenReversed) {
    struct Case {
        double row1, column1, row2, column2;
        int area;
    };
    // Both corners belong to the rectangle: rows 2 to 5 and columns 3 to 9 are 4 · 7 = 28 pixels.
    // One reversed axis is enough to make it empty.
    for (const Case& test :
         std::vector<Case>{{0, 0, 0, 0, 1}, {2, 3, 5, 9, 28}, {5, 0, 4, 9, 0}, {0, 5, 9, 4, 0}}) {
        HObject rectangle;
        gen_rectangle1(&rectangle, test.row1, test.column1, test.row2, test.column2);
        HTuple area, row, column;
        area_center(rectangle, &area, &row, &column);
        EXPECT_EQ(area.I(), test.area);
    }
}

// Threshold and Connection are checked together: the number of components, and their order by
// first pixel whatever the order of drawing. cv::Rect takes x before y, so Rect(50, 30, ...)
// starts at row 30, column 50.
TEST(RegionOperatorTest, ThresholdAndConnectionCountAndOrder) {
    // Blobs drawn in an order other than the row-major order of their first pixels.
    cv::Mat picture(60, 80, CV_8UC1, cv::Scalar(255));
    cv::rectangle(picture, cv::Rect(50, 30, 10, 10), cv::Scalar(0),
                  cv::FILLED);                                                  // third: first pixel (30, 50)
    cv::rectangle(picture, cv::Rect(60, 5, 5, 5), cv::Scalar(40), cv::FILLED);  // second: (5, 60)
    cv::rectangle(picture, cv::Rect(10, 5, 5, 8), cv::Scalar(0), cv::FILLED);   // first: (5, 10)
    picture.at<std::uint8_t>(40, 5) = 0;                                        // fourth, one pixel
    picture.at<std::uint8_t>(41, 6) = 0;     // touches the last only diagonally: same component
    picture.at<std::uint8_t>(50, 70) = 100;  // outside [0, 50]
    struct Case {
        double minGray, maxGray;
        std::vector<cv::Point> firstPixels;  // (column, row)
    };
    // The interval includes its ends and picks blobs by grey value: 0 to 0 loses the blob of value
    // 40, while 30 to 120 takes that blob and the single pixel of value 100. No byte reaches 256,
    // so the last case must give no component at all.
    const std::vector<Case> cases = {
        {0, 50, {{10, 5}, {60, 5}, {50, 30}, {5, 40}}},
        {0, 0, {{10, 5}, {50, 30}, {5, 40}}},
        {30, 120, {{60, 5}, {70, 50}}},
        {256, 300, {}},
    };
    const HObject image = ImageOf(picture);
    for (const Case& test : cases) {
        HObject region, fast, parts;
        Threshold(image, &region, test.minGray, test.maxGray);
        FastThreshold(image, &fast, test.minGray, test.maxGray, 3);
        // Both operators must find the same pixels here, including the component made of two
        // single pixels.
        EXPECT_EQ(PixelsOf(region), PixelsOf(fast));
        Connection(region, &parts);
        HTuple count;
        CountObj(parts, &count);
        // Must stop the test on a mismatch, because the loop below indexes firstPixels by the
        // counted number of parts.
        ASSERT_EQ(count.I(), static_cast<int>(test.firstPixels.size()));
        // SelectObj counts from 1 and the expected list from 0, hence the i − 1.
        for (Hlong i = 1; i <= count.L(); ++i) {
            HObject one;
            SelectObj(parts, &one, i);
            // Runs are ordered by row and then column, so the beginning of the first run is the
            // topmost, leftmost pixel.
            const HRun& first = one.Regions().front().runs.front();
            EXPECT_EQ(cv::Point(first.columnBegin, first.row), test.firstPixels[std::size_t(i - 1)]);
        }
    }
}

// Threshold keeps exactly the domain's pixels whose grey value lies in the interval, on long even
// stretches, noise and single pixels, with domain runs that begin and end at every offset.
TEST(RegionOperatorTest, ThresholdKeepsTheDomainPixelsInTheInterval) {
    std::mt19937 random(12);
    cv::Mat picture(50, 157, CV_8UC1, cv::Scalar(20));
    // An even stretch of 220 in columns 9 to 109 with plain background on both sides; the noise
    // fills columns 120 to 156.
    cv::rectangle(picture, cv::Rect(9, 0, 101, 50), cv::Scalar(220), cv::FILLED);
    cv::Mat noise(50, 157, CV_8UC1);
    cv::randu(noise, 0, 256);
    noise(cv::Rect(120, 0, 37, 50)).copyTo(picture(cv::Rect(120, 0, 37, 50)));
    // Puts a single pixel of 60 into every third row, one column further per row, so that it falls
    // at changing offsets within the even stretch (columns 17 to 65).
    for (int r = 0; r < picture.rows; r += 3)
        picture.at<std::uint8_t>(r, 17 + r) = 60;
    HRegion domain;
    for (int r = 0; r < picture.rows; ++r) {
        const int begin = static_cast<int>(random() % 20),
                  end = picture.cols - 1 - static_cast<int>(random() % 20);
        // The cut lies at column 78 at most (19 + 59) and the end at 137 at least, so each row
        // gets two runs with exactly one column missing between them.
        const int cut = begin + static_cast<int>(random() % 60);
        domain.runs.push_back({r, begin, cut});
        if (cut + 2 <= end)
            domain.runs.push_back({r, cut + 2, end});
    }
    HObject reduced;
    ReduceDomain(ImageOf(picture), HObject::FromRegions({domain}), &reduced);
    // 60 to 60 asks for one value, 20.5 to 219.5 shuts out both even greys with fractional bounds,
    // −4 to 300 reaches past the byte range, and 200 to 10 is reversed and must match nothing.
    const double intervals[][2] = {{0, 255},      {60, 255}, {0, 59},  {60, 60},
                                   {20.5, 219.5}, {-4, 300}, {200, 10}};
    for (const auto& interval : intervals) {
        HObject region;
        Threshold(reduced, &region, interval[0], interval[1]);
        // The reference walks the domain's runs pixel by pixel. These are in row-major order, so
        // the two lists can be compared directly.
        std::vector<cv::Point> expected;
        for (const HRun& run : domain.runs)
            for (int c = run.columnBegin; c <= run.columnEnd; ++c) {
                const int grey = picture.at<std::uint8_t>(run.row, c);
                if (grey >= interval[0] && grey <= interval[1])
                    expected.emplace_back(c, run.row);
            }
        EXPECT_EQ(PixelsOf(region), expected) << interval[0] << " .. " << interval[1];
        // Equal pixels are not enough: two touching runs would list the same pixels as one long
        // run. The runs must already be in the form that NormalizedRegion gives.
        EXPECT_EQ(region.Regions().front().runs,
                  detail::NormalizedRegion(region.Regions().front().runs).runs);
    }
}

TEST(RegionOperatorTest, ConnectionJoinsDiagonalNeighboursAndSeparatesGaps) {
    cv::Mat picture(20, 20, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 10; ++i)
        picture.at<std::uint8_t>(i, i) = 0;  // one diagonal line: one component
    // With the diagonal line and the U shape, these two pixels make four components. Column 16
    // between them is white, so they do not touch even diagonally.
    picture.at<std::uint8_t>(0, 15) = 0;
    picture.at<std::uint8_t>(0, 17) = 0;  // one column apart: two components
    // A U shape whose arms meet below: one component although its rows hold two runs.
    cv::rectangle(picture, cv::Rect(12, 10, 2, 8), cv::Scalar(0), cv::FILLED);
    cv::rectangle(picture, cv::Rect(17, 10, 2, 8), cv::Scalar(0), cv::FILLED);
    // The arms reach down to row 17, where this bar joins them. Until that row a scan sees two
    // separate components and has to merge them.
    cv::rectangle(picture, cv::Rect(12, 17, 7, 1), cv::Scalar(0), cv::FILLED);
    HObject parts;
    Connection(DarkRegion(picture), &parts);
    EXPECT_EQ(parts.CountObj(), 4);
}

TEST(RegionOperatorTest, SmallestCircleOfDiscsAtSubPixelCentres) {
    std::mt19937 generator(1234);
    // The centre stays below 101 and the radius at 80 at most, so a disc ends before pixel 181 and
    // is never cut by the 200 pixel picture.
    std::uniform_real_distribution<double> radiusOf(20, 80), offset(0, 1);
    for (int i = 0; i < 100; ++i) {
        const double radius = radiusOf(generator);
        const double row = 100 + offset(generator), column = 100 + offset(generator);
        cv::Mat picture(200, 200, CV_8UC1, cv::Scalar(255));
        DrawDisc(picture, row, column, radius, 0);
        HTuple r, c, rad;
        SmallestCircle(DarkRegion(picture), &r, &c, &rad);
        // One region gives one circle. The test must stop if not, since the lines below read the
        // value.
        ASSERT_EQ(r.Length(), 1);
        EXPECT_NEAR(r.D(), row, 0.5) << "radius " << radius;
        EXPECT_NEAR(c.D(), column, 0.5) << "radius " << radius;
        EXPECT_NEAR(rad.D(), radius, 0.7);
    }
    // A single pixel has radius 0.5.
    HObject pixel;
    gen_rectangle1(&pixel, 3, 4, 3, 4);
    HTuple r, c, rad;
    SmallestCircle(pixel, &r, &c, &rad);
    EXPECT_DOUBLE_EQ(r.D(), 3);
    EXPECT_DOUBLE_EQ(c.D(), 4);
    EXPECT_NEAR(rad.D(), 0.5, 1e-3);
}

TEST(RegionOperatorTest, ShapeFeaturesOfDiscsAndSquares) {
    for (double radius : {20.0, 35.0, 50.0, 80.0}) {
        SCOPED_TRACE(radius);
        cv::Mat picture(200, 200, CV_8UC1, cv::Scalar(255));
        DrawDisc(picture, 100.3, 99.6, radius, 0);
        const HRegion disc = DarkRegion(picture).Regions().front();
        // A pixel belongs to the disc when its centre does, so the area comes close to π · r² but
        // does not meet it. One percent is allowed.
        EXPECT_NEAR(RegionFeature(disc, "area"), kPi * radius * radius, 0.01 * kPi * radius * radius);
        EXPECT_LT(RegionFeature(disc, "anisometry"), 1.05);
        EXPECT_GE(RegionFeature(disc, "anisometry"), 1.0);
        // The accepted length lies between 1 and 1.07 times the true circumference.
        const double length = RegionFeature(disc, "contlength");
        EXPECT_NEAR(length, 2 * kPi * radius, 0.07 * 2 * kPi * radius);
        EXPECT_GT(length, 2 * kPi * radius);  // the chain overestimates a circle
        EXPECT_NEAR(RegionFeature(disc, "outer_radius"), radius, 0.7);
        // From the centre pixel to the nearest outside pixel centre, less half a pixel.
        EXPECT_GE(RegionFeature(disc, "inner_radius"), radius - 1.5);
        EXPECT_LE(RegionFeature(disc, "inner_radius"), radius);
    }
    for (int side : {10, 25, 40}) {
        SCOPED_TRACE(side);
        HObject square;
        // The last row and column are included, so side pixels end at 5 + side − 1.
        gen_rectangle1(&square, 5, 5, 5 + side - 1, 5 + side - 1);
        const HRegion region = square.Regions().front();
        EXPECT_NEAR(RegionFeature(region, "inner_radius"), side / 2.0, 0.7);
        // Half the diagonal of the square: 10 / √2 ≈ 7.07 for side 10.
        EXPECT_NEAR(RegionFeature(region, "outer_radius"), side / std::sqrt(2.0), 0.7);
        EXPECT_NEAR(RegionFeature(region, "anisometry"), 1.0, 1e-9);
        // The contour runs through pixel centres, so a side of 10 pixels counts 9 steps and the
        // whole square 36, not 40.
        EXPECT_DOUBLE_EQ(RegionFeature(region, "contlength"), 4.0 * (side - 1));
    }
    HObject bar;
    gen_rectangle1(&bar, 0, 0, 9, 39);  // 10 × 40: standard deviations in the ratio of the sides
    // The variance of n pixels in a row is (n² − 1) / 12, and the 12 cancels out. The result is
    // √(1599 / 99) ≈ 4.02, slightly more than the ratio 4 of the sides.
    EXPECT_NEAR(RegionFeature(bar.Regions().front(), "anisometry"),
                std::sqrt((40.0 * 40 - 1) / (10.0 * 10 - 1)), 1e-9);
    HObject line;
    // A single row has no spread across its length, so the ratio divides by 0 and the answer must
    // be infinity, not NaN or an exception.
    gen_rectangle1(&line, 3, 0, 3, 9);
    EXPECT_TRUE(std::isinf(RegionFeature(line.Regions().front(), "anisometry")));
}

TEST(RegionOperatorTest, SelectShapeKeepsRegionsWithEveryFeatureInRange) {
    cv::Mat picture(200, 300, CV_8UC1, cv::Scalar(255));
    DrawDisc(picture, 50, 50, 20, 0);                                              // disc, area ≈ 1257
    cv::rectangle(picture, cv::Rect(120, 30, 40, 40), cv::Scalar(0), cv::FILLED);  // square, area 1600
    cv::rectangle(picture, cv::Rect(200, 30, 80, 15), cv::Scalar(0), cv::FILLED);  // long bar, area 1200
    DrawDisc(picture, 150, 50, 5, 0);                                              // small disc
    HObject parts;
    // The components come ordered by first pixel: disc, square and bar all begin in row 30, at
    // columns 50, 120 and 200, and the small disc follows in row 145.
    Connection(DarkRegion(picture), &parts);
    ASSERT_EQ(parts.CountObj(), 4);
    // features, min and max belong together by index. firstRows holds the first row of each region
    // expected to remain, in the order of the input.
    struct Case {
        HTuple features, min, max;
        std::vector<int> firstRows;
    };
    // With two features a region must satisfy both: the bar has a fitting area of 1200 but is far
    // too long for an anisometry of 1.5. The disc and the square share an inner radius near 20,
    // while their outer radii, about 20 and 28, tell them apart.
    const std::vector<Case> cases = {
        {HTuple{"area"}, HTuple{1000}, HTuple{2000}, {30, 30, 30}},
        {HTuple{"area", "anisometry"}, HTuple{1000, 1.0}, HTuple{2000, 1.5}, {30, 30}},
        {HTuple{"outer_radius"}, HTuple{15}, HTuple{25}, {30}},
        {HTuple{"inner_radius"}, HTuple{19.3}, HTuple{20.7}, {30, 30}},  // the disc and the square
        {HTuple{"area"}, HTuple{1600}, HTuple{1600}, {30}},              // bounds included
        {HTuple{"contlength"}, HTuple{0}, HTuple{40}, {145}},
    };
    for (const Case& test : cases) {
        HObject selected;
        SelectShape(parts, &selected, test.features, "and", test.min, test.max);
        // Guards the indexing of Regions() below, which would run past the end if too few regions
        // were selected.
        ASSERT_EQ(selected.CountObj(), static_cast<Hlong>(test.firstRows.size()));
        for (std::size_t i = 0; i < test.firstRows.size(); ++i)
            EXPECT_EQ(selected.Regions()[i].runs.front().row, test.firstRows[i]);
    }
}

TEST(RegionOperatorTest, InnerBoundaryIsTheRimWithAnOutsideFourNeighbour) {
    HObject rectangle, border;
    gen_rectangle1(&rectangle, 2, 2, 11, 21);  // 10 × 20
    Boundary(rectangle, &border, "inner");
    // Two rows of 20 and two columns of 10 count the four corners twice, so 60 − 4 = 56.
    EXPECT_EQ(border.Regions().front().Area(), 2 * (10 + 20) - 4);
    cv::Mat picture(30, 30, CV_8UC1, cv::Scalar(255));
    DrawDisc(picture, 15, 15, 10, 0);
    Boundary(DarkRegion(picture), &border, "inner");
    // Every rim pixel has an outside 4-neighbour; every region pixel with one is on the rim.
    for (const cv::Point& p : PixelsOf(border)) {
        // White is 255, so a nonzero pixel lies outside the disc. The disc covers rows and columns
        // 5 to 25, which keeps all four neighbours inside the 30 × 30 picture.
        const bool outside = picture.at<std::uint8_t>(p.y - 1, p.x) ||
                             picture.at<std::uint8_t>(p.y + 1, p.x) ||
                             picture.at<std::uint8_t>(p.y, p.x - 1) || picture.at<std::uint8_t>(p.y, p.x + 1);
        EXPECT_TRUE(outside);
    }
    HObject parts;
    // The rim may step diagonally, which Connection counts as touching, so it has to stay in one
    // piece.
    Connection(border, &parts);
    EXPECT_EQ(parts.CountObj(), 1);
}

// Skeleton pixels: their neighbour counts and their distance from a centre line.
struct SkeletonCheck {
    // An end has exactly one of eight neighbours set and a junction more than two; an isolated
    // pixel counts as neither. A full 2 × 2 block means that the line is not thin there.
    int ends = 0, junctions = 0, pixels = 0, twoByTwoBlocks = 0;
};

// Counts on a mask of 0 and 1. The outermost rows and columns are left out so that the neighbours
// can be read without a bounds test, so a skeleton must stay off the picture's edge to be counted
// in full.
SkeletonCheck Check(const HObject& skeleton, const cv::Size& size) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    for (const cv::Point& p : PixelsOf(skeleton))
        mask.at<std::uint8_t>(p) = 1;
    SkeletonCheck check;
    for (int r = 1; r < size.height - 1; ++r)
        for (int c = 1; c < size.width - 1; ++c) {
            // A block is counted at its upper left pixel, so it is counted once.
            if (mask.at<std::uint8_t>(r, c) && mask.at<std::uint8_t>(r + 1, c) &&
                mask.at<std::uint8_t>(r, c + 1) && mask.at<std::uint8_t>(r + 1, c + 1))
                ++check.twoByTwoBlocks;
            if (!mask.at<std::uint8_t>(r, c))
                continue;
            ++check.pixels;
            int n = 0;
            // Adds 1 for each set neighbour. The term (dr || dc) leaves out the pixel itself.
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    n += (dr || dc) && mask.at<std::uint8_t>(r + dr, c + dc);
            check.ends += n == 1;
            check.junctions += n > 2;
        }
    return check;
}

TEST(RegionOperatorTest, SkeletonOfFivePixelStrokesIsOnePixelWideOnTheCentreLine) {
    const cv::Size size(160, 160);
    // draw paints a dark stroke on white, distanceToCentre measures a pixel against the ideal
    // centre line, and ends is 2 for an open stroke and 0 for a closed ring.
    struct Case {
        std::string name;
        std::function<void(cv::Mat&)> draw;
        std::function<double(cv::Point)> distanceToCentre;
        int ends;
    };
    // The horizontal bar covers rows 78 to 82, so its centre line is row 80.
    const std::vector<Case> cases = {
        {"horizontal",
         [](cv::Mat& m) { cv::rectangle(m, cv::Rect(20, 78, 120, 5), cv::Scalar(0), cv::FILLED); },
         [](cv::Point p) { return std::fabs(p.y - 80.0); }, 2},
        {"diagonal",
         [](cv::Mat& m) {
             // The band holds the diagonals with |r − c| up to 3, as 3 / √2 ≈ 2.12 is within 2.5
             // and 4 / √2 ≈ 2.83 is not. It is cut off at rows and columns 21 and 139.
             for (int r = 0; r < m.rows; ++r)
                 for (int c = 0; c < m.cols; ++c)
                     if (std::fabs(double(r - c)) / std::sqrt(2.0) <= 2.5 && r > 20 && r < 140 && c > 20 &&
                         c < 140)
                         m.at<std::uint8_t>(r, c) = 0;
         },
         [](cv::Point p) { return std::fabs(double(p.y - p.x)) / std::sqrt(2.0); }, 2},
        {"circle",
         [](cv::Mat& m) {
             // Takes the pixels whose distance from (80, 80) lies between 47.5 and 52.5, a ring
             // around the radius 50.
             for (int r = 0; r < m.rows; ++r)
                 for (int c = 0; c < m.cols; ++c)
                     if (std::fabs(std::hypot(r - 80.0, c - 80.0) - 50) <= 2.5)
                         m.at<std::uint8_t>(r, c) = 0;
         },
         [](cv::Point p) { return std::fabs(std::hypot(p.y - 80.0, p.x - 80.0) - 50); }, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        cv::Mat picture(size, CV_8UC1, cv::Scalar(255));
        test.draw(picture);
        HObject skeleton;
        Skeleton(DarkRegion(picture), &skeleton);
        const SkeletonCheck check = Check(skeleton, size);
        // Comes first because a nearly empty skeleton would pass the checks for blocks, junctions
        // and distance without proving anything.
        EXPECT_GT(check.pixels, 50);
        EXPECT_EQ(check.twoByTwoBlocks, 0);
        EXPECT_EQ(check.junctions, 0);  // no staircase pixel left: every inner pixel has two neighbours
        EXPECT_EQ(check.ends, test.ends);
        for (const cv::Point& p : PixelsOf(skeleton))
            EXPECT_LE(test.distanceToCentre(p), 1.0) << p;
        HObject parts;
        Connection(skeleton, &parts);
        // A gap in the line would give more than one component.
        EXPECT_EQ(parts.CountObj(), 1);
    }
}

// The thinning visits only stroke pixels; it must leave exactly what OpenCV's Guo-Hall thinning
// leaves, on noise of several densities, thick strokes, filled shapes, and set pixels on the border.
TEST(RegionOperatorTest, ThinningIsOpenCvsGuoHallThinning) {
    struct Case {
        const char* name;
        std::function<void(cv::Mat&, std::mt19937&)> draw;
    };
    // Returns a drawing function for one density. The inner lambda captures density by value
    // because it is called long after this call has ended; a reference would dangle.
    const auto noise = [](double density) {
        return [density](cv::Mat& m, std::mt19937& random) {
            std::bernoulli_distribution set(density);
            for (int r = 0; r < m.rows; ++r)
                for (int c = 0; c < m.cols; ++c)
                    m.at<std::uint8_t>(r, c) = set(random) ? 255 : 0;
        };
    };
    const std::vector<Case> cases = {
        {"sparse noise", noise(0.2)},
        {"half noise", noise(0.5)},
        {"dense noise", noise(0.85)},
        {"strokes and shapes",
         [](cv::Mat& m, std::mt19937& random) {
             // The range 0 to 119 covers the whole picture, so lines may begin and end on the
             // border. Widths run from 1 to 9 pixels.
             std::uniform_int_distribution<int> at(0, 119), width(1, 9);
             for (int k = 0; k < 12; ++k)
                 cv::line(m, {at(random), at(random)}, {at(random), at(random)}, cv::Scalar(255),
                          width(random));
             cv::circle(m, {60, 60}, 25, cv::Scalar(255), cv::FILLED);
             // Drawn in black over the shapes, so it cuts holes and notches into them.
             cv::ellipse(m, {30, 90}, {20, 8}, 30, 0, 360, cv::Scalar(0), cv::FILLED);
             // Fills the top row and the last column, where a pixel does not have all eight
             // neighbours inside the picture.
             m.row(0).setTo(255);
             m.col(119).setTo(255);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (unsigned seed = 1; seed <= 5; ++seed) {
            std::mt19937 random(seed);
            cv::Mat mask(120, 120, CV_8UC1, cv::Scalar(0));
            test.draw(mask, random);
            cv::Mat expected;
            cv::ximgproc::thinning(mask, expected, cv::ximgproc::THINNING_GUOHALL);
            // ThinGuoHall works in place, so it gets a copy; the reference came from the same
            // mask.
            cv::Mat thin = mask.clone();
            detail::ThinGuoHall(thin);
            // The comparison marks differing pixels with 255, so a count of 0 means that the two
            // pictures are identical.
            EXPECT_EQ(cv::countNonZero(thin != expected), 0) << "seed " << seed;
        }
    }
}

// Small discs dilate with a kernel of the disc's offsets; the result must be the set of pixels whose
// exact distance to the region is within the radius, for whole and broken radii.
TEST(RegionOperatorTest, DilationByADiscIsTheSetWithinTheRadius) {
    // The fourth radius is √5, exactly the distance of the offset (1, 2), and 5 is that of (3, 4).
    // Such pixels lie on the edge of the disc and must be included.
    for (const double radius : {1.0, 1.5, 2.0, 2.2360679774997898, 2.5, 3.5, 5.0, 7.0}) {
        SCOPED_TRACE(radius);
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::mt19937 random(seed);
            // About 3 in 100 pixels are set, mostly apart from each other, and the filled disc
            // below adds one solid shape.
            std::bernoulli_distribution set(0.03);
            cv::Mat mask(70, 90, CV_8UC1, cv::Scalar(0));
            for (int r = 0; r < mask.rows; ++r)
                for (int c = 0; c < mask.cols; ++c)
                    mask.at<std::uint8_t>(r, c) = set(random) ? 255 : 0;
            cv::circle(mask, {40, 30}, 9, cv::Scalar(255), cv::FILLED);
            HObject grown;
            // The grown region may reach past the mask, to negative rows and columns as well,
            // because set pixels can lie on its border.
            DilationCircle(HObject::FromRegions({detail::RegionFromMask(mask)}), &grown, radius);
            // The reference: distances in a picture wide enough for every pixel the disc reaches.
            const int pad = static_cast<int>(radius) + 1;
            cv::Mat padded;
            cv::copyMakeBorder(mask, padded, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(0));
            cv::Mat distance;
            // distanceTransform measures the way to the nearest zero pixel, so the mask is
            // inverted: region pixels become 0 and the others 255. DIST_MASK_PRECISE gives the
            // exact distance instead of an estimate.
            cv::distanceTransform(padded == 0, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
            // The distances are floats, so the radius is compared as a float too; otherwise
            // rounding could drop a pixel at exactly √5. The offset of −pad moves the padded
            // picture back to the coordinates of the mask.
            const HRegion expected = detail::RegionFromMask(distance <= float(radius), {-pad, -pad});
            // One region goes in and one must come out, however many separate pieces it consists
            // of.
            ASSERT_EQ(grown.Regions().size(), 1u);
            EXPECT_EQ(grown.Regions().front().runs, expected.runs) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace ruviri::halcon::test
