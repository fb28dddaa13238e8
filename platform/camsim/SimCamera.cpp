/*
 * Simulates a camera that is opened, set up through named features and read frame by frame, with
 * faults that can be injected. The usual order is Open, StartGrabbing, Grab, StopGrabbing, Close,
 * and most device calls go through CheckLocked first. Grab waits on the time source until a frame
 * falls due, copies the settings under m_mutex and renders without the lock from the shared
 * Simulation's scene and head pose. Methods ending in Locked expect the caller to hold m_mutex.
 * Events, feature accesses and frames are recorded in the Simulation.
 */
#include "platform/camsim/SimCamera.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "platform/camsim/CameraFeatures.h"
#include "platform/camsim/PixelFormat.h"
#include "platform/win/TimeSource.h"

namespace ruviri::camsim {
namespace {

namespace feature = ruviri::camera_feature;

// None stands for a name that is not in the feature table, which lets the callers tell NotFound
// from WrongType.
enum class Kind { Int, Float, Enum, Bool, None };

Kind FeatureKind(const std::string& name) {
    const feature::Feature* f = feature::Find(name);
    if (f == nullptr)
        return Kind::None;
    switch (f->type) {
        case feature::Type::Int:
            return Kind::Int;
        case feature::Type::Float:
            return Kind::Float;
        case feature::Type::Enum:
            return Kind::Enum;
        case feature::Type::Bool:
            return Kind::Bool;
    }
    return Kind::None;
}

// False for an unknown name as well, so a caller has to check that the feature exists first.
bool IsReadOnly(const std::string& name) {
    const feature::Feature* f = feature::Find(name);
    return f != nullptr && f->readOnly;
}

// Uses the classic locale so that recorded values have a '.' whatever the global locale. The
// stream's default of six significant digits applies: 1234567 is written as 1.23457e+06.
std::string Text(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

// Waits on the installed time source, without the device lock.
void WaitUs(std::int64_t us, bool participant) {
    // Rounds up to whole milliseconds so that a wait does not end before its target: 1500 us
    // becomes 2 ms. The minimum of 1 keeps the loop in Grab from spinning without time passing.
    const auto ms = static_cast<std::uint32_t>(std::max<std::int64_t>(1, (us + 999) / 1000));
    ruviri::win::CurrentTimeSource().Sleep(ms, participant);
}

}  // namespace

// There is no default case, so compilers can warn when a new status lacks a name. The final return
// covers values outside the enum.
const char* StatusName(Status s) {
    switch (s) {
        case Status::Ok:
            return "ok";
        case Status::AccessDenied:
            return "access denied";
        case Status::OpenFailed:
            return "open failed";
        case Status::NotOpen:
            return "not open";
        case Status::NotGrabbing:
            return "not grabbing";
        case Status::NoData:
            return "no data";
        case Status::NotFound:
            return "feature not found";
        case Status::WrongType:
            return "wrong feature type";
        case Status::OutOfRange:
            return "out of range";
        case Status::ReadOnly:
            return "read only";
        case Status::Busy:
            return "refused while grabbing";
        case Status::WriteFailed:
            return "write failed";
        case Status::Lost:
            return "device lost";
    }
    return "?";
}

// The hold takes the serial from m_config, since config has been moved from by then. Members are
// initialised in the order of their declaration, so m_config must be declared before m_hold.
SimCamera::SimCamera(DeviceConfig config) : m_config(std::move(config)), m_hold(m_config.serial) {
    // Guarantees at least one format, which front() below relies on.
    if (m_config.formats.empty())
        m_config.formats = {kPixelBgr8};
    // A default format of 0 means that none was chosen, and the first listed format is used.
    m_format = m_config.defaultFormat ? m_config.defaultFormat : m_config.formats.front();
    switch (m_config.kind) {
        case SourceKind::Head:
            m_size = {m_config.head.width, m_config.head.height};
            break;
        case SourceKind::Top:
            m_size = m_config.topSize;
            break;
        // The first picture fixes the frame size for the whole playback; later ones of another
        // size are resized in RenderFloat. A missing or unreadable first picture gives 640 x 480,
        // and a grey one switches to Mono8 over the configured default.
        case SourceKind::Player: {
            cv::Mat first;
            if (!m_config.playerFiles.empty())
                first = cv::imread(m_config.playerFiles.front(), cv::IMREAD_UNCHANGED);
            m_size = first.empty() ? cv::Size(640, 480) : first.size();
            if (!first.empty() && first.channels() == 1)
                m_format = kPixelMono8;
            break;
        }
    }
    m_frameRate = m_config.maxFrameRate;
}

SimCamera::~SimCamera() {
    m_hold.Release();
}

void SimCamera::AddFault(FaultRule fault) {
    std::lock_guard lock(m_mutex);
    Simulation::Instance().Record(
        EventRecord{Name(), std::string("fault ") + FaultName(fault.kind), 0, NowUs()});
    // The order of adding matters when rules of one kind overlap: TakeFault uses the first one
    // that matches, while Grab takes the drop interval from the last active one.
    m_faults.push_back(std::move(fault));
}

void SimCamera::ClearFault(Fault kind) {
    std::lock_guard lock(m_mutex);
    // Removes every rule of this kind, including those whose time has not come yet.
    m_faults.erase(
        std::remove_if(m_faults.begin(), m_faults.end(), [&](const FaultRule& f) { return f.kind == kind; }),
        m_faults.end());
    Simulation::Instance().Record(EventRecord{Name(), std::string("clear ") + FaultName(kind), 0, NowUs()});
}

void SimCamera::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// The time window includes its start and excludes its end: a rule from 1000 to 2000 us holds at
// 1000 and at 1999 but not at 2000. The count is neither looked at nor used up.
bool SimCamera::FaultActiveLocked(Fault kind, std::int64_t now) const {
    for (const FaultRule& f : m_faults)
        if (f.kind == kind && f.fromUs <= now && now < f.untilUs)
            return true;
    return false;
}

// Takes the lock itself; code that already holds it calls FaultActiveLocked instead.
bool SimCamera::FaultActive(Fault kind) const {
    std::lock_guard lock(m_mutex);
    return FaultActiveLocked(kind, NowUs());
}

// For faults that strike a limited number of times: finds the first active rule with uses left and
// spends one. An empty feature name matches any rule of the kind.
bool SimCamera::TakeFault(Fault kind, const std::string& feature) {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = NowUs();
    for (FaultRule& f : m_faults)
        if (f.kind == kind && f.fromUs <= now && now < f.untilUs && f.count > 0 &&
            (feature.empty() || f.feature == feature)) {
            --f.count;
            return true;
        }
    return false;
}

// The common check before a device call. Not being open comes before being lost, so a closed
// device reports NotOpen even while a DeviceLost fault is active.
Status SimCamera::CheckLocked(std::int64_t now) {
    if (m_opener == 0)
        return Status::NotOpen;
    // The loss is latched: once noticed it lasts after the fault's window ends, until Open or
    // Close resets it. Testing m_lost first also records the event once per loss.
    if (!m_lost && FaultActiveLocked(Fault::DeviceLost, now)) {
        m_lost = true;
        Simulation::Instance().Record(EventRecord{Name(), "lost", 0, now});
    }
    return m_lost ? Status::Lost : Status::Ok;
}

Status SimCamera::Open(int opener) {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = NowUs();
    Status s = Status::Ok;
    // The order decides what is reported when several faults overlap: a device already taken gives
    // AccessDenied even if OpenFails is active too.
    if (m_opener != 0 || FaultActiveLocked(Fault::OpenedElsewhere, now))
        s = Status::AccessDenied;
    else if (FaultActiveLocked(Fault::OpenFails, now) || FaultActiveLocked(Fault::NoDevice, now))
        s = Status::OpenFailed;
    if (s == Status::Ok) {
        // An opener of 0 marks the device as closed, so callers must pass a nonzero number.
        m_opener = opener;
        m_lost = false;
        // A lost device comes back when opened again: the fault that lost it is used up.
        m_faults.erase(std::remove_if(m_faults.begin(), m_faults.end(),
                                      [&](const FaultRule& f) {
                                          // Rules that start later are kept. Opening at 2 s uses
                                          // up a loss set for 1 s, but one set for 5 s still
                                          // strikes.
                                          return f.kind == Fault::DeviceLost && f.fromUs <= now;
                                      }),
                       m_faults.end());
    }
    // Refused attempts are recorded too, with their status.
    Simulation::Instance().Record(EventRecord{Name(), "open", static_cast<int>(s), now});
    return s;
}

Status SimCamera::Close(int opener) {
    {
        std::lock_guard lock(m_mutex);
        // Only the opener that holds the device can close it; another one gets NotOpen and changes
        // nothing.
        if (m_opener != opener)
            return Status::NotOpen;
        m_opener = 0;
        m_grabbing = false;
        m_lost = false;
        Simulation::Instance().Record(EventRecord{Name(), "close", 0, NowUs()});
    }
    // Called after the inner block has released m_mutex, as are the other calls on m_hold in this
    // code. Keep that order when changing it.
    m_hold.Release();
    return Status::Ok;
}

bool SimCamera::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_opener != 0;
}

Status SimCamera::StartGrabbing() {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = NowUs();
    const Status s = CheckLocked(now);
    if (s != Status::Ok)
        return s;
    // Starting twice is harmless to the sequence: the second call keeps the due time and the
    // player position and records nothing.
    if (!m_grabbing) {
        m_grabbing = true;
        // The first frame falls due one full interval after the start, for example 40000 us later
        // at 25 frames a second. Frame numbers are not reset, so they continue across restarts.
        m_nextDueUs = now + static_cast<std::int64_t>(1e6 / ResultingRateLocked());
        m_playerIndex = 0;
        Simulation::Instance().Record(EventRecord{Name(), "start", 0, now});
    }
    return Status::Ok;
}

Status SimCamera::StopGrabbing() {
    Status s;
    {
        std::lock_guard lock(m_mutex);
        s = CheckLocked(NowUs());
        if (s == Status::Ok && m_grabbing) {
            m_grabbing = false;
            Simulation::Instance().Record(EventRecord{Name(), "stop", 0, NowUs()});
        }
    }
    // Released whatever the status, so that a lost or closed device does not keep the hold.
    m_hold.Release();
    return s;
}

bool SimCamera::IsGrabbing() const {
    std::lock_guard lock(m_mutex);
    return m_grabbing;
}

// The lowest of the device limit, the exposure limit and, when enabled, the requested rate. An
// exposure of 50000 us allows at most 20 frames a second. The floor of 0.01 keeps the callers'
// division finite and the interval at no more than 100 s.
double SimCamera::ResultingRateLocked() const {
    double rate = std::min(m_config.maxFrameRate, 1e6 / m_exposureUs);
    if (m_frameRateEnable)
        rate = std::min(rate, m_frameRate);
    return std::max(rate, 0.01);
}

// Each pass of the loop checks the device again, because the lock is given up while waiting and
// another thread may stop, close or lose it meanwhile. The frame is written only when the result
// is Ok.
Status SimCamera::Grab(std::uint32_t timeoutMs, Frame& frame) {
    const bool participant = m_hold.Enter();
    // Leaves the hold on every way out. It is declared before the lock, and locals are destroyed
    // in reverse order, so the mutex is released before Leave runs.
    struct LeaveOnExit {
        ClockHold& hold;
        ~LeaveOnExit() { hold.Leave(); }
    } leave{m_hold};
    std::unique_lock lock(m_mutex);
    const std::int64_t start = NowUs();
    // Widened before multiplying, since a large timeout in milliseconds would overflow 32 bits
    // once turned into microseconds.
    const std::int64_t deadline = start + std::int64_t{timeoutMs} * 1000;
    for (;;) {
        const std::int64_t now = NowUs();
        Status s = CheckLocked(now);
        // With no grabbing under way this thread has no more frames to wait for, so it ends its
        // part in the hold besides the usual Leave. A lost device returns below without doing so.
        if (s == Status::NotOpen || (s == Status::Ok && !m_grabbing)) {
            lock.unlock();
            m_hold.EndOnThisThread();
            return s == Status::Ok ? Status::NotGrabbing : s;
        }
        if (s != Status::Ok)
            return s;
        const bool stopped = FaultActiveLocked(Fault::FramesStop, now);
        if (stopped) {
            // No frame falls due while stopped; frames resume one interval after the fault ends.
            m_nextDueUs = now + static_cast<std::int64_t>(1e6 / ResultingRateLocked());
        } else if (m_nextDueUs <= now) {
            const auto interval = static_cast<std::int64_t>(1e6 / ResultingRateLocked());
            // At most two frames wait in the camera; older ones are overrun.
            if (now - m_nextDueUs > 2 * interval) {
                const std::int64_t skip = (now - m_nextDueUs) / interval - 1;
                m_nextNumber += skip;
                m_nextDueUs += skip * interval;
            }
            // The number and due time are used up before the drop and player checks below, so a
            // dropped frame leaves a gap in the numbers and does not delay the next one.
            const std::int64_t number = m_nextNumber++;
            const std::int64_t due = m_nextDueUs;
            m_nextDueUs += interval;
            int dropEvery = 0;
            for (const FaultRule& f : m_faults)
                if (f.kind == Fault::DropEveryNth && f.fromUs <= now && now < f.untilUs)
                    dropEvery = f.count;
            // For this fault the count is the interval: with 3, frames 3, 6 and 9 are lost. The
            // drop is recorded and the loop goes on waiting under the same deadline.
            if (dropEvery > 0 && number % dropEvery == 0) {
                FrameRecord r;
                r.device = Name();
                r.number = number;
                r.dueUs = due;
                r.dropped = true;
                Simulation::Instance().Record(r);
                continue;
            }
            const bool zero = FaultActiveLocked(Fault::ZeroFrames, now);
            // A player that does not loop reports NoData as soon as its files are used up, without
            // waiting for the timeout. This also covers an empty file list.
            if (m_config.kind == SourceKind::Player && !m_config.playerLoop &&
                m_playerIndex >= m_config.playerFiles.size())
                return Status::NoData;
            // The copy is taken under the lock, so a setting changed during rendering affects the
            // next frame and not this one.
            const RenderParams params = ParamsLocked(m_size);
            lock.unlock();
            // Rendered for the due time and not the current one, so a caller that fetches late
            // still gets the view from when the frame was due.
            frame = RenderFrame(params, number, due, zero);
            return Status::Ok;
        }
        // No frame can fall due while stopped, so the wait goes straight to the deadline.
        // Otherwise it ends at the next frame or the deadline, whichever comes first.
        const std::int64_t target = stopped ? deadline : std::min(deadline, m_nextDueUs);
        // Tested after the check for a due frame, so a frame due exactly at the deadline is still
        // delivered, and a timeout of 0 works as a poll.
        if (now >= deadline)
            return Status::NoData;
        lock.unlock();
        WaitUs(target - now, participant);
        lock.lock();
    }
}

// Not a plain read: for a player, each call moves on to the next picture. Call it once per frame
// actually produced; dropped and overrun frames do not use up a picture.
SimCamera::RenderParams SimCamera::ParamsLocked(cv::Size size) {
    RenderParams p;
    p.size = size;
    p.format = m_format;
    p.exposureUs = m_exposureUs;
    p.gainDb = m_gainDb;
    p.playerIndex = m_playerIndex;
    if (m_config.kind == SourceKind::Player)
        ++m_playerIndex;
    return p;
}

// Runs without m_mutex, so the settings that can change come in through p. What it takes from
// m_config is not changed by the methods here after construction. The result is a three-channel
// float picture.
cv::Mat SimCamera::RenderFloat(const RenderParams& p, std::int64_t timeUs, std::uint64_t seed,
                               HeadPose* poseUsed) const {
    const cv::Size size = p.size;
    Exposure e;
    e.exposureUs = p.exposureUs;
    e.gainDb = p.gainDb;
    e.blurSigmaPx = m_config.blurSigmaPx;
    e.noiseSigma = m_config.noiseSigma;
    e.seed = seed;
    cv::Mat picture;
    if (m_config.kind == SourceKind::Player) {
        if (m_config.playerFiles.empty())
            return cv::Mat(size, CV_32FC3, cv::Scalar(0, 0, 0));
        // Wraps round for looping playback: with three files, index 4 shows the second one.
        const std::string& file = m_config.playerFiles[p.playerIndex % m_config.playerFiles.size()];
        cv::Mat image = cv::imread(file, cv::IMREAD_COLOR);
        // A missing picture becomes a black frame and a log entry, so the sequence keeps its
        // timing.
        if (image.empty()) {
            Log(Name() + ": cannot read the picture " + file);
            image = cv::Mat(size, CV_8UC3, cv::Scalar(0, 0, 0));
        }
        if (image.size() != size)
            cv::resize(image, image, size);
        image.convertTo(picture, CV_32FC3);
        // A photograph is shown as it is at the reference exposure, and without added noise.
        picture *= ExposureFactor(e.exposureUs, e.gainDb);
        // Brightening can push values over full scale; they are cut at 255, as a saturated pixel
        // would be.
        cv::min(picture, 255.0, picture);
        // Returns before ApplyExposure, which would apply the exposure a second time and add blur
        // and noise.
        return picture;
    }
    // The shared pointer keeps this scene alive until rendering ends, even if another one is
    // installed meanwhile.
    std::shared_ptr<const Scene> scene = Simulation::Instance().CurrentScene();
    if (m_config.kind == SourceKind::Head) {
        const HeadPose pose = Simulation::Instance().PoseAt(timeUs);
        if (poseUsed)
            *poseUsed = pose;
        // A copy, because the requested size may differ from the configured one and the shared
        // configuration must stay as it is.
        HeadCameraModel model = m_config.head;
        model.width = size.width;
        model.height = size.height;
        picture = RenderReflectance(*scene, *model.View(pose));
    } else {
        picture = RenderReflectance(*scene, *m_config.top.View(size));
    }
    ApplyExposure(picture, e);
    return picture;
}

Frame SimCamera::RenderFrame(const RenderParams& p, std::int64_t number, std::int64_t dueUs,
                             bool zero) const {
    Frame frame;
    frame.width = p.size.width;
    frame.height = p.size.height;
    frame.pixelType = p.format;
    frame.number = number;
    frame.dueUs = dueUs;
    FrameRecord r;
    r.device = Name();
    r.number = number;
    r.dueUs = dueUs;
    r.exposureUs = p.exposureUs;
    r.gainDb = p.gainDb;
    r.pixelType = p.format;
    // A zero frame has the full buffer size for its format but skips rendering. The head pose is
    // looked up here because RenderFloat, which normally fills it in, does not run.
    if (zero) {
        frame.data.assign(static_cast<std::size_t>(p.size.area()) * BytesPerPixel(p.format), 0);
        if (m_config.kind == SourceKind::Head)
            r.pose = Simulation::Instance().PoseAt(dueUs);
    } else {
        // The seed depends only on the camera's seed and the frame number, so the same frame gets
        // the same seed in a repeated run. Seed 1 and frame 5 give 1000008.
        const cv::Mat picture = RenderFloat(p, dueUs, m_config.seed * 1000003u + number, &r.pose);
        frame.data = EncodePixels(picture, p.format);
    }
    Simulation::Instance().Record(r);
    return frame;
}

// Uses the same view models as RenderFloat with the current frame size, so the result matches a
// frame rendered for the same time. The fixed top camera ignores timeUs.
cv::Point2d SimCamera::TableToPixel(cv::Point2d tableMm, std::int64_t timeUs) const {
    const cv::Size size = FrameSize();
    if (m_config.kind == SourceKind::Top)
        return m_config.top.View(size)->ToPixel(tableMm);
    HeadCameraModel model = m_config.head;
    model.width = size.width;
    model.height = size.height;
    return model.View(Simulation::Instance().PoseAt(timeUs))->ToPixel(tableMm);
}

// Renders a picture outside the grabbing sequence, without checking that the device is open, and
// writes no frame record.
cv::Mat SimCamera::RenderPicture(cv::Size size) {
    RenderParams params;
    std::uint64_t seed = 0;
    {
        std::lock_guard lock(m_mutex);
        params = ParamsLocked(size);
        // Takes a frame number, so the next grabbed frame skips one. The multiplier differs from
        // the one in RenderFrame, which sets the two noise sequences apart.
        seed = m_config.seed * 7919u + static_cast<std::uint64_t>(m_nextNumber++);
    }
    const cv::Mat picture = RenderFloat(params, NowUs(), seed, nullptr);
    cv::Mat out;
    picture.convertTo(out, CV_8UC3);
    return out;
}

bool SimCamera::SetFrameSize(cv::Size size) {
    std::lock_guard lock(m_mutex);
    // A player is refused because its size comes from its files. For the others the new size
    // applies from the next frame, since Grab reads it each time.
    if (size.width <= 0 || size.height <= 0 || size.width > 20000 || size.height > 20000 ||
        m_config.kind == SourceKind::Player)
        return false;
    m_size = size;
    return true;
}

cv::Size SimCamera::FrameSize() const {
    std::lock_guard lock(m_mutex);
    return m_size;
}

std::uint32_t SimCamera::PixelFormat() const {
    std::lock_guard lock(m_mutex);
    return m_format;
}

double SimCamera::ReadHue() {
    // Each reading spends one use of the fault, so a rule with count 2 disturbs the next two
    // readings within its window.
    const bool disturbed = TakeFault(Fault::HueDisturbed);
    Simulation::Instance().Record(FeatureRecord{Name(), "hue", disturbed ? "1" : "0", false, 0, NowUs()});
    return disturbed ? 1.0 : 0.0;
}

void SimCamera::RecordFeature(const std::string& name, bool write, const std::string& value, Status status) {
    Simulation::Instance().Record(
        FeatureRecord{Name(), name, value, write, static_cast<int>(status), NowUs()});
}

// The value answered is the payload: the bytes of one frame at the current size and format. A 640
// x 480 frame at three bytes a pixel gives 921600. On failure the caller's value is left alone.
Status SimCamera::GetInt(const std::string& name, std::int64_t& value) {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = NowUs();
    Status s = CheckLocked(now);
    if (s == Status::Ok) {
        const Kind k = FeatureKind(name);
        if (k == Kind::None)
            s = Status::NotFound;
        else if (k != Kind::Int)
            s = Status::WrongType;
        else if (FaultActiveLocked(Fault::PayloadUnreadable, now))
            s = Status::NoData;
        else
            value = static_cast<std::int64_t>(m_size.area()) * BytesPerPixel(m_format);
    }
    RecordFeature(name, false, s == Status::Ok ? std::to_string(value) : "", s);
    return s;
}

Status SimCamera::SetInt(const std::string& name, std::int64_t value) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok) {
        const Kind k = FeatureKind(name);
        // No integer feature can be written, so a known one reports ReadOnly and the others say
        // why the name does not fit.
        s = k == Kind::None ? Status::NotFound : k == Kind::Int ? Status::ReadOnly : Status::WrongType;
    }
    RecordFeature(name, true, std::to_string(value), s);
    return s;
}

// Returns false for a name that is not one of the float features handled here and then leaves lo
// and hi untouched. The upper limits of both rates follow the configured maximum.
bool SimCamera::FloatRangeLocked(const std::string& name, double& lo, double& hi) const {
    if (name == feature::kExposureTime)
        lo = 15, hi = 1e6;
    else if (name == feature::kGain)
        lo = 0, hi = 20;
    else if (name == feature::kAcquisitionFrameRate)
        lo = 0.1, hi = m_config.maxFrameRate;
    else if (name == feature::kResultingFrameRate)
        lo = 0, hi = m_config.maxFrameRate;
    else
        return false;
    return true;
}

// The pointer leads into guarded state, so use it only while holding the lock. The resulting frame
// rate has no slot because it is computed, and null tells GetFloat so.
double* SimCamera::FloatSlotLocked(const std::string& name) {
    if (name == feature::kExposureTime)
        return &m_exposureUs;
    if (name == feature::kGain)
        return &m_gainDb;
    if (name == feature::kAcquisitionFrameRate)
        return &m_frameRate;
    return nullptr;
}

std::uint32_t* SimCamera::EnumSlotLocked(const std::string& name) {
    if (name == feature::kPixelFormat)
        return &m_format;
    if (name == feature::kExposureMode)
        return &m_exposureMode;
    if (name == feature::kExposureAuto)
        return &m_exposureAuto;
    if (name == feature::kGainAuto)
        return &m_gainAuto;
    return nullptr;
}

// The setters call this after all their other checks have passed, so a write refused for another
// reason does not use up the fault.
bool SimCamera::TakeWriteFaultLocked(const std::string& name) {
    for (FaultRule& f : m_faults)
        if (f.kind == Fault::FeatureWriteFails && f.feature == name && f.count > 0) {
            --f.count;
            return true;
        }
    return false;
}

// The range lookup decides whether the name can be read. A name with a range but no slot is the
// resulting rate, which is worked out from the current settings. min and max may be null.
Status SimCamera::GetFloat(const std::string& name, double& value, double* min, double* max) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok) {
        double lo = 0, hi = 0;
        if (!FloatRangeLocked(name, lo, hi))
            s = FeatureKind(name) == Kind::None ? Status::NotFound : Status::WrongType;
        else if (const double* slot = FloatSlotLocked(name))
            value = *slot;
        else
            value = ResultingRateLocked();
        if (s == Status::Ok && min)
            *min = lo;
        if (s == Status::Ok && max)
            *max = hi;
    }
    RecordFeature(name, false, s == Status::Ok ? Text(value) : "", s);
    return s;
}

Status SimCamera::SetFloat(const std::string& name, double value) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    double lo = 0, hi = 0;
    if (s == Status::Ok) {
        // The order sets which error wins when several apply. The finite test is needed because
        // NaN compares false with both limits and would pass the range check. A new writable float
        // feature needs an entry in both FloatRangeLocked and FloatSlotLocked.
        const Kind k = FeatureKind(name);
        if (k == Kind::None)
            s = Status::NotFound;
        else if (k != Kind::Float)
            s = Status::WrongType;
        else if (IsReadOnly(name))
            s = Status::ReadOnly;
        else if (!std::isfinite(value))
            s = Status::OutOfRange;
        else if (FloatRangeLocked(name, lo, hi) && (value < lo || value > hi))
            s = Status::OutOfRange;
    }
    if (s == Status::Ok && TakeWriteFaultLocked(name))
        s = Status::WriteFailed;
    if (s == Status::Ok)
        *FloatSlotLocked(name) = value;
    // Recorded whether or not the write succeeded, with the value that was asked for and not the
    // one in force.
    RecordFeature(name, true, Text(value), s);
    return s;
}

Status SimCamera::GetEnum(const std::string& name, std::uint32_t& value) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok) {
        if (const std::uint32_t* slot = EnumSlotLocked(name))
            value = *slot;
        else
            s = FeatureKind(name) == Kind::None ? Status::NotFound : Status::WrongType;
    }
    RecordFeature(name, false, s == Status::Ok ? std::to_string(value) : "", s);
    return s;
}

Status SimCamera::SetEnum(const std::string& name, std::uint32_t value) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok) {
        const Kind k = FeatureKind(name);
        if (k == Kind::None)
            s = Status::NotFound;
        else if (k != Kind::Enum)
            s = Status::WrongType;
        else if (name == feature::kPixelFormat) {
            // Changing the format would change the size of the frames during a running sequence,
            // so it has to wait until grabbing stops. After that, only the configured formats are
            // accepted.
            if (m_grabbing)
                s = Status::Busy;
            else if (std::find(m_config.formats.begin(), m_config.formats.end(), value) ==
                     m_config.formats.end())
                s = Status::OutOfRange;
        } else if (name == feature::kExposureMode && value != 0)
            s = Status::OutOfRange;
        else if (value > 2)
            s = Status::OutOfRange;
    }
    if (s == Status::Ok && TakeWriteFaultLocked(name))
        s = Status::WriteFailed;
    // Reached only when the kind, value and fault checks have passed. A new enum feature must also
    // be added to EnumSlotLocked, which supplies the target.
    if (s == Status::Ok)
        *EnumSlotLocked(name) = value;
    RecordFeature(name, true, std::to_string(value), s);
    return s;
}

Status SimCamera::GetBool(const std::string& name, bool& value) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok) {
        // The frame rate switch is the one boolean handled here. Other known names report
        // WrongType, even if the table lists them as Bool.
        if (name == feature::kAcquisitionFrameRateEnable)
            value = m_frameRateEnable;
        else
            s = FeatureKind(name) == Kind::None ? Status::NotFound : Status::WrongType;
    }
    RecordFeature(name, false, s == Status::Ok ? (value ? "1" : "0") : "", s);
    return s;
}

Status SimCamera::SetBool(const std::string& name, bool value) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok) {
        if (name != feature::kAcquisitionFrameRateEnable)
            s = FeatureKind(name) == Kind::None ? Status::NotFound : Status::WrongType;
    }
    if (s == Status::Ok && TakeWriteFaultLocked(name))
        s = Status::WriteFailed;
    if (s == Status::Ok)
        m_frameRateEnable = value;
    RecordFeature(name, true, value ? "1" : "0", s);
    return s;
}

// No string feature is offered, so a known name gives WrongType and the output string is left
// untouched.
Status SimCamera::GetString(const std::string& name, std::string&) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok)
        s = FeatureKind(name) == Kind::None ? Status::NotFound : Status::WrongType;
    RecordFeature(name, false, "", s);
    return s;
}

// Changes nothing on the device, but the attempted value is recorded like any other write.
Status SimCamera::SetString(const std::string& name, const std::string& value) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok)
        s = FeatureKind(name) == Kind::None ? Status::NotFound : Status::WrongType;
    RecordFeature(name, true, value, s);
    return s;
}

// No command is carried out: a known name gives WrongType and an unknown one NotFound. The attempt
// is recorded as a write with an empty value.
Status SimCamera::Command(const std::string& name) {
    std::lock_guard lock(m_mutex);
    Status s = CheckLocked(NowUs());
    if (s == Status::Ok)
        s = FeatureKind(name) == Kind::None ? Status::NotFound : Status::WrongType;
    RecordFeature(name, true, "", s);
    return s;
}

}  // namespace ruviri::camsim
