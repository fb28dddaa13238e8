/*
 * Gives the process-wide display state its single storage and start values, shared by all threads
 * and documents.
 */
#include "app/document/DocDisplayState.h"

CSemaphore g_csGCodeLock;
std::atomic<int> g_bPagesReady{1};
std::atomic<int> g_bDocReady{1};
DocProgress g_dProgress[2];
std::atomic<int> g_aiDisplayFlags[kDisplayFlagCount]{};
std::atomic<int> g_iEditMode{0};
std::atomic<int> g_iDrawState{0};
std::atomic<int> g_bShowNestResult{0};
