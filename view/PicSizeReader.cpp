/*
 * Finds a picture's pixel size by choosing a reader from the path's ending and looking at header
 * bytes only. GetPicWidthHeight returns no status, so its caller sees a failure in the outputs
 * alone: 0 x 0 from JPEG and PNG, unchanged values from BMP. JPEG and PNG store numbers high byte
 * first and BMP low byte first, hence the two sets of helpers. TIF goes to a connected function,
 * held in one static pointer for all objects.
 */
#include "view/PicSizeReader.h"

#include <cstdio>
#include <cstring>

CPicSizeReader::TifSizeReader CPicSizeReader::s_tifReader = nullptr;

namespace {

// Compares only the tail of the path; the length test keeps the pointer from moving before its
// start.
bool EndsWith(const char* path, std::size_t length, const char* ending) {
    const std::size_t n = std::strlen(ending);
    return length >= n && std::strcmp(path + length - n, ending) == 0;
}

// Two bytes big-endian; false at the end of the file.
bool ReadBigEndian16(std::FILE* file, unsigned& value) {
    // Separate statements fix the order of the reads: bytes 0x01, 0x2C give 300. At the end of the
    // file value keeps what it had.
    const int high = std::fgetc(file);
    const int low = std::fgetc(file);
    if (high == EOF || low == EOF)
        return false;
    value = (static_cast<unsigned>(high) << 8) | static_cast<unsigned>(low);
    return true;
}

// Each shifted byte is widened first, so a top byte of 0x80 or more does not run into an int's
// sign bit. Bytes 00 00 02 80 give 640.
std::uint32_t BigEndian32(const unsigned char* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// The mirror order: bytes 80 02 00 00 give 640.
std::uint32_t LittleEndian32(const unsigned char* b) {
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

}  // namespace

void CPicSizeReader::SetTifSizeReader(TifSizeReader reader) {
    s_tifReader = reader;
}

void CPicSizeReader::GetPicWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height) {
    if (!path)
        return;
    const std::size_t n = std::strlen(path);
    if (n <= 4)
        return;
    if (EndsWith(path, n, "jpg") || EndsWith(path, n, "JPG") || EndsWith(path, n, "jpeg") ||
        EndsWith(path, n, "JPEG"))
        GetJPEGWidthHeight(path, width, height);
    else if (EndsWith(path, n, "png") || EndsWith(path, n, "PNG"))
        GetPNGWidthHeight(path, width, height);
    else if (EndsWith(path, n, "bmp") || EndsWith(path, n, "BMP"))
        GetBMPWidthHeight(path, width, height);
    else if (EndsWith(path, n, "tif") || EndsWith(path, n, "TIF"))
        GetTIFWidthHeight(path, width, height);
    else
        std::printf("[GetPicWidthHeight]:only support jpg and png\n");
}

// Checks the signature in two halves, where a mismatch only prints a message, and then reads the
// size from its fixed place.
int CPicSizeReader::GetPNGWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height) {
    width = 0;
    height = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::printf("[GetPNGWidthHeight]:can't open file:%s\n", path);
        return -1;
    }
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (int half = 0; half < 2; ++half) {
        bool same = true;
        // The read stands before the && so that each byte is consumed even after a mismatch;
        // otherwise the second half would be compared with the wrong bytes.
        for (int i = 0; i < 4; ++i)
            same = std::fgetc(file) == signature[half * 4 + i] && same;
        if (!same)
            std::printf("[GetPNGWidthHeight]:png format error\n");
    }
    // Offset 16 lies past the 8-byte signature and the first chunk's 4-byte length and 4-byte
    // type; width comes first, then height.
    unsigned char bytes[8];
    // A file too short for the header leaves 0 x 0 rather than numbers made of missing bytes.
    if (std::fseek(file, 16, SEEK_SET) == 0 && std::fread(bytes, 1, 8, file) == 8) {
        width = BigEndian32(bytes);
        height = BigEndian32(bytes + 4);
    }
    return std::fclose(file);
}

// Walks the marker segments from the start of the file until the baseline frame header, which
// holds the size.
int CPicSizeReader::GetJPEGWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height) {
    width = 0;
    height = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::printf("[GetJPEGWidthHeight]:can't open file:%s\n", path);
        return -1;
    }
    // 0 goes on, -1 means the search ended without a frame header, and -2 means broken or cut-off
    // data.
    int status = 0;
    while (status == 0) {
        const int lead = std::fgetc(file);
        if (lead != 0xFF) {
            status = -2;
            break;
        }
        const int marker = std::fgetc(file);
        if (marker == EOF) {
            status = -2;
            break;
        }
        unsigned length = 0;
        // These segments are skipped by their length, which counts its own two bytes: a length of
        // 16 leaves 14 to skip. The start marker 0xD8 has no length, so its branch below is empty.
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xC4 || marker == 0xDB || marker == 0xDC ||
            marker == 0xDD || marker == 0xFE) {
            // A length below 2 would step back onto the marker and loop for ever.
            if (!ReadBigEndian16(file, length) || length < 2 ||
                std::fseek(file, long(length) - 2, SEEK_CUR) != 0)
                status = -2;
        } else if (marker == 0xD8) {
        } else if (marker == 0x00 || marker == 0xD9 || marker == 0xDA) {
            // The image's end or its scan data has come before a baseline frame header, so there
            // is nothing further to walk.
            status = -1;
        } else if (marker == 0xC0) {
            // The 3 bytes skipped are the segment's length and the sample precision; height is
            // stored before width. The outputs are set only after both reads succeed, so a cut-off
            // header leaves 0 x 0.
            unsigned h = 0, w = 0;
            if (std::fseek(file, 3, SEEK_CUR) != 0 || !ReadBigEndian16(file, h) ||
                !ReadBigEndian16(file, w)) {
                status = -2;
                break;
            }
            height = h;
            width = w;
            std::fclose(file);
            return 0;
        } else {
            if (!ReadBigEndian16(file, length)) {
                status = -2;
                break;
            }
            std::printf("[GetJPEGWidthHeight]:unknown id: 0x%x ;  length=%hd\n",
                        static_cast<unsigned>(marker), static_cast<short>(length));
            if (length < 2 || std::fseek(file, long(length) - 2, SEEK_CUR) != 0)
                status = -2;
        }
    }
    if (status == -1)
        std::printf("[GetJPEGWidthHeight]:can't find SOF0!\n");
    if (status == -2)
        std::printf("[GetJPEGWidthHeight]:jpeg format error!\n");
    std::fclose(file);
    return -1;
}

int CPicSizeReader::GetBMPWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    // The info header follows the 14-byte file header: 4 bytes of its own size, then width at 4
    // and height at 8.
    unsigned char info[40];
    // A short file is a failure too: the outputs are not filled from bytes that were never read.
    if (std::fseek(file, 14, SEEK_SET) != 0 || std::fread(info, 1, sizeof info, file) != sizeof info) {
        std::fclose(file);
        return -1;
    }
    width = LittleEndian32(info + 4);
    height = LittleEndian32(info + 8);
    std::fclose(file);
    return 0;
}

int CPicSizeReader::GetTIFWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height) {
    if (!s_tifReader)
        return -1;
    return s_tifReader(path, width, height);
}
