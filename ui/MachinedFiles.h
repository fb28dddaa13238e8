#pragma once
// The non-window work of the file tree panel: listing the machined files of a folder by age,
// the extension rules of the tree's items, and resolving an operator's (or a barcode's) job code
// to what it names.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/String.h"

struct MachinedFileRecord {
    CString m_strName;
    std::time_t m_tLastWrite = 0;
};

// The last write time of a file or folder; 0 when it cannot be read.
std::time_t FileWriteTime(const std::filesystem::path& path);

// The folder's entries (files and folders alike) whose names hold a "." and do not begin with
// one, newest first. Empty for a folder that does not exist.
std::vector<MachinedFileRecord> ListMachinedFiles(const std::string& folder);

// The age group (0 to 3) of a file written that many whole days ago: up to 6 days group 0, up to
// 29 group 1, up to 364 group 2, older group 3.
int AgeGroupOfDays(long long days);
// Whole days (rounded toward zero) from then to now.
long long WholeDaysBetween(std::time_t then, std::time_t now);

// The extension of an item text by the tree's rule (the last three characters when they begin
// with ".", else the last four when they do), lower-cased; empty when it has none.
CString ItemExtension(const CString& text);
// An item name names a file of the folder itself: not empty, no separator, not "." or "..".
bool IsPlainItemName(const CString& name);

// What a job code names.
struct JobCode {
    enum class Kind {
        None,         // nothing: the code stays in the field
        SealPart,     // "Morvane" and six values
        GeneralFile,  // "KRVPath" and a file of the general files folder
        File,         // a file found by its name
        Path,         // a path rather than a name: refused, nothing is opened
    };
    Kind kind = Kind::None;
    std::string path;  // GeneralFile and File
    CString name;      // GeneralFile: the file name of the code
    // SealPart: a, b, c, n, d, t in the order of the code.
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0, t = 0.0;
    int n = 0;
};

// The code with every blank removed, split at "_":
// - "Morvane" with exactly six more parts: a seal part;
// - "KRVPath" with exactly one more part: rootFolder/GeneralFiles/<part> when it can be read;
// - anything else a file name: the name itself, then searchFolder/<name><ext> and
//   rootFolder/<name><ext> for the extensions none, ".DXF", ".dxf", ".dwg", ".plt", ".PLT", ".PDF",
//   ".pdf", ".AI", ".ai", then a depth-first search of searchFolder's subfolders for a file so named.
// A search folder that does not exist is left out. A code holding a separator, or "." or "..", is a
// path that a typed or scanned text must not open (kind Path).
JobCode ResolveJobCode(const CString& code, const std::string& searchFolder, const std::string& rootFolder);
