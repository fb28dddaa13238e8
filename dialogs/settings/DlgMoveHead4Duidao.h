#pragma once
// Brings a head's tool over the tool-setting sensor: X and Y with the application's arrow keys,
// with "z" ticked the up and down arrows jog the head's lift axis. OK takes the head's tool
// position; the lift axis returns to 0 when the dialog goes.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;
class QKeyEvent;

class CDlgMoveHead4Duidao : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 790;

    CDlgMoveHead4Duidao(int head, double x, double y, QWidget* parent, CNewMotionCard* card);
    ~CDlgMoveHead4Duidao() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnLiftAxisKeys();
    // With "z" ticked, key-down of the up and down arrows jogs the lift axis by -2 and +2; the key
    // goes on to the base either way. True when a jog was asked for.
    bool PreTranslateKey(QKeyEvent* event);
    int LiftAxis() const;

    double m_dX;
    double m_dY;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void JogLift(double distance);

    CNewMotionCard* m_pCard;
    int m_iHead;
    CString m_strHeadName;
    bool m_bPrinter = false;
    bool m_bTape = false;
    int m_bLiftKeys = 0;
};
