#pragma once
// The top-camera picture dialog: live picture and stills of the USB camera or of the camera
// control, image files, the grid calibration against a mark grid, the picture correction, the
// template and calibration dialogs, and handing the final picture to the main view.
#include <QDialog>
#include <QTimer>
#include <array>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/videocap/VideoCapture.h"
#include "vision/calibration/CameraCalidGrid.h"
#include "dialogs/vision/calibration/DlgCameraCalibration.h"

class CEosCtrl;
class CStaticGL;
class CImageTrace;
class CNewMotionCard;
class CShapeTemplate;
class CTemplateSetting;
class CRuviRIView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CDialogTopCamera_Picture : public QDialog, public ICameraCalibrationParent {
    Q_OBJECT
public:
    // The camera settings and the calibration are card's machine parameters.
    explicit CDialogTopCamera_Picture(CNewMotionCard& card, QWidget* parent = nullptr);
    ~CDialogTopCamera_Picture() override;

    CEosCtrl* m_EosCtrl = nullptr;
    std::string m_strCameraName;
    bool m_bCameraOpened = false;
    bool m_bAutoFocusAvailable = false;
    int m_iLiveViewRunning = 0;
    int m_iDownloadPending = 0;
    bool m_bRecognizing = false;
    ruviri::videocap::VideoCapture m_capture;
    int m_bUsbMode = 0;
    CCameraCalidGrid m_calidGrid;
    std::array<double, 9> m_dHomography{1, 0, 0, 0, 1, 0, 0, 0, 1};
    PictureRecognitionParameters m_recoPara;
    cv::Mat m_matCurrent;
    CStaticGL* m_staticGL = nullptr;   // 1710
    cv::Mat m_matPreview;              // the last USB frame shown in 2118
    QLabel* m_pPreview = nullptr;      // 2118
    QComboBox* m_pProperty = nullptr;  // 1906
    QComboBox* m_pRotation = nullptr;  // 2119
    QCheckBox* m_pUsb = nullptr;       // 1183
    std::unique_ptr<CImageTrace> m_pImageTrace;
    CDlgCameraCalibration* m_pCalibrationDlg = nullptr;  // owned
    QWidget* m_pTemplateManageDlg = nullptr;             // owned
    CTemplateSetting* m_pTemplateSettingDlg = nullptr;   // owned
    std::string m_strFilesFolder;                        // program folder + "/Files"
    std::string m_strCalibrationFolder;                  // program folder + "/Files/CalibarationFiles"
    // The document the view is found in; null: the card's document.
    CRuviRIDoc* m_pDoc = nullptr;

    // Language texts of the controls.
    void SetTexts();
    bool OpenCamera();
    void OnOpenCamera();   // 1715
    void OnStop();         // 1716
    void OnTakePicture();  // 1817
    void OnTimer();        // timer 0
    void OnNamedEvent(const QString& name, const QVariant& value);
    void OnPropertyValue(int property, const QString& value);
    void OnPropertyChoice(int property, const QString& text, int code, bool settable);
    // A USB frame, turned when asked; empty when none came.
    cv::Mat ReadUsbFrame(bool rotate);
    // False for an all-zero frame or a disturbed hue.
    bool FrameUsable(const cv::Mat& frame);
    // Saves a still of the camera control to "/<n>.jpg" in the calibration or the Files folder.
    bool SaveCameraPicture(int number, bool calibrationFolder);
    void ShowCurrentImage();
    bool OpenImageFile(const std::string& path);  // 1818 after its file dialog
    bool SaveImageFile(const std::string& name);  // 1819 after its file dialog
    void OnOpenImage();
    void OnSaveImage();
    void OnTemplateSetting();    // 1911
    void OnTemplateManage();     // 1914
    void OnCameraCalibration();  // 1791
    void OnCorrectImage();       // 1933
    void OnCornerAdjustments();  // 1912
    void OnUsbMode(bool on);     // 1183
    void OnRotation(int index);  // 2119
    void OnProperty(int index);  // 1906
    void OnAutoFocus();          // 1987
    // Sends the current picture to the main view and closes; true when it was sent.
    bool OnSendToView();  // 1935
    void ApplyLayout();
    double FlipConstant() const;

    int OnGridCalibration() override;
    int OnCaptureForCalibration() override;
    int OnRecognizeForCalibration() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StillDownloaded();
    CRuviRIDoc* Document() const;
    CNewMotionCard& m_card;
    QTimer m_timer;
    QPushButton* m_pAutoFocus = nullptr;  // 1987
    QLabel* m_pPropertyLabel = nullptr;   // 1251
    bool m_bSaving = false;
};

// The template object of the top-camera dialog (one for the window module).
CShapeTemplate& TopCameraShapeTemplate();
