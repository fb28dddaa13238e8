#pragma once
// The cutter information lists: for each of the 19 cutter types a list of named cutters with
// their radius, height, tip offsets and inclination, kept in "KRVParameters/ToolInfo.lib" as
// text blocks:
//   FILESTART
//   TOOLINFOBEGIN / Name:... / m_dToolIndex:%d / m_dToolHeight:%f / m_dToolRadius:%f /
//   m_deccentricDis_X:%f / m_deccentricDis_Y:%f / m_dClinedAngle:%f / TOOLINFOEND / (empty line)
//   ... one block per entry, list 0 first ...
//   FILEEND
// Keys are matched case-sensitively anywhere in a trimmed line, markers without case.
#include <string>

#include "platform/mfc/Mfc.h"

class CStdioFile;

inline constexpr int kCutterListCount = 19;

struct CutterInfo {
    CString m_strName = "default_-1";
    int m_dToolIndex = -1;  // the cutter type the entry belongs to, despite its prefix
    double m_dToolRadius = 3.175;
    double m_dToolHeight = 0.0;
    double m_deccentricDis_X = 0.0;
    double m_deccentricDis_Y = 0.0;
    double m_dClinedAngle = 0.0;
};

using CCutterInfoList = CArray<CutterInfo, CutterInfo&>;

// Reads the next entry block from the file into entry (which holds the defaults). True when a
// block was read up to its end marker; false at "FILEEND" or at the end of the file.
bool ReadCutterInfo(CutterInfo& entry, CStdioFile& file);
// Appends the entry's block.
bool WriteCutterInfo(const CutterInfo& entry, CStdioFile& file);

// Program folder + "/KRVParameters/ToolInfo.lib".
std::string ToolInfoFilePath();

// Fills the 19 lists from the file at path (default: ToolInfoFilePath()). Reading stops at the
// first incomplete block and at the first entry whose index is outside 0..18; every list that
// is still empty then gets one default entry with its own index, so no list is ever empty.
void LoadToolInfoFile(CCutterInfoList lists[kCutterListCount]);
void LoadToolInfoFile(CCutterInfoList lists[kCutterListCount], const std::string& path);
// Writes the 19 lists to the file, giving an empty list a default entry first. The file is
// replaced whole, so a failed write leaves the old one. False when it could not be written; the
// failure is then logged and shown (machine/parameters/LibraryFileNotes.h).
bool SaveToolInfoFile(CCutterInfoList lists[kCutterListCount]);
bool SaveToolInfoFile(CCutterInfoList lists[kCutterListCount], const std::string& path);

// The height of entry index of the list of cutter type type; false (height unchanged) when
// either is outside its list.
bool GetCutterHeight(const CCutterInfoList lists[kCutterListCount], int type, int index, double& height);
