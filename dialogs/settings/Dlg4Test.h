#pragma once
// Test cuts with one head and the corrections of its calibration from what the operator measures
// on the cut: the knife eccentricity in X and Y, and the head offset. The cuts run on workers of
// the card; the dialog does not wait for them, so the emergency stop stays at hand.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;
class QComboBox;
class QLabel;

class CDlg4Test : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 562;
    enum class LastTest { None, Y, X };

    explicit CDlg4Test(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnHeadChanged(int entry);
    void OnYTest();
    void OnXTest();
    void OnHeadOffsetTest();
    void OnCorrection();
    void OnEmergencyStop();
    LastTest GetLastTest() const { return m_eLastTest; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void SetLanguageTexts();
    void LoadValues();
    bool StoreValues();
    int HeadEntry() const;
    void ShowPicture(bool yTest);

    CNewMotionCard* m_pCard;
    QComboBox* m_pHeadList = nullptr;
    QComboBox* m_pToolList = nullptr;
    int m_bSensor = 0;
    double m_dLineLength = 0.0;
    double m_dSquareSide = 0.0;
    double m_dMeasured = 0.0;
    int m_iPicture = 0;
    LastTest m_eLastTest = LastTest::None;
};
