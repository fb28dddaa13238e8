#pragma once
// The paper-cutting machine's parameters: sucker, table, feed and paper-height ports, times,
// speeds and positions, with single machine functions (pick cycle, paper check, the feed-time
// stopwatch) and the special-model, roll material and robot arm sub-dialogs. OK and "save
// parameters" store into the machine parameter set (the file follows with the next save).
#include <QString>
#include <cstdint>
#include <functional>

#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/MachineParameters.h"

class CNewMotionCard;

// Opens the robot arm port dialog with the two ports and takes them back after OK (true). The
// dialog lives in a library that opens settings windows itself, so the application registers it.
using RobotArmIoOpener = std::function<bool(QWidget* parent, int& outputPort, int& inputPort)>;
void SetRobotArmIoOpener(RobotArmIoOpener opener);
bool HasRobotArmIoOpener();

class CDlgSmallMachineSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 645;

    explicit CDlgSmallMachineSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Cancel puts back the table size, axis travel and roll width that the roll box and the roll
    // material dialog changed at once, so a cancelled dialog leaves the set as it found it.
    void OnCancel() override;
    void LoadValues();
    void SetLanguageTexts();
    // Every value into the machine parameter set; false when an edit held no number.
    bool StoreValues();

    void OnSpecialModelClicked();
    void OnRollClicked();
    void OnAutoResetClicked();
    void OnNoLiftClicked();
    void OnStopwatch();
    void OnSpecialSettings();
    void OnRollMaterialSettings();
    void OnRobotArmPorts();
    void OnPickCycle();
    void OnCheckPaper();

    // The working copy the controls exchange with (lengths in the display unit).
    MachineParameters m_values;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void ApplySpecialModel(bool opening);
    void ApplyNoLift();
    void ApplyAutoReset();
    // Lowers (sign 1) or raises (sign -1) the table side the roll takes by `width`.
    void ChangeRollSide(double amount);

    // The unit label of the cut-line distance follows its edit.
    void SyncCutLineUnit();

    CNewMotionCard* m_pCard;
    QWidget* m_pCutLineUnit = nullptr;
    int m_bStopwatchRunning = 0;
    std::uint32_t m_dwStart = 0;
    std::uint32_t m_dwStop = 0;
    // The values that act at once, noted at opening for Cancel.
    double m_dOpenTableSizeX = 0.0;
    double m_dOpenTableSizeY = 0.0;
    double m_dOpenTravelX = 0.0;
    double m_dOpenTravelY = 0.0;
    double m_dOpenRollerWidth = 0.0;
};

class CDlgSmallMachineSpecialSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 664;

    explicit CDlgSmallMachineSpecialSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void SetLanguageTexts();
    // "送料": feeds by the typed distance.
    void OnFeed();

    int m_iport4paperUp = 0;
    int m_iport4paperDown = 0;
    int m_iport4paperlimit_up = 0;
    int m_iport4paperlimit_down = 0;
    double m_dDistance4Feed = 0.0;
    int m_iTableSpeed = 0;
    double m_dFeedSpeed4Special = 0.0;
    int m_bUpBeforeHome4Special = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
};

// Opens the paper-cutting settings of the card modally (the document's command
// ID_ENGRAVING_MACHINE on machine type 4); true after OK.
bool RunSmallMachineSetting(QWidget* parent, CNewMotionCard* card);
