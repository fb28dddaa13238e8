/*
 * Supplies the record-independent steps of the block reader and writer: finding a block, fetching
 * its trimmed lines, recognising names, numbers and end keywords, and putting text out. The search
 * consumes the begin keyword's line, so the lines fetched next are the block's contents, and the
 * file position is the only state carried between calls.
 */
#include "machine/parameters/LibraryBlocks.h"

#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/NumericLocale.h"

namespace ruviri::library_blocks {

bool FindBlock(CStdioFile& file, const char* beginKeyword, const char* endKeyword, LibraryBlockRead& why) {
    CString line;
    while (ReadLibraryLine(file, line)) {
        if (LineHasMarker(line, "FILESTART"))
            continue;
        if (LineHasMarker(line, beginKeyword))
            return true;
        // An end keyword may itself contain "FILEEND". Such a stray line is then skipped as the
        // rest of a block and does not end the library.
        if (LineHasMarker(line, "FILEEND") && !LineHasMarker(line, endKeyword)) {
            why = LibraryBlockRead::LibraryEnd;
            return false;
        }
    }
    why = LibraryBlockRead::FileEnd;
    return false;
}

bool NextBlockLine(CStdioFile& file, CString& line) {
    if (!ReadLibraryLine(file, line))
        return false;
    line.Trim();
    return true;
}

bool TakeName(const CString& line, CString& name) {
    if (line.Find("Name:") < 0)
        return false;
    CString rest = line;
    rest.Replace("Name:", "");
    rest.Trim();
    name = rest;
    return true;
}

bool TakeInt(const CString& line, const char* key, int& value) {
    return GetTaggedInt(line, key, value);
}

bool TakeDouble(const CString& line, const char* key, double& value) {
    // A decimal comma locale would stop the number at the point.
    CNumericLocaleScope cLocale;
    return GetTaggedDouble(line, key, value);
}

bool IsBlockEnd(const CString& line, const char* endKeyword) {
    return LineHasMarker(line, endKeyword);
}

CString OneLine(const CString& text) {
    CString line = text;
    // Each break character becomes one blank, so CR LF turns into two.
    line.Replace('\r', ' ');
    line.Replace('\n', ' ');
    return line;
}

void WriteText(CStdioFile& file, const CString& text) {
    file.WriteString(text);
}

}  // namespace ruviri::library_blocks
