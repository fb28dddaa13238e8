#include "platform/camsim/PixelFormat.h"

#include <algorithm>
#include <cmath>

namespace ruviri::camsim {

bool IsKnownPixelType(std::uint32_t type) {
    return BytesPerPixel(type) != 0;
}

bool IsBayer(std::uint32_t type) {
    return type == kPixelBayerGR8 || type == kPixelBayerRG8 || type == kPixelBayerGB8 ||
           type == kPixelBayerBG8;
}

int BytesPerPixel(std::uint32_t type) {
    switch (type) {
        case kPixelMono8:
        case kPixelBayerGR8:
        case kPixelBayerRG8:
        case kPixelBayerGB8:
        case kPixelBayerBG8:
            return 1;
        case kPixelRgb8:
        case kPixelBgr8:
            return 3;
        default:
            return 0;
    }
}

const char* PixelTypeName(std::uint32_t type) {
    switch (type) {
        case kPixelMono8:
            return "Mono8";
        case kPixelBayerGR8:
            return "BayerGR8";
        case kPixelBayerRG8:
            return "BayerRG8";
        case kPixelBayerGB8:
            return "BayerGB8";
        case kPixelBayerBG8:
            return "BayerBG8";
        case kPixelRgb8:
            return "RGB8";
        case kPixelBgr8:
            return "BGR8";
        default:
            return "unknown";
    }
}

int BayerChannel(std::uint32_t type, int row, int col) {
    // The 2 x 2 cell, first row then second row, as blue 0, green 1, red 2.
    static const int bg[4] = {0, 1, 1, 2}, rg[4] = {2, 1, 1, 0}, gb[4] = {1, 0, 2, 1}, gr[4] = {1, 2, 0, 1};
    const int* cell = type == kPixelBayerBG8   ? bg
                      : type == kPixelBayerRG8 ? rg
                      : type == kPixelBayerGB8 ? gb
                                               : gr;
    return cell[(row & 1) * 2 + (col & 1)];
}

std::vector<std::uint8_t> EncodePixels(const cv::Mat& image, std::uint32_t type) {
    CV_Assert(image.type() == CV_32FC3);
    const int bpp = BytesPerPixel(type);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(image.cols) * image.rows * std::max(bpp, 1));
    auto q = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    std::size_t k = 0;
    for (int r = 0; r < image.rows; ++r) {
        const cv::Vec3f* row = image.ptr<cv::Vec3f>(r);
        for (int c = 0; c < image.cols; ++c) {
            const cv::Vec3f& p = row[c];
            switch (type) {
                case kPixelMono8:
                    out[k++] = q(0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2]);
                    break;
                case kPixelRgb8:
                    out[k++] = q(p[2]);
                    out[k++] = q(p[1]);
                    out[k++] = q(p[0]);
                    break;
                case kPixelBgr8:
                    out[k++] = q(p[0]);
                    out[k++] = q(p[1]);
                    out[k++] = q(p[2]);
                    break;
                default:
                    out[k++] = q(p[BayerChannel(type, r, c)]);
                    break;
            }
        }
    }
    return out;
}

}  // namespace ruviri::camsim
