#pragma once
// Path files (".lip"): the job's path groups with all of its curves, so that a milling job can
// be saved and loaded whole. One text file in two sections:
//   FILESTART
//   PATHINFOBEGIN / Name:... / m_iType:%d ... m_dLastDepthDis:%f / strinputCurvesIDs:0,3, / PATHINFOEND
//   ... (no empty line between entries) ...
//   FILEEND
//   KRV_Cutting_Curves_File
//   the curve records of the cutting-curve file, each with its index as its ID text
//   End
// The groups name their curves by index; after loading, the join matches those numbers against
// the loaded curves' ID texts.
#include "app/document/RuviRIDoc.h"
#include "platform/mfc/Mfc.h"
#include "toolpath/PathGroup.h"

class CStdioFile;

using CPathGroupArray = CArray<PathGroup, PathGroup&>;

// Appends the group's entry; always 1.
int WritePathGroup(const PathGroup& group, CStdioFile& file);
// Reads the next entry into the group: 1 for a whole entry, 0 at the end of the group section,
// at the end of the file or for an entry cut off by it. Fields the entry does not name keep
// their values; the input curves are not touched.
int ReadPathGroup(PathGroup& group, CStdioFile& file);

// Asks for a file name (save dialog, "Path Files (*.lip)|*.lip||") and writes the groups with
// the document's curves. ".lip" is appended when the name does not end in it already. The file
// is replaced only once it is complete; a file that cannot be written is named in a message and
// the old one stays whole. The curves' ID texts are back as they were afterwards. False when
// the operator cancelled or nothing was written.
bool SavePathFile(CRuviRIDoc& doc, const CPathGroupArray& groups);

// Asks for a path file and loads it: the document's job is replaced by the file's curves and
// groups receives the file's groups (without curves; see JoinPathGroups). A file that is not a
// whole path file (or one that cannot be opened) is refused with a message naming it before the
// job is touched. 1 when the file was read, 0 when the operator cancelled or the file was
// refused: only on 1 may the caller replace the document's groups by the loaded ones, or a
// refused file would take the job's milling steps with it.
int LoadPathFile(CRuviRIDoc& doc, CPathGroupArray& groups);
// The pre-load check: a "FILESTART" line, then the line "KRV_Cutting_Curves_File", then the
// curve section's "End". False with the message text when the file fails it.
bool CheckPathFile(const CString& path, CString& error);

// Appends to the group's input curves, for each piece of its ID text between commas (empty pieces
// skipped), the first document curve whose ID text is that piece; a piece without a match is
// skipped.
void JoinPathGroupCurves(CRuviRIDoc& doc, PathGroup& group);
// Under the path-group lock: the document's groups are replaced by the loaded ones, each joins
// its curves and is generated again.
void AdoptLoadedPathGroups(CRuviRIDoc& doc, const CPathGroupArray& groups);
