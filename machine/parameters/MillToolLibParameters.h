#pragma once
// The tool magazine of a milling head: nine stations with their taught positions
// and tools, the tool-length measuring position, the magazine's I/O ports and the
// spindle delays, stored in "MillToolLib.ini".
#include <string>

#include "platform/mfc/Mfc.h"

inline constexpr int kToolStationCount = 9;

struct MillToolLibParameters {
    double m_toolStationPosx[kToolStationCount]{};
    double m_toolStationPosy[kToolStationCount]{};
    double m_toolStationPosz[kToolStationCount]{};
    // Type 0 to 3 of the tool in each station; any other value (-1 is written) marks it empty.
    // Before any file every station is empty (a 0 would be a tool of type 0).
    int m_toolStationToolIndex[kToolStationCount]{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    CString m_toolStationToolName[kToolStationCount];
    // The tool now in the spindle.
    int m_CurrentToolIndex = -1;  // no tool
    CString m_CurrentToolName;
    // The tool-length measuring position and its compensation, mm.
    double m_toolDuiDaoPos0{};
    double m_toolDuiDaoPos1{};
    double m_dtoolDuiDaoCpmpensation{};
    int m_combo_GripperPort{};
    int m_combo_CoverOpenCheckPort{};
    int m_combo_CoverCloseCheckPort{};
    int m_combo_ToolManulCtrlPort{};
    int m_combo_CoverOpenPort{};
    int m_combo_CoverClosePort{};
    int m_combo_ToolTableUpDownPort{};
    int m_combo_ToolDuidaoPort{};
    int m_combo_millDuidaoLimitPort{};
    // Delays after switching the spindle on and off.
    int m_iDelay4Spindle{};
    int m_iDelay4SpindleOff{};
    // Equals kFileWriteOkMarker only after a load of a completely written file.
    int m_iFileWriteOKVar{};
};

// Fills the record from the file at path; a missing file leaves it unchanged (a log line). A file
// that cannot be opened, or whose marker is not the file-written marker (its values are still
// taken), is told to the operator and kept as "<name>.bak" before the next save (LibraryFileNotes.h).
void LoadMillToolLibPara(MillToolLibParameters& para, const CString& path);
// Writes the record to path, whole, replacing the file atomically; sets m_iFileWriteOKVar to the
// marker first. A failed save leaves the old file, is logged and told once; false then.
bool SaveMillToolLibPara(MillToolLibParameters& para, const CString& path);

// Program folder + "/KRVParameters/MillToolLib.ini".
std::string MillToolLibParaPath();

// The text of a tool type: language text 1408 + type, or "<type + 1>#" when that text is empty
// (and for a type outside 0 to 3).
CString MillToolTypeText(int type);
// The label of a station or of the spindle: type text, "_", name; empty for a type outside 0 to 3.
CString MillToolStationLabel(int type, const CString& name);
// A label read back: split at every "_"; with exactly two pieces the type is the tool type whose
// text equals the first piece exactly (-1 when none does) and the name is the second piece; any
// other count gives -1 and an empty name.
void ReadMillToolStationLabel(const CString& label, int& type, CString& name);
