#pragma once
// Reading and writing one parameter-file entry by its type, shared by the loaders
// and savers of the parameter files: each walks its entries once with a reader or
// with a writer, so that a file's load and save always name the same keys.
#include "machine/IniFile.h"

namespace ruviri {

// The key of a numbered entry: the prefix, the number in decimal and the member
// name, with no separator ("Axis" 3 "m_dPulseStep" gives Axis3m_dPulseStep).
CString NumberedKey(const char* prefix, int number, const char* member = "");

// A real number truncated toward zero; values beyond the int range (or not a
// number) are held at the nearest end instead of overflowing.
int TruncateToInt(double value);

struct IniReader {
    CIniFile& ini;

    void Int(const char* section, const CString& key, int& value) { value = ini.GetValueI(section, key); }
    // Stored as an integer, read as a real number and truncated toward zero ("2.7" reads as 2).
    void TruncatedInt(const char* section, const CString& key, int& value) {
        value = TruncateToInt(ini.GetValueF(section, key));
    }
    // Any non-zero integer is true.
    void Flag(const char* section, const CString& key, bool& value) {
        value = ini.GetValueI(section, key) != 0;
    }
    void Real(const char* section, const CString& key, double& value) { value = ini.GetValueF(section, key); }
    void Text(const char* section, const CString& key, CString& value) { value = ini.GetValue(section, key); }
    // A flag written in the floating form reads like any flag.
    void RealFlag(const char* section, const CString& key, bool& value) { Flag(section, key, value); }
    // An entry that is written but never read back: a load clears it.
    void SavedReal(const char*, const CString&, double& value) { value = 0.0; }
    static constexpr bool kResizesLists = true;
};

struct IniWriter {
    CIniFile& ini;

    void Int(const char* section, const CString& key, int& value) { ini.SetValueI(section, key, value); }
    void TruncatedInt(const char* section, const CString& key, int& value) {
        ini.SetValueI(section, key, value);
    }
    void Flag(const char* section, const CString& key, bool& value) {
        ini.SetValueI(section, key, value ? 1 : 0);
    }
    // A flag written in the floating form, 1.000000e+00 or 0.000000e+00.
    void RealFlag(const char* section, const CString& key, bool& value) {
        ini.SetValueF(section, key, value ? 1.0 : 0.0);
    }
    void Real(const char* section, const CString& key, double& value) { ini.SetValueF(section, key, value); }
    void Text(const char* section, const CString& key, CString& value) { ini.SetValue(section, key, value); }
    void SavedReal(const char* section, const CString& key, double& value) { Real(section, key, value); }
    static constexpr bool kResizesLists = false;
};

}  // namespace ruviri
