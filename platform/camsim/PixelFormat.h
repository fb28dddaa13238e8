#pragma once
// Pixel types of the simulated cameras, with the numbers the camera's callers pass.
// The Bayer mosaics follow the camera's naming (the first two colours are the first row):
//   BayerBG8: blue, green / green, red      BayerRG8: red, green / green, blue
//   BayerGB8: green, blue / red, green      BayerGR8: green, red / blue, green
// OpenCV names its Bayer conversion codes one position off, see platform/mvcam/MvCamera.h.
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace ruviri::camsim {

enum PixelType : std::uint32_t {
    kPixelMono8 = 0x01080001,
    kPixelBayerGR8 = 0x01080008,
    kPixelBayerRG8 = 0x01080009,
    kPixelBayerGB8 = 0x0108000A,
    kPixelBayerBG8 = 0x0108000B,
    kPixelRgb8 = 0x02180014,
    kPixelBgr8 = 0x02180015,
};

bool IsKnownPixelType(std::uint32_t type);
bool IsBayer(std::uint32_t type);
// Bytes per pixel (1 or 3); 0 for an unknown type.
int BytesPerPixel(std::uint32_t type);
const char* PixelTypeName(std::uint32_t type);

// The colour at mosaic position (row, col): 0 blue, 1 green, 2 red.
int BayerChannel(std::uint32_t type, int row, int col);

// A float blue-green-red picture (0..255) as frame bytes of the type: rounded, saturated.
std::vector<std::uint8_t> EncodePixels(const cv::Mat& bgr32f, std::uint32_t type);

}  // namespace ruviri::camsim
