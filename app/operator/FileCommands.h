#pragma once
// What the document's file commands ask of the windows beyond the file dialogs (FileChooser.h):
// the folder browser of the folder import and the G-code panel that takes a G-code file the job
// does not convert; and the outside file chooser program with its hand-over file. The window
// layer installs the browser and the panel at start-up; until then, and in tests, an absent
// browser answers "cancelled" and an absent panel takes nothing.
#include <functional>
#include <optional>

#include "platform/mfc/Mfc.h"

// The chosen folder, or nothing when the operator cancelled. title is the browser's title.
using FolderChooser = std::function<std::optional<CString>(const CString& title)>;
FolderChooser SetFolderChooser(FolderChooser chooser);

// Loads a G-code file into the G-code panel's queue; false when it did not take it.
using GCodePanelLoader = std::function<bool(const CString& path)>;
GCodePanelLoader SetGCodePanelLoader(GCodePanelLoader loader);

// Every file (not folder) of the folder as folder + "/" + name, appended to the list; the count.
int ListFilesInFolder(const CString& folder, CStringArray& list);
// Starts the outside file chooser "KRVFilePro.exe" (beside the executable, else on PATH) without
// a shell and with no arguments, and waits until it ends. Nothing happens when it cannot start.
void RunFileProgram();
// The first line of the program folder's "last_path.txt", which is then deleted; empty when the
// file is missing. The line is only ever opened as a file.
CString ReadLastPath();
