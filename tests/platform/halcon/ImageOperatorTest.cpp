/*
 * Builds small images whose results can be worked out by hand and checks the image operators on
 * them, pixel by pixel or by size, channel count and area. Pictures start as OpenCV matrices,
 * become operator images through ImageOf or ColourImage, and are read back through GetGrayval or,
 * for whole channels, through Plane. Two conventions matter throughout: OpenCV sizes are given
 * here as rows, then columns, while the operators take width first, and colour channels are
 * ordered red, green, blue. Several operators are also tried on an image with a reduced domain.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/halcon/Pictures.h"

namespace ruviri::halcon::test {
namespace {

// The three planes must have the same size, since width and height are taken from red alone.
// clone() packs the rows without gaps, and the temporary copies live until GenImage3 has returned.
HObject ColourImage(const cv::Mat& red, const cv::Mat& green, const cv::Mat& blue) {
    HObject image;
    GenImage3(&image, "byte", red.cols, red.rows, red.clone().data, green.clone().data, blue.clone().data);
    return image;
}

// The first image of the object is used, and channels are counted from 0, so red is 0 and blue is
// 2.
cv::Mat Plane(const HObject& image, int channel = 0) {
    return image.Images().front().channels[std::size_t(channel)];
}

TEST(ImageOperatorTest, GeneratedImagesAnswerSizeChannelsAndValues) {
    // Three rows and two columns, so GetImageSize must answer width 2 and height 3.
    cv::Mat red(3, 2, CV_8UC1, cv::Scalar(200)), green(3, 2, CV_8UC1, cv::Scalar(100)),
        blue(3, 2, CV_8UC1, cv::Scalar(7));
    red.at<std::uint8_t>(2, 1) = 255;
    const HObject colour = ColourImage(red, green, blue);
    HTuple width, height, channels, values;
    GetImageSize(colour, &width, &height);
    CountChannels(colour, &channels);
    EXPECT_EQ(width.I(), 2);
    EXPECT_EQ(height.I(), 3);
    EXPECT_EQ(channels.I(), 3);
    GetGrayval(colour, 2, 1, &values);
    EXPECT_EQ(values, (HTuple{255, 100, 7}));
    // Several positions give one flat tuple, grouped by position: all channels of (0, 0), then all
    // channels of (2, 1).
    GetGrayval(colour, HTuple{0, 2}, HTuple{0, 1}, &values);
    EXPECT_EQ(values, (HTuple{200, 100, 7, 255, 100, 7}));

    // The pixels are copied: changing the buffer afterwards changes nothing.
    std::vector<std::uint8_t> buffer{1, 2, 3, 4, 5, 6};
    HObject grey;
    GenImage1(&grey, "byte", 3, 2, buffer.data());
    // Index 4 is row 1, column 1 of an image three pixels wide (1 · 3 + 1), the pixel read next.
    // It must still be 5.
    buffer[4] = 99;
    GetGrayval(grey, 1, 1, &values);
    EXPECT_EQ(values.I(), 5);
    HObject converted;
    ConvertImageType(grey, &converted, "byte");
    CountChannels(converted, &channels);
    EXPECT_EQ(channels.I(), 1);
    EXPECT_THROW(ConvertImageType(grey, &converted, "real"), HException);
}

TEST(ImageOperatorTest, CropPartMovesTheOriginAndClips) {
    // Each pixel encodes its own position as row · 16 + column. With 12 columns no two are equal,
    // and the largest, 9 · 16 + 11 = 155, fits in a byte.
    cv::Mat grey(10, 12, CV_8UC1);
    for (int r = 0; r < grey.rows; ++r)
        for (int c = 0; c < grey.cols; ++c)
            grey.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(r * 16 + c);
    const HObject image = ImageOf(grey);
    struct Case {
        int row, column, width, height, expectWidth, expectHeight;
    };
    // The second part keeps rows 5 to 9 and columns 8 to 11, so 4 × 5 remain of 10 × 10. The third
    // starts outside the image and keeps rows 0 to 2 and columns 0 and 1.
    for (const Case& test :
         std::vector<Case>{{1, 1, 10, 8, 10, 8}, {5, 8, 10, 10, 4, 5}, {-2, -3, 5, 5, 2, 3}}) {
        HObject part;
        CropPart(image, &part, test.row, test.column, test.width, test.height);
        HTuple width, height, value;
        GetImageSize(part, &width, &height);
        EXPECT_EQ(width.I(), test.expectWidth);
        EXPECT_EQ(height.I(), test.expectHeight);
        GetGrayval(part, 0, 0, &value);
        // Pixel (0, 0) of the part shows where it was cut: 5 · 16 + 8 = 88 for the second case,
        // and 0 when a negative start is clipped.
        EXPECT_EQ(value.I(), std::max(test.row, 0) * 16 + std::max(test.column, 0));
    }
}

TEST(ImageOperatorTest, Rgb1ToGrayWeightsAndRounds) {
    struct Case {
        int red, green, blue, grey;
    };
    // The weights are 0.299, 0.587 and 0.114. For (10, 20, 30) that is 2.99 + 11.74 + 3.42 =
    // 18.15. The last case would give 0 if the result were cut off instead of rounded.
    const std::vector<Case> cases = {
        {255, 0, 0, 76},                         // 76.245
        {0, 255, 0, 150},                        // 149.685
        {0, 0, 255, 29},                         // 29.07
        {255, 255, 255, 255}, {10, 20, 30, 18},  // 18.15
        {1, 1, 0, 1},                            // 0.886
    };
    for (const Case& test : cases) {
        const HObject image = ColourImage(cv::Mat(1, 1, CV_8UC1, cv::Scalar(test.red)),
                                          cv::Mat(1, 1, CV_8UC1, cv::Scalar(test.green)),
                                          cv::Mat(1, 1, CV_8UC1, cv::Scalar(test.blue)));
        HObject grey;
        Rgb1ToGray(image, &grey);
        HTuple channels, value;
        CountChannels(grey, &channels);
        GetGrayval(grey, 0, 0, &value);
        EXPECT_EQ(channels.I(), 1);
        EXPECT_EQ(value.I(), test.grey) << test.red << " " << test.green << " " << test.blue;
    }
    // An image that is already grey passes through with its values unchanged.
    const HObject single = ImageOf(cv::Mat(2, 2, CV_8UC1, cv::Scalar(77)));
    HObject copy;
    Rgb1ToGray(single, &copy);
    HTuple value;
    GetGrayval(copy, 1, 1, &value);
    EXPECT_EQ(value.I(), 77);
}

TEST(ImageOperatorTest, ScaleImageMaxStretchesEachChannelInsideTheDomain) {
    // Minimum 50 and maximum 250 map to 0 and 255, so 100 becomes (100 − 50) · 255 / 200 = 63.75.
    cv::Mat grey = (cv::Mat_<std::uint8_t>(1, 4) << 50, 100, 150, 250);
    HObject scaled;
    ScaleImageMax(ImageOf(grey), &scaled);
    cv::Mat expected = (cv::Mat_<std::uint8_t>(1, 4) << 0, 64, 128, 255);  // 63.75 and 127.5 round to even
    EXPECT_EQ(cv::norm(Plane(scaled), expected, cv::NORM_INF), 0);

    // A constant channel stays; the other channels are stretched on their own.
    const HObject colour =
        ColourImage(cv::Mat(1, 2, CV_8UC1, cv::Scalar(90)), (cv::Mat_<std::uint8_t>(1, 2) << 10, 20),
                    (cv::Mat_<std::uint8_t>(1, 2) << 0, 255));
    ScaleImageMax(colour, &scaled);
    // A constant channel has a range of 0, by which no stretch can be computed, so 90 has to stay.
    EXPECT_EQ(Plane(scaled, 0).at<std::uint8_t>(0, 1), 90);
    EXPECT_EQ(Plane(scaled, 1).at<std::uint8_t>(0, 0), 0);
    EXPECT_EQ(Plane(scaled, 1).at<std::uint8_t>(0, 1), 255);

    // Only the domain decides the minimum and maximum.
    HObject rectangle, reduced;
    // The domain covers columns 1 and 2 with the values 100 and 150, which become the new 0 and
    // 255. Over the whole row they would be 64 and 128.
    gen_rectangle1(&rectangle, 0, 1, 0, 2);
    ReduceDomain(ImageOf(grey), rectangle, &reduced);
    ScaleImageMax(reduced, &scaled);
    EXPECT_EQ(Plane(scaled).at<std::uint8_t>(0, 1), 0);
    EXPECT_EQ(Plane(scaled).at<std::uint8_t>(0, 2), 255);
}

TEST(ImageOperatorTest, GaussFilterIsTheBinomialKernelWithReplicatedBorder) {
    // An impulse gives the outer product of [1 4 6 4 1] / 16, rounded.
    cv::Mat impulse = cv::Mat::zeros(9, 9, CV_8UC1);
    impulse.at<std::uint8_t>(4, 4) = 255;
    HObject filtered;
    GaussFilter(ImageOf(impulse), &filtered, 5);
    const int weights[5] = {1, 4, 6, 4, 1};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            // Shifts the offset from the impulse, −2 to 2, to an index 0 to 4 into weights. Pixels
            // farther away get weight 0.
            const int dr = r - 4 + 2, dc = c - 4 + 2;
            const int weight = (dr >= 0 && dr < 5 && dc >= 0 && dc < 5) ? weights[dr] * weights[dc] : 0;
            // The weights sum to 256, and adding 128 before the division rounds to nearest. At the
            // centre: (255 · 36 + 128) / 256 = 36.
            EXPECT_EQ(Plane(filtered).at<std::uint8_t>(r, c), (255 * weight + 128) / 256) << r << "," << c;
        }
    // Replicated border: a step at the image edge stays a step seen from the outside pixels.
    cv::Mat edge = cv::Mat::zeros(5, 5, CV_8UC1);
    edge.col(0).setTo(160);
    GaussFilter(ImageOf(edge), &filtered, 5);
    // Column 0 sees replicated columns −2, −1 at 160: (1 + 4 + 6) · 160 / 16 = 110.
    EXPECT_EQ(Plane(filtered).at<std::uint8_t>(2, 0), 110);
    // The window around column 4 sees columns 2 to 4 and copies of column 4, all 0, so nothing
    // wraps round from column 0.
    EXPECT_EQ(Plane(filtered).at<std::uint8_t>(2, 4), 0);
}

TEST(ImageOperatorTest, ReduceDomainLimitsThreshold) {
    // All pixels lie inside the threshold interval, so the area is decided by the domain alone.
    const HObject image = ImageOf(cv::Mat(10, 10, CV_8UC1, cv::Scalar(20)));
    HObject rectangle, reduced, region;
    gen_rectangle1(&rectangle, 2, 3, 5, 20);  // reaches past the image: clipped
    ReduceDomain(image, rectangle, &reduced);
    Threshold(reduced, &region, 0, 50);
    HTuple area, row, column;
    area_center(region, &area, &row, &column);
    // Rows 2 to 5 and columns 3 to 9 remain after clipping, which gives 28 pixels with their
    // centre at row 3.5 and column 6.
    EXPECT_EQ(area.I(), 4 * 7);
    EXPECT_DOUBLE_EQ(row.D(), 3.5);
    EXPECT_DOUBLE_EQ(column.D(), 6.0);
}

}  // namespace
}  // namespace ruviri::halcon::test
