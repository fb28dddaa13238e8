#pragma once
// The seal part libraries: three text files of round flange-type parts in the folder "SealPartLib"
// of the program folder. "PN_LIB.txt" (part numbers) and "CLASS_LIB.txt" (classes) are only read;
// "USER_LIB.txt" (the operator's customer groups) is read and rewritten after every change.
//
// A file is a list of groups ("CLASS_NAME", the group name, entries, "CLASS_END") closed by the
// file's end line; an entry is nine lines ("_START", name, D1, D2, n, L, K, T, "_END"). The three
// readers differ in which lines they trim, in what an empty line does and in whether "FOR_VOID"
// entries are shown; one table (SealLibRules in the source) holds those differences.
//
// No window code here: the library dialog fills its tree from these records, the seal part dialog
// adds to the user library without a window, and the fuzz target reads any bytes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/mfc/Mfc.h"

// One library entry. The labels are those the library dialog shows; the seal part record names the
// same sizes differently (D2 is its outer diameter, D1 its inner one, K its hole circle, L its hole).
struct CSealLibEntry {
    CString m_strClassName;  // the group it belongs to
    CString m_strPartName;
    double m_dD1 = 0.0;  // inner diameter, mm
    double m_dD2 = 0.0;  // outer diameter, mm
    int m_n = 0;         // bolt holes
    double m_dL = 0.0;   // bolt hole diameter, mm
    double m_dK = 0.0;   // diameter of the circle through the hole centres, mm
    double m_dT = 0.0;   // thickness, mm
};

bool operator==(const CSealLibEntry& a, const CSealLibEntry& b);

// A group keeps its own name, so a group without entries (a hand-made file, or one whose entries
// were all deleted) is still written under its name.
struct CSealLibGroup {
    CString m_strName;
    std::vector<CSealLibEntry> m_entries;
};

bool operator==(const CSealLibGroup& a, const CSealLibGroup& b);

// A library: its groups in file order.
using CSealLib = std::vector<CSealLibGroup>;

enum class SealLibKind { PartNumber, Class, User };

// The entry that keeps a user group from ever being empty: stored and written, never shown.
inline constexpr const char* kSealLibPlaceholder = "FOR_VOID";
CSealLibEntry MakeSealLibPlaceholder(const CString& groupName);

// What a reading met besides the entries it stored. A library that was not read whole loses what
// was left out when it is rewritten, so the user library is kept as found before that.
struct SealLibReadReport {
    bool opened = false;        // the file could be opened (false: the library is empty)
    int entriesWithoutEnd = 0;  // entries whose ninth line was not "_END": not stored
    bool entryCutOff = false;   // the file ended inside an entry: that entry is not stored
    bool groupCutOff = false;   // the file ended inside a group: the group is kept
    bool stoppedEarly = false;  // an empty line ended reading before further text in the file

    bool ReadWhole() const { return entriesWithoutEnd == 0 && !entryCutOff && !groupCutOff && !stoppedEarly; }
    // What was left out, in the operator's language; empty when the file was read whole.
    std::string WhatWasLeftOut() const;
};

// Reads a library from the bytes of its file (UTF-8, else GBK as an older installation wrote it;
// CR LF or LF). Every entry is stored, whatever a filter would show.
SealLibReadReport ParseSealLib(SealLibKind kind, std::string_view bytes, CSealLib& library);
// Reads the file; a file that cannot be opened gives an empty library.
SealLibReadReport ReadSealLibFile(SealLibKind kind, const std::string& path, CSealLib& library);

// The text of the user library file: "USER_LIB_START", the groups, "USER_LIB_END" (no final line
// end), CR LF between lines, sizes as "%.2f" and n as "%d". A line break in a name is written as a
// space, so a name never shifts the lines after it.
std::string FormatUserLib(const CSealLib& library);
// Writes the file whole through a temporary file, so a failed write leaves the old file as it was.
// False with the reason when it could not be written.
bool WriteUserLibFile(const CSealLib& library, const std::string& path, std::string* error = nullptr);

// Whether the tree shows the entry: the user library never shows its placeholders; an empty
// filter keeps every other entry, else the name must contain the filter (case-sensitive).
bool IsSealLibEntryShown(SealLibKind kind, const CSealLibEntry& entry, const CString& filter);

// The library folder: the program folder followed by "SealPartLib".
std::string SealLibFolder();
// The seal part record's file: the program folder followed by "/KRVParameters/SealPartPara.ini".
CString SealPartParaPath();
// "/PN_LIB.txt", "/CLASS_LIB.txt", "/USER_LIB.txt".
const char* SealLibFileName(SealLibKind kind);

// Tells the operator about a reading: a missing standard file (or folder) once per run of the
// program, a user library not read whole at every reading (and the file as found is kept as
// "USER_LIB.txt.bak" before its next rewrite), a standard file not read whole once per run; a log
// line for each.
// A missing user library is normal before the first part is stored: a log line only.
void NoteSealLibRead(SealLibKind kind, const std::string& path, const SealLibReadReport& report);
// Forgets which missing files were told; for tests.
void ResetSealLibNotes();

// Own language texts of the library notes.
struct SealLibTexts {
    // "The seal part library %s does not exist; its part of the library tree stays empty."
    static constexpr int kMissingFileText = 2180;
    static constexpr int kEntryWithoutEndText = 2181;  // "%d entries without their closing line ..."
    static constexpr int kGroupCutOffText = 2182;      // "the last group was cut off ..."
    static constexpr int kStoppedEarlyText = 2183;     // "an empty line ended the reading before ..."
    static constexpr int kEntryCutOffText = 1913;      // shared with the other library files
};
