#include "dialogs/settings/ProcessParaFolder.h"

#include <filesystem>
#include <system_error>

#include "base/Log.h"
#include "vision/halcon/FolderFiles.h"

namespace fs = std::filesystem;

namespace {

void LogRefused(const char* operation, const CString& name) {
    CString line;
    line.Format(" %s: the parameter set name \"%s\" is not one folder name; nothing was changed", operation,
                name.GetString());
    WriteLog(line.GetString());
}

void LogFailed(const char* what, const CString& folder) {
    CString line;
    line.Format(" The process parameter folder \"%s\" could not be %s", folder.GetString(), what);
    WriteLog(line.GetString());
}

// A folder itself, not a link to one.
bool IsRealFolder(const CString& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(fs::path(path.str()), error));
}

bool IsThere(const CString& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(fs::path(path.str()), error));
}

}  // namespace

bool CProcessParaFolder::IsPlainFolderName(const CString& name) {
    if (name.IsEmpty())
        return false;
    // "/" joins paths and makes a name absolute; "\" is the separator of the names that older
    // installations wrote; ".." anywhere could climb out of the folder once joined.
    if (name.FindOneOf("/\\") >= 0)
        return false;
    return name != "." && name.Find("..") < 0;
}

CString CProcessParaFolder::GetProcessParaFolder() const {
    return GetProgramFolder() + "/Files/ProcessPara/";
}

int CProcessParaFolder::CreateProcessParaFolder(const CString& name) const {
    if (!IsPlainFolderName(name)) {
        LogRefused("Create the process parameter folder", name);
        return 0;
    }
    const CString folder = GetProcessParaFolder() + name;
    CreateFolderIfMissing(folder);
    if (IsRealFolder(folder))
        return 1;
    LogFailed("created", folder);
    return 0;
}

int CProcessParaFolder::DeleteProcessParaFolder(const CString& name) const {
    if (!IsPlainFolderName(name)) {
        LogRefused("Delete the process parameter folder", name);
        return 0;
    }
    const CString folder = GetProcessParaFolder() + name;
    if (IsRealFolder(folder)) {
        DeleteFolderFiles(folder.GetString());
    } else if (IsThere(folder)) {
        // A link (or a file) under the set's name: only it goes, never what a link points to.
        std::error_code error;
        fs::remove(fs::path(folder.str()), error);
    }
    if (!IsThere(folder))
        return 1;
    LogFailed("deleted", folder);
    return 0;
}

int CProcessParaFolder::ListProcessParaFolders(CStringArray& folders) const {
    folders.RemoveAll();
    CString folder = GetProcessParaFolder();
    // Without the trailing separator, so that each entry is the folder, one "/" and the name.
    folder = folder.Left(folder.GetLength() - 1);
    ListSubfolders(folder, folders);
    return static_cast<int>(folders.GetSize());
}
