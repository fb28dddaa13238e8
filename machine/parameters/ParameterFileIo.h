#pragma once
// Reading and writing one parameter-file entry by its type, shared by the loaders
// and savers of the parameter files: each walks its entries once with a reader or
// with a writer, so that a file's load and save always name the same keys.
#include <vector>

#include "machine/parameters/IniFile.h"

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

// An entry whose value is not a number where the record needs one (a garbled file).
struct UnreadableEntry {
    CString section;
    CString key;
    CString text;  // the value as the file holds it
    int line = 0;  // 1-based line of the file
};

// True when the whole text (surrounding spaces aside) is a finite number in the C form.
bool IsNumberText(const CString& text);

// Like IniReader, but a number entry whose text is not a number leaves the record's value as it
// is and is listed, instead of reading as 0. A missing entry still reads as 0.
struct CheckedIniReader : IniReader {
    std::vector<UnreadableEntry>& unreadable;

    // Read as a real number and truncated, so that "1e308" or "2.5e9" is held at the int's end (and
    // then refused by its range) instead of reading as 1 or 2.
    void Int(const char* section, const CString& key, int& value) {
        if (Readable(section, key))
            IniReader::TruncatedInt(section, key, value);
    }
    void TruncatedInt(const char* section, const CString& key, int& value) {
        if (Readable(section, key))
            IniReader::TruncatedInt(section, key, value);
    }
    void Flag(const char* section, const CString& key, bool& value) {
        if (Readable(section, key))
            IniReader::Flag(section, key, value);
    }
    void RealFlag(const char* section, const CString& key, bool& value) { Flag(section, key, value); }
    void Real(const char* section, const CString& key, double& value) {
        if (Readable(section, key))
            IniReader::Real(section, key, value);
    }
    bool Readable(const char* section, const CString& key);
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
