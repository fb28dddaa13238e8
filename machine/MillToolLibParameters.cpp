/*
 * Loads and saves the tool magazine record through one list of entries, VisitEntries, which takes
 * either an IniReader or an IniWriter. The reader assigns each member from its key and the writer
 * sets each key from its member, so an entry added to the list takes part in both directions. All
 * keys sit in one section.
 */
#include "machine/MillToolLibParameters.h"

#include "machine/IniFile.h"
#include "machine/ParameterFileIo.h"

namespace {

constexpr const char* kSection = "MillToolLibPara";

CString StationKey(const char* member, int station) {
    return ruviri::NumberedKey(member, station);
}

// Every entry of the file in the order the save writes them.
template <class Io>
void VisitEntries(MillToolLibParameters& p, Io& io) {
    // Station numbers in the keys count from 0: the first station's x is m_toolStationPosx0, the
    // ninth's is m_toolStationPosx8.
    for (int n = 0; n < kToolStationCount; ++n) {
        io.Real(kSection, StationKey("m_toolStationPosx", n), p.m_toolStationPosx[n]);
        io.Real(kSection, StationKey("m_toolStationPosy", n), p.m_toolStationPosy[n]);
        io.Real(kSection, StationKey("m_toolStationPosz", n), p.m_toolStationPosz[n]);
        io.Int(kSection, StationKey("m_toolStationToolIndex", n), p.m_toolStationToolIndex[n]);
        io.Text(kSection, StationKey("m_toolStationToolName", n), p.m_toolStationToolName[n]);
    }
    io.Real(kSection, "m_toolDuiDaoPos0", p.m_toolDuiDaoPos0);
    io.Real(kSection, "m_toolDuiDaoPos1", p.m_toolDuiDaoPos1);
    io.Real(kSection, "m_dtoolDuiDaoCpmpensation", p.m_dtoolDuiDaoCpmpensation);
    io.Int(kSection, "m_combo_GripperPort", p.m_combo_GripperPort);
    io.Int(kSection, "m_combo_CoverOpenCheckPort", p.m_combo_CoverOpenCheckPort);
    io.Int(kSection, "m_combo_CoverCloseCheckPort", p.m_combo_CoverCloseCheckPort);
    io.Int(kSection, "m_combo_ToolManulCtrlPort", p.m_combo_ToolManulCtrlPort);
    io.Int(kSection, "m_combo_CoverOpenPort", p.m_combo_CoverOpenPort);
    io.Int(kSection, "m_combo_CoverClosePort", p.m_combo_CoverClosePort);
    // Unlike the other ports, this one is read as a real number and then truncated; the save
    // writes a plain integer.
    io.TruncatedInt(kSection, "m_combo_ToolTableUpDownPort", p.m_combo_ToolTableUpDownPort);
    io.Int(kSection, "m_combo_ToolDuidaoPort", p.m_combo_ToolDuidaoPort);
    io.Int(kSection, "m_combo_millDuidaoLimitPort", p.m_combo_millDuidaoLimitPort);
    io.Int(kSection, "m_iDelay4Spindle", p.m_iDelay4Spindle);
    io.Int(kSection, "m_iDelay4SpindleOff", p.m_iDelay4SpindleOff);
    io.Int(kSection, "m_CurrentToolIndex", p.m_CurrentToolIndex);
    io.Text(kSection, "m_CurrentToolName", p.m_CurrentToolName);
    io.Int(kSection, "m_iFileWriteOKVar", p.m_iFileWriteOKVar);
}

}  // namespace

void LoadMillToolLibPara(MillToolLibParameters& para, const CString& path) {
    CIniFile ini(path);
    if (!ini.ReadFile())
        return;
    ruviri::IniReader reader{ini};
    // Each member is overwritten, so a key absent from a readable file replaces the old value with
    // whatever CIniFile returns for it.
    VisitEntries(para, reader);
}

void SaveMillToolLibPara(MillToolLibParameters& para, const CString& path) {
    // Set before the visit, since the writer copies the value the record holds at that moment.
    para.m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile ini(path);
    ruviri::IniWriter writer{ini};
    VisitEntries(para, writer);
    ini.WriteFile();
}
