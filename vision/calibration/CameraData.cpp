/*
 * Moves the camera settings record between memory and an INI file. Load and Save name the same
 * keys one by one, so a field stays persistent only while both list it under the same spelling.
 * Load may also fire a callback kept in a function-local static, which SetBarcodeJobOptionsSwitch
 * fills; it has to be installed before the first Load that should trigger it. SetDefaults changes
 * memory only and needs a Save to reach the disk.
 */
#include "vision/calibration/CameraData.h"

#include <utility>

#include "base/ProgramFolder.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"

namespace {

// These names, like the key strings below, are the file format: renaming one makes existing files
// read as if the value were missing.
constexpr const char* kSection = "CameraData";
constexpr const char* kMarkerSection = "KRV_CAMERA";

// The one slot shared by the setter and Load, returned by reference so that both work on the same
// object. Being a local static it is built on first use, which keeps it usable even from start-up
// code that runs before this file's globals would be ready.
std::function<void()>& BarcodeJobOptionsSwitch() {
    static std::function<void()> switchOn;
    return switchOn;
}

// Builds the key of one array element: "m_iThreadsholdValue" with index 2 becomes
// "m_iThreadsholdValue_2".
CString IndexedKey(const char* name, int index) {
    CString key;
    key.Format("%s_%d", name, index);
    return key;
}

}  // namespace

// Replaces any earlier callback. Passing an empty function uninstalls it, because Load tests the
// slot before calling.
void SetBarcodeJobOptionsSwitch(std::function<void()> switchOn) {
    BarcodeJobOptionsSwitch() = std::move(switchOn);
}

// No separator is added here, so the folder constant has to bring the slashes on both of its
// sides.
CString CameraParaFilePath() {
    return CString(ruviri::ProgramFolder() + g_strParameterFolder + "CameraPara.ini");
}

void CameraData::Load(const CString& path) {
    CIniFile ini(path);
    // Leaving before the first assignment is what keeps the record's present values when the file
    // cannot be read.
    if (!ini.ReadFile()) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_dradiusForLocaitionPt[i] = ini.GetValueF(kSection, IndexedKey("m_dradiusForLocaitionPt", i));
        m_iThreadsholdValue[i] = ini.GetValueI(kSection, IndexedKey("m_iThreadsholdValue", i));
    }
    m_iRotationAngle = ini.GetValueI(kSection, "m_iRotationAngle");
    m_dStepDis = ini.GetValueF(kSection, "m_dStepDis");
    m_dRatio = ini.GetValueF(kSection, "m_dRatio");
    m_a = ini.GetValueF(kSection, "m_a");
    m_b = ini.GetValueF(kSection, "m_b");
    m_bStarthighEfficientLocate = ini.GetValueI(kSection, "m_bStarthighEfficientLocate");
    m_iSearchDir = ini.GetValueI(kSection, "m_iSearchDir");
    m_bFindFirstPoint = ini.GetValueI(kSection, "m_bFindFirstPoint");
    m_bCameraReverse = ini.GetValueI(kSection, "m_bCameraReverse");
    m_dFirstPt_X = ini.GetValueF(kSection, "m_dFirstPt_X");
    m_dFirstPt_Y = ini.GetValueF(kSection, "m_dFirstPt_Y");
    m_dCaptureFirstPt_X = ini.GetValueF(kSection, "m_dCaptureFirstPt_X");
    m_dCaptureFirstPt_Y = ini.GetValueF(kSection, "m_dCaptureFirstPt_Y");
    m_dCaptureReverseFirstPt_X = ini.GetValueF(kSection, "m_dCaptureReverseFirstPt_X");
    m_dCaptureReverseFirstPt_Y = ini.GetValueF(kSection, "m_dCaptureReverseFirstPt_Y");
    m_dBarCodePt_X = ini.GetValueF(kSection, "m_dBarCodePt_X");
    m_dBarCodePt_Y = ini.GetValueF(kSection, "m_dBarCodePt_Y");
    m_iRecognizeMode = ini.GetValueI(kSection, "m_iRecognizeMode");
    m_iShape = ini.GetValueI(kSection, "m_iShape");
    matchDegree = ini.GetValueF(kSection, "matchDegree");
    m_dTemplateMatchDegree = ini.GetValueF(kSection, "m_dTemplateMatchDegree");
    m_dExposureEdit = ini.GetValueF(kSection, "m_dExposureEdit");
    m_dGainEdit = ini.GetValueF(kSection, "m_dGainEdit");
    m_dFrameRateEdit = ini.GetValueF(kSection, "m_dFrameRateEdit");
    m_bAutoBarcodeFileName = ini.GetValueI(kSection, "m_bAutoBarcodeFileName");
    // The slot is tested first because calling an empty std::function throws. The call happens in
    // the middle of the load, so the callback must not rely on the rotation combo or the marker,
    // which are read after it. A flag of 0 calls nothing and does not undo an earlier switch-on.
    if (m_bAutoBarcodeFileName != 0 && BarcodeJobOptionsSwitch()) {
        BarcodeJobOptionsSwitch()();
    }
    m_combo_RotateAngle = ini.GetValueI(kSection, "m_combo_RotateAngle");
    // The marker is only copied into the record; its value does not influence what Load accepts.
    m_iFileWriteOKVar = ini.GetValueI(kMarkerSection, "m_iFileWriteOKVar");
}

bool CameraData::Save(const CString& path) {
    // Set before anything is handed to the INI object, so the file gets the marker whatever an
    // earlier Load left in the field. The record keeps it even when the write fails.
    m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile ini(path);
    for (int i = 0; i < 3; ++i) {
        ini.SetValueF(kSection, IndexedKey("m_dradiusForLocaitionPt", i), m_dradiusForLocaitionPt[i]);
        ini.SetValueI(kSection, IndexedKey("m_iThreadsholdValue", i), m_iThreadsholdValue[i]);
    }
    ini.SetValueI(kSection, "m_iRotationAngle", m_iRotationAngle);
    ini.SetValueF(kSection, "m_dStepDis", m_dStepDis);
    // The ratio and its coefficients in the digits that read back to the same double.
    for (const auto& [key, value] :
         {std::pair{"m_dRatio", m_dRatio}, std::pair{"m_a", m_a}, std::pair{"m_b", m_b}}) {
        // Seventeen significant digits are enough to restore any double exactly; 0.1, for example,
        // is written as 0.10000000000000001.
        CString exact;
        exact.Format("%.17g", value);
        ini.SetValue(kSection, key, exact);
    }
    ini.SetValueI(kSection, "m_bStarthighEfficientLocate", m_bStarthighEfficientLocate);
    ini.SetValueI(kSection, "m_iSearchDir", m_iSearchDir);
    ini.SetValueI(kSection, "m_bFindFirstPoint", m_bFindFirstPoint);
    ini.SetValueI(kSection, "m_bCameraReverse", m_bCameraReverse);
    ini.SetValueF(kSection, "m_dFirstPt_X", m_dFirstPt_X);
    ini.SetValueF(kSection, "m_dFirstPt_Y", m_dFirstPt_Y);
    ini.SetValueF(kSection, "m_dCaptureFirstPt_X", m_dCaptureFirstPt_X);
    ini.SetValueF(kSection, "m_dCaptureFirstPt_Y", m_dCaptureFirstPt_Y);
    ini.SetValueF(kSection, "m_dCaptureReverseFirstPt_X", m_dCaptureReverseFirstPt_X);
    ini.SetValueF(kSection, "m_dCaptureReverseFirstPt_Y", m_dCaptureReverseFirstPt_Y);
    ini.SetValueF(kSection, "m_dBarCodePt_X", m_dBarCodePt_X);
    ini.SetValueF(kSection, "m_dBarCodePt_Y", m_dBarCodePt_Y);
    ini.SetValueI(kSection, "m_iRecognizeMode", m_iRecognizeMode);
    ini.SetValueI(kSection, "m_iShape", m_iShape);
    ini.SetValueF(kSection, "matchDegree", matchDegree);
    ini.SetValueF(kSection, "m_dTemplateMatchDegree", m_dTemplateMatchDegree);
    ini.SetValueF(kSection, "m_dExposureEdit", m_dExposureEdit);
    ini.SetValueF(kSection, "m_dGainEdit", m_dGainEdit);
    ini.SetValueF(kSection, "m_dFrameRateEdit", m_dFrameRateEdit);
    ini.SetValueI(kSection, "m_bAutoBarcodeFileName", m_bAutoBarcodeFileName);
    ini.SetValueI(kSection, "m_combo_RotateAngle", m_combo_RotateAngle);
    ini.SetValueI(kMarkerSection, "m_iFileWriteOKVar", m_iFileWriteOKVar);
    if (ini.WriteFile())
        return true;
    ruviri::NoteLibraryFileSaveFailed(path.GetString(), ini.error.GetString());
    return false;
}

// Fields not named here, such as the capture positions, the match degrees and m_a and m_b, are
// left as they are, so on a loaded record this is not a full reset.
void CameraData::SetDefaults() {
    for (int i = 0; i < 3; ++i) {
        m_dradiusForLocaitionPt[i] = 50.0;
        m_iThreadsholdValue[i] = 50;
    }
    m_iRotationAngle = 10;
    m_dStepDis = 1.0;
    m_dRatio = 0.0;
    m_bStarthighEfficientLocate = 0;
    m_bFindFirstPoint = 0;
    m_iSearchDir = 0;
    m_bCameraReverse = 0;
    m_bAutoBarcodeFileName = 0;
    m_dExposureEdit = 3000.0;
    m_dGainEdit = 10.0;
    m_dFrameRateEdit = 60.0;
}
