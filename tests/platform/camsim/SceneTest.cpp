/*
 * Feeds scene descriptions and pictures to the scene reader and checks the items, the messages
 * and, in some tests, the rendered result. Parsing has two levels of failure: without the marker
 * line the text is refused as a whole, while a bad item line adds a message with its line number
 * and the remaining lines are still read. Items refer to a sheet by its index in the item list, so
 * their order matters. Picture files are looked up in the folder passed to the parser and have to
 * be written there first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "platform/camsim/Renderer.h"
#include "platform/camsim/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace ruviri::camsim;

bool Mentions(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(SceneTest, ReadsEveryItemKind) {
    const auto folder = ruviri::test::ProgramFolder();
    cv::imwrite((folder / "logo.png").string(), cv::Mat(20, 30, CV_8UC3, cv::Scalar(0, 0, 255)));
    const std::string text =
        "# a comment\n"
        "RUVIRI-SCENE 1\n"
        "table color=200,200,200\n"
        "sheet cx=300 cy=200 w=500 h=300 rot=1.5 sx=1.001 sy=0.999\n"
        "mark shape=circle x=10 y=10 size=5 on=0\n"
        "mark shape=cross x=490 y=10 size=6 line=1 inverse=1 on=0\n"
        "line points=0,0;100,0;100,100 width=0.3 closed=1 color=0,0,0\n"
        "polygon points=0,0;10,0;10,10 on=0\n"
        "area points=600,0;700,0;700,100;600,100 color=40,40,40\n"
        "picture file=logo.png cx=50 cy=50 w=30 h=20 on=0\n"
        "qr text=JOB%2012 cx=250 cy=150 module=0.5 on=0\n";
    Scene scene;
    std::vector<std::string> messages;
    // The marker may follow a comment line. The table line sets a colour and adds no item, so the
    // sheet is item 0, which the on=0 entries refer to, and the QR code is item 7.
    ASSERT_TRUE(Scene::Parse(text, folder.string(), scene, messages));
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(scene.items.size(), 8u);
    EXPECT_EQ(scene.tableColor, Color(200, 200, 200));
    // The %20 is read as a space and the 12 after it is plain text.
    EXPECT_EQ(scene.items[7].text, "JOB 12");
    // A mark printed on the sheet moves with it.
    const cv::Point2d p = scene.ItemPosition(1);
    EXPECT_NEAR(p.x, scene.ToTable(scene.items[1], {10, 10}).x, 1e-12);
    // Guards against a ToTable that returns its input unchanged, which the comparison above could
    // not notice.
    EXPECT_GT(std::abs(p.x - 10) + std::abs(p.y - 10), 1.0);
}

TEST(SceneTest, BadLinesAreReportedAndTheRestIsRendered) {
    const std::string text =
        "RUVIRI-SCENE 1\n"
        "sheet cx=0 cy=0 w=100 h=100 color=250,250,250\n"
        "mark shape=circle x=nan y=0 size=5\n"
        "mark shape=circle x=0 y=0 size=-5\n"
        "mark shape=blob x=0 y=0 size=5\n"
        "picture file=big.png cx=0 cy=0 w=100000 h=100000\n"
        "sheet cx=0 cy=0 w=200000 h=10\n"
        "line points=0,0;1 width=1\n"
        "wobble a=1\n"
        "mark shape=circle x=0 y=0 size=abc\n"
        "just words\n"
        "sheet cx=0 cy=0 w=nan h=10\n"
        "mark shape=circle x=0 y=0 size=4 color=0,0,0\n";
    Scene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(Scene::Parse(text, "", scene, messages));
    EXPECT_TRUE(Mentions(messages, "line 3: x is not a number"));
    EXPECT_TRUE(Mentions(messages, "line 4: size is out of range"));
    EXPECT_TRUE(Mentions(messages, "line 5: unknown mark shape blob"));
    EXPECT_TRUE(Mentions(messages, "line 6: w is out of range"));
    EXPECT_TRUE(Mentions(messages, "line 7: w is out of range"));
    EXPECT_TRUE(Mentions(messages, "line 8: bad point"));
    EXPECT_TRUE(Mentions(messages, "line 9: unknown item wobble"));
    EXPECT_TRUE(Mentions(messages, "line 10: size is not a number"));
    EXPECT_TRUE(Mentions(messages, "line 11: expected key=value"));
    EXPECT_TRUE(Mentions(messages, "line 12: w is not a number: nan"));
    EXPECT_EQ(messages.size(), 10u);
    ASSERT_EQ(scene.items.size(), 2u);  // the sheet and the last mark
    HeadCameraModel model;
    model.width = 200;
    model.height = 200;
    const cv::Mat picture = RenderReflectance(scene, *model.View({0, 0, 0}));
    EXPECT_LT(picture.at<cv::Vec3f>(100, 100)[0], 1.0f);
    // This pixel is about 4.5 mm from the middle in both directions, outside the mark's 2 mm
    // radius but on the 100 mm sheet. The sheet's 250 passes the limit, while the default table's
    // 235 would not, so the check proves that the sheet was drawn.
    EXPECT_GT(picture.at<cv::Vec3f>(10, 10)[0], 249.0f);
}

// A PNG file that declares 100000 x 100000 pixels and holds none.
void WriteHugePngHeader(const std::filesystem::path& path) {
    const unsigned char bytes[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                   13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xA0, 0, 1,
                                   0x86, 0xA0, 8,   2,   0,    0,    0,    0,    0,    0, 0};
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a test reads it. Binary mode keeps the line-end bytes as they are.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(SceneTest, AHugePictureFileIsRefusedBeforeItIsDecoded) {
    const auto folder = ruviri::test::ProgramFolder();
    WriteHugePngHeader(folder / "huge.png");
    cv::imwrite((folder / "small.jpg").string(), cv::Mat(30, 40, CV_8UC3, cv::Scalar(0, 0, 255)));
    cv::imwrite((folder / "small.bmp").string(), cv::Mat(30, 40, CV_8UC3, cv::Scalar(0, 0, 255)));
    Scene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(
        Scene::Parse("RUVIRI-SCENE 1\n"
                     "picture file=huge.png cx=0 cy=0 w=10 h=10\n"
                     "picture file=small.jpg cx=0 cy=0 w=10 h=10\n"
                     "picture file=small.bmp cx=0 cy=0 w=10 h=10\n"
                     "picture file=none.png cx=0 cy=0 w=10 h=10\n",
                     folder.string(), scene, messages));
    ASSERT_EQ(messages.size(), 2u);
    // The size message, as opposed to the "cannot read" one for the absent file, shows that the
    // declared size was examined on its own.
    EXPECT_TRUE(Mentions(messages, "line 2: the picture is over 20000 x 20000 pixels"));
    EXPECT_TRUE(Mentions(messages, "line 5: cannot read the picture"));
    ASSERT_EQ(scene.items.size(), 2u);
    // cv::Size is width by height, while the cv::Mat above was made with 30 rows and 40 columns.
    EXPECT_EQ(scene.items[0].image.size(), cv::Size(40, 30));
}

TEST(SceneTest, APictureStandsUprightWhereItIsPlaced) {
    // Four quadrants: blue top left, green top right, red bottom left, white bottom right.
    cv::Mat image(20, 20, CV_8UC3);
    image(cv::Rect(0, 0, 10, 10)).setTo(cv::Scalar(255, 0, 0));
    image(cv::Rect(10, 0, 10, 10)).setTo(cv::Scalar(0, 255, 0));
    image(cv::Rect(0, 10, 10, 10)).setTo(cv::Scalar(0, 0, 255));
    image(cv::Rect(10, 10, 10, 10)).setTo(cv::Scalar(255, 255, 255));
    Scene scene;
    std::string message;
    ASSERT_TRUE(scene.AddPicture(image, {0, 0}, {4, 4}, 0, -1, message));  // 80 x 80 px
    HeadCameraModel model;
    model.width = 200;
    model.height = 200;
    model.mountRotation = 0;
    const cv::Mat picture = RenderReflectance(scene, *model.View({0, 0, 0}));
    // Takes x before y, the reverse of cv::Mat::at. The picture covers about pixels 60 to 140, so
    // samples at 80 and 120 sit in the middle of the quadrants, away from blended edges.
    auto at = [&](int x, int y) {
        const cv::Vec3f v = picture.at<cv::Vec3f>(y, x);
        return cv::Vec3i(cvRound(v[0]), cvRound(v[1]), cvRound(v[2]));
    };
    EXPECT_EQ(at(80, 80), cv::Vec3i(255, 0, 0));
    EXPECT_EQ(at(120, 80), cv::Vec3i(0, 255, 0));
    EXPECT_EQ(at(80, 120), cv::Vec3i(0, 0, 255));
    EXPECT_EQ(at(120, 120), cv::Vec3i(255, 255, 255));
    EXPECT_EQ(at(50, 50), cv::Vec3i(235, 235, 235));  // the table around it
    // Turned by 90 degrees counter-clockwise, the top left quadrant comes to the bottom left.
    Scene turned;
    ASSERT_TRUE(turned.AddPicture(image, {0, 0}, {4, 4}, 90, -1, message));
    const cv::Mat t = RenderReflectance(turned, *model.View({0, 0, 0}));
    // Row 120, column 80 is the bottom left quadrant. Unturned it holds red, with 0 in channel 0
    // and 255 in channel 2, so these two checks tell a real turn from none.
    EXPECT_NEAR(t.at<cv::Vec3f>(120, 80)[0], 255, 0.5);
    EXPECT_NEAR(t.at<cv::Vec3f>(120, 80)[2], 0, 0.5);
}

TEST(SceneTest, RefusesFilesWithoutTheMarkerAndOversizedPictures) {
    Scene scene;
    std::vector<std::string> messages;
    EXPECT_FALSE(Scene::Parse("sheet cx=0 cy=0 w=1 h=1\n", "", scene, messages));
    EXPECT_TRUE(Mentions(messages, "no RUVIRI-SCENE 1 marker"));
    // Leaves the next check to find just what Load reports.
    messages.clear();
    EXPECT_FALSE(Scene::Load("/nonexistent/scene.txt", scene, messages));
    EXPECT_TRUE(Mentions(messages, "cannot read"));
    std::string message;
    // Only the header of the picture matters: a 20001-pixel-wide image is refused.
    EXPECT_FALSE(scene.AddPicture(cv::Mat(1, 20001, CV_8UC3), {0, 0}, {1, 1}, 0, -1, message));
    EXPECT_EQ(message, "the picture is over 20000 x 20000 pixels");
    EXPECT_FALSE(scene.AddPicture(cv::Mat(), {0, 0}, {1, 1}, 0, -1, message));
}

TEST(SceneTest, TheShippedDefaultSceneReadsCleanly) {
    Scene scene;
    std::vector<std::string> messages;
    ASSERT_TRUE(Scene::Load(ruviri::test::FixturePath("../data/KRVParameters/CameraScene.txt").string(),
                            scene, messages));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_GT(scene.items.size(), 10u);
}

}  // namespace
