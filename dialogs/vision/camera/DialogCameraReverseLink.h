#pragma once
// The card's registration before a run reaches the head camera window and the reverse-side
// capture window through these links; the main view creates the capture window at start-up.

// Installs the card's registration hooks (on g_pCameraDlg and the capture window) and the main
// view's creation of the capture window. Call before the main view is made.
void InstallReverseCaptureLinks();
// Removes the card's registration hooks.
void UninstallReverseCaptureLinks();
