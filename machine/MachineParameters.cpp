/*
 * Moves a machine parameter record to and from an ini file. One walk, VisitMachineParameters,
 * serves both directions, and the visitor handed to it decides whether values are read or written.
 * Loading parses the file and then walks the record; saving sets the marker and hashes a plain
 * password before the walk, so that the entries carry the final values.
 */
#include "machine/MachineParameters.h"

#include "machine/IniFile.h"
#include "machine/MachineParameterFields.h"
#include "machine/ParameterFileIo.h"
#include "machine/SystemPassword.h"

namespace {

// Walks the record with a reader or a writer of parameter-file entries.
template <class Io>
class EntryVisitor : public MachineParameterVisitor {
public:
    explicit EntryVisitor(CIniFile& ini) : m_io{ini} {}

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
    // The answer is fixed by Io, so the shared walk can ask whether lists are to be resized
    // without knowing if it serves a reader or a writer.
    bool ResizesLists() const override { return Io::kResizesLists; }

private:
    Io m_io;
};

}  // namespace

void MachineParameters::Load(const CString& path) {
    // Cleared before the file is touched, so a failed ReadFile returns with 0 here while the other
    // fields keep what they held.
    m_iFileWriteOKVar = 0;
    CIniFile ini(path);
    if (!ini.ReadFile())
        return;
    EntryVisitor<ruviri::IniReader> reader(ini);
    VisitMachineParameters(*this, reader);
    // Set after the walk, so that these two values win over anything the walk put there.
    m_iSequencedCutterCount = kSequencedCutterCount;
    m_dToolSetterOffset = 0.0;
}

void WriteMachineParameterFile(MachineParameters& para, const CString& path) {
    para.m_iFileWriteOKVar = kFileWriteOkMarker;
    // The file keeps only the hashed form; the record takes it too, so that saving
    // the same record again writes the same file.
    if (!para.m_strSystemPassword.IsEmpty() && !IsHashedSystemPassword(para.m_strSystemPassword)) {
        para.m_strSystemPassword = HashSystemPassword(para.m_strSystemPassword);
    }
    CIniFile ini(path);
    EntryVisitor<ruviri::IniWriter> writer(ini);
    VisitMachineParameters(para, writer);
    ini.WriteFile();
}
