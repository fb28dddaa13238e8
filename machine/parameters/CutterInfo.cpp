/*
 * Reads and writes the tool library as a text file of marked blocks, one block per entry, held in
 * memory as one list per tool type. Loading empties the lists, then files each block under the
 * list its own m_dToolIndex names, until a read fails or an index is out of range. Loading and
 * saving both give an empty list one default entry, so afterwards each type has at least one.
 */
#include "machine/parameters/CutterInfo.h"

#include "base/ProgramFolder.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/AtomicFile.h"

// False means that no complete block was left, whether by FILEEND, the end of the file or a
// missing end marker. The entry may then be partly filled, so the loader drops it.
bool ReadCutterInfo(CutterInfo& entry, CStdioFile& file) {
    CString line;
    // Up to the block's begin marker; a stray end marker or the file's start is passed over.
    for (;;) {
        if (!ReadLibraryLine(file, line)) {
            return false;
        }
        if (LineHasMarker(line, "FILESTART") || LineHasMarker(line, "TOOLINFOEND")) {
            continue;
        }
        if (LineHasMarker(line, "FILEEND")) {
            return false;
        }
        if (LineHasMarker(line, "TOOLINFOBEGIN")) {
            break;
        }
    }
    // Keys may come in any order and unknown lines are skipped; a missing key leaves the entry's
    // earlier value. The name is tested first, so a tool named TOOLINFOEND does not end its block.
    while (ReadLibraryLine(file, line)) {
        line.Trim();
        if (line.Find("Name:") >= 0) {
            line.Replace("Name:", "");
            line.Trim();
            entry.m_strName = line;
            continue;
        }
        if (GetTaggedInt(line, "m_dToolIndex:", entry.m_dToolIndex) ||
            GetTaggedDouble(line, "m_dToolHeight:", entry.m_dToolHeight) ||
            GetTaggedDouble(line, "m_dToolRadius:", entry.m_dToolRadius) ||
            GetTaggedDouble(line, "m_deccentricDis_X:", entry.m_deccentricDis_X) ||
            GetTaggedDouble(line, "m_deccentricDis_Y:", entry.m_deccentricDis_Y) ||
            GetTaggedDouble(line, "m_dClinedAngle:", entry.m_dClinedAngle)) {
            continue;
        }
        if (LineHasMarker(line, "TOOLINFOEND")) {
            return true;
        }
    }
    return false;
}

bool WriteCutterInfo(const CutterInfo& entry, CStdioFile& file) {
    // A line break inside the name would start a line of its own and be read back as a key.
    CString name = entry.m_strName;
    name.Replace('\r', ' ');
    name.Replace('\n', ' ');
    CString block;
    // %f keeps six decimals: a radius of 0.12345678 is stored as 0.123457.
    block.Format(
        "TOOLINFOBEGIN\n"
        "Name:%s\n"
        "m_dToolIndex:%d \n"
        "m_dToolHeight:%f\n"
        "m_dToolRadius:%f\n"
        "m_deccentricDis_X:%f\n"
        "m_deccentricDis_Y:%f\n"
        "m_dClinedAngle:%f\n"
        "TOOLINFOEND\n\n",
        name, entry.m_dToolIndex, entry.m_dToolHeight, entry.m_dToolRadius, entry.m_deccentricDis_X,
        entry.m_deccentricDis_Y, entry.m_dClinedAngle);
    file.WriteString(block);
    return true;
}

std::string ToolInfoFilePath() {
    return ruviri::ProgramFolder() + g_strParameterFolder + "ToolInfo.lib";
}

namespace {

// The default carries its list's number as m_dToolIndex, so after a save it loads back into the
// same list.
void GiveEmptyListsADefault(CCutterInfoList lists[kCutterListCount]) {
    for (int type = 0; type < kCutterListCount; ++type) {
        if (lists[type].GetSize() == 0) {
            CutterInfo entry;
            entry.m_dToolIndex = type;
            lists[type].Add(entry);
        }
    }
}

}  // namespace

void LoadToolInfoFile(CCutterInfoList lists[kCutterListCount]) {
    LoadToolInfoFile(lists, ToolInfoFilePath());
}

void LoadToolInfoFile(CCutterInfoList lists[kCutterListCount], const std::string& path) {
    for (int type = 0; type < kCutterListCount; ++type) {
        lists[type].RemoveAll();
    }
    CStdioFile file;
    // A file that cannot be opened is not reported here: the lists stay empty and receive the
    // defaults below.
    if (file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) {
        for (;;) {
            CutterInfo entry;
            if (!ReadCutterInfo(entry, file)) {
                break;
            }
            // The index picks the array element below, so it must lie in 0 to kCutterListCount -
            // 1; the first one outside ends the load and keeps the entries already added.
            if (entry.m_dToolIndex < 0 || entry.m_dToolIndex >= kCutterListCount) {
                break;
            }
            lists[entry.m_dToolIndex].Add(entry);
        }
        file.Abort();
    }
    GiveEmptyListsADefault(lists);
}

bool SaveToolInfoFile(CCutterInfoList lists[kCutterListCount]) {
    return SaveToolInfoFile(lists, ToolInfoFilePath());
}

bool SaveToolInfoFile(CCutterInfoList lists[kCutterListCount], const std::string& path) {
    // This changes the caller's lists, even when the write then fails.
    GiveEmptyListsADefault(lists);
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path, [&](CStdioFile& file) {
        file.WriteString("FILESTART\n");
        for (int type = 0; type < kCutterListCount; ++type) {
            for (INT_PTR i = 0; i < lists[type].GetSize(); ++i) {
                WriteCutterInfo(lists[type][i], file);
            }
        }
        file.WriteString("FILEEND\n");
        return true;
    });
    if (!result.ok)
        ruviri::NoteLibraryFileSaveFailed(path, result.error);
    return result.ok;
}

// The index is the position within the type's list, not m_dToolIndex; on false, height keeps its
// value.
bool GetCutterHeight(const CCutterInfoList lists[kCutterListCount], int type, int index, double& height) {
    if (type < 0 || type >= kCutterListCount || index < 0 || index >= lists[type].GetSize()) {
        return false;
    }
    height = lists[type][index].m_dToolHeight;
    return true;
}
