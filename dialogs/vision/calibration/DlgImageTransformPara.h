#pragma once
// The eight corner offsets of the top-camera picture correction (pixels, signed): the owner sets
// the members, runs DoModal and reads them back after IDOK. The group captions name other corners
// than the keys they edit; both are kept as the machine's operators know them.
#include <QDialog>

class QLineEdit;

class CDlgImageTransformPara : public QDialog {
    Q_OBJECT
public:
    explicit CDlgImageTransformPara(QWidget* parent = nullptr);

    int m_iLeftTop_y = 0;
    int m_iLeftTop_x = 0;
    int m_iRightTop_y = 0;
    int m_iRightTop_x = 0;
    int m_iLeftBottom_x = 0;
    int m_iLeftBottom_y = 0;
    int m_iRightBottom_y = 0;
    int m_iRightBottom_x = 0;

    // Shows the members, runs the dialog; IDOK or IDCANCEL.
    int DoModal();
    // The data exchange of OK: false (with the message, dialog kept open) for a malformed number.
    bool UpdateData(bool save);
    void accept() override;

private:
    int* Member(int edit);
};
