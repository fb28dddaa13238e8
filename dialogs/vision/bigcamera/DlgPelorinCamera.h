#pragma once
// The big-camera window: names the outside vision module, starts it and shows its window over the
// main view, names the folder of its cut files and loads the first task file into the document for
// the chosen head, and edits the feed, stop-position, suction-delay and port settings.
//
// On this platform the vision module's window is found through FindWindowOfProcess (the X11 lookup
// the application installs) and embedded with QWindow::fromWinId into the main window; the wait for
// it polls every 100 ms in a local event loop, so the program stays responsive meanwhile.
#include <QDialog>
#include <QPointer>
#include <functional>

#include "platform/mfc/Mfc.h"
#include "vision/bigcamera/BigCameraPara.h"

class CRuviRIDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CDlgPelorinCamera : public QDialog {
    Q_OBJECT
public:
    enum Control {
        IDC_EXE_PATH = 2115,
        IDC_BROWSE_EXE = 1489,
        IDC_OPEN_VISION = 1490,
        IDC_CLOSE_VISION = 1491,
        IDC_CUT_PATH = 2116,
        IDC_BROWSE_CUT = 1492,
        IDC_OPEN_CUT = 1493,
        IDC_STOP_POS = 1578,
        IDC_FAN_DELAY = 1383,
        IDC_FEED_MATERIAL = 1183,
        IDC_FEED_TYPE = 1577,
        IDC_FEED_LEN = 1384,
        IDC_FEED_LEN_UNIT = 1752,
        IDC_FEED_COMP = 1385,
        IDC_FEED_COMP_UNIT = 1753,
        IDC_HEAD = 1579,
        IDC_START_IO = 1583,
        IDC_STOP_IO = 1584,
        IDC_RESET_IO = 1585,
        IDC_SAVE = 1382,
        IDC_OK = 1,
    };
    // Wait for the vision module's window, ms, and the poll step.
    static constexpr int kWindowWaitMs = 10000;
    static constexpr int kWindowPollMs = 100;
    // The wait in use; tests shorten it.
    int m_iWindowWaitMs = kWindowWaitMs;

    // doc receives the task files; host is the main view the vision module's window is laid over
    // (null: the window is not embedded, only found).
    CDlgPelorinCamera(CRuviRIDoc* doc, QWidget* host, QWidget* parent = nullptr);
    ~CDlgPelorinCamera() override;

    void LoadParameters();
    // False (and the operator told, with the path) when the file could not be written.
    bool SaveParameters();
    // 1 when the vision module's window is shown over the main view; 0 when the program is not
    // running while its window is awaited, or no window came within the wait.
    int EmbedVisionModule();
    bool LoadCutFolderTask();
    void SetLanguageTexts();
    // Moves values between the members and the controls (save: controls to members).
    void UpdateData(bool save);
    // Shows or hides the feed controls by the feed switch and the feed type.
    void ApplyFeedVisibility(bool withCombo);

    void OnBnClickedOpenVisionModule();
    void OnBnClickedCloseVisionModule();
    void OnBnClickedBrowseExe();
    void OnBnClickedBrowseCutFolder();
    void OnBnClickedOpenCutFile();
    void OnCbnSelchangeFeedType();
    void OnCbnSelchangeHead();
    void OnBnClickedSaveParameters();
    void OnBnClickedFeedMaterial();
    void OnTimer();

    CString m_strExePath;
    CString m_strCutFilePath;
    QComboBox* m_combo_stop_pos = nullptr;
    int m_deley_fan_capture = 0;
    QComboBox* m_combo_feed_Type = nullptr;
    double m_dFeed_len = 0.0;
    QComboBox* m_combo_cutter = nullptr;
    BOOL m_bFeedMaterial = FALSE;
    QComboBox* m_combo_startIO = nullptr;
    QComboBox* m_combo_stopIO = nullptr;
    QComboBox* m_combo_resetIO = nullptr;
    double m_dFeedCompensation = 0.0;
    BigCameraPara m_bigCameraPara;
    HWND m_hVisionWnd = nullptr;
    double m_dTaskFeedLength = 0.0;

    QLineEdit* m_pExePath = nullptr;
    QLineEdit* m_pCutPath = nullptr;
    QLineEdit* m_pFanDelay = nullptr;
    QLineEdit* m_pFeedLen = nullptr;
    QLineEdit* m_pFeedComp = nullptr;
    QCheckBox* m_pFeedMaterial = nullptr;
    QLabel* m_pFeedLenUnit = nullptr;
    QLabel* m_pFeedCompUnit = nullptr;
    QPushButton* m_pOpenVision = nullptr;
    QTimer* m_pTimer = nullptr;
    // The vision module's window inside the main window, once embedded.
    QPointer<QWidget> m_pVisionContainer;

    // Seams for tests: the file and folder choosers, and the task import (path, head, the task's
    // feed length in and out; true when the file was taken into the job).
    std::function<QString(QWidget*)> m_pfnChooseExe;
    std::function<QString(QWidget*)> m_pfnChooseFolder;
    std::function<bool(const CString&, int, double&)> m_pfnLoadTask;

private:
    void PlaceVisionWindow();
    void ShowVisionWindow();

    CRuviRIDoc* m_pDoc = nullptr;
    QPointer<QWidget> m_pHost;
    bool m_bEmbedding = false;
};

// Opens the big-camera window (modal) over the main view of the document's window.
void OpenBigCameraDialog(CRuviRIDoc* doc, QWidget* mainView, QWidget* parent);
