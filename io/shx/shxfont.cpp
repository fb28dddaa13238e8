/*
 * Loads a shape font file into a table that is searched by 16-bit shape code. Load takes the whole
 * file into memory, picks a reader by the signature at its start, and treats a file without a
 * known signature as shape source text. The readers for the three binary formats walk the bytes
 * through a ByteCursor, while the source reader splits the text into lines and takes its numbers
 * through ParseShapeNumber. All of them begin with ResetTable, charge definition bytes to a
 * DefinitionBudget, build entries with MakeEntry and hand them to Store. Whatever was stored
 * before a reader stops early remains usable through FindShape.
 */
#include "io/shx/shxfont.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/mfc/Mfc.h"

namespace {

constexpr std::size_t kHeadSize = 40;
constexpr std::size_t kSlotCount = 256;
constexpr int kMaxUnifontRecord = 2048;
constexpr int kMaxBigfontRanges = 127;
constexpr std::size_t kMaxSourceLine = 511;

// Ends before the minor version digit, so files of version 1.0 and 1.1 both match; Load reads that
// digit itself at offset 20.
constexpr std::string_view kShapesSignature = "AutoCAD-86 shapes 1.";
constexpr std::string_view kUnifontSignature = "AutoCAD-86 unifont 1.0\r\n\x1A";
constexpr std::string_view kBigfontSignature = "AutoCAD-86 bigfont 1.0\r\n\x1A";

struct SpecialShapeName {
    const char* name;
    WORD code;
};
constexpr SpecialShapeName kSpecialNames[] = {
    {"DEGREE_SIGN", 0xB0},
    {"PLUS_OR_MINUS_SIGN", 0xB1},
    {"DIAMETER_SYMBOL", 0x2205},
};

// Reads little-endian numbers from the file bytes; a read past the end fails.
class ByteCursor {
public:
    // Keeps a reference to the bytes, so the vector must outlive the cursor and keep its size
    // meanwhile.
    explicit ByteCursor(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}

    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_position; }
    // Accepts a position past the end; Has then answers false and Take returns nothing.
    void Seek(std::size_t position) { m_position = position; }
    // The position is tested first because the unsigned subtraction would wrap to a huge number if
    // the position lay past the end.
    bool Has(std::size_t count) const { return m_position <= Size() && count <= Size() - m_position; }

    // On failure neither the value nor the position changes. The bytes 34 12 (hex) give 0x1234.
    bool ReadWord(WORD& value) {
        if (!Has(2))
            return false;
        value = static_cast<WORD>(m_bytes[m_position] | (m_bytes[m_position + 1] << 8));
        m_position += 2;
        return true;
    }
    bool ReadShort(SHORT& value) {
        WORD word = 0;
        if (!ReadWord(word))
            return false;
        // The same 16 bits are taken as signed, so FF FF becomes -1; the readers rely on this to
        // reject negative counts and lengths.
        value = static_cast<SHORT>(word);
        return true;
    }
    bool ReadLong(std::int32_t& value) {
        if (!Has(4))
            return false;
        // The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more
        // shifted by 24 does not fit a signed int.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_bytes[m_position]) |
                                          (static_cast<std::uint32_t>(m_bytes[m_position + 1]) << 8) |
                                          (static_cast<std::uint32_t>(m_bytes[m_position + 2]) << 16) |
                                          (static_cast<std::uint32_t>(m_bytes[m_position + 3]) << 24));
        m_position += 4;
        return true;
    }
    // Does no bounds check, so callers must have asked Has for the position first.
    BYTE ByteAt(std::size_t position) const { return m_bytes[position]; }
    // Up to count bytes from the position on (fewer at the end of the file).
    std::vector<BYTE> Take(std::size_t count) {
        const std::size_t start = std::min(m_position, Size());
        const std::size_t available = std::min(count, Size() - start);
        m_position = start + available;
        return std::vector<BYTE>(m_bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                 m_bytes.begin() + static_cast<std::ptrdiff_t>(start + available));
    }

private:
    const std::vector<BYTE>& m_bytes;
    std::size_t m_position = 0;
};

bool StartsWith(const std::vector<BYTE>& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// The whole file through the platform's file object; false when it cannot be opened.
bool ReadWholeFile(const char* path, std::vector<BYTE>& bytes) {
    CFile file;
    if (path == nullptr || !file.Open(path, CFile::modeRead | CFile::typeBinary))
        return false;
    try {
        const ULONGLONG length = file.GetLength();
        if (length < kHeadSize)
            return true;  // too short: the caller refuses it
        bytes.resize(static_cast<std::size_t>(length));
        std::size_t got = 0;
        while (got < bytes.size()) {
            // Reads at most 1 MiB per call, which keeps the request within UINT; the loop carries
            // on after a short read and ends at a read of zero bytes.
            const auto want = static_cast<UINT>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
            const UINT read = file.Read(bytes.data() + got, want);
            if (read == 0)
                break;
            got += read;
        }
        bytes.resize(got);
    } catch (const CException&) {
        // A read error ends the file where the error happened.
    }
    // Abort closes the file without throwing, unlike Close, so this function can still return
    // normally after a read error.
    file.Abort();
    return true;
}

// Takes the bytes by value so that callers can move them in. The name is left unset and is filled
// in by the readers that have one.
std::unique_ptr<fontchrlink> MakeEntry(WORD code, std::vector<BYTE> desc) {
    auto entry = std::make_unique<fontchrlink>();
    entry->code = code;
    // descLen is a signed 16-bit field, so longer definitions are cut to 32767 bytes; desc is
    // resized to match, which keeps descLen equal to desc.size().
    entry->descLen = static_cast<SHORT>(std::min<std::size_t>(desc.size(), 0x7FFF));
    desc.resize(static_cast<std::size_t>(entry->descLen));
    entry->desc = std::move(desc);
    return entry;
}

// A font never holds more definition bytes than its file has, so counts and lengths that
// point into the same bytes again and again cannot make it grow without bound.
class DefinitionBudget {
public:
    explicit DefinitionBudget(std::size_t fileSize) : m_left(fileSize) {}
    // A refused request leaves the budget as it was; the readers answer a refusal by ending the
    // load.
    bool Take(std::size_t count) {
        if (count > m_left)
            return false;
        m_left -= count;
        return true;
    }

private:
    std::size_t m_left;
};

}  // namespace

// Store indexes slots 1 to 255 directly, so this must run before the first Store of a load.
void shxfont::ResetTable() {
    table.clear();
    table.resize(kSlotCount);
}

// A repeated code from 1 to 255 frees the earlier entry and the last one wins. Repeats of other
// codes are all kept, and FindShape then returns the first.
void shxfont::Store(std::unique_ptr<fontchrlink> entry) {
    const WORD code = entry->code;
    if (code >= 1 && code < kSlotCount)
        table[code] = std::move(entry);
    else
        table.push_back(std::move(entry));
}

// The entry stays owned by the table, so the pointer is good only until the next Load or until
// Store replaces that slot. The size test covers a font that has not been loaded, whose table is
// empty.
fontchrlink* shxfont::FindShape(WORD code) const {
    if (code >= 1 && code < kSlotCount)
        return code < table.size() ? table[code].get() : nullptr;
    for (std::size_t i = kSlotCount; i < table.size(); ++i) {
        if (table[i] && table[i]->code == code)
            return table[i].get();
    }
    return nullptr;
}

bool shxfont::Load(const char* path) {
    std::vector<BYTE> file;
    if (!ReadWholeFile(path, file) || file.size() < kHeadSize)
        return false;
    table.clear();
    if (StartsWith(file, kShapesSignature)) {
        ReadShapesFile(file);
        // Offset 20 is the digit right after the 20-character signature, and the 40-byte minimum
        // guarantees that it exists.
        kind = file[20] == '1' ? 1 : 0;
    } else if (StartsWith(file, kUnifontSignature)) {
        ReadUnifontFile(file);
        kind = 2;
    } else if (StartsWith(file, kBigfontSignature)) {
        kind = 3;
        ReadBigfontFile(file);
    } else {
        ReadShapeSource(file);
    }
    return true;
}

// The index starts at offset 30 with four bytes per shape, a code and a length. Definitions carry
// no offsets: they follow one another in index order, so a position is known only by consuming the
// lengths before it.
void shxfont::ReadShapesFile(const std::vector<BYTE>& file) {
    ResetTable();
    ByteCursor in(file);
    DefinitionBudget budget(file.size());
    in.Seek(28);
    SHORT count = 0;
    if (!in.ReadShort(count) || count <= 0)
        return;
    // The definitions start behind the whole index; an index that the file cannot hold leaves
    // no definition to read.
    const std::size_t definitions = 30 + 4 * static_cast<std::size_t>(count);
    if (definitions > file.size())
        return;
    struct IndexEntry {
        WORD code;
        SHORT length;
    };
    // The index is read completely before any definition. The results of the reads can be ignored
    // because the check above proved that the file holds all entries; with 3 shapes the
    // definitions start at 30 + 12 = 42.
    std::vector<IndexEntry> index(static_cast<std::size_t>(count));
    for (IndexEntry& entry : index) {
        in.ReadWord(entry.code);
        in.ReadShort(entry.length);
    }
    in.Seek(definitions);
    for (const IndexEntry& entry : index) {
        // A negative length counts as zero and consumes nothing.
        const std::size_t length = entry.length > 0 ? static_cast<std::size_t>(entry.length) : 0;
        // Code 0 is not stored as a shape here, but its bytes must still be stepped over or every
        // later definition would be misaligned.
        if (entry.code == 0) {
            in.Seek(in.Position() + length);
            continue;
        }
        if (!in.Has(1))
            return;  // the file ends here
        // The name runs up to and including its zero byte, within the definition.
        std::size_t nameLength = 0;
        while (nameLength < length && in.Has(nameLength + 1)) {
            const BYTE byte = in.ByteAt(in.Position() + nameLength);
            ++nameLength;
            if (byte == 0)
                break;
        }
        std::vector<BYTE> name = in.Take(nameLength);
        // The name has used up the whole length, so the cursor already stands at the next
        // definition. With length 12 and the name "AB" plus its zero byte, 3 bytes are name and 9
        // are commands.
        if (nameLength >= length)
            continue;  // no byte of the definition remains after the name
        std::vector<BYTE> desc = in.Take(length - nameLength);
        if (!budget.Take(desc.size()))
            return;
        auto shape = MakeEntry(entry.code, std::move(desc));
        if (!name.empty() && name.back() == 0)
            name.pop_back();
        shape->symbolName = std::string(name.begin(), name.end());
        Store(std::move(shape));
    }
}

// Records follow one another without an index: a code, a length, then that many bytes. The
// information block before them is skipped by its own length, found at offset 29.
void shxfont::ReadUnifontFile(const std::vector<BYTE>& file) {
    ResetTable();
    ByteCursor in(file);
    DefinitionBudget budget(file.size());
    in.Seek(29);
    SHORT infoLength = 0;
    if (!in.ReadShort(infoLength) || infoLength < 0)
        return;
    in.Seek(31 + static_cast<std::size_t>(infoLength));
    while (in.Position() + 4 < file.size()) {
        WORD code = 0;
        SHORT length = 0;
        in.ReadWord(code);
        in.ReadShort(length);
        // A negative, oversized or cut record ends the reading; the shapes before it stay.
        if (length < 0 || length > kMaxUnifontRecord || !in.Has(static_cast<std::size_t>(length)))
            return;
        std::vector<BYTE> record = in.Take(static_cast<std::size_t>(length));
        if (!budget.Take(record.size()))
            return;
        // Equals the record size when there is no zero byte. The record 41 00 01 02 00 gives 1,
        // hence the name "A" and the definition 01 02 00.
        const std::size_t zero =
            static_cast<std::size_t>(std::find(record.begin(), record.end(), 0) - record.begin());
        std::unique_ptr<fontchrlink> shape;
        if (zero + 1 < record.size()) {
            shape = MakeEntry(code, std::vector<BYTE>(record.begin() + static_cast<std::ptrdiff_t>(zero + 1),
                                                      record.end()));
            if (zero > 0)
                shape->symbolName =
                    std::string(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(zero));
        } else {
            // Without a zero byte, or with the first one at the very end, nothing would remain
            // after a name, so the whole record becomes the definition.
            shape = MakeEntry(code, std::move(record));
        }
        Store(std::move(shape));
    }
}

// Index entries of 8 bytes hold a code, a length and an offset from the start of the file.
// Definitions can therefore lie in any order and even overlap.
void shxfont::ReadBigfontFile(const std::vector<BYTE>& file) {
    ResetTable();
    ByteCursor in(file);
    DefinitionBudget budget(file.size());
    in.Seek(27);
    SHORT count = 0;
    WORD ranges = 0;
    if (!in.ReadShort(count) || !in.ReadWord(ranges))
        return;
    // Only the low byte counts as the number of ranges; the ranges themselves, four bytes apiece,
    // are skipped to reach the index.
    const int rangeCount = ranges & 0xFF;
    // More lead-byte ranges than a big font has: the index cannot be found, nothing is read.
    if (rangeCount > kMaxBigfontRanges || count <= 0)
        return;
    in.Seek(31 + 4 * static_cast<std::size_t>(rangeCount));
    for (int i = 0; i < count; ++i) {
        if (!in.Has(8))
            return;  // the index ends with the file
        // The code is stored high byte first, unlike the other numbers, so ReadWord would swap it:
        // 88 9F means 0x889F.
        const BYTE high = in.ByteAt(in.Position());
        const BYTE low = in.ByteAt(in.Position() + 1);
        in.Seek(in.Position() + 2);
        WORD length = 0;
        std::int32_t offset = 0;
        in.ReadWord(length);
        in.ReadLong(offset);
        const WORD code = static_cast<WORD>((high << 8) | low);
        if (code == 0)
            continue;
        // The length is compared with what remains after the offset, so no sum can overflow. One
        // entry pointing outside the file ends the load, and the shapes before it stay.
        if (offset < 0 || static_cast<std::size_t>(offset) > file.size() ||
            length > file.size() - static_cast<std::size_t>(offset))
            return;
        // The cursor serves both index and definitions, so its index position is saved and
        // restored around the jump.
        const std::size_t indexPosition = in.Position();
        in.Seek(static_cast<std::size_t>(offset));
        std::vector<BYTE> definition = in.Take(length);
        in.Seek(indexPosition);
        const auto firstNonZero =
            std::find_if(definition.begin(), definition.end(), [](BYTE b) { return b != 0; });
        // All leading zero bytes are dropped, so a definition of zeros alone is stored as an empty
        // one.
        std::vector<BYTE> desc(firstNonZero, definition.end());
        // Overlapping entries are what the budget limits here: in a file of 1000 bytes, a second
        // entry that also yields 600 bytes is refused.
        if (!budget.Take(desc.size()))
            return;
        Store(MakeEntry(code, std::move(desc)));
    }
}

// When cursor is before end, a call consumes at least one character, which is what makes the
// callers' loops finish. Text that is not a number gives 0 and is skipped up to its comma.
SHORT ParseShapeNumber(const char*& cursor, const char* end) {
    auto isSpace = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
    while (cursor < end && isSpace(*cursor))
        ++cursor;
    bool negative = false;
    if (cursor < end && *cursor == '+') {
        ++cursor;
    } else if (cursor < end && *cursor == '-') {
        negative = true;
        ++cursor;
    }
    if (cursor >= end)
        return 0;
    int value = 0;
    if (*cursor == '0') {
        ++cursor;
        int digits = 0;
        while (digits < 4 && cursor < end && std::isxdigit(static_cast<unsigned char>(*cursor))) {
            const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(*cursor)));
            value = value * 16 + (ch <= '9' ? ch - '0' : ch - 'a' + 10);
            ++digits;
            ++cursor;
        }
        // One or two digits after the leading 0 make a byte, three or four a word: -05 gives 0x85
        // and -012C gives 0x812C. The value is not negated, only its sign bit is set.
        if (negative)
            value |= digits < 3 ? 0x80 : 0x8000;
    } else {
        // The value is 16-bit: decimal digits are taken modulo 2^16, a minus sign as two's complement.
        while (cursor < end && *cursor >= '0' && *cursor <= '9') {
            // Masking at each digit keeps the int from overflowing on long input; 70000 comes out
            // as 4464.
            value = (value * 10 + (*cursor - '0')) & 0xFFFF;
            ++cursor;
        }
        if (negative)
            value = (0x10000 - value) & 0xFFFF;
    }
    while (cursor < end && *cursor != ',')
        ++cursor;
    if (cursor < end)
        ++cursor;
    while (cursor < end && isSpace(*cursor))
        ++cursor;
    // Values from 0x8000 up return as negative numbers; callers that need a code cast back to
    // WORD, and those that need a byte mask with 0xFF.
    return static_cast<SHORT>(static_cast<WORD>(value));
}

// Stops early when both strings end together. Otherwise n characters are read from each, so both
// must hold that many or differ sooner.
int CompareNoCaseN(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}

// Works line by line through three phases that only move forward. A "*" line creates a zero-filled
// shape of its declared length, and the data lines after it fill that shape in place.
void shxfont::ReadShapeSource(const std::vector<BYTE>& file) {
    ResetTable();
    kind = 0;  // also when the information line is never reached
    DefinitionBudget budget(file.size());
    enum class Phase { FontName, FontInfo, Shapes };
    Phase phase = Phase::FontName;
    fontchrlink* current = nullptr;
    std::size_t filled = 0;
    bool skipToShape = false;  // data lines are ignored up to the next "*" line

    std::size_t position = 0;
    std::string line;
    while (position < file.size()) {
        // One line: up to a line feed, a zero byte or the end, at most 511 characters.
        line.clear();
        // Carriage returns are dropped without counting towards the limit. A longer line is not
        // cut off: its remainder is handled as the next line.
        while (position < file.size() && line.size() < kMaxSourceLine) {
            const char ch = static_cast<char>(file[position]);
            if (ch == '\n' || ch == '\0')
                break;
            ++position;
            if (ch != '\r')
                line.push_back(ch);
        }
        // A line that stopped at the limit has no terminator to step over, so the position must
        // stay where it is.
        if (position < file.size() && line.size() < kMaxSourceLine)
            ++position;  // the line feed or zero byte
        const std::size_t comment = line.find(';');
        if (comment != std::string::npos)
            line.erase(comment);
        // Parentheses only group numbers for the reader, so removing them leaves the plain list:
        // "(2,-1),014" becomes the bytes 02 FF 14.
        std::erase(line, '(');
        std::erase(line, ')');
        const auto firstUsed = std::find_if(
            line.begin(), line.end(), [](char ch) { return !std::isspace(static_cast<unsigned char>(ch)); });
        line.erase(line.begin(), firstUsed);
        if (line.empty())
            continue;
        const char* cursor = line.data();
        const char* end = line.data() + line.size();

        if (phase == Phase::FontName) {
            // A header such as "*0,4,txt" has two commas and is recognised by them alone; its
            // contents are not kept.
            if (std::count(line.begin(), line.end(), ',') >= 2)
                phase = Phase::FontInfo;
            continue;
        }
        if (phase == Phase::FontInfo) {
            SHORT numbers[5] = {};
            int read = 0;
            while (read < 5 && cursor < end)
                numbers[read++] = ParseShapeNumber(cursor, end);
            // Fewer than five numbers leave the kind at 0.
            kind = read == 5 ? static_cast<signed char>(numbers[4]) : 0;
            phase = Phase::Shapes;
            continue;
        }
        if (*cursor == '*') {
            ++cursor;
            while (cursor < end && std::isspace(static_cast<unsigned char>(*cursor)))
                ++cursor;
            WORD code = 0;
            if (cursor < end && std::isdigit(static_cast<unsigned char>(*cursor))) {
                code = static_cast<WORD>(ParseShapeNumber(cursor, end));
            } else {
                for (const SpecialShapeName& special : kSpecialNames) {
                    const std::size_t length = std::strlen(special.name);
                    // The length test keeps the comparison within the line. Only the beginning has
                    // to match, so the text after the name up to the comma is ignored.
                    if (static_cast<std::size_t>(end - cursor) >= length &&
                        CompareNoCaseN(cursor, special.name, length) == 0) {
                        code = special.code;
                        break;
                    }
                }
                while (cursor < end && *cursor != ',')
                    ++cursor;
                if (cursor < end)
                    ++cursor;
            }
            // Cleared before anything is stored, since Store may free the entry it pointed to.
            // With code 0 the data lines that follow are then ignored.
            current = nullptr;
            skipToShape = true;
            if (code == 0)
                continue;
            if (cursor >= end)
                return;  // no length
            const SHORT length = ParseShapeNumber(cursor, end);
            // The declared length is charged before memory is allocated, so a short text cannot
            // claim large definitions. A length below 1 ends the load.
            if (length < 1 || !budget.Take(static_cast<std::size_t>(length)))
                return;
            auto entry = MakeEntry(code, std::vector<BYTE>(static_cast<std::size_t>(length), 0));
            // Stays valid after Store takes ownership, because only the owning pointer moves, not
            // the entry itself.
            current = entry.get();
            filled = 0;
            skipToShape = false;
            Store(std::move(entry));
            continue;
        }
        if (skipToShape || current == nullptr)
            continue;
        // Numbers beyond the declared length are ignored, and when there are too few the rest of
        // the definition stays zero. The filling continues across lines.
        while (cursor < end && filled < current->desc.size())
            current->desc[filled++] = static_cast<BYTE>(ParseShapeNumber(cursor, end) & 0xFF);
        if (filled >= current->desc.size())
            skipToShape = true;
    }
}
