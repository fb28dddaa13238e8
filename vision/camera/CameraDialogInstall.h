#pragma once
// The main view's part in the camera window: create it hidden at start-up, replace it on the
// restart message, stop its capture and delete it at the end.

// Creates the one camera window (hidden, no parent) into g_pCameraDlg, installs the restart
// routine and the simulated camera's pose source on the program's card.
void InstallCameraDialog();
// Stops the capture and deletes the window; g_pCameraDlg is null afterwards.
void UninstallCameraDialog();
// The restart message 1160: a new window replaces the old one, previews and comes to the front.
void RestartCameraDialog();
