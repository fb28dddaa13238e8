/*
 * Moves the nesting parameters and the dialog's options between memory and one section of an ini
 * file. ReadNestParamFile and WriteNestParamFile name the same keys separately, so a key that is
 * renamed or added must be changed in both to survive a save and a load. Both take the path from
 * the caller, and NestParamFilePath supplies the usual one. They share no state: each call builds
 * its own CIniFile.
 */
#include "dialogs/nest/NestParamFile.h"

#include <filesystem>
#include <system_error>

#include "base/ProgramFolder.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"

using ZavaDivedevuz::NestParam;

std::string NestParamFilePath() {
    return ruviri::ProgramFolder() + "/KRVParameters/KRV_NESTPAR.ini";
}

bool ReadNestParamFile(const std::string& path, NestParam& param, NestTaskOptions& options) {
    CIniFile ini{CString(path.c_str())};
    // This test has to stay ahead of the first setter, since it is what leaves param and options
    // untouched on failure.
    if (!ini.ReadFile()) {
        return false;
    }
    const char* s = kNestParamSection;
    param.SetMatLeftMargin(ini.GetValueF(s, "m_dMatLeftMargin"));
    param.SetMatRightMargin(ini.GetValueF(s, "m_dMatRightMargin"));
    param.SetMatTopMargin(ini.GetValueF(s, "m_dMatTopMargin"));
    param.SetMatBottomMargin(ini.GetValueF(s, "m_dMatBottomMargin"));
    param.SetMatMargin(ini.GetValueF(s, "m_dMatMargin"));
    param.SetPartDis(ini.GetValueF(s, "m_dPartDis"));
    param.SetConTol(ini.GetValueF(s, "m_dConTol"));
    param.SetPartRotStep(ini.GetValueF(s, "m_dPartRotStep"));
    param.SetNestDirection_StartCorner(ini.GetValueI(s, "m_iNestDirection_StartCorner"));
    param.SetNestAlgorithmOption(ini.GetValueI(s, "m_iNestAlgorithmOption"));
    // With an argument these Is... methods set the flag, without one they return it, as the writer
    // uses them. Any nonzero number counts as true, so a 2 in the file is written back as 1.
    param.IsPaveSamePartTogether(ini.GetValueI(s, "m_bSamePartsTogether") != 0);
    param.IsPavePartsInOrderlyRows(ini.GetValueI(s, "m_bPavePartsInOrderlyRows") != 0);
    param.IsPartInPart(ini.GetValueI(s, "m_bPartInPart") != 0);
    // A missing key replaces the struct's default with 0: without m_iNestingTime the option
    // becomes 0 and not 60.
    options.m_iNestingTime = ini.GetValueI(s, "m_iNestingTime");
    options.m_bAutoSaveTask = ini.GetValueI(s, "m_bAutoSaveTask");
    options.m_bUseLastAlg = ini.GetValueI(s, "m_bUseLastAlg");
    options.m_bAutoQuit = ini.GetValueI(s, "m_bAutoQuit");
    options.m_bNeedSheetBorder = ini.GetValueI(s, "m_bNeedSheetBorder");
    options.m_bOutputOnce = ini.GetValueI(s, "m_bOutputOnce");
    return true;
}

bool WriteNestParamFile(const std::string& path, const NestParam& param, const NestTaskOptions& options) {
    // Constructed on the path without reading it: whatever else the file held is dropped.
    CIniFile ini{CString(path.c_str())};
    const char* s = kNestParamSection;
    ini.SetValueF(s, "m_dMatLeftMargin", param.GetMatLeftMargin(), true);
    ini.SetValueF(s, "m_dMatRightMargin", param.GetMatRightMargin(), true);
    ini.SetValueF(s, "m_dMatTopMargin", param.GetMatTopMargin(), true);
    ini.SetValueF(s, "m_dMatBottomMargin", param.GetMatBottomMargin(), true);
    ini.SetValueF(s, "m_dMatMargin", param.GetMatMargin(), true);
    ini.SetValueF(s, "m_dPartDis", param.GetPartDis(), true);
    ini.SetValueF(s, "m_dConTol", param.GetConTol(), true);
    ini.SetValueF(s, "m_dPartRotStep", param.GetPartRotStep(), true);
    ini.SetValueI(s, "m_iNestDirection_StartCorner", param.GetNestDirection_StartCorner(), true);
    ini.SetValueI(s, "m_iNestAlgorithmOption", param.GetNestAlgorithmOption(), true);
    ini.SetValueI(s, "m_bPartInPart", param.IsPartInPart() ? 1 : 0, true);
    ini.SetValueI(s, "m_bSamePartsTogether", param.IsPaveSamePartTogether() ? 1 : 0, true);
    ini.SetValueI(s, "m_bPavePartsInOrderlyRows", param.IsPavePartsInOrderlyRows() ? 1 : 0, true);
    ini.SetValueI(s, "m_iNestingTime", options.m_iNestingTime, true);
    ini.SetValueI(s, "m_bAutoSaveTask", options.m_bAutoSaveTask, true);
    ini.SetValueI(s, "m_bUseLastAlg", options.m_bUseLastAlg, true);
    ini.SetValueI(s, "m_bAutoQuit", options.m_bAutoQuit, true);
    ini.SetValueI(s, "m_bNeedSheetBorder", options.m_bNeedSheetBorder, true);
    ini.SetValueI(s, "m_bOutputOnce", options.m_bOutputOnce, true);
    // The failure is noted here with the path and the ini object's error text, so the caller gets
    // only the false.
    if (ini.WriteFile())
        return true;
    ruviri::NoteLibraryFileSaveFailed(path, ini.error.GetString());
    return false;
}
