#pragma once
// The mill-tool information library: the milling tools the operator has defined, four lists, one
// per tool type, kept in "KRVParameters/MillToolInfo.lib" as keyword blocks:
//   FILESTART
//   TOOLINFOBEGIN / Name:... / m_iType:%d / m_dPara1:%f ... m_dPara5:%f / TOOLINFOEND / (empty line)
//   ... type 0's tools first ...
//   FILEEND
// The card object holds the lists for the whole run; the tool dialogs edit them and save at once.
#include <string>

#include "machine/parameters/LibraryBlocks.h"
#include "platform/mfc/Mfc.h"
#include "toolpath/MillToolInfo.h"

class CStdioFile;

inline constexpr int kMillToolTypeCount = 4;

using CMillToolInfoList = CArray<CMillToolInfo, CMillToolInfo&>;

// The block format of a mill tool (also used by the path files, which carry one tool each).
const ruviri::LibraryBlockFormat<CMillToolInfo>& MillToolInfoFormat();

// Reads the next entry into tool (fields the entry does not name keep their values): 1 when a
// whole entry was read, 0 when the library or the file has ended or the entry was cut off.
int ReadMillToolInfo(CMillToolInfo& tool, CStdioFile& file);
// Appends the tool's entry; always 1.
int WriteMillToolInfo(const CMillToolInfo& tool, CStdioFile& file);

// Program folder + "/KRVParameters/MillToolInfo.lib".
std::string MillToolInfoLibPath();

// Empties the lists and fills them from the file, each entry into the list of its own type; the
// first entry whose type is outside 0 to 3 ends the load. Every list still empty then gets one
// default tool of its type. A file that could not be read whole is told (see LibraryFileNotes.h).
void LoadMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount]);
void LoadMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount], const std::string& path);
// Writes the four lists, giving an empty list a default tool of its type first (in memory too).
// The file is replaced whole; a failed save leaves the old file and the lists, logs and tells the
// operator once. False when it was not saved.
bool SaveMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount]);
bool SaveMillToolInfoLib(CMillToolInfoList lists[kMillToolTypeCount], const std::string& path);
