#pragma once
// The engraving machine's jog panel, a child of the left information panel for the life of the
// main window: X, Y and Z moved by the typed distance at one of three speeds (each move cut to the
// axis travel, one move request per press, none while the card is busy), the spindle switched,
// and the position shown ten times a second. Enter and Escape never close it.
#include <QString>

#include "dialogs/settings/SettingsDialog.h"

class QTimer;
class CNewMotionCard;
class CDleShowMachine;

class CEngravingMachineControlPannel : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 588;
    enum JogButton {
        kXPlus = 1489,
        kXMinus = 1490,
        kYMinus = 1491,
        kYPlus = 1492,
        kZPlus = 1493,
        kZMinus = 1494
    };

    explicit CEngravingMachineControlPannel(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void SetLanguageTexts();
    // One press of a jog button.
    void OnJogButton(int id);
    // axis 1 X, 2 Y, 3 Z; direction 1 positive, 0 negative; distance in millimetres.
    void JogAxis(int axis, int direction, double distance);
    void StartMove(int code, double distance, int direction, double speedFactor);
    void OnSpindleClicked();
    void OnTimer();
    // The number at the start of a text (0 when it starts with none).
    static double LeadingNumber(const QString& text);
    // The speed factor of a speed choice (0, 1, 2).
    static double SpeedFactor(int choice);

    // Enter and Escape are the panel's own keys: neither closes it.
    void OnOK() override {}
    void OnCancel() override {}

    double m_dDistance = 5.0;
    int m_iSpeedChoice = 0;
    int m_bSpindle = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CNewMotionCard* m_pCard;
    QTimer* m_pTimer = nullptr;
};

// The machine view: a frameless modal window over the main view's client area showing the
// machine picture, redrawn ten times a second; Escape ends it.
class CDleShowMachine : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 691;

    explicit CDleShowMachine(QWidget* parent, CNewMotionCard* card);

    // The screen rectangle to cover, set before DoModal.
    void SetWindowRect(const CRect& screenRect) { m_rcWindow = screenRect; }
    BOOL OnInitDialog() override;
    void OnTimer();
    // The extent InitOpenGL gets: (0, 0, 1.2 * table Y * w / h, 1.2 * table Y), truncated.
    static CRect ViewExtent(double tableSizeX, double tableSizeY, int width, int height);
    QWidget* ViewControl() const { return m_pView; }
    CNewMotionCard* Card() const { return m_pCard; }

private:
    CNewMotionCard* m_pCard;
    CRect m_rcWindow;
    QWidget* m_pView = nullptr;
    QTimer* m_pTimer = nullptr;
};

// Opens the machine view over the screen rectangle (the main view's client area); true when shown.
bool RunMachineView(QWidget* parent, const CRect& screenRect, CNewMotionCard* card);
