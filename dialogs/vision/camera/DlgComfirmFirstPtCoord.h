#pragma once
// The operator confirms the machine position of the first locating point: the stored point, the
// live position of the red light pointer (ten times a second), a feed button; OK stores the
// shown position in the camera window's record.
#include <QDialog>

class CDialogCamera;
class CNewMotionCard;
class QLineEdit;

class CDlgComfirmFirstPtCoord : public QDialog {
    Q_OBJECT
public:
    // card: the card the camera window works on.
    CDlgComfirmFirstPtCoord(CNewMotionCard& card, CDialogCamera* camera, QWidget* parent = nullptr);

    // One tick of timer 1: the live position into edits 1385 and 1386.
    void RefreshPosition();
    int TimerId() const { return m_iTimer; }
    int RefreshCount() const { return m_nRefreshes; }

    void accept() override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* Edit(int id) const;
    CNewMotionCard& m_card;
    CDialogCamera* m_pCamera;
    int m_iTimer = 0;
    int m_nRefreshes = 0;
};

// The camera window's first-point button "...": runs the dialog modally.
void RunFirstPointDialog(CDialogCamera* camera);
