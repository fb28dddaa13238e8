#pragma once
// The cutting parameters of one drawing layer of the document: the head that cuts it, the tool
// number, speed and depths, and for a milling head the radius, compensation side and hole at
// centre. A modeless window, made once and switched between layers; Save writes the values into
// the document's layer record and onto every curve of the layer. Lengths are millimetres.
#include <functional>
#include <optional>

#include "dialogs/settings/SettingsDialog.h"

class CButtonST;
class CNewMotionCard;
class CRuviRIDoc;
class ImpDataColorListCtrl;
class LayerRecord;
class QComboBox;

class CDlgLayerPathParameter : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 624;
    // The tool kind of a milling head, and of a head whose tool number may be chosen.
    static constexpr int kMillingTool = 7;
    static constexpr int kToolNumberTool = 8;
    static constexpr int kToolNumberMachine = 4;
    // "The step depth or the last depth is larger than the total depth." and "The total depth
    // is larger than the material thickness."
    static constexpr int kTextStepAboveTotal = 1065;
    static constexpr int kTextTotalAboveThickness = 1066;

    // The system colour chooser: the chosen colour, or nothing when cancelled. Tests install one
    // that answers as scripted; an empty function restores the system's.
    using ColorChooser = std::function<std::optional<COLORREF>(COLORREF initial, QWidget* parent)>;
    static ColorChooser SetColorChooser(ColorChooser chooser);

    // On the card the caller hands in.
    CDlgLayerPathParameter(int layer, CRuviRIDoc* document, CNewMotionCard* card, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Enter hides the window without saving; Close (Cancel, Escape) asks first whether to apply
    // values changed since the layer was loaded or saved: Yes applies, No drops them.
    void OnOK() override;
    void OnCancel() override;

    CRuviRIDoc* GetDocument() const { return m_pDocument; }
    int GetCurrentLayer() const { return m_iCurrentLayer; }
    // Sets the current layer and loads it.
    void SwitchLayer(int layer);

    void FillList();
    void LoadCurrentLayer();
    void OnCutterSelected();
    void OnDefaultParameters();
    void OnSave();
    void OnColorButton();
    void OnListDoubleClick(int row);
    // The limits checked when an edit loses the focus: 1665 the total, 1666 and 1667 the step and
    // last depth.
    void OnDepthKillFocus(int id);

    ImpDataColorListCtrl* LayerList() const { return m_pList; }
    CButtonST* ColorButton() const { return m_pColorButton; }

    // The members the controls show.
    double m_dSpeed = 0.0;
    double m_dTotalDepth = 0.0;
    double m_dStepDepth = 0.0;
    double m_dLastDepth = 0.0;
    double m_dRadius = 0.0;
    int m_iContourProcess = 0;
    int m_bHoleAtCenter = 0;
    int m_bReverseDir = 0;
    int m_iCutter = -1;
    int m_iToolNumber = -1;
    CString m_strLayerName;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void SetTexts();
    LayerRecord* CurrentLayer() const;
    bool IsMillingCutter(int cutter) const;
    bool DepthEditingOpen(int cutter) const;
    void ShowToolKind(int cutter);
    void EnableToolNumber(int cutter);
    void EnableMillingControls(bool enable);
    void EnableDepthControls(bool enable);
    void ShowLayerColor(COLORREF colour);

    int m_iCurrentLayer;
    CRuviRIDoc* m_pDocument;
    CNewMotionCard* m_pCard;
    ImpDataColorListCtrl* m_pList = nullptr;
    CButtonST* m_pColorButton = nullptr;
    QComboBox* m_pCutterCombo = nullptr;
    QComboBox* m_pToolKindCombo = nullptr;
    QComboBox* m_pToolNumberCombo = nullptr;
    bool m_bCheckingLimit = false;
    // What the fields showed when the layer was loaded or saved last; Close compares with it.
    QString m_strShownAtLoad;
};
