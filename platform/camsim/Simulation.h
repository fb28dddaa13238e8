#pragma once
// The camera simulation of the process: the scene, the head's pose source, the configured
// devices (industrial cameras for the camera calls of platform/mvcam, video devices for
// platform/videocap, top cameras for platform/axcamera), their faults and the journal.
//
// Tests configure it in code and start with no device; the application configures it from the
// simulation file of its parameter folder (LoadConfiguration). Everything here is our design:
// the camera's callers only see the camera calls.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/camsim/CameraModel.h"
#include "platform/camsim/Renderer.h"
#include "platform/camsim/Scene.h"

namespace ruviri::camsim {

class SimCamera;

enum class SourceKind { Head, Top, Player };

struct DeviceConfig {
    std::string model = "MV-CA013-20GC";
    std::string serial = "SIM00001";
    std::string userName;
    std::uint32_t transport = 1;  // 1 GigE, 4 USB
    SourceKind kind = SourceKind::Head;
    std::vector<std::uint32_t> formats;  // the pixel types the model takes
    std::uint32_t defaultFormat = 0;
    double maxFrameRate = 60;
    HeadCameraModel head;
    TopCameraModel top;
    cv::Size topSize{1920, 1080};
    std::vector<std::string> playerFiles;  // one file a frame, in order
    bool playerLoop = true;
    double blurSigmaPx = 0;
    double noiseSigma = 0.5;
    std::uint64_t seed = 1;

    // Models: monochrome (name ending "10GM", Mono8 only), Bayer ("MV-CU013-A0GC" and
    // "MV-CU013-80GC", their raw mosaic formats only) and colour (RGB8, BGR8 and Bayer).
    static DeviceConfig Mono(std::string serial = "SIM-M1");
    static DeviceConfig Bayer(std::string model = "MV-CU013-80GC", std::string serial = "SIM-B1");
    static DeviceConfig Colour(std::string serial = "SIM-C1");
    static DeviceConfig TopCamera(std::string name = "Simulated top camera");
    // Pictures from files or a folder's files sorted by name.
    static DeviceConfig Player(std::vector<std::string> files, bool loop = true);
    static DeviceConfig PlayerFolder(const std::string& folder, bool loop = true);
};

// Faults a device can show, each active from a virtual time until cleared or until a time.
enum class Fault {
    NoDevice,         // not enumerated
    OpenedElsewhere,  // exclusive access held by another handle
    OpenFails,
    FramesStop,         // grabs time out
    DeviceLost,         // latched when reached: every call fails until closed and opened again
    ZeroFrames,         // all-zero frames
    DropEveryNth,       // count: n
    FeatureWriteFails,  // feature: name, count: how many writes fail
    PayloadUnreadable,
    HueDisturbed,    // count: how many reads of the hue property read non-zero
    StillFails,      // the still download fails
    StillTruncated,  // the file is written short, the completion still comes
    StillNeverCompletes,
};
const char* FaultName(Fault fault);

struct FaultRule {
    FaultRule(Fault k, std::int64_t from = 0, std::int64_t until = std::numeric_limits<std::int64_t>::max(),
              int n = 0, std::string name = {})
        : kind(k), fromUs(from), untilUs(until), count(n), feature(std::move(name)) {}
    Fault kind;
    std::int64_t fromUs = 0;
    std::int64_t untilUs = std::numeric_limits<std::int64_t>::max();
    int count = 0;
    std::string feature;
};

// Journal records; times are microseconds of the installed time source.
struct FrameRecord {
    std::string device;
    std::int64_t number = 0;
    std::int64_t dueUs = 0;
    HeadPose pose;
    double exposureUs = 0, gainDb = 0;
    std::uint32_t pixelType = 0;
    bool dropped = false;
};
struct FeatureRecord {
    std::string device, feature, value;
    bool write = false;
    int status = 0;  // 0 success, else the reason (FeatureStatus)
    std::int64_t timeUs = 0;
};
struct EventRecord {
    std::string device, what;  // "open", "close", "fault NAME", "start", "stop", ...
    int status = 0;
    std::int64_t timeUs = 0;
};

class Journal {
public:
    std::vector<FrameRecord> frames;
    std::vector<FeatureRecord> features;
    std::vector<EventRecord> events;

    std::vector<FrameRecord> FramesOf(const std::string& device) const;
    std::vector<FeatureRecord> WritesOf(const std::string& device, const std::string& feature) const;
    int CountEvents(const std::string& device, const std::string& what) const;
};

using PoseSource = std::function<HeadPose(std::int64_t timeUs)>;
using LogSink = std::function<void(const std::string&)>;

class Simulation {
public:
    static Simulation& Instance();

    // Back to nothing: no devices, empty scene, fixed pose at the origin, empty journal.
    void Reset();

    void SetScene(Scene scene);
    std::shared_ptr<const Scene> CurrentScene() const;

    // The head camera's pose at a time; the default is a fixed pose.
    void SetPoseSource(PoseSource source);
    void SetFixedPose(HeadPose pose);
    HeadPose PoseAt(std::int64_t timeUs) const;

    // Industrial cameras, in enumeration order.
    std::shared_ptr<SimCamera> AddDevice(DeviceConfig config);
    std::vector<std::shared_ptr<SimCamera>> Devices() const;
    // Video devices by index; top cameras of the control in order.
    std::shared_ptr<SimCamera> SetVideoDevice(int index, DeviceConfig config);
    std::shared_ptr<SimCamera> VideoDevice(int index) const;
    void SetVideoV4l2(int index, bool on);  // device index answered by a real camera
    bool VideoIsV4l2(int index) const;
    std::shared_ptr<SimCamera> AddTopCamera(DeviceConfig config);
    std::vector<std::shared_ptr<SimCamera>> TopCameras() const;

    // The simulated machine's tools: where the tool of a head cuts, relative to where the
    // reference point of the axes stands (table mm: tool = axes + offset); (0, 0) unless set.
    void SetToolOffset(int head, cv::Point2d offset);
    cv::Point2d ToolOffset(int head) const;
    // What a tool cut, drawn into the scene over the items already there: a dark kerf of the
    // width along the table points (mm).
    void AddCut(std::vector<cv::Point2d> tablePoints, double widthMm, bool closed);

    // Faults of the whole simulation (no device of a kind at all).
    void SetNoTopCamera(bool on);
    bool NoTopCamera() const;

    Journal JournalCopy() const;
    void ClearJournal();
    void Record(FrameRecord r);
    void Record(FeatureRecord r);
    void Record(EventRecord r);

    // Reads the simulation file (see data/KRVParameters/CameraSimulation.txt) and the scene
    // it names from a parameter folder. Bad lines are reported and skipped.
    bool LoadConfiguration(const std::string& parameterFolder, std::vector<std::string>& messages);

private:
    Simulation();
    mutable std::mutex m_mutex;
    std::shared_ptr<const Scene> m_scene;
    PoseSource m_pose;
    std::vector<std::shared_ptr<SimCamera>> m_devices, m_topCameras;
    std::vector<std::pair<int, std::shared_ptr<SimCamera>>> m_video;
    std::vector<int> m_v4l2;
    bool m_noTop = false;
    Journal m_journal;
    std::vector<cv::Point2d> m_toolOffsets;
};

// Log lines of the simulation go to the sink (stderr when none is set).
void SetLogSink(LogSink sink);
void Log(const std::string& line);

// The installed time source's time in microseconds.
std::int64_t NowUs();

}  // namespace ruviri::camsim
