/*
 * Checks the image and text helpers on small pictures and strings made in the tests, then drives
 * the camera wrapper against simulated devices instead of hardware. The picture tests compare
 * sizes, pixels and centroids with values worked out by hand. The camera tests share one
 * process-wide simulation, in which a device must be added before it can be listed and opened.
 * From there a single test follows a frame from opening through grabbing to BGR conversion, then
 * stops, closes and hands the device over to a second wrapper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/camsim/Simulation.h"
#include "vision/camera/FramePipeline.h"
#include "vision/camera/IndustrialCamera.h"
#include "vision/camera/TextConversion.h"

namespace {

using ruviri::camsim::DeviceConfig;
using ruviri::camsim::Simulation;

// Blue follows the column and green the row, so below 256 pixels a side neighbours differ by at
// most one level per channel. A sub-pixel shift in a rotation therefore stays within the tolerance
// of 1.0 used below.
cv::Mat Gradient(int w, int h) {
    cv::Mat m(h, w, CV_8UC3);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            m.at<cv::Vec3b>(r, c) = cv::Vec3b(static_cast<uchar>(c % 256), static_cast<uchar>(r % 256), 128);
    return m;
}

double MaxDifference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat d;
    cv::absdiff(a, b, d);
    double lo = 0, hi = 0;
    // minMaxLoc takes only single-channel data without a mask, so the channels are laid side by
    // side first. The absdiff before it throws on unequal sizes or types, so a passing comparison
    // also proves that those match.
    cv::minMaxLoc(d.reshape(1), &lo, &hi);
    return hi;
}

TEST(RotateImage, SizesAndFoldedAngles) {
    const cv::Mat src = Gradient(64, 48);
    const cv::Mat zero = RotateImage(src, 0, false);
    EXPECT_EQ(zero.size(), cv::Size(65, 49));
    const cv::Mat quarter = RotateImage(src, 90, false);
    EXPECT_EQ(quarter.size(), cv::Size(49, 65));
    EXPECT_EQ(quarter.type(), src.type());
    // 270 folds to 90, 360 to 0.
    EXPECT_LE(MaxDifference(RotateImage(src, 270, false), quarter), 1.0);
    EXPECT_LE(MaxDifference(RotateImage(src, 360, false), zero), 1.0);
    EXPECT_TRUE(RotateImage(cv::Mat(), 90, false).empty());
}

TEST(RotateImage, QuarterTurnTakesOffsetSxSyToSyMinusSx) {
    // A bright dot 40 px right of the optical centre (640, 512) of a 1280 x 1024 frame.
    cv::Mat src(1024, 1280, CV_8UC1, cv::Scalar(0));
    // The filled dot is symmetrical, so its centroid is its centre, and the grey-weighted moments
    // below recover that to a fraction of a pixel even after interpolation.
    cv::circle(src, cv::Point(680, 512), 4, cv::Scalar(255), cv::FILLED);
    const cv::Mat turned = RotateImage(src, 90, false);
    ASSERT_EQ(turned.size(), cv::Size(1025, 1281));
    const cv::Moments m = cv::moments(turned);
    const cv::Point2d at(m.m10 / m.m00, m.m01 / m.m00);
    // (40, 0) becomes (0, -40) from the centre (512, 640), within the half pixel of the centring.
    EXPECT_NEAR(at.x, 512, 0.6);
    EXPECT_NEAR(at.y, 600, 0.6);
    // Values inside stay the source's (within one grey level of the sub-pixel steps).
    const cv::Mat grad = Gradient(64, 48);
    const cv::Mat zero = RotateImage(grad, 0, false);
    // The rectangle covers columns 1 to 60 and rows 1 to 44, leaving out the outer pixels, where
    // interpolation may mix in background.
    EXPECT_LE(MaxDifference(zero(cv::Rect(1, 1, 60, 44)), grad(cv::Rect(1, 1, 60, 44))), 1.0);
}

TEST(FramePipeline, ContentAndDisplayFit) {
    cv::Mat zero(10, 10, CV_8UC3, cv::Scalar::all(0));
    EXPECT_FALSE(ImageHasContent(zero));
    EXPECT_FALSE(ImageHasContent(cv::Mat()));
    // The smallest non-zero value in the last channel of the last pixel: a scan that skips a
    // channel or stops early would miss it.
    zero.at<cv::Vec3b>(9, 9)[2] = 1;
    EXPECT_TRUE(ImageHasContent(zero));

    const cv::Mat shown = TurnForDisplay(Gradient(640, 480), 1);
    EXPECT_EQ(shown.size(), cv::Size(480, 640));
    EXPECT_EQ(TurnForDisplay(Gradient(640, 480), 2).size(), cv::Size(640, 480));

    // The image is scaled by the smaller ratio and centred. For 480x640 in 640x480 that is
    // min(640/480, 480/640) = 0.75, giving 360x480 with a left margin of (640 - 360) / 2 = 140. A
    // zero image width gives an empty rectangle.
    const struct {
        int w, h, cw, ch;
        cv::Rect expected;
    } rows[] = {
        {480, 640, 640, 480, {140, 0, 360, 480}},  // tall image: full height
        {640, 480, 640, 640, {0, 80, 640, 480}},   // wide image: full width
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {0, 480, 640, 480, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FitIntoControl(r.w, r.h, r.cw, r.ch), r.expected) << r.w << "x" << r.h;
}

TEST(TextConversion, RoundTripsAndRefusals) {
    const std::string chinese = "\xE6\xB5\x8B\xE8\xAF\x95-A1 \xF0\x9F\x98\x80";  // 测试-A1 😀
    std::u16string wide;
    ASSERT_TRUE(Utf8ToWide(chinese, wide));
    // Two Chinese characters, four ASCII ones and a surrogate pair for the emoji: 2 + 4 + 2 = 8
    // UTF-16 units.
    EXPECT_EQ(wide.size(), 8u);
    std::string back = "unchanged";
    ASSERT_TRUE(WideToLocal(wide, back));
    EXPECT_EQ(back, chinese);
    std::u16string wide2;
    ASSERT_TRUE(LocalToWide(back, wide2));
    EXPECT_EQ(wide2, wide);
    // Malformed input writes nothing.
    std::u16string keep = u"keep";
    // The first two bytes of a three-byte sequence, cut off before the last.
    EXPECT_FALSE(Utf8ToWide("\xE6\xB5", keep));
    EXPECT_FALSE(Utf8ToWide("\xC0\xAF", keep));  // overlong
    EXPECT_EQ(keep, u"keep");
    std::string out = "keep";
    // A high surrogate with no low one after it has no valid UTF-8 form.
    EXPECT_FALSE(WideToUtf8(std::u16string(1, static_cast<char16_t>(0xD800)), out));
    EXPECT_EQ(out, "keep");
}

// The simulation outlives each test, so it is reset on both sides: devices added by one test must
// not show up in another's enumeration.
class IndustrialCameraTest : public ::testing::Test {
protected:
    void SetUp() override { Simulation::Instance().Reset(); }
    void TearDown() override { Simulation::Instance().Reset(); }
};

TEST_F(IndustrialCameraTest, NullHandleAnswersMinusOneWithoutTheCamera) {
    CIndustrialCamera camera;
    float f = 0;
    long long i = 0;
    unsigned int e = 0, length = 7;
    bool b = false;
    char text[8];
    unsigned char buffer[4];
    MvFrameInfo info;
    EXPECT_EQ(camera.StartGrabbing(), -1);
    EXPECT_EQ(camera.StopGrabbing(), -1);
    EXPECT_EQ(camera.Close(), -1);
    EXPECT_EQ(camera.GetFloatValue("Gain", &f), -1);
    EXPECT_EQ(camera.SetFloatValue("Gain", 1), -1);
    EXPECT_EQ(camera.GetIntValue("PayloadSize", &i), -1);
    EXPECT_EQ(camera.GetEnumValue("PixelFormat", &e), -1);
    EXPECT_EQ(camera.SetBoolValue("AcquisitionFrameRateEnable", true), -1);
    EXPECT_EQ(camera.GetBoolValue("AcquisitionFrameRateEnable", &b), -1);
    EXPECT_EQ(camera.GetStringValue("DeviceModelName", text, sizeof text), -1);
    EXPECT_EQ(camera.CommandExecute("TriggerSoftware"), -1);
    EXPECT_EQ(camera.GetOneFrameTimeout(buffer, &length, sizeof buffer, &info, 10), -1);
    EXPECT_EQ(camera.Open(nullptr), -1);
    EXPECT_EQ(CIndustrialCamera::SaveImage(nullptr), -1);
    // A non-null marker that is never dereferenced; only a callee that writes null on failure can
    // pass the check below.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ConvertFrameToBgr(nullptr, nullptr, &info, &out), kConvertNoData);
    EXPECT_EQ(out, nullptr);
}

TEST_F(IndustrialCameraTest, EnumerateOpenGrabAndConvert) {
    DeviceConfig config = DeviceConfig::Bayer("MV-CU013-80GC");
    config.head.width = 64;
    config.head.height = 48;
    Simulation::Instance().AddDevice(config);
    MvDeviceInfoList list{};
    ASSERT_EQ(CIndustrialCamera::EnumDevices(&list), 0);
    ASSERT_EQ(list.deviceCount, 1u);
    EXPECT_STREQ(list.devices[0]->modelName, "MV-CU013-80GC");
    auto* camera = new CIndustrialCamera;
    ASSERT_EQ(camera->Open(list.devices[0]), 0);
    // A second opener of the same device is refused and keeps no handle.
    CIndustrialCamera other;
    EXPECT_EQ(other.Open(list.devices[0]), -1);
    EXPECT_EQ(other.Handle(), nullptr);

    long long payload = 0;
    ASSERT_EQ(camera->GetIntValue("PayloadSize", &payload), 0);
    // One byte per pixel in the Bayer format: 64 * 48 = 3072.
    EXPECT_EQ(payload, 64 * 48);
    EXPECT_EQ(camera->SetFloatValue("Gain", 10.7f), 0);
    float gain = 0;
    ASSERT_EQ(camera->GetFloatValue("Gain", &gain), 0);
    // 10.7f is not exactly 10.7 as a double, hence the tolerance.
    EXPECT_NEAR(gain, 10.7, 1e-5);
    EXPECT_NE(camera->SetFloatValue("Gain", 1e6f), 0);  // the camera's own refusal is passed on

    ASSERT_EQ(camera->StartGrabbing(), 0);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(payload) + 2048);
    unsigned int length = 0;
    MvFrameInfo info;
    ASSERT_EQ(
        camera->GetOneFrameTimeout(buffer.data(), &length, static_cast<unsigned>(buffer.size()), &info, 1000),
        0);
    // The length is that of the frame, 3072, not the 5120 bytes of the buffer.
    EXPECT_EQ(length, 64u * 48u);
    unsigned char* bgr = nullptr;
    ASSERT_EQ(ConvertFrameToBgr(camera->Handle(), buffer.data(), &info, &bgr), 0u);
    ASSERT_NE(bgr, nullptr);
    // The converted picture is allocated with new[] and belongs to the caller.
    delete[] bgr;
    // A frame whose size in BGR bytes does not fit in 32 bits is refused, not wrapped.
    MvFrameInfo huge = info;
    // 65535 * 65535 = 4294836225 still fits in 32 bits; only the three bytes per pixel take it
    // past the limit, to 12884508675.
    huge.width = 65535;
    huge.height = 65535;
    bgr = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ConvertFrameToBgr(camera->Handle(), buffer.data(), &huge, &bgr), kConvertNoMemory);
    EXPECT_EQ(bgr, nullptr);
    // Too small a buffer: refused, frame length 0.
    EXPECT_EQ(camera->GetOneFrameTimeout(buffer.data(), &length, 16, &info, 1000), -1);
    // The variable still held 3072 from the good grab, so zero shows that the refused call wrote
    // it.
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(camera->StopGrabbing(), 0);
    EXPECT_EQ(camera->Close(), 0);
    EXPECT_EQ(camera->Handle(), nullptr);
    // After a close the wrapper answers like one that was never opened.
    EXPECT_EQ(camera->Close(), -1);
    delete camera;
    // The same object that was refused earlier can open the device now, so a failed open leaves it
    // usable.
    EXPECT_EQ(other.Open(list.devices[0]), 0);  // free again
}

}  // namespace
