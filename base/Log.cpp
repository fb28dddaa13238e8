#include "base/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>

#include "base/ProgramFolder.h"
#include "base/SemaphoreLock.h"

namespace {

// The log's own critical section.
CSemaphore& LogSection() {
    static CSemaphore section;
    return section;
}

std::string& CachedLogPath() {
    static std::string path;
    return path;
}

// Fills the cached path on first use; the caller holds the log section.
const std::string& LogPathLocked() {
    std::string& path = CachedLogPath();
    if (path.empty())
        path = ruviri::ProgramFolder() + "/Log/krv.log";
    return path;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

void WriteLogLocked(const char* text) {
    const std::string& path = LogPathLocked();
    // The folder is made again when the operator deleted it, so lines are not lost until the next start.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Exclusive access: another program holding a lock on the file costs this line.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return;
    }
    if (status.st_size > kLogSizeLimit && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }

    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M:%S]", &local);

    // Every line reads "[stamp] text": texts that start with their own space keep it, the others
    // get one, so the log has one form whichever caller wrote the line.
    std::string line = stamp;
    if (text != nullptr && *text != '\0') {
        if (*text != ' ')
            line += ' ';
        line += text;
    }
    line += "\r\n";
    WriteAll(fd, line);  // one write call for the whole line where the system allows it
    ::close(fd);         // closing also releases the lock
}

}  // namespace

void WriteLog(const char* text) {
    try {
        CSemaphoreLock lock(&LogSection());
        WriteLogLocked(text);
    } catch (...) {
        // The log never reports a failure to its caller.
    }
}

namespace ruviri {
const char* LogFilePath() {
    CSemaphoreLock lock(&LogSection());
    return LogPathLocked().c_str();
}
}  // namespace ruviri
