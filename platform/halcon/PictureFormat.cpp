#include "platform/halcon/PictureFormat.h"

#include <array>
#include <cstring>
#include <fstream>

namespace ruviri {
namespace {

struct Signature {
    const char* bytes;
    std::size_t size;
};

constexpr Signature kSignatures[] = {
    {"\xFF\xD8\xFF", 3},                        // JPEG
    {"\x89PNG\r\n\x1A\n", 8},                   // PNG
    {"BM", 2},                                  // BMP
    {"II*\0", 4},                               // TIFF, little-endian
    {"MM\0*", 4},                               // TIFF, big-endian
};

constexpr std::size_t kLongestSignature = 8;

}  // namespace

bool IsReadablePictureData(const unsigned char* data, std::size_t size) {
    if (data == nullptr)
        return false;
    for (const Signature& s : kSignatures)
        if (size >= s.size && std::memcmp(data, s.bytes, s.size) == 0)
            return true;
    return false;
}

bool IsReadablePictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::array<char, kLongestSignature> head{};
    in.read(head.data(), head.size());
    return IsReadablePictureData(reinterpret_cast<const unsigned char*>(head.data()),
                                 static_cast<std::size_t>(in.gcount()));
}

}  // namespace ruviri
