/*
 * Feeds encoded pictures and hand-made byte strings to the size reader and checks the sizes and
 * the printed messages. Picture and Bytes put a file into the program folder and return its path,
 * which Read passes to the reader while it captures standard output. The sizes start at 77 x 88,
 * so a call that leaves them alone can be told from one that sets them to zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "tests/support/TestSupport.h"
#include "view/PicSizeReader.h"

namespace {

namespace fs = std::filesystem;
using ruviri::test::ProgramFolder;
using ruviri::test::WriteFileBytes;

fs::path Folder() {
    const fs::path folder = ProgramFolder() / "pictures";
    fs::create_directories(folder);
    return folder;
}

std::string Picture(const std::string& name, int width, int height) {
    const fs::path path = Folder() / name;
    const std::string ext = path.extension().string();
    // OpenCV picks the encoder from the extension; write under a lower-case name, then rename.
    fs::path encoded = path;
    encoded.replace_extension(ext == ".PNG" || ext == ".Png" ? ".png" : ext);
    // cv::Mat takes rows before columns, hence height first.
    cv::imwrite(encoded.string(), cv::Mat(height, width, CV_8UC3, cv::Scalar(10, 20, 30)));
    // For names such as d.jpg both paths are equal and there is nothing to rename.
    if (encoded != path)
        fs::rename(encoded, path);
    return path.string();
}

std::string Bytes(const std::string& name, const std::string& bytes) {
    const fs::path path = Folder() / name;
    WriteFileBytes(path, bytes);
    return path.string();
}

struct Size {
    std::uint32_t width = 77;
    std::uint32_t height = 88;
};

Size Read(const std::string& path, std::string* printed = nullptr) {
    Size size;
    // Captured even when the caller passes no string. Google Test allows one capture of stdout at
    // a time, so each one is ended by GetCapturedStdout before the next Read.
    testing::internal::CaptureStdout();
    CPicSizeReader().GetPicWidthHeight(path.c_str(), size.width, size.height);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return size;
}

// FF D8, an application segment, then a SOF0 segment of the given size.
std::string JpegWithSof0(unsigned width, unsigned height) {
    std::string b = "\xFF\xD8\xFF\xE0";
    // The explicit length keeps the zero bytes, at which a plain literal would end. The segment
    // length 0x0010 counts its own two bytes, so it matches these 16 bytes.
    b += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    // Length 0x0011 is 17: two length bytes, one precision byte, four bytes of size and the ten
    // zeros at the end.
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    // Height comes before width, high byte first: 750 is written as 02 EE and 1000 as 03 E8.
    b += char(height >> 8);
    b += char(height & 0xFF);
    b += char(width >> 8);
    b += char(width & 0xFF);
    b += std::string(10, '\0');
    return b;
}

TEST(PicSizeReaderTest, ChoosesTheReaderByTheCaseSensitiveEnding) {
    std::string out;
    Size s = Read(Picture("a.png", 640, 480));
    EXPECT_EQ(s.width, 640u);
    EXPECT_EQ(s.height, 480u);
    s = Read(Picture("b.PNG", 640, 480));
    EXPECT_EQ(s.width, 640u);
    s = Read(Picture("c.Png", 640, 480), &out);
    // The mixed-case ending matches neither .png nor .PNG, so the size keeps its starting values.
    EXPECT_EQ(out, "[GetPicWidthHeight]:only support jpg and png\n");
    EXPECT_EQ(s.width, 77u);
    EXPECT_EQ(s.height, 88u);
    s = Read(Picture("d.jpg", 123, 45));
    EXPECT_EQ(s.width, 123u);
    EXPECT_EQ(s.height, 45u);
    s = Read(Picture("e.bmp", 33, 17));
    EXPECT_EQ(s.width, 33u);
    EXPECT_EQ(s.height, 17u);
    s = Read(Bytes("f.JPEG", JpegWithSof0(1000, 750)));
    EXPECT_EQ(s.width, 1000u);
    EXPECT_EQ(s.height, 750u);
    // Four characters or fewer: ignored without a message.
    s = Read("x.jp", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(s.width, 77u);
    s = Read(Bytes("g.tiff", "II*\0"), &out);
    // The ending .tiff is refused, while .TIF reaches the TIF reader in the last test.
    EXPECT_EQ(out, "[GetPicWidthHeight]:only support jpg and png\n");
}

TEST(PicSizeReaderTest, JpegFailuresPrintTheirMessageAndGiveZero) {
    std::string out;
    // A progressive frame is an unknown segment; the scan then ends the search.
    std::string progressive = "\xFF\xD8";
    // Length 4 covers the two length bytes and two data bytes, so the next marker follows
    // directly.
    progressive += std::string("\xFF\xC2\x00\x04\x00\x00", 6);
    progressive += std::string("\xFF\xDA\x00\x02", 4);
    Size s = Read(Bytes("p.jpg", progressive), &out);
    EXPECT_NE(out.find("[GetJPEGWidthHeight]:unknown id: 0xc2 ;  length=4\n"), std::string::npos);
    EXPECT_NE(out.find("[GetJPEGWidthHeight]:can't find SOF0!\n"), std::string::npos);
    // A failed JPEG read overwrites the size with zeros, unlike an unsupported ending, which
    // leaves 77 x 88.
    EXPECT_EQ(s.width, 0u);
    EXPECT_EQ(s.height, 0u);

    s = Read(Bytes("q.jpg", "GIF89a"), &out);
    EXPECT_EQ(out, "[GetJPEGWidthHeight]:jpeg format error!\n");
    EXPECT_EQ(s.width, 0u);

    // A segment length below 2 would step back onto its own marker for ever.
    s = Read(Bytes("r.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x00", 6)), &out);
    EXPECT_EQ(out, "[GetJPEGWidthHeight]:jpeg format error!\n");

    s = Read((Folder() / "missing.jpg").string(), &out);
    EXPECT_NE(out.find("[GetJPEGWidthHeight]:can't open file:"), std::string::npos);
    EXPECT_EQ(s.width, 0u);
}

TEST(PicSizeReaderTest, PngAndBmpEdgeCases) {
    std::string out;
    // A wrong signature is reported, and the numbers at offsets 16 and 20 still count.
    std::string png(24, '\0');
    png[0] = 'X';
    // Width fills bytes 16 to 19 and height bytes 20 to 23, high byte first, so setting the last
    // byte of each gives 5 x 6.
    png[19] = 5;
    png[23] = 6;
    png[4] = '\r';
    png[5] = '\n';
    png[6] = 0x1A;
    png[7] = '\n';
    Size s = Read(Bytes("w.png", png), &out);
    EXPECT_EQ(out, "[GetPNGWidthHeight]:png format error\n");
    EXPECT_EQ(s.width, 5u);
    EXPECT_EQ(s.height, 6u);
    // Too short for its header: 0 x 0, not numbers made of missing bytes.
    s = Read(Bytes("t.png", "\x89PNG\r\n\x1A\n"));
    EXPECT_EQ(s.width, 0u);
    EXPECT_EQ(s.height, 0u);

    Size b;
    EXPECT_EQ(CPicSizeReader().GetBMPWidthHeight(Bytes("t.bmp", "BM123").c_str(), b.width, b.height), -1);
    // A BMP failure returns -1 and leaves the size alone.
    EXPECT_EQ(b.width, 77u);
    EXPECT_EQ(CPicSizeReader().GetBMPWidthHeight("/nonexistent/x.bmp", b.width, b.height), -1);
    EXPECT_EQ(b.height, 88u);
}

// Does not open the path, so the test needs no picture.TIF on disk.
int FakeTifReader(const char*, std::uint32_t& width, std::uint32_t& height) {
    width = 11;
    height = 12;
    return 0;
}

TEST(PicSizeReaderTest, TifWaitsForTheVisionReader) {
    Size s;
    // Holds only while no reader is set; the call then fails and keeps the size.
    EXPECT_EQ(CPicSizeReader().GetTIFWidthHeight("x.tif", s.width, s.height), -1);
    EXPECT_EQ(s.width, 77u);
    CPicSizeReader::SetTifSizeReader(&FakeTifReader);
    s = Read("picture.TIF");
    EXPECT_EQ(s.width, 11u);
    EXPECT_EQ(s.height, 12u);
    // The reader is set through a static function and would outlast this test, so it is taken out
    // again.
    CPicSizeReader::SetTifSizeReader(nullptr);
}

}  // namespace
