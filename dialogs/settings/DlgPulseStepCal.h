#pragma once
// Works out a new pulse step for one axis: in ratio mode from a commanded and a measured distance,
// in encoder mode from the encoder counts of a move of the typed distance. The caller takes the
// result after OK; no machine parameter is touched here.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgPulseStepCal : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 325;
    static constexpr int kRatioMode = 0;
    static constexpr int kEncoderMode = 1;

    explicit CDlgPulseStepCal(int mode, QWidget* parent, CNewMotionCard* card);

    void SetPulseStep(double step) { m_dCurrentPulseStep = step; }
    void SetAxisIndex(int index) { m_iAxisIndex = index; }
    double GetPulseStep() const { return m_dNewPulseStep; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    // GO: moves the axis by the measured distance and counts the encoder.
    void OnGo();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
    int m_iMode;
    int m_iAxisIndex = 0;
    double m_dMeasuredDistance = 0.0;
    double m_dReadDistance = 0.0;
    double m_dCurrentPulseStep = 0.0;
    double m_dNewPulseStep = 0.0;
};
