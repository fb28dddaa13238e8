#pragma once
// The tool magazine of a milling head: nine stations with their taught positions
// and tools, the tool-length measuring position, the magazine's I/O ports and the
// spindle delays, stored in "MillToolLib.ini".
#include "platform/mfc/Mfc.h"

inline constexpr int kToolStationCount = 9;

struct MillToolLibParameters {
    double m_toolStationPosx[kToolStationCount]{};
    double m_toolStationPosy[kToolStationCount]{};
    double m_toolStationPosz[kToolStationCount]{};
    int m_toolStationToolIndex[kToolStationCount]{};
    CString m_toolStationToolName[kToolStationCount];
    // The tool now in the spindle.
    int m_CurrentToolIndex{};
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

// Fills the record from the file at path; a file that cannot be read leaves it unchanged.
void LoadMillToolLibPara(MillToolLibParameters& para, const CString& path);
// Writes the record to path, whole; sets m_iFileWriteOKVar to the marker first.
void SaveMillToolLibPara(MillToolLibParameters& para, const CString& path);
