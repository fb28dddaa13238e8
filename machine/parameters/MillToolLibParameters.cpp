/*
 * Loads and saves the tool magazine record as one section of an INI file, and turns a tool type
 * and name into a label and back. Load and save both run VisitEntries, one with a reader and the
 * other with a writer, so the two name the same keys. The file-written marker travels as an
 * ordinary entry: the save sets it in the record before writing, and the load compares it after
 * reading. The label functions share MillToolTypeText, so a label can be read back only while the
 * type texts are the same as when it was made.
 */
#include "machine/parameters/MillToolLibParameters.h"

#include <filesystem>

#include "base/LangTable.h"
#include "base/ProgramFolder.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/MillToolInfo.h"
#include "machine/parameters/ParameterFileIo.h"

namespace {

constexpr const char* kSection = "MillToolLibPara";
// The tool type texts, one per tool type.
constexpr int kMillToolTypeNameText = 1408;
constexpr int kMillToolTypeNameCount = 4;
// Types 0 to 3 take the texts 1408 to 1411. A new tool type stops the build here until its text is
// provided for, since MillToolTypeText would otherwise go on to text 1412.
static_assert(kMillToolTypeNameCount == kMillToolTypeCount);

// The station number follows the member directly and counts from 0: "m_toolStationPosx" and 3 give
// m_toolStationPosx3.
CString StationKey(const char* member, int station) {
    return ruviri::NumberedKey(member, station);
}

// Every entry of the file in the order the save writes them.
template <class Io>
void VisitEntries(MillToolLibParameters& p, Io& io) {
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
    // The reader takes this entry as a real number and cuts it, so "3.0" gives 3; the writer puts
    // it back as a plain integer.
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
    const std::string file = path.GetString();
    std::error_code error;
    // With the error argument a failed check does not throw but gives false, so such a path is
    // treated like a missing file.
    if (!std::filesystem::exists(file, error)) {
        ruviri::NoteLibraryFileMissing(file);
        return;
    }
    CIniFile ini(path);
    if (!ini.ReadFile()) {
        ruviri::NoteLibraryFileNotReadWhole(file,
                                            ruviri::LibraryFileTextOf(ruviri::LibraryFileText::NotOpened));
        return;
    }
    ruviri::IniReader reader{ini};
    // Nothing in para has changed up to here, which is why the returns above leave the record as
    // it was.
    VisitEntries(para, reader);
    ruviri::NoteLibraryFileLoaded(file);
    if (para.m_iFileWriteOKVar != kFileWriteOkMarker)
        ruviri::NoteLibraryFileNotReadWhole(
            file, ruviri::LibraryFileTextOf(ruviri::LibraryFileText::NotCompletelyWritten));
}

bool SaveMillToolLibPara(MillToolLibParameters& para, const CString& path) {
    const std::string file = path.GetString();
    // This must come before the write, which replaces the file. When the copy cannot be kept, the
    // save ends with the file and the record both untouched.
    if (!ruviri::KeepLibraryFileAsFound(file)) {
        ruviri::NoteLibraryFileSaveFailed(file, "the file as found could not be kept as .bak");
        return false;
    }
    // Set before VisitEntries, which takes the value from the record. It stays set in para even
    // when the write fails.
    para.m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile ini(path);
    ruviri::IniWriter writer{ini};
    VisitEntries(para, writer);
    if (!ini.WriteFile()) {
        ruviri::NoteLibraryFileSaveFailed(file, ini.error.GetString());
        return false;
    }
    return true;
}

std::string MillToolLibParaPath() {
    return ruviri::ProgramFolder() + g_strParameterFolder + "MillToolLib.ini";
}

CString MillToolTypeText(int type) {
    CString text;
    // The range check keeps a foreign type from fetching an unrelated language text: -1 ends as
    // "0#" and 4 as "5#".
    if (type >= 0 && type < kMillToolTypeCount)
        text = GetLangText(kMillToolTypeNameText + type);
    if (text.IsEmpty())
        text.Format("%d#", type + 1);
    return text;
}

CString MillToolStationLabel(int type, const CString& name) {
    if (type < 0 || type >= kMillToolTypeCount)
        return CString();
    // The label reads back through ReadMillToolStationLabel as long as this underscore is the only
    // one in it.
    return MillToolTypeText(type) + "_" + name;
}

void ReadMillToolStationLabel(const CString& label, int& type, CString& name) {
    // Both results are reset first, so the early return below leaves no values from the caller.
    type = -1;
    name.Empty();
    CStringArray pieces;
    if (SplitString(label, '_', pieces) != 2)
        return;
    // The first match wins, so if two types had the same text the lower one would be taken.
    for (int t = 0; t < kMillToolTypeCount; ++t) {
        if (pieces[0] == MillToolTypeText(t)) {
            type = t;
            break;
        }
    }
    name = pieces[1];
}
