#include "machine/parameters/MaterialInfo.h"

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryListFile.h"

const ruviri::LibraryBlockFormat<MaterialInfo>& MaterialInfoFormat() {
    static const ruviri::LibraryBlockFormat<MaterialInfo> format{
        "MATERIALINFOBEGIN",
        "MATERIALINFOEND",
        &MaterialInfo::m_strName,
        {
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_dMaterialThick),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_dCuttingSpeed),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_dToolIndex),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_CutterDepthAdd),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_dTotalDepth_general),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_dStepDepth_general),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_dLastDepth_general),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_bAllthick_general),
            RUVIRI_LIBRARY_FIELD(MaterialInfo, m_bEnableLastDepth_general),
        },
        false,
    };
    return format;
}

int ReadMaterialInfo(MaterialInfo& material, CStdioFile& file) {
    return ruviri::ReadLibraryEntry(MaterialInfoFormat(), material, file);
}

int WriteMaterialInfo(const MaterialInfo& material, CStdioFile& file) {
    return ruviri::WriteLibraryEntry(MaterialInfoFormat(), material, file);
}

MaterialInfo MakeClosingMaterial(int toolType) {
    MaterialInfo closing;
    closing.m_strName = kMaterialClosingName;
    closing.m_dToolIndex = toolType;
    return closing;
}

bool EndsWithClosingMaterial(const MaterialInfoList& list) {
    return list.GetSize() > 0 && list[list.GetSize() - 1].m_strName == kMaterialClosingName;
}

std::string MaterialInfoLibPath() {
    return ruviri::ProgramFolder() + g_strParameterFolder + "MaterialInfo.lib";
}

void LoadMaterialInfoLib(MaterialInfoList lists[kMaterialListCount]) {
    LoadMaterialInfoLib(lists, MaterialInfoLibPath());
}

void LoadMaterialInfoLib(MaterialInfoList lists[kMaterialListCount], const std::string& path) {
    for (int type = 0; type < kMaterialListCount; ++type)
        lists[type].RemoveAll();
    int skipped = 0;
    auto take = [&](MaterialInfo& material) {
        if (material.m_dToolIndex < 0 || material.m_dToolIndex >= kMaterialListCount) {
            CString line;
            line.Format(
                "error - The material \"%s\" of %s names the tool type %d, which has no list: "
                "it was left out",
                material.m_strName.GetString(), path.c_str(), material.m_dToolIndex);
            WriteLog(line.GetString());
            ++skipped;
        } else {
            lists[material.m_dToolIndex].Add(material);
        }
        return true;
    };
    auto noteEnd = [&](ruviri::LibraryFileLoad end) {
        if (end == ruviri::LibraryFileLoad::NotOpened)
            ruviri::NoteLibraryFileKeptAsFound(path, "the file could not be opened, nothing was read");
        else if (end == ruviri::LibraryFileLoad::CutOff)
            ruviri::NoteLibraryFileKeptAsFound(
                path, "its last entry was cut off by the end of the file and was left out");
        else if (skipped > 0)
            ruviri::NoteLibraryFileKeptAsFound(path, "entries of tool types outside 0 to 18 were left out");
    };
    ruviri::LoadLibraryEntries(MaterialInfoFormat(), path, take, noteEnd);
    for (int type = 0; type < kMaterialListCount; ++type) {
        if (!EndsWithClosingMaterial(lists[type])) {
            MaterialInfo closing = MakeClosingMaterial(type);
            lists[type].Add(closing);
        }
    }
}

bool SaveMaterialInfoLib(MaterialInfoList lists[kMaterialListCount]) {
    return SaveMaterialInfoLib(lists, MaterialInfoLibPath());
}

bool SaveMaterialInfoLib(MaterialInfoList lists[kMaterialListCount], const std::string& path) {
    return ruviri::SaveLibraryFile(path, [&](CStdioFile& file) {
        for (int type = 0; type < kMaterialListCount; ++type) {
            for (INT_PTR i = 0; i < lists[type].GetSize(); ++i)
                WriteMaterialInfo(lists[type][i], file);
            if (!EndsWithClosingMaterial(lists[type]))
                WriteMaterialInfo(MakeClosingMaterial(type), file);
        }
    });
}
