#pragma once

class QApplication;
class CNewMotionCard;
class CRuviRIApp;

namespace ruviri {

// Process-wide set-up that must follow the creation of the QApplication: Qt on Linux
// switches C's number formatting to the system locale, which would write "1,5" into
// parameter files, so numbers go back to the "C" locale here. Message boxes of the
// core code are shown as Qt message boxes on the calling thread, which becomes the
// user-interface thread.
void InitApplicationProcess(QApplication& app);

// Fills FindWindowOfProcess with the X server's lookup when the windows are on X11 (the xcb
// platform); on any other platform it finds nothing, and one log line says so.
void InstallWindowOfProcessFinder();

// The layer panel's double click opens the layer path parameter window, and the panel's refresh
// fills that window's list again.
void InstallLayerPathWindow();
// The seal part dialog, the information sheet and the seal part codes of the file tree panel.
void InstallSealPartDialogs();
// The application's height map command (ID_HEIGHT_MAP) opens the height map dialog.
void InstallHeightMapDialog();
// The projector command (ID_PROJECTOR) shows the main frame's projector dialog; the bottom panel's
// projection box, the calibration prompt and the top camera's dialogs reach it through the frame.
void InstallProjectorDialog();

// The tool-button bar's button 1743 opens the edge detection dialog, and the card's flange
// measurement reads the held Q key and asks for its hole count in the one-line prompt.
void InstallEdgeDetectionDialog();

// The tool-button bar makes the path bar, hidden, which its button 1694 shows and hides.
void InstallPathBar();

// The size-mark teeth tool window of the window opener, the tool-button bar's align panel
// (11098) and the file tree panel's barcode settings (1489).
void InstallDrawingToolWindows();

// The machine's parameter set lives in the motion card object. The shell creates that object,
// loads the parameter file of the program folder into it and points the layers below at its
// live record (the curve settings, the arc slow-down, the view controls, the language setting);
// opening the card itself is the motion card driver's work. Returns the card, which lives as
// long as the process.
CNewMotionCard& InitMachineCard();

// Points the application's arrow-key jog at the machine card of InitMachineCard.
void InstallCardJogHook(CRuviRIApp& app);

}  // namespace ruviri
