#include "vision/halcon/MatConversion.h"

#include <utility>
#include <vector>

#include "platform/halcon/ImageOperators.h"

using namespace ruviri::halcon;

namespace {

// The operators' largest image side.
constexpr int kLargestSide = 1 << 20;

}  // namespace

HObject MatToHObject(const cv::Mat& mat) {
    HObject image;
    // Deeper elements would be read as bytes and give a wrong picture: refused like other layouts.
    if (mat.empty() || mat.depth() != CV_8U || (mat.channels() != 3 && mat.channels() != 1))
        return image;
    if (mat.cols > kLargestSide || mat.rows > kLargestSide) {
        // Refused by the image constructors as they refuse such a size, without touching a pixel.
        if (mat.channels() == 3)
            GenImage3(&image, "byte", mat.cols, mat.rows, mat.data, mat.data, mat.data);
        else
            GenImage1(&image, "byte", mat.cols, mat.rows, mat.data);
        return image;
    }
    HImage one;
    one.width = mat.cols;
    one.height = mat.rows;
    if (mat.channels() == 3) {
        // One pass that writes each plane once; the planes are the image's channels.
        std::vector<cv::Mat> planes;  // blue, green, red
        cv::split(mat, planes);
        one.channels = {planes[2], planes[1], planes[0]};
    } else {
        // The matrix itself, a region of interest included: the operators read rows through the
        // row step and never write a plane.
        one.channels = {mat};
    }
    one.domain.runs.reserve(static_cast<std::size_t>(mat.rows));
    for (int row = 0; row < mat.rows; ++row)
        one.domain.runs.push_back({row, 0, mat.cols - 1});
    one.fullDomain = true;
    return HObject::FromImages({std::move(one)});
}

cv::Mat HObjectToMat(HObject image) {
    if (image.GetKind() != HObject::Kind::Image)
        return {};
    HObject converted;
    ConvertImageType(image, &converted, "byte");
    HTuple channels;
    CountChannels(converted, &channels);
    if (channels.Length() < 1)
        return {};
    HTuple width, height;
    GetImageSize(converted, &width, &height);
    const int columns = width.I();
    const int rows = height.I();
    HTuple value;
    if (channels.I() == 1) {
        cv::Mat mat = cv::Mat::zeros(rows, columns, CV_8UC1);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                GetGrayval(converted, row, column, &value);
                mat.at<std::uint8_t>(row, column) = static_cast<std::uint8_t>(value[0].I());
            }
        return mat;
    }
    if (channels.I() == 3) {
        cv::Mat mat = cv::Mat::zeros(rows, columns, CV_8UC3);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                GetGrayval(converted, row, column, &value);
                mat.at<cv::Vec3b>(row, column) = cv::Vec3b(static_cast<std::uint8_t>(value[2].I()),
                                                           static_cast<std::uint8_t>(value[1].I()),
                                                           static_cast<std::uint8_t>(value[0].I()));
            }
        return mat;
    }
    return {};
}
