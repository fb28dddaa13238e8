// A grabbed camera frame through the conversion to BGR and the frame pipeline's turns. The first
// byte picks the pixel type, the next two the width and height (each up to 256, a sensor's frame
// is no bigger in what matters here), the rest is the frame as the camera delivered it, of any
// length.
#include <cstdint>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/camsim/PixelFormat.h"
#include "platform/camsim/Simulation.h"
#include "tests/fuzz/FuzzTarget.h"
#include "vision/camera/FramePipeline.h"
#include "vision/camera/IndustrialCamera.h"

namespace {

// One simulated camera, opened once for the process.
void* CameraHandle() {
    static CIndustrialCamera* camera = [] {
        ruviri::camsim::Simulation::Instance().AddDevice(
            ruviri::camsim::DeviceConfig::Bayer("MV-FUZZ-FRAME", "FUZZ-FRAME-1"));
        MvDeviceInfoList list{};
        auto* opened = new CIndustrialCamera;
        if (CIndustrialCamera::EnumDevices(&list) != 0 || list.deviceCount == 0)
            return opened;
        for (unsigned int i = 0; i < list.deviceCount; ++i) {
            if (std::string(list.devices[i]->modelName) == "MV-FUZZ-FRAME") {
                opened->Open(list.devices[i]);
                break;
            }
        }
        return opened;
    }();
    return camera->Handle();
}

}  // namespace

RUVIRI_FUZZ_TARGET(camera_frame) {
    if (size < 3)
        return;
    static const std::uint32_t kTypes[] = {ruviri::camsim::kPixelMono8,    ruviri::camsim::kPixelBayerGR8,
                                           ruviri::camsim::kPixelBayerRG8, ruviri::camsim::kPixelBayerGB8,
                                           ruviri::camsim::kPixelBayerBG8, ruviri::camsim::kPixelRgb8,
                                           ruviri::camsim::kPixelBgr8,     0x12345678u};
    MvFrameInfo info;
    info.pixelType = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    info.width = static_cast<unsigned short>(data[1] + 1);
    info.height = static_cast<unsigned short>(data[2] + 1);
    info.frameLength = static_cast<unsigned int>(size - 3);
    // A copy: the frame buffer is the converter's to read, not the fuzzer's.
    std::vector<unsigned char> frame(data + 3, data + size);
    unsigned char* bgr = nullptr;
    const unsigned int status =
        ConvertFrameToBgr(CameraHandle(), frame.empty() ? nullptr : frame.data(), &info, &bgr);
    if (status != 0) {
        if (bgr != nullptr)
            std::abort();
        return;
    }
    const cv::Mat picture(info.height, info.width, CV_8UC3, bgr);
    if (ImageHasContent(picture)) {
        (void)RotateImage(picture, 90.0 * (data[0] & 3), (data[0] & 4) != 0);
        (void)TurnForDisplay(picture, data[0] & 3);
        (void)FitIntoControl(picture.cols, picture.rows, 640, 480);
    }
    delete[] bgr;
}
