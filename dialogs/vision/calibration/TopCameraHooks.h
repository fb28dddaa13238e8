#pragma once
// What the top-camera and calibration dialogs reach in windows above them (the settings
// dialogs, the main window, the panels, the projector and the real-time displays, the template
// and large-format vision dialogs). The application fills these at start-up; an empty hook
// means the subsystem is not there, and each caller says what it does then.
#include <functional>

class QWidget;
class CImageTrace;
struct PictureRecognitionParameters;

struct TopCameraHooks {
    // Runs the test-pattern settings dialog modally; true on OK, with the five values stored in
    // the card object's machine parameters. Empty: the grid is not generated (as on Cancel).
    std::function<bool(QWidget* parent)> runTestPatternSettings;
    // The bottom control panel's current head selection (0 .. 4). Empty: the card's current head.
    std::function<int()> currentHeadSelection;
    // ID_SELECT_ALL to the main window and IDC_START_PAUSE to the bottom panel.
    std::function<void(unsigned command)> sendMainWindowCommand;
    std::function<void(unsigned command)> sendBottomPanelCommand;

    // The projector dialog of the main window, for the calibration prompt: whether there is one,
    // then show it, its keyboard layout mode (get and set), and its calibration reset (it deletes
    // the prompt it keeps and enables its buttons again). Empty: no projector dialog.
    std::function<bool()> projectorExists;
    std::function<void()> showProjector;
    std::function<int()> projectorKeyboardLayout;
    std::function<void(int)> setProjectorKeyboardLayout;
    std::function<void()> resetProjectorCalibration;
    // The two real-time displays: whether display n (1 or 2) exists, and setting its active flag.
    std::function<bool(int display)> realtimeDisplayExists;
    std::function<void(int display, bool active)> setRealtimeDisplayActive;

    // The template management dialog, created modeless on the record with the tracer and parent;
    // the returned window is the caller's to destroy. Empty: the template buttons do nothing.
    std::function<QWidget*(PictureRecognitionParameters* para, CImageTrace* trace, QWidget* parent)>
        createTemplateManager;
    // The program-wide "picture sent" flag that the send-to-view routine resets.
    std::function<void()> resetPictureSent;
};

TopCameraHooks& GetTopCameraHooks();
