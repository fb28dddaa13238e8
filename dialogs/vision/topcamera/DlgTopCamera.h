#pragma once
// The large-format vision cutting dialog: the top camera's live view and pictures, the zone
// calibration of picture pixels to machine millimetres, the extraction modes with their settings
// dialogs, the template and calibration dialogs, named parameter sets and the adjust preview.
// The private requests of its child dialogs (0x47C to 0x47E) are its calibration-parent calls.
#include <QDialog>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "machine/parameters/PictureRecognitionParameters.h"
#include "vision/calibration/CameraCalidGrid.h"
#include "dialogs/vision/calibration/DlgCameraCalibration.h"
#include "dialogs/vision/recognition/RecognitionParaDialogs.h"

class CEosCtrl;
class CStaticGL;
class CImageTrace;
class CNewMotionCard;
class CRuviRIDoc;
class CPolyline;
class CDlgHalconEdgePara;
class CTemplateSetting;
class CDlgExtractSkeletonPara;
class QComboBox;
class QSlider;
class QLabel;
class QPushButton;
class QCheckBox;

// The temporary picture of the top camera (shared with the left panel's routine and the worker)
// and the calibration test picture.
constexpr int kTopCameraPictureNumber = 42470211;
constexpr int kTopCameraTestPictureNumber = 11111;

// What the dialog reaches outside the vision library; filled at start-up. Empty: the setting is
// off (0), nothing is closed.
struct DlgTopCameraHooks {
    // The card object's mark-placement setting (non-zero: vision-placed cut) and camera rotation
    // setting (1: the live view turned by 90 degrees).
    std::function<int()> markPlacement;
    std::function<int()> cameraRotation;
    // Destroys and forgets the document's open calibration prompt, when there is one.
    std::function<void()> closeCalibrationPrompt;
};
DlgTopCameraHooks& GetDlgTopCameraHooks();

class CDlgTopCamera : public QDialog, public ICameraCalibrationParent, public CRecognitionPreviewOwner {
    Q_OBJECT
public:
    // The camera's calibration, the table and the document the marks and shapes go to are card's.
    explicit CDlgTopCamera(CNewMotionCard& card, QWidget* parent = nullptr);
    ~CDlgTopCamera() override;

    // Camera state.
    CEosCtrl* m_ctrlCamera = nullptr;  // 1932
    std::string m_strCameraName;
    bool m_bCameraOpen = false;
    bool m_bAutoFocusAvailable = false;
    int m_bLiveView = 0;
    int m_bPictureRequested = 0;

    std::array<double, 9> m_dPerspective{};
    CCameraCalidGrid m_caliPara;
    PictureRecognitionParameters m_recogPara;
    CStaticGL* m_staticPicture = nullptr;  // 1710
    // Owned; the document gets copies of what is output, so nothing it holds points in here.
    std::unique_ptr<CImageTrace> m_pImageTrace;
    bool m_bBusy = false;
    cv::Mat m_matImage;
    std::string m_szCalibFolder;                            // program folder + "/Files/CalibarationFiles"
    std::string m_szFilesFolder;                            // program folder + "/Files"
    QComboBox* m_comboShutter = nullptr;                    // 1906
    QSlider* m_sliderThreshold = nullptr;                   // 1912
    int m_iMode = 0;                                        // 1915 / 1916 / 1985
    CDlgHalconEdgePara* m_pDlgEdgePara = nullptr;           // owned
    CTemplateSetting* m_pDlgTemplateSetting = nullptr;      // owned
    QWidget* m_pDlgTemplateManage = nullptr;                // owned
    CDlgCameraCalibration* m_pDlgCalibration = nullptr;     // owned
    CDlgExtractSkeletonPara* m_pDlgSkeletonPara = nullptr;  // owned
    int m_iChannel = 0;
    QComboBox* m_comboChannel = nullptr;  // 1934
    int m_bShowCropBox = 0;               // 1941
    int m_bResetCropBox = 0;              // 1950

    BOOL OnInitDialog();
    void LoadParameters();
    void SaveParameters();
    void RefreshControls();
    void EnableModeButtons();
    // Controls into the members (true) or the members into the controls (false).
    void UpdateData(bool save);
    // The crop box of the picture control into the record and back.
    void CropBoxToRecord();
    void CropBoxFromRecord();

    // Camera.
    bool InitCamera();
    int OpenCamera();
    int TakePictureToFile(bool calibrationFolder, int number);
    int TakePicture(bool calibrationFolder, int number);
    void OnStartVideo();               // 1715
    void OnStopVideo();                // 1716
    void OnTakePicture();              // 1817
    void OnAutoFocus();                // 1987
    void OnShutterChanged(int index);  // 1906
    void OnPropertyValue(int property, const QString& value);
    void OnPropertyChoice(int property, const QString& text, int code, bool available);
    void OnNamedEvent(const QString& name, const QVariant& value);
    bool OpenImageFile(const std::string& path);  // 1818 after its file dialog
    bool SaveImageFile(const std::string& name);  // 1819 after its file dialog
    void OnOpenImage();
    void OnSaveImage();
    // The picture is shown in the picture control (shapes cleared, texture rebuilt).
    void ShowImage();

    // Private requests of the child dialogs.
    int WM_TOPCAM_ZONE_CALIBRATE();  // 0x47C
    int WM_TOPCAM_CALIB_PICTURE();   // 0x47D
    int WM_TOPCAM_AUTO_CALIBRATE();  // 0x47E
    int OnGridCalibration() override { return WM_TOPCAM_ZONE_CALIBRATE(); }
    int OnCaptureForCalibration() override { return WM_TOPCAM_CALIB_PICTURE(); }
    int OnRecognizeForCalibration() override { return WM_TOPCAM_AUTO_CALIBRATE(); }
    // The settings dialogs' apply (target 1, message 0x480) runs OnApplyExtraction; any other
    // target only reads the controls.
    void OnRecognitionPreview(int target) override;

    void OnModeClicked(int mode);  // 1915 / 1916 / 1985
    void OnEdgeSettings();         // 1910
    void OnTemplateSettings();     // 1911
    void OnSkeletonSettings();     // 1913
    void OnTemplateManage();       // 1914
    void OnCalibrationManage();    // 1791
    void OnAdjust();               // 1933
    // "Save config" (1991) under the given name; false, nothing written, when refused.
    bool SaveConfig(const std::string& name);
    void OnSaveConfig();
    void OnChangeConfig();  // 1992
    void OnThresholdMoved(int value);

    // Contour extraction (1792) in the current mode: edge contours, the templates' found contours
    // or the skeleton, shown in the picture control.
    void OnBnClickedExtractContours();
    // The settings dialogs' apply (0x480) in the current mode: the outline tracing, the templates'
    // found contours or the line contours of the angle list, shown in the picture control, then
    // "Success". Ignored while an extraction or output runs. Result 0.
    int OnApplyExtraction();
    // Contour output (1898): every contour, drawn polyline and first-list shape of the picture
    // control mapped to machine millimetres through the zones into the job, then the dialog closes.
    // False, nothing output and the dialog open, when the zones give a point no position.
    bool OnBnClickedOutputContours();
    // Picture output (1935): the same shapes and the second-list shapes in picture pixels into the
    // job, the picture behind the main view, then the dialog closes.
    bool OnBnClickedOutputPicture();
    // The "Default" template from the one selected shape of the picture control (0x483).
    int OnCreateTemplate();
    // Start cutting (1936): the job's marks, a new picture and the worker that locates the marks
    // in it; the worker's result comes back through OnVisionCutResult on this thread.
    void OnStartVisionCut();
    bool IsVisionCutRunning() const { return m_bWorkerRunning.load(); }
    // The longest wait for the camera's picture.
    int m_iPictureWaitMs = 15000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The card's document; null without one.
    CRuviRIDoc* Document() const;
    void SetLanguageTexts();
    // The shapes into the picture control in one repaint.
    void ShowContours(const std::vector<CPolyline*>& contours);
    // Mode 1: the templates searched in the picture and the matches shown.
    void ShowTemplateMatches();
    QPushButton* Button(const char* id) const;
    CNewMotionCard& m_card;
    QLabel* m_labelThreshold = nullptr;  // 1650
    QPushButton* m_pAutoFocus = nullptr;
    // The vision cut worker: one at a time, joined before the dialog goes.
    std::thread m_worker;
    std::atomic<bool> m_bWorkerRunning{false};
    std::atomic<bool> m_bStopWorker{false};
    void StopVisionCut();
};
