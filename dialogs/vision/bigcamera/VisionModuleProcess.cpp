#include "dialogs/vision/bigcamera/VisionModuleProcess.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <filesystem>
#include <string>

#include "base/Log.h"

namespace fs = std::filesystem;

namespace {

fs::path Resolved(const CString& path) {
    std::error_code error;
    const fs::path canonical = fs::canonical(fs::path(path.str()), error);
    return error ? fs::path() : canonical;
}

bool IsOurs(int processId, const fs::path& executable) {
    if (processId <= 0 || executable.empty())
        return false;
    const fs::path folder = fs::path("/proc") / std::to_string(processId);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || status.st_uid != ::getuid())
        return false;
    std::error_code error;
    const fs::path exe = fs::read_symlink(folder / "exe", error);
    return !error && exe == executable;
}

}  // namespace

int RunProgram(const CString& path) {
    qint64 processId = 0;
    if (!QProcess::startDetached(QString::fromUtf8(path.GetString()), {}, QString(), &processId))
        return 0;
    return static_cast<int>(processId);
}

int FindProcessOfExecutable(const CString& path) {
    const fs::path executable = Resolved(path);
    if (executable.empty())
        return 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int processId = std::stoi(name);
        if (IsOurs(processId, executable))
            return processId;
    }
    return 0;
}

bool IsProcessOfExecutable(int processId, const CString& path) {
    return IsOurs(processId, Resolved(path));
}

bool TerminateProcessOfExecutable(int processId, const CString& path) {
    if (!IsOurs(processId, Resolved(path))) {
        WriteLog(("Vision module: process " + std::to_string(processId) + " is not " + path.str() +
                  " of this user; left running")
                     .c_str());
        return false;
    }
    return ::kill(processId, SIGKILL) == 0;
}

CString ExecutableFileName(const CString& path) {
    const std::string& text = path.str();
    const std::size_t last = text.find_last_of("/\\");
    return CString(last == std::string::npos ? text : text.substr(last + 1));
}
