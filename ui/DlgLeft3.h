#pragma once
// The layer panel of the left pane: the head list (which head carries which tool, in which order,
// which heads take part) or the layer list (the job's curve layers with their head and colour),
// the head editor (tool type, cutter, material, speeds and depths of one head at a time, applied
// to the machine parameters, the material library and the job's curves), the spindle and pump
// controls, the punch-point tool, the part counters and the entry points of the image tracer.
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "controls/ImageList.h"
#include "machine/parameters/CutterInfo.h"
#include "machine/parameters/MaterialInfo.h"
#include "ui/LeftPanel.h"

class CBitSlider;
class CDlgAreaOperation;
class CDlgCurveNames;
class CImageTrace;
class CNewMotionCard;
class CRuviRIDoc;
class CRuviRIView;
class ImageButton;
class ImpDataColorListCtrl;
class QComboBox;
struct PictureRecognitionParameters;

class CDlgLeft3 : public CLeftPanel {
    Q_OBJECT
public:
    static constexpr int kTemplate = 349;
    static constexpr QSize kTemplateSize{305, 537};
    // Heads 0 to 3 take part in the head list; 4 also means "no head".
    static constexpr int kNoHead = 4;
    // Sent by the extraction settings dialog: trace now.
    static constexpr int kTraceNowMessage = 0x047F;
    static constexpr int kTimerPeriodMs = 200;
    static constexpr int kPunchTool = 10;

    CDlgLeft3(QWidget* parent, CNewMotionCard& card);
    ~CDlgLeft3() override;

    // The document of the layer list, the punch assignment and the tracer (not owned).
    void SetDocument(CRuviRIDoc* document) { m_pDocument = document; }
    CRuviRIDoc* GetDocument() const { return m_pDocument; }
    CNewMotionCard& Card() const { return *m_pCard; }

    // --- Window, lists and texts -------------------------------------------------------------
    void SetTexts();
    // The edition label's type size that fits its text.
    void FitEditionFont();
    void SetUnitLabels() { UpdateUnitLabels(); }
    void FillHeadList();
    void FillLayerList();
    // FillHeadList, then the heads' colours to the view.
    void RefreshHeadColours();
    // kind 0 the order value, 1 the enabled value (and kind 2), 2 the colour to the view.
    void StoreHeadValue(int head, int kind);
    // Moves the selected head row by step (-1 up, +1 down) as buttons 1489 and 1546 do.
    void MoveHeadRow(int step);
    // The view mode radio buttons: 0 the head list, 1 the layer list.
    void OnViewModeChanged();
    // The 200 ms timer's work.
    void OnTimer();
    void OnLayerListDoubleClick(int row);

    // --- Head editor ---------------------------------------------------------------------------
    void SelectHead(int head);
    void RefreshHeadParameters();
    void EnterSecondTool();
    void LeaveSecondTool();
    void ApplyParameters();
    void FillMaterialCombo(int toolType);
    void AddMaterial(int toolType, const CString& prefix);
    void SaveAsNewMaterial();
    void ReapplyHeadToCurves(int head, int variant);
    void OnToolTypeChanged();
    void OnMaterialChanged();
    void OnDeleteMaterial();
    void OnThroughClicked();
    void OnLastClicked();
    void OnDepthCompensationKillFocus();
    // The options written at once (contour process, hole at centre, reverse, update, location).
    void OnOptionClicked(int id);
    int GetCurrentHead() const { return m_nCurHead; }
    bool IsSecondTool() const { return m_bSecondTool != 0; }

    // --- Machine and image commands --------------------------------------------------------------
    void SetupSpindleControls();
    void OnSliderMoved(int position);
    void OnPumpModeClicked();
    void OnSpeedSettingClicked();
    void OnSpindleOnOff();
    // The spindle speed s of a ratio r: minimum + (maximum - minimum) x r, truncated.
    int SpindleSpeedOf(double ratio) const;
    void ShowSpindleSpeed(int rpm);
    void SetupPunchControls();
    // The punch controls' texts (shown only on machines with the punch head).
    void SetPunchTexts();
    void OnPunchDiameterKillFocus(int id);
    void AssignPunchCurves();
    // Counters; safe to call from the cutting thread (the texts change on this panel's thread).
    void AddTotalCount(int n, bool reset);
    void SetCurrentCount(int value, bool reset);
    int GetCurrentCount() const;
    void TraceImageFile(const CString& path);
    void TraceImageInView();
    void ShowExtractSettings();
    void TraceImageNow();
    CImageTrace* GetTracer() const { return m_pImageTrace.get(); }

    // The second-tool state of the bottom control panel's head buttons (0 or 1); the bottom
    // panel sets the source when it is made. Without one the state is 0.
    void SetSecondToolStateSource(std::function<int()> source) { m_fnSecondToolState = std::move(source); }

    ImpDataColorListCtrl* HeadList() const { return m_pHeadList; }
    ImpDataColorListCtrl* LayerList() const { return m_pLayerList; }
    CBitSlider* Slider() const { return m_pSlider; }
    QComboBox* ToolCombo() const { return m_pToolCombo; }
    QComboBox* MaterialCombo() const { return m_pMaterialCombo; }
    const QTimer& Timer() const { return m_timer; }

    // The editor's members, as its controls show them (lengths in the display unit).
    int m_iToolSelection = -1;
    int m_iMaterialSelection = -1;
    double m_dThickness = 0.0;
    double m_dSpeed = 0.0;
    double m_dSafeHeight = 0.0;
    double m_dDepthCompensation = 0.0;
    double m_dTotalDepth = 0.0;
    double m_dStepDepth = 0.0;
    double m_dLastDepth = 0.0;
    int m_bLastEnabled = 0;
    int m_bThrough = 0;
    double m_dRadius = 0.0;
    int m_iContourProcess = 0;
    int m_bHoleAtCenter = 0;
    int m_bReverseDir = 0;
    int m_bSpindleReversal = 0;
    int m_bUpdateCurves = 0;
    int m_bCutLocationPt = 0;
    int m_bSecondTool = 0;
    // Set while RefreshHeadParameters applies the values it shows.
    bool m_bRefreshingHead = false;
    int m_bPumpMode = 0;
    double m_dPunchDiameter1 = 0.0;
    double m_dPunchDiameter2 = 0.0;
    int m_iViewMode = 0;
    // Mirrors of what the head list shows, heads 0 to 3.
    int m_aiHeadOrder[4] = {};
    int m_aiHeadColour[4] = {};
    unsigned char m_abHeadEnabled[4] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void CreateControls();
    void FillToolCombo();
    void ClearEditorValues();
    void ApplyCompactLayout();
    void OnHeadListCheckChanged();
    void OnLayerListCheckChanged(int row, bool checked);
    CRuviRIView* ActiveView() const;
    // The tracer's set-up step shared by the three entry points; false without a main frame view.
    bool SetUpTracer();
    void PlacementFromView();
    // True for a head with a second tool (the machine's condition with or without the head test).
    bool IsSecondToolHead(int head) const;
    bool HasSecondToolHeads() const;
    MaterialInfoList& MaterialsOf(int toolType) const;
    // The speed and depth compensation of the shown head by the table of where they are stored.
    void LoadSpeedAndCompensation(int head);
    void StoreSpeedAndCompensation(int head);
    void SetSliderPosition(int position);

    CNewMotionCard* m_pCard;
    CRuviRIDoc* m_pDocument = nullptr;
    int m_nCurHead = kNoHead;
    ImpDataColorListCtrl* m_pHeadList = nullptr;
    ImpDataColorListCtrl* m_pLayerList = nullptr;
    ImageButton* m_pUpButton = nullptr;
    ImageButton* m_pDownButton = nullptr;
    CImageList m_imageList;
    CBitSlider* m_pSlider = nullptr;
    QComboBox* m_pToolCombo = nullptr;
    QComboBox* m_pMaterialCombo = nullptr;
    QTimer m_timer;
    std::unique_ptr<CImageTrace> m_pImageTrace;
    bool m_bTracing = false;
    // The counters as shown; the cutting thread reads and sets them while the texts follow on
    // this panel's thread.
    std::atomic<int> m_nTotalCount{0};
    std::atomic<int> m_nCurrentCount{0};
    bool m_bFilling = false;
    std::function<int()> m_fnSecondToolState;

public:
    // The buttons that open the curve-name list and the area division tool bar (captioned with
    // their language texts, whose numbers they carry); both windows are made once and kept.
    static constexpr int kCurveNamesButton = 9940;
    static constexpr int kAreaDivisionButton = 9941;
    void ShowCurveNames();
    void ShowAreaOperation();
    CDlgCurveNames* CurveNamesWindow() const { return m_pCurveNames; }
    CDlgAreaOperation* AreaOperationWindow() const { return m_pAreaOperation; }

private:
    CDlgCurveNames* m_pCurveNames = nullptr;        // child of the panel
    CDlgAreaOperation* m_pAreaOperation = nullptr;  // child of the panel
};

// The windows of other parts that the layer panel opens; their subsystems install them. Unset
// members: the double click does only the document's part, the frame's path dialog is not
// refreshed, and the extraction settings say that they are not available. The cutter choice
// runs the cutter selection dialog unless a test replaces it.
struct LayerPanelWindows {
    std::function<void(CDlgLeft3& panel, int layerIndex)> showLayerPathDialog;
    std::function<void()> refreshFrameLayerPathDialog;
    std::function<void(CDlgLeft3& panel, PictureRecognitionParameters& para)> showExtractSettings;
    // The chosen index, or -1 when the operator cancelled.
    std::function<int(CCutterInfoList& list, int preselect, QWidget* parent)> chooseCutter;
};
LayerPanelWindows SetLayerPanelWindows(LayerPanelWindows windows);
const LayerPanelWindows& GetLayerPanelWindows();

// The language text of a tool type as the tool combo box names it (0 to 17; 135 for none).
int ToolComboTextOf(int toolType);
// The language text of a tool type as the head list names it (types 3 and 4 alike).
int HeadListToolTextOf(int toolType);
