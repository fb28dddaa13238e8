#pragma once
// CArchive: MFC's binary archive, byte for byte, so archived records stay exchangeable.
//
// Scalars are little-endian. A CString is its byte length (BYTE below 0xFF, else 0xFF
// and a WORD below 0xFFFE, else 0xFF 0xFFFF and a DWORD) and its UTF-8 bytes. Strings are
// read as outside text (UTF-8, else GBK as older Chinese installations wrote them), so an
// older installation in turn reads non-ASCII text written here as GBK and garbles it.
// An object is written as a tag WORD:
//   0x0000           null object
//   0xFFFF           new class: WORD schema, WORD name length, the class name, then the object
//   0x8000 | index   an already written class, then the object
//   index            an already written object (written once, referenced after)
//   0x7FFF + DWORD   the same for indices from 0x7FFF on (0x80000000 | index for classes)
// Classes and objects share one index count that starts at 1 in each archive.
// Loading refuses objects nested deeper than kMaxLoadDepth, so a hostile file cannot run the
// stack out.
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/mfc/Exception.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

class CFile;
class CTime;
struct POINT;
struct SIZE;
struct RECT;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // The archive reads or writes through file, which must stay open while the archive is used.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // A storing archive that was not closed writes its buffer out (errors are dropped; Close reports them).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const;
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being loaded, once: a second call answers (UINT)-1 until
    // SetObjectSchema hands it back for the next reader (a subclass's Serialize).
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    // Writes the buffer out and detaches from the file (the file stays open).
    void Close();
    void Flush();
    // Detaches without writing the buffer.
    void Abort();

    // Raw bytes. Read returns how many bytes were available; the scalar reads throw
    // CArchiveException::endOfFile instead.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // How many objects and classes the load has entered so far, and the object of one entry
    // (null for a class): an array whose load fails uses them to tell the objects it created from
    // back-references to earlier ones.
    std::size_t GetLoadedCount() const { return m_loadArray.size(); }
    CObject* GetLoadedObject(std::size_t index) const {
        return index < m_loadArray.size() ? m_loadArray[index].object : nullptr;
    }

    // Objects.
    void WriteObject(const CObject* object);
    // Reads an object written by WriteObject; it must be of the requested class or derived from it.
    CObject* ReadObject(const CRuntimeClass* requestedClass);
    // The same, refusing (badClass) an object that accepts answers false for, before its
    // record is read.
    CObject* ReadObject(const CRuntimeClass* requestedClass, bool (*accepts)(const CObject*));
    void WriteClass(const CRuntimeClass* runtimeClass);
    CRuntimeClass* ReadClass(const CRuntimeClass* requestedClass = nullptr, UINT* schema = nullptr,
                             DWORD* objectTag = nullptr);
    // Enters an object into the reference map without writing it, so later references resolve
    // to it. Each call takes the next index in both directions, as MFC does; null takes none.
    void MapObject(const CObject* object);

    // Far deeper than any job nests its objects.
    static constexpr int kMaxLoadDepth = 1000;

    // Element counts: a WORD below 0xFFFF, else 0xFFFF and a DWORD below 0xFFFFFFFF, else
    // 0xFFFF, 0xFFFFFFFF and a 64-bit count (MFC's 64-bit form).
    void WriteCount(DWORD_PTR count);
    DWORD_PTR ReadCount();

    // Text lines: WriteString writes the bytes as they are; ReadString reads up to and
    // without the next CR LF or LF (as outside text, see above) and returns false at the end
    // of the archive.
    void WriteString(const char* text);
    BOOL ReadString(CString& text);

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(char value);
    CArchive& operator<<(signed char value);
    // Only a real bool: a pointer to a class not yet defined must not turn into one.
    template <typename T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
    CArchive& operator<<(T value) {
        return *this << static_cast<BYTE>(value ? 1 : 0);
    }
    CArchive& operator<<(WORD value);
    CArchive& operator<<(short value);
    CArchive& operator<<(int value);
    CArchive& operator<<(UINT value);
    CArchive& operator<<(LONGLONG value);
    CArchive& operator<<(ULONGLONG value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);

    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(char& value);
    CArchive& operator>>(signed char& value);
    CArchive& operator>>(bool& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(short& value);
    CArchive& operator>>(int& value);
    CArchive& operator>>(UINT& value);
    CArchive& operator>>(LONGLONG& value);
    CArchive& operator>>(ULONGLONG& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);

    // The name of the file, for error messages.
    const char* ArchiveName() const;

private:
    struct LoadEntry {
        CRuntimeClass* runtimeClass = nullptr;  // set for a class entry
        UINT schema = 0;
        CObject* object = nullptr;  // set for an object entry
    };

    void CheckStoring() const;
    void CheckLoading() const;
    void WriteBytes(const void* bytes, std::size_t count);
    void ReadExact(void* bytes, std::size_t count);
    void FillBuffer();
    DWORD NextMapIndex();

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buffer;  // storing: bytes not yet written; loading: bytes read ahead
    std::size_t m_readPos = 0;
    bool m_bAtEnd = false;
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    int m_nLoadDepth = 0;  // objects being read inside one another
    DWORD m_nMapCount = 1;
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
    std::size_t m_bufferSize;
    CString m_strArchiveName;
};

CArchive& operator<<(CArchive& ar, const CObject* object);
CArchive& operator>>(CArchive& ar, CObject*& object);
CArchive& operator>>(CArchive& ar, const CObject*& object);
CArchive& operator<<(CArchive& ar, const CString& text);
// A C string is archived as a CString (without this it would convert to bool).
CArchive& operator<<(CArchive& ar, const char* text);
CArchive& operator>>(CArchive& ar, CString& text);

// MFC's layouts of the value types: a CTime as a 64-bit count of seconds (as MFC 8 and later
// store it); POINT x, y; SIZE cx, cy; RECT left, top, right, bottom; each a 32-bit LONG.
CArchive& operator<<(CArchive& ar, const CTime& time);
CArchive& operator>>(CArchive& ar, CTime& time);
CArchive& operator<<(CArchive& ar, const POINT& point);
CArchive& operator>>(CArchive& ar, POINT& point);
CArchive& operator<<(CArchive& ar, const SIZE& size);
CArchive& operator>>(CArchive& ar, SIZE& size);
CArchive& operator<<(CArchive& ar, const RECT& rect);
CArchive& operator>>(CArchive& ar, RECT& rect);
