#pragma once
// MFC's exception classes. They are thrown by value and caught by reference
// (catch (CArchiveException& e)); each is also a std::exception with a readable what().
#include <exception>
#include <string>
#include <utility>

#include "platform/mfc/Types.h"

class CException : public std::exception {
public:
    CException() = default;
    ~CException() override = default;
    const char* what() const noexcept override { return m_message.c_str(); }
    // Copies the message into buffer (at most maxLength bytes with the final 0).
    BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext = nullptr) const;

protected:
    explicit CException(std::string message) : m_message(std::move(message)) {}
    std::string m_message;
};

class CInvalidArgException : public CException {
public:
    CInvalidArgException() : CException("invalid argument") {}
};

class CMemoryException : public CException {
public:
    CMemoryException() : CException("out of memory") {}
};

class CNotSupportedException : public CException {
public:
    CNotSupportedException() : CException("operation not supported") {}
};

class CArchiveException : public CException {
public:
    enum {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
        bufferFull,
    };
    explicit CArchiveException(int cause = none, const char* archiveName = nullptr);
    // With a few words on what exactly could not be read, in place of the cause's text.
    CArchiveException(int cause, const char* archiveName, const char* detail);

    int m_cause;
    std::string m_strFileName;
};

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);
    // The cause that matches an errno value.
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    std::string m_strFileName;
};

[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowArchiveException(int cause, const char* archiveName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* archiveName, const char* detail);
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
