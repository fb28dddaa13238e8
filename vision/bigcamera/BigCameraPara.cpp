#include "vision/bigcamera/BigCameraPara.h"

#include "base/Log.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/ParameterFileIo.h"
#include "vision/halcon/FolderFiles.h"

namespace {

constexpr const char* kSection = "BIGCAMERAPARA";

// The keys in the order a save writes them; the loader reads the same list.
template <typename Visitor>
void VisitFields(BigCameraPara& p, Visitor& v) {
    v.Text(kSection, "m_strExePath", p.m_strExePath);
    v.Text(kSection, "m_strCutFilePath", p.m_strCutFilePath);
    v.Int(kSection, "m_combo_stop_pos", p.m_combo_stop_pos);
    v.Int(kSection, "m_deley_fan_capture", p.m_deley_fan_capture);
    v.Int(kSection, "m_combo_feed_Type", p.m_combo_feed_Type);
    v.Real(kSection, "m_dFeed_len", p.m_dFeed_len);
    v.Real(kSection, "m_dFeedCompensation", p.m_dFeedCompensation);
    v.Int(kSection, "m_combo_cutter", p.m_combo_cutter);
    v.Int(kSection, "m_combo_startIO", p.m_combo_startIO);
    v.Int(kSection, "m_combo_stopIO", p.m_combo_stopIO);
    v.Int(kSection, "m_combo_resetIO", p.m_combo_resetIO);
    v.Int(kSection, "m_bFeedMaterial", p.m_bFeedMaterial);
    v.Int(kSection, "m_iFileWriteOKVar", p.m_iFileWriteOKVar);
}

}  // namespace

bool BigCameraPara::HasWriteMarker() const {
    return m_iFileWriteOKVar == kFileWriteOkMarker;
}

CString BigCameraParaPath() {
    return GetProgramFolder() + "/KRVParameters/BigCameraPara.ini";
}

void LoadBigCameraPara(BigCameraPara& para, const CString& path) {
    CIniFile ini(path);
    if (!ini.ReadFile())
        return;
    ruviri::IniReader reader{ini};
    VisitFields(para, reader);
}

bool SaveBigCameraPara(BigCameraPara& para, const CString& path) {
    para.m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile ini(path);
    ruviri::IniWriter writer{ini};
    VisitFields(para, writer);
    if (!ini.WriteFile()) {
        WriteLog(("error - " + std::string(ini.error.GetString())).c_str());
        return false;
    }
    // Read back: the file must hold every value as written.
    CIniFile written(path);
    if (!written.ReadFile() || written.NumKeys() != 1 ||
        written.NumValues(kSection) != ini.NumValues(kSection))
        return false;
    const int section = ini.FindKey(kSection);
    for (int i = 0; i < ini.keys[section].names.GetSize(); ++i) {
        const CString& name = ini.keys[section].names[i];
        if (written.GetValue(kSection, name) != ini.keys[section].values[i])
            return false;
    }
    return true;
}
