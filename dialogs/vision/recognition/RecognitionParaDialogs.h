#pragma once
// Four small modeless dialogs that edit groups of keys of a window's recognition record in place:
// contour extraction, image-library extraction, edge extraction and skeleton extraction. Preview
// and OK write the controls back and save the whole record to the recognition parameter file;
// preview then asks the owner for a fresh extraction (a direct call, so the extraction has
// finished when the preview returns). OK and Cancel only hide the window.
#include <QDialog>
#include <functional>

#include "machine/parameters/PictureRecognitionParameters.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The owner's extraction, run on a preview: target 0 or 1 as the owner created the dialog.
class CRecognitionPreviewOwner {
public:
    virtual ~CRecognitionPreviewOwner() = default;
    virtual void OnRecognitionPreview(int target) = 0;
};

class CRecognitionParaDialog : public QDialog {
    Q_OBJECT
public:
    // Without a record (the default construction of the original) nothing is edited and no
    // preview is asked for: target -1.
    CRecognitionParaDialog(PictureRecognitionParameters* para, int previewTarget,
                           CRecognitionPreviewOwner* owner, QWidget* parent);

    // Shows the dialog centred on its parent, modeless.
    void ShowCentred();
    void OnPreview();
    void OnOK();
    // Replaces the record and reloads the controls from it.
    void SetRecognitionPara(PictureRecognitionParameters* para);

    PictureRecognitionParameters* m_pPara = nullptr;
    int m_nPreviewTarget = -1;
    QPushButton* m_pPreview = nullptr;  // 1916
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;

protected:
    // Record -> controls, controls -> record.
    virtual void Load() = 0;
    virtual void Store() = 0;
    // Adds the buttons below the rows and loads the controls; called by the derived constructor.
    void Finish();
    QLineEdit* AddEdit(int text, const char* fallback);
    QCheckBox* AddCheck(int text, const char* fallback);
    QSlider* AddSlider(int text, const char* fallback, int low, int high, QLabel** value);

    QGridLayout* m_pLayout = nullptr;
    int m_nRow = 0;

private:
    void SaveRecord();
    CRecognitionPreviewOwner* m_pOwner = nullptr;
};

class CDlgExtractParameter : public CRecognitionParaDialog {
    Q_OBJECT
public:
    CDlgExtractParameter(PictureRecognitionParameters* para, int previewTarget,
                         CRecognitionPreviewOwner* owner, QWidget* parent = nullptr);
    QSlider* m_pThreshold = nullptr;
    QLabel* m_pThresholdText = nullptr;
    QLineEdit *m_pSmooth = nullptr, *m_pOffset = nullptr, *m_pOuterLevel = nullptr, *m_pSimplify = nullptr,
              *m_pSample = nullptr, *m_pMinPixels = nullptr, *m_pMinSize = nullptr, *m_pMaxSize = nullptr;
    QCheckBox *m_pOuter = nullptr, *m_pMinSizeOn = nullptr, *m_pMaxSizeOn = nullptr;

protected:
    void Load() override;
    void Store() override;
};

class CDlgOpencvExtracSetting : public CRecognitionParaDialog {
    Q_OBJECT
public:
    CDlgOpencvExtracSetting(PictureRecognitionParameters* para, int previewTarget,
                            CRecognitionPreviewOwner* owner, QWidget* parent = nullptr);
    QSlider* m_pAlpha = nullptr;
    QLabel* m_pAlphaText = nullptr;
    QLineEdit *m_pMinPixels = nullptr, *m_pOffset = nullptr, *m_pAngleLen = nullptr, *m_pAngle = nullptr;
    QCheckBox *m_pOuter = nullptr, *m_pKeepAngle = nullptr;

protected:
    void Load() override;
    void Store() override;
};

class CDlgHalconEdgePara : public CRecognitionParaDialog {
    Q_OBJECT
public:
    CDlgHalconEdgePara(PictureRecognitionParameters* para, int previewTarget, CRecognitionPreviewOwner* owner,
                       QWidget* parent = nullptr);
    QSlider *m_pAlpha = nullptr, *m_pLow = nullptr, *m_pHigh = nullptr;
    QLabel *m_pAlphaText = nullptr, *m_pLowText = nullptr, *m_pHighText = nullptr;
    QLineEdit *m_pGap = nullptr, *m_pMinExtent = nullptr, *m_pOuterLevel = nullptr, *m_pOffset = nullptr;
    QCheckBox *m_pClosed = nullptr, *m_pNoOutMost = nullptr, *m_pOuter = nullptr, *m_pShapeOn = nullptr;
    QComboBox* m_pShape = nullptr;

protected:
    void Load() override;
    void Store() override;
};

class CDlgExtractSkeletonPara : public CRecognitionParaDialog {
    Q_OBJECT
public:
    CDlgExtractSkeletonPara(PictureRecognitionParameters* para, int previewTarget,
                            CRecognitionPreviewOwner* owner, QWidget* parent = nullptr);
    QLineEdit *m_pLineWidth = nullptr, *m_pContrastMax = nullptr, *m_pContrastMin = nullptr,
              *m_pAngles = nullptr, *m_pLengthFirst = nullptr, *m_pUnion = nullptr,
              *m_pLengthSecond = nullptr;
    QCheckBox* m_pLight = nullptr;

protected:
    void Load() override;
    void Store() override;
};

// The four search parameters of template matching; preview with mode 0 or 1 asks the owner for
// a match (mode -1: no record, nothing asked).
class CTemplateSetting : public CRecognitionParaDialog {
    Q_OBJECT
public:
    CTemplateSetting(PictureRecognitionParameters* para, int mode, CRecognitionPreviewOwner* owner,
                     QWidget* parent = nullptr);
    // Stores the record and loads its four values into the controls.
    void SetRecord(PictureRecognitionParameters* para) { SetRecognitionPara(para); }
    QLineEdit *m_pMinScore = nullptr, *m_pMaxOverlap = nullptr, *m_pStartAngle = nullptr,
              *m_pAngleRange = nullptr;

protected:
    void Load() override;
    void Store() override;
};
