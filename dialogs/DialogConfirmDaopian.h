#pragma once
// The blade offset jog: X, Y and the lift axis of head 1 or head 2 move by a typed step (mm)
// through the card's command worker while the operator checks a blade, so the window stays free
// while the axis moves. An axis that is not homed is not moved: the operator is told and the axis
// is homed on the spot instead. A busy card (a command or a job running) ignores the buttons.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDialogConfirmDaopian : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 407;
    static constexpr int kHeadCombo = 1577;
    static constexpr int kStepEdit = 1383;
    static constexpr int kCheckLiftHeight = 1692;
    static constexpr int kXPlus = 1489;
    static constexpr int kXMinus = 1490;
    static constexpr int kYMinus = 1491;
    static constexpr int kYPlus = 1492;
    static constexpr int kZPlus = 1493;
    static constexpr int kZMinus = 1494;
    static constexpr int kHeadLabel = 1101;
    static constexpr int kStepLabel = 1102;
    static constexpr int kAxisGroup = 1103;
    // Line of the not-homed message of "Y+".
    static constexpr int kTextNotHomed = 476;
    // The card's command codes of the four axes.
    static constexpr int kCommandX = 0;
    static constexpr int kCommandY = 2;
    static constexpr int kCommandLift1 = 6;
    static constexpr int kCommandLift2 = 8;

    explicit CDialogConfirmDaopian(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;

    void OnBnClickedXPlus() { OnXButton(true); }
    void OnBnClickedXMinus() { OnXButton(false); }
    void OnBnClickedYPlus() { OnYButton(true); }
    void OnBnClickedYMinus() { OnYButton(false); }
    void OnBnClickedZPlus() { OnZButton(true); }
    void OnBnClickedZMinus() { OnZButton(false); }
    void SendJog(int code, double step, bool positive, double factor);

    double m_dStep = 0.0;  // mm
    int m_bCheckLiftHeight = 1;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void OnXButton(bool positive);
    void OnYButton(bool positive);
    void OnZButton(bool positive);
    // Reads the controls; false when the card is busy (the button is then ignored) or the step
    // is not a number.
    bool Begin();
    // The not-homed message of an axis by the language setting ("X", "Y" or "Z"); none for a
    // setting other than 1 and 2.
    static void TellNotHomed(const char* axis);

    CNewMotionCard* m_pCard;
};
