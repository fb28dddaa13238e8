/*
 * Serves one camera interface from either of two sources, chosen by index in open: a real V4L2
 * camera in m_real or a simulated device in m_device. Because open releases first, at most one
 * source is held at a time, and read, set and get ask the real one first. A simulated device is
 * stored only once it is opened and grabbing, so a non-null m_device can be asked for frames
 * straight away.
 */
#include "platform/videocap/VideoCapture.h"

#include <atomic>
#include <cmath>
#include <sstream>

#include <opencv2/imgproc.hpp>
#include "platform/camsim/PixelFormat.h"
#include "platform/camsim/SimCamera.h"

namespace ruviri::videocap {
namespace {
std::atomic<int> g_opener{1};
constexpr std::uint32_t kReadTimeoutMs = 1000;
}  // namespace

double V4l2ExposureUnits(double log2Seconds) {
    // The floor matters for short exposures: -15 gives about 0.3 units, which rounds to 0 and is
    // raised to 1.
    return std::max(1.0, std::round(std::pow(2.0, log2Seconds) / 100e-6));
}

VideoCapture::~VideoCapture() {
    release();
}

bool VideoCapture::open(int index) {
    release();
    auto& sim = ruviri::camsim::Simulation::Instance();
    if (sim.VideoIsV4l2(index))
        return m_real.open(index, cv::CAP_V4L2);
    auto device = sim.VideoDevice(index);
    if (!device)
        return false;
    const int opener = g_opener++;
    if (device->Open(opener) != ruviri::camsim::Status::Ok)
        return false;
    if (device->StartGrabbing() != ruviri::camsim::Status::Ok) {
        // The device is not yet in m_device, so release would never close it; it has to be closed
        // here.
        device->Close(opener);
        return false;
    }
    m_device = std::move(device);
    m_opener = opener;
    return true;
}

bool VideoCapture::isOpened() const {
    return m_device != nullptr || m_real.isOpened();
}

bool VideoCapture::read(cv::OutputArray image) {
    if (m_real.isOpened())
        return m_real.read(image);
    if (!m_device) {
        image.release();
        return false;
    }
    ruviri::camsim::Frame frame;
    if (m_device->Grab(kReadTimeoutMs, frame) != ruviri::camsim::Status::Ok) {
        image.release();
        return false;
    }
    const int bpp = ruviri::camsim::BytesPerPixel(frame.pixelType);
    // This header borrows the frame's bytes, read as rows without padding, so each branch below
    // makes a picture with its own memory before the frame goes out of scope.
    cv::Mat wrapped(frame.height, frame.width, bpp == 1 ? CV_8UC1 : CV_8UC3, frame.data.data());
    cv::Mat bgr;
    if (bpp == 1)
        cv::merge(std::vector<cv::Mat>{wrapped, wrapped, wrapped}, bgr);
    else if (frame.pixelType == ruviri::camsim::kPixelRgb8)
        cv::cvtColor(wrapped, bgr, cv::COLOR_RGB2BGR);
    else
        bgr = wrapped.clone();
    bgr.copyTo(image);
    return true;
}

VideoCapture& VideoCapture::operator>>(cv::Mat& image) {
    read(image);
    return *this;
}

void VideoCapture::release() {
    if (m_real.isOpened())
        m_real.release();
    if (m_device) {
        m_device->StopGrabbing();
        m_device->Close(m_opener);
        m_device.reset();
    }
}

bool VideoCapture::set(int property, double value) {
    if (m_real.isOpened()) {
        if (property == kPropExposure) {
            // Manual mode comes first because a driver may refuse an exposure value while
            // automatic exposure is on.
            m_real.set(cv::CAP_PROP_AUTO_EXPOSURE, 1);  // V4L2's manual exposure mode
            return m_real.set(cv::CAP_PROP_EXPOSURE, V4l2ExposureUnits(value));
        }
        return m_real.set(property, value);
    }
    if (!m_device)
        return false;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    bool ok = false;
    const char* name = "?";
    // Width and height arrive in separate calls, so each keeps the other's current value: at 640 x
    // 480, setting width 1280 asks for 1280 x 480.
    cv::Size size = m_device->FrameSize();
    switch (property) {
        case kPropFrameWidth:
            name = "width";
            ok = m_device->SetFrameSize({static_cast<int>(value), size.height});
            break;
        case kPropFrameHeight:
            name = "height";
            ok = m_device->SetFrameSize({size.width, static_cast<int>(value)});
            break;
        case kPropExposure:
            name = "exposure";
            m_exposure = value;
            ok = true;
            break;
        default:
            break;
    }
    // Refused requests are recorded too, with result 1; an unsupported property appears under the
    // name "?".
    ruviri::camsim::Simulation::Instance().Record(ruviri::camsim::FeatureRecord{
        m_device->Name(), name, text.str(), true, ok ? 0 : 1, ruviri::camsim::NowUs()});
    return ok;
}

double VideoCapture::get(int property) const {
    if (m_real.isOpened())
        return m_real.get(property);
    if (!m_device)
        return 0;
    switch (property) {
        case kPropFrameWidth:
            return m_device->FrameSize().width;
        case kPropFrameHeight:
            return m_device->FrameSize().height;
        case kPropHue:
            return m_device->ReadHue();
        case kPropExposure:
            return m_exposure;
        default:
            return 0;
    }
}

}  // namespace ruviri::videocap
