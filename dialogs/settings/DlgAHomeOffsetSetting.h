#pragma once
// Teaches the home offset of a head's rotary (A) axis: the operator turns the axis until the
// blade is aligned, and OK adds the turned angle to the axis's home offset and homes it again.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;
class QKeyEvent;

class CDlgAHomeOffsetSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 484;

    explicit CDlgAHomeOffsetSetting(QWidget* parent, CNewMotionCard* card);
    ~CDlgAHomeOffsetSetting() override;

    // Mode 4, 6 or 8; the old offset is taken from the mode's offset axis.
    void SetMode(int mode);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTurnLeft();
    void OnTurnRight();
    // Shift and Ctrl set the card's fast and slow jog flags; the left and right arrows start one
    // continuous jog (repeats ignored) and their release stops it. True when consumed.
    bool PreTranslateKey(QKeyEvent* event);
    // The axis that is moved and read, and the one whose offset is taught.
    int MovedAxis() const;
    int OffsetAxis() const;
    bool KeyJogRunning() const { return m_bKeyJog; }
    // The window lost the focus: a running key jog stops (a jog never runs on without its key).
    void StopKeyJog();

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Turn(double distance);

    CNewMotionCard* m_pCard;
    bool m_bKeyJog = false;
    int m_iMode = 4;
    double m_dStep = 1.0;
    double m_dOldOffset = 0.0;
};

