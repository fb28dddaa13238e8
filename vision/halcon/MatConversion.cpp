#include "vision/halcon/MatConversion.h"

#include <cstring>
#include <vector>

#include "platform/halcon/ImageOperators.h"

using namespace ruviri::halcon;

namespace {

// One plane packed into a buffer of exactly rows · columns bytes, one block copy per row.
std::vector<std::uint8_t> PackedPlane(const cv::Mat& plane) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(plane.rows) *
                                     static_cast<std::size_t>(plane.cols));
    for (int row = 0; row < plane.rows; ++row)
        std::memcpy(buffer.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(plane.cols),
                    plane.ptr(row), static_cast<std::size_t>(plane.cols));
    return buffer;
}

}  // namespace

HObject MatToHObject(const cv::Mat& mat) {
    HObject image;
    // Deeper elements would be read as bytes and give a wrong picture: refused like other layouts.
    if (mat.empty() || mat.depth() != CV_8U)
        return image;
    if (mat.channels() == 3) {
        std::vector<cv::Mat> planes;  // blue, green, red
        cv::split(mat, planes);
        const std::vector<std::uint8_t> blue = PackedPlane(planes[0]);
        const std::vector<std::uint8_t> green = PackedPlane(planes[1]);
        const std::vector<std::uint8_t> red = PackedPlane(planes[2]);
        GenImage3(&image, "byte", mat.cols, mat.rows, red.data(), green.data(), blue.data());
    } else if (mat.channels() == 1) {
        if (mat.isContinuous()) {
            GenImage1(&image, "byte", mat.cols, mat.rows, mat.data);
        } else {
            const std::vector<std::uint8_t> grey = PackedPlane(mat);
            GenImage1(&image, "byte", mat.cols, mat.rows, grey.data());
        }
    }
    return image;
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
