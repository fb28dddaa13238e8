/*
 * Loads and saves the material library, one text file that holds the lists of all tool types. A
 * single block format drives both directions. Loading empties the lists, sorts the entries into
 * them by tool index and makes sure each list finishes with a closing entry; saving first has the
 * file as found kept, then writes the lists in order of type. Trouble with the file is reported
 * through the library notes, and saving also returns false.
 */
#include "machine/MaterialInfo.h"

#include <filesystem>

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/LibraryFileNotes.h"
#include "machine/NewMotionCard.h"
#include "platform/mfc/AtomicFile.h"

using ruviri::LibraryBlockRead;

const ruviri::LibraryBlockFormat<MaterialInfo>& MaterialInfoFormat() {
    // Built on the first call and shared from then on. Each label is tied to its member here, so
    // reading and writing stay in step; renaming a label changes the text of the file as well.
    static const ruviri::LibraryBlockFormat<MaterialInfo> format{
        "MATERIALINFOBEGIN",
        "MATERIALINFOEND",
        &MaterialInfo::m_strName,
        {
            {"m_dMaterialThick:", &MaterialInfo::m_dMaterialThick},
            {"m_dCuttingSpeed:", &MaterialInfo::m_dCuttingSpeed},
            {"m_dToolIndex:", &MaterialInfo::m_dToolIndex},
            {"m_CutterDepthAdd:", &MaterialInfo::m_CutterDepthAdd},
            {"m_dTotalDepth_general:", &MaterialInfo::m_dTotalDepth_general},
            {"m_dStepDepth_general:", &MaterialInfo::m_dStepDepth_general},
            {"m_dLastDepth_general:", &MaterialInfo::m_dLastDepth_general},
            {"m_bAllthick_general:", &MaterialInfo::m_bAllthick_general},
            {"m_bEnableLastDepth_general:", &MaterialInfo::m_bEnableLastDepth_general},
        },
        false,
    };
    return format;
}

// Every result other than Entry becomes 0, so a cut-off block looks like the end of the entries
// here; LoadMaterialInfoLib calls ReadLibraryBlock itself to tell them apart.
int ReadMaterialInfo(MaterialInfo& material, CStdioFile& file) {
    return ReadLibraryBlock(MaterialInfoFormat(), material, file) == LibraryBlockRead::Entry ? 1 : 0;
}

int WriteMaterialInfo(const MaterialInfo& material, CStdioFile& file) {
    ruviri::WriteLibraryBlock(MaterialInfoFormat(), material, file);
    return 1;
}

MaterialInfo MakeClosingMaterial(int toolType) {
    MaterialInfo closing;
    closing.m_strName = kMaterialClosingName;
    closing.m_dToolIndex = toolType;
    return closing;
}

bool EndsWithClosingMaterial(const MaterialInfoList& list) {
    // The size test comes first because an empty list would otherwise be indexed at -1.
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
    std::error_code error;
    // With an error_code the query does not throw; a failed one gives false and is noted as a
    // missing file.
    const bool exists = std::filesystem::exists(path, error);
    CStdioFile file;
    if (!exists) {
        ruviri::NoteLibraryFileMissing(path);
    } else if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) {
        ruviri::NoteLibraryFileKeptAsFound(path, "the file could not be opened, nothing was read");
    } else {
        int skipped = 0;
        bool cutOff = false;
        for (;;) {
            // A fresh record each round, so no value carries over from the block before.
            MaterialInfo material;
            const LibraryBlockRead read = ReadLibraryBlock(MaterialInfoFormat(), material, file);
            if (read == LibraryBlockRead::CutOff) {
                cutOff = true;
                break;
            }
            if (read != LibraryBlockRead::Entry)
                break;
            if (material.m_dToolIndex < 0 || material.m_dToolIndex >= kMaterialListCount) {
                CString line;
                line.Format(
                    "error - The material \"%s\" of %s names the tool type %d, which has no list: "
                    "it was left out",
                    material.m_strName.GetString(), path.c_str(), material.m_dToolIndex);
                WriteLog(line.GetString());
                ++skipped;
                continue;
            }
            lists[material.m_dToolIndex].Add(material);
        }
        file.Abort();
        // A cut-off end takes precedence over skipped entries, which already have a log line each.
        if (cutOff)
            ruviri::NoteLibraryFileKeptAsFound(
                path, "its last entry was cut off by the end of the file and was left out");
        else if (skipped > 0)
            ruviri::NoteLibraryFileKeptAsFound(path, "entries of tool types outside 0 to 18 were left out");
        ruviri::NoteLibraryFileLoaded(path);
    }
    // Runs after a missing or unopened file too, which leaves each list with just its closing
    // entry. A list that already ends with one is not given a second.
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
    if (!ruviri::KeepLibraryFileAsFound(path)) {
        // Writing now would lose the entries that only the file as found still holds.
        ruviri::NoteLibraryFileSaveFailed(path, "the file as found could not be kept as .bak");
        return false;
    }
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path, [&](CStdioFile& file) {
        ruviri::WriteLibraryStart(file);
        for (int type = 0; type < kMaterialListCount; ++type) {
            // The file stores each entry's own m_dToolIndex, not the number of the list it came
            // from. An entry with index 5 saved from lists[2] would come back in lists[5], so the
            // two must agree.
            for (INT_PTR i = 0; i < lists[type].GetSize(); ++i)
                WriteMaterialInfo(lists[type][i], file);
            // Goes to the file only; the list in memory stays as it is.
            if (!EndsWithClosingMaterial(lists[type]))
                WriteMaterialInfo(MakeClosingMaterial(type), file);
        }
        ruviri::WriteLibraryEnd(file);
        return true;
    });
    if (!result.ok)
        ruviri::NoteLibraryFileSaveFailed(path, result.error);
    return result.ok;
}
