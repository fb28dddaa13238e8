#pragma once
// The machine set-up: the motion values of the 14 axes (one axis shown at a time), table size and
// origin, the tool-setting point, the machine type and model switches, the optional functions and
// the view's background colour. It works on copies until Save; the machine-type radios, the
// tool-setting point edits and the colour write the parameter set at once, and Cancel puts the
// first two back as they were when the dialog opened.
#include <functional>

#include "dialogs/settings/ParameterCheckField.h"
#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/MachineParameters.h"

class CButtonST;
class CNewMotionCard;
class CRuviRIDoc;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

class CDlgNewSystemParameter : public CSettingsDialog {
    Q_OBJECT
public:
    // The window's largest size: a 1280 x 800 screen less a title bar and a task bar.
    static constexpr int kMostWidth = 1260;
    static constexpr int kMostHeight = 720;
    static constexpr int kTemplate = 219;
    static constexpr int kSaveButton = 1259;
    static constexpr int kCancelButton = 1489;
    static constexpr int kAxisCombo = 1253;
    static constexpr int kPulseStepEdit = 1252;
    static constexpr int kMachiningSpeedEdit = 1254;
    static constexpr int kManualAccEdit = 1260;
    static constexpr int kManualDecEdit = 1262;
    static constexpr int kHomingSpeedEdit = 1255;
    static constexpr int kHomeOffsetEdit = 1256;
    static constexpr int kMinTravelEdit = 1258;
    static constexpr int kMaxTravelEdit = 1257;
    static constexpr int kBacklashEdit = 1266;
    static constexpr int kEncoderStepEdit = 1265;
    static constexpr int kDirCheck = 1261;
    static constexpr int kHomeDirCheck = 1130;
    static constexpr int kPulseStepButton = 1725;
    static constexpr int kEncoderStepButton = 1726;
    static constexpr int kHomeOffsetButton = 1899;
    static constexpr int kTableSizeXEdit = 1387;
    static constexpr int kTableSizeYEdit = 1388;
    static constexpr int kOriginCornerCombo = 1576;
    static constexpr int kLockOriginXCheck = 2002;
    static constexpr int kLockOriginYCheck = 2003;
    static constexpr int kOriginXEdit = 1391;
    static constexpr int kOriginYEdit = 1392;
    static constexpr int kToolPointXEdit = 1389;
    static constexpr int kToolPointYEdit = 1390;
    static constexpr int kToolPoint2Check = 1183;
    static constexpr int kHeadPositionButton = 1561;
    static constexpr int kTypeRadio0 = 1054;
    static constexpr int kTypeRadio1 = 1056;
    static constexpr int kTypeRadio2 = 1057;
    static constexpr int kTypeRadio3 = 1058;
    static constexpr int kTypeRadio4 = 1732;
    static constexpr int kQ9Check = 2111;
    static constexpr int kQ9TCheck = 2112;
    static constexpr int kPrinterCheck = 1713;
    static constexpr int kTapeCheck = 1714;
    static constexpr int kTapeButton = 1490;
    static constexpr int kPulseStepFunctionCheck = 1672;
    static constexpr int kIOSettingButton = 1624;
    static constexpr int kPortTestButton = 1079;
    static constexpr int kMechanicsButton = 1080;
    static constexpr int kColourButton = 2042;
    static constexpr int kFittingErrorEdit = 1735;
    static constexpr int kPunchSpeedEdit = 1395;
    static constexpr int kDirectionShiftEdit = 1386;
    // Language texts.
    static constexpr int kTextCaption = 291;
    static constexpr int kTextSavedLog = 1307;
    static constexpr int kTextNotHomed = 476;
    static constexpr int kTextNoHead = 1546;
    static constexpr int kTextNoEncoder = 8624;
    static constexpr int kTextNoHomeOffsetWindow = 9729;
    // "The %s of axis %s must be above 0." (field label, axis name)
    static constexpr int kTextStepNotPositive = 9770;
    // The tooltip of the I/O button while no I/O setting window is installed.
    static constexpr int kTextNoIOWindow = 9771;
    // "%s: the minimum %s lies above the maximum %s.", the field and the two values.
    static constexpr int kTextMinimumAboveMaximum = 2913;
    // "%s %s: %s is larger than the travel %s of axis %s.", the table size field, its side, the size,
    // the travel's span and the axis.
    static constexpr int kTextTableAboveTravel = 2917;
    // The notice while no system password is set, and its button that sets one.
    static constexpr int kTextNoPassword = 9772;
    static constexpr int kTextSetPassword = 9773;
    // "The system password was not stored: %s" (the reason)
    static constexpr int kTextPasswordNotStored = 9774;

    static constexpr int kAxisNumber = kAxisCount;
    static const char* const kAxisNames[kAxisCount];

    // The document whose curves follow an origin change (may be null: then nothing moves).
    CDlgNewSystemParameter(QWidget* parent, CRuviRIDoc* doc, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    // Save (1259).
    void OnOK() override;
    void OnCancel() override;

    void LoadAxisTables();
    // Controls of the selected axis into the tables; false (nothing stored) when an edit does not
    // hold a number.
    bool StoreCurrentAxis();
    void WriteToParameters();
    void SetLanguageTexts();
    int GetSelectedAxis() const { return m_iSelectedAxis; }

    // Handlers, public for the tests that drive them without a click.
    void OnAxisChanged();
    void OnMaxTravelKillFocus();
    void OnMachineType();
    void OnQ9();
    void OnToolPoint2();
    void OnToolPointEdited(int id);
    void OnLockOrigin(int id);
    void OnPrinter();
    void OnTape();
    void OnPulseStepFunction();
    void OnEncoderStepCal();
    void OnHomeOffset();
    void OnHeadPositioning();
    void OnIOSetting();
    void OnColour();
    // Sets a system password through the password change dialog and stores it in the parameter
    // file at once; the notice goes once one is set.
    void OnSetPassword();

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct AxisField;
    using CheckField = ParameterCheckField;
    static const AxisField kAxisFields[];
    static const CheckField kCheckFields[];
    static const int kCheckFieldCount;

    // The position of a check box in kCheckFields.
    static int IndexOf(int checkId);
    void ShowAxis();
    void ShowMachineTypeOptions();
    void RunPulseStepCalculator(bool fromDoubleClick);
    // Refuses a pulse step or encoder step of 0 or below: selects the axis, focuses the edit and
    // names the axis and the field. True when every axis passes.
    bool CheckPulseSteps();
    // False, with a message naming the size and the travel, when a table side is larger than the
    // travel of its axis.
    bool CheckTableInsideTravel();
    void MoveJobForOrigin(double dx, double dy);
    void ApplyCornerRotation();
    void ShowPasswordNotice();

    CNewMotionCard* m_pCard;
    CRuviRIDoc* m_pDoc;
    QLabel* m_pNoPasswordNotice = nullptr;
    QPushButton* m_pSetPasswordButton = nullptr;
    int m_iSelectedAxis = 0;

    // The per-axis tables (travel limits in millimetres).
    double m_dPulseStep[kAxisCount]{};
    double m_dPulseEncodeStep[kAxisCount]{};
    double m_dHomeOffset[kAxisCount]{};
    double m_dAxisBackLash[kAxisCount]{};
    double m_dHomingSpeed[kAxisCount]{};
    double m_dMachiningSpeed[kAxisCount]{};
    double m_dAxisMaxTravel[kAxisCount]{};
    double m_dAxisMinTrave[kAxisCount]{};
    int m_iDirFlag[kAxisCount]{};
    int m_iHomeDir[kAxisCount]{};
    double m_dManualAcc[kAxisCount]{};
    double m_dManualDec[kAxisCount]{};
    double m_dMachiningvMax[kAxisCount]{};
    double m_dMachiningaMax[kAxisCount]{};
    double m_dMachiningdvMax[kAxisCount]{};

    // The members of the selected axis's controls, in the order of kAxisFields.
    double m_dAxisEdit[10]{};
    int m_bDirCheck = 0;
    int m_bHomeDirCheck = 0;

    double m_dTableSizeX = 0.0;
    double m_dTableSizeY = 0.0;
    double m_dTableOriginX = 0.0;
    double m_dTableOriginY = 0.0;
    double m_dToolPointX = 0.0;
    double m_dToolPointY = 0.0;
    double m_dFittingError = 0.0;
    double m_dPunchSpeed = 0.0;
    double m_dHuanxiangDis = 0.0;
    int m_iMachineType = 0;
    int m_bMoveAxisWhenchangeCutter = 0;
    int m_iOriginCorner = 0;
    int m_color_bg = 0;
    // The check boxes, in the order of kCheckFields.
    int m_bChecks[40]{};

    // What the immediate writes change, as it was at opening: Cancel puts it back.
    int m_bOpenedS3 = 0;
    int m_bOpenedS3T = 0;
    double m_dOpenedToolPoint[4]{};

    QComboBox* m_pAxisCombo = nullptr;
    QComboBox* m_pCornerCombo = nullptr;
    QButtonGroup* m_pTypeGroup = nullptr;
    CButtonST* m_pColourButton = nullptr;
    void FitToScreen();
    class QScrollArea* m_pScroll = nullptr;
    class QHBoxLayout* m_pButtonRow = nullptr;
};

// The I/O setting window that button 1624 opens. Its library opens the settings windows itself, so
// the program installs it at start-up; while none is installed the button is disabled. It opens
// on the card of the system parameter dialog that asks, which may have no main window above it.
void SetIOSettingWindow(std::function<void(QWidget* parent, CNewMotionCard* card)> run);
bool HasIOSettingWindow();

// The colour chooser of button 2042: the chosen colour value, or -1 when the operator cancelled.
// Tests put their own in place of the standard colour dialog.
void SetBackgroundColourChooser(std::function<int(QWidget* parent, int current)> choose);

// Opens the dialog for the document (the opener of the system parameter command). True after Save.
bool RunSystemParameterDialog(QWidget* parent, CRuviRIDoc* doc, CNewMotionCard* card);
