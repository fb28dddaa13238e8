/*
 * Writes images, regions and tuples to disk through the file operators and reads them back, partly
 * through OpenCV or as raw bytes so that a writer is not judged by its own reader alone. The files
 * lie in the folder that ProgramFolder gives, under fixed names, and a test may overwrite its own
 * file several times. Damaged files, impossible paths and unsupported inputs must end in an
 * HException. Where a write or delete is refused, the tests also check that the disk was left
 * alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "tests/io/BadInputHarness.h"
#include "tests/platform/halcon/Pictures.h"
#include "tests/support/TestSupport.h"

namespace ruviri::halcon::test {
namespace {

namespace fs = std::filesystem;

std::string PathIn(const std::string& name) {
    return (ruviri::test::ProgramFolder() / name).string();
}

TEST(FileOperatorTest, ImagesRoundTripThroughTheCodecs) {
    cv::Mat bgr(24, 32, CV_8UC3, cv::Scalar(10, 20, 200));  // blue 10, green 20, red 200
    // One pixel differs from the rest, at unequal row and column, so swapped coordinates would be
    // noticed as well as swapped channels.
    bgr.at<cv::Vec3b>(3, 4) = cv::Vec3b(1, 2, 3);
    const std::string colourPath = PathIn("colour.png");
    ASSERT_TRUE(cv::imwrite(colourPath, bgr));
    HObject image;
    read_image(&image, colourPath.c_str());
    HTuple channels, values;
    CountChannels(image, &channels);
    EXPECT_EQ(channels.I(), 3);
    GetGrayval(image, 0, 0, &values);
    EXPECT_EQ(values, (HTuple{200, 20, 10}));  // red, green, blue
    GetGrayval(image, 3, 4, &values);
    EXPECT_EQ(values, (HTuple{3, 2, 1}));

    // Written again without an extension: the format names it.
    write_image(image, "png", 0, PathIn("again").c_str());
    // IMREAD_UNCHANGED keeps the stored depth and channel count. The largest absolute difference
    // must be 0, so the PNG holds exactly the first picture, back in blue, green, red order.
    const cv::Mat back = cv::imread(PathIn("again.png"), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(cv::norm(back, bgr, cv::NORM_INF), 0);

    const cv::Mat grey(5, 7, CV_8UC1, cv::Scalar(99));
    ASSERT_TRUE(cv::imwrite(PathIn("grey.png"), grey));
    read_image(&image, PathIn("grey.png").c_str());
    CountChannels(image, &channels);
    EXPECT_EQ(channels.I(), 1);
    // JPEG is lossy, so the test asks for the file and not for equal pixels. A path that already
    // has its ending gets no second one.
    write_image(image, "jpg", 0, PathIn("grey.jpg").c_str());
    EXPECT_TRUE(fs::exists(PathIn("grey.jpg")));
    EXPECT_THROW(write_image(image, "jpg", 0, PathIn("missing/folder/x.jpg").c_str()), HException);
    EXPECT_FALSE(fs::exists(PathIn("missing")));

    // The signature is right but no header chunk follows it, so recognising the first bytes is not
    // enough to read the file.
    ruviri::test::WriteFileBytes(PathIn("broken.png"), "\x89PNG\r\n\x1a\n broken");
    EXPECT_THROW(read_image(&image, PathIn("broken.png").c_str()), HException);
}

TEST(FileOperatorTest, RegionsAreUncompressedTiffMasks) {
    HObject rectangle;
    // Rows 3 to 9 and columns 4 to 19, both ends included: 7 × 16 = 112 pixels. The mask reaches
    // from the origin to the last row and column, hence 20 wide and 10 high.
    gen_rectangle1(&rectangle, 3, 4, 9, 19);
    const std::string path = PathIn("region.tif");
    write_region(rectangle, path.c_str());
    const std::string bytes = ruviri::test::ReadFileBytes(path);
    // The length 4 is given because the literal holds a null byte, at which a plain C string would
    // end. "II" marks a little-endian TIFF.
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    EXPECT_GE(bytes.size(), 20u * 10u);  // uncompressed: every pixel is in the file
    const cv::Mat mask = cv::imread(path, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(mask.type(), CV_8UC1);
    EXPECT_EQ(mask.size(), cv::Size(20, 10));  // from row and column 0 to the extent
    EXPECT_EQ(mask.at<std::uint8_t>(3, 4), 255);
    EXPECT_EQ(mask.at<std::uint8_t>(2, 4), 0);
    HObject back;
    read_region(&back, path.c_str());
    EXPECT_EQ(back.Regions().front().runs, rectangle.Regions().front().runs);

    HObject negative;
    // The mask starts at row 0, so a region that reaches row −1 has no place in it. The write goes
    // to the path of the good file, which must survive.
    gen_rectangle1(&negative, -1, 0, 3, 3);
    EXPECT_THROW(write_region(negative, path.c_str()), HException);
    EXPECT_THROW(write_region(rectangle, PathIn("region.reg").c_str()), HException);
    read_region(&back, path.c_str());  // the failed writes left the file as it was
    EXPECT_EQ(back.Regions().front().Area(), 7 * 16);
}

TEST(FileOperatorTest, TuplesRoundTripWithEveryElementKind) {
    // Each value strains something: 0.1 has no exact binary form, 1e300 needs an exponent, one
    // text holds a line break, one is empty, and 2^40 does not fit in 32 bits.
    const HTuple tuple{7, -3, 0.1, 1e300, "name", "two\nlines", "", static_cast<long long>(1) << 40};
    const std::string path = PathIn("values.tup");
    write_tuple(tuple, path.c_str());
    HTuple back;
    read_tuple(path.c_str(), &back);
    EXPECT_EQ(back, tuple);
    EXPECT_EQ(back[2].GetType(), HTupleElement::Type::Real);
    // back still holds eight elements, so a length of 0 afterwards shows that reading replaces the
    // tuple and does not append.
    write_tuple(HTuple(), path.c_str());
    read_tuple(path.c_str(), &back);
    EXPECT_EQ(back.Length(), 0);
    EXPECT_THROW(read_tuple(PathIn("none.tup").c_str(), &back), HException);
}

TEST(FileOperatorTest, BadTupleFilesAreRefused) {
    const std::string path = PathIn("bad.tup");
    const HTuple sample{1, 2.5, "text", 4};
    write_tuple(sample, path.c_str());
    const std::string good = ruviri::test::ReadFileBytes(path);
    using Answer = std::string;  // "ok" or "refused"
    // The check lets the unchanged bytes pass with either answer; bytes that differ from the good
    // file must be refused.
    auto cases = ruviri::test::StandardBadInputs<Answer>(good, "d 1.5",
                                                         [&](const std::string& bytes, const Answer& answer) {
                                                             if (bytes != good) {
                                                                 EXPECT_EQ(answer, "refused");
                                                             }
                                                         });
    // The count claims four billion elements while one follows, so it cannot be taken at its word.
    cases.push_back({"count far beyond the file", "RUVIRI-TUPLE 1\n4000000000\ni 1\n",
                     [](const Answer& answer) { EXPECT_EQ(answer, "refused"); }});
    cases.push_back({"text longer than the file", "RUVIRI-TUPLE 1\n1\ns 99999999999 abc\n",
                     [](const Answer& answer) { EXPECT_EQ(answer, "refused"); }});
    // Turns one byte string into an answer: write it over the same path, read it, and report
    // whether read_tuple threw. An exception of another type is not translated here.
    ruviri::test::RunBadInputs<Answer>(cases, [&](const std::string& bytes) -> Answer {
        ruviri::test::WriteFileBytes(path, bytes);
        HTuple out;
        try {
            read_tuple(path.c_str(), &out);
        } catch (const HException& error) {
            EXPECT_EQ(error.ProcName(), "read_tuple");
            return "refused";
        }
        return "ok";
    });
}

TEST(FileOperatorTest, DeleteFileRemovesFilesOnly) {
    const std::string path = PathIn("gone.txt");
    ruviri::test::WriteFileBytes(path, "x");
    DeleteFile(path.c_str());
    EXPECT_FALSE(fs::exists(path));
    // Deleting a file that is already gone is an error, not a silent success.
    EXPECT_THROW(DeleteFile(path.c_str()), HException);
    fs::create_directories(PathIn("folder"));
    EXPECT_THROW(DeleteFile(PathIn("folder").c_str()), HException);
    EXPECT_TRUE(fs::exists(PathIn("folder")));
}

}  // namespace
}  // namespace ruviri::halcon::test
