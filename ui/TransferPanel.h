#pragma once
// The pop-out panel beside the tool-button bar that moves, rotates and scales the transfer list
// (the document's moving set, filled by the bar when it opens the panel) by fixed steps. Its steps
// and its active flag outlive the panel: the frame keeps them as its nudge settings, which the
// application's arrow keys and the view read.
#include <QDialog>

class CMainFrame;
class QCheckBox;
class QComboBox;
class QLabel;
class QGroupBox;
class QPushButton;

class CTransferPanel : public QDialog {
    Q_OBJECT
public:
    CTransferPanel(CMainFrame* frame, QWidget* parent);

    // Mode 0 sets the texts from the language table; any other mode is only stored.
    void Relabel(int mode);
    // "<<" and the bar's close of the others: inactive, the selection cleared, hidden.
    void ClosePanel();
    // The active flag and the steps become the frame's nudge settings (a text that is no number
    // gives a step of 0).
    void ReadInputs();
    // The panel's controls from the frame's settings.
    void ShowSettings();
    // The four arrows (2125 up, 2122 down, 2123 left, 2124 right) as on the screen, whatever corner
    // of the table is the machine's origin.
    void StepMove(int button);
    void StepRotate(int sign);
    void Scale();
    // Buttons 2135 and 2136: mirror the transfer list about the axis the origin corner gives.
    void Mirror(int button);

    int m_nRelabelMode = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainFrame* m_pFrame;
    QCheckBox* m_checkActive = nullptr;
    QComboBox* m_comboLength = nullptr;
    QComboBox* m_comboAngle = nullptr;
    QComboBox* m_comboFactor = nullptr;
};
