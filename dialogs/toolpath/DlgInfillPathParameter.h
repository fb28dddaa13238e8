#pragma once
// The milling path parameter dialog: depths and layer stepping, the infill pattern, the contour
// options and, for a path group, the tool and its allowance. Three flags chosen before it opens
// give its purpose:
// - no flag: the machine's infill parameters ("InfillData"), saved with the parameter file on OK;
// - path group (with contour for a contour group): a new group's values, read by the caller after
//   OK; OK stays disabled until a tool is picked;
// - path group and edit: the values of the group copied into m_PathGroup before it opens.
// Lengths that the machine record keeps in millimetres are shown in the display unit.
#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/MillToolInfo.h"
#include "toolpath/PathGroup.h"

class CNewMotionCard;

class CDlgInfillPathParameter : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 426;
    // The image of the tool button.
    static constexpr unsigned kToolAssignBitmap = 751;
    // Shown by the tool button while no tool picker is installed.
    static constexpr int kTextNoToolLibrary = 9340;
    // The object name of the right-hand panel with the infill controls (hidden for a contour).
    static constexpr const char* kInfillPanelName = "InfillPanel";

    // On the card the caller hands in.
    CDlgInfillPathParameter(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The count from total, step and last depth: (total - last) / step truncated, one more when
    // the rest is above 0.05; count unchanged when the step is 0.
    static int LayerCountOf(double total, double step, double last, int count);
    // "[" + the kind's name + "]" + the tool's name; the kind's name is "%d#" of the kind + 1 when
    // its language text is empty.
    static CString ToolTextOf(const CMillToolInfo& tool);

    // Reads the controls and re-derives the count or the step from what changed since the last
    // synchronisation (Enter and every left mouse press run it).
    void SyncStepAndCount();
    // All-thickness pins the total to the material thickness; a larger total is cut down to it
    // with a message.
    void ValidateTotalDepth();
    void OnAllThickness();
    void OnLastDepth();
    void OnLimitLaps();
    void OnCutterSizeChanged();
    void OnToolButton();

    // After OK in a path-group mode: the chosen tool and the path values into group (depths in
    // millimetres). Curves, results and the generated flag of group are left alone.
    void GetGroupValues(PathGroup& group) const;

    // The three mode flags, set before opening.
    bool m_bContour = false;
    bool m_bPathGroup = false;
    bool m_bEdit = false;
    // The chosen tool, and the copy of the group being edited.
    CMillToolInfo m_MillToolInfo;
    PathGroup m_PathGroup;

    // The members the controls show (lengths marked for conversion in the display unit).
    double m_dTotalDepth = 0.0;
    double m_dStepDepth = 0.0;
    double m_dLastDepth = 0.0;
    double m_dCutterradius = 0.0;
    int m_bAllThickness = 0;
    int m_bEnableLastDepth = 0;
    double m_dInfillInclination = 0.0;
    int m_iContourLaps = 0;
    int m_bLimitTimes = 0;
    double m_dOvershootOptDistance = 0.0;
    int m_iContourType = 0;
    int m_iScanType = 0;
    int m_iOverlapRate = 0;
    int m_bInfillModeandBound = 0;
    int m_iLayerCount = 0;
    CString m_strToolInfo;
    int m_iCurrentContourProcess = 0;
    int m_bReverseDir = 0;
    double m_dToolSpeed = 0.0;
    double m_dCompensation = 0.0;
    double m_dLastDepthDis = 0.0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void SetTexts();
    void LoadFromMachine();
    void LoadFromGroup();
    void ShowCutterSize();
    void DDX_Radio(CDataExchange& dx, std::initializer_list<int> ids, int& value);
    double MaterialThickness() const;

    CNewMotionCard* m_pCard;
    // Set while a field left is checked: the message and the focus it moves do not check again.
    bool m_bCheckingField = false;
    QLabel* m_pCutterShownUnit = nullptr;
};
