/*
 * Turns float blue-green-red pictures into the bytes of a chosen pixel type and answers questions
 * about those types. IsKnownPixelType and the buffer size in EncodePixels both rest on
 * BytesPerPixel. BayerChannel fixes which colour a mosaic position keeps, and EncodePixels asks it
 * twice per row, for the two alternating columns. The functions share no state.
 */
#include "platform/camsim/PixelFormat.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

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
    // Only the parity of row and column counts: for BayerBG8, row 3 and column 4 give index 1 * 2
    // + 0 = 2, which is green.
    return cell[(row & 1) * 2 + (col & 1)];
}

std::vector<std::uint8_t> EncodePixels(const cv::Mat& image, std::uint32_t type) {
    CV_Assert(image.type() == CV_32FC3);
    const int bpp = std::max(BytesPerPixel(type), 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(image.cols) * image.rows * bpp);
    // Rounded and saturated by OpenCV's conversions.
    if (type == kPixelMono8) {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        // The header wraps the memory of `out`; size and type already match, so convertTo fills it
        // in place instead of allocating. Grey is mixed in float first, so each value is rounded
        // once.
        cv::Mat wrapped(image.rows, image.cols, CV_8UC1, out.data());
        grey.convertTo(wrapped, CV_8U);
        return out;
    }
    cv::Mat bytes;
    image.convertTo(bytes, CV_8UC3);
    if (type == kPixelBgr8 || type == kPixelRgb8) {
        cv::Mat wrapped(image.rows, image.cols, CV_8UC3, out.data());
        if (type == kPixelRgb8)
            cv::cvtColor(bytes, wrapped, cv::COLOR_BGR2RGB);
        else
            bytes.copyTo(wrapped);
        return out;
    }
    std::size_t k = 0;
    for (int r = 0; r < bytes.rows; ++r) {
        const std::uint8_t* row = bytes.ptr<std::uint8_t>(r);
        // The colour numbers double as byte offsets within a blue-green-red pixel, so they index
        // the row directly.
        const int even = BayerChannel(type, r, 0), odd = BayerChannel(type, r, 1);
        for (int c = 0; c + 1 < bytes.cols; c += 2) {
            out[k++] = row[3 * c + even];
            out[k++] = row[3 * c + 3 + odd];
        }
        // With an odd width the last column has an even index and takes the even colour; without
        // this byte all later rows would shift.
        if (bytes.cols % 2)
            out[k++] = row[3 * (bytes.cols - 1) + even];
    }
    return out;
}

}  // namespace ruviri::camsim
