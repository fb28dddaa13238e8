#pragma once
// The picture formats the program reads (JPEG, PNG, BMP and TIFF), known by their first bytes.
// The image library hands a file to whichever of its decoders claims the first bytes, including
// those of formats the program never reads; one of them (the medical-image reader) ends the
// process on some malformed input. Every picture is checked here before it is decoded.
#include <cstddef>
#include <string>

namespace ruviri {

bool IsReadablePictureData(const unsigned char* data, std::size_t size);
// False also when the file cannot be opened.
bool IsReadablePictureFile(const std::string& path);

}  // namespace ruviri
