#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>

#include "platform/halcon/Halcon.h"
#include "vision/halcon/MatConversion.h"

namespace {

using namespace ruviri::halcon;

TEST(MatConversionTest, ColourFrameGivesRedGreenBlueChannels) {
    cv::Mat frame(4, 5, CV_8UC3, cv::Scalar(0, 0, 0));
    frame.at<cv::Vec3b>(1, 2) = cv::Vec3b(0, 0, 255);  // pure red in OpenCV's blue-green-red order
    frame.at<cv::Vec3b>(3, 4) = cv::Vec3b(30, 20, 10);
    const HObject image = MatToHObject(frame);
    HTuple channels, values;
    CountChannels(image, &channels);
    ASSERT_EQ(channels.I(), 3);
    GetGrayval(image, 1, 2, &values);
    EXPECT_EQ(values, (HTuple{255, 0, 0}));
    GetGrayval(image, 3, 4, &values);
    EXPECT_EQ(values, (HTuple{10, 20, 30}));
}

TEST(MatConversionTest, RegionOfInterestConvertsWithoutShearing) {
    cv::Mat large(50, 60, CV_8UC1);
    for (int r = 0; r < large.rows; ++r)
        for (int c = 0; c < large.cols; ++c)
            large.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(r * 3 + c);
    const cv::Mat roi = large(cv::Rect(7, 5, 13, 11));
    ASSERT_FALSE(roi.isContinuous());
    cv::Mat colour;
    cv::merge(std::vector<cv::Mat>{large, large, large}, colour);
    for (const cv::Mat& source : {roi, cv::Mat(colour(cv::Rect(7, 5, 13, 11)))}) {
        const HObject image = MatToHObject(source);
        HTuple width, height, value;
        GetImageSize(image, &width, &height);
        EXPECT_EQ(width.I(), 13);
        EXPECT_EQ(height.I(), 11);
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 13; ++c) {
                GetGrayval(image, r, c, &value);
                ASSERT_EQ(value[0].I(), (r + 5) * 3 + c + 7) << r << "," << c;
            }
    }
}

TEST(MatConversionTest, UnsupportedMatricesGiveAnEmptyObject) {
    const std::vector<cv::Mat> cases = {cv::Mat(4, 4, CV_8UC4, cv::Scalar(1, 2, 3, 4)),
                                        cv::Mat(4, 4, CV_8UC2), cv::Mat(),
                                        cv::Mat(4, 4, CV_16UC1, cv::Scalar(1000))};
    for (const cv::Mat& mat : cases) {
        HObject image;
        EXPECT_NO_THROW(image = MatToHObject(mat));
        EXPECT_EQ(image.CountObj(), 0);
        EXPECT_TRUE(HObjectToMat(image).empty());
    }
}

TEST(MatConversionTest, GreyMatrixKeepsItsSize) {
    const cv::Mat grey = (cv::Mat_<std::uint8_t>(3, 2) << 1, 2, 3, 4, 5, 6);
    const HObject image = MatToHObject(grey);
    HTuple width, height, channels, value;
    GetImageSize(image, &width, &height);
    CountChannels(image, &channels);
    EXPECT_EQ(width.I(), 2);
    EXPECT_EQ(height.I(), 3);
    EXPECT_EQ(channels.I(), 1);
    GetGrayval(image, 2, 0, &value);
    EXPECT_EQ(value.I(), 5);
    const cv::Mat back = HObjectToMat(image);
    EXPECT_EQ(back.type(), CV_8UC1);
    EXPECT_EQ(cv::norm(back, grey, cv::NORM_INF), 0);
}

TEST(MatConversionTest, ColourPictureRoundTrip) {
    cv::Mat picture(480, 640, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
    const cv::Mat back = HObjectToMat(MatToHObject(picture));
    ASSERT_EQ(back.type(), CV_8UC3);
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(cv::norm(back, picture, cv::NORM_INF), 0);
}

// A light, slightly noisy frame with one dark disc of radius 30 and dark bars, small and large
// discs and ellipses that the shape selection rejects.
cv::Mat MarkFrame(int rows, int columns) {
    cv::Mat frame(rows, columns, CV_8UC3);
    cv::RNG noise(7);  // its own generator, so the frame does not depend on the tests run before
    noise.fill(frame, cv::RNG::UNIFORM, cv::Scalar::all(180), cv::Scalar::all(230));
    cv::circle(frame, {columns / 2, rows / 2}, 30, cv::Scalar(20, 25, 15), cv::FILLED);
    std::mt19937 generator(5);
    std::uniform_int_distribution<int> x(60, columns - 60), y(60, rows - 60), kind(0, 3);
    for (int i = 0; i < 12; ++i) {
        cv::Point centre(x(generator), y(generator));
        if (std::hypot(centre.x - columns / 2, centre.y - rows / 2) < 120)
            continue;
        switch (kind(generator)) {
            case 0:
                cv::rectangle(frame, cv::Rect(centre.x - 40, centre.y - 5, 80, 10), cv::Scalar::all(30),
                              cv::FILLED);
                break;
            case 1:
                cv::circle(frame, centre, 8, cv::Scalar(40, 30, 20), cv::FILLED);
                break;
            case 2:
                cv::circle(frame, centre, 55, cv::Scalar::all(30), cv::FILLED);
                break;
            default:
                cv::ellipse(frame, centre, {45, 18}, 30, 0, 360, cv::Scalar::all(30), cv::FILLED);
                break;
        }
    }
    return frame;
}

// The mark search's operators on a converted frame: a digest of the scaled planes and of the
// selected region's runs, and the smallest circle around it.
std::string MarkSearch(const cv::Mat& frame) {
    HObject scaled, region, parts, selected;
    HTuple row, column, radius;
    ScaleImageMax(MatToHObject(frame), &scaled);
    FastThreshold(scaled, &region, 0, 100, 3);
    Connection(region, &parts);
    const double area = 3.14 * 30 * 30;
    SelectShape(parts, &selected, HTuple{"area", "anisometry"}, "and", HTuple{0.65 * area, 0.65},
                HTuple{area / 0.65, 1 / 0.65});
    SmallestCircle(selected, &row, &column, &radius);
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    for (const HImage& image : scaled.Images())
        for (const cv::Mat& plane : image.channels)
            for (int r = 0; r < plane.rows; ++r)
                for (int c = 0; c < plane.cols; ++c)
                    mix(plane.at<std::uint8_t>(r, c));
    for (const HRegion& one : selected.Regions())
        for (const HRun& run : one.runs) {
            mix(static_cast<std::uint64_t>(run.row));
            mix(static_cast<std::uint64_t>(run.columnBegin));
            mix(static_cast<std::uint64_t>(run.columnEnd));
        }
    std::string text = std::to_string(hash);
    for (Hlong i = 0; i < radius.Length(); ++i)
        text += " " + std::to_string(row[i].D()) + " " + std::to_string(column[i].D()) + " " +
                std::to_string(radius[i].D());
    return text;
}

// The mark search finds the same mark with the same pixels as it did when each frame was copied
// into buffers of its own: whole frames and regions of interest, in colour and grey.
TEST(MatConversionTest, MarkSearchGivesTheSameResultOnEveryLayout) {
    const cv::Mat frame = MarkFrame(512, 640);
    cv::Mat grey;
    cv::extractChannel(frame, grey, 2);
    const cv::Rect window(100, 60, 440, 400);
    struct Case {
        const char* name;
        cv::Mat picture;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"colour", frame, "6252807327031521793 256.000000 320.000000 30.500099"},
        {"colour window", frame(window), "16327479303327803365 196.000000 220.000000 30.500099"},
        {"grey", grey, "5986319428895554410 256.000000 320.000000 30.500099"},
        {"grey window", grey(window), "12143674045478755 196.000000 220.000000 30.500099"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkSearch(c.picture), c.expected) << c.name;
}

}  // namespace
