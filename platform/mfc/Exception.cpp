/*
 * Builds the message text of the archive and file exceptions and turns errno values into file
 * causes. A constructor picks the fixed text for its cause, adds the file name when there is one
 * and, for file errors, the system's own description; what() and GetErrorMessage then hand out
 * that stored text. The CFileException constructor does no mapping itself, so a caller holding an
 * errno value runs it through OsErrorToException first and passes both numbers on.
 */
#include "platform/mfc/Exception.h"

#include <cerrno>
#include <cstring>

namespace {

// genericException has no case of its own and gets the default text, as does a number outside the
// enum.
const char* ArchiveCauseText(int cause) {
    switch (cause) {
        case CArchiveException::none:
            return "no error";
        case CArchiveException::readOnly:
            return "tried to write into an archive opened for loading";
        case CArchiveException::endOfFile:
            return "unexpected end of archive";
        case CArchiveException::writeOnly:
            return "tried to read from an archive opened for storing";
        case CArchiveException::badIndex:
            return "invalid object or class reference in archive";
        case CArchiveException::badClass:
            return "unknown or unexpected class in archive";
        case CArchiveException::badSchema:
            return "archived object has an unsupported version";
        case CArchiveException::bufferFull:
            return "archive buffer full";
        default:
            return "archive error";
    }
}

const char* FileCauseText(int cause) {
    switch (cause) {
        case CFileException::none:
            return "no error";
        case CFileException::fileNotFound:
            return "file not found";
        case CFileException::badPath:
            return "invalid path";
        case CFileException::tooManyOpenFiles:
            return "too many open files";
        case CFileException::accessDenied:
            return "access denied";
        case CFileException::invalidFile:
            return "invalid file";
        case CFileException::removeCurrentDir:
            return "cannot remove the current folder";
        case CFileException::directoryFull:
            return "folder full";
        case CFileException::badSeek:
            return "seek failed";
        case CFileException::hardIO:
            return "input/output error";
        case CFileException::sharingViolation:
            return "sharing violation";
        case CFileException::lockViolation:
            return "lock violation";
        case CFileException::diskFull:
            return "disk full";
        case CFileException::endOfFile:
            return "unexpected end of file";
        default:
            return "file error";
    }
}

// Without a name the text stands alone, with no trailing colon: "disk full" against "disk full:
// a.txt".
std::string WithName(const char* text, const std::string& name) {
    return name.empty() ? std::string(text) : std::string(text) + ": " + name;
}

}  // namespace

BOOL CException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const {
    // Set before the buffer is checked, so the caller gets 0 even when the call returns FALSE.
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxLength == 0)
        return FALSE;
    // strncpy writes no final 0 when the message is too long, so the last byte is set by hand:
    // with maxLength 5, "disk full" becomes "disk".
    std::strncpy(buffer, m_message.c_str(), maxLength - 1);
    buffer[maxLength - 1] = '\0';
    return TRUE;
}

CArchiveException::CArchiveException(int cause, const char* archiveName)
    : m_cause(cause), m_strFileName(archiveName ? archiveName : "") {
    m_message = WithName(ArchiveCauseText(cause), m_strFileName);
}

// The delegated constructor first sets the cause, the name and the cause's text; a null detail
// keeps that text.
CArchiveException::CArchiveException(int cause, const char* archiveName, const char* detail)
    : CArchiveException(cause, archiveName) {
    if (detail)
        m_message = WithName(detail, m_strFileName);
}

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "") {
    m_message = WithName(FileCauseText(cause), m_strFileName);
    // Both 0 and the default of -1 mean that no system error is known, so nothing is added.
    // Otherwise the description follows the name, as in "file not found: a.txt (No such file or
    // directory)".
    if (osError > 0)
        m_message += std::string(" (") + std::strerror(osError) + ")";
}

// Several errno values share a cause, so the exact one survives only in m_lOsError; a full disk
// and an exhausted quota, for example, both give diskFull. Values not listed become
// genericException.
int CFileException::OsErrorToException(LONG osError) {
    switch (osError) {
        case 0:
            return none;
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
            return accessDenied;
        case EBADF:
            return invalidFile;
        case EBUSY:
            return sharingViolation;
        case ESPIPE:
            return badSeek;
        case EIO:
            return hardIO;
        case ENOSPC:
        case EDQUOT:
            return diskFull;
        default:
            return genericException;
    }
}

void AfxThrowInvalidArgException() {
    throw CInvalidArgException();
}
void AfxThrowMemoryException() {
    throw CMemoryException();
}
void AfxThrowNotSupportedException() {
    throw CNotSupportedException();
}
void AfxThrowArchiveException(int cause, const char* archiveName) {
    throw CArchiveException(cause, archiveName);
}
void AfxThrowArchiveException(int cause, const char* archiveName, const char* detail) {
    throw CArchiveException(cause, archiveName, detail);
}
void AfxThrowFileException(int cause, LONG osError, const char* fileName) {
    throw CFileException(cause, osError, fileName);
}
