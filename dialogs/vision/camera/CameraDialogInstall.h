#pragma once
// The main view's part in the camera window: create it hidden at start-up, replace it on the
// restart message, stop its capture and delete it at the end.

// Reads the camera simulation file of the parameter folder (its complaints go to the log),
// installs the simulated camera's pose source on card and the restart routine, and creates the
// one camera window (hidden, no parent, working on card) into g_pCameraDlg.
class CNewMotionCard;
void InstallCameraDialog(CNewMotionCard& card);
// The card's links to the head camera window of the head offset measurement (CardCameraHooks),
// on the program's one camera window g_pCameraDlg, and the simulated machine's drawing of what a
// tool cut into the camera scene. InstallCameraDialog installs them; UninstallCameraDialog removes them.
void InstallHeadCameraHooks();
// Stops the capture and deletes the window; g_pCameraDlg is null afterwards.
void UninstallCameraDialog();
// The restart message WM_RESTART_CAMERA: a new window on card replaces the old one, previews and
// comes to the front.
void RestartCameraDialog(CNewMotionCard& card);
