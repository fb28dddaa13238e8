#pragma once
// The engine behind the top camera control (the control window CEosCtrl wraps it): the
// dispatch methods by number and the four events the top-camera dialogs rely on, over the
// top cameras of the camera simulation (platform/camsim). A real tethered camera is not
// offered. No Qt here: the control window owns one engine and calls Pump from a user-interface
// timer, so that the event handlers run on the user-interface thread as the control's do.
//
// Methods the callers rely on (number: call): 3 OpenCamera (index -> bool), 5 StartLiveView,
// 6 StopLiveView, 7 TakePictureToFile (path -> bool; false for a closed camera, a failed
// download or a path that cannot be written; "DownloadComplete" follows a success), 8
// SetProperty (property, value -> bool), 11 CameraCount, 12 CameraName (index), 28
// SetViewRotation, 30 AutoFocus. Our choices: 29, 31, 36 and 40 are stored and have no
// further effect; the view rotation (28) turns the live-view picture by multiples of 90
// degrees; stills are 6000 x 4000 JPEG files, live view 960 x 640.
//
// Events (number: parameters): 1 property value (property, text), 2 property choice
// (property, text, code, settable), 3 named event (name, value): "updateEvfOutput" with the
// live view's new state after every start and stop, "DownloadComplete" after a download,
// 4 four ints (never raised by the simulation). After a successful open the engine announces
// property 1028 (focus mode: "Manual Focus" or kAutoFocusMode) by event 1, and property 1030
// (shutter speed) by one event 2 per choice and then event 1 with the current choice.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <variant>
#include <vector>

namespace ruviri::camsim {
class SimCamera;
}

namespace ruviri::axcamera {

using Variant = std::variant<std::monostate, bool, int, std::string>;

constexpr int kPropertyFocusMode = 1028;
constexpr int kPropertyShutter = 1030;
constexpr const char* kManualFocus = "Manual Focus";
constexpr const char* kAutoFocusMode = "Auto Focus";

struct EventHandlers {
    std::function<void(int property, const std::string& value)> propertyValue;                           // 1
    std::function<void(int property, const std::string& text, int code, bool settable)> propertyChoice;  // 2
    std::function<void(const std::string& name, const Variant& value)> namedEvent;                       // 3
    std::function<void(int, int, int, int)> fourInts;                                                    // 4
};

struct PropertyChoice {
    std::string text;
    int code = 0;
};

class CameraEngine {
public:
    CameraEngine();
    ~CameraEngine();
    CameraEngine(const CameraEngine&) = delete;
    CameraEngine& operator=(const CameraEngine&) = delete;

    void SetHandlers(EventHandlers handlers);
    // Delivers the queued events to the handlers on the calling thread; returns how many.
    int Pump();

    bool OpenCamera(short index);                     // 3
    bool StartLiveView();                             // 5
    bool StopLiveView();                              // 6
    bool TakePictureToFile(const std::string& path);  // 7
    bool SetProperty(int property, int value);        // 8
    short CameraCount() const;                        // 11
    std::string CameraName(short index) const;        // 12
    void SetViewRotation(short degrees);              // 28
    void Method29(unsigned int value);                // stored only
    bool AutoFocus();                                 // 30
    void Method31(unsigned int value);                // stored only
    void Method36(unsigned int a, unsigned int b);    // stored only
    void Method40(short value);                       // stored only
    // Control properties set at set-up (property 2, border style): stored only.
    void SetProperty2(bool value) { m_property2 = value; }
    void SetBorderStyle(short style) { m_borderStyle = style; }
    // Dispatch by method number; an unknown number or bad arguments give an empty variant.
    Variant Invoke(int method, const std::vector<Variant>& arguments);

    bool IsOpen() const;
    bool LiveViewRunning() const;
    // The live-view picture (960 x 640 turned by the view rotation), empty when live view is off.
    cv::Mat LiveViewFrame();
    // Stored values, for tests.
    short ViewRotation() const { return m_rotation; }
    std::vector<PropertyChoice> ShutterChoices() const { return m_choices; }
    // The simulated camera's focus mode, announced at the next open.
    void SetFocusMode(const std::string& mode) { m_focusMode = mode; }

private:
    struct Event {
        int number = 0;
        int property = 0;
        std::string text;
        int code = 0;
        bool settable = false;
        Variant value;
    };
    void Queue(Event event);

    mutable std::mutex m_mutex;
    std::deque<Event> m_events;
    EventHandlers m_handlers;
    std::shared_ptr<ruviri::camsim::SimCamera> m_camera;
    int m_opener = 0;
    bool m_liveView = false;
    short m_rotation = 0;
    unsigned int m_m29 = 0, m_m31 = 0, m_m36a = 0, m_m36b = 0;
    short m_m40 = 0;
    bool m_property2 = true;
    short m_borderStyle = 1;
    std::string m_focusMode = kAutoFocusMode;
    std::vector<PropertyChoice> m_choices;
    int m_shutter = 0;
};

}  // namespace ruviri::axcamera
