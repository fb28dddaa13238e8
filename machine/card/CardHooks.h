#pragma once
// The links of the card object to the layers above it, filled in at start-up.
#include <functional>
#include <string>
#include <vector>

#include "geometry/math/Point3D.h"
#include "platform/mfc/String.h"

class CNewMotionCard;
class PointSegment;

namespace ruviri {

// Ends the program with an exit code. The default ends the process; a test installs one that
// records the call, and the card operation that asked then returns as a failure.
using ProgramExitHook = std::function<void(int exitCode)>;
// Installs the hook and returns the previous one; an empty hook restores the default.
ProgramExitHook SetProgramExitHook(ProgramExitHook hook);
void EndProgram(int exitCode);

// The libraries that the parameter load reads beside the machine parameter file, each loaded by
// the subsystem that owns it. The parameter load calls the material library, then reads the
// cutter lists "ToolInfo.lib", the mill-tool information library "MillToolInfo.lib" and the mill
// tool library "MillToolLib.ini" itself.
struct CardLibraryLoaders {
    std::function<void(CNewMotionCard&)> loadMaterialLibrary;
};
// Installs the loaders and returns the previous ones.
CardLibraryLoaders SetCardLibraryLoaders(CardLibraryLoaders loaders);
const CardLibraryLoaders& GetCardLibraryLoaders();

// What the motion routines tell the main window and the view: a main-window command
// (ID_RUN_PANEL_RESUMED, ID_RUN_PANEL_PAUSED, ID_RUN_PANEL_STOPPED, ID_RUN_PAUSED, ID_RUN_ALARM), the run
// state of the view (1 running, 2 paused) and the bottom panel's status line. The cutting runs also set the
// left panel's current cut count (the panel keeps it under "CUTTINGMUBER", "CURRENT") and add it to the total
// cut count ("CUTTINGMUBER", "TOTAL"), read the job options panel's repeat count and tell the main frame that
// a job finished. Unset members do nothing; an unset repeat count reads as 1.
struct CardOperatorHooks {
    std::function<void(int command)> sendMainWindowCommand;
    std::function<void(int state)> setViewRunState;
    std::function<void(const std::string& text)> showStatusLine;
    std::function<void(int count)> setCutCount;
    std::function<void()> addCutCountToTotal;
    std::function<int()> getRepeatCount;
    std::function<void()> notifyJobFinished;
    // The job start: the view's edit mode (read and set; 8 is the manual cutting order), whether
    // the loaded job is a G-code program, and the top-camera location dialog, shown modally. What
    // a job is made of is read once, when it starts (DescribeCuttingJob): the runs read that
    // description, not these hooks.
    std::function<int()> getEditMode;
    std::function<void(int mode)> setEditMode;
    std::function<bool()> isGCodeJobLoaded;
    std::function<void()> showTopCameraDialog;
    // The page run across the pages: the left panel's selected page (unset: -1, the document's
    // current page stands for it) and its selection put back to the first entry.
    std::function<int()> getSelectedPage;
    std::function<void()> resetPageSelection;
    // The G-code program run: the main window's program as its block pointers (the blocks stay
    // the window's), the program's size in X and Y (mm), and the bottom panel's start button
    // back to idle when the run ends. Unset: no program.
    std::function<std::vector<PointSegment*>()> getGCodeBlocks;
    std::function<double()> getGCodeSizeX;
    std::function<double()> getGCodeSizeY;
    std::function<void()> setBottomPanelIdle;
};
// Installs the hooks and returns the previous ones.
CardOperatorHooks SetCardOperatorHooks(CardOperatorHooks hooks);
// Changes some of the hooks in one step: a run calling them meanwhile finds either the old or the
// new ones, never a hook cleared in between. The change runs under the hooks' lock: it sets hooks
// and calls none. The hooks it replaces are let go once the lock is given up, so that their own
// state may reach the hooks when it goes (as for MergeCardOperatorHooks).
void ChangeCardOperatorHooks(const std::function<void(CardOperatorHooks& hooks)>& change);
// Puts the set members of hooks in place of the installed ones in one step; the others stay.
void MergeCardOperatorHooks(CardOperatorHooks hooks);
void SendMainWindowCommand(int command);
void SetViewRunState(int state);
void ShowStatusLine(const std::string& text);
void SetCutCount(int count);
void AddCutCountToTotal();
int GetRepeatCount();
void NotifyJobFinished();
// Unset: the edit mode reads as 0, no G-code program is loaded, and there is no dialog.
int GetEditMode();
void SetEditMode(int mode);
bool IsGCodeJobLoaded();
bool HasTopCameraDialog();
void ShowTopCameraDialog();
int GetSelectedPage();
void ResetPageSelection();
std::vector<PointSegment*> GetGCodeBlocks();
double GetGCodeSizeX();
double GetGCodeSizeY();
void SetBottomPanelIdle();

// The head camera window of the head offset measurement, reached from the card's worker (the
// window's own thread does the showing): shown over the others with its preview running (false
// when the program has no camera window); the operator's confirmation ("Done") taken and the
// centre of the mark in view measured: 0 no confirmation yet, 1 measured into x and y (the mark's
// machine position, mm), -1 confirmed but no mark measured, -2 the operator closed the window;
// hidden again. And what a head cut, along the axes' positions (mm), for the simulated machine's
// camera scene. Unset members: no camera window, nothing drawn.
struct CardCameraHooks {
    std::function<bool()> showHeadCamera;
    std::function<int(double& x, double& y)> takeConfirmedCentre;
    std::function<void()> hideHeadCamera;
    std::function<void(int head, const std::vector<CPoint3D>& axisPath)> showCut;
};
// Installs the hooks and returns the previous ones; call while no motion runs.
CardCameraHooks SetCardCameraHooks(CardCameraHooks hooks);
const CardCameraHooks& GetCardCameraHooks();

// What the machine's push buttons and the material feed tell the main frame and its panels: the
// frame's stopped flag (read and set), a command posted to the bottom control panel
// (IDC_START_PAUSE, IDC_RETURN_TO_ORIGIN), the bottom panel's stopped display, the
// small-table panel's raise and lower, and the bottom panel's feed button. Unset members do
// nothing; an unset stopped flag reads as "stopped" while no job runs on card 1.
struct CardPanelHooks {
    std::function<bool()> isFrameStopped;
    std::function<void(bool stopped)> setFrameStopped;
    std::function<void(int command)> postBottomPanelCommand;
    std::function<void()> showBottomPanelStopped;
    std::function<void()> raiseSmallTable;
    std::function<void()> lowerSmallTable;
    std::function<void(bool enabled)> enableFeedButton;
};
// Installs the hooks and returns the previous ones; call while no motion runs.
CardPanelHooks SetCardPanelHooks(CardPanelHooks hooks);
const CardPanelHooks& GetCardPanelHooks();
// A command sent to a window that a lower layer holds only as a pointer (the height-map dialog of
// a map gets IDC_HEIGHT_MAP_PROBED when its probing ended). Installs the hook and returns the previous one;
// an unset hook and a null window do nothing.
using WindowCommandHook = std::function<void(void* window, int command)>;
WindowCommandHook SetWindowCommandHook(WindowCommandHook hook);
void SendWindowCommand(void* window, int command);

// The end of a run switched the blow-off on: the main window's panel shows it. Installs the hook
// and returns the previous one; an empty hook does nothing.
using BlowOffHook = std::function<void()>;
BlowOffHook SetBlowOffHook(BlowOffHook hook);
void NotifyBlowOffStarted();

// The main window's inkjet coder: prints the lines (line width in characters) through its
// handshake; false when there is no coder window, it is disabled, not ready, or the link is down.
// Unset: no coder.
using CoderPrintHook = std::function<bool(const std::vector<CString>& lines, int width)>;
CoderPrintHook SetCoderPrintHook(CoderPrintHook hook);
bool SendCoderPrintLines(const std::vector<CString>& lines, int width);

// What the flange measurement asks of the window layer: whether the operator holds the Q key
// down, and a number typed into the text prompt with the prompt's text (false when cancelled).
// Unset: Q is never down and the prompt is cancelled.
struct CardMeasureHooks {
    std::function<bool()> isQKeyDown;
    std::function<bool(const CString& prompt, CString& answer)> askText;
};
// Installs the hooks and returns the previous ones.
CardMeasureHooks SetCardMeasureHooks(CardMeasureHooks hooks);
bool IsQKeyDown();
bool AskText(const CString& prompt, CString& answer);

}  // namespace ruviri
