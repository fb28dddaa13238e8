#pragma once
// What the settings dialogs ask of the operator panels of the main window: the main frame
// registers its implementation at start-up. With none registered (tests, or before the panels
// exist) the refresh calls do nothing and the heads read as head 0.

class CPanelServices {
public:
    virtual ~CPanelServices() = default;
    // Refills the left job-option panel from the parameters of the current head.
    virtual void LoadFromParameters() = 0;
    // Refills the left job-option panel's list of heads.
    virtual void RefreshHeadList() = 0;
    // Sets the bottom control panel's head buttons from the heads' cutter types.
    virtual void RefreshHeadButtons() = 0;
    // The current head (0 to 4).
    virtual int GetCurrentHead() const = 0;
    // The head selected with the bottom control panel's head buttons (0 to 4).
    virtual int GetSelectedHead() const = 0;
    // Shows the router spindle speed (revolutions per minute) in the job-option panel.
    virtual void ShowSpindleSpeed(int rpm) = 0;
    // Lays the bottom control panel's cutter icons out again after their position setting changed.
    virtual void ArrangeCutterIcons() {}
    // Moves the start and end of every move of the loaded G-code program by (dx, dy) mm; the
    // caller holds g_csGCodeLock.
    virtual void ShiftGCodeMoves(double /*dx*/, double /*dy*/) {}
};

// Registers the implementation (not owned; null to remove it) and returns the previous one.
CPanelServices* SetPanelServices(CPanelServices* services);
CPanelServices* GetPanelServices();

namespace panel {
void LoadFromParameters();
void RefreshHeadList();
void RefreshHeadButtons();
int GetCurrentHead();
int GetSelectedHead();
void ShowSpindleSpeed(int rpm);
void ArrangeCutterIcons();
void ShiftGCodeMoves(double dx, double dy);
}  // namespace panel
