/*
 * Lists, creates and deletes folders for the rest of the program. Listing and deletion share
 * EntryNames, which splits a folder's entries by IsFolder, so both treat a link as a file. File
 * system errors are swallowed and show only in a missing entry, a missing folder or a false
 * result.
 */
#include "vision/halcon/FolderFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ProgramFolder.h"
#include "platform/halcon/FileOperators.h"
#include "platform/halcon/HException.h"

namespace fs = std::filesystem;

namespace {

// symlink_status looks at the link itself, so a link to a folder is no folder here and the
// recursive delete does not descend into its target. A missing path also gives false.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// Entry names of a folder in byte order; none when it cannot be read.
std::vector<std::string> EntryNames(const std::string& folder, bool wantFolders) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    // An error while stepping ends the loop and keeps the names found so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const bool isFolder = IsFolder(it->path());
        if (isFolder == wantFolders)
            names.push_back(it->path().filename().string());
    }
    // The directory iterator promises no order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

int AppendEntries(const CString& folder, CStringArray& out, bool wantFolders) {
    int appended = 0;
    for (const std::string& name : EntryNames(folder.str(), wantFolders)) {
        out.Add(CString(folder.str() + "/" + name));
        ++appended;
    }
    return appended;
}

}  // namespace

CString GetProgramFolder() {
    return CString(ruviri::ProgramFolder());
}

void CreateFoldersForPath(const CString& path) {
    const std::string& text = path.str();
    const std::size_t last = text.find_last_of('/');
    if (last == std::string::npos)
        return;
    // Every prefix that ends before a "/", shortest first, so parents exist before children.
    for (std::size_t at = text.find('/'); at != std::string::npos && at <= last;
         at = text.find('/', at + 1)) {
        // A leading "/" would give an empty prefix. For "/a/b/c.txt" the folders tried are "/a"
        // and "/a/b".
        if (at == 0)
            continue;  // the root
        const fs::path folder(text.substr(0, at));
        std::error_code error;
        // This test follows links, unlike IsFolder, so a link to a folder serves as a parent.
        if (!fs::is_directory(folder, error))
            fs::create_directory(folder, error);
    }
}

bool FileExists(const char* path) {
    struct stat status;
    return path && ::stat(path, &status) == 0;
}

int ListSubfolders(const CString& folder, CStringArray& folders) {
    return AppendEntries(folder, folders, true);
}

int ListFiles(const CString& folder, CStringArray& files) {
    return AppendEntries(folder, files, false);
}

bool DeleteFolderFiles(const char* folder) {
    if (!folder)
        return false;
    const std::string base(folder);
    // The names are collected before anything is deleted, so the deletions cannot disturb a
    // running iteration. A subfolder's result is ignored, because a leftover one blocks the final
    // removal anyway.
    for (const std::string& name : EntryNames(base, true))
        DeleteFolderFiles((base + "/" + name).c_str());
    for (const std::string& name : EntryNames(base, false)) {
        // Caught per file, so one failure does not stop the remaining deletions.
        try {
            ruviri::halcon::DeleteFile((base + "/" + name).c_str());
        } catch (const ruviri::halcon::HException&) {
            // The folder then stays, and its removal below reports the failure.
        }
    }
    std::error_code error;
    // fs::remove would also delete a plain file or a link, so anything but a folder is turned away
    // first.
    if (!IsFolder(fs::path(base)))
        return false;
    // Removes only an empty folder; whatever survived above makes this false.
    return fs::remove(fs::path(base), error) && !error;
}

void CreateFolderIfMissing(const CString& folder) {
    std::error_code error;
    if (!fs::is_directory(fs::path(folder.str()), error))
        fs::create_directory(fs::path(folder.str()), error);
}
