#pragma once
// The modeless text format dialog of the main view's text mode: the operator types a line of text
// and sets its height, spacing, width factor, direction, offset and start distance. Preview draws
// the outlines in the view without changing the job; OK stores the format in the machine
// parameters and adds the outlines to the document as curves; Cancel drops the text.
#include <QDialog>
#include <memory>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "view/RuviRIView.h"

class CKrvText;
class CNewMotionCard;
class CPolyline;
class CRuviRIDoc;
class QComboBox;
class QLineEdit;

class CDlgKrvTextInput : public QDialog, public IViewTextDialog, public IViewOverlayWindow {
    Q_OBJECT
public:
    // The card keeps the text format between uses; its document takes the outlines.
    CDlgKrvTextInput(QWidget* parent, CNewMotionCard& card);
    ~CDlgKrvTextInput() override;

    // The dialog owns the entity from here on; one held before is deleted.
    void SetTextEntity(CKrvText* text);
    // Stores the text, then reads the controls back into the fields.
    void SetInputText(const CString& text);
    // The preview outlines as a dashed white line strip each, while m_bShowPreview is set.
    void DrawPreview();
    void SetLanguageTexts();
    void OnBnClickedPreview();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    // One step of an up-down control (1107 height, 1105 spacing, 1106 width factor) by +1 or -1.
    void OnDeltaPos(int control, int change);
    // The fields from the controls (true) or into them (false).
    void UpdateData(bool save);
    // The document the outlines go to; the card's document when null.
    void SetDocument(CRuviRIDoc* document) { m_pDocument = document; }

    // IViewTextDialog
    void StartText(CCompoundCurve* guide, const CPoint3D& point) override;
    IViewOverlayWindow* Preview() override { return this; }
    // IViewOverlayWindow
    void DrawOverlay() override { DrawPreview(); }

    CString m_strText;
    double m_dGap = 0.0;
    double m_dWidth = 0.0;
    double m_dSize = 0.0;
    double m_dVertical = 0.0;
    double m_dStart = 0.0;
    QComboBox* m_comboDirection = nullptr;
    CKrvText* m_pText = nullptr;
    std::vector<CPolyline*> m_preview;
    bool m_bShowPreview = true;

private:
    void ClearPreview();
    void GiveFormat(int direction);
    int DirectionIndex() const;
    CRuviRIDoc* Document() const;

    CNewMotionCard& m_card;
    CRuviRIDoc* m_pDocument = nullptr;
    QLineEdit* m_editText = nullptr;
    QLineEdit* m_editGap = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editSize = nullptr;
    QLineEdit* m_editVertical = nullptr;
    QLineEdit* m_editStart = nullptr;
};

namespace ruviri {
// Makes the view's text mode open this dialog.
void InstallKrvTextInputDialog();
}  // namespace ruviri
