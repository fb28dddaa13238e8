#pragma once
// The nesting parameter file "KRV_NESTPAR.ini" of the parameter folder: the nesting parameters
// and six options of the nesting task dialog, in section "NestData", through CIniFile. No window
// code: the dialog's LoadNestParamFile and SaveNestParamFile call these.
#include <string>

#include "platform/nestkernel/NestParam.h"

// The dialog's options that the file keeps beside the nesting parameters.
struct NestTaskOptions {
    int m_iNestingTime = 60;
    int m_bAutoSaveTask = 0;
    int m_bUseLastAlg = 0;
    int m_bAutoQuit = 0;
    int m_bNeedSheetBorder = 1;
    int m_bOutputOnce = 0;
};

inline constexpr const char* kNestParamSection = "NestData";

// The program folder joined with "/KRVParameters/KRV_NESTPAR.ini".
std::string NestParamFilePath();

// Reads the file into param and options. False when it does not exist or cannot be opened: then
// nothing changes. A missing key or a text that starts with no number reads as 0.
bool ReadNestParamFile(const std::string& path, ZavaDivedevuz::NestParam& param, NestTaskOptions& options);
// Writes the file anew, the nineteen keys in their fixed order, "%e" for the lengths and "%d" for
// the rest (flags as 1 or 0). False when it could not be written (its folder missing, for one),
// which the caller logs; nothing else is reported.
bool WriteNestParamFile(const std::string& path, const ZavaDivedevuz::NestParam& param,
                        const NestTaskOptions& options);
