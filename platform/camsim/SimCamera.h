#pragma once
// One simulated camera device: its features, its frame schedule, its faults.
//
// Behaviour the camera's callers rely on: features by name with the types and ranges listed
// below, a refused write keeps the old value, "PixelFormat" cannot change while grabbing, one
// exclusive opener at a time, a lost device fails every call until it is closed and opened
// again. Our choices: frames are due every 1 / ResultingFrameRate from the start of grabbing
// (numbers from 1); a grab delivers the oldest frame not yet delivered, keeping at most two
// frames waiting (older ones are overrun, their numbers skipped); each frame is rendered from the
// pose at its due time, outside the device's lock, so that another thread's feature calls do
// not wait for it; grabs wait on the installed time source (see ClockHold.h). No trigger: the
// cameras run free.
//
// Features (their names and types in CameraFeatures.h; "float" in microseconds, dB, frames per
// second):
//   PayloadSize int read-only (width x height x bytes per pixel of the pixel format)
//   PixelFormat enum (the model's pixel types)      ExposureMode enum (0 timed)
//   ExposureAuto enum (0 off, 1 once, 2 continuous) ExposureTime float 15 .. 1,000,000
//   GainAuto enum (0 off, 1 once, 2 continuous)     Gain float 0 .. 20
//   AcquisitionFrameRateEnable bool                 AcquisitionFrameRate float 0.1 .. model maximum
//   ResultingFrameRate float read-only: the least of the set rate (when enabled), the model's
//   maximum and 1,000,000 / ExposureTime.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/camsim/ClockHold.h"
#include "platform/camsim/Simulation.h"

namespace ruviri::camsim {

enum class Status {
    Ok,
    AccessDenied,
    OpenFailed,
    NotOpen,
    NotGrabbing,
    NoData,
    NotFound,
    WrongType,
    OutOfRange,
    ReadOnly,
    Busy,  // refused while grabbing
    WriteFailed,
    Lost,
};
const char* StatusName(Status status);

struct Frame {
    std::vector<std::uint8_t> data;
    int width = 0, height = 0;
    std::uint32_t pixelType = 0;
    std::int64_t number = 0;
    std::int64_t dueUs = 0;
};

class SimCamera {
public:
    explicit SimCamera(DeviceConfig config);
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    const DeviceConfig& Config() const { return m_config; }
    const std::string& Name() const { return m_config.serial; }

    void AddFault(FaultRule fault);
    void ClearFault(Fault kind);
    void ClearFaults();
    bool FaultActive(Fault kind) const;
    // Uses up one of a counted fault's occurrences; true when one was left.
    bool TakeFault(Fault kind, const std::string& feature = {});

    Status Open(int opener);
    Status Close(int opener);
    bool IsOpen() const;
    Status StartGrabbing();
    Status StopGrabbing();
    bool IsGrabbing() const;
    // Waits up to the time-out (installed time source) for the next frame.
    Status Grab(std::uint32_t timeoutMs, Frame& frame);

    Status GetInt(const std::string& name, std::int64_t& value);
    Status SetInt(const std::string& name, std::int64_t value);
    Status GetFloat(const std::string& name, double& value, double* min = nullptr, double* max = nullptr);
    Status SetFloat(const std::string& name, double value);
    Status GetEnum(const std::string& name, std::uint32_t& value);
    Status SetEnum(const std::string& name, std::uint32_t value);
    Status GetBool(const std::string& name, bool& value);
    Status SetBool(const std::string& name, bool value);
    Status GetString(const std::string& name, std::string& value);
    Status SetString(const std::string& name, const std::string& value);
    Status Command(const std::string& name);

    // The frame size (the video device's width and height properties); false when refused.
    bool SetFrameSize(cv::Size size);
    cv::Size FrameSize() const;
    std::uint32_t PixelFormat() const;
    // The hue property of the video device (0 unless disturbed).
    double ReadHue();

    // Where a table point lands in this camera's frames at a time (sub-pixel, frame pixel
    // indices): the truth tests compare recognition results with.
    cv::Point2d TableToPixel(cv::Point2d tableMm, std::int64_t timeUs) const;

    // One picture of the scene as this camera sees it now, blue-green-red 8 bit (top camera
    // stills and live view of the control; any size).
    cv::Mat RenderPicture(cv::Size size);

private:
    double ResultingRateLocked() const;
    bool FaultActiveLocked(Fault kind, std::int64_t now) const;
    Status CheckLocked(std::int64_t now);
    void RecordFeature(const std::string& name, bool write, const std::string& value, Status status);
    // The range of a float feature; false for a name that is none.
    bool FloatRangeLocked(const std::string& name, double& lo, double& hi) const;
    // Where a writable float or any enumeration feature is kept; null for other names.
    double* FloatSlotLocked(const std::string& name);
    std::uint32_t* EnumSlotLocked(const std::string& name);
    // Uses up one occurrence of a write fault of the feature; true when one was left.
    bool TakeWriteFaultLocked(const std::string& name);
    // What a frame is rendered with, taken under the lock; rendering runs without it.
    struct RenderParams {
        cv::Size size;
        std::uint32_t format = 0;
        double exposureUs = 0, gainDb = 0;
        std::size_t playerIndex = 0;
    };
    RenderParams ParamsLocked(cv::Size size);
    Frame RenderFrame(const RenderParams& p, std::int64_t number, std::int64_t dueUs, bool zero) const;
    cv::Mat RenderFloat(const RenderParams& p, std::int64_t timeUs, std::uint64_t seed,
                        HeadPose* poseUsed) const;

    DeviceConfig m_config;
    mutable std::mutex m_mutex;
    std::vector<FaultRule> m_faults;
    int m_opener = 0;
    bool m_lost = false;
    bool m_grabbing = false;
    std::int64_t m_nextNumber = 1;
    std::int64_t m_nextDueUs = 0;
    cv::Size m_size;
    std::uint32_t m_format = 0;
    std::uint32_t m_exposureMode = 0, m_exposureAuto = 0, m_gainAuto = 0;
    double m_exposureUs = 3000, m_gainDb = 10, m_frameRate = 30;
    bool m_frameRateEnable = false;
    std::size_t m_playerIndex = 0;
    ClockHold m_hold;
};

}  // namespace ruviri::camsim
