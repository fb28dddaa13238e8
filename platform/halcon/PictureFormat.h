#pragma once
// The pictures the program reads: JPEG, PNG, BMP and TIFF, known by their first bytes, of at most
// kMaxPicturePixels pixels by their headers. The image library hands a file to whichever of its
// decoders claims the first bytes, including those of formats the program never reads (its
// medical-image reader ends the process on some malformed input), and allocates whatever size a
// header of a few bytes claims. Every picture is checked here before it is decoded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ruviri {

// 2^27 pixels: some 400 MB in colour, far above any camera still or traced drawing.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 27;

bool IsReadablePictureData(const unsigned char* data, std::size_t size);
// False also when the file cannot be opened.
bool IsReadablePictureFile(const std::string& path);

}  // namespace ruviri
