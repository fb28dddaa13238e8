#pragma once
// The projector dialog: the look of the projection (colours, widths, fill, ruler, air zones,
// grid, names), the layout-mode steps, one or two projectors with the display each uses and
// their overall offsets, the start and stop of the projection windows, and the calibration that
// cuts a grid of crosses and fits each projector's homography. Modeless; the main frame keeps at
// most one and hides it on OK and Cancel.
//
// Lengths in the fields are in the display unit; the settings record holds millimetres.
#include <QPointer>
#include <QRect>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

#include "dialogs/settings/SettingsDialog.h"
#include "geometry/math/Point3D.h"
#include "serial/core/ProjectorSetting.h"

class CButtonST;
class CNewMotionCard;
class CDialogRealtimeDisplay;
class CRuviRIDoc;
class QComboBox;
class QRadioButton;

// Projection window 1 / 2 is projecting (the main view reads them).
extern std::atomic<bool> g_bProjector1On;
extern std::atomic<bool> g_bProjector2On;

// One display of the desktop: its name and its geometry (position and size in device pixels).
struct ProjectorScreen {
    QString name;
    QRect geometry;
};
// The displays in the desktop's order. Tests fill the list through the provider; empty provider:
// the screens of QGuiApplication.
using ProjectorScreenProvider = std::function<std::vector<ProjectorScreen>()>;
void SetProjectorScreenProvider(ProjectorScreenProvider provider);
std::vector<ProjectorScreen> ProjectorScreens();

// What the dialog reaches above its own library: the calibration prompt of the camera windows,
// made modeless over the main view (its creator places and shows it). Empty: the cut is
// confirmed and the dialog hidden, but no prompt appears (logged).
struct ProjectorDialogHooks {
    std::function<QObject*(bool dualProjector)> createCalibrationPrompt;
};
ProjectorDialogHooks& GetProjectorDialogHooks();

class CDialogProjector : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 471;
    // The display topology flags of the hidden buttons (the projection start asks for "extend").
    static constexpr int kTopologyClone = 0x2;
    static constexpr int kTopologyExtend = 0x4;
    static constexpr int kTopologyExternal = 0x8;

    // Also creates the two projection windows of the program, on the same card, when they do
    // not exist yet.
    CDialogProjector(QWidget* parent, CNewMotionCard& card);
    // Stops a running projection first: no window or drawing thread outlives the dialog.
    ~CDialogProjector() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void SetLangTexts();
    // The card the dialog projects from.
    CNewMotionCard& Card() const { return m_card; }

    // Displays.
    void EnumDisplays();
    void SetDisplayTopology(int flags);

    // The settings file.
    void LoadSettings();
    void SaveSettings();
    void SaveSettingsBackup();
    void OnRestoreParameters();
    static CString SettingsPath();
    static CString BackupPath();

    // Projection start (on) and stop; quiet only keeps the message of a failed start back.
    void SetProjection(bool on, bool quiet);

    // The handlers of the controls.
    void OnColourButton(int id);
    void OnFillClosed();
    void OnRuler();
    void OnAirArea();
    void OnLayoutMode();
    void OnShowNames();
    void OnTextSize();
    void OnShiftGrid(int id);
    void OnApply();  // "设置"
    void OnDualProjector();
    void OnProjectorChoice(int type);
    void OnMonitorSelected(int projector, int index);

    // Calibration.
    void OnLowerLeftCorner();
    void OnUpperRightCorner();
    void OnGeneratePattern();
    void OnCutPattern();
    void EndCalibrationCut();
    void OnCalibrate();
    void OnCancelCalibration();

    // Projection window n (1 or 2) of the program, or null.
    static CDialogRealtimeDisplay* Display(int n);
    // The button of the colour member (1382 ... 1388), or null.
    CButtonST* Swatch(int id) const;

    CProjectorSetting m_ProjectorSetting;

    // The fields of the controls (lengths in the display unit).
    int m_projector_bk_color = 0;
    int m_projector_line_default_color = 0;
    int m_projector_line_width = 0;
    int m_clr_closed_contour = 0;
    int m_clr_ruler = 0;
    int m_clr_airArea = 0;
    int m_clr_grid = 0;
    int m_bClosedContourInfill = 0;
    int m_bProjector_ruler = 0;
    int m_bProjector_AirArea = 0;
    int m_bInProjectorLayoutMode = 0;
    int m_bProject_Grip_x = 0;
    int m_bProject_Grip_y = 0;
    int m_bUsingDualProjector = 0;
    int m_bEnableProjectName = 0;
    double m_dLayoutMode_move_step = 0.0;
    double m_dLayoutMode_move_step_x = 0.0;
    double m_dLayoutMode_rotate_step = 0.0;
    double m_dLayoutMode_rotate_step_x = 0.0;
    double m_dProject_Grip_x_step = 0.0;
    double m_dProject_Grip_y_step = 0.0;
    double m_dProject_Grip_angle = 0.0;
    double m_dProjectArea_x = 0.0;
    double m_dProjectArea_y = 0.0;
    double m_dProjectArea_x_offset = 0.0;
    double m_dProjectArea_y_offset = 0.0;
    double m_dGrip_move_step = 0.0;
    double m_dGridSize = 0.0;
    double m_dProjector_offset_x = 0.0;  // the projector the radio buttons choose
    double m_dProjector_offset_y = 0.0;
    int m_iGridLineWidth = 0;
    int m_iTextSize = 0;
    int m_iDualProjectorType = 0;  // 0 "#1", 1 "#2"
    double m_dHomographyData[9] = {};
    double m_dHomographyData_2[9] = {};
    int m_iMonitorInex1 = 0;
    int m_iMonitorInex2 = 0;

    // The displays captured when the dialog initialised.
    std::vector<QString> m_vecDisplayDevices;
    std::vector<QRect> m_vecDisplayModes;
    QRect m_rcProjector;
    bool m_bProjecting[2] = {false, false};
    CPoint3D m_ptLowerLeft;
    CPoint3D m_ptUpperRight;
    // How long each step of a window's blink lasts (ms).
    int m_nBlinkStep = 500;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void BuildControls();
    void RecordToFields();
    void FieldsToRecord();
    void ShowOffsetsOf(int projector);
    void TakeAreaCorner(CPoint3D& corner);
    void PaintSwatches();
    void UpdateRadioStates();
    bool StartWindow(int n);
    void PushSettings(CDialogRealtimeDisplay* display, double offsetX, double offsetY);
    void Blink(CDialogRealtimeDisplay* display);
    bool DualSet() const { return m_bUsingDualProjector != 0; }
    bool WindowProjecting(int n) const;
    void EnableCalibrateButtons(bool enable);
    // Fits and stores the homography of window n; false (with "FAIL" shown) when it cannot.
    bool CalibrateWindow(int n, CRuviRIDoc* doc);
    CRuviRIDoc* Document() const;

    CNewMotionCard& m_card;

    QComboBox* m_pMonitor1 = nullptr;       // 1576
    QComboBox* m_pMonitor2 = nullptr;       // 1577
    QRadioButton* m_pProjector1 = nullptr;  // 1054
    QRadioButton* m_pProjector2 = nullptr;  // 1056
    bool m_bFileErrorLogged = false;
};

namespace ruviri {
// The projector command's opener: shows the dialog in the slot when there is one on the card
// given, else creates it without a parent on that card, stores it and shows it (a dialog of
// another card in the slot is deleted first, which ends its projection); "双投影仪" (2036) is
// enabled only while nothing projects. True when the dialog is shown.
bool ShowProjectorDialog(CDialogProjector*& slot, CNewMotionCard& card);
}  // namespace ruviri
