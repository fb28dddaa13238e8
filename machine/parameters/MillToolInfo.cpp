#include "machine/parameters/MillToolInfo.h"

#include "base/ProgramFolder.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryListFile.h"

const ruviri::LibraryBlockFormat<CMillToolInfo>& MillToolInfoFormat() {
    static const ruviri::LibraryBlockFormat<CMillToolInfo> format{
        "TOOLINFOBEGIN",
        "TOOLINFOEND",
        &CMillToolInfo::m_strName,
        {
            RUVIRI_LIBRARY_FIELD(CMillToolInfo, m_iType),
            RUVIRI_LIBRARY_FIELD(CMillToolInfo, m_dPara1),
            RUVIRI_LIBRARY_FIELD(CMillToolInfo, m_dPara2),
            RUVIRI_LIBRARY_FIELD(CMillToolInfo, m_dPara3),
            RUVIRI_LIBRARY_FIELD(CMillToolInfo, m_dPara4),
            RUVIRI_LIBRARY_FIELD(CMillToolInfo, m_dPara5),
        },
        true,
    };
    return format;
}

int ReadMillToolInfo(CMillToolInfo& tool, CStdioFile& file) {
    return ruviri::ReadLibraryEntry(MillToolInfoFormat(), tool, file);
}

int WriteMillToolInfo(const CMillToolInfo& tool, CStdioFile& file) {
    return ruviri::WriteLibraryEntry(MillToolInfoFormat(), tool, file);
}

std::string MillToolInfoLibPath() {
    return ruviri::ProgramFolder() + g_strParameterFolder + "MillToolInfo.lib";
}

namespace {

void GiveEmptyListsADefault(CMillToolInfoList lists[kMillToolTypeCount]) {
    for (int type = 0; type < kMillToolTypeCount; ++type) {
        if (lists[type].GetSize() == 0) {
            CMillToolInfo tool;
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
    using ruviri::LibraryFileText;
    for (int type = 0; type < kMillToolTypeCount; ++type)
        lists[type].RemoveAll();
    auto notReadWhole = [&](LibraryFileText whatLeftOut) {
        ruviri::NoteLibraryFileNotReadWhole(path, ruviri::LibraryFileTextOf(whatLeftOut));
    };
    auto take = [&](CMillToolInfo& tool) {
        if (tool.m_iType < 0 || tool.m_iType >= kMillToolTypeCount) {
            notReadWhole(LibraryFileText::TypeOutOfRange);
            return false;
        }
        lists[tool.m_iType].Add(tool);
        return true;
    };
    auto noteEnd = [&](ruviri::LibraryFileLoad end) {
        if (end == ruviri::LibraryFileLoad::NotOpened)
            notReadWhole(LibraryFileText::NotOpened);
        else if (end == ruviri::LibraryFileLoad::CutOff)
            notReadWhole(LibraryFileText::EntryCutOff);
    };
    ruviri::LoadLibraryEntries(MillToolInfoFormat(), path, take, noteEnd);
    GiveEmptyListsADefault(lists);
}

bool SaveMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount]) {
    return SaveMillToolInfoLib(lists, MillToolInfoLibPath());
}

bool SaveMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount], const std::string& path) {
    GiveEmptyListsADefault(lists);
    return ruviri::SaveLibraryFile(path, [&](CStdioFile& file) {
        for (int type = 0; type < kMillToolTypeCount; ++type) {
            for (INT_PTR i = 0; i < lists[type].GetSize(); ++i)
                WriteMillToolInfo(lists[type][i], file);
        }
    });
}
