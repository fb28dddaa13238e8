#pragma once
// How the head camera finds its locating marks: the method (shape marks or templates), the mark
// shape, the rotation search range and step and the template match degree. Edits the camera
// window's camera record in place and the shared recognition parameters; opens the template
// manager on a captured test image and tries the small template on it.
#include <QDialog>
#include <memory>

#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/mfc/String.h"

struct CameraData;
class CImageTrace;
class CNewMotionCard;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CDialogCameraRecoSetting : public QDialog {
    Q_OBJECT
public:
    // The template trials trace in card's document.
    CDialogCameraRecoSetting(CameraData* cameraData, CNewMotionCard& card, QWidget* parent = nullptr);
    ~CDialogCameraRecoSetting() override;

    PictureRecognitionParameters m_recoPara;
    CameraData* m_pCameraData = nullptr;
    QWidget* m_pTemplateDlg = nullptr;
    std::unique_ptr<CImageTrace> m_pImageTrace;
    CString m_strImagePath;
    int m_iMethod = 0;
    int m_iMaxAngle = 0;
    double m_dStep = 0;
    int m_iShape = 0;
    double m_dMatchDegree = 0;

    // The data exchange with the controls; false (message shown) for a malformed number.
    bool UpdateData(bool save);
    void OnTemplateEditor();  // 1962
    void OnCapture();         // 1963
    void OnCalibrate();       // 1079
    void OnSave();            // 1711
    void accept() override;   // 1

    // Where the files go (the program folder's parameter files).
    static CString RecognitionParaFile();
    static CString CameraParaFile();

private:
    bool TakeValuesBack();
    QRadioButton *m_pNormal = nullptr, *m_pTemplate = nullptr;
    QLineEdit *m_pMaxAngle = nullptr, *m_pStep = nullptr, *m_pMatch = nullptr;
    QComboBox* m_pShape = nullptr;
};
