#pragma once
// The one "Camera" window of the program and its capture thread: it opens the head camera (or
// the plain video device of machine type 4), grabs, turns, recognises and shows every frame,
// keeps the mark found in the latest frame for the locating routines of the cutting runs, saves
// frames, reads barcodes and runs the smart search.
//
// A modeless dialog laid out in code; its controls carry their numbers as object names. The
// capture thread draws nothing itself: it posts the fitted picture and the offset texts to the
// window as queued calls. Results that the cutting thread reads are atomics (one value at a time,
// values of two consecutive frames may mix); the two-mark centre list has a mutex of its own.
#include <QDialog>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "controls/LangQ.h"
#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "machine/measure/PointMeasure.h"
#include "platform/mfc/Mfc.h"
#include "platform/mvcam/MvCamera.h"
#include "platform/videocap/VideoCapture.h"
#include "vision/calibration/CameraData.h"
#include "vision/camera/IndustrialCamera.h"

class CNewMotionCard;
struct MachineParameters;
class QLabel;
class QPushButton;
class QLineEdit;
class QCheckBox;
class QComboBox;
class QSlider;
class QRadioButton;
class ImageButton;
class CImageList;

// What the camera window asks of the main window's job panel (a barcode names the job file).
class ICameraJobPanel {
public:
    virtual ~ICameraJobPanel() = default;
    virtual void SetBarcodeText(const CString& text) = 0;
    // Refreshes the panel's controls from its members.
    virtual void Refresh() = 0;
    // Acts on the new barcode: opens the drawing file it names.
    virtual void OnNewBarcode() = 0;
    // IDC_START_PAUSE to the panel: starts the automatic cut after a barcode.
    virtual void StartCutCommand() = 0;
};
// Registers the job panel (null unregisters); the caller keeps ownership.
void SetCameraJobPanel(ICameraJobPanel* panel);
ICameraJobPanel* GetCameraJobPanel();

// What the camera window and its small dialogs share: a control put on a dialog by its number (0
// leaves it unnamed); the dialogs' background, painted under their controls.
QWidget* PlaceCameraControl(QWidget* dialog, QWidget* control, int id, int x, int y, int width, int height);
void PaintCameraBackground(QWidget& dialog);

// Windows of later parts that the camera window opens: the ratio dialog (button 1694), the
// first-point confirmation (button 2104). Filled by their own libraries; empty: nothing opens.
class CDialogCamera;
extern std::function<QDialog*(CDialogCamera* owner)> g_pfnCreateCameraRatioDialog;
extern std::function<void(CDialogCamera* owner)> g_pfnRunFirstPointDialog;
// The main view's WM_RESTART_CAMERA: deletes the dialog, makes a new one, previews and shows it.
extern std::function<void()> g_pfnRestartCameraDialog;

class CDialogCamera : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNoMark = 0;
    static constexpr double kNoMarkOffset = 99999999999.0;

    // Creates the window hidden and without parent, loads the settings, waits 200 ms and opens
    // the camera. The window moves, reads and sets up the machine through card.
    explicit CDialogCamera(CNewMotionCard& card);
    ~CDialogCamera() override;
    // The card the window works on (the windows it opens work on it too).
    CNewMotionCard& Card() const { return m_card; }

    // --- Members of the camera window (names as the locating routines use them) -------------
    CPoint3D m_ptCapture;
    CPoint3D* m_pFirstPoint = nullptr;
    std::atomic<bool> m_bReached{false};
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bClosed{false};
    // Frames: as grabbed, the grey work image, the turned picture that is shown, the raw frame.
    cv::Mat m_pGrabImage, m_pGrayImage, m_pShowImage, m_pRawImage;
    // The image library's memory storage has no counterpart; this marks the camera as set up
    // for the close sequence.
    bool m_pStorage = false;
    std::atomic<int> m_nFrameCount{0};
    std::atomic<double> m_dMarkRadius{0};
    std::atomic<double> m_dMarkX{0}, m_dMarkY{0};
    std::atomic<double> m_dOffsetX{0}, m_dOffsetY{0};
    std::vector<CPoint3D> m_vecMarkCentres;  // under m_hMarkCentresMutex
    std::mutex m_hMarkCentresMutex;
    std::atomic<double> m_dRadius{30.0};
    CDot m_dot;
    std::vector<CDot*> m_vecExpectedMarks, m_vecFoundMarks, m_vecFrontEdgePoints, m_vecReverseEdgePoints;
    CPointMeasure* m_pReverseTransform = nullptr;
    CPointMeasure* m_pMarkTransform = nullptr;
    bool m_bCameraOpen = false;
    std::atomic<double> m_dRatio{0};
    int m_bHighEfficiency = 0;
    std::atomic<int> m_bGrabBusy{0};
    std::atomic<bool> m_bMarkFound{false};
    double m_dCameraSpeedFactor = 0;
    std::atomic<int> m_iThreshold{0};
    int m_nCameraError = -1;
    int m_bDeviceOpen = 0, m_bCameraReady = 0, m_bGrabbing = 0;
    CIndustrialCamera* m_pCamera = nullptr;
    MvDeviceInfoList m_stDevList{};
    std::unique_ptr<unsigned char[]> m_pFrameBuf;
    unsigned int m_nFrameBufSize = 0;
    int m_bFirstVideoFrame = 0;
    bool m_bMonoCamera = false, m_bBayerCamera = false;
    ruviri::videocap::VideoCapture m_videoCapture;
    float m_fExposure = 0;
    CameraData m_cameraData;
    std::atomic<int> m_bSmartSearch{0};
    int m_bBarcodePosMode = 0;
    int m_bBarcodeRead = 0;
    std::atomic<int> m_iEdgeAxis{0};
    std::atomic<int> m_bEdgeMode{0};
    QRect m_rectWindow;
    QDialog* m_pRatioDlg = nullptr;
    double m_dStepDis = 0;
    int m_iMaxAngle = 0;
    int m_bFirstPoint = 0;
    std::atomic<int> m_iShape{0};
    int m_bReverse = 0;
    int m_bBarcode = 0;
    int m_iSearchDir = 0;

    // --- Core --------------------------------------------------------------------------------
    void LoadCameraPara();
    void SaveCameraPara();
    // Controls into the members, then the members into the record.
    void TakeDialogValues();
    // Controls into the members only (the small handlers: a changed shape must not carry the
    // radius and threshold shown for the old one into the new one's place in the record).
    void ReadControls();
    // Members into the controls.
    void ShowDialogValues();
    void UpdateRatio(double a, double b, double h) { m_dRatio = a * h + b; }
    CDot* GetFirstExpectedMark() const {
        return m_vecExpectedMarks.empty() ? nullptr : m_vecExpectedMarks.front();
    }
    bool IsCameraOpen() const { return m_bCameraOpen; }
    // The window owns the first point (the mark search creates it).
    void ResetFirstPoint() {
        delete m_pFirstPoint;
        m_pFirstPoint = nullptr;
    }
    void SetCapturePoint(const CPoint3D& point) {
        m_ptCapture.m_dX = point.m_dX;
        m_ptCapture.m_dY = point.m_dY;
    }
    // Puts a text into a control from any thread (the capture thread's texts).
    void PostControlText(int controlId, const QString& text);

    // --- Opening and acquisition --------------------------------------------------------------
    // True when the plain video device is the source (machine type 4 without the new camera).
    bool UsesVideoDevice() const { return UsesVideoDevice(m_card.m_Para); }
    static bool UsesVideoDevice(const MachineParameters& para);
    int EnumerateCameras();
    int OpenDevice();
    bool OpenCamera();
    void StartGrabbing();
    bool CloseCamera();
    bool StopCapture();
    int GetExposure(float* out);
    int SetExposure(float value);
    int ApplyExposure();
    int ApplyGain();
    int ApplyFrameRate();
    // Button IDC_CAMERA_PREVIEW "Preview" (also posted by the cutting runs and the view).
    void OnPreview();
    // Button 1572 "Stop".
    void OnStop();
    // The exposure slider moved to a position.
    void OnExposureSlider(int position);
    // The model classes of a device's model name.
    static void ClassifyModel(const char* modelName, bool& mono, bool& bayer);

    // --- Capture thread -----------------------------------------------------------------------
    void GrabAndProcessFrame();
    // The plain video device, used from the capture thread and the window's thread alike: each
    // use holds the device's lock.
    cv::Mat ReadVideoFrame();
    bool OpenVideoDevice();
    void ReleaseVideoDevice();
    bool VideoDeviceOpen();
    // Shows an image in the picture control: turned, fitted, handed to the window thread.
    void DrawImage(const cv::Mat& image);
    // The no-mark state.
    void SetNoMark();
    // True when no axis of card 1 is in fault or moving.
    bool AxesIdle() const;
    bool CaptureThreadRuns() const { return m_grabThread.joinable(); }
    std::thread::id CaptureThreadId() const { return m_grabThread.get_id(); }
    // Wakes the idle capture loop after the grab flag was set.
    void WakeCapture();

    // --- Saving, barcodes, smart search -------------------------------------------------------
    int SaveFrameImage(int number);
    int SaveTestImage() { return SaveFrameImage(11111); }
    void ReadBarcode();
    void SetSmartSearch(bool on);
    // Button 1780 "bar": reads again.
    void OnBarcodeRestart();
    // Button 2106: the barcode position question.
    void OnBarcodePosition();
    // Timer ticks (timer 1 reads barcodes every 100 ms while running).
    bool BarcodeTimerRunning() const;

    // The record values the capture thread reads, published under a lock after every change.
    struct CaptureSettings {
        double matchDegree = 0;
        int reverse = 0;
        int searchDir = 0;
        int rotateIndex = 0;
    };
    void PublishCaptureSettings();
    CaptureSettings CaptureSettingsCopy() const;

    // --- Centring and mark positions (DialogCameraLocate.cpp) ---------------------------------
    // Both picture axes point the other way (machine type 4 without the new camera).
    bool IsMirroredCamera() const;
    // Moves head 3 by (dx, dy) (sign flipped on a mirrored camera when flip is set) and waits for
    // the end and the settle time; x and y receive the target.
    bool MoveCameraBy(double dx, double dy, double& x, double& y, bool flip);
    // The camera speed factor at the default speed, and at x / (V / 3) (0.5 slow, 5 fast).
    double CalcDefaultRatio();
    double CalcRatio(double x);
    bool GetMarkPosition(double& x, double& y);
    bool ComputeMoveOffsets(double& x, double& y, bool noDirect, bool force);
    bool CenterOnMarkAt(double searchX, double searchY, double& x, double& y, bool firstStep);
    // The mark position rule on the offsets as they stand, without the checks; into m_dot too.
    bool GetMarkPositionNow(double& x, double& y);
    // The picture offsets in millimetres as the members stand now.
    double OffsetMmX() const { return m_dOffsetX.load() * m_dRatio.load(); }
    double OffsetMmY() const { return m_dOffsetY.load() * m_dRatio.load(); }

    // --- Jog, centre, "Reached", "Done" and the three-point alignment ------------------------
    void JogMachine(int axisCode, double distance, bool positive, double value);
    // A jog button (1577, 1492, 1026, 1028) by the picture's rotation index.
    void OnJogButton(int button);
    // Button 1578: the camera head to where the machine stands.
    void OnCentreButton();
    void OnReached();
    void OnDone();
    // The lists and their dots are the routine's own; dot is mapped in place.
    bool AlignByThreePoints(std::vector<CDot*> expected, std::vector<CDot*> measured, CDot& dot);

    // --- Mark locating for the cutting runs and job correction (DialogCameraMarks.cpp) -------
    bool LocateMarks();
    bool SearchMarks();
    bool FitMarkTransform(bool testMode);
    bool ApplyMarkTransform(bool lastGroup);
    bool TransformMarkPoint(CDot& dot);
    bool SaveJobOriginals();
    bool RestoreJobOriginals();
    void RestorePoint(CDot& dot);
    // --- Sheet-edge capture for reverse-side cutting (DialogCameraReverse.cpp) ---------------
    // Three edge points of the front (reverse) side near the sheet corner under the light spot;
    // skip only empties the side's list. True when three points were captured.
    bool CaptureSheetEdges(bool reverse, bool skip);
    // The front points computed from the corner (x, y) instead of captured.
    bool SetReverseReferencePoints(double x, double y);
    // The corner of the front points; false unless there are three.
    bool GetSheetCorner(CDot& corner) const;
    // The distance from p to the line through a and b (a and b must differ).
    static double DistanceToLine(const CDot& p, const CDot& a, const CDot& b);
    // The front side, y negated, onto the reverse side; applied to the job and released.
    bool FitReverseTransform();
    bool ApplyReverseTransform();
    bool TransformReversePoint(CDot& dot);
    // Set while the front points are computed, not captured; the cutting run clears it.
    bool m_bFrontPtsComputed = false;

    // How the search found each mark after the first, for the log and the tests: the step
    // (0 "Done", 1 at the predicted place, 2 diamond, 3 where it stands, 4 arc forward, 5 arc
    // backward, 6 "Done" after the question), the diamond position or arc move (1-based) and the
    // mark number shown to the operator.
    struct MarkSearchStep {
        int mark = 0;
        int step = 0;
        int move = 0;
    };
    std::vector<MarkSearchStep> m_vecSearchSteps;

    // The control of a number, or null.
    QWidget* Control(int id) const;
    // The last picture posted to control 1564 (tests and screenshots).
    QImage ShownPicture() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void SetTexts();
    void InitDialog();
    void ShowPicture(const QImage& picture);
    void GrabThreadProc();
    void StartCaptureThread();
    void JoinCaptureThread();
    void WaitUntilNotBusy();
    std::unique_lock<std::mutex> LockVideoDevice();
    // The shared frame buffer, allocated from "PayloadSize"; false (with the main window's
    // message) when it cannot be.
    bool EnsureFrameBuffer(bool captureThread);
    // Waits in wall time after a failed pass, so a failing camera does not keep the loop spinning.
    void PauseAfterFailure(int milliseconds);
    void HandleDecodedText(const std::string& text, bool videoSource, bool& stopFrame);
    void RecogniseMarks(cv::Mat& show);
    void RecogniseEdge(cv::Mat& show);

    CNewMotionCard& m_card;
    QLabel* m_staticImage = nullptr;
    QPushButton* m_btnPreview = nullptr;
    ImageButton *m_btnLeft = nullptr, *m_btnRight = nullptr, *m_btnUp = nullptr, *m_btnDown = nullptr,
                *m_btnCentre = nullptr;
    std::unique_ptr<CImageList> m_arrowImages;
    QSlider* m_sliderExposure = nullptr;
    QComboBox* m_comboRotate = nullptr;
    QComboBox* m_comboShape = nullptr;

    std::thread m_grabThread;
    std::mutex m_hCaptureMutex;
    std::condition_variable m_cvCapture;
    std::atomic<int> m_pictureWidth{0}, m_pictureHeight{0};
    mutable std::mutex m_hSettingsMutex;
    CaptureSettings m_captureSettings;
    mutable std::mutex m_hPictureMutex;
    QImage m_lastPicture;
    int m_iTimer0 = 0, m_iTimer1 = 0;
    std::atomic<bool> m_bBufferFailureReported{false};
    std::mutex m_hVideoMutex;
};

// The program's one camera window; null before the main view creates it and after it goes.
extern CDialogCamera* g_pCameraDlg;
