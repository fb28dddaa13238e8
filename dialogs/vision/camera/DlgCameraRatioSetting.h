#pragma once
// The camera's millimetres per pixel as a line over the working height: the operator measures the
// same known size at two heights, the dialog fits the line and stores its slope m_a and intercept
// m_b in the camera window's record. Modeless; OK and Cancel hide it.
#include <QDialog>

class CDialogCamera;
class CNewMotionCard;
class QLineEdit;

class CDlgCameraRatioSetting : public QDialog {
    Q_OBJECT
public:
    // card: the card the camera window works on.
    CDlgCameraRatioSetting(CNewMotionCard& card, CDialogCamera* camera, QWidget* parent = nullptr);

    // Set on every showing: the industrial camera is in use, so the capture thread measures the
    // distance between two marks; otherwise the radius of the one mark.
    bool m_bTwoMarkMode = false;
    double m_dHeight1 = 0;
    double m_dHeight2 = 0;
    double m_dValue1 = 0;
    double m_dValue2 = 0;
    double m_dRealSize = 0;
    int m_iRadius = 0;

    // Detect buttons 1987 (row 1) and 1988 (row 2).
    void OnDetect(int row);
    // Button 1661: fits and stores the line; false ("Failed") on invalid input.
    bool OnSet();
    // Edit 1568 lost the focus: the camera window's radius follows it.
    void OnRadiusEdited();
    // Controls into the members and back.
    void TakeControls();
    void ShowMembers();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* Edit(int id) const;
    CNewMotionCard& m_card;
    CDialogCamera* m_pCamera;
};

// The camera window's factory for this dialog (its "set" button).
QDialog* CreateCameraRatioDialog(CDialogCamera* camera);
