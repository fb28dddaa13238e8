#pragma once
// The camera settings: mark recognition, locating, capture positions and the industrial
// camera's acquisition values, kept in "KRVParameters/CameraPara.ini" (section "CameraData",
// and "KRV_CAMERA" with the write-complete marker). The camera dialog holds the one record.
#include <functional>

#include "platform/mfc/Mfc.h"

struct CameraData {
    int m_iRecognizeMode{};  // 0 shape marks, 1 shape template
    int m_iShape{};          // 0 circle, 1 square, 2 cross: the index into the two arrays below
    double matchDegree{};
    double m_dradiusForLocaitionPt[3]{};  // mark radius in pixels, per shape
    int m_iThreadsholdValue[3]{};         // grey threshold 0..255, per shape
    int m_iRotationAngle{};               // degrees searched either way
    double m_dStepDis{};                  // mm
    double m_dRatio{};
    double m_a{};  // mm per pixel over the camera height: slope
    double m_b{};  // and intercept at height 0
    double m_dTemplateMatchDegree{};
    int m_bStarthighEfficientLocate{};
    int m_bFindFirstPoint{};
    double m_dFirstPt_X{};
    double m_dFirstPt_Y{};
    double m_dCaptureFirstPt_X{};
    double m_dCaptureFirstPt_Y{};
    double m_dCaptureReverseFirstPt_X{};
    double m_dCaptureReverseFirstPt_Y{};
    int m_iSearchDir{};  // 0 left, 1 right, 2 top, 3 bottom
    int m_bCameraReverse{};
    int m_bAutoBarcodeFileName{};
    double m_dBarCodePt_X{};
    double m_dBarCodePt_Y{};
    double m_dExposureEdit{};
    double m_dGainEdit{};
    double m_dFrameRateEdit{};
    int m_combo_RotateAngle{};  // 0..3 = 0, 90, 180, 270 degrees
    int m_iFileWriteOKVar{};

    // Fills the record from the file; a file that cannot be read leaves every value. Missing
    // keys read as 0. A set barcode-file-name flag switches on the card options that a job named
    // by a barcode needs (see SetBarcodeJobOptionsSwitch).
    void Load(const CString& path);
    // Writes the record as the whole new file (the old content is not read), with the marker set.
    // The file is replaced whole, so a write that fails leaves the old file as it was.
    // False when the file was not written; the failure is logged and shown.
    bool Save(const CString& path);
    // The defaults of the fields that have one; the others keep their values.
    void SetDefaults();
};

// Program folder + "/KRVParameters/CameraPara.ini".
CString CameraParaFilePath();

// What CameraData::Load calls when the barcode-file-name flag is set: the card object switches
// on its "Close file dlg" and "continue cut" options. Installed at start-up; none by default.
void SetBarcodeJobOptionsSwitch(std::function<void()> switchOn);
