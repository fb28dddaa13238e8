#include <gtest/gtest.h>

#include <random>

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

}  // namespace
