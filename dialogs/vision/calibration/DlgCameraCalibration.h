#pragma once
// The calibration panel of the top camera (modeless child of the top-camera picture dialog and,
// later, the large-format vision dialog), the head choice before the calibration grid is cut,
// and the prompt bar shown while the projector's calibration cut runs.
#include <QDialog>
#include <opencv2/core.hpp>
#include <vector>

#include "controls/LangQ.h"
#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"

class CImageTrace;
class CNewMotionCard;
class CStaticGL;
class CRuviRIDoc;
class QComboBox;
class QPushButton;
class QCheckBox;
class QRadioButton;

// The parent of the calibration panel: the three requests the panel sends (the parent's handler
// has finished when the call returns). 0x47C runs the grid calibration on the panel's lists,
// 0x47D takes a picture, 0x47E finds the marks and fills the panel's found points.
class ICameraCalibrationParent {
public:
    virtual ~ICameraCalibrationParent() = default;
    virtual int OnGridCalibration() = 0;          // 0x47C
    virtual int OnCaptureForCalibration() = 0;    // 0x47D
    virtual int OnRecognizeForCalibration() = 0;  // 0x47E
};

class CDlgCameraCalibration : public QDialog {
    Q_OBJECT
public:
    // mode 0 the full panel, 1 calibration only; the tracer (not owned) gives the first picture.
    // The grid is planned and cut with card.
    CDlgCameraCalibration(CNewMotionCard& card, int mode, CImageTrace* trace, ICameraCalibrationParent* owner,
                          QWidget* parent = nullptr);
    ~CDlgCameraCalibration() override;

    CImageTrace* m_pImageTrace = nullptr;
    CStaticGL* m_staticGL = nullptr;
    cv::Mat m_matImage;
    std::vector<CDot*> m_vecGridDots;         // owned
    std::vector<CPoint3D*> m_vecFoundPoints;  // owned
    int m_nGridCols = 0;
    int m_nGridRows = 0;
    int m_iMode = 0;
    // The document the grid curves go to; null: the card's document.
    CRuviRIDoc* m_pDoc = nullptr;

    void OnGenerateGrid();     // 1795
    void OnCutGrid();          // 1793
    void OnTakePicture();      // 1929
    void OnAutoCalibrate();    // 1794
    void OnManualCalibrate();  // 1796
    void ClearFoundPoints();
    void ClearGridDots();

private:
    CRuviRIDoc* Document() const;
    CNewMotionCard& m_card;
    ICameraCalibrationParent* m_pOwner = nullptr;
    QPushButton* m_pAuto = nullptr;
};

class CDlgCameraClidCutterSelction : public QDialog {
    Q_OBJECT
public:
    // The head is card's current head.
    explicit CDlgCameraClidCutterSelction(CNewMotionCard& card, QWidget* parent = nullptr);
    QComboBox* m_pHead = nullptr;    // 1576
    QComboBox* m_pCutter = nullptr;  // 1577, display only
    void OnHeadChanged(int head);
    void accept() override;

private:
    CNewMotionCard& m_card;
};

class CDlgCalibrationPrompt : public QDialog {
    Q_OBJECT
public:
    CDlgCalibrationPrompt(int mode, bool dualDisplay, QWidget* parent = nullptr);
    int m_iMode = 0;
    bool m_bDualDisplay = false;
    int m_bKeyboardLayout = 0;
    int m_iDisplay = 0;
    void OnDisplay(int display);  // 0 "#1", 1 "#2"
    void OnKeyboardLayout();
    void OnCutFinished();  // 1833

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCheckBox* m_pKeyboard = nullptr;
    QRadioButton *m_pDisplay1 = nullptr, *m_pDisplay2 = nullptr;
};
