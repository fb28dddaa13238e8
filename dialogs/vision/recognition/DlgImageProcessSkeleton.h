#pragma once
// The skeleton processing dialog: a line drawing becomes cut curves along the centre lines of its
// strokes. Extract traces the skeleton, process refines it (repeatable), partition links it into
// closed loops, contour output hands the result to the document.
#include <QDialog>
#include <string>

#include "machine/parameters/PictureRecognitionParameters.h"

class CImageTrace;
class CRuviRIDoc;
class CStaticGL;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class DlgImageProcessSkeleton : public QDialog {
    Q_OBJECT
public:
    explicit DlgImageProcessSkeleton(CRuviRIDoc* doc, QWidget* parent = nullptr);

    void SetImageTrace(CImageTrace* tracer);
    void SetPlacement(const QRect& rect) { m_rcPlacement = rect; }
    int DoModal();

    void OnImageLoaded();
    void SaveParameters();
    // The workflow steps; false when refused or nothing was done.
    bool Extract();
    bool Process();
    bool Partition();
    bool ContourOutput();
    void OpenLibrary();

    PictureRecognitionParameters m_para;
    int m_nClarityMax = 100;
    bool m_bPending = false;
    CStaticGL* m_pView = nullptr;
    QSlider* m_pThreshold = nullptr;
    QLabel* m_pThresholdText = nullptr;
    QLineEdit* m_pResolution = nullptr;
    QCheckBox* m_pDeleteMode = nullptr;
    QCheckBox* m_pCurve2Line = nullptr;

private:
    void TakeData();
    void ShowTracerPolylines();
    // The start of process and partition: refused (text 1204) before an extraction and false
    // without a tracer; else the view's polylines move into the tracer.
    bool TakeViewPolylinesAfterExtract();

    CRuviRIDoc* m_pDoc = nullptr;
    CImageTrace* m_pImageTrace = nullptr;
    QRect m_rcPlacement;
};
