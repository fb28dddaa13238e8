#pragma once
// The layer and colour filter of the DXF and DWG import: it proposes a cutter and a depth for
// every layer (by its name) or every colour (by the tool types' colours) of the drawing, lets the
// operator change them in two grid lists with a live preview, edits the import options of the
// machine parameter record, and hands back one filter rule record. The import either runs it
// modally or only initialises it and takes the proposal. Controls keep their numbers as object
// names.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "io/import/DrawingImport.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/Mfc.h"
#include "platform/nestkernel/ImpDataFilter.h"

class CGridListCtrlEx;
class ImpDataColorListCtrl;
class ImpDataViewWnd;
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;

class DxfFilterDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 153;
    static constexpr COLORREF kBackgroundColor = 0xFDF7EF;  // RGB(239, 247, 253)
    static constexpr int kTextCaption = 848;
    static constexpr int kTextNoItems = 702;
    // A length field that holds no number or one below 0 ("%s" the field's name).
    static constexpr int kTextLengthNotValid = 1892;
    // A scale field that holds no number above 0.
    static constexpr int kTextScaleNotValid = 1893;
    // The head column's choices, in this order; index 5 is no cutter.
    static const char* const kHeadTexts[6];

    // The dialog reads and writes the given record; without one the machine card's record (or,
    // without a card, a record of its own).
    explicit DxfFilterDlg(MachineParameters* para = nullptr, QWidget* parent = nullptr);
    ~DxfFilterDlg() override;

    // The caller keeps the drawing alive while the dialog lives.
    void SetImpData(ZavaDivedevuz::ImpData* drawing);
    void SetFileName(const CString& name);
    // Fills the lists and the options. A drawing without items shows text 702, closes the dialog
    // and gives false. Runs once; the modal run calls it when the caller did not.
    bool OnInitDialog();
    int exec() override;

    // The record OK stored; the constructor's empty record before.
    ImpDataFilterRule GetFilterRule() const { return m_filterRule; }
    // A new record from the lists as they stand.
    ImpDataFilterRule BuildFilterRule() const;
    CString GetFileName() const;
    int GetFileUnit() const { return m_iFileUnit; }
    bool GetApplyFileName() const;

    // The proposals; depth is set for the colour rows (0 without a head).
    CString ProposedLayerHead(const std::string& name) const;
    CString ProposedColorHead(int color, double& depth) const;
    // The cutter (0 to 4) a head text stands for in the tool and depth columns, -1 for none.
    int CutterOfHead(const CString& head) const;
    // The tool type's name as the tool column shows it.
    static CString ToolTypeName(int type);

    // Shows the list of the filter type (0, 1, 2), as the three radios do, and refreshes the
    // preview when asked.
    void ShowListsForFilterType(int type, bool refresh);
    // The end of an edit of the head column of either list.
    void OnHeadEdited(CGridListCtrlEx* list, int row, const QString& text);
    void RefreshPreview();

    CGridListCtrlEx* LayerList() const;
    ImpDataColorListCtrl* ColorList() const { return m_pColorList; }
    ImpDataViewWnd* Preview() const { return m_pPreview; }
    MachineParameters& Params() const { return *m_pPara; }

    // OK: the record is built and stored, the option values go into the parameter record in
    // memory, the unit combo's choice is the file unit.
    void accept() override;

    // The import's filter step with this dialog on para (the dialog's own record when null):
    // shown (run decides the result; the modal run by default) or, without showDialog, only
    // initialised and read back.
    using DialogRunner = std::function<int(DxfFilterDlg& dialog)>;
    static bool ChooseImportFilter(ZavaDivedevuz::ImpData& drawing, const CString& title, bool showDialog,
                                   ImportFilterChoice& choice, MachineParameters* para,
                                   const DialogRunner& run = {});

protected:
    // The preview's wheel zooms about the mouse, a middle-button drag pans it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void FillLayerList();
    void FillColorList();
    bool IsCutterPresent(int cutter) const;
    void EnableDirectionControls();
    void LoadOptions();
    void RelabelUnits();

    MachineParameters* m_pPara = nullptr;
    ZavaDivedevuz::ImpData* m_pImpData = nullptr;
    std::vector<std::string> m_vecLayerNames;
    std::vector<unsigned long> m_vecColors;
    ImpDataFilterRule m_filterRule;
    int m_iFileUnit = 0;
    bool m_bInitialised = false;
    bool m_bInitResult = false;

    CGridListCtrlEx* m_pLayerList = nullptr;       // 1033
    ImpDataColorListCtrl* m_pColorList = nullptr;  // 1034
    QGroupBox* m_pLayerGroup = nullptr;            // 1071
    QGroupBox* m_pColorGroup = nullptr;            // 1072
    ImpDataViewWnd* m_pPreview = nullptr;          // 1068
    QLineEdit* m_pFileName = nullptr;              // 1383
    QComboBox* m_pUnitCombo = nullptr;             // 1576
    QComboBox* m_pRotateCombo = nullptr;           // 1577
    QLineEdit* m_pSmallDis = nullptr;              // 1077
    QLineEdit* m_pStitchLen = nullptr;             // 1078
    QLineEdit* m_pScale = nullptr;                 // 2101
};

// Installs the dialog as the import's filter chooser.
void InstallDxfFilterDialog();
