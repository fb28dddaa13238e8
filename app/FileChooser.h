#pragma once
// The file and folder choosers that the document's file commands ask, and the G-code panel that
// takes a G-code file the job does not convert. The window layer installs them at start-up (its
// file dialog, folder browser and G-code queue panel); until then, and in tests, a chooser that is
// not installed answers "cancelled" and an absent panel takes nothing.
#include <functional>

#include "platform/mfc/Mfc.h"

struct FileChooserRequest {
    enum Kind { kOpen, kSave, kFolder } kind = kOpen;
    // The dialog's title (the folder browser's), default extension and MFC filter text.
    CString title;
    CString defaultExtension;
    CString filter;
};

// False when the operator cancelled; otherwise path is the chosen file or folder.
using FileChooser = std::function<bool(const FileChooserRequest& request, CString& path)>;
// Installs the chooser and returns the one it replaces; an empty function removes it.
FileChooser SetFileChooser(FileChooser chooser);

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
