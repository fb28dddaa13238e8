/*
 * Implements file access through a stdio stream on a POSIX descriptor, an in-memory file with the
 * same interface, and line-based text reading and writing. For stream files, Open sets m_pStream
 * and the other calls use it until Close or Abort clears it; on a closed one Read, Write, Seek and
 * SetLength throw invalidFile, while the position and length are 0. System errors become a
 * CFileException through OsErrorToException. As stdio buffers writes, a full disk may show only at
 * Flush or Close.
 */
#include "platform/mfc/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

void FillException(CFileException* error, int osError, const char* fileName) {
    if (error)
        *error = CFileException(CFileException::OsErrorToException(osError), osError, fileName);
}

}  // namespace

CFile::CFile(const char* fileName, UINT openFlags) {
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

// A destructor must not throw, so it uses Abort; an error in writing the last buffered bytes goes
// unnoticed unless Close was called first.
CFile::~CFile() {
    Abort();
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
    if (m_pStream)
        Abort();
    if (!fileName || !*fileName) {
        if (error)
            *error = CFileException(CFileException::badPath, ENOENT, fileName);
        return FALSE;
    }
    // The low two bits hold the access mode: modeCreate | modeWrite is 0x1001, which gives access
    // 1 and the flags O_WRONLY, O_CREAT and O_TRUNC.
    const UINT access = openFlags & 0x3;
    int flags = access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    flags |= O_CLOEXEC;
    const int fd = ::open(fileName, flags, 0666);
    if (fd < 0) {
        FillException(error, errno, fileName);
        return FALSE;
    }
    // POSIX lets a folder be opened for reading, and only later reads would fail, so it is refused
    // here.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        FillException(error, EISDIR, fileName);
        return FALSE;
    }
    // fdopen does not truncate for "wb", so a file opened with modeNoTruncate keeps its content.
    const char* streamMode = access == modeWrite ? "wb" : access == modeReadWrite ? "r+b" : "rb";
    m_pStream = ::fdopen(fd, streamMode);
    if (!m_pStream) {
        // Saved first, as close may change errno.
        const int osError = errno;
        ::close(fd);
        FillException(error, osError, fileName);
        return FALSE;
    }
    m_strFileName = fileName;
    m_bWritten = false;
    return TRUE;
}

void CFile::ThrowErrno(int osError) const {
    AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName.GetString());
}

void CFile::Close() {
    if (!m_pStream)
        return;
    // The member is cleared before anything can throw, so the object counts as closed even after a
    // failure and the destructor does not close the stream twice.
    FILE* stream = m_pStream;
    m_pStream = nullptr;
    const bool failed = std::fflush(stream) != 0;
    // Kept because fclose may overwrite errno; the flush error is the one reported when both fail.
    const int osError = errno;
    const bool closeFailed = std::fclose(stream) != 0;
    if (m_bWritten && (failed || closeFailed))
        ThrowErrno(failed ? osError : errno);
}

void CFile::Abort() {
    if (!m_pStream)
        return;
    std::fclose(m_pStream);
    m_pStream = nullptr;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName.GetString());
    if (count == 0)
        return 0;
    const std::size_t got = std::fread(buffer, 1, count, m_pStream);
    // A short count alone is the end of the file, not an error: with 3 bytes left, a request for
    // 10 returns 3.
    if (got < count && std::ferror(m_pStream))
        ThrowErrno(errno);
    return static_cast<UINT>(got);
}

void CFile::Write(const void* buffer, UINT count) {
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName.GetString());
    if (count == 0)
        return;
    m_bWritten = true;
    if (std::fwrite(buffer, 1, count, m_pStream) != count)
        ThrowErrno(errno);
}

void CFile::Flush() {
    if (m_pStream && std::fflush(m_pStream) != 0)
        ThrowErrno(errno);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName.GetString());
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    if (::fseeko(m_pStream, static_cast<off_t>(offset), whence) != 0)
        ThrowErrno(errno);
    return GetPosition();
}

ULONGLONG CFile::GetPosition() const {
    if (!m_pStream)
        return 0;
    const off_t at = ::ftello(m_pStream);
    return at < 0 ? 0 : static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
    if (!m_pStream)
        return 0;
    // Bytes still in the stream's buffer are not in the size fstat reports, so they are written
    // out first.
    std::fflush(m_pStream);
    struct stat info {};
    if (::fstat(::fileno(m_pStream), &info) != 0)
        return 0;
    return static_cast<ULONGLONG>(info.st_size);
}

void CFile::SetLength(ULONGLONG newLength) {
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName.GetString());
    // Otherwise buffered bytes could be written after the cut and lengthen the file again.
    std::fflush(m_pStream);
    if (::ftruncate(::fileno(m_pStream), static_cast<off_t>(newLength)) != 0)
        ThrowErrno(errno);
}

CString CFile::GetFileName() const {
    const int slash = m_strFileName.ReverseFind('/');
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

BOOL CFile::GetStatus(CFileStatus& status) const {
    if (m_strFileName.IsEmpty())
        return FALSE;
    return GetStatus(m_strFileName.GetString(), status);
}

BOOL CFile::GetStatus(const char* fileName, CFileStatus& status) {
    if (!fileName || !*fileName)
        return FALSE;
    struct stat info {};
    if (::stat(fileName, &info) != 0)
        return FALSE;
    status.m_ctime = CTime(info.st_ctime);
    status.m_mtime = CTime(info.st_mtime);
    status.m_atime = CTime(info.st_atime);
    status.m_size = S_ISDIR(info.st_mode) ? 0 : static_cast<ULONGLONG>(info.st_size);
    status.m_attribute = normal;
    if (S_ISDIR(info.st_mode))
        status.m_attribute |= directory;
    if (::access(fileName, W_OK) != 0)
        status.m_attribute |= readOnly;
    const char* slash = std::strrchr(fileName, '/');
    const char* base = slash ? slash + 1 : fileName;
    if (base[0] == '.' && base[1] != '\0' && std::strcmp(base, "..") != 0)
        status.m_attribute |= hidden;
    char full[PATH_MAX];
    const char* name = ::realpath(fileName, full) ? full : fileName;
    std::strncpy(status.m_szFullName, name, sizeof status.m_szFullName - 1);
    status.m_szFullName[sizeof status.m_szFullName - 1] = '\0';
    return TRUE;
}

void CFile::Rename(const char* oldName, const char* newName) {
    if (!oldName || !newName || std::rename(oldName, newName) != 0) {
        const int osError = oldName && newName ? errno : ENOENT;
        AfxThrowFileException(CFileException::OsErrorToException(osError), osError, oldName);
    }
}

void CFile::Remove(const char* fileName) {
    if (!fileName || std::remove(fileName) != 0) {
        const int osError = fileName ? errno : ENOENT;
        AfxThrowFileException(CFileException::OsErrorToException(osError), osError, fileName);
    }
}

CMemFile::CMemFile(UINT growBytes) {
    m_bytes.reserve(growBytes);
}

CMemFile::CMemFile(const BYTE* buffer, UINT size, UINT /*growBytes*/) {
    if (buffer && size > 0)
        m_bytes.assign(buffer, buffer + size);
}

BOOL CMemFile::Open(const char* /*fileName*/, UINT /*openFlags*/, CFileException* error) {
    if (error)
        *error = CFileException(CFileException::genericException);
    return FALSE;
}

// Discards the content, so GetBytes must be read before closing.
void CMemFile::Close() {
    m_bytes.clear();
    m_position = 0;
}

void CMemFile::Abort() {
    Close();
}

UINT CMemFile::Read(void* buffer, UINT count) {
    // Seek may leave the position past the end; testing it first keeps the subtraction below from
    // wrapping around. With 10 bytes and position 8, a request for 5 copies 2.
    if (m_position >= m_bytes.size() || count == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
    if (count == 0)
        return;
    // Writing past the end fills the gap with zeros: 4 bytes, position 6 and 2 new bytes give a
    // size of 8, with bytes 4 and 5 zero.
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
    const LONGLONG base = from == current ? static_cast<LONGLONG>(m_position)
                          : from == end   ? static_cast<LONGLONG>(m_bytes.size())
                                          : 0;
    const LONGLONG target = base + offset;
    // Only a target before the start is refused, and the old position is then kept; offset -2 from
    // the end of 10 bytes gives 8.
    if (target < 0)
        AfxThrowFileException(CFileException::badSeek, EINVAL);
    m_position = static_cast<std::size_t>(target);
    return m_position;
}

void CMemFile::SetLength(ULONGLONG newLength) {
    m_bytes.resize(static_cast<std::size_t>(newLength));
    // A position past the new end is pulled back to it.
    m_position = std::min(m_position, m_bytes.size());
}

CStdioFile::CStdioFile(const char* fileName, UINT openFlags) {
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

CStdioFile::CStdioFile(FILE* stream, const char* fileName) {
    m_pStream = stream;
    m_strFileName = fileName ? fileName : "";
}

BOOL CStdioFile::ReadString(CString& text) {
    text.Empty();
    if (!m_pStream)
        return FALSE;
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = ::getline(&line, &capacity, m_pStream);
    if (length < 0) {
        // getline may have allocated the buffer even when it reads nothing, so it is freed here
        // too.
        std::free(line);
        return FALSE;
    }
    // For "ab\r\n" the length goes from 4 to 3 to 2. A last line without a line end is still
    // returned, and an empty line gives TRUE with empty text.
    if (length > 0 && line[length - 1] == '\n')
        --length;
    if (length > 0 && line[length - 1] == '\r')
        --length;
    text = CString(line, static_cast<int>(length));
    std::free(line);
    return TRUE;
}

char* CStdioFile::ReadString(char* buffer, UINT maxCount) {
    if (!m_pStream || !buffer || maxCount == 0)
        return nullptr;
    // fgets takes an int, and a larger count would turn negative in the cast.
    if (maxCount > static_cast<UINT>(INT_MAX))
        maxCount = INT_MAX;
    return std::fgets(buffer, static_cast<int>(maxCount), m_pStream);
}

void CStdioFile::WriteString(const char* text) {
    if (!text)
        return;
    Write(text, static_cast<UINT>(std::strlen(text)));
}
