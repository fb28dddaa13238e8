#pragma once
// The image-processing parameter dialog: modeless, it extracts contours from its tracer's picture
// in one of three modes (edge finding, template matching, skeleton), opens the settings dialog of
// each mode, and hands the result to the document. It owns its tracer and deletes itself after
// its contour output. No command of the program opens it.
#include <QDialog>
#include <functional>
#include <memory>

#include "machine/parameters/PictureRecognitionParameters.h"
#include "dialogs/vision/recognition/RecognitionParaDialogs.h"

class CImageTrace;
class CRuviRIDoc;
class CStaticGL;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The template manager (a later window): given the record, the tracer and the parent; the button
// does nothing while it is empty.
extern std::function<void(PictureRecognitionParameters&, CImageTrace*, CStaticGL*, QWidget*)>
    g_pfnOpenTemplateManage;

class CDlgImageProcessPara : public QDialog, public CRecognitionPreviewOwner {
    Q_OBJECT
public:
    explicit CDlgImageProcessPara(CRuviRIDoc* doc, QWidget* parent = nullptr);
    ~CDlgImageProcessPara() override;

    // The dialog takes the tracer over.
    void SetImageTrace(CImageTrace* tracer);
    // Runs the extraction of the chosen mode; false when busy or nothing to extract from.
    bool Extract();
    void SetMode(int mode);
    void SaveParameters();
    // Hands the view's curves to the document at m_pixel_mm_ratio mm per pixel, then deletes the
    // dialog (later, from the event loop).
    bool ContourOutput();
    void OnRecognitionPreview(int target) override;
    // "设置" (1661): takes the scale of edit 1917 into m_pixel_mm_ratio and, when it is above 0,
    // has the view load the picture again.
    void ApplyScale();

    PictureRecognitionParameters m_para;
    CStaticGL* m_pView = nullptr;
    QSlider* m_pThreshold = nullptr;
    QLabel* m_pThresholdText = nullptr;
    QRadioButton* m_pMode[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_pEdgeSettings = nullptr;      // 1910
    QPushButton* m_pMatchSettings = nullptr;     // 1911
    QPushButton* m_pTemplateManage = nullptr;    // 1914
    QPushButton* m_pSkeletonSettings = nullptr;  // 1982
    QLineEdit* m_pScale = nullptr;               // 1917, hidden: mm per pixel
    QCheckBox* m_pAutoExtract = nullptr;         // 1653, hidden
    std::unique_ptr<CDlgExtractParameter> m_pEdgeDialog;
    std::unique_ptr<CTemplateSetting> m_pMatchDialog;
    std::unique_ptr<CDlgExtractSkeletonPara> m_pSkeletonDialog;
    bool m_bBusy = false;
    int m_nDoneMessages = 0;

private:
    void TakeData();
    CRuviRIDoc* m_pDoc = nullptr;
    std::unique_ptr<CImageTrace> m_pImageTrace;
};
