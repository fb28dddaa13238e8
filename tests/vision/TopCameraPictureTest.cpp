/*
 * Checks that the picture decoder gives back whole JPEG and PNG pictures and answers with an empty
 * picture, not a partly filled one, when the input is cut, foreign or absent.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "vision/topcamera/TopCameraPicture.h"

TEST(TopCameraPictureTest, RefusesPicturesCutShort) {
    const cv::Mat picture(60, 80, CV_8UC3, cv::Scalar(10, 120, 230));
    std::vector<unsigned char> jpeg, png;
    ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
    ASSERT_TRUE(cv::imencode(".png", picture, png));
    // Sizes are compared and not pixels, because JPEG is lossy.
    EXPECT_EQ(DecodeTopCameraPicture(jpeg.data(), jpeg.size()).size(), picture.size());
    EXPECT_EQ(DecodeTopCameraPicture(png.data(), png.size()).size(), picture.size());
    // Padding after the end marker is kept; a stream without it is refused.
    std::vector<unsigned char> padded = jpeg;
    padded.resize(padded.size() + 16, 0);
    EXPECT_FALSE(DecodeTopCameraPicture(padded.data(), padded.size()).empty());
    // Half the bytes still begin with a valid signature, so recognising the header alone would not
    // be enough here.
    EXPECT_TRUE(DecodeTopCameraPicture(jpeg.data(), jpeg.size() / 2).empty());
    EXPECT_TRUE(DecodeTopCameraPicture(png.data(), png.size() / 2).empty());
    const unsigned char text[] = "no picture here";
    EXPECT_TRUE(DecodeTopCameraPicture(text, sizeof text).empty());
    EXPECT_TRUE(DecodeTopCameraPicture(nullptr, 0).empty());
    EXPECT_TRUE(ReadTopCameraPicture("/nonexistent/picture.jpg").empty());
}
