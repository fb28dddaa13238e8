/*
 * Turns values, strings and linked objects into a little-endian byte stream on a CFile and back,
 * through a buffer in memory. Scalars go through Write and Read, which check the archive's
 * direction and that a file is attached; the stream operators for strings, times and shapes are
 * built on those. Objects are numbered as they pass: a class or object met again is stored as its
 * number, looked up in m_storeMap when storing and in m_loadArray when loading. Both sides must
 * therefore number the same things in the same order. Storing ends with Close, which reports a
 * failed flush, or Abort, which drops what is still buffered.
 */
#include "platform/mfc/Archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/mfc/File.h"
#include "platform/mfc/Rect.h"
#include "platform/mfc/TextCodec.h"
#include "platform/mfc/Time.h"

namespace {

// The first WORD of an object record decides what follows. 0 is null, 1 to 0x7FFE refers to an
// object already seen, 0x7FFF says that a DWORD holds the number, 0x8000 plus a number refers to a
// class, and 0xFFFF brings in a new class. Short numbers stay below 0x7FFF, so a class reference
// is 0xFFFE at most and cannot be taken for 0xFFFF.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr DWORD kBigClassTag = 0x80000000;
constexpr WORD kBigObjectTag = 0x7FFF;
// A class with this schema is refused by both WriteClass and ReadClass.
constexpr UINT kNotSerializable = 0xFFFF;

// Writes the lowest byte first whatever the machine's own order: the WORD 0x1234 becomes 34 12.
// The unsigned type makes the right shift bring in zeros for negative values too.
template <typename T>
void PutLittleEndian(BYTE* out, T value) {
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<BYTE>(bits & 0xFF);
        bits = static_cast<U>(bits >> 8);
    }
}

// Rebuilds the value from the highest byte down, so 34 12 gives 0x1234 again. The test with i--
// ends the loop after index 0 without the unsigned counter wrapping inside the body.
template <typename T>
T GetLittleEndian(const BYTE* in) {
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        bits = static_cast<U>((bits << 8) | in[i]);
    return static_cast<T>(bits);
}

template <typename T>
void WriteScalar(CArchive& ar, T value) {
    BYTE bytes[sizeof(T)];
    PutLittleEndian(bytes, value);
    ar.Write(bytes, sizeof bytes);
}

// A value cut off by the end of the file throws endOfFile, so callers never get a partly filled
// scalar.
template <typename T>
T ReadScalar(CArchive& ar) {
    BYTE bytes[sizeof(T)];
    if (ar.Read(bytes, sizeof bytes) != sizeof bytes)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.ArchiveName());
    return GetLittleEndian<T>(bytes);
}

// Appends UTF-16LE text as UTF-8 (strings stored by a Unicode build).
void AppendUtf16AsUtf8(std::string& out, const std::vector<BYTE>& bytes) {
    // Takes two bytes at a time; an odd byte at the end is left out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        DWORD code = bytes[i] | (static_cast<DWORD>(bytes[i + 1]) << 8);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const DWORD low = bytes[i + 2] | (static_cast<DWORD>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // Joins a surrogate pair into one code point and skips its second half. D83D DE00
                // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which the last branch below writes as
                // F0 9F 98 80.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

}  // namespace

// The caller's buffer is ignored, since m_buffer holds the bytes, and a size below 128 is raised
// to 128. A null file is accepted here, but the first checked read or write then throws.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* /*buffer*/)
    : m_pFile(file),
      m_nMode(mode),
      m_bufferSize(static_cast<std::size_t>(std::max(bufferSize, 128))),
      m_strArchiveName(file ? file->GetFilePath() : CString()) {
    // Index 0 stands for the null object.
    if (IsLoading())
        m_loadArray.emplace_back();
}

// Flushes a storing archive that was not closed, unless bNoFlushOnDelete is set, in which case the
// buffered bytes are lost. The exception is swallowed because one leaving a destructor would end
// the program. The file itself is only let go, not closed.
CArchive::~CArchive() {
    if (!m_pFile)
        return;
    if (IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (...) {
            // A destructor cannot report; Close does.
        }
    }
    m_pFile = nullptr;
}

// When loading, the buffer counts as empty once its bytes are all read, even though they still lie
// in m_buffer.
BOOL CArchive::IsBufferEmpty() const {
    return IsLoading() ? m_readPos >= m_buffer.size() : m_buffer.empty();
}

// Hands out the schema once: a second call gets the value -1 as a UINT. An object's Serialize
// should therefore call it once and keep the result.
UINT CArchive::GetObjectSchema() {
    const UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

const char* CArchive::ArchiveName() const {
    return m_strArchiveName.GetString();
}

// A second call does nothing. If Flush throws, m_pFile stays set, so the destructor will try a
// flush again.
void CArchive::Close() {
    if (!m_pFile)
        return;
    if (IsStoring())
        Flush();
    m_pFile = nullptr;
}

// Detaching the file also keeps the destructor from flushing.
void CArchive::Abort() {
    m_buffer.clear();
    m_readPos = 0;
    m_pFile = nullptr;
}

void CArchive::Flush() {
    if (!m_pFile || !IsStoring())
        return;
    if (!m_buffer.empty()) {
        std::vector<BYTE> pending;
        // The buffer is emptied before the write, so if the write throws, a later flush from the
        // destructor does not send the same bytes twice.
        pending.swap(m_buffer);
        m_pFile->Write(pending.data(), static_cast<UINT>(pending.size()));
    }
    m_pFile->Flush();
}

// The direction is tested before the file, so writing to a closed loading archive reports
// readOnly, not genericException.
void CArchive::CheckStoring() const {
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, ArchiveName());
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::genericException);
}

void CArchive::CheckLoading() const {
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, ArchiveName());
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::genericException);
}

// Does not check the archive itself; Write has done so before calling. The bytes are appended
// first and the buffer is sent whole once it reaches m_bufferSize, so a large block may make it
// grow well past that size for a moment.
void CArchive::WriteBytes(const void* bytes, std::size_t count) {
    const BYTE* from = static_cast<const BYTE*>(bytes);
    m_buffer.insert(m_buffer.end(), from, from + count);
    if (m_buffer.size() >= m_bufferSize) {
        std::vector<BYTE> pending;
        pending.swap(m_buffer);
        m_pFile->Write(pending.data(), static_cast<UINT>(pending.size()));
    }
}

void CArchive::Write(const void* buffer, UINT count) {
    CheckStoring();
    if (count > 0)
        WriteBytes(buffer, count);
}

// Drops the bytes already read, keeps the unread ones at the front and reads up to m_bufferSize
// more behind them. A short read is not taken as the end; only a read of zero bytes sets m_bAtEnd,
// after which the file is not asked again.
void CArchive::FillBuffer() {
    if (m_bAtEnd)
        return;
    if (m_readPos > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_readPos));
        m_readPos = 0;
    }
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + m_bufferSize);
    const UINT got = m_pFile->Read(m_buffer.data() + old, static_cast<UINT>(m_bufferSize));
    m_buffer.resize(old + got);
    if (got == 0)
        m_bAtEnd = true;
}

// Gives fewer bytes than asked only when the file has ended, and does not throw for that. Callers
// that need the full count must compare the result, as ReadScalar does.
UINT CArchive::Read(void* buffer, UINT count) {
    CheckLoading();
    BYTE* to = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_readPos >= m_buffer.size()) {
            FillBuffer();
            // Nothing came in, so the file is at its end; without this the loop would never
            // finish.
            if (m_readPos >= m_buffer.size())
                break;
        }
        const std::size_t n = std::min<std::size_t>(count - done, m_buffer.size() - m_readPos);
        std::memcpy(to + done, m_buffer.data() + m_readPos, n);
        m_readPos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::ReadExact(void* bytes, std::size_t count) {
    if (Read(bytes, static_cast<UINT>(count)) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, ArchiveName());
}

// Classes and objects share this one counter. It must advance at the same points in the stream
// where loading appends to m_loadArray, or later references would name the wrong entry.
DWORD CArchive::NextMapIndex() {
    return m_nMapCount++;
}

CArchive& CArchive::operator<<(BYTE value) {
    WriteScalar(*this, value);
    return *this;
}
CArchive& CArchive::operator<<(char value) {
    return *this << static_cast<BYTE>(value);
}
CArchive& CArchive::operator<<(signed char value) {
    return *this << static_cast<BYTE>(value);
}
CArchive& CArchive::operator<<(WORD value) {
    WriteScalar(*this, value);
    return *this;
}
CArchive& CArchive::operator<<(short value) {
    return *this << static_cast<WORD>(value);
}
// The cast fixes the stored width at four bytes; the other integer operators fix theirs in the
// same way.
CArchive& CArchive::operator<<(int value) {
    WriteScalar(*this, static_cast<std::int32_t>(value));
    return *this;
}
CArchive& CArchive::operator<<(UINT value) {
    WriteScalar(*this, static_cast<std::uint32_t>(value));
    return *this;
}
CArchive& CArchive::operator<<(LONGLONG value) {
    WriteScalar(*this, static_cast<std::int64_t>(value));
    return *this;
}
CArchive& CArchive::operator<<(ULONGLONG value) {
    WriteScalar(*this, static_cast<std::uint64_t>(value));
    return *this;
}
// The bit pattern is copied into an integer of the same size, so the byte order is handled as for
// integers and NaN or negative zero keep their bits.
CArchive& CArchive::operator<<(float value) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    WriteScalar(*this, bits);
    return *this;
}
CArchive& CArchive::operator<<(double value) {
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    WriteScalar(*this, bits);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value) {
    value = ReadScalar<BYTE>(*this);
    return *this;
}
CArchive& CArchive::operator>>(char& value) {
    value = static_cast<char>(ReadScalar<BYTE>(*this));
    return *this;
}
CArchive& CArchive::operator>>(signed char& value) {
    value = static_cast<signed char>(ReadScalar<BYTE>(*this));
    return *this;
}
// Takes one byte, and every value but 0 counts as true.
CArchive& CArchive::operator>>(bool& value) {
    value = ReadScalar<BYTE>(*this) != 0;
    return *this;
}
CArchive& CArchive::operator>>(WORD& value) {
    value = ReadScalar<WORD>(*this);
    return *this;
}
CArchive& CArchive::operator>>(short& value) {
    value = static_cast<short>(ReadScalar<WORD>(*this));
    return *this;
}
CArchive& CArchive::operator>>(int& value) {
    value = ReadScalar<std::int32_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(UINT& value) {
    value = ReadScalar<std::uint32_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& value) {
    value = ReadScalar<std::int64_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& value) {
    value = ReadScalar<std::uint64_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(float& value) {
    const std::uint32_t bits = ReadScalar<std::uint32_t>(*this);
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}
CArchive& CArchive::operator>>(double& value) {
    const std::uint64_t bits = ReadScalar<std::uint64_t>(*this);
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

// Uses the shortest form that fits, with an all-ones value announcing a wider one. 70000 is stored
// as the WORD 0xFFFF and the DWORD 0x00011170. 65535 also needs the DWORD, because as a WORD it
// would read as the announcement.
void CArchive::WriteCount(DWORD_PTR count) {
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (count < 0xFFFFFFFF) {
        *this << static_cast<DWORD>(count);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << static_cast<ULONGLONG>(count);
}

// Follows the same steps as WriteCount. The result comes from the stream unchecked, so a caller
// should not reserve memory from it without a bound of its own.
DWORD_PTR CArchive::ReadCount() {
    WORD count;
    *this >> count;
    if (count != 0xFFFF)
        return count;
    DWORD bigCount;
    *this >> bigCount;
    if (bigCount != 0xFFFFFFFF)
        return bigCount;
    ULONGLONG hugeCount;
    *this >> hugeCount;
    return static_cast<DWORD_PTR>(hugeCount);
}

// Writes the bare characters, with neither length nor terminator nor line end; ReadString finds
// the end of a line only if the caller writes '\n' as well.
void CArchive::WriteString(const char* text) {
    if (text)
        Write(text, static_cast<UINT>(std::strlen(text)));
}

// Reads up to '\n' or the end of the archive and drops the '\n' and one '\r' before it. An empty
// line gives TRUE with empty text; FALSE means that not a single byte was left.
BOOL CArchive::ReadString(CString& text) {
    text.Empty();
    std::string line;
    char ch;
    bool any = false;
    while (Read(&ch, 1) == 1) {
        any = true;
        if (ch == '\n')
            break;
        line.push_back(ch);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Decoding waits for the complete line, so a character of several bytes is not split.
    text = CString(ruviri::DecodeOutsideText(line));
    return any ? TRUE : FALSE;
}

// The first use of a class writes its description, later ones just its number: class 3 becomes the
// WORD 0x8003. From 0x7FFF on, the marker 0x7FFF is followed by a DWORD with the top bit set,
// which tells the number from an object's.
void CArchive::WriteClass(const CRuntimeClass* runtimeClass) {
    CheckStoring();
    if (!runtimeClass || runtimeClass->m_wSchema == kNotSerializable)
        AfxThrowArchiveException(CArchiveException::badClass, ArchiveName());
    const auto known = m_storeMap.find(runtimeClass);
    if (known != m_storeMap.end()) {
        const DWORD index = known->second;
        if (index < kBigObjectTag) {
            *this << static_cast<WORD>(kClassTag | index);
        } else {
            *this << kBigObjectTag;
            *this << static_cast<DWORD>(kBigClassTag | index);
        }
        return;
    }
    *this << kNewClassTag;
    runtimeClass->Store(*this);
    // Numbered after the description is written, as ReadClass appends its entry after the
    // description is read.
    m_storeMap[runtimeClass] = NextMapIndex();
}

// Objects are recognised by address, so an object must stay alive while the archive is storing:
// another one created later at the same address would be written as a reference to the first.
void CArchive::WriteObject(const CObject* object) {
    CheckStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    const auto known = m_storeMap.find(object);
    if (known != m_storeMap.end()) {
        const DWORD index = known->second;
        if (index < kBigObjectTag) {
            *this << static_cast<WORD>(index);
        } else {
            *this << kBigObjectTag;
            *this << index;
        }
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // The number is given after the class has its own and before Serialize runs. An object that
    // points back to itself, directly or through others, is then written as a reference instead of
    // recursing without end.
    m_storeMap[object] = NextMapIndex();
    // Storing leaves the object as it is; Serialize is not const only because it also loads.
    const_cast<CObject*>(object)->Serialize(*this);
}

// Gives a number to an object that does not pass through WriteObject or ReadObject, so that
// references to it can be resolved. It must be called at the same point of the stream when storing
// and when loading.
void CArchive::MapObject(const CObject* object) {
    // Null has index 0 from the start; mapping it must not shift the indices after it.
    if (!object)
        return;
    if (IsStoring()) {
        m_storeMap[object] = NextMapIndex();
    } else {
        LoadEntry entry;
        entry.object = const_cast<CObject*>(object);
        m_loadArray.push_back(entry);
    }
}

// Reads the start of an object record. It returns the class, or null with the object's number in
// objectTag when the record is a reference; a caller that passes no objectTag gets badIndex for a
// reference.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requestedClass, UINT* schema, DWORD* objectTag) {
    CheckLoading();
    WORD tag;
    *this >> tag;
    DWORD fullTag;
    if (tag == kBigObjectTag) {
        *this >> fullTag;
    } else {
        // Widens the short form to the long one by moving the class bit from bit 15 to bit 31:
        // 0x8003 becomes 0x80000003 and 0x0005 stays 5. The tests below then treat both forms
        // alike.
        fullTag = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
    }
    if (tag != kNewClassTag && !(fullTag & kBigClassTag)) {
        // An object reference (or null) where a class was expected.
        if (!objectTag)
            AfxThrowArchiveException(CArchiveException::badIndex, ArchiveName());
        *objectTag = fullTag;
        return nullptr;
    }

    CRuntimeClass* runtimeClass;
    UINT storedSchema;
    if (tag == kNewClassTag) {
        runtimeClass = CRuntimeClass::Load(*this, &storedSchema);
        if (!runtimeClass || runtimeClass->m_wSchema == kNotSerializable)
            AfxThrowArchiveException(CArchiveException::badClass, ArchiveName());
        const UINT classSchema = runtimeClass->m_wSchema & ~static_cast<UINT>(VERSIONABLE_SCHEMA);
        // A stored schema that differs from the class's own is accepted only for versionable
        // classes, whose Serialize can tell the versions apart through GetObjectSchema.
        if (classSchema != storedSchema && !(runtimeClass->m_wSchema & VERSIONABLE_SCHEMA))
            AfxThrowArchiveException(CArchiveException::badSchema, ArchiveName());
        LoadEntry entry;
        entry.runtimeClass = runtimeClass;
        entry.schema = storedSchema;
        // The stored schema is kept with the class because later references to it carry only the
        // number.
        m_loadArray.push_back(entry);
    } else {
        const DWORD index = fullTag & ~kBigClassTag;
        // Entry 0 is null and entries for objects have no runtimeClass, so neither can pass for a
        // class.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].runtimeClass)
            AfxThrowArchiveException(CArchiveException::badIndex, ArchiveName());
        runtimeClass = m_loadArray[index].runtimeClass;
        storedSchema = m_loadArray[index].schema;
    }
    if (requestedClass && !runtimeClass->IsDerivedFrom(requestedClass))
        AfxThrowArchiveException(CArchiveException::badClass, ArchiveName());
    if (schema)
        *schema = storedSchema;
    return runtimeClass;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requestedClass) {
    return ReadObject(requestedClass, nullptr);
}

// Returns a new object, or the same pointer again when the record refers to one already read. The
// archive does not delete either, so a caller must not treat each returned pointer as an object of
// its own to delete. The accepts function, when given, can turn down an object beyond the check of
// its class.
CObject* CArchive::ReadObject(const CRuntimeClass* requestedClass, bool (*accepts)(const CObject*)) {
    CheckLoading();
    // Counts nested calls and counts down again on an exception too. The limit makes a deeply
    // nested archive fail with an exception before it can use up the stack.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_nLoadDepth);
    if (m_nLoadDepth > kMaxLoadDepth)
        AfxThrowArchiveException(CArchiveException::genericException, ArchiveName(),
                                 "objects nested too deeply in archive");
    UINT schema = 0;
    DWORD objectTag = 0;
    CRuntimeClass* runtimeClass = ReadClass(requestedClass, &schema, &objectTag);
    if (!runtimeClass) {
        // Number 0 is the null object; a number past the end of the table, or one that belongs to
        // a class, is refused.
        if (objectTag >= m_loadArray.size() || (objectTag != 0 && m_loadArray[objectTag].runtimeClass))
            AfxThrowArchiveException(CArchiveException::badIndex, ArchiveName());
        CObject* object = m_loadArray[objectTag].object;
        // The class in the stream was checked when the object was first read, perhaps for another
        // request, so a reference is checked again against this one.
        if (object && requestedClass && !object->IsKindOf(requestedClass))
            AfxThrowArchiveException(CArchiveException::badClass, ArchiveName());
        if (object && accepts && !accepts(object))
            AfxThrowArchiveException(CArchiveException::badClass, ArchiveName());
        return object;
    }

    // The unique_ptr owns the object until it is fully read, while m_loadArray keeps just a plain
    // pointer. The accepts check comes before Serialize, so it sees the object as created, without
    // its stored contents.
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object || (accepts && !accepts(object.get())))
        AfxThrowArchiveException(CArchiveException::badClass, ArchiveName());
    // The position is kept as an index because objects read inside Serialize may enlarge the array
    // and move its entries.
    const std::size_t index = m_loadArray.size();
    LoadEntry entry;
    entry.object = object.get();
    // Entered before Serialize, matching WriteObject, so that references back to this object
    // resolve while it is still being read. Such a reference may thus yield an object that is only
    // partly filled.
    m_loadArray.push_back(entry);

    // Objects read inside Serialize set a schema of their own; putting the old one back lets the
    // enclosing object still ask for its own afterwards.
    const UINT savedSchema = m_nObjectSchema;
    m_nObjectSchema = schema;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The half-read object is deleted; a later reference to it must not find it.
        m_loadArray[index].object = nullptr;
        m_nObjectSchema = savedSchema;
        throw;
    }
    m_nObjectSchema = savedSchema;
    return object.release();
}

// Writes the schema, the name's length and the name without a terminator. The schema is cut to its
// low 16 bits.
void CRuntimeClass::Store(CArchive& ar) const {
    const WORD length = static_cast<WORD>(std::strlen(m_lpszClassName));
    ar << static_cast<WORD>(m_wSchema) << length;
    ar.Write(m_lpszClassName, length);
}

// The length is a WORD, so a damaged one costs at most 65535 bytes of memory. ReadClass turns a
// null result into a badClass exception.
CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* schema) {
    WORD storedSchema;
    WORD length;
    ar >> storedSchema >> length;
    std::string name(length, '\0');
    if (ar.Read(name.data(), length) != length)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.ArchiveName());
    if (schema)
        *schema = storedSchema;
    return FromName(name.c_str());
}

CArchive& operator<<(CArchive& ar, const CObject* object) {
    ar.WriteObject(object);
    return ar;
}

// No class is asked for, so an object of another class than expected arrives without an error; the
// caller must check its type.
CArchive& operator>>(CArchive& ar, CObject*& object) {
    object = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& object) {
    object = ar.ReadObject(nullptr);
    return ar;
}

// Lengths up to 254 take one byte; 300 is stored as FF and the WORD 0x012C. The WORD form stops at
// 0xFFFD, since 0xFFFE marks UTF-16 text and 0xFFFF announces a DWORD length.
CArchive& operator<<(CArchive& ar, const CString& text) {
    const std::size_t length = static_cast<std::size_t>(text.GetLength());
    if (length < 0xFF) {
        ar << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
    ar.Write(text.GetString(), static_cast<UINT>(length));
    return ar;
}

CArchive& operator<<(CArchive& ar, const char* text) {
    return ar << CString(text);
}

// Reads the length forms written above and also the UTF-16 marker, which the operator above does
// not write. FF FE FF 02 48 00 69 00 is the marker 0xFFFE, the length 2 and then four bytes that
// give "Hi".
CArchive& operator>>(CArchive& ar, CString& text) {
    bool utf16 = false;
    DWORD length;
    for (;;) {
        BYTE byteLength;
        ar >> byteLength;
        if (byteLength < 0xFF) {
            length = byteLength;
            break;
        }
        WORD wordLength;
        ar >> wordLength;
        if (wordLength == 0xFFFE) {
            // A Unicode build marks its strings; the length follows again.
            utf16 = true;
            continue;
        }
        if (wordLength < 0xFFFF) {
            length = wordLength;
            break;
        }
        ar >> length;
        if (length == 0xFFFFFFFF)
            AfxThrowArchiveException(CArchiveException::genericException, ar.ArchiveName());
        break;
    }
    // Read in pieces, so a corrupt length runs into the end of the archive instead of
    // allocating gigabytes first.
    const std::size_t byteCount = utf16 ? static_cast<std::size_t>(length) * 2 : length;
    std::vector<BYTE> bytes;
    while (bytes.size() < byteCount) {
        const std::size_t piece = std::min<std::size_t>(byteCount - bytes.size(), 65536);
        const std::size_t old = bytes.size();
        bytes.resize(old + piece);
        if (ar.Read(bytes.data() + old, static_cast<UINT>(piece)) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.ArchiveName());
    }
    std::string value;
    if (utf16) {
        AppendUtf16AsUtf8(value, bytes);
    } else {
        // Text without the marker is decoded in one go once all of its bytes are in, so no
        // character is cut at the edge of a piece.
        value = ruviri::DecodeOutsideText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    text = CString(std::move(value));
    return ar;
}

// Stored as a 64-bit count whatever the width of time_t.
CArchive& operator<<(CArchive& ar, const CTime& time) {
    return ar << static_cast<LONGLONG>(time.GetTime());
}

CArchive& operator>>(CArchive& ar, CTime& time) {
    LONGLONG seconds;
    ar >> seconds;
    time = CTime(static_cast<std::time_t>(seconds));
    return ar;
}

// Each coordinate is stored as four bytes, x first; the casts keep that so even if the fields of
// POINT are wider than int.
CArchive& operator<<(CArchive& ar, const POINT& point) {
    return ar << static_cast<int>(point.x) << static_cast<int>(point.y);
}

// Reading into locals leaves the point unchanged if the archive ends between the two values. The
// operators for SIZE and RECT below do the same.
CArchive& operator>>(CArchive& ar, POINT& point) {
    int x;
    int y;
    ar >> x >> y;
    point.x = x;
    point.y = y;
    return ar;
}

CArchive& operator<<(CArchive& ar, const SIZE& size) {
    return ar << static_cast<int>(size.cx) << static_cast<int>(size.cy);
}

CArchive& operator>>(CArchive& ar, SIZE& size) {
    int cx;
    int cy;
    ar >> cx >> cy;
    size.cx = cx;
    size.cy = cy;
    return ar;
}

// The order left, top, right, bottom is part of the stored form and must match the reading
// operator. The values are neither normalised nor checked, so an inverted rectangle comes back
// inverted.
CArchive& operator<<(CArchive& ar, const RECT& rect) {
    return ar << static_cast<int>(rect.left) << static_cast<int>(rect.top) << static_cast<int>(rect.right)
              << static_cast<int>(rect.bottom);
}

CArchive& operator>>(CArchive& ar, RECT& rect) {
    int left;
    int top;
    int right;
    int bottom;
    ar >> left >> top >> right >> bottom;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return ar;
}
