/*
 * Checks which byte strings count as readable pictures, and that read_image refuses the others
 * with a message that names the file. Real pictures come from OpenCV's encoder; sizes too large to
 * encode in a test come from hand-built headers without pixel data. The table is run through the
 * memory check and the file check, which must agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "platform/halcon/Halcon.h"
#include "platform/halcon/PictureFormat.h"
#include "tests/support/TestSupport.h"

namespace ruviri::halcon::test {
namespace {

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (ruviri::test::ProgramFolder() / name).string();
    ruviri::test::WriteFileBytes(path, bytes);
    return path;
}

// The ending selects the codec. Width comes first here, while cv::Mat takes the rows first.
std::string Encoded(const char* ending, int width, int height) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(cv::imencode(ending, cv::Mat(height, width, CV_8UC3, cv::Scalar(10, 20, 30)), bytes));
    return {bytes.begin(), bytes.end()};
}

// The lowest n bytes of v, least significant first: Le(40, 4) gives 28 00 00 00 in hexadecimal.
std::string Le(std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The same with the most significant byte first, as PNG and "MM" TIFF files store numbers.
std::string Be(std::uint32_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Headers alone, claiming a size.
std::string PngHeader(std::uint32_t w, std::uint32_t h) {
    // 13 is the length of the IHDR data: four bytes each for width and height, and five more, left
    // at zero.
    return std::string("\x89PNG\r\n\x1A\n", 8) + Be(13, 4) + "IHDR" + Be(w, 4) + Be(h, 4) +
           std::string(5, '\0');
}
std::string BmpHeader(std::int32_t w, std::int32_t h) {
    // The size field sits at offset 14, after the file header. The casts keep the bit pattern, so
    // a height of −3000, meaning rows stored from the top, is written in two's complement.
    return "BM" + std::string(12, '\0') + Le(40, 4) + Le(static_cast<std::uint32_t>(w), 4) +
           Le(static_cast<std::uint32_t>(h), 4) + std::string(28, '\0');
}
std::string BigEndianTiff(std::uint32_t w, std::uint32_t h) {
    // A directory at offset 8 with two entries: width (tag 256) as a 4-byte number and height (tag
    // 257) as a 2-byte number. The short value stands left in its four-byte field, hence the two
    // padding bytes, and h must stay below 65536.
    return std::string("MM\0*", 4) + Be(8, 4) + Be(2, 2) + Be(256, 2) + Be(4, 2) + Be(1, 4) + Be(w, 4) +
           Be(257, 2) + Be(3, 2) + Be(1, 4) + Be(h, 2) + std::string(2, '\0') + Be(0, 4);
}

// The limit counts pixels, not sides: 16384 · 8192 is exactly 2^27 and passes, one more row fails,
// and 12000 · 11500 = 138 million fails too.
TEST(PictureFormatTest, OnlyTheFormatsTheProgramReadsWithinTheSizeLimitPass) {
    const std::string jpeg = Encoded(".jpg", 40, 30);
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"jpeg", jpeg, true},
        {"png", Encoded(".png", 40, 30), true},
        {"bmp", Encoded(".bmp", 40, 30), true},
        {"tiff", Encoded(".tiff", 40, 30), true},
        {"big-endian tiff header", BigEndianTiff(4000, 3000), true},
        {"top-down bmp header", BmpHeader(4000, -3000), true},
        // Within the limit of 2^27 pixels, and just over it.
        {"png header at the limit", PngHeader(16384, 8192), true},
        {"png header over the limit", PngHeader(16384, 8193), false},
        {"bmp header of a gigapixel", BmpHeader(32768, 32768), false},
        {"tiff header over the limit", BigEndianTiff(12000, 11500), false},
        {"png header of no pixels", PngHeader(0, 10), false},
        {"jpeg cut before its frame", jpeg.substr(0, 20), false},
        {"png signature alone", std::string("\x89PNG\r\n\x1A\n", 8), false},
        {"empty", "", false},
        {"text", "hello", false},
        // A medical-image header: the image library's reader of it ends the process on some
        // malformed files.
        {"dicom", std::string(128, '\0') + "DICM", false},
        {"png after two stray bytes", "\x1E\\" + Encoded(".png", 4, 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            IsReadablePictureData(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
            c.readable);
        EXPECT_EQ(IsReadablePictureFile(WriteFile("picture.bin", c.bytes)), c.readable);
    }
    // A null pointer must be refused even when the size claims bytes behind it.
    EXPECT_FALSE(IsReadablePictureData(nullptr, 4));
    EXPECT_FALSE(IsReadablePictureFile(WriteFile("x", "") + ".missing"));
}

TEST(PictureFormatTest, ReadImageRefusesAFileOfAnotherFormatByName) {
    // The name ends in .png but the content does not, so the decision must come from the bytes.
    const std::string path = WriteFile("scan.png", std::string(128, '\0') + "DICM" + std::string(64, '\x01'));
    HObject image;
    try {
        read_image(&image, path.c_str());
        FAIL() << "read_image took a file that is no picture";
    } catch (const HException& e) {
        EXPECT_NE(e.ErrorMessage().find("not a JPEG, PNG, BMP or TIFF picture of at most 134217728 pixels: " +
                                        path),
                  std::string::npos)
            << e.ErrorMessage();
    }
}

}  // namespace
}  // namespace ruviri::halcon::test
