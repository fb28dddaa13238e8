/*
 * Replaces a file's contents in one step, so that the path holds either the old contents or the
 * complete new ones. The bytes go to a temporary file beside the target, are forced to disk and
 * only then renamed over it. The overload taking bytes wraps them in a writer callback and uses
 * the same path. Failures, including exceptions from the writer, come back as text in the result,
 * and the failure paths after the temporary file is created unlink it.
 */
#include "platform/mfc/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/mfc/File.h"

namespace ruviri {
namespace {

std::string ErrnoText(const std::string& what, int osError) {
    return what + ": " + std::strerror(osError);
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; a failure here does not undo the write.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    return WriteFileAtomically(path, [bytes](CStdioFile& file) {
        if (!bytes.empty())
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        return true;
    });
}

AtomicWriteResult WriteFileAtomically(const std::string& path,
                                      const std::function<bool(CStdioFile& file)>& writer) {
    AtomicWriteResult result;
    if (path.empty() || path.back() == '/') {
        result.error = "invalid file name: " + path;
        return result;
    }
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        result.error = "a folder is in the way: " + path;
        return result;
    }
    // The rename would replace a file that was made read-only (by its mode, as the read-only
    // attribute of other systems, or for this user) without asking: such a file is kept.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        result.error = ErrnoText("the file is read-only: " + path, EACCES);
        return result;
    }

    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkstemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
    std::string tempPath = path + ".tmp-XXXXXX";
    std::vector<char> name(tempPath.begin(), tempPath.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        result.error = ErrnoText("cannot create a temporary file beside " + path, errno);
        return result;
    }
    // From here tempPath is the real name, which the clean-up needs. mkstemp creates the file with
    // owner-only access, so the mode is then set to the old file's, or to 0644 for a new one.
    tempPath = name.data();
    ::fchmod(fd, exists ? (old.st_mode & 07777) : 0644);

    FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        result.error = ErrnoText("cannot open " + tempPath, errno);
        ::close(fd);
        ::unlink(tempPath.c_str());
        return result;
    }

    CStdioFile file(stream, tempPath.c_str());
    bool written = false;
    try {
        // An empty writer counts as success and produces an empty file.
        written = writer ? writer(file) : true;
        if (!written)
            result.error = "writing " + path + " failed";
    } catch (const std::exception& error) {
        result.error = "writing " + path + " failed: " + error.what();
    } catch (...) {
        result.error = "writing " + path + " failed";
    }

    stream = file.m_pStream;  // the writer must not close it, but may have
    // Detaching the stream leaves closing it to the code below, where the result can be checked.
    file.m_pStream = nullptr;
    if (!stream) {
        if (written)
            result.error = "the writer closed " + tempPath;
        ::unlink(tempPath.c_str());
        return result;
    }
    // fflush hands the buffered bytes to the system and fsync forces them to disk; both must come
    // before the rename, or a crash could leave the new name on incomplete data.
    bool flushed = std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
    // Saved now because fclose may change errno.
    const int flushError = errno;
    const bool closed = std::fclose(stream) == 0;
    // When the writer itself failed, its own message is kept.
    if (written && !(flushed && closed)) {
        result.error = ErrnoText("writing " + path + " failed", flushed ? errno : flushError);
        written = false;
    }
    if (!written) {
        ::unlink(tempPath.c_str());
        return result;
    }
    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
        result.error = ErrnoText("cannot replace " + path, errno);
        ::unlink(tempPath.c_str());
        return result;
    }
    SyncFolder(FolderOf(path));
    result.ok = true;
    return result;
}

}  // namespace ruviri
