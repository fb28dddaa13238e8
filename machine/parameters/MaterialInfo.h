#pragma once
// The material library: for every tool type 0 to 18 the materials the operator has set up for it,
// each with its thickness, cutting speed and depth settings, kept in
// "KRVParameters/MaterialInfo.lib" as keyword blocks:
//   FILESTART
//   MATERIALINFOBEGIN / Name:... / m_dMaterialThick:%f / m_dCuttingSpeed:%f / m_dToolIndex:%d /
//   m_CutterDepthAdd:%f / m_dTotalDepth_general:%f / m_dStepDepth_general:%f /
//   m_dLastDepth_general:%f / m_bAllthick_general:%d / m_bEnableLastDepth_general:%d /
//   MATERIALINFOEND / (empty line)
//   ... tool type 0's materials first ...
//   FILEEND
// Every list ends with the closing entry "KRV_New_0.0", which the layer panel shows as "New...":
// loading appends it to a list that lacks it, saving writes it after such a list (to the file
// only). The card object holds the 19 lists for the whole run.
#include <string>

#include "machine/parameters/LibraryBlocks.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/Mfc.h"

class CStdioFile;

inline constexpr int kMaterialListCount = kToolCount;
inline constexpr const char* kMaterialClosingName = "KRV_New_0.0";

struct MaterialInfo {
    CString m_strName = "default_0.00";
    double m_dMaterialThick = 2.0;  // mm
    double m_dCuttingSpeed = 5.0;   // m/min
    int m_dToolIndex = -1;          // the tool type whose list holds the entry, despite its prefix
    double m_CutterDepthAdd = 0.0;  // mm
    double m_dTotalDepth_general = 0.0;
    double m_dStepDepth_general = 0.0;
    double m_dLastDepth_general = 0.0;
    int m_bAllthick_general = 0;
    int m_bEnableLastDepth_general = 0;
};

using MaterialInfoList = CArray<MaterialInfo, MaterialInfo&>;

const ruviri::LibraryBlockFormat<MaterialInfo>& MaterialInfoFormat();

// Reads the next entry into material (fields the entry does not name keep their values): 1 when
// a whole entry was read, 0 when the library or the file has ended or the entry was cut off.
int ReadMaterialInfo(MaterialInfo& material, CStdioFile& file);
// Appends the material's entry; always 1.
int WriteMaterialInfo(const MaterialInfo& material, CStdioFile& file);

// The closing entry of the list of the tool type.
MaterialInfo MakeClosingMaterial(int toolType);
// The list ends with the closing entry (its exact name, case-sensitive).
bool EndsWithClosingMaterial(const MaterialInfoList& list);

// Program folder + "/KRVParameters/MaterialInfo.lib".
std::string MaterialInfoLibPath();

// Empties the lists and fills them from the file, each entry into the list of its own tool type
// in file order; then every list that does not end with its closing entry gets one. An entry
// whose tool type is outside 0 to 18 has no list: it is left out with a log line. A missing file
// gives the closing entries only (and a log line); a file not read whole is logged and kept as
// found beside it ("MaterialInfo.lib.bak") before the next save rewrites it.
void LoadMaterialInfoLib(MaterialInfoList lists[kMaterialListCount]);
void LoadMaterialInfoLib(MaterialInfoList lists[kMaterialListCount], const std::string& path);
// Writes the 19 lists (a closing entry after each list that lacks one, in the file only). The
// file is replaced whole; a failed save leaves the old file and the lists, logs and tells the
// operator once. False when it was not saved.
bool SaveMaterialInfoLib(MaterialInfoList lists[kMaterialListCount]);
bool SaveMaterialInfoLib(MaterialInfoList lists[kMaterialListCount], const std::string& path);
