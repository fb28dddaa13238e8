#include "machine/parameters/MachineParameters.h"

#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/MachineParameterFields.h"
#include "machine/parameters/ParameterFileIo.h"
#include "machine/parameters/SystemPassword.h"

namespace {

// Walks the record with a reader or a writer of parameter-file entries.
template <class Io>
class EntryVisitor : public MachineParameterVisitor {
public:
    explicit EntryVisitor(Io io) : m_io(io) {}

    void Int(const char* section, const CString& key, int& value) override { m_io.Int(section, key, value); }
    void TruncatedInt(const char* section, const CString& key, int& value) override {
        m_io.TruncatedInt(section, key, value);
    }
    void Flag(const char* section, const CString& key, bool& value) override {
        m_io.Flag(section, key, value);
    }
    void RealFlag(const char* section, const CString& key, bool& value) override {
        m_io.RealFlag(section, key, value);
    }
    void Real(const char* section, const CString& key, double& value) override {
        m_io.Real(section, key, value);
    }
    void SavedReal(const char* section, const CString& key, double& value) override {
        m_io.SavedReal(section, key, value);
    }
    void Text(const char* section, const CString& key, CString& value) override {
        m_io.Text(section, key, value);
    }
    bool ResizesLists() const override { return Io::kResizesLists; }

private:
    Io m_io;
};

std::vector<ruviri::UnreadableEntry> ReadRecord(MachineParameters& para, CIniFile& ini) {
    std::vector<ruviri::UnreadableEntry> unreadable;
    EntryVisitor<ruviri::CheckedIniReader> reader(ruviri::CheckedIniReader{{ini}, unreadable});
    VisitMachineParameters(para, reader);
    para.m_iSequencedCutterCount = kSequencedCutterCount;
    para.m_dToolSetterOffset = 0.0;
    return unreadable;
}

}  // namespace

void MachineParameters::Load(const CString& path) {
    m_iFileWriteOKVar = 0;
    CIniFile ini(path);
    if (!ini.ReadFile())
        return;
    ReadRecord(*this, ini);
}

MachineParameterFileFaults LoadMachineParameterFileChecked(MachineParameters& para, const CString& path,
                                                           const CString& fallbackPath) {
    MachineParameterFileFaults faults;
    para.m_iFileWriteOKVar = 0;
    CIniFile ini(path);
    if (!ini.ReadFile())
        return faults;
    for (int line : ini.strayLines) {
        // The line's text: the entry with the empty name holds the last such line of its section,
        // so it is read again from the file's lines.
        faults.strayLines.emplace_back(line, CString());
    }
    if (!faults.strayLines.empty()) {
        CStdioFile file;
        CString text;
        std::size_t next = 0;
        if (file.Open(path, CFile::modeRead | CFile::typeText)) {
            for (int number = 1; next < faults.strayLines.size() && file.ReadString(text); ++number) {
                if (number == faults.strayLines[next].first)
                    faults.strayLines[next++].second = text;
            }
            file.Close();
        }
    }
    const std::vector<ruviri::UnreadableEntry> unreadable = ReadRecord(para, ini);
    if (unreadable.empty())
        return faults;
    CIniFile fallback(fallbackPath);
    const bool haveFallback = !fallbackPath.IsEmpty() && fallback.ReadFile();
    for (const ruviri::UnreadableEntry& entry : unreadable) {
        CString replacement;
        if (haveFallback) {
            const int keynum = fallback.FindKey(entry.section);
            const int valuenum = fallback.FindValue(keynum, entry.key);
            if (valuenum >= 0 && ruviri::IsNumberText(fallback.keys[keynum].values[valuenum]))
                replacement = fallback.keys[keynum].values[valuenum];
        }
        if (!replacement.IsEmpty())
            ini.SetValue(entry.section, entry.key, replacement, false);
        faults.entries.push_back({entry, replacement});
    }
    ReadRecord(para, ini);
    return faults;
}

bool WriteMachineParameterFile(MachineParameters& para, const CString& path) {
    para.m_iFileWriteOKVar = kFileWriteOkMarker;
    // The file keeps only the hashed form; the record takes it too, so that saving
    // the same record again writes the same file.
    if (!para.m_strSystemPassword.IsEmpty() && !IsHashedSystemPassword(para.m_strSystemPassword)) {
        para.m_strSystemPassword = HashSystemPassword(para.m_strSystemPassword);
    }
    CIniFile ini(path);
    EntryVisitor<ruviri::IniWriter> writer(ruviri::IniWriter{ini});
    VisitMachineParameters(para, writer);
    if (ini.WriteFile())
        return true;
    ruviri::NoteLibraryFileSaveFailed(path.GetString(), ini.error.GetString());
    return false;
}
