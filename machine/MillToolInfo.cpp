/*
 * Keeps the milling tool library: one list of tools per tool type, stored in MillToolInfo.lib as a
 * run of blocks. A single format object names the block's fields, and both reading and writing go
 * through it, so the two stay in step. A load empties the lists, then puts each block into the
 * list that its own m_iType selects; a save writes the lists back type by type. Both make sure
 * that no list is left empty.
 */
#include "machine/MillToolInfo.h"

#include <filesystem>

#include "base/ProgramFolder.h"
#include "machine/LibraryFileNotes.h"
#include "machine/NewMotionCard.h"
#include "platform/mfc/AtomicFile.h"

using ruviri::LibraryBlockRead;

const ruviri::LibraryBlockFormat<CMillToolInfo>& MillToolInfoFormat() {
    // Built on the first call and shared by reference after that.
    static const ruviri::LibraryBlockFormat<CMillToolInfo> format{
        "TOOLINFOBEGIN",
        "TOOLINFOEND",
        &CMillToolInfo::m_strName,
        {
            {"m_iType:", &CMillToolInfo::m_iType},
            {"m_dPara1:", &CMillToolInfo::m_dPara1},
            {"m_dPara2:", &CMillToolInfo::m_dPara2},
            {"m_dPara3:", &CMillToolInfo::m_dPara3},
            {"m_dPara4:", &CMillToolInfo::m_dPara4},
            {"m_dPara5:", &CMillToolInfo::m_dPara5},
        },
        true,
    };
    return format;
}

int ReadMillToolInfo(CMillToolInfo& tool, CStdioFile& file) {
    // Folds every outcome other than a whole entry into 0. A caller that must tell a cut-off entry
    // from the end of the list has to call ReadLibraryBlock itself, as the load does.
    return ReadLibraryBlock(MillToolInfoFormat(), tool, file) == LibraryBlockRead::Entry ? 1 : 0;
}

int WriteMillToolInfo(const CMillToolInfo& tool, CStdioFile& file) {
    ruviri::WriteLibraryBlock(MillToolInfoFormat(), tool, file);
    return 1;
}

std::string MillToolInfoLibPath() {
    return ruviri::ProgramFolder() + g_strParameterFolder + "MillToolInfo.lib";
}

namespace {

void GiveEmptyListsADefault(CMillToolInfoList lists[kMillToolTypeCount]) {
    for (int type = 0; type < kMillToolTypeCount; ++type) {
        if (lists[type].GetSize() == 0) {
            CMillToolInfo tool;
            // The type has to equal the list's index, because a later load picks the list from
            // m_iType alone.
            tool.m_iType = type;
            lists[type].Add(tool);
        }
    }
}

}  // namespace

void LoadMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount]) {
    LoadMillToolInfoLib(lists, MillToolInfoLibPath());
}

void LoadMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount], const std::string& path) {
    for (int type = 0; type < kMillToolTypeCount; ++type)
        lists[type].RemoveAll();
    std::error_code error;
    // With the error_code form a failed check does not throw but returns false, so it is noted as
    // a missing file.
    const bool exists = std::filesystem::exists(path, error);
    CStdioFile file;
    if (!exists) {
        ruviri::NoteLibraryFileMissing(path);
    } else if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) {
        ruviri::NoteLibraryFileNotReadWhole(path,
                                            ruviri::LibraryFileTextOf(ruviri::LibraryFileText::NotOpened));
    } else {
        for (;;) {
            CMillToolInfo tool;
            const LibraryBlockRead read = ReadLibraryBlock(MillToolInfoFormat(), tool, file);
            if (read == LibraryBlockRead::CutOff) {
                ruviri::NoteLibraryFileNotReadWhole(
                    path, ruviri::LibraryFileTextOf(ruviri::LibraryFileText::EntryCutOff));
                break;
            }
            if (read != LibraryBlockRead::Entry)
                break;
            // m_iType comes from the file and is used as an array index below. A value outside 0
            // to kMillToolTypeCount - 1 ends the load there; tools already added stay.
            if (tool.m_iType < 0 || tool.m_iType >= kMillToolTypeCount) {
                ruviri::NoteLibraryFileNotReadWhole(
                    path, ruviri::LibraryFileTextOf(ruviri::LibraryFileText::TypeOutOfRange));
                break;
            }
            lists[tool.m_iType].Add(tool);
        }
        file.Abort();
        ruviri::NoteLibraryFileLoaded(path);
    }
    // Reached on every path, so a missing or unreadable file still leaves one default tool per
    // type.
    GiveEmptyListsADefault(lists);
}

bool SaveMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount]) {
    return SaveMillToolInfoLib(lists, MillToolInfoLibPath());
}

bool SaveMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount], const std::string& path) {
    // Changes the caller's lists too, not only what is written.
    GiveEmptyListsADefault(lists);
    if (!ruviri::KeepLibraryFileAsFound(path)) {
        // Writing now would lose the entries that only the file as found still holds.
        ruviri::NoteLibraryFileSaveFailed(path, "the file as found could not be kept as .bak");
        return false;
    }
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path, [&](CStdioFile& file) {
        ruviri::WriteLibraryStart(file);
        for (int type = 0; type < kMillToolTypeCount; ++type) {
            for (INT_PTR i = 0; i < lists[type].GetSize(); ++i)
                WriteMillToolInfo(lists[type][i], file);
        }
        ruviri::WriteLibraryEnd(file);
        return true;
    });
    if (!result.ok)
        ruviri::NoteLibraryFileSaveFailed(path, result.error);
    return result.ok;
}
