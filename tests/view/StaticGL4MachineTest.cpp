/*
 * Checks the helpers that shrink large pictures, then renders the machine display control in a
 * real window and samples its pixels at table positions in millimetres. The fixture lends its card
 * to the view code and puts the shared machine position at the origin; TearDown undoes both.
 * ShowAndInit comes before any sampling, since Pixel works from the control's current size, scale
 * and offsets.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "tests/view/GLTestSupport.h"
#include "view/GLControlSupport.h"
#include "view/MotionCardLink.h"
#include "view/StaticGL4Machine.h"

namespace {

namespace fs = std::filesystem;
using ruviri::test::ColorNear;
using ruviri::test::Matches;
using ruviri::test::PixelAt;
using ruviri::test::ProgramFolder;
using ruviri::test::SaveScreenshot;
using ruviri::test::ShowAndWait;

const QColor kFrame(180, 180, 180), kSurface(227, 227, 227), kFoot(196, 157, 115), kRed(255, 0, 0),
    kGantry(153, 166, 255), kWhite(255, 255, 255);

TEST(PictureReductionTest, StepsDivisorsAndResize) {
    // A longer side of exactly 6000 still needs no reduction. Past that, the expected steps fit
    // the whole quotient by 6000 plus one: 13000 gives 2 + 1 = 3, and 12000 also gives 3.
    EXPECT_EQ(ruviri::PictureReductionStep(6000, 6000), 1);
    EXPECT_EQ(ruviri::PictureReductionStep(13000, 4000), 3);
    // The divisors expected here are the largest power of two not above the step: 3 gives 2, 7
    // gives 4 and 8 stays 8.
    EXPECT_EQ(ruviri::PictureReadDivisor(3), 2);
    // The expected factors are 6000 over the longer side, cut and not rounded to two decimals:
    // 6000 / 6500 = 0.923 gives 0.92, and 6000 / 7000 = 0.857 gives 0.85.
    EXPECT_DOUBLE_EQ(ruviri::PictureResizeFactor(6500, 2000), 0.92);
    EXPECT_EQ(ruviri::PictureReductionStep(12000, 9000), 3);
    EXPECT_EQ(ruviri::PictureReductionStep(20000, 100), 4);
    EXPECT_EQ(ruviri::PictureReadDivisor(4), 4);
    EXPECT_EQ(ruviri::PictureReadDivisor(7), 4);
    EXPECT_EQ(ruviri::PictureReadDivisor(8), 8);
    EXPECT_EQ(ruviri::PictureReadDivisor(1), 1);
    EXPECT_DOUBLE_EQ(ruviri::PictureResizeFactor(7000, 10), 0.85);
}

TEST(PictureReductionTest, ReadsReducedAndResized) {
    const fs::path folder = ProgramFolder() / "reduce";
    fs::create_directories(folder);
    cv::Mat picture;
    double scale = 0;
    // Past 6000 pixels the decoder halves the picture itself.
    const std::string wide = (folder / "wide.jpg").string();
    // 40 rows by 6500 columns: the longer side gives step 2 and divisor 2, hence 3250 x 20 below.
    cv::imwrite(wide, cv::Mat(40, 6500, CV_8UC3, cv::Scalar(0, 0, 255)));
    ASSERT_EQ(ruviri::ReadReducedPicture(wide.c_str(), picture, scale), 1);
    EXPECT_EQ(picture.cols, 3250);
    EXPECT_EQ(picture.rows, 20);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    // A type whose header is not read is decoded at full size and then resized by 0.85.
    const std::string png = (folder / "wide.png").string();
    cv::imwrite(png, cv::Mat(4, 7000, CV_8UC3, cv::Scalar(0, 255, 0)));
    const std::string unknown = (folder / "wide.picture").string();
    // OpenCV chooses the encoder by the ending, so the file is written as .png and renamed
    // afterwards.
    fs::rename(png, unknown);
    testing::internal::CaptureStdout();
    ASSERT_EQ(ruviri::ReadReducedPicture(unknown.c_str(), picture, scale), 1);
    testing::internal::GetCapturedStdout();
    // 7000 * 0.85 = 5950.
    EXPECT_EQ(picture.cols, 5950);
    EXPECT_DOUBLE_EQ(scale, 0.85);
    // Missing, truncated and not a picture.
    EXPECT_EQ(ruviri::ReadReducedPicture((folder / "none.jpg").string().c_str(), picture, scale), -1);
    const std::string bytes = ruviri::test::ReadFileBytes(wide);
    // The first 100 bytes of a JPEG make a file that exists but does not decode. That gives 0,
    // while the missing file above gives -1.
    ruviri::test::WriteFileBytes(folder / "cut.jpg", bytes.substr(0, 100));
    EXPECT_EQ(ruviri::ReadReducedPicture((folder / "cut.jpg").string().c_str(), picture, scale), 0);
    ruviri::test::WriteFileBytes(folder / "text.png", "just some text, no picture");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ruviri::ReadReducedPicture((folder / "text.png").string().c_str(), picture, scale), 0);
    testing::internal::GetCapturedStdout();
}

// The control in a plain window, initialised the way the machine display dialog does it.
class StaticGL4MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_card.m_Para.m_dTableSizeX = 2000;
        m_card.m_Para.m_dTableSizeY = 1500;
        // Set before the control is built, so the card is already there for whatever the control
        // asks of it.
        ruviri::SetViewMotionCard(&m_card);
        g_ptMachinePos.SetXYZ(0, 0, 0);
        m_window.resize(800, 600);
        auto* layout = new QVBoxLayout(&m_window);
        // Without margins the control fills the window.
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and deletes the control, so the fixture does not.
        m_control = new CStaticGL4Machine(&m_window);
        layout->addWidget(m_control);
    }
    void TearDown() override {
        // The card is a member and ends with the fixture, so the link must not outlive the test.
        ruviri::SetViewMotionCard(nullptr);
        g_ptMachinePos.SetXYZ(0, 0, 0);
    }
    void ShowAndInit() {
        ASSERT_TRUE(ShowAndWait(m_window));
        // Read after the window is shown, when the layout has given the control its size.
        const int w = m_control->width(), h = m_control->height();
        const double depth = m_card.m_Para.m_dTableSizeY;
        // The rectangle has the control's proportions. At 800 x 600 and a depth of 1500 it is 2400
        // wide and 1800 high; the 2400 returns in the scale check of the first test.
        m_control->InitOpenGL(m_control, CRect(0, 0, int(1.2 * depth * w / h), int(1.2 * depth)));
    }
    // Lower-left pixel coordinates of a table position: the model-view scale and offsets map
    // millimetres into the identity projection's -1..1 square.
    QPoint Pixel(double x, double y) const {
        // With a scale of 1.68 / 2400 = 0.0007, a millimetre takes 0.28 pixels across and 0.21
        // pixels up in an 800 x 600 control, because both axes share the scale but not the pixel
        // count.
        const double cx = m_control->m_fOffsetX + m_control->m_fScale * x;
        const double cy = m_control->m_fOffsetY + m_control->m_fScale * y;
        return QPoint(int((cx + 1) / 2 * m_control->width()), int((cy + 1) / 2 * m_control->height()));
    }
    QColor At(const QImage& image, double x, double y) const {
        const QPoint p = Pixel(x, y);
        return PixelAt(image, p.x(), p.y());
    }
    // The radius is in pixels, not millimetres: 2 pixels reach about 7 mm sideways and 10 mm up or
    // down.
    bool Near(const QImage& image, double x, double y, const QColor& color, int radius = 2) const {
        const QPoint p = Pixel(x, y);
        return ColorNear(image, p.x(), p.y(), color, radius, 6);
    }

    // Declared before the window, so it is destroyed after the window and the control in it.
    CNewMotionCard m_card;
    QWidget m_window;
    CStaticGL4Machine* m_control = nullptr;
};

TEST_F(StaticGL4MachineTest, TableFrameFeetAndGantryAtTheOrigin) {
    ShowAndInit();
    EXPECT_EQ(m_control->objectName(), "2120");
    ASSERT_NE(m_control->m_hGLRC, nullptr);
    EXPECT_FLOAT_EQ(m_control->m_fScale, 1.68f / 2400);
    EXPECT_NE(m_control->m_nFontBase, 0u);
    // No pictures in the program folder: the schematic alone.
    EXPECT_EQ(m_control->m_bTextureReady[0], 0);
    EXPECT_EQ(m_control->m_bTextureReady[1], 0);
    const QImage image = m_control->grabFramebuffer();
    SaveScreenshot(image, "machine_2000x1500_head_0_0");

    // Frame from (-100, -100) to (2100, 1600), table surface inside it.
    EXPECT_TRUE(Near(image, -50, 800, kFrame)) << "left frame";
    EXPECT_TRUE(Near(image, 2050, 800, kFrame)) << "right frame";
    EXPECT_TRUE(Near(image, 1000, 1550, kFrame)) << "top frame";
    EXPECT_TRUE(Near(image, 1000, 750, kSurface));
    // 30 mm beyond the frame is about 8 pixels, more than the search radius, so a frame drawn in
    // its place cannot reach the sample.
    EXPECT_TRUE(Near(image, -130, 800, kWhite)) << "outside the frame";
    EXPECT_TRUE(Near(image, 2130, 800, kWhite));
    // Feet and their red centre points at (0, -300), (0, 1800), (2000, -300), (2000, 1800).
    EXPECT_TRUE(Near(image, -60, -200, kFoot));
    EXPECT_TRUE(Near(image, 2060, 1780, kFoot));
    EXPECT_TRUE(Near(image, 2000, -300, kRed, 1));
    EXPECT_TRUE(Near(image, 2000, 1800, kRed, 1));
    EXPECT_TRUE(Near(image, 0, 1800, kRed, 1));
    EXPECT_TRUE(Near(image, 0, -300, kRed, 1));
    // Lower beam shaded from 220 at its lower edge to 190 at its upper edge.
    const QColor beam = At(image, 1000, -300);
    // Halfway between 220 and 190 is 205; the tolerance allows for the shade changing from row to
    // row.
    EXPECT_NEAR(beam.red(), 205, 4);
    EXPECT_TRUE(Near(image, 1000, 1800, QColor(205, 205, 205)));
    // The head's cross centred on the table's corner; the gantry body from x 29 to 179.
    EXPECT_TRUE(Near(image, -45, 0, kRed));
    EXPECT_TRUE(Near(image, 0, -45, kRed));
    EXPECT_TRUE(Near(image, 100, 750, kGantry));
    // x 15 lies 14 mm, about 4 pixels, left of the body, so the search does not touch it.
    EXPECT_TRUE(Near(image, 15, 750, kSurface)) << "left of the body";
    EXPECT_TRUE(Near(image, 200, 750, kSurface)) << "right of the body";
    EXPECT_TRUE(Near(image, 300, -420, kGantry)) << "lower carriage";
    EXPECT_TRUE(Near(image, 300, 1920, kGantry)) << "upper carriage";
}

TEST_F(StaticGL4MachineTest, GantryFollowsTheMachinePosition) {
    ShowAndInit();
    g_ptMachinePos.SetXYZ(1000, 750, 0);
    m_control->update();
    const QImage image = m_control->grabFramebuffer();
    SaveScreenshot(image, "machine_2000x1500_head_1000_750");
    // The samples are those of the origin test moved with the head: the arm at -45 is now at 955,
    // and the body spans x 1029 to 1179.
    EXPECT_TRUE(Near(image, 955, 750, kRed));
    EXPECT_TRUE(Near(image, 1000, 795, kRed));
    EXPECT_TRUE(Near(image, 1100, 750, kGantry));
    // The y position moves the cross only: the body still reaches down to y 100, and the carriage
    // stays at -420.
    EXPECT_TRUE(Near(image, 1100, 100, kGantry));
    EXPECT_TRUE(Near(image, 1300, -420, kGantry));
    EXPECT_TRUE(Near(image, 100, 750, kSurface)) << "the body left the origin";
    EXPECT_TRUE(Near(image, 500, 750, kSurface));

    // Screen and world conversions agree with the drawing.
    double x = 0, y = 0, z = 0;
    const QPoint p = Pixel(1000, 750);
    // Pixel counts y from the bottom and ScreenToWorld from the top, hence the subtraction.
    m_control->ScreenToWorld(p.x(), m_control->height() - p.y(), 0.0, x, y, z);
    // One pixel is about 3.6 mm wide and 4.8 mm high, so the tolerances allow for the truncation
    // to whole pixels.
    EXPECT_NEAR(x, 1000, 5);
    EXPECT_NEAR(y, 750, 6);
    double wx = 0, wy = 0, wz = 0;
    m_control->WorldToScreen(2000, 1500, 0, wx, wy, wz);
    const QPoint corner = Pixel(2000, 1500);
    EXPECT_NEAR(wx, corner.x(), 1.0);
    EXPECT_NEAR(wy, m_control->height() - corner.y(), 1.0);
}

TEST_F(StaticGL4MachineTest, PicturesFromTheProgramFolderOverlayTheSchematic) {
    const fs::path files = ProgramFolder() / "Files";
    fs::create_directories(files);
    // The pictures must exist before ShowAndInit, after which their slots are expected to be
    // ready. OpenCV orders channels blue, green, red, so Scalar(0, 0, 200) is the red expected on
    // the gantry.
    cv::imwrite((files / "krv2.jpg").string(), cv::Mat(60, 80, CV_8UC3, cv::Scalar(0, 160, 0)));
    cv::imwrite((files / "krv.jpg").string(), cv::Mat(60, 20, CV_8UC3, cv::Scalar(0, 0, 200)));
    ShowAndInit();
    EXPECT_EQ(m_control->m_bTextureReady[0], 1);
    EXPECT_EQ(m_control->m_bTextureReady[1], 1);
    EXPECT_DOUBLE_EQ(m_control->m_dPictureScale, 1.0);
    const QImage image = m_control->grabFramebuffer();
    SaveScreenshot(image, "machine_with_pictures");
    // The frame is already grabbed. Removing the folder makes the reload below fail and leaves the
    // other tests their plain schematic.
    fs::remove_all(files);
    // Radius 0 tests the exact pixel, which a plain-coloured picture has to cover.
    EXPECT_TRUE(Near(image, 1000, 750, QColor(0, 160, 0), 0)) << "table picture";
    EXPECT_TRUE(Near(image, 100, 750, QColor(200, 0, 0), 0)) << "gantry picture";
    EXPECT_TRUE(Near(image, -50, 800, kFrame)) << "the frame stays";

    // A reload of a picture that is gone leaves its slot not ready.
    m_control->SetImagePath((files / "krv2.jpg").string().c_str());
    // Slot 1 holds the table picture. The second argument 0 loads from the path just set, and 1
    // takes the image in memory.
    EXPECT_EQ(m_control->LoadTexture(1, 0), -1);
    EXPECT_EQ(m_control->m_bTextureReady[1], 0);
    // A load from memory uses image 1.
    m_control->m_matImage1 = cv::Mat(8, 8, CV_8UC3, cv::Scalar(255, 0, 0));
    EXPECT_EQ(m_control->LoadTexture(1, 1), 1);
    const QImage fromMemory = m_control->grabFramebuffer();
    // Blue in OpenCV's channel order; seeing it on the table shows that the failed slot is in use
    // again.
    EXPECT_TRUE(Near(fromMemory, 1000, 750, QColor(0, 0, 255), 0));
}

}  // namespace
