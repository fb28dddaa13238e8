/*
 * Keeps an INI file as text in parallel arrays: a section's name and its contents share one index,
 * and within a section the names, values and line numbers share another. Reading cuts off the
 * bytes from the first over-long line, decodes the rest and feeds each entry through the same
 * setter that callers use, so a file merges into what is already held. Lookups are linear and
 * return -1 for a miss, which the next lookup accepts. Writing builds the complete text in memory
 * before it touches the disk, and keeps every entry line within the length the reader accepts.
 */
#include "machine/parameters/IniFile.h"

#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/TextCodec.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Longest line the reader accepts; a longer one ends the reading.
constexpr std::size_t kMaxLineBytes = 2047;

bool ReadFileBytes(const CString& path, std::string& bytes) {
    // Binary mode keeps the bytes as they are, so the length check and the decoding see the file's
    // own line ends.
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Cuts the bytes before the first line that is too long, so that everything the
// reader keeps lies above it.
std::size_t AcceptedLength(const std::string& bytes) {
    // The length counts raw bytes without the CR or LF. A line of 2047 bytes passes; with a first
    // line of 10 bytes and an LF, a second line of 2048 bytes makes the result 11, and that line
    // and all below it are dropped.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        std::size_t lineEnd = end == std::string::npos ? bytes.size() : end;
        std::size_t length = lineEnd - start;
        if (length > 0 && bytes[lineEnd - 1] == '\r')
            --length;
        if (length > kMaxLineBytes)
            return start;
        if (end == std::string::npos)
            return bytes.size();
        start = end + 1;
    }
    return bytes.size();
}

// A text as one line of the file: a line break inside a name or a value would
// split the entry and let its rest read as an entry or a header of its own.
void AppendAsOneLine(std::string& text, const CString& part) {
    for (char c : part.str()) {
        if (c != '\r' && c != '\n')
            text.push_back(c);
    }
}

// The reader stops at the first line longer than it accepts, so one over-long value would take
// every entry below it along (a file-written marker too). A line is cut back to what the reader
// takes, at a character boundary, so that the value loses its tail and the file keeps the rest.
void ClipLine(std::string& text, std::size_t lineStart) {
    if (text.size() - lineStart <= kMaxLineBytes)
        return;
    // text[cut] is the first byte to be dropped. If it continues a UTF-8 character, the cut moves
    // back to where that character begins: a three-byte character at offsets 2045 to 2047 of the
    // line is removed whole, leaving 2045 bytes.
    std::size_t cut = lineStart + kMaxLineBytes;
    while (cut > lineStart && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

}  // namespace

CIniFile::CIniFile() = default;

CIniFile::CIniFile(const CString& iniPath) : path(iniPath) {}

CIniFile::~CIniFile() = default;

void CIniFile::SetPath(const CString& newPath) {
    path = newPath;
}

bool CIniFile::ReadFile() {
    CFileStatus status;
    // A file that does not exist returns false without setting error, while one that exists but
    // cannot be opened sets it, so callers can tell a first start from a real failure if they
    // emptied error before.
    if (!CFile::GetStatus(path, status))
        return false;
    std::string bytes;
    // On Linux a stream can open a directory without complaint, so the attribute is checked first.
    if ((status.m_attribute & CFile::directory) != 0 || !ReadFileBytes(path, bytes)) {
        error = "Unable to open ini file.";
        return false;
    }
    // The cut comes before the decoding because the limit counts the bytes of the file, and GBK
    // text changes its length when it becomes UTF-8.
    bytes.resize(AcceptedLength(bytes));
    const std::string text = ruviri::DecodeOutsideText(bytes);

    CString keyname;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        // Empty lines are counted too, so that the stored numbers match what a text editor shows.
        ++lineNumber;
        std::size_t end = text.find('\n', start);
        std::size_t lineEnd = end == std::string::npos ? text.size() : end;
        CString line(std::string_view(text).substr(start, lineEnd - start));
        if (line.GetLength() > 0 && line[line.GetLength() - 1] == '\r')
            line.Delete(line.GetLength() - 1);
        start = end == std::string::npos ? text.size() : end + 1;

        if (line.IsEmpty())
            continue;
        // The bracket must be the very last character: "[A] " with a trailing blank is no header,
        // and the entries after it stay in the section before. Entries above the first header go
        // into a section with an empty name.
        if (line[0] == '[' && line[line.GetLength() - 1] == ']') {
            keyname = line;
            keyname.TrimLeft('[');
            keyname.TrimRight(']');
            continue;
        }
        // Only the first equals sign separates, so a value may contain more of them: "a=b=c" gives
        // the name "a" and the value "b=c".
        const int equals = line.Find('=');
        if (equals < 0)
            strayLines.push_back(lineNumber);
        const CString valuename = equals < 0 ? CString() : line.Left(equals);
        const CString value = line.Right(line.GetLength() - valuename.GetLength() - 1);
        // A name that occurs twice in a section keeps its first position but takes the later value
        // and the later line number. With create set the entry exists afterwards, so the two
        // lookups below cannot miss.
        SetValue(keyname, valuename, value, true);
        const int keynum = FindKey(keyname);
        keys[keynum].lines[FindValue(keynum, valuename)] = lineNumber;
    }
    return true;
}

bool CIniFile::WriteFile() {
    std::string text;
    for (int k = 0; k < keys.GetSize(); ++k) {
        const key& section = keys[k];
        // A section without entries is not written, so it does not survive a save and a reload.
        if (section.names.GetSize() == 0)
            continue;
        text += "[";
        AppendAsOneLine(text, names[k]);
        text += "]\r\n";
        for (int v = 0; v < section.names.GetSize(); ++v) {
            const std::size_t lineStart = text.size();
            AppendAsOneLine(text, section.names[v]);
            text += "=";
            AppendAsOneLine(text, section.values[v]);
            // The limit covers the name, the equals sign and the value together. Clipping comes
            // before the line end is added, which would otherwise be cut off and join this entry
            // to the next.
            ClipLine(text, lineStart);
            text += "\r\n";
        }
        text += "\r\n";
    }
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path.str(), text);
    if (!result)
        error = result.error.c_str();
    return result.ok;
}

int CIniFile::LineOf(const CString& keyname, const CString& valuename) const {
    const int keynum = FindKey(keyname);
    const int valuenum = FindValue(keynum, valuename);
    // A missing section gives -1 from both lookups, so this one test covers both cases. Changing
    // an existing value in code does not alter its line number.
    if (valuenum < 0)
        return 0;
    return keys[keynum].lines[valuenum];
}

// Path and error stay. Since reading merges, call this before reading again when entries no longer
// in the file should disappear.
void CIniFile::Reset() {
    keys.RemoveAll();
    names.RemoveAll();
    strayLines.clear();
}

int CIniFile::NumKeys() const {
    return static_cast<int>(names.GetSize());
}

// -1 means that the section does not exist, 0 that it exists without entries.
int CIniFile::NumValues(const CString& keyname) const {
    const int keynum = FindKey(keyname);
    if (keynum == -1)
        return -1;
    return static_cast<int>(keys[keynum].names.GetSize());
}

// The comparison is case-sensitive. The index is valid only until a section is deleted, as those
// behind it then move down by one.
int CIniFile::FindKey(const CString& keyname) const {
    for (int k = 0; k < names.GetSize(); ++k) {
        if (names[k] == keyname)
            return k;
    }
    return -1;
}

int CIniFile::FindValue(int keynum, const CString& valuename) const {
    if (keynum < 0 || keynum >= keys.GetSize())
        return -1;
    const CStringArray& valuenames = keys[keynum].names;
    for (int v = 0; v < valuenames.GetSize(); ++v) {
        if (valuenames[v] == valuename)
            return v;
    }
    return -1;
}

// A missing entry and an entry with an empty value both return an empty text; a caller that must
// tell them apart uses FindValue. The numeric getters build on this, so a missing entry reads as
// 0.
CString CIniFile::GetValue(const CString& keyname, const CString& valuename) {
    const int keynum = FindKey(keyname);
    if (keynum == -1) {
        error = "Unable to locate specified key.";
        return CString();
    }
    const int valuenum = FindValue(keynum, valuename);
    if (valuenum == -1) {
        error = "Unable to locate specified value.";
        return CString();
    }
    return keys[keynum].values[valuenum];
}

int CIniFile::GetValueI(const CString& keyname, const CString& valuename) {
    return _ttoi(GetValue(keyname, valuename));
}

double CIniFile::GetValueF(const CString& keyname, const CString& valuename) {
    return _ttof(GetValue(keyname, valuename));
}

// Without create only an existing entry is changed, and false means that nothing was touched.
bool CIniFile::SetValue(const CString& keyname, const CString& valuename, const CString& value, bool create) {
    int keynum = FindKey(keyname);
    if (keynum == -1) {
        if (!create)
            return false;
        names.Add(keyname);
        key section;
        keys.Add(section);
        keynum = static_cast<int>(names.GetSize()) - 1;
    }
    // The reference is taken after the section was added, because growing the array can move its
    // elements and leave an earlier reference dangling.
    key& section = keys[keynum];
    int valuenum = FindValue(keynum, valuename);
    if (valuenum == -1) {
        if (!create)
            return false;
        section.names.Add(valuename);
        section.values.Add(CString());
        section.lines.push_back(0);
        valuenum = static_cast<int>(section.names.GetSize()) - 1;
    }
    section.values[valuenum] = value;
    return true;
}

bool CIniFile::SetValueI(const CString& keyname, const CString& valuename, int value, bool create) {
    CString text;
    text.Format("%d", value);
    return SetValue(keyname, valuename, text, create);
}

bool CIniFile::SetValueF(const CString& keyname, const CString& valuename, double value, bool create) {
    CString text;
    // "%e" keeps seven significant digits: 1234.56789 is stored as 1.234568e+03.
    text.Format("%e", value);
    return SetValue(keyname, valuename, text, create);
}

bool CIniFile::DeleteValue(const CString& keyname, const CString& valuename) {
    const int keynum = FindKey(keyname);
    const int valuenum = FindValue(keynum, valuename);
    if (valuenum == -1)
        return false;
    // All three arrays must lose the same index, or later names would pair with the wrong values
    // and lines. The section itself remains even when this was its last entry.
    keys[keynum].names.RemoveAt(valuenum);
    keys[keynum].values.RemoveAt(valuenum);
    keys[keynum].lines.erase(keys[keynum].lines.begin() + valuenum);
    return true;
}

bool CIniFile::DeleteKey(const CString& keyname) {
    const int keynum = FindKey(keyname);
    if (keynum == -1)
        return false;
    // Both arrays drop the same index, so the sections behind keep their names.
    keys.RemoveAt(keynum);
    names.RemoveAt(keynum);
    return true;
}
