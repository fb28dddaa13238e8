#include <gtest/gtest.h>

#include <string>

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

TEST(PictureFormatTest, OnlyTheFormatsTheProgramReadsPass) {
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"jpeg", std::string("\xFF\xD8\xFF\xE0", 4), true},
        {"png", std::string("\x89PNG\r\n\x1A\n", 8), true},
        {"bmp", "BM", true},
        {"tiff little-endian", std::string("II*\0", 4), true},
        {"tiff big-endian", std::string("MM\0*", 4), true},
        {"png cut short", std::string("\x89PNG\r\n", 6), false},
        {"jpeg start only", std::string("\xFF\xD8", 2), false},
        {"empty", "", false},
        {"text", "hello", false},
        // A medical-image header: the image library's reader of it ends the process on some
        // malformed files.
        {"dicom", std::string(128, '\0') + "DICM", false},
        {"png after two stray bytes", std::string("\x1E\\\x89PNG\r\n\x1A\n", 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReadablePictureData(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.readable);
        EXPECT_EQ(IsReadablePictureFile(WriteFile("picture.bin", c.bytes)), c.readable);
    }
    EXPECT_FALSE(IsReadablePictureData(nullptr, 4));
    EXPECT_FALSE(IsReadablePictureFile(WriteFile("x", "") + ".missing"));
}

TEST(PictureFormatTest, ReadImageRefusesAFileOfAnotherFormatByName) {
    const std::string path = WriteFile("scan.png", std::string(128, '\0') + "DICM" + std::string(64, '\x01'));
    HObject image;
    try {
        read_image(&image, path.c_str());
        FAIL() << "read_image took a file that is no picture";
    } catch (const HException& e) {
        EXPECT_NE(e.ErrorMessage().find("not a JPEG, PNG, BMP or TIFF picture: " + path), std::string::npos)
            << e.ErrorMessage();
    }
}

}  // namespace
}  // namespace ruviri::halcon::test
