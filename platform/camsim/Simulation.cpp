/*
 * Keeps the simulation's shared state (scene, pose source, camera lists, tool offsets, journal)
 * behind one mutex. Setters replace or extend it, and getters hand out copies or shared pointers,
 * so callers go on working without the lock. A scene is never changed once published, only
 * replaced by a new one. LoadConfiguration turns a text file into calls of the same setters and
 * takes no lock itself, so other threads can see a configuration half applied. The log sink lies
 * outside this state, has a mutex of its own and survives Reset.
 */
#include "platform/camsim/Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/camsim/PixelFormat.h"
#include "platform/camsim/SimCamera.h"
#include "platform/win/TimeSource.h"

namespace ruviri::camsim {
namespace {

std::mutex g_logMutex;
LogSink g_logSink;

// Journal lists keep at most this many records, dropping the oldest half beyond.
constexpr std::size_t kJournalLimit = 100'000;

// The caller holds the mutex that guards the list. T is deduced from both parameters, so only
// temporaries and moved records compile, and the record is always moved in.
template <class T>
void Append(std::vector<T>& list, T&& r) {
    // Dropping half at once keeps the costly shift rare: at 100,000 records the first 50,000 go,
    // the new one makes 50,001, and the next 49,999 appends shift nothing. Each journal list is
    // limited separately.
    if (list.size() >= kJournalLimit)
        list.erase(list.begin(), list.begin() + static_cast<long>(kJournalLimit / 2));
    list.push_back(std::forward<T>(r));
}

}  // namespace

// The switch has no default, so that compiler warnings can point out a fault added without a name.
const char* FaultName(Fault f) {
    switch (f) {
        case Fault::NoDevice:
            return "no device";
        case Fault::OpenedElsewhere:
            return "opened elsewhere";
        case Fault::OpenFails:
            return "open fails";
        case Fault::FramesStop:
            return "frames stop";
        case Fault::DeviceLost:
            return "device lost";
        case Fault::ZeroFrames:
            return "zero frames";
        case Fault::DropEveryNth:
            return "drop every nth frame";
        case Fault::FeatureWriteFails:
            return "feature write fails";
        case Fault::PayloadUnreadable:
            return "payload unreadable";
        case Fault::HueDisturbed:
            return "hue disturbed";
        case Fault::StillFails:
            return "still fails";
        case Fault::StillTruncated:
            return "still truncated";
        case Fault::StillNeverCompletes:
            return "still never completes";
    }
    return "?";
}

// As in the other presets, fields not set here keep the defaults of DeviceConfig.
DeviceConfig DeviceConfig::Mono(std::string serial) {
    DeviceConfig c;
    c.model = "MV-CA013-10GM";
    c.serial = std::move(serial);
    c.formats = {kPixelMono8};
    return c;
}

DeviceConfig DeviceConfig::Bayer(std::string model, std::string serial) {
    DeviceConfig c;
    c.model = std::move(model);
    c.serial = std::move(serial);
    c.transport = 4;
    c.formats = {kPixelBayerRG8, kPixelBayerBG8, kPixelBayerGB8, kPixelBayerGR8};
    return c;
}

DeviceConfig DeviceConfig::Colour(std::string serial) {
    DeviceConfig c;
    c.model = "MV-CA013-20GC";
    c.serial = std::move(serial);
    c.formats = {kPixelBayerRG8, kPixelRgb8, kPixelBgr8, kPixelBayerBG8, kPixelBayerGB8, kPixelBayerGR8};
    return c;
}

// The name becomes the model; the serial is the same for every camera made here until the caller
// changes it.
DeviceConfig DeviceConfig::TopCamera(std::string name) {
    DeviceConfig c;
    c.model = std::move(name);
    c.serial = "SIM-TOP1";
    c.kind = SourceKind::Top;
    c.formats = {kPixelBgr8};
    c.maxFrameRate = 30;
    return c;
}

DeviceConfig DeviceConfig::Player(std::vector<std::string> files, bool loop) {
    DeviceConfig c;
    c.model = "Picture player";
    c.serial = "SIM-PLAYER";
    c.kind = SourceKind::Player;
    c.formats = {kPixelBgr8, kPixelMono8};
    c.playerFiles = std::move(files);
    c.playerLoop = loop;
    // Caps the frame rate, so frames of a player are due at least 100,000 microseconds apart.
    c.maxFrameRate = 10;
    return c;
}

DeviceConfig DeviceConfig::PlayerFolder(const std::string& folder, bool loop) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes it repeatable. The order is by text, so
    // "10.png" comes before "2.png" unless numbers have leading zeros.
    std::sort(files.begin(), files.end());
    return Player(std::move(files), loop);
}

// Takes no lock, like the other two journal queries: call them on a JournalCopy, not on a journal
// still being appended to. Records come out in the order they were made.
std::vector<FrameRecord> Journal::FramesOf(const std::string& device) const {
    std::vector<FrameRecord> out;
    for (const FrameRecord& r : frames)
        if (r.device == device)
            out.push_back(r);
    return out;
}

// Selects by device, feature and the write flag alone; the outcome of a write plays no part.
std::vector<FeatureRecord> Journal::WritesOf(const std::string& device, const std::string& feature) const {
    std::vector<FeatureRecord> out;
    for (const FeatureRecord& r : features)
        if (r.device == device && r.feature == feature && r.write)
            out.push_back(r);
    return out;
}

// Both texts must match exactly, and events already dropped by the journal limit are not counted.
int Journal::CountEvents(const std::string& device, const std::string& what) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const EventRecord& e) {
        return e.device == device && e.what == what;
    }));
}

// The scene pointer is never null: this, Reset and SetScene all install a scene, and AddCut relies
// on it when copying.
Simulation::Simulation() : m_scene(std::make_shared<Scene>()) {}

Simulation& Simulation::Instance() {
    // Never destroyed: cameras may still be held by threads and thread-local state at exit.
    static Simulation* simulation = new Simulation;
    return *simulation;
}

// Cameras held elsewhere live on after this; they are merely no longer listed. Renderers holding
// the old scene keep it too.
void Simulation::Reset() {
    std::lock_guard lock(m_mutex);
    m_scene = std::make_shared<Scene>();
    m_pose = nullptr;
    m_devices.clear();
    m_topCameras.clear();
    m_video.clear();
    m_v4l2.clear();
    m_noTop = false;
    m_journal = {};
    m_toolOffsets.clear();
}

void Simulation::SetToolOffset(int head, cv::Point2d offset) {
    if (head < 0)
        return;
    std::lock_guard lock(m_mutex);
    // Heads skipped by the growth get a zero offset: setting head 3 in an empty list makes four
    // entries, with 0 to 2 at zero.
    if (m_toolOffsets.size() <= static_cast<std::size_t>(head))
        m_toolOffsets.resize(static_cast<std::size_t>(head) + 1);
    m_toolOffsets[static_cast<std::size_t>(head)] = offset;
}

cv::Point2d Simulation::ToolOffset(int head) const {
    std::lock_guard lock(m_mutex);
    // A head never set reads as zero offset. The sign is tested first because a negative number
    // would become a huge index in the cast.
    if (head < 0 || static_cast<std::size_t>(head) >= m_toolOffsets.size())
        return {};
    return m_toolOffsets[static_cast<std::size_t>(head)];
}

void Simulation::AddCut(std::vector<cv::Point2d> tablePoints, double widthMm, bool closed) {
    if (tablePoints.size() < 2)
        return;
    // The scene is shared with renderers that may be drawing it: the cut goes into a copy.
    std::lock_guard lock(m_mutex);
    // The lock stays held from copy to swap; otherwise two cuts added at once could start from the
    // same scene and one would be lost.
    auto scene = std::make_shared<Scene>(*m_scene);
    scene->AddLine(std::move(tablePoints), widthMm, closed, {25, 25, 25});
    m_scene = std::move(scene);
}

void Simulation::SetScene(Scene scene) {
    auto shared = std::make_shared<const Scene>(std::move(scene));
    std::lock_guard lock(m_mutex);
    m_scene = std::move(shared);
}

// The caller gets a snapshot: later cuts or a new scene do not alter what this pointer shows.
std::shared_ptr<const Scene> Simulation::CurrentScene() const {
    std::lock_guard lock(m_mutex);
    return m_scene;
}

void Simulation::SetPoseSource(PoseSource source) {
    std::lock_guard lock(m_mutex);
    m_pose = std::move(source);
}

void Simulation::SetFixedPose(HeadPose pose) {
    SetPoseSource([pose](std::int64_t) { return pose; });
}

// The source is copied under the lock but called outside it, so a slow source blocks nobody and
// may itself use the simulation. Several threads can call it at once, which it must bear. Without
// a source the default pose applies.
HeadPose Simulation::PoseAt(std::int64_t timeUs) const {
    PoseSource source;
    {
        std::lock_guard lock(m_mutex);
        source = m_pose;
    }
    return source ? source(timeUs) : HeadPose{};
}

// The camera is built before the lock is taken, so its constructor does not hold up other threads.
// Serials are not checked for duplicates.
std::shared_ptr<SimCamera> Simulation::AddDevice(DeviceConfig config) {
    auto device = std::make_shared<SimCamera>(std::move(config));
    std::lock_guard lock(m_mutex);
    m_devices.push_back(device);
    return device;
}

std::vector<std::shared_ptr<SimCamera>> Simulation::Devices() const {
    std::lock_guard lock(m_mutex);
    return m_devices;
}

// An index is either a simulated camera or marked V4L2, never both. Both lists are cleared of the
// index before the new camera goes in, so a second call replaces the first; holders of the old
// camera keep it.
std::shared_ptr<SimCamera> Simulation::SetVideoDevice(int index, DeviceConfig config) {
    auto device = std::make_shared<SimCamera>(std::move(config));
    std::lock_guard lock(m_mutex);
    m_video.erase(
        std::remove_if(m_video.begin(), m_video.end(), [&](const auto& v) { return v.first == index; }),
        m_video.end());
    m_v4l2.erase(std::remove(m_v4l2.begin(), m_v4l2.end(), index), m_v4l2.end());
    m_video.emplace_back(index, device);
    return device;
}

// Null for an index never set and also for one marked V4L2.
std::shared_ptr<SimCamera> Simulation::VideoDevice(int index) const {
    std::lock_guard lock(m_mutex);
    for (const auto& v : m_video)
        if (v.first == index)
            return v.second;
    return nullptr;
}

void Simulation::SetVideoV4l2(int index, bool on) {
    std::lock_guard lock(m_mutex);
    // Removing first keeps the index from being listed twice when switched on again.
    m_v4l2.erase(std::remove(m_v4l2.begin(), m_v4l2.end(), index), m_v4l2.end());
    if (on) {
        m_v4l2.push_back(index);
        // The camera under this index is dropped for good: switching V4L2 off later clears the
        // mark but does not bring it back.
        m_video.erase(
            std::remove_if(m_video.begin(), m_video.end(), [&](const auto& v) { return v.first == index; }),
            m_video.end());
    }
}

bool Simulation::VideoIsV4l2(int index) const {
    std::lock_guard lock(m_mutex);
    return std::find(m_v4l2.begin(), m_v4l2.end(), index) != m_v4l2.end();
}

std::shared_ptr<SimCamera> Simulation::AddTopCamera(DeviceConfig config) {
    // The kind is forced, so any configuration passed in becomes a top camera.
    config.kind = SourceKind::Top;
    auto device = std::make_shared<SimCamera>(std::move(config));
    std::lock_guard lock(m_mutex);
    m_topCameras.push_back(device);
    return device;
}

std::vector<std::shared_ptr<SimCamera>> Simulation::TopCameras() const {
    std::lock_guard lock(m_mutex);
    // The switch only hides the cameras; they stay listed and reappear when it is turned off.
    if (m_noTop)
        return {};
    return m_topCameras;
}

void Simulation::SetNoTopCamera(bool on) {
    std::lock_guard lock(m_mutex);
    m_noTop = on;
}

bool Simulation::NoTopCamera() const {
    std::lock_guard lock(m_mutex);
    return m_noTop;
}

// Copies all three lists under the lock, so the copy is consistent, but recording threads wait
// while up to 100,000 records per list are copied.
Journal Simulation::JournalCopy() const {
    std::lock_guard lock(m_mutex);
    return m_journal;
}

void Simulation::ClearJournal() {
    std::lock_guard lock(m_mutex);
    m_journal = {};
}

void Simulation::Record(FrameRecord r) {
    std::lock_guard lock(m_mutex);
    Append(m_journal.frames, std::move(r));
}

void Simulation::Record(FeatureRecord r) {
    std::lock_guard lock(m_mutex);
    Append(m_journal.features, std::move(r));
}

void Simulation::Record(EventRecord r) {
    std::lock_guard lock(m_mutex);
    Append(m_journal.events, std::move(r));
}

// Expects "RUVIRI-CAMERAS 1" first, then entries such as "device kind=mono serial=A1". Entries
// take effect as they are read and add to what is already there; call Reset first for a clean
// start. False means an unreadable file or a wrong header. A bad entry only adds a message and is
// skipped, so true can still come with messages.
bool Simulation::LoadConfiguration(const std::string& folder, std::vector<std::string>& messages) {
    const std::filesystem::path path = std::filesystem::path(folder) / "CameraSimulation.txt";
    std::ifstream in(path);
    if (!in) {
        messages.push_back("cannot read the camera simulation file " + path.string());
        return false;
    }
    std::string line;
    int number = 0;
    bool marker = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A comment may start anywhere, even inside a word, so no value can contain '#'.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string kind;
        // Blank and comment lines are skipped but were counted, so reported line numbers match the
        // file.
        if (!(words >> kind))
            continue;
        if (!marker) {
            std::string version;
            words >> version;
            if (kind != "RUVIRI-CAMERAS" || version != "1") {
                messages.push_back(path.string() + ": not a camera simulation file");
                return false;
            }
            marker = true;
            continue;
        }
        std::map<std::string, std::string> map;
        std::string word;
        // Splits at the first '=', so "a=b=c" gives key a with value "b=c". Words without '=' are
        // ignored, a repeated key keeps its last value, and values cannot contain spaces.
        while (words >> word)
            if (const auto eq = word.find('='); eq != std::string::npos)
                map[word.substr(0, eq)] = word.substr(eq + 1);
        const std::string where = "line " + std::to_string(number) + ": ";
        auto sourceConfig = [&](const std::string& source) -> std::optional<DeviceConfig> {
            if (source == "mono")
                return DeviceConfig::Mono();
            if (source == "bayer")
                return DeviceConfig::Bayer();
            if (source == "colour" || source == "head")
                return DeviceConfig::Colour();
            if (source == "top")
                return DeviceConfig::TopCamera();
            // A relative folder is taken from the configuration folder; an absolute one replaces
            // it.
            if (source == "player")
                return DeviceConfig::PlayerFolder((std::filesystem::path(folder) / map["folder"]).string());
            return std::nullopt;
        };
        if (kind == "scene") {
            Scene scene;
            std::vector<std::string> sceneMessages;
            const std::filesystem::path file = std::filesystem::path(folder) / map["file"];
            Scene::Load(file.string(), scene, sceneMessages);
            for (const std::string& m : sceneMessages)
                messages.push_back(file.filename().string() + " " + m);
            // Replaces the whole scene, including cuts added before.
            SetScene(std::move(scene));
        } else if (kind == "device") {
            auto config = sourceConfig(map["kind"]);
            if (!config) {
                messages.push_back(where + "unknown device kind " + map["kind"]);
                continue;
            }
            // Testing for the key keeps the preset's serial when none is given; plain indexing
            // would overwrite it with an empty text.
            if (map.count("serial"))
                config->serial = map["serial"];
            if (map.count("model"))
                config->model = map["model"];
            AddDevice(std::move(*config));
        } else if (kind == "video") {
            const int index = std::atoi(map["index"].c_str());
            const std::string source = map["source"];
            // Handled before the presets because this source has no simulated camera to configure.
            if (source == "v4l2") {
                SetVideoV4l2(index, true);
                continue;
            }
            auto config = sourceConfig(source);
            if (!config) {
                messages.push_back(where + "unknown video source " + source);
                continue;
            }
            // The serial follows from the index, so index=2 gives "SIM-VIDEO2" and a serial= in
            // the entry has no effect. The preset's formats are replaced as well, and the default
            // format has to be the one left.
            config->serial = "SIM-VIDEO" + std::to_string(index);
            config->formats = {kPixelBgr8};
            config->defaultFormat = kPixelBgr8;
            if (config->kind == SourceKind::Head) {
                // The video device of machine type 4 is the camera whose picture axes both
                // point the other way, and its frames are shown without a turn.
                config->head.mountRotation = 0;
                // Mirrored unless the entry says mirrored=0; a missing key counts as mirrored.
                config->head.mirroredCamera = map["mirrored"] != "0";
            }
            SetVideoDevice(index, std::move(*config));
        } else if (kind == "tool") {
            // The whole value is the number; a missing or mistyped one is reported, not taken as 0.
            auto number = [&map](const char* key, double& value) {
                // Inside this branch the name hides the line counter, which is already part of the
                // message prefix.
                const auto found = map.find(key);
                if (found == map.end() || found->second.empty())
                    return false;
                char* end = nullptr;
                value = std::strtod(found->second.c_str(), &end);
                // The end test refuses "12mm", and the finite test refuses "nan" and overflowing
                // values such as "1e999".
                return end != nullptr && *end == '\0' && std::isfinite(value);
            };
            double head = -1.0;
            // "2.0" passes and "2.5" does not; the range test makes the later cast to int exact. A
            // refused entry leaves the offsets as they were.
            if (!number("head", head) || head != std::floor(head) || head < 0 || head > 4) {
                messages.push_back(where + "tool needs head=0 to 4");
                continue;
            }
            double x = 0.0;
            double y = 0.0;
            if (!number("x", x) || !number("y", y)) {
                messages.push_back(where + "tool needs the numbers x= and y= (mm)");
                continue;
            }
            SetToolOffset(static_cast<int>(head), {x, y});
        } else if (kind == "topcamera") {
            DeviceConfig config =
                DeviceConfig::TopCamera(map.count("name") ? map["name"] : "Simulated top camera");
            AddTopCamera(std::move(config));
        } else {
            messages.push_back(where + "unknown entry " + kind);
        }
    }
    // Reached without the header when the file holds nothing but blank lines and comments.
    if (!marker) {
        messages.push_back(path.string() + ": not a camera simulation file");
        return false;
    }
    return true;
}

// An empty sink brings back output to the error stream. Log calls the sink under the same mutex,
// so once this returns the old sink is no longer running and what it uses may be destroyed.
void SetLogSink(LogSink sink) {
    std::lock_guard lock(g_logMutex);
    g_logSink = std::move(sink);
}

// The lock is held during the sink call, which keeps lines from different threads apart. A sink
// must therefore not call Log or SetLogSink, or it would deadlock.
void Log(const std::string& line) {
    std::lock_guard lock(g_logMutex);
    if (g_logSink)
        g_logSink(line);
    else
        std::cerr << "camsim: " << line << '\n';
}

// Reads the installed time source rather than the system clock, so simulated time follows whatever
// source is installed.
std::int64_t NowUs() {
    return ruviri::win::CurrentTimeSource().NowMicroseconds();
}

}  // namespace ruviri::camsim
