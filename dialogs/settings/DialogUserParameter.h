#pragma once
// The operator's everyday job settings: material thickness and feed, the path options, the
// automatic cut order, the stop position, continue cut and the camera speed. OK changes the
// parameter set in memory only; a new thickness carries over into the infill depths and has the
// job selected and recomputed (the select-all and F9 commands of the main window).
#include <functional>
#include <vector>

#include "base/CommandNumbers.h"
#include "dialogs/settings/ParameterCheckField.h"
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;
class QButtonGroup;
class QComboBox;
class QLabel;
class QSlider;

class CDialogUserParameter : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 341;
    static constexpr int kThicknessEdit = 1068;
    static constexpr int kFeedSpeedEdit = 1071;
    static constexpr int kBinThicknessEdit = 1079;
    static constexpr int kAutoOrderCheck = 1722;
    static constexpr int kContinueCutCheck = 2104;
    static constexpr int kCloseFileCheck = 2103;
    static constexpr int kFilterRadio1 = 1066;
    static constexpr int kFilterRadio2 = 1067;
    static constexpr int kStopCombo = 1576;
    static constexpr int kCameraSlider = 1959;
    static constexpr int kCameraRatioText = 1984;
    static constexpr int kMeasureButton = 1619;
    static constexpr int kTextCaption = 265;
    static constexpr int kTextThicknessChanged = 1375;
    static constexpr int kTextSavedLog = 1306;
    // The document's select-all and F9 commands.
    static constexpr unsigned kSelectAllCommand = ID_SELECT_ALL;
    static constexpr unsigned kRecomputeCommand = ID_CLEAR_CUTTER;

    // Commands go to the main window through send (none: they are dropped).
    CDialogUserParameter(QWidget* parent, CNewMotionCard* card, std::function<void(unsigned)> send = {});

    BOOL OnInitDialog() override;
    void OnOK() override;

    void LoadValues();
    // False when a control did not hold a number (nothing is stored then).
    bool StoreValues();
    void SetLanguageTexts();

    void OnAutoOrder();
    void OnContinueCut();
    void OnCloseFile();
    void OnMeasure();
    void OnCameraSlider();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    struct EditField;
    using CheckField = ParameterCheckField;
    struct RadioGroup;
    static const EditField kEditFields[];
    static const CheckField kCheckFields[];
    static const RadioGroup kRadioGroups[];
    static constexpr int kEditCount = 14;
    static constexpr int kCheckCount = 21;
    static int CheckIndex(int id);
    void EnableOrderControls(bool on);
    void ShowFilterRadios();
    void UpdateMaximalDepths();

    CNewMotionCard* m_pCard;
    std::function<void(unsigned)> m_send;
    double m_dEdits[16]{};
    double m_dOpenedThickness = 0.0;
    int m_iFeedDelay = 0;
    int m_bChecks[24]{};
    int m_iRadios[4]{};
    double m_dCameraSpeedRatio = 1.0;
    int m_iStopLocation = 0;
    QComboBox* m_pStopCombo = nullptr;
    QSlider* m_pCameraSlider = nullptr;
    QButtonGroup* m_pGroups[4]{};
    std::vector<QLabel*> m_hiddenUnits;
};

// Opens the dialog; commands go to the main window through send. IDOK or IDCANCEL.
int RunUserParameterDialog(QWidget* parent, CNewMotionCard* card, std::function<void(unsigned)> send);

// What continue cut sets in the camera window (its first-point search and barcode file name, saved
// at once). The camera window's library sits above this one, so the program installs it at
// start-up; it does nothing while no camera window exists. Without one only the dialog changes.
void SetContinueCutCameraSettings(std::function<void()> set);
