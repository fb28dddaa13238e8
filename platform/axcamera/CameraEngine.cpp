/*
 * Plays a tethered camera over the simulation's top cameras. The camera calls change state under
 * one mutex and queue events, which reach the handlers only when Pump takes them out on its
 * caller's thread. A camera has to be opened before live view, stills or property changes can
 * succeed, and the engine holds it until it is destroyed. Rendering and file writing run outside
 * the lock on a copied shared pointer.
 */
#include "platform/axcamera/CameraEngine.h"

#include <atomic>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"

namespace ruviri::axcamera {
namespace {

using ruviri::camsim::Fault;
using ruviri::camsim::Simulation;

// Shared by the engines of the process, so no two open attempts present the same opener number.
std::atomic<int> g_opener{1'000'000};
const cv::Size kStillSize{6000, 4000};
const cv::Size kLiveSize{960, 640};

// Copies argument i into out; when it is absent or of another type, the result is false and out
// keeps its value. An int parameter also takes a bool, as 1 or 0.
template <class T>
bool Arg(const std::vector<Variant>& a, std::size_t i, T& out) {
    if (i >= a.size())
        return false;
    if (const T* v = std::get_if<T>(&a[i])) {
        out = *v;
        return true;
    }
    if constexpr (std::is_same_v<T, int>)
        if (const bool* b = std::get_if<bool>(&a[i])) {
            out = *b;
            return true;
        }
    return false;
}

}  // namespace

CameraEngine::CameraEngine()
    : m_choices{{"1/30", 1}, {"1/60", 2}, {"1/125", 3}, {"1/250", 4}, {"1/500", 5}}, m_shutter(3) {}

CameraEngine::~CameraEngine() {
    std::lock_guard lock(m_mutex);
    // Closes under the same opener number that OpenCamera passed to Open.
    if (m_camera)
        m_camera->Close(m_opener);
}

void CameraEngine::SetHandlers(EventHandlers handlers) {
    std::lock_guard lock(m_mutex);
    m_handlers = std::move(handlers);
}

// The caller must hold m_mutex: this function does not lock, and locking here would block a caller
// that already does.
void CameraEngine::Queue(Event event) {
    m_events.push_back(std::move(event));
}

int CameraEngine::Pump() {
    int delivered = 0;
    for (;;) {
        Event e;
        EventHandlers handlers;
        {
            // Each round takes one event and copies the handlers afresh, so handlers replaced
            // during delivery apply from the next event on, and events that a handler queues are
            // delivered in the same call.
            std::lock_guard lock(m_mutex);
            if (m_events.empty())
                return delivered;
            e = std::move(m_events.front());
            m_events.pop_front();
            handlers = m_handlers;
        }
        // An event counts as delivered, and is gone, even when its handler is not set.
        ++delivered;
        // Handlers run without the lock: they call the engine back (the dialog's download).
        switch (e.number) {
            case 1:
                if (handlers.propertyValue)
                    handlers.propertyValue(e.property, e.text);
                break;
            case 2:
                if (handlers.propertyChoice)
                    handlers.propertyChoice(e.property, e.text, e.code, e.settable);
                break;
            case 3:
                if (handlers.namedEvent)
                    handlers.namedEvent(e.text, e.value);
                break;
            default:
                break;
        }
    }
}

short CameraEngine::CameraCount() const {
    return static_cast<short>(Simulation::Instance().TopCameras().size());
}

std::string CameraEngine::CameraName(short index) const {
    const auto cameras = Simulation::Instance().TopCameras();
    if (index < 0 || index >= static_cast<short>(cameras.size()))
        return {};
    return cameras[index]->Config().model;
}

bool CameraEngine::OpenCamera(short index) {
    const auto cameras = Simulation::Instance().TopCameras();
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<short>(cameras.size()))
        return false;
    // With a camera already held, its own index succeeds again without new announcements and any
    // other index is refused; the engine does not switch cameras.
    if (m_camera)
        return m_camera == cameras[index];
    const int opener = g_opener++;
    if (cameras[index]->Open(opener) != ruviri::camsim::Status::Ok)
        return false;
    // Stored only after Open succeeded, so a refused open leaves the engine closed and can be
    // tried again.
    m_camera = cameras[index];
    m_opener = opener;
    Queue({1, kPropertyFocusMode, m_focusMode, 0, false, {}});
    // The choices go out before the current value, so a handler can fill its list first and then
    // select in it. With the initial code 3, five choices are followed by the text "1/125".
    for (const PropertyChoice& c : m_choices)
        Queue({2, kPropertyShutter, c.text, c.code, true, {}});
    for (const PropertyChoice& c : m_choices)
        if (c.code == m_shutter)
            Queue({1, kPropertyShutter, c.text, 0, false, {}});
    return true;
}

bool CameraEngine::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_camera != nullptr;
}

bool CameraEngine::LiveViewRunning() const {
    std::lock_guard lock(m_mutex);
    return m_liveView;
}

bool CameraEngine::StartLiveView() {
    std::lock_guard lock(m_mutex);
    if (!m_camera)
        return false;
    m_liveView = true;
    Queue({3, 0, "updateEvfOutput", 0, false, Variant(true)});
    return true;
}

bool CameraEngine::StopLiveView() {
    std::lock_guard lock(m_mutex);
    if (!m_camera)
        return false;
    m_liveView = false;
    Queue({3, 0, "updateEvfOutput", 0, false, Variant(false)});
    return true;
}

bool CameraEngine::TakePictureToFile(const std::string& path) {
    std::shared_ptr<ruviri::camsim::SimCamera> camera;
    {
        std::lock_guard lock(m_mutex);
        // The copy keeps the camera alive while the picture is made without the lock, so other
        // calls need not wait for the encoding and the disk.
        camera = m_camera;
    }
    if (!camera || path.empty())
        return false;
    if (camera->FaultActive(Fault::StillFails)) {
        Simulation::Instance().Record(
            ruviri::camsim::EventRecord{camera->Name(), "still failed", 1, ruviri::camsim::NowUs()});
        return false;
    }
    // Opened before rendering, so a path that cannot be written fails before the large picture is
    // made. An earlier file of that name is emptied here.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::vector<unsigned char> jpeg;
    if (!cv::imencode(".jpg", camera->RenderPicture(kStillSize), jpeg, {cv::IMWRITE_JPEG_QUALITY, 90}))
        return false;
    std::size_t length = jpeg.size();
    // This fault writes only the first half of the JPEG bytes, yet the call still returns true and
    // the completion event still follows; the damage shows only when the file is read.
    if (camera->FaultActive(Fault::StillTruncated))
        length /= 2;
    out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(length));
    out.close();
    // Checked after close, which flushes the buffer, so that a write error appearing only then is
    // caught too.
    if (!out)
        return false;
    Simulation::Instance().Record(
        ruviri::camsim::EventRecord{camera->Name(), "still " + path, 0, ruviri::camsim::NowUs()});
    // Under this fault the file is written and the call returns true, but no event follows, so a
    // true result does not promise one.
    if (!camera->FaultActive(Fault::StillNeverCompletes)) {
        std::lock_guard lock(m_mutex);
        Queue({3, 0, "DownloadComplete", 0, false, Variant(path)});
    }
    return true;
}

bool CameraEngine::SetProperty(int property, int value) {
    std::lock_guard lock(m_mutex);
    if (!m_camera || property != kPropertyShutter)
        return false;
    // Only listed codes are taken: 4 is stored and announced as "1/250", while 9 returns false and
    // leaves the shutter as it was.
    for (const PropertyChoice& c : m_choices)
        if (c.code == value) {
            m_shutter = value;
            Queue({1, kPropertyShutter, c.text, 0, false, {}});
            return true;
        }
    return false;
}

void CameraEngine::SetViewRotation(short degrees) {
    std::lock_guard lock(m_mutex);
    m_rotation = degrees;
}

void CameraEngine::Method29(unsigned int value) {
    m_m29 = value;
}
void CameraEngine::Method31(unsigned int value) {
    m_m31 = value;
}
void CameraEngine::Method36(unsigned int a, unsigned int b) {
    m_m36a = a;
    m_m36b = b;
}
void CameraEngine::Method40(short value) {
    m_m40 = value;
}

bool CameraEngine::AutoFocus() {
    std::lock_guard lock(m_mutex);
    // Starts no focusing; it only reports whether a camera is open and the mode is other than
    // manual.
    return m_camera && m_focusMode != kManualFocus;
}

cv::Mat CameraEngine::LiveViewFrame() {
    std::shared_ptr<ruviri::camsim::SimCamera> camera;
    short rotation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_liveView)
            return {};
        // Not null here: live view starts only with an open camera, and m_camera is not reset
        // afterwards.
        camera = m_camera;
        rotation = m_rotation;
    }
    cv::Mat frame = camera->RenderPicture(kLiveSize);
    // Brings negative angles into 0 to 359: -90 becomes 270, a counter-clockwise quarter turn.
    // Angles between the quarter turns, such as 45, leave the picture as it is. A quarter turn
    // makes the 960 x 640 picture 640 x 960.
    switch (((rotation % 360) + 360) % 360) {
        case 90:
            cv::rotate(frame, frame, cv::ROTATE_90_CLOCKWISE);
            break;
        case 180:
            cv::rotate(frame, frame, cv::ROTATE_180);
            break;
        case 270:
            cv::rotate(frame, frame, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
        default:
            break;
    }
    return frame;
}

Variant CameraEngine::Invoke(int method, const std::vector<Variant>& a) {
    int i = 0, j = 0;
    std::string s;
    switch (method) {
        case 3:
            // An empty variant means a missing or mistyped argument, whereas false is the method's
            // own refusal.
            return Arg(a, 0, i) ? Variant(OpenCamera(static_cast<short>(i))) : Variant();
        case 5:
            return StartLiveView();
        case 6:
            return StopLiveView();
        case 7:
            return Arg(a, 0, s) ? Variant(TakePictureToFile(s)) : Variant();
        case 8:
            return Arg(a, 0, i) && Arg(a, 1, j) ? Variant(SetProperty(i, j)) : Variant();
        case 11:
            return static_cast<int>(CameraCount());
        case 12:
            return Arg(a, 0, i) ? Variant(CameraName(static_cast<short>(i))) : Variant();
        case 28:
            if (Arg(a, 0, i))
                SetViewRotation(static_cast<short>(i));
            return {};
        case 29:
            if (Arg(a, 0, i))
                Method29(static_cast<unsigned>(i));
            return {};
        case 30:
            return AutoFocus();
        case 31:
            if (Arg(a, 0, i))
                Method31(static_cast<unsigned>(i));
            return {};
        case 36:
            if (Arg(a, 0, i) && Arg(a, 1, j))
                Method36(static_cast<unsigned>(i), static_cast<unsigned>(j));
            return {};
        case 40:
            if (Arg(a, 0, i))
                Method40(static_cast<short>(i));
            return {};
        default:
            return {};
    }
}

}  // namespace ruviri::axcamera
