/*
 * Edits the cutting values of one layer of the document in a modeless window: its head, tool
 * number, speed, depths, milling side and colour. LoadCurrentLayer copies a layer record into the
 * members and controls, and OnSave copies them back and passes them on to the curves; in between,
 * choosing a head or asking for defaults changes only the window. Which fields are open depends on
 * the tool mounted on the chosen head. A snapshot of the shown values, taken after loading and
 * after saving, lets OnCancel see whether something is still unapplied. Colour changes bypass this
 * and reach the layer at once.
 */
#include "dialogs/toolpath/DlgLayerPathParameter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/document/LayerRecord.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/ButtonST.h"
#include "controls/ColorDialog.h"
#include "controls/LangQ.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

// Numbers in the language table. The caption of a head is put together from two texts, such as
// "#1" or the mark text followed by kTextHead.
constexpr int kTextCaption = 1062;
constexpr int kTextHead = 485;
constexpr int kTextMarkHead = 139;
constexpr int kTextLayer = 1061;
constexpr int kTextToolNumber = 118;
// The save button's caption ("Apply") and the question of Close with values not applied yet.
constexpr int kTextApply = 8614;
constexpr int kTextApplyBeforeClosing = 8613;

// What the window's fields show: their texts, choices and ticks, in the order of the children.
QString ShownValues(const QWidget& window) {
    QString values;
    // The search also goes into nested widgets. The order is the same for two calls on an
    // unchanged window, so the two strings can be compared.
    for (const QObject* child : window.findChildren<QObject*>()) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(child)) {
            values += edit->text();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(child)) {
            values += QString::number(combo->currentIndex());
        } else if (const auto* check = qobject_cast<const QAbstractButton*>(child);
                   check != nullptr && check->isCheckable()) {
            values += check->isChecked() ? '1' : '0';
        } else {
            continue;
        }
        // The separator keeps neighbouring fields apart: without it "1" and "23" would give the
        // same string as "12" and "3".
        values += '\x1f';
    }
    return values;
}

constexpr struct {
    int id;
    int text;
} kControlTexts[] = {
    {1054, 1022}, {1056, 1018}, {1055, 1023},       {1057, 1024},    {1865, 598},  {1029, 146},
    {1847, 120},  {1848, 121},  {1850, 152},        {1849, 125},     {1030, 1061}, {2037, 1060},
    {2045, 1073}, {2041, 1339}, {1711, kTextApply}, {IDCANCEL, 364},
};

// The tool kinds -1 to 13 as combo 1577 names them.
constexpr int kToolKindTexts[] = {135, 136, 137, 138, 139,  140,  141, 142,
                                  143, 144, 145, 974, 1129, 1030, 1492};

// The controls of a milling head.
constexpr int kMillingControls[] = {1568, 2037, 1054, 1056, 1055, 1057};
// These three are opened and closed together, and they are also the fields whose limits are
// checked when the focus leaves them.
constexpr int kDepthControls[] = {1665, 1666, 1667};

// One chooser shared by all windows of this class, made on first use. While it is empty,
// ChooseColor opens the colour dialog instead.
CDlgLayerPathParameter::ColorChooser& Chooser() {
    static CDlgLayerPathParameter::ColorChooser chooser;
    return chooser;
}

std::optional<COLORREF> ChooseColor(COLORREF initial, QWidget* parent) {
    if (Chooser()) {
        return Chooser()(initial, parent);
    }
    CColorDialog dialog(initial, CC_FULLOPEN | CC_RGBINIT, parent);
    if (dialog.DoModal() != IDOK) {
        // No value means the choice was cancelled, which keeps it apart from black, a valid colour
        // with the value 0.
        return std::nullopt;
    }
    return dialog.GetColor();
}

}  // namespace

// Hands back the former chooser so that the caller can put it back later. Setting an empty one
// brings the colour dialog back.
CDlgLayerPathParameter::ColorChooser CDlgLayerPathParameter::SetColorChooser(ColorChooser chooser) {
    ColorChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

// Keeps plain pointers to the document and the card without owning them. Either may be null, and
// the methods test for that before use, but the objects must outlive the window's use of them.
CDlgLayerPathParameter::CDlgLayerPathParameter(int layer, CRuviRIDoc* document, CNewMotionCard* card,
                                               QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_iCurrentLayer(layer), m_pDocument(document), m_pCard(card) {
    setModal(false);
    CreateControls();
}

// Builds the layer list on the left and the value fields on the right. Here row++ stands in the
// last cell of each line, so a new cell must go before it.
void CDlgLayerPathParameter::CreateControls() {
    auto edit = [this](int id) {
        QLineEdit* e = AddEdit(id);
        e->setMinimumWidth(70);
        return e;
    };
    auto unit = [this] { return AddLabel(-1, "mminch"); };

    m_pList = new ImpDataColorListCtrl(this);
    m_pList->setObjectName(ControlName(2040));
    m_pList->setFixedWidth(130);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(AddLabel(1030, QString()), row, 0);
    QLineEdit* name = edit(1065);
    // The layer name is for display only; OnSave does not write it back.
    name->setReadOnly(true);
    grid->addWidget(name, row, 1);
    m_pColorButton = new CButtonST(this);
    m_pColorButton->setObjectName(ControlName(2042));
    m_pColorButton->setFixedSize(40, 22);
    // Without this the colour button could become the one that Enter presses while a field has the
    // focus.
    m_pColorButton->setAutoDefault(false);
    grid->addWidget(m_pColorButton, row++, 2);

    grid->addWidget(AddLabel(1029, QString()), row, 0);
    m_pCutterCombo = AddCombo(1576);
    grid->addWidget(m_pCutterCombo, row++, 1, 1, 2);
    grid->addWidget(AddLabel(-1, QString()), row, 0);
    m_pToolKindCombo = AddCombo(1577);
    // Shows the tool mounted on the chosen head. It is set by ShowToolKind and cannot be chosen
    // here.
    m_pToolKindCombo->setEnabled(false);
    grid->addWidget(m_pToolKindCombo, row++, 1, 1, 2);
    grid->addWidget(AddLabel(1031, QString()), row, 0);
    m_pToolNumberCombo = AddCombo(1578);
    // The layer stores the index and not the number shown, so tool "1" is stored as 0.
    m_pToolNumberCombo->addItems({"1", "2"});
    grid->addWidget(m_pToolNumberCombo, row++, 1, 1, 2);

    grid->addWidget(AddLabel(1847, QString()), row, 0);
    grid->addWidget(edit(1064), row, 1);
    grid->addWidget(AddLabel(-1, "m/min"), row++, 2);
    grid->addWidget(AddLabel(1848, QString()), row, 0);
    grid->addWidget(edit(1665), row, 1);
    grid->addWidget(unit(), row++, 2);
    grid->addWidget(AddLabel(1850, QString()), row, 0);
    grid->addWidget(edit(1666), row, 1);
    grid->addWidget(unit(), row++, 2);
    grid->addWidget(AddLabel(1849, QString()), row, 0);
    grid->addWidget(edit(1667), row, 1);
    grid->addWidget(unit(), row++, 2);
    grid->addWidget(AddLabel(1865, QString()), row, 0);
    grid->addWidget(edit(1568), row, 1);
    grid->addWidget(unit(), row++, 2);

    auto* sides = new QButtonGroup(this);
    auto* sideGrid = new QGridLayout;
    sideGrid->addWidget(AddRadio(1054, {}, sides), 0, 0);
    sideGrid->addWidget(AddRadio(1056, {}, sides), 0, 1);
    sideGrid->addWidget(AddRadio(1055, {}, sides), 1, 0);
    sideGrid->addWidget(AddRadio(1057, {}, sides), 1, 1);
    grid->addLayout(sideGrid, row++, 0, 1, 3);
    grid->addWidget(AddCheck(2037, QString()), row++, 0, 1, 3);
    grid->addWidget(AddCheck(2045, QString()), row++, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(2041, QString()));
    buttons->addStretch();
    buttons->addWidget(AddButton(1711, QString()));
    buttons->addWidget(AddCancelButton(QString()));

    auto* right = new QVBoxLayout;
    right->addLayout(grid);
    right->addStretch();
    right->addLayout(buttons);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(m_pList);
    outer->addLayout(right);

    SetFieldLabel(1064, 1847);
    SetFieldLabel(1665, 1848);
    SetFieldLabel(1666, 1850);
    SetFieldLabel(1667, 1849);
    SetFieldLabel(1568, 1865);

    // activated comes only from a choice by the user. LoadCurrentLayer sets the index from code,
    // and with a signal that also fires then, the defaults would overwrite the layer's own values
    // just loaded.
    connect(m_pCutterCombo, &QComboBox::activated, this, [this](int) { OnCutterSelected(); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(2041)), &QPushButton::clicked, this,
            [this] { OnDefaultParameters(); });
    connect(qobject_cast<QPushButton*>(GetDlgItem(1711)), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pColorButton, &QPushButton::clicked, this, [this] { OnColorButton(); });
    connect(m_pList, &CGridListCtrlEx::rowDoubleClicked, this, [this](int r) { OnListDoubleClick(r); });
    // Leaving one of these fields has to reach eventFilter, which starts the limit check.
    for (int id : kDepthControls) {
        GetDlgItem(id)->installEventFilter(this);
    }
}

// The combos must be filled before LoadCurrentLayer, because it compares the stored indexes with
// the number of entries and would otherwise select nothing.
BOOL CDlgLayerPathParameter::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    m_pList->SetExtendedStyle(CGridListCtrlEx::LVS_EX_CHECKBOXES | CGridListCtrlEx::LVS_EX_FULLROWSELECT);
    m_pList->InsertColumn(0, QString(), CGridListCtrlEx::LVCFMT_CENTER, 0);
    m_pList->InsertColumn(1, QString(), CGridListCtrlEx::LVCFMT_CENTER, 0);
    m_pList->InsertColumn(2, LangQ(kTextLayer), CGridListCtrlEx::LVCFMT_CENTER, 90);
    m_pCutterCombo->clear();
    for (const char* number : {"#1", "#2", "#3"}) {
        m_pCutterCombo->addItem(QString::fromUtf8(number) + LangQ(kTextHead));
    }
    // The fourth entry, index 3, is the mark head. The index is the head number used for the
    // card's arrays, so the order must not change.
    m_pCutterCombo->addItem(LangQ(kTextMarkHead) + LangQ(kTextHead));
    m_pToolKindCombo->clear();
    // The list starts with kind -1, so an entry's index is its kind plus 1; ShowToolKind relies on
    // that.
    for (int text : kToolKindTexts) {
        m_pToolKindCombo->addItem(LangQ(text));
    }
    FillList();
    LoadCurrentLayer();
    SetTexts();
    UpdateUnitLabels();
    SetBackgroundColor(kBackgroundColor);
    SetArrowKeyFilter(true);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgLayerPathParameter::SetTexts() {
    SetWindowText(GetLangText(kTextCaption));
    for (const auto& entry : kControlTexts) {
        SetLangText(entry.id, entry.text);
    }
    // Set apart from the table because a "#" is added to the language text.
    SetDlgItemText(1031, GetLangText(kTextToolNumber) + "#");
}

// Looks the record up anew at each call instead of keeping a pointer, since the document's layers
// can change while this modeless window is open. Returns null without a document or when the index
// no longer fits, and callers have to test for it.
LayerRecord* CDlgLayerPathParameter::CurrentLayer() const {
    if (m_pDocument == nullptr || m_iCurrentLayer < 0 ||
        m_iCurrentLayer >= static_cast<int>(m_pDocument->m_arrLayers.size())) {
        return nullptr;
    }
    return m_pDocument->m_arrLayers[m_iCurrentLayer];
}

// False for a head outside the card's array, including the -1 of a combo with nothing selected,
// and also without a card.
bool CDlgLayerPathParameter::IsMillingCutter(int cutter) const {
    return m_pCard != nullptr && cutter >= 0 && cutter < kCutterCount &&
           m_pCard->m_Para.m_iCurrentTool[cutter] == kMillingTool;
}

// A milling head can have its depths edited regardless of the flag; other heads only when
// m_bCustomizedPathParas is set.
bool CDlgLayerPathParameter::DepthEditingOpen(int cutter) const {
    return IsMillingCutter(cutter) || (m_pCard != nullptr && m_pCard->m_Para.m_bCustomizedPathParas != 0);
}

void CDlgLayerPathParameter::ShowToolKind(int cutter) {
    if (m_pCard != nullptr && cutter >= 0 && cutter < kCutterCount) {
        // Kind -1 selects entry 0 and kind 13 entry 14. For a head out of range the combo keeps
        // what it showed.
        m_pToolKindCombo->setCurrentIndex(m_pCard->m_Para.m_iCurrentTool[cutter] + 1);
    }
}

// The tool number can be chosen only when the machine type, a head from 0 to 2 and the tool
// mounted on it all fit. A closed combo keeps its selection, and OnSave still stores it.
void CDlgLayerPathParameter::EnableToolNumber(int cutter) {
    const bool open = m_pCard != nullptr && m_pCard->m_Para.m_iMachineType == kToolNumberMachine &&
                      cutter >= 0 && cutter <= 2 && m_pCard->m_Para.m_iCurrentTool[cutter] == kToolNumberTool;
    m_pToolNumberCombo->setEnabled(open);
}

void CDlgLayerPathParameter::EnableMillingControls(bool enable) {
    for (int id : kMillingControls) {
        EnableItem(id, enable);
    }
}

void CDlgLayerPathParameter::EnableDepthControls(bool enable) {
    for (int id : kDepthControls) {
        EnableItem(id, enable);
    }
}

void CDlgLayerPathParameter::ShowLayerColor(COLORREF colour) {
    m_pColorButton->SetAllColors(colour);
}

// Shows another layer without asking about unapplied values, which the new layer's values replace.
// If the index fits no layer, the fields stay as they are.
void CDlgLayerPathParameter::SwitchLayer(int layer) {
    m_iCurrentLayer = layer;
    LoadCurrentLayer();
}

void CDlgLayerPathParameter::FillList() {
    if (m_pDocument == nullptr || m_pDocument->m_arrLayers.empty()) {
        return;
    }
    m_pList->DeleteAllItems();
    std::vector<COLORREF> colours;
    for (const LayerRecord* record : m_pDocument->m_arrLayers) {
        // Rows are added in the order of m_arrLayers, so a row number is also a layer index;
        // OnListDoubleClick depends on it.
        const int row = m_pList->InsertItem(m_pList->GetItemCount(), QString());
        m_pList->SetCheck(row, true);
        colours.push_back(record->m_crColor);
    }
    // Colours are matched by position, one for each row, and therefore handed over after all rows
    // are in.
    m_pList->SetRowColors(std::move(colours));
}

// Values the head does not use are not loaded, and their members keep what they held before. The
// fields for them are disabled, and OnSave does not write those members to the layer either.
void CDlgLayerPathParameter::LoadCurrentLayer() {
    const LayerRecord* layer = CurrentLayer();
    if (layer == nullptr) {
        return;
    }
    ShowLayerColor(layer->m_crColor);
    m_iCutter = layer->m_nHead;
    m_iToolNumber = layer->m_nSecondSelection;
    // A stored head outside the list shows as no selection (-1) instead of a wrong head.
    m_pCutterCombo->setCurrentIndex(m_iCutter >= 0 && m_iCutter < m_pCutterCombo->count() ? m_iCutter : -1);
    m_pToolNumberCombo->setCurrentIndex(
        m_iToolNumber >= 0 && m_iToolNumber < m_pToolNumberCombo->count() ? m_iToolNumber : -1);
    ShowToolKind(m_iCutter);
    const bool milling = IsMillingCutter(m_iCutter);
    EnableMillingControls(milling);
    if (milling) {
        // The record's general-purpose fields are used by position: m_dValue4 is the radius,
        // m_nValue2 the centre hole and m_nValue1 the side. OnSave must use the same assignment,
        // as it must for m_dValue5 (speed) and m_nValue3 (reversed direction).
        m_dRadius = layer->m_dValue4;
        m_bHoleAtCenter = layer->m_nValue2;
        m_iContourProcess = layer->m_nValue1;
    }
    const bool depths = DepthEditingOpen(m_iCutter);
    EnableDepthControls(depths);
    if (depths) {
        m_dTotalDepth = layer->m_dDepth1;
        m_dStepDepth = layer->m_dDepth2;
        m_dLastDepth = layer->m_dDepth3;
    }
    EnableToolNumber(m_iCutter);
    m_dSpeed = layer->m_dValue5;
    m_bReverseDir = layer->m_nValue3;
    m_strLayerName = layer->m_strName;
    UpdateData(FALSE);
    // Taken after the controls have been written, so it holds their text exactly as formatted.
    // OnCancel compares against it.
    m_strShownAtLoad = ShownValues(*this);
}

// The layer itself is untouched until OnSave. The tool kind is updated first, then the fields are
// opened for the new head, and its default values replace those shown.
void CDlgLayerPathParameter::OnCutterSelected() {
    const int cutter = m_pCutterCombo->currentIndex();
    if (cutter >= 0 && cutter < kCutterCount) {
        ShowToolKind(cutter);
    }
    // The controls follow the head chosen, so that its values can be edited before Save.
    EnableMillingControls(IsMillingCutter(cutter));
    EnableDepthControls(DepthEditingOpen(cutter));
    OnDefaultParameters();
    EnableToolNumber(cutter);
}

// Fills the members from the card for the head selected in the combo, which may differ from the
// head stored in the layer. Nothing is written to the layer.
void CDlgLayerPathParameter::OnDefaultParameters() {
    const int cutter = m_pCutterCombo->currentIndex();
    if (CurrentLayer() == nullptr || m_pCard == nullptr || cutter < 0 || cutter >= kCutterCount) {
        return;
    }
    // The values the operator typed into the other controls stay.
    UpdateData(TRUE);
    const MachineParameters& p = m_pCard->m_Para;
    const double thickness = p.m_dMaterialThickness;
    // Speeds are kept for each head, which is why the head's range is tested above.
    m_dSpeed = p.m_dCuttingSpeedX[cutter];
    m_bReverseDir = p.m_bReverseDir;
    const bool milling = IsMillingCutter(cutter);
    // The tool on head index 1 counts here whichever head is selected: with kind 10 or 11 there,
    // full-thickness depths are used.
    const int secondTool = p.m_iCurrentTool[1];
    if ((p.m_bCustomizedPathParas == 0 && !milling) || secondTool == 10 || secondTool == 11) {
        // The whole thickness in a single step with no last depth. The milling values are not
        // touched in this branch.
        m_dTotalDepth = thickness;
        m_dStepDepth = thickness;
        m_dLastDepth = 0.0;
    } else {
        // The general total never exceeds the material: with a thickness of 8, a total of 10
        // becomes 8 and a total of 5 stays 5. With the all-thickness flag it is 8 in both cases.
        m_dTotalDepth = std::min(p.m_dTotalDepth_general, thickness);
        if (p.m_bAllThickness_general != 0) {
            m_dTotalDepth = thickness;
        }
        m_dStepDepth = p.m_dStepDepth_general;
        // A stored last depth counts only while its flag is set; otherwise 0 is used.
        m_dLastDepth = p.m_bEnableLastDepth_general != 0 ? p.m_dLastDepth_general : 0.0;
        if (milling) {
            m_dRadius = p.m_dCutterradius;
            m_iContourProcess = p.m_iCurrentContourProcess;
            m_bHoleAtCenter = p.m_bHoleAtCenter;
        }
    }
    UpdateData(FALSE);
}

// Writes the window's values to the layer and on to its curves. When a field cannot be read, it
// returns before the first assignment, so the layer stays as it was and the snapshot keeps marking
// the values as unapplied.
void CDlgLayerPathParameter::OnSave() {
    LayerRecord* layer = CurrentLayer();
    if (layer == nullptr || m_pCard == nullptr) {
        return;
    }
    if (!UpdateData(TRUE)) {
        return;
    }
    layer->m_nHead = m_pCutterCombo->currentIndex();
    layer->m_nSecondSelection = m_pToolNumberCombo->currentIndex();
    // Tests the head just stored, not the former one, so the two assignments above have to come
    // first.
    if (IsMillingCutter(layer->m_nHead)) {
        layer->m_dValue4 = m_dRadius;
        layer->m_nValue2 = m_bHoleAtCenter;
        layer->m_nValue1 = m_iContourProcess;
    }
    if (DepthEditingOpen(layer->m_nHead)) {
        layer->m_dDepth1 = m_dTotalDepth;
        layer->m_dDepth2 = m_dStepDepth;
        layer->m_dDepth3 = m_dLastDepth;
    } else {
        const double thickness = m_pCard->m_Para.m_dMaterialThickness;
        layer->m_dDepth1 = thickness;
        layer->m_dDepth2 = thickness;
        layer->m_dDepth3 = thickness;
    }
    layer->m_dValue5 = m_dSpeed;
    layer->m_nValue3 = m_bReverseDir;
    // Must follow all assignments, since the curves are to take the finished record. m_pDocument
    // cannot be null here, because CurrentLayer found a layer in it.
    layer->ApplyToCurves(m_pDocument->m_arrCurves);
    g_bCurveTypesChanged = 1;
    // The values shown now count as applied, so closing does not ask about them.
    m_strShownAtLoad = ShownValues(*this);
}

// The colour goes into the record as soon as it is chosen, without waiting for Apply, so answering
// No on closing does not take it back.
void CDlgLayerPathParameter::OnColorButton() {
    LayerRecord* layer = CurrentLayer();
    if (layer == nullptr) {
        return;
    }
    const std::optional<COLORREF> chosen = ChooseColor(layer->m_crColor, this);
    if (!chosen) {
        return;
    }
    layer->m_crColor = *chosen;
    ShowLayerColor(*chosen);
    // There may be no main window link, in which case the panel refresh is skipped.
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->RefreshLayerPanel();
    }
    // The frame's refresh shows the head values only; the panel's layer list follows the colour
    // on its timer's refresh request.
    g_bCurveTypesChanged = 1;
    // Builds the rows again so that the list shows the new colour.
    FillList();
}

// Loads the layer of the clicked row and selects it in the document. A row outside the layers
// leaves the current layer in place, which is then selected again.
void CDlgLayerPathParameter::OnListDoubleClick(int row) {
    if (m_pDocument == nullptr) {
        return;
    }
    if (row >= 0 && row < static_cast<int>(m_pDocument->m_arrLayers.size())) {
        m_iCurrentLayer = row;
        LoadCurrentLayer();
    }
    m_pDocument->SelectLayer(m_iCurrentLayer);
    // With a null sender no view is left out of the update.
    m_pDocument->UpdateAllViews(nullptr);
}

// Checks only the field that was left and puts its former value back when it is over the limit.
// With a thickness of 10 and a former total of 8, typing 12 brings a message and then 8 again;
// exactly 10 is accepted. Step and last depth are measured against the total, not the thickness.
void CDlgLayerPathParameter::OnDepthKillFocus(int id) {
    if (m_bCheckingLimit) {
        return;
    }
    // The message box takes the focus, and reading the fields may show one as well; the flag keeps
    // a further loss of focus from starting a second check.
    m_bCheckingLimit = true;
    // Remembered before UpdateData(TRUE) replaces the members, as these are the values to go back
    // to.
    const double total = m_dTotalDepth;
    const double step = m_dStepDepth;
    const double last = m_dLastDepth;
    if (UpdateData(TRUE)) {
        const double thickness = m_pCard != nullptr ? m_pCard->m_Para.m_dMaterialThickness : 0.0;
        if (id == 1665 && m_dTotalDepth > thickness) {
            AfxMessageBox(GetLangText(kTextTotalAboveThickness), MB_OK | MB_ICONEXCLAMATION);
            m_dTotalDepth = total;
            UpdateData(FALSE);
        } else if (id == 1666 && m_dStepDepth > m_dTotalDepth) {
            AfxMessageBox(GetLangText(kTextStepAboveTotal), MB_OK | MB_ICONEXCLAMATION);
            m_dStepDepth = step;
            UpdateData(FALSE);
        } else if (id == 1667 && m_dLastDepth > m_dTotalDepth) {
            AfxMessageBox(GetLangText(kTextStepAboveTotal), MB_OK | MB_ICONEXCLAMATION);
            m_dLastDepth = last;
            UpdateData(FALSE);
        }
    }
    m_bCheckingLimit = false;
}

void CDlgLayerPathParameter::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1064, m_dSpeed);
    DDX_Text(dx, 1665, m_dTotalDepth);
    DDX_Text(dx, 1666, m_dStepDepth);
    DDX_Text(dx, 1667, m_dLastDepth);
    DDX_Text(dx, 1568, m_dRadius);
    DDX_Check(dx, 2037, m_bHoleAtCenter);
    DDX_Check(dx, 2045, m_bReverseDir);
    DDX_Text(dx, 1065, m_strLayerName);
    if (dx.Failed()) {
        return;
    }
    // The position in this array is the stored side number, and it differs from the order of the
    // ids: 1055 stands for 2 and 1056 for 1.
    const int sides[] = {1054, 1056, 1055, 1057};
    for (int index = 0; index < 4; ++index) {
        auto* button = qobject_cast<QRadioButton*>(GetDlgItem(sides[index]));
        if (button == nullptr) {
            continue;
        }
        if (dx.m_bSaveAndValidate) {
            if (button->isChecked()) {
                m_iContourProcess = index;
            }
        } else {
            QButtonGroup* group = button->group();
            // An exclusive group refuses to uncheck its checked button. With exclusivity off for a
            // moment, a side number outside 0 to 3 leaves all four unchecked.
            group->setExclusive(false);
            button->setChecked(index == m_iContourProcess);
            group->setExclusive(true);
        }
    }
}

void CDlgLayerPathParameter::OnOK() {
    // Hides the window and keeps the object for the next opening; applying values is left to
    // OnSave.
    hide();
}

void CDlgLayerPathParameter::OnCancel() {
    // A head or value picked and not applied yet is not dropped without a word: Close asks.
    if (CurrentLayer() != nullptr && ShownValues(*this) != m_strShownAtLoad) {
        switch (AfxMessageBox(GetLangText(kTextApplyBeforeClosing), MB_YESNOCANCEL | MB_ICONQUESTION)) {
            case IDYES:
                OnSave();
                // A value the save refused keeps the window open on it.
                if (ShownValues(*this) != m_strShownAtLoad) {
                    // A successful OnSave renews the snapshot, so a difference that remains means
                    // the save returned early.
                    return;
                }
                break;
            case IDNO:
                // The window is only hidden, not destroyed, so the rejected values are replaced by
                // the layer's own; otherwise they would be there at the next opening.
                LoadCurrentLayer();
                break;
            default:
                // Cancel in the question keeps the window open with the values untouched.
                return;
        }
    }
    hide();
}

bool CDlgLayerPathParameter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // The object name of these fields is their control id as text. A name that is no number
        // gives 0 and matches none of the three.
        const int id = watched->objectName().toInt();
        if (id == 1665 || id == 1666 || id == 1667) {
            OnDepthKillFocus(id);
        }
    }
    // The event goes on to the base class in either case, so the check adds to the normal focus
    // handling and does not replace it.
    return CSettingsDialog::eventFilter(watched, event);
}
