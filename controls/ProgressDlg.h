#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The program's progress window: a small modeless dialog with a bar that a long
// operation on the user-interface thread advances itself. While it is up, its owner
// window is disabled so that no second operation can start.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg();
    ~CProgressDlg() override;

    // Creates the window over parent's top-level window (the active window when null)
    // and disables that window when it was enabled.
    bool Create(QWidget* parent = nullptr);
    // Enables the owner again when Create disabled it, then closes the window.
    bool DestroyWindow();
    // Whether Create succeeded and DestroyWindow has not run since.
    bool IsCreated() const { return m_bCreated; }

    void SetWindowText(const QString& text) { setWindowTitle(text); }
    void SetRange(int nLower, int nUpper);
    int SetStep(int nStep);
    // Moves the bar and repaints the bar and its label at once; no other event is processed,
    // so a half-done operation cannot be painted or re-entered meanwhile.
    int SetPos(int nPos);
    // These three process pending events first, which keeps the rest of the program alive.
    int OffsetPos(int nPos);
    int StepIt();
    bool CheckCancelButton();

    void StartAutoProgress();
    void StopAutoProgress();

    // The percentage text for position n of the range lower..upper.
    static QString PercentText(int n, int lower, int upper);

protected:
    void reject() override;  // Esc and the Cancel button only note the request
    void accept() override;  // Enter does nothing
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void UpdatePercent(int nNewPos);
    void PumpMessages();
    int BarPos() const;

    QProgressBar* m_Progress = nullptr;
    QLabel* m_pPercent = nullptr;  // label 1004
    QPushButton* m_pCancel = nullptr;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    bool m_bCancel = false;
    bool m_bParentDisabled = false;
    int m_nAutoPos = 0;
    int m_nAutoTimer = 0;
    bool m_bCreated = false;
    QPointer<QWidget> m_pParentWnd;
};
