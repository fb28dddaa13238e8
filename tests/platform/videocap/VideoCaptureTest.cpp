/*
 * Runs VideoCapture mostly against devices set up in the Simulation singleton: a test configures
 * device 0, opens it through a capture, then compares frames, properties and the journal with that
 * configuration. Frame faults are tied to the virtual clock of the fixture's card, so moving that
 * clock ends them. The last two tests stand outside the fixture and cover the V4L2 side, the final
 * one only where /dev/video0 exists and opens.
 */
#include "platform/videocap/VideoCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "platform/camsim/PixelFormat.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "platform/gts/SimCard.h"
#include "platform/win/TimeSource.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace ruviri::camsim;
using ruviri::videocap::VideoCapture;

class VideoCaptureTest : public ::testing::Test {
protected:
    // Simulation is one instance shared by the whole process, so a device left by one test would
    // make open(0) succeed in another that expects nothing configured.
    void SetUp() override { Simulation::Instance().Reset(); }
    void TearDown() override { Simulation::Instance().Reset(); }
    ruviri::gts::SimCard card;  // virtual time
};

TEST_F(VideoCaptureTest, OpensTheSimulatedDeviceWithItsConfiguredSize) {
    VideoCapture capture;
    EXPECT_FALSE(capture.open(0));  // nothing configured
    EXPECT_FALSE(capture.isOpened());
    cv::Mat frame;
    EXPECT_FALSE(capture.read(frame));
    DeviceConfig config = DeviceConfig::TopCamera();
    // BGR8 as the only format is what lets the frame type be checked as CV_8UC3 below.
    config.formats = {kPixelBgr8};
    config.topSize = {800, 600};
    Simulation::Instance().SetVideoDevice(0, config);
    ASSERT_TRUE(capture.open(0));
    EXPECT_TRUE(capture.isOpened());
    capture >> frame;
    EXPECT_EQ(frame.cols, 800);
    EXPECT_EQ(frame.rows, 600);
    EXPECT_EQ(frame.type(), CV_8UC3);
    // USB mode sets 1920 x 1080.
    EXPECT_TRUE(capture.set(ruviri::videocap::kPropFrameWidth, 1920));
    EXPECT_TRUE(capture.set(ruviri::videocap::kPropFrameHeight, 1080));
    EXPECT_EQ(capture.get(ruviri::videocap::kPropFrameWidth), 1920);
    ASSERT_TRUE(capture.read(frame));
    EXPECT_EQ(frame.size(), cv::Size(1920, 1080));
    capture.release();
    EXPECT_FALSE(capture.isOpened());
    EXPECT_TRUE(capture.open(0));  // released devices open again
}

TEST_F(VideoCaptureTest, ExposureIsJournaledAndFaultsShow) {
    auto device = Simulation::Instance().SetVideoDevice(0, DeviceConfig::TopCamera());
    VideoCapture capture;
    ASSERT_TRUE(capture.open(0));
    EXPECT_TRUE(capture.set(ruviri::videocap::kPropExposure, -4.0));
    const auto writes = Simulation::Instance().JournalCopy().WritesOf(device->Name(), "exposure");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, "-4");
    EXPECT_EQ(capture.get(ruviri::videocap::kPropExposure), -4.0);
    // Hue disturbed for two reads.
    device->AddFault({Fault::HueDisturbed, 0, INT64_MAX, 2});
    EXPECT_NE(capture.get(ruviri::videocap::kPropHue), 0);
    EXPECT_NE(capture.get(ruviri::videocap::kPropHue), 0);
    EXPECT_EQ(capture.get(ruviri::videocap::kPropHue), 0);
    // All-zero frames, then frames again.
    const std::int64_t now = card.Now();
    // The fault's window starts at the clock's current value, so it already covers the next read.
    device->AddFault({Fault::ZeroFrames, now, now + 100'000});
    cv::Mat frame;
    ASSERT_TRUE(capture.read(frame));
    // countNonZero takes a single channel, so reshape(1) lays the three colour channels out as
    // one.
    EXPECT_EQ(cv::countNonZero(frame.reshape(1)), 0);
    // Carries the clock past the end of the fault's window, so the next read has a picture again.
    Sleep(150);
    ASSERT_TRUE(capture.read(frame));
    EXPECT_GT(cv::countNonZero(frame.reshape(1)), 0);
}

TEST_F(VideoCaptureTest, ThePicturePlayerPlaysAFolderInNameOrder) {
    const auto folder = ruviri::test::ProgramFolder() / "player";
    std::filesystem::create_directories(folder);
    // Written out of order, so that playing by creation order would fail; blue is 10, 60 and 110
    // for frames 0, 1 and 2.
    for (int i : {2, 0, 1})
        cv::imwrite((folder / ("frame" + std::to_string(i) + ".png")).string(),
                    cv::Mat(40, 60, CV_8UC3, cv::Scalar(10 + 50 * i, 0, 0)));
    Simulation::Instance().SetVideoDevice(0, DeviceConfig::PlayerFolder(folder.string(), false));
    VideoCapture capture;
    ASSERT_TRUE(capture.open(0));
    cv::Mat frame;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(capture.read(frame));
        EXPECT_EQ(frame.size(), cv::Size(60, 40));
        EXPECT_EQ(frame.at<cv::Vec3b>(0, 0)[0], 10 + 50 * i);
    }
    EXPECT_FALSE(capture.read(frame));  // played once
}

// The value is a power of two in seconds and the unit is 100 µs: -4 gives 1/16 s, or 625 units,
// and -1 gives 0.5 s, or 5000. At -20 the time is about 1 µs, far below one unit, and the result
// is held at 1.
TEST(V4l2Test, ExposureValueMapsToManualUnits) {
    EXPECT_EQ(ruviri::videocap::V4l2ExposureUnits(-4.0), 625);
    EXPECT_EQ(ruviri::videocap::V4l2ExposureUnits(-1.0), 5000);
    EXPECT_EQ(ruviri::videocap::V4l2ExposureUnits(-20.0), 1);
}

TEST(V4l2Test, RealCameraOpensWhenTheMachineHasOne) {
    if (!std::filesystem::exists("/dev/video0"))
        GTEST_SKIP() << "no video device on this machine";
    Simulation::Instance().SetVideoV4l2(0, true);
    VideoCapture capture;
    if (!capture.open(0))
        GTEST_SKIP() << "/dev/video0 cannot be opened as a V4L2 camera";
    // Makes sure the frame below comes from the hardware and not from a simulated device.
    EXPECT_TRUE(capture.IsReal());
    EXPECT_TRUE(capture.set(ruviri::videocap::kPropExposure, -4.0));
    cv::Mat frame;
    EXPECT_TRUE(capture.read(frame));
    capture.release();
    Simulation::Instance().Reset();
}

}  // namespace
