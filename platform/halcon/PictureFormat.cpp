/*
 * Tells from the header alone whether a JPEG, PNG, BMP or TIFF picture states a usable size; no
 * pixels are decoded. Both public functions wrap their data in a ByteSource and hand it to
 * Readable, which picks a parser by the leading bytes and then checks the size found. The parsers
 * read at absolute offsets and keep no state between reads, and a read past the end makes them
 * answer false.
 */
#include "platform/halcon/PictureFormat.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>

namespace ruviri {
namespace {

// Reads n bytes at an offset; false when the source has fewer.
using ByteSource = std::function<bool(std::uint64_t offset, std::size_t n, unsigned char* out)>;

// For n up to 4, since the result has 32 bits. The bytes 01 02 give 258 here and 513 in Little.
std::uint32_t Big(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t Little(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

struct Size {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// Readable has already matched the 8-byte signature. The first chunk follows with 4 bytes of
// length and its name at offset 12, then width and height.
bool PngSize(const ByteSource& read, Size& size) {
    unsigned char h[24];
    if (!read(0, sizeof h, h) || std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    size = {Big(h + 16, 4), Big(h + 20, 4)};
    return true;
}

bool BmpSize(const ByteSource& read, Size& size) {
    unsigned char h[26];
    if (!read(0, sizeof h, h))
        return false;
    if (Little(h + 14, 4) == 12) {  // the old core header: 16-bit sizes
        size = {Little(h + 18, 2), Little(h + 20, 2)};
        return true;
    }
    const auto width = static_cast<std::int32_t>(Little(h + 18, 4));
    const auto height = static_cast<std::int32_t>(Little(h + 22, 4));  // negative: top-down rows
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the negation
    // below. A height of -480 gives 480.
    if (width < 0 || height == INT32_MIN)
        return false;
    size = {static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height < 0 ? -height : height)};
    return true;
}

// The size is in the first start-of-frame segment; the segments before it are skipped by their
// lengths.
bool JpegSize(const ByteSource& read, Size& size) {
    // Starts behind the two-byte start-of-image marker.
    std::uint64_t at = 2;
    // The bound counts fill bytes and bare markers too, so endless runs of them finish with false.
    for (int segments = 0; segments < 10000; ++segments) {
        unsigned char m[2];
        if (!read(at, 2, m) || m[0] != 0xFF)
            return false;
        if (m[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const unsigned char marker = m[1];
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;  // markers without a segment
        if (marker == 0xD9 || marker == 0xDA)
            return false;  // image end or scan data before any frame
        unsigned char l[2];
        if (!read(at, 2, l))
            return false;
        // The length includes its own two bytes, so less than 2 is invalid and adding it to the
        // offset leads to the next marker: a length of 16 read at offset 4 puts that marker at 20.
        const std::uint32_t length = Big(l, 2);
        if (length < 2)
            return false;
        // C4, C8 and CC lie in the same range but do not start a frame.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            unsigned char f[7];
            if (length < 7 || !read(at, sizeof f, f))
                return false;
            // After the length (2 bytes) and the sample precision (1 byte) the height comes first
            // and then the width, hence the offsets in reverse.
            size = {Big(f + 5, 2), Big(f + 3, 2)};
            return true;
        }
        at += length;
    }
    return false;
}

// The first image of the file: its width and length tags.
bool TiffSize(const ByteSource& read, Size& size) {
    unsigned char h[8];
    if (!read(0, sizeof h, h))
        return false;
    const bool little = h[0] == 'I';
    auto value = [little](const unsigned char* p, int n) { return little ? Little(p, n) : Big(p, n); };
    const std::uint64_t ifd = value(h + 4, 4);
    unsigned char c[2];
    if (!read(ifd, 2, c))
        return false;
    const std::uint32_t count = value(c, 2);
    bool haveWidth = false;
    bool haveHeight = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        unsigned char e[12];
        // The entries follow the 2-byte count and take 12 bytes each.
        if (!read(ifd + 2 + 12ULL * i, sizeof e, e))
            return false;
        const std::uint32_t tag = value(e, 2);
        const std::uint32_t type = value(e + 2, 2);
        if (tag != 256 && tag != 257)
            continue;
        std::uint64_t v = 0;
        // A 16-bit value fills only the front of the 4-byte field. Reading four bytes in
        // big-endian order would turn 100, stored as 00 64 00 00, into 6553600.
        if (type == 3)
            v = value(e + 8, 2);
        else if (type == 4)
            v = value(e + 8, 4);
        else
            return false;
        (tag == 256 ? size.width : size.height) = v;
        (tag == 256 ? haveWidth : haveHeight) = true;
    }
    return haveWidth && haveHeight;
}

bool Readable(const ByteSource& read) {
    unsigned char head[8];
    std::size_t have = 0;
    // Read byte by byte so that a source shorter than 8 bytes still yields what it has; starts()
    // then compares only signatures that fit.
    while (have < sizeof head && read(have, 1, head + have))
        ++have;
    const auto starts = [&](const char* bytes, std::size_t n) {
        return have >= n && std::memcmp(head, bytes, n) == 0;
    };
    Size size;
    bool known = false;
    if (starts("\xFF\xD8\xFF", 3))
        known = JpegSize(read, size);
    else if (starts("\x89PNG\r\n\x1A\n", 8))
        known = PngSize(read, size);
    else if (starts("BM", 2))
        known = BmpSize(read, size);
    else if (starts("II*\0", 4) || starts("MM\0*", 4))
        known = TiffSize(read, size);
    return known && size.width > 0 && size.height > 0 && size.width <= kMaxPicturePixels &&
           size.height <= kMaxPicturePixels && size.width * size.height <= kMaxPicturePixels;
}

}  // namespace

bool IsReadablePictureData(const unsigned char* data, std::size_t size) {
    if (data == nullptr)
        return false;
    return Readable([data, size](std::uint64_t offset, std::size_t n, unsigned char* out) {
        // Compared by subtraction because offset + n could wrap around. With size 10 and offset 8,
        // a read of 4 fails as only 2 bytes remain.
        if (offset > size || n > size - offset)
            return false;
        std::memcpy(out, data + offset, n);
        return true;
    });
}

bool IsReadablePictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    return Readable([&in](std::uint64_t offset, std::size_t n, unsigned char* out) {
        // A short read leaves the stream in a failed state, in which later seeks and reads would
        // fail too, so each call clears it first.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return in.gcount() == static_cast<std::streamsize>(n);
    });
}

}  // namespace ruviri
