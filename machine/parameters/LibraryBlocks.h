#pragma once
// The keyword-block text scheme of the library files (the mill-tool library, the material library
// and the path files): "FILESTART", then one block per record, then "FILEEND". A block is its
// begin keyword on a line of its own, "Name:" and the name, one "key:value" line per field, and
// its end keyword. Each format gives its keywords and its ordered key table; one reader and one
// writer serve all of them.
//
// Reading is tolerant, as files edited by hand and files of older installations need: keywords,
// "FILESTART" and "FILEEND" match in any letter case anywhere in a trimmed line, keys match
// case-sensitively anywhere in the line and the first key of the table that occurs wins, unknown
// lines are skipped, numbers are read as atoi and atof read them (0 when there is none). Lines may
// end in LF or CR LF; a line that is not UTF-8 is decoded as GBK. Numbers are written and read in
// the "C" locale whatever the user's locale.
#include <variant>
#include <vector>

#include "platform/mfc/Mfc.h"

class CStdioFile;

namespace ruviri {

template <class Record>
struct LibraryBlockField {
    const char* key;  // with its colon, e.g. "m_dPara1:"
    std::variant<int Record::*, double Record::*> member;
};

template <class Record>
struct LibraryBlockFormat {
    const char* beginKeyword;  // upper case, e.g. "TOOLINFOBEGIN"
    const char* endKeyword;
    CString Record::*name;
    std::vector<LibraryBlockField<Record>> fields;  // in the order tried and written
    // The mill-tool entries put one blank between a value and its line end.
    bool blankBeforeLineEnd = false;
};

// What the search for the next block found.
enum class LibraryBlockRead {
    Entry,       // a whole block, up to its end keyword
    LibraryEnd,  // a "FILEEND" line before the next block
    FileEnd,     // the end of the file before the next block
    CutOff,      // a block that the end of the file cut off before its end keyword
};

// The parts of the scheme that do not depend on the record; the templates below use them.
namespace library_blocks {
// Reads up to the next begin keyword; false with why when the library or the file ends first.
bool FindBlock(CStdioFile& file, const char* beginKeyword, const char* endKeyword, LibraryBlockRead& why);
// The next line of the block, trimmed; false at the end of the file.
bool NextBlockLine(CStdioFile& file, CString& line);
// The name when the line holds "Name:" (every occurrence removed, the rest trimmed).
bool TakeName(const CString& line, CString& name);
bool TakeInt(const CString& line, const char* key, int& value);
bool TakeDouble(const CString& line, const char* key, double& value);
bool IsBlockEnd(const CString& line, const char* endKeyword);
// The name as one line: a line break inside it would start a line that reads back as a key.
CString OneLine(const CString& text);
void WriteText(CStdioFile& file, const CString& text);
}  // namespace library_blocks

// Reads the next block into record. Fields the block does not name keep their values, so callers
// pass a freshly constructed record; the record is changed also when the block turns out cut off.
template <class Record>
LibraryBlockRead ReadLibraryBlock(const LibraryBlockFormat<Record>& format, Record& record,
                                  CStdioFile& file) {
    using namespace library_blocks;
    LibraryBlockRead why = LibraryBlockRead::FileEnd;
    if (!FindBlock(file, format.beginKeyword, format.endKeyword, why))
        return why;
    CString line;
    while (NextBlockLine(file, line)) {
        if (TakeName(line, record.*format.name))
            continue;
        bool taken = false;
        for (const LibraryBlockField<Record>& field : format.fields) {
            if (const auto* intMember = std::get_if<int Record::*>(&field.member))
                taken = TakeInt(line, field.key, record.**intMember);
            else
                taken = TakeDouble(line, field.key, record.*std::get<double Record::*>(field.member));
            if (taken)
                break;
        }
        if (taken)
            continue;
        if (IsBlockEnd(line, format.endKeyword))
            return LibraryBlockRead::Entry;
    }
    return LibraryBlockRead::CutOff;
}

// Writes one block (begin keyword, name, the fields in table order, end keyword, one empty line).
template <class Record>
void WriteLibraryBlock(const LibraryBlockFormat<Record>& format, const Record& record, CStdioFile& file) {
    using namespace library_blocks;
    const char* lineEnd = format.blankBeforeLineEnd ? " \n" : "\n";
    CString text = CString(format.beginKeyword) + "\n";
    text += "Name:" + OneLine(record.*format.name) + "\n";
    for (const LibraryBlockField<Record>& field : format.fields) {
        CString value;
        if (const auto* intMember = std::get_if<int Record::*>(&field.member))
            value.Format("%d", record.**intMember);
        else
            value.Format("%f", record.*std::get<double Record::*>(field.member));
        text += CString(field.key) + value + lineEnd;
    }
    text += CString(format.endKeyword) + "\n\n";
    WriteText(file, text);
}

inline void WriteLibraryStart(CStdioFile& file) {
    library_blocks::WriteText(file, "FILESTART\n");
}
inline void WriteLibraryEnd(CStdioFile& file) {
    library_blocks::WriteText(file, "FILEEND\n");
}

}  // namespace ruviri
