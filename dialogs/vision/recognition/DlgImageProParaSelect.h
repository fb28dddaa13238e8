#pragma once
// The selection of a saved extraction parameter set: an editable list of the sets in folder
// order, the picture of the set named in it (redrawn every 100 ms, so it follows a new selection
// or a typed name), delete, and OK, which loads the named set into the dialog's record.
#include <QDialog>
#include <QImage>

#include "machine/parameters/PictureRecognitionParameters.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

class CDlgImageProParaSelect : public QDialog {
    Q_OBJECT
public:
    // The record starts as a copy of the caller's, so a set that cannot be read hands back
    // defined values.
    explicit CDlgImageProParaSelect(const PictureRecognitionParameters& start, QWidget* parent = nullptr);

    int DoModal();
    // The chosen set after OK.
    const PictureRecognitionParameters& GetPara() const { return m_para; }

    QComboBox* m_pList = nullptr;      // 1576
    QLabel* m_pPicture = nullptr;      // frame 1710
    QPushButton* m_pDelete = nullptr;  // 1489
    QPushButton* m_pRename = nullptr;  // 1490, hidden
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
    QTimer* m_pTimer = nullptr;
    QImage m_shownPicture;  // the picture drawn last (null when none)

    // The picture of the named set stretched into the frame; an empty frame when it has none.
    void DrawSetPicture(const QString& name);
    void OnDelete();
    void OnOK();

private:
    PictureRecognitionParameters m_para;
    QString m_shownName;
};
