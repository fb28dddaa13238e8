#pragma once
// An INI file held in memory: ordered sections ("keys"), each an ordered list of
// value names and values, all as text. Every parameter file of the system is read
// and written through it.
#include <vector>

#include "platform/mfc/Mfc.h"

class CIniFile {
public:
    // One section: parallel arrays of value names and values, in creation order.
    struct key {
        CStringArray values;
        CStringArray names;
        std::vector<int> lines;  // parallel to names: the file line of each entry, 0 when set in code
    };

    CIniFile();
    explicit CIniFile(const CString& iniPath);
    virtual ~CIniFile();

    void SetPath(const CString& newPath);

    // Merges the file into what the object holds, in file order. False when the
    // file does not exist or cannot be opened. Legacy files may be GBK; they are
    // decoded to UTF-8 on the way in.
    bool ReadFile();
    // Writes the whole object to the path (UTF-8, CR LF line ends) through a
    // temporary file in the same folder and a rename, so an interrupted write
    // leaves the old file whole. False when the file was not written; error then
    // says why (a full disk, a read-only file or folder), naming the file.
    [[nodiscard]] bool WriteFile();
    // The 1-based line of the file that gave the entry, 0 when the entry was not read
    // from a file.
    int LineOf(const CString& keyname, const CString& valuename) const;

    void Reset();
    int NumKeys() const;
    int NumValues(const CString& keyname) const;
    int FindKey(const CString& keyname) const;
    int FindValue(int keynum, const CString& valuename) const;

    CString GetValue(const CString& keyname, const CString& valuename);
    int GetValueI(const CString& keyname, const CString& valuename);
    double GetValueF(const CString& keyname, const CString& valuename);

    bool SetValue(const CString& keyname, const CString& valuename, const CString& value, bool create = true);
    bool SetValueI(const CString& keyname, const CString& valuename, int value, bool create = true);
    bool SetValueF(const CString& keyname, const CString& valuename, double value, bool create = true);

    bool DeleteValue(const CString& keyname, const CString& valuename);
    bool DeleteKey(const CString& keyname);

    CString path;
    CArray<key, key&> keys;
    CStringArray names;
    // The message of the last failure; ReadFile, WriteFile and GetValue set it, nothing clears it.
    CString error;
    // The lines of the last ReadFile that are neither a section header nor an entry "name=value"
    // (1-based), in file order. Such a line is still kept as an entry with an empty name.
    std::vector<int> strayLines;
};

// The write-complete marker: the last entry of every parameter file the system
// writes. A loaded value that differs means the file is missing or was cut short.
inline constexpr int kFileWriteOkMarker = 0x4B525631;
