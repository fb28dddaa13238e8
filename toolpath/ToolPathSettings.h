#pragma once
// The machine parameters that the tool-path builders read, at the moment of use and never
// cached, and where their messages go. The tool-path layer does not own the machine
// parameters: the machine layer installs a reader of its live parameter record (tests install
// their own).
#include <functional>
#include <string>

#include "platform/mfc/Types.h"

// Number of tool types of the machine's tool data.
constexpr int kToolPathToolCount = 19;

struct ToolPathSettings {
    double m_dMaterialThickness = 0.0;  // z of the material top, mm
    // Overlap past the closing point of closed paths, per tool type (mm).
    double m_dConnectCompensationValueX[kToolPathToolCount] = {};
    int m_bEnableSmoothStart = 0;       // sloped entry into each pass
    double m_dSmoothStartValue = 0.0;   // its angle, degrees
    double m_dSmoothStartLength = 0.0;  // its longest ramp, mm
    double m_dLastDepthDis = 0.0;       // allowance of the roughing contours, mm
    int m_bIsGearMachine = 0;
    int m_bAutoOrderSingleDir = 0;  // cut every second band of parts the other way
    double m_dCutterradius = 0.0;   // outlines no wider than this become drill points, mm
    double m_dLargeAngle = 0.0;     // corner angle above which a closed path gets no overlap, degrees
};

using ToolPathSettingsReader = std::function<ToolPathSettings()>;

// Installs the reader (an empty one restores the default: everything 0). Set at start-up,
// before worker threads run.
void SetToolPathSettingsReader(ToolPathSettingsReader reader);
ToolPathSettings ReadToolPathSettings();

// Hands a task to the user-interface thread and returns at once.
using ToolPathMessagePoster = std::function<void(std::function<void()> task)>;

// Installs the poster; the thread that installs it is the user-interface thread. An empty
// poster restores the default (every message box shown on the calling thread).
void SetToolPathMessagePoster(ToolPathMessagePoster poster);
// Shows a message box: at once on the user-interface thread, otherwise posted to it so that a
// worker never waits on a window.
void ShowToolPathMessage(const std::string& text, UINT flags);
