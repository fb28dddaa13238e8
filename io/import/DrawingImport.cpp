// The program-wide state of the drawing import: the installed filter chooser, the flags of a
// running import and the file-name helpers every reader's caller uses.
#include "io/import/DrawingImport.h"

std::atomic<int> g_bDwgExtracting{0};
std::atomic<int> g_bLoadFinished{0};

namespace {

// The chooser lives inside the function so that it exists at first use, even when another file
// installs one during static initialisation.
ImportFilterChooser& Chooser() {
    static ImportFilterChooser chooser;
    return chooser;
}

}  // namespace

CString FileNameOf(const CString& path) {
    const std::string text = path.GetString();
    const size_t slash = text.find_last_of("/\\");
    return CString(slash == std::string::npos ? text.c_str() : text.substr(slash + 1).c_str());
}

// Only the last dot counts: "part.v2.dxf" gives "part.v2", and ".dxf" gives an empty title.
CString FileTitleOf(const CString& path) {
    std::string name = FileNameOf(path).GetString();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return CString(name.c_str());
}

std::string FileExtensionOf(const CString& path) {
    const std::string text = path.GetString();
    const size_t slash = text.find_last_of("/\\");
    const size_t dot = text.rfind('.');
    // A dot before the last slash belongs to a folder: "jobs.old/part" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string extension = text.substr(dot + 1);
    // Only a to z are changed, whatever the locale; other bytes stay as they are.
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return extension;
}

ImportFilterChooser SetImportFilterChooser(ImportFilterChooser chooser) {
    ImportFilterChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

// The reference is to the installed chooser itself, so a later SetImportFilterChooser changes what
// the holder sees.
const ImportFilterChooser& InstalledImportFilterChooser() {
    return Chooser();
}
