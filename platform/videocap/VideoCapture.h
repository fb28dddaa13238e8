#pragma once
// The video device as the camera dialogs use it: the subset of OpenCV's cv::VideoCapture that
// they call, with the same member names, over the camera simulation or a real V4L2 camera.
//
// Which source answers a device index comes from the camera simulation (platform/camsim,
// Simulation::SetVideoDevice or SetVideoV4l2; the application reads its simulation file):
// a simulated head camera, top camera or picture player, or "v4l2", a real USB camera through
// cv::VideoCapture(index, cv::CAP_V4L2).
//
// Properties: frame width (3) and height (4), hue (13) and exposure (15). The callers set the
// exposure as a log2-seconds value of another platform (-4.0): the simulation journals it and
// leaves the picture alone; on "v4l2" it becomes V4L2's manual exposure in 100 us units (see
// V4l2ExposureUnits) with automatic exposure switched to V4L2's manual mode 1 (OpenCV passes
// V4L2 control values through unscaled unless OPENCV_VIDEOIO_V4L_RANGE_NORMALIZED is set).
// A simulated device's hue reads 0 unless its hue fault is set.
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace ruviri::camsim {
class SimCamera;
}

namespace ruviri::videocap {

constexpr int kPropFrameWidth = 3;
constexpr int kPropFrameHeight = 4;
constexpr int kPropHue = 13;
constexpr int kPropExposure = 15;

// 2^value seconds in V4L2's exposure units of 100 us (-4.0 gives 625), at least 1.
double V4l2ExposureUnits(double log2Seconds);

class VideoCapture {
public:
    VideoCapture() = default;
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    bool open(int index);
    bool isOpened() const;
    // The next frame (8-bit blue-green-red); false and an empty picture when none came within 1 s.
    bool read(cv::OutputArray image);
    VideoCapture& operator>>(cv::Mat& image);
    void release();
    bool set(int property, double value);
    double get(int property) const;

    // True when the open device is the real camera.
    bool IsReal() const { return m_real.isOpened(); }

private:
    std::shared_ptr<ruviri::camsim::SimCamera> m_device;
    cv::VideoCapture m_real;
    double m_exposure = 0;
    int m_opener = 0;
};

}  // namespace ruviri::videocap
