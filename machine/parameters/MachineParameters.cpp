#include "machine/parameters/MachineParameters.h"

#include <cmath>
#include <cstdlib>

#include "base/Log.h"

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

// The reader of a load: each number is held inside its range as soon as it is read. A value outside
// takes the nearest value inside, or the value in use before the load where there is none, and is
// listed; an entry the file lacks takes an in-range value without being listed.
class LoadingVisitor : public EntryVisitor<ruviri::CheckedIniReader> {
public:
    LoadingVisitor(CIniFile& ini, std::vector<ruviri::UnreadableEntry>& unreadable,
                   std::vector<MachineParameterFileFaults::OutOfRange>& outOfRange)
        : EntryVisitor(ruviri::CheckedIniReader{{ini}, unreadable}), m_ini(ini), m_outOfRange(outOfRange) {}

    void Int(const char* section, const CString& key, int& value) override {
        m_previous = value;
        EntryVisitor::Int(section, key, value);
    }
    void TruncatedInt(const char* section, const CString& key, int& value) override {
        m_previous = value;
        EntryVisitor::TruncatedInt(section, key, value);
    }
    void Real(const char* section, const CString& key, double& value) override {
        m_previous = value;
        EntryVisitor::Real(section, key, value);
    }
    void Bound(const char* section, const CString& key, int& value,
               const ruviri::FieldRange& range) override {
        if (range.Contains(value))
            return;
        value = static_cast<int>(std::lround(range.Clamp(value, m_previous)));
        Note(section, key, value, range);
    }
    void Bound(const char* section, const CString& key, double& value,
               const ruviri::FieldRange& range) override {
        if (range.Contains(value))
            return;
        value = range.Clamp(value, m_previous);
        Note(section, key, value, range);
    }

private:
    void Note(const char* section, const CString& key, double taken, const ruviri::FieldRange& range) {
        const int keynum = m_ini.FindKey(section);
        const int valuenum = m_ini.FindValue(keynum, key);
        if (valuenum < 0)
            return;
        m_outOfRange.push_back({section, key, m_ini.keys[keynum].values[valuenum],
                                m_ini.keys[keynum].lines[valuenum], taken, range});
    }

    CIniFile& m_ini;
    std::vector<MachineParameterFileFaults::OutOfRange>& m_outOfRange;
    double m_previous = 0.0;
};

std::vector<ruviri::UnreadableEntry> ReadRecord(
    MachineParameters& para, CIniFile& ini,
    std::vector<MachineParameterFileFaults::OutOfRange>* outOfRange = nullptr) {
    std::vector<ruviri::UnreadableEntry> unreadable;
    std::vector<MachineParameterFileFaults::OutOfRange> found;
    LoadingVisitor reader(ini, unreadable, found);
    VisitMachineParameters(para, reader);
    para.m_iSequencedCutterCount = kSequencedCutterCount;
    para.m_dToolSetterOffset = 0.0;
    if (outOfRange != nullptr)
        *outOfRange = std::move(found);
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
    const std::vector<ruviri::UnreadableEntry> unreadable = ReadRecord(para, ini, &faults.outOfRange);
    if (unreadable.empty() && faults.outOfRange.empty())
        return faults;
    CIniFile fallback(fallbackPath);
    const bool haveFallback = !fallbackPath.IsEmpty() && fallback.ReadFile();
    // The fallback file's number for the entry, or empty.
    auto fallbackNumber = [&](const CString& section, const CString& key) {
        if (!haveFallback)
            return CString();
        const int keynum = fallback.FindKey(section);
        const int valuenum = fallback.FindValue(keynum, key);
        if (valuenum >= 0 && ruviri::IsNumberText(fallback.keys[keynum].values[valuenum]))
            return fallback.keys[keynum].values[valuenum];
        return CString();
    };
    for (const ruviri::UnreadableEntry& entry : unreadable) {
        const CString replacement = fallbackNumber(entry.section, entry.key);
        if (!replacement.IsEmpty())
            ini.SetValue(entry.section, entry.key, replacement, false);
        faults.entries.push_back({entry, replacement});
    }
    // An entry out of its range takes the fallback file's value where that lies inside.
    for (MachineParameterFileFaults::OutOfRange& entry : faults.outOfRange) {
        const CString replacement = fallbackNumber(entry.section, entry.key);
        if (replacement.IsEmpty())
            continue;
        const double value = std::strtod(replacement.GetString(), nullptr);
        if (!entry.range.Contains(value))
            continue;
        ini.SetValue(entry.section, entry.key, replacement, false);
        entry.taken = value;
    }
    std::vector<MachineParameterFileFaults::OutOfRange> again;
    ReadRecord(para, ini, &again);
    if (faults.outOfRange.empty())
        faults.outOfRange = std::move(again);
    return faults;
}

bool StoreSystemPassword(MachineParameters& para, const CString& path, CString* error) {
    if (!para.m_strSystemPassword.IsEmpty() && !IsHashedSystemPassword(para.m_strSystemPassword)) {
        para.m_strSystemPassword = HashSystemPassword(para.m_strSystemPassword);
    }
    // Only the one entry changes: the rest of the file is what was last saved, not what the
    // record holds now.
    CIniFile ini(path);
    if (ini.ReadFile()) {
        ini.SetValue("SystemPassword", "m_strSystemPassword", para.m_strSystemPassword);
        if (ini.WriteFile())
            return true;
    }
    WriteLog((CString("error - the system password was not stored: ") + ini.error).GetString());
    if (error != nullptr)
        *error = ini.error;
    return false;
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
