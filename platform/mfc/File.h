#pragma once
// CFile, CMemFile and CStdioFile over POSIX files. Text files are UTF-8 with LF
// line ends; ReadString also accepts CR LF.
#include <cstdio>
#include <vector>

#include "platform/mfc/Exception.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Time.h"
#include "platform/mfc/Types.h"

#ifndef _MAX_PATH
#define _MAX_PATH 4096
#endif

struct CFileStatus {
    CTime m_ctime;  // last status change (Linux keeps no creation time)
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;  // CFile::Attribute bits
    char m_szFullName[_MAX_PATH] = {};
};

class CFile : public CObject {
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Attribute {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const char* fileName, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // modeCreate truncates unless modeNoTruncate; modeWrite without modeCreate needs an existing
    // file. The share flags have no effect here. On failure error (when given) gets the cause.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    // Closes; a failed close of a written file throws CFileException.
    virtual void Close();
    // Closes and ignores every error.
    virtual void Abort();
    virtual UINT Read(void* buffer, UINT count);
    // Writes all bytes or throws CFileException (diskFull, ...).
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    BOOL IsOpen() const { return m_pStream != nullptr; }

    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

    BOOL GetStatus(CFileStatus& status) const;
    // The status of the file or folder at a path; FALSE when there is nothing there.
    static BOOL GetStatus(const char* fileName, CFileStatus& status);
    // Throw CFileException on failure.
    static void Rename(const char* oldName, const char* newName);
    static void Remove(const char* fileName);

    // The open stream (null when closed).
    FILE* m_pStream = nullptr;

protected:
    [[noreturn]] void ThrowErrno(int osError) const;
    CString m_strFileName;
    bool m_bWritten = false;
};

// A file in memory; GetBytes gives what was written.
class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    // Starts with a copy of the bytes given, positioned at the start.
    CMemFile(const BYTE* buffer, UINT size, UINT growBytes = 0);

    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override {}
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_position; }
    ULONGLONG GetLength() const override { return m_bytes.size(); }
    void SetLength(ULONGLONG newLength) override;

    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    std::size_t m_position = 0;
};

class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    // Opens or throws CFileException.
    CStdioFile(const char* fileName, UINT openFlags);
    // Takes over an open stream (closed with the file); fileName is for messages.
    explicit CStdioFile(FILE* stream, const char* fileName = nullptr);

    // The next line without its CR LF or LF; FALSE at the end of the file.
    virtual BOOL ReadString(CString& text);
    // Reads at most maxCount - 1 bytes of the next line, keeping its LF; null at the end.
    virtual char* ReadString(char* buffer, UINT maxCount);
    // Writes the text as it is (no line end is added); throws CFileException on failure.
    virtual void WriteString(const char* text);
};
