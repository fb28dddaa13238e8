#pragma once
// The file-name chooser of the document's file commands: the platform's open-file and save-file
// dialogs as the non-window code asks for them. The window layer installs the real dialogs at
// start-up; tests install a scripted chooser. With none installed every request is cancelled.
#include <functional>
#include <optional>

#include "platform/mfc/Mfc.h"

// Dialog options, with the values the file dialogs of the platform give them.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

enum class FileChooserMode { Open, Save };

struct FileChooserRequest {
    FileChooserMode mode = FileChooserMode::Open;
    // MFC's filter form: "Path Files (*.lip)|*.lip||".
    CString filter;
    CString defaultExtension;  // without the dot; empty for none
    CString initialName;       // empty for none
    DWORD options = 0;
};

// The chosen path, or nothing when the operator cancelled.
using FileChooser = std::function<std::optional<CString>(const FileChooserRequest& request)>;

// Installs the chooser and returns the one it replaces; an empty function removes it.
FileChooser SetFileChooser(FileChooser chooser);
// Asks the installed chooser; nothing when there is none or the operator cancelled.
std::optional<CString> ChooseFile(const FileChooserRequest& request);
