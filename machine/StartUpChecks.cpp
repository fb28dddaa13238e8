/*
 * Clears leftovers of interrupted saves from the program folder, then tests whether a file can be
 * created there and warns the user if not. TidyProgramFolder runs both steps in that order, and
 * the name test decides which files the sweep may delete. A failed deletion is logged and the
 * sweep goes on.
 */
#include "machine/StartUpChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"

namespace ruviri {
namespace {

constexpr int kTextFolderReadOnly = 2835;
constexpr char kTempMark[] = ".tmp-";
constexpr std::size_t kTempSuffix = 6;
// Deep enough for the program's own folders (templates, process sets), bounded for a folder
// that holds a link loop or a large tree of jobs.
constexpr int kMaxDepth = 6;

}  // namespace

bool IsStaleTemporaryFileName(const std::string& name) {
    const std::size_t markLength = sizeof kTempMark - 1;
    if (name.size() < 1 + markLength + kTempSuffix)
        return false;
    // The place where the mark must start, counted from the end. For "a.ini.tmp-Ab12Cd", 16
    // characters, it is 16 - 6 - 5 = 5. The length check above keeps the subtraction from wrapping
    // and asks for at least one character before the mark.
    const std::size_t mark = name.size() - kTempSuffix - markLength;
    if (name.compare(mark, markLength, kTempMark) != 0)
        return false;
    for (std::size_t i = name.size() - kTempSuffix; i < name.size(); ++i) {
        // The cast matters: isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

std::vector<std::string> RemoveStaleTemporaryFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // An error while opening or advancing ends the sweep without a throw, and the paths removed so
    // far are still returned.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Entries directly in the folder have depth 0, so files at depth 6 are still examined but
        // folders there are not entered.
        if (it.depth() >= kMaxDepth)
            it.disable_recursion_pending();
        std::error_code statusError;
        // is_regular_file follows links, so the second test is what keeps a link to a regular file
        // from being removed.
        if (!it->is_regular_file(statusError) || it->is_symlink(statusError))
            continue;
        const std::string name = it->path().filename().string();
        if (!IsStaleTemporaryFileName(name))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            removed.push_back(it->path().string());
            WriteLog((" removed the temporary file of an interrupted save: " + it->path().string()).c_str());
        } else {
            WriteLog(("error - the temporary file of an interrupted save could not be removed: " +
                      it->path().string() + ": " + removeError.message())
                         .c_str());
        }
    }
    return removed;
}

std::string FolderWriteProblem(const std::string& folder) {
    std::string probe = folder + "/.write-test-XXXXXX";
    // mkstemp replaces the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return folder + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(name.data());
    return {};
}

void TidyProgramFolder() {
    const std::string folder = ProgramFolder();
    RemoveStaleTemporaryFiles(folder);
    const std::string problem = FolderWriteProblem(folder);
    if (problem.empty())
        return;
    const std::string text = TextOrBuiltin(kTextFolderReadOnly) + "\n" + problem;
    WriteLog(("error - " + text).c_str());
    AfxMessageBox(text.c_str(), MB_ICONWARNING);
}

}  // namespace ruviri
