// The layer panel's window: its controls, the head list and the layer list, its texts, its timer
// and the links to the windows of other parts.
#include "ui/DlgLeft3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/BitSlider.h"
#include "controls/ImageButton.h"
#include "controls/Resources.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "dialogs/settings/DlgAreaOperation.h"
#include "dialogs/settings/DlgCurveNames.h"
#include "dialogs/settings/DlgRealDepthCompensate.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "machine/card/NewMotionCard.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"
#include "vision/recognition/ImageTrace.h"

namespace {

// The static is built on the first call, so hooks can be installed at any time, even before a
// panel exists. SetLayerPanelWindows and GetLayerPanelWindows both reach this one instance.
LayerPanelWindows& Windows() {
    static LayerPanelWindows windows;
    return windows;
}

// The tool types 0 to 17 as the tool combo box names them.
constexpr int kToolTexts[18] = {136, 137, 138,  139,  140,  141,  142,  143,  144,
                                145, 974, 1129, 1030, 1492, 1537, 1538, 1540, 1543};
// The text of combo entry 0. The tool types follow it, so a combo index is the tool type plus 1.
constexpr int kNoToolText = 135;

// The control texts of the relabel routine.
const ControlTexts kTexts = {
    {1054, 1022}, {1056, 1018}, {1055, 1023}, {1057, 1024}, {1865, 598},  {1489, 115},  {1546, 116},
    {1648, 117},  {1380, 119},  {1848, 121},  {1849, 123},  {1850, 152},  {1851, 124},  {1668, 125},
    {1852, 126},  {1661, 127},  {1201, 128},  {1672, 129},  {1029, 118},  {1847, 120},  {1669, 122},
    {2037, 1060}, {2045, 1073}, {1458, 1056}, {2034, 1057}, {1732, 1063}, {1733, 1064}, {2057, 1095},
    {2069, 1144}, {2071, 1143}, {2085, 1213}, {2038, 1478},
};

// The edition captions of m_software_version 0 to 3.
constexpr int kEditionTexts[4] = {132, 131, 133, 1195};

}  // namespace

// Replaces the whole set and hands back the old one, so a caller can put it back later. A member
// left empty in the new set is unset from then on; to change one hook, copy the current set, alter
// it and install the copy.
LayerPanelWindows SetLayerPanelWindows(LayerPanelWindows windows) {
    LayerPanelWindows previous = std::move(Windows());
    Windows() = std::move(windows);
    return previous;
}

const LayerPanelWindows& GetLayerPanelWindows() {
    return Windows();
}

// Types outside 0 to 17 get the "none" text instead of reading past the table: 17 gives 1543,
// while 18 and -1 both give 135.
int ToolComboTextOf(int toolType) {
    return toolType >= 0 && toolType < 18 ? kToolTexts[toolType] : kNoToolText;
}

// Type 4 borrows the text of type 3, so it yields 139 and not its own 140. The combo box keeps the
// two apart because the operator has to choose between them there.
int HeadListToolTextOf(int toolType) {
    return toolType == 4 ? kToolTexts[3] : ToolComboTextOf(toolType);
}

// CreateControls must come first: OnInitDialog looks the controls up by number and uses the list,
// button and combo pointers set there.
CDlgLeft3::CDlgLeft3(QWidget* parent, CNewMotionCard& card)
    : CLeftPanel(kTemplate, kTemplateSize, PanelLook::VariantB, parent), m_pCard(&card) {
    CreateControls();
    OnInitDialog();
}

CDlgLeft3::~CDlgLeft3() {
    m_timer.stop();
}

// Builds the controls under their numbers, binds them to the editor's members and connects the
// handlers. UpdateData later moves values across these bindings: true reads the controls into the
// members, false writes the members to the controls. A new edit field must be added before the
// event filter loop near the end, because findChildren finds only the fields that exist by then.
void CDlgLeft3::CreateControls() {
    AddRadio(1732, "By  cutter", {8, 4, 70, 12}, true);
    AddRadio(1733, "By  layer", {90, 4, 70, 12});
    // The position in the list is the value stored: 1732 gives 0 (head list) and 1733 gives 1
    // (layer list). OnViewModeChanged and OnInitDialog compare with 1.
    BindRadioGroup({1732, 1733}, &m_iViewMode);

    m_pHeadList = Place(new ImpDataColorListCtrl, 1545, {8, 20, 289, 69});
    m_pUpButton = Place(new ImageButton("up"), 1489, {8, 92, 70, 18});
    m_pDownButton = Place(new ImageButton("down"), 1546, {84, 92, 70, 18});
    // Lies over the head list and its two buttons, from y 21 to 115 where they span 20 to 110. The
    // view mode must therefore show either this list or those three controls, not both.
    m_pLayerList = Place(new ImpDataColorListCtrl, 1547, {8, 21, 289, 94});

    AddGroup(1648, "para", {4, 118, 297, 236});
    AddStatic(1029, "Tool", {10, 132, 40, 10});
    m_pToolCombo = AddCombo(1552, {55, 130, 120, 14});
    AddCheck(1956, "2#", {180, 132, 30, 10});
    AddCheck(2057, "Revesal", {215, 132, 70, 10});
    AddStatic(1380, "Material", {10, 148, 40, 10});
    m_pMaterialCombo = AddCombo(1518, {55, 146, 120, 14});
    struct Row {
        int label;
        const char* text;
        int edit;
        int unit;
        int y;
    };
    // One entry per editor row. A label of -2 makes the row start with check box 1668 instead of a
    // plain text, and a unit of -1 marks the speed row, whose "m/min" text gets no number of its
    // own, unlike the length units.
    const Row rows[] = {
        {1847, "speed", 1064, -1, 164},       {1849, "depth compen", 1662, 1747, 180},
        {1851, "thickness", 1068, 1748, 196}, {1852, "safe height", 1663, 1749, 212},
        {1848, "total", 1665, 1750, 228},     {1850, "step", 1666, 1751, 244},
        {-2, "last", 1667, 1752, 260},        {1865, "RADIUS", 1568, 1753, 276},
    };
    for (const Row& row : rows) {
        // The labels are wider than the template's, so "depth compensation" shows whole.
        if (row.label == -2)
            AddCheck(1668, row.text, {10, row.y, 84, 10});
        else
            AddStatic(row.label, row.text, {10, row.y, 84, 10});
        // The field starts 2 above its label so that their texts line up. Rows are 16 apart and
        // fields 13 high, which leaves a gap of 3; the row at 164 has its field from 162 to 175.
        AddEdit(row.edit, {96, row.y - 2, 60, 13});
        if (row.unit >= 0)
            AddStatic(row.unit, "mminch", {161, row.y, 30, 10});
        else
            AddStatic(-1, "m/min", {161, row.y, 30, 10});
    }
    AddCheck(1669, "through", {199, 228, 60, 10});
    AddRadio(1054, "outside", {10, 292, 66, 10}, true);
    AddRadio(1056, "on", {78, 292, 66, 10});
    AddRadio(1055, "inside", {146, 292, 66, 10});
    AddRadio(1057, "pocket", {214, 292, 66, 10});
    AddCheck(2037, "Hole at center", {10, 308, 90, 10});
    AddCheck(2045, "reverse direction", {110, 308, 100, 10});
    AddCheck(2038, "cut location point", {10, 322, 120, 10});
    AddButton(1661, "set", {10, 336, 72, 14});
    AddCheck(2085, "Update", {86, 338, 48, 10});
    AddButton(1201, "save", {138, 336, 72, 14});
    AddButton(1672, "delete", {214, 336, 72, 14});
    AddStatic(1664, "", {240, 338, 20, 10})->hide();
    AddStatic(1671, "", {262, 338, 20, 10})->hide();

    AddGroup(1458, "Spindle", {4, 358, 297, 48});
    m_pSlider = Place(new CBitSlider(Qt::Horizontal), 1912, {10, 370, 170, 20});
    AddStatic(2024, "0", {185, 372, 45, 14});
    AddButton(2034, "set", {235, 370, 55, 14});
    AddButton(1561, "ON/OFF", {235, 388, 55, 14});
    AddCheck(1183, "B", {185, 390, 30, 10});

    AddGroup(2145, "punch point", {4, 410, 297, 34});
    AddStatic(2146, "radius", {10, 424, 45, 10});
    AddEdit(1383, {58, 422, 45, 13});
    AddStatic(2147, "radius", {110, 424, 45, 10});
    AddEdit(1384, {158, 422, 45, 13});
    AddButton(1490, "", {210, 421, 80, 14});

    AddStatic(2069, "", {10, 450, 60, 14})->hide();
    AddStatic(2070, "0", {72, 450, 50, 14})->hide();
    AddStatic(2071, "", {130, 450, 60, 14})->hide();
    AddStatic(2072, "0", {192, 450, 50, 14})->hide();
    AddButton(1908, "", {250, 450, 45, 14})->hide();
    AddButton(2031, "Current curve", {200, 466, 90, 14})->hide();
    // Takes the same place as 2031 above. Both start hidden and disabled, and at most one of them
    // can be shown at a time without covering the other.
    AddButton(2087, "ON/OFF", {200, 466, 90, 14})->hide();
    AddButton(kCurveNamesButton, "Curve names", {10, 466, 90, 14});
    AddButton(kAreaDivisionButton, "Area division", {104, 466, 90, 14});
    EnableItem(2031, false);
    EnableItem(2087, false);
    AddStatic(1779, "", {8, 486, 287, 44});

    BindComboSelection(1552, &m_iToolSelection);
    BindComboSelection(1518, &m_iMaterialSelection);
    BindDouble(1068, &m_dThickness);
    BindDouble(1064, &m_dSpeed);
    BindDouble(1663, &m_dSafeHeight);
    BindDouble(1662, &m_dDepthCompensation);
    BindDouble(1665, &m_dTotalDepth);
    BindDouble(1666, &m_dStepDepth);
    BindDouble(1667, &m_dLastDepth);
    BindCheck(1668, &m_bLastEnabled);
    BindCheck(1669, &m_bThrough);
    BindDouble(1568, &m_dRadius);
    // The order of the list, not of the numbers, sets m_iContourProcess: 0 outside, 1 on, 2
    // inside, 3 pocket. Sorting the numbers would swap the meaning of 1 and 2.
    BindRadioGroup({1054, 1056, 1055, 1057}, &m_iContourProcess);
    BindCheck(2037, &m_bHoleAtCenter);
    BindCheck(2045, &m_bReverseDir);
    BindCheck(2057, &m_bSpindleReversal);
    BindCheck(2085, &m_bUpdateCurves);
    BindCheck(2038, &m_bCutLocationPt);
    BindCheck(1956, &m_bSecondTool);
    BindCheck(1183, &m_bPumpMode);
    BindDouble(1383, &m_dPunchDiameter1);
    BindDouble(1384, &m_dPunchDiameter2);

    // The handlers. Combo boxes answer the operator's choice only, not the panel's own fills.
    connect(Item<QRadioButton>(1732), &QRadioButton::clicked, this, &CDlgLeft3::OnViewModeChanged);
    connect(Item<QRadioButton>(1733), &QRadioButton::clicked, this, &CDlgLeft3::OnViewModeChanged);
    connect(m_pUpButton, &QPushButton::clicked, this, [this] { MoveHeadRow(-1); });
    connect(m_pDownButton, &QPushButton::clicked, this, [this] { MoveHeadRow(+1); });
    connect(m_pHeadList, &CGridListCtrlEx::checkChanged, this, [this] { OnHeadListCheckChanged(); });
    connect(m_pLayerList, &CGridListCtrlEx::checkChanged, this, &CDlgLeft3::OnLayerListCheckChanged);
    connect(m_pLayerList, &CGridListCtrlEx::rowDoubleClicked, this, &CDlgLeft3::OnLayerListDoubleClick);
    connect(m_pToolCombo, &QComboBox::activated, this, [this] { OnToolTypeChanged(); });
    connect(m_pMaterialCombo, &QComboBox::activated, this, [this] { OnMaterialChanged(); });
    connect(Item<QPushButton>(1661), &QPushButton::clicked, this, &CDlgLeft3::ApplyParameters);
    connect(Item<QPushButton>(1201), &QPushButton::clicked, this, &CDlgLeft3::SaveAsNewMaterial);
    connect(Item<QPushButton>(1672), &QPushButton::clicked, this, &CDlgLeft3::OnDeleteMaterial);
    // The clicked signal comes from the operator's click and not from setChecked, so filling the
    // check boxes from the members does not run these handlers.
    connect(Item<QCheckBox>(1669), &QCheckBox::clicked, this, &CDlgLeft3::OnThroughClicked);
    connect(Item<QCheckBox>(1668), &QCheckBox::clicked, this, &CDlgLeft3::OnLastClicked);
    for (int id : {1054, 1056, 1055, 1057})
        connect(Item<QRadioButton>(id), &QRadioButton::clicked, this, [this, id] { OnOptionClicked(id); });
    for (int id : {2037, 2045, 2085, 2038})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this, id] { OnOptionClicked(id); });
    // Unlike clicked, valueChanged also fires when code sets the slider. The m_bFilling test keeps
    // such moves from being taken for the operator's.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int position) {
        if (!m_bFilling)
            OnSliderMoved(position);
    });
    connect(Item<QCheckBox>(1183), &QCheckBox::clicked, this, &CDlgLeft3::OnPumpModeClicked);
    connect(Item<QPushButton>(2034), &QPushButton::clicked, this, &CDlgLeft3::OnSpeedSettingClicked);
    connect(Item<QPushButton>(1561), &QPushButton::clicked, this, &CDlgLeft3::OnSpindleOnOff);
    connect(Item<QPushButton>(1490), &QPushButton::clicked, this, &CDlgLeft3::AssignPunchCurves);
    connect(Item<QPushButton>(kCurveNamesButton), &QPushButton::clicked, this, &CDlgLeft3::ShowCurveNames);
    connect(Item<QPushButton>(kAreaDivisionButton), &QPushButton::clicked, this,
            &CDlgLeft3::ShowAreaOperation);
    // Edits take effect when they lose the focus; Enter never closes or presses anything.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    // The depth compensation and safe height labels open the running-depth correction.
    for (int id : {1849, 1852})
        if (QWidget* label = findChild<QWidget*>(QString::number(id)))
            label->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, &CDlgLeft3::OnTimer);
}

// Brings the new controls to their first state: columns and icons, then the editor values and the
// view mode from the machine parameters, then the counters, and last the machine's layout, texts
// and look. The order matters where a step builds on an earlier one, as UpdateData(false) does on
// the members set before it.
void CDlgLeft3::OnInitDialog() {
    // Columns of both lists, check boxes on.
    m_pHeadList->InsertColumnTrait(0, LangQ(150), CGridListCtrlEx::LVCFMT_CENTER, 60);
    m_pHeadList->InsertColumnTrait(1, LangQ(146), CGridListCtrlEx::LVCFMT_CENTER, 100);
    m_pHeadList->InsertColumnTrait(2, LangQ(147), CGridListCtrlEx::LVCFMT_CENTER, 180);
    m_pHeadList->InsertColumnTrait(3, LangQ(1545), CGridListCtrlEx::LVCFMT_CENTER, 180);
    m_pLayerList->InsertColumnTrait(0, LangQ(150), CGridListCtrlEx::LVCFMT_CENTER, 60);
    m_pLayerList->InsertColumnTrait(1, LangQ(146), CGridListCtrlEx::LVCFMT_CENTER, 100);
    m_pLayerList->InsertColumnTrait(2, LangQ(1510), CGridListCtrlEx::LVCFMT_CENTER, 100);
    m_pLayerList->InsertColumnTrait(3, LangQ(148), CGridListCtrlEx::LVCFMT_CENTER, 100);
    // The template's column widths are wider than the list: every column stays in sight.
    m_pHeadList->FitColumnsToWidth();
    m_pLayerList->FitColumnsToWidth();
    // The layer list has a colour column of its own; the head list shows its tool's colour on the
    // tool's name.
    m_pLayerList->SetColouredColumn(3);
    for (ImpDataColorListCtrl* list : {m_pHeadList, m_pLayerList})
        list->SetExtendedStyle(list->GetExtendedStyle() | CGridListCtrlEx::LVS_EX_CHECKBOXES |
                               CGridListCtrlEx::LVS_EX_FULLROWSELECT);
    // MoveHeadRow works on one marked row, so the list allows no more than one selected row.
    m_pHeadList->setSelectionMode(QAbstractItemView::SingleSelection);

    // Images are numbered in the order they are added: icon 335 becomes index 0 for the up button
    // and 327 index 1 for the down button. Swapping the two Add calls would swap the arrows.
    m_imageList.Create(24, 24, CImageList::ILC_COLOR24 | CImageList::ILC_MASK, 0, 1);
    m_imageList.Add(LoadIconResource(335));
    m_imageList.Add(LoadIconResource(327));
    m_pUpButton->SetImageList(&m_imageList);
    m_pUpButton->SetImageIndex(0);
    m_pDownButton->SetImageList(&m_imageList);
    m_pDownButton->SetImageIndex(1);

    Item<QLabel>(2024)->setFont(PanelFont(20, 400));
    auto* edition = Item<QLabel>(1779);
    edition->setFont(PanelFont(48, 700));
    edition->setAlignment(Qt::AlignCenter);
    FitEditionFont();
    ShowItem(1956, false);
    EnableItem(1956, false);

    SetUnitLabels();
    SetupSpindleControls();
    ShowItem(1908, false);
    EnableItem(1908, false);
    ClearEditorValues();
    FillToolCombo();
    // This is a combo index, so 4 is tool type 3, since entry 0 means no tool.
    m_iToolSelection = 4;
    m_iMaterialSelection = -1;

    MachineParameters& p = Card().m_Para;
    // Any stored value other than 1 falls back to the head list, so the radio group always gets a
    // valid index.
    m_iViewMode = p.m_iCurvesByType == 1 ? 1 : 0;
    m_pLayerList->setVisible(m_iViewMode == 1);
    for (QWidget* control : {static_cast<QWidget*>(m_pHeadList), static_cast<QWidget*>(m_pUpButton),
                             static_cast<QWidget*>(m_pDownButton)})
        control->setVisible(m_iViewMode != 1);

    m_bCutLocationPt = p.m_bCutLocationPt;
    UpdateData(false);
    m_nCurHead = kNoHead;
    RefreshHeadParameters();

    // The counters: their fonts and the values of the profile.
    for (int id : {2069, 2070, 2071, 2072})
        Item<QLabel>(id)->setFont(PanelFont(21, 700));
    {
        // A missing key reads as 0, so a fresh profile starts both counters at zero. The block
        // ends the QSettings object as soon as the two values are read.
        const std::unique_ptr<QSettings> profile = OpenPanelProfile();
        profile->beginGroup("CUTTINGMUBER");
        m_nTotalCount = profile->value("TOTAL", 0).toInt();
        m_nCurrentCount = profile->value("CURRENT", 0).toInt();
    }
    SetDlgItemText(2070, QString::number(m_nTotalCount.load()));
    SetDlgItemText(2072, QString::number(m_nCurrentCount.load()));
    // Ticks are delivered by the event loop, so none can arrive before the rest of this set-up has
    // finished.
    m_timer.start(kTimerPeriodMs);

    if (p.m_iMachineType == 4)
        ApplyCompactLayout();
    SetupPunchControls();
    SetTexts();
    ApplyLook();
    // The edition caption stands in red on the panel colour.
    QPalette red = edition->palette();
    // The palette is taken after ApplyLook, so the label keeps the panel's other colours and
    // differs only in its text.
    red.setColor(QPalette::WindowText, Qt::red);
    edition->setPalette(red);
}

// Hides the rows that a machine of type 4 does not use and closes the gap they leave. It works
// from the controls' current positions, so it belongs in the set-up once: a second run would lift
// the counters by another 200.
void CDlgLeft3::ApplyCompactLayout() {
    const MachineParameters& p = Card().m_Para;
    auto moveUp = [this](int id, int dy) {
        const QRect rect = ItemRect(id);
        MoveItem(id, rect.topLeft() - QPoint(0, dy));
    };
    auto shortenGroup = [this](int dy) {
        if (QWidget* group = GetDlgItem(1648))
            group->resize(group->width(), group->height() - dy);
    };
    // A row goes with its unit label, or its "mm" would stand beside nothing (or, as the rows
    // below move up, outside the group box).
    if (!p.m_bisS3) {
        ShowItem(1849, false);
        ShowItem(1662, false);
        ShowItem(1747, false);
    }
    if (p.m_bisS3_T) {
        // The distance must be measured before 2038 is moved; afterwards both tops are equal and
        // it would be 0. From the positions in CreateControls it is 322 - 308 = 14, which takes
        // the button row from 336 to 322. The place of 2037 is free because that box is hidden at
        // the end of this method.
        const int d = ItemRect(2038).top() - ItemRect(2037).top();
        MoveItem(2038, ItemRect(2037).topLeft());
        for (int id : {1661, 2085, 1201, 1672})
            moveUp(id, d);
        shortenGroup(d);
        for (int id : {2069, 2070, 2071, 2072})
            moveUp(id, 200);
        ShowItem(2071, false);
        ShowItem(2072, false);
    } else {
        for (int id :
             {1851, 1068, 1852, 1663, 1848, 1665, 1669, 1850, 1666, 1668, 1667, 1748, 1749, 1750, 1751, 1752})
            ShowItem(id, false);
        // Here 2038 takes the place of the hidden thickness row: 322 - 196 = 126. The button row
        // goes from 336 to 210 and the group shrinks from 236 to 110, so it ends at 118 + 110 =
        // 228, just under the buttons at 224.
        const int d = ItemRect(2038).top() - ItemRect(1851).top();
        MoveItem(2038, ItemRect(1851).topLeft());
        for (int id : {1661, 2085, 1201, 1672})
            moveUp(id, d);
        shortenGroup(d);
    }
    // Radius, contour choice, hole and direction go in both cases. They are hidden last, but their
    // positions were still usable above, since hiding a control does not move it.
    for (int id : {1865, 1753, 1568, 1054, 1056, 1055, 1057, 2037, 2045})
        ShowItem(id, false);
}

// Entry 0 is "none" and entry n is tool type n - 1, so type 10 stands at index 11. Clearing loses
// the selection, so a caller that wants to keep it must save and restore it, as SetTexts does.
void CDlgLeft3::FillToolCombo() {
    // The earlier value is put back at the end instead of false, so a fill called from within
    // another fill does not lift the outer guard too soon.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pToolCombo->clear();
    m_pToolCombo->addItem(LangQ(kNoToolText));
    for (int type = 0; type < 18; ++type)
        m_pToolCombo->addItem(LangQ(kToolTexts[type]));
    m_bFilling = filling;
}

void CDlgLeft3::FitEditionFont() {
    // The edition's big type shrinks until the text fits the label.
    auto* edition = Item<QLabel>(1779);
    if (edition == nullptr)
        return;
    // Tries 48, 46 and so on down to 14 and keeps the first size whose text width fits. If even 14
    // is too wide, the label gets 12 without a further test.
    for (int height = 48; height > 12; height -= 2) {
        const QFont font = PanelFont(height, 700);
        if (QFontMetrics(font).horizontalAdvance(edition->text()) <= edition->contentsRect().width()) {
            edition->setFont(font);
            return;
        }
    }
    edition->setFont(PanelFont(12, 700));
}

// Reads each caption again from the language table, so it can be run again after the texts have
// changed. The columns, the edition caption and the tool combo box are set by hand because kTexts
// does not list them.
void CDlgLeft3::SetTexts() {
    ApplyControlTexts(this, kTexts);
    // The two tool window buttons carry the numbers of their captions.
    SetDlgItemText(kCurveNamesButton, LangQ(kCurveNamesButton));
    SetDlgItemText(kAreaDivisionButton, LangQ(kAreaDivisionButton));
    const int version = Card().m_Para.m_software_version;
    // A version outside 0 to 3 has no caption and leaves the label as it is. The font is fitted
    // after the text is set, because the fit measures the text the label holds at that moment.
    if (version >= 0 && version < 4) {
        SetDlgItemText(1779, LangQ(kEditionTexts[version]));
        FitEditionFont();
    }
    for (int column = 0; column < 4; ++column) {
        static constexpr int kHeadColumns[4] = {150, 146, 147, 1545};
        static constexpr int kLayerColumns[4] = {150, 146, 1510, 148};
        m_pHeadList->SetColumnHeading(column, LangQ(kHeadColumns[column]));
        m_pLayerList->SetColumnHeading(column, LangQ(kLayerColumns[column]));
    }
    if (Card().m_Para.m_bK52080 || Card().m_Para.m_bNewCutter)
        SetPunchTexts();
    // The index can be restored because the order of the entries does not depend on the language.
    // Setting it does not emit activated, so OnToolTypeChanged does not run and the head's values
    // stay untouched.
    const int selection = m_pToolCombo->currentIndex();
    FillToolCombo();
    m_pToolCombo->setCurrentIndex(selection);
}

// --- Head list ---------------------------------------------------------------------------------

void CDlgLeft3::FillHeadList() {
    // Works in two passes: the parameters of the four heads are copied into the mirror arrays,
    // then the rows are built in cutting order. Anything changed in the mirrors alone is
    // overwritten here, so a change must go through StoreHeadValue first.
    const MachineParameters& p = Card().m_Para;
    const bool filling = m_bFilling;
    // Setting the check marks below can raise checkChanged; with the flag set,
    // OnHeadListCheckChanged returns at once instead of writing half-filled rows back to the
    // parameters.
    m_bFilling = true;
    m_pHeadList->DeleteAllItems();
    for (int head = 0; head < 4; ++head) {
        m_aiHeadOrder[head] = p.m_iCutterSequence[head];
        const int tool = p.m_iCurrentTool[head];
        // A tool number outside the colour table gives colour 0, which is black, instead of
        // reading past the table.
        m_aiHeadColour[head] = tool >= 0 && tool < kToolCount ? p.m_color_assign[tool] : 0;
        m_abHeadEnabled[head] = p.m_bActive[head] ? 1 : 0;
    }
    std::vector<COLORREF> colours;
    // A sequence value is the head's place, from 1 to 4. With the values 2, 1, 3, 4 the rows are
    // heads 2, 1, 3, 4. If two heads hold the same value, the lower one gets the row and the other
    // none; a value outside 1 to 4 gives no row either.
    for (int position = 1; position <= 4; ++position) {
        int head = -1;
        for (int j = 0; j < 4; ++j)
            if (m_aiHeadOrder[j] == position) {
                head = j;
                break;
            }
        if (head < 0)
            continue;
        // The third head is listed for machine types 2 and 4 only. Elsewhere its place is skipped,
        // so the row number need not equal the sequence value.
        if (head == 2 && p.m_iMachineType != 2 && p.m_iMachineType != 4)
            continue;
        const int row = m_pHeadList->InsertItem(m_pHeadList->GetItemCount(), QString());
        m_pHeadList->SetCheck(row, m_abHeadEnabled[head] != 0);
        // This number is the row's only link to its head. OnHeadListCheckChanged and MoveHeadRow
        // read it back and subtract 1, so it must stay a plain number in column 1.
        m_pHeadList->SetItemText(row, 1, QString::number(head + 1));
        const int tool = p.m_iCurrentTool[head];
        m_pHeadList->SetItemText(row, 2, LangQ(HeadListToolTextOf(tool)));
        QString cutter;
        // A cutter name is looked up for these tool types only; the others leave the column empty,
        // as does an index that no longer lies within the cutter list.
        if (tool == 0 || tool == 1 || tool == 2 || tool == 5 || tool == 6 || tool == 7) {
            const CCutterInfoList& cutters = Card().m_arrCutterInfo[tool];
            const int index = p.m_iCurrentToolIndex[head];
            if (index >= 0 && index < cutters.GetSize())
                cutter = QString::fromUtf8(cutters[index].m_strName.GetString());
        }
        m_pHeadList->SetItemText(row, 3, cutter);
        // Added only when a row was made, so entry n of the colours belongs to row n even when a
        // head was skipped.
        colours.push_back(static_cast<COLORREF>(m_aiHeadColour[head]));
    }
    m_pHeadList->SetRowColors(std::move(colours));
    m_bFilling = filling;
}

void CDlgLeft3::RefreshHeadColours() {
    FillHeadList();
    // FillHeadList has just renewed the colour mirror, which kind 2 then hands to the view. All
    // four heads are sent, including one without a row in the list.
    for (int head = 0; head < 4; ++head)
        StoreHeadValue(head, 2);
}

void CDlgLeft3::ShowCurveNames() {
    if (m_pCurveNames == nullptr) {
        m_pCurveNames = new CDlgCurveNames(m_pDocument, this);
    } else {
        // The panel's SetDocument does not pass a new document on to this window, so a kept window
        // gets the current one and a fresh list each time it is shown.
        m_pCurveNames->SetDocument(m_pDocument);
        m_pCurveNames->FillNames();
    }
    // Over the pane of the main window that holds the panel (the panel itself may be scrolled).
    const QWidget* pane = this;
    // Climbs to the dock window around the panel; if there is none, the panel's own rectangle is
    // used.
    for (const QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget())
        if (qobject_cast<const QDockWidget*>(up) != nullptr) {
            pane = up;
            break;
        }
    m_pCurveNames->ShowOver(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()));
}

void CDlgLeft3::ShowAreaOperation() {
    CRuviRIView* view = ActiveView();
    if (m_pDocument == nullptr || view == nullptr)
        return;
    if (m_pAreaOperation == nullptr)
        m_pAreaOperation = new CDlgAreaOperation(m_pDocument, view, this);
    m_pAreaOperation->ShowOverView();
}

CRuviRIView* CDlgLeft3::ActiveView() const {
    return MainFrame() != nullptr ? MainFrame()->View() : nullptr;
}

// Carries one mirror value to the machine parameters, the view or both. Without a main frame
// nothing is stored, not even the parameter. With a frame but no view, the parameter is still
// written and just the view's copy is left out.
void CDlgLeft3::StoreHeadValue(int head, int kind) {
    if (MainFrame() == nullptr || head < 0 || head >= 4)
        return;
    CRuviRIView* view = ActiveView();
    MachineParameters& p = Card().m_Para;
    switch (kind) {
        case 0:
            p.m_iCutterSequence[head] = m_aiHeadOrder[head];
            break;
        case 1:
            p.m_bActive[head] = m_abHeadEnabled[head] != 0;
            if (view != nullptr)
                view->m_abCutterVisible[head] = m_abHeadEnabled[head];
            // A change of the enabled state also sends the colour, so the view has both values for
            // the head.
            [[fallthrough]];
        case 2:
            if (view != nullptr)
                view->m_aCutterColor[head] = m_aiHeadColour[head];
            break;
        default:
            break;
    }
}

// The signal's row is not used: each row is read again and stored by the head number in column 1,
// since rows stand in cutting order. A text that is no number reads as 0 and is skipped.
void CDlgLeft3::OnHeadListCheckChanged() {
    if (m_bFilling || m_pHeadList->GetItemCount() > 4)
        return;
    for (int row = 0; row < m_pHeadList->GetItemCount(); ++row) {
        const int number = m_pHeadList->GetItemText(row, 1).toInt();
        if (number < 1 || number > 4)
            continue;
        m_abHeadEnabled[number - 1] = m_pHeadList->GetCheck(row) ? 1 : 0;
        StoreHeadValue(number - 1, 1);
    }
}

void CDlgLeft3::MoveHeadRow(int step) {
    const int row = m_pHeadList->GetSelectionMark();
    const int count = m_pHeadList->GetItemCount();
    // The first row stays first: it cannot be moved down, and the second cannot be moved up into
    // its place. The last test keeps the row below the list from being addressed.
    if (row < 0 || row == 0 || (row == 1 && step < 0) || (row == count - 1 && step > 0))
        return;
    const int other = row + step;
    const int a = m_pHeadList->GetItemText(row, 1).toInt() - 1;
    const int b = m_pHeadList->GetItemText(other, 1).toInt() - 1;
    if (a < 0 || a >= 4 || b < 0 || b >= 4)
        return;
    // The two heads exchange their sequence values, not their rows. With rows for heads 1, 2, 4
    // holding 1, 2, 4, moving the second row down gives head 2 the value 4 and head 4 the value 2,
    // so the rows become 1, 4, 2. Both values must be stored before FillHeadList, which reads the
    // order back from the parameters.
    std::swap(m_aiHeadOrder[a], m_aiHeadOrder[b]);
    StoreHeadValue(a, 0);
    StoreHeadValue(b, 0);
    FillHeadList();
    // The selection follows the moved head to its new row, so pressing the button again moves the
    // same head on.
    m_pHeadList->SetItemState(other, CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED,
                              CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED);
}

// --- Layer list --------------------------------------------------------------------------------

void CDlgLeft3::FillLayerList() {
    // Takes no lock itself: the records must not be rebuilt while it runs, and OnTimer holds the
    // page lock around the call. Row n shows record n, which the check and double-click handlers
    // rely on.
    if (m_pDocument == nullptr)
        return;
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pLayerList->DeleteAllItems();
    std::vector<COLORREF> colours;
    for (const LayerRecord* record : m_pDocument->m_arrLayers) {
        const int row = m_pLayerList->InsertItem(m_pLayerList->GetItemCount(), QString());
        m_pLayerList->SetCheck(row, record->m_nInUse != 0);
        // Heads are counted from 0 in the record and from 1 on the screen: 0 shows as 1, and a
        // negative value, meaning no head, as N/A.
        m_pLayerList->SetItemText(
            row, 1, record->m_nHead < 0 ? QString("N/A") : QString::number(record->m_nHead + 1));
        m_pLayerList->SetItemText(row, 2, QString::fromUtf8(record->m_strName.GetString()));
        colours.push_back(record->m_crColor);
    }
    m_pLayerList->SetRowColors(std::move(colours));
    m_bFilling = filling;
}

void CDlgLeft3::OnLayerListCheckChanged(int, bool) {
    if (m_bFilling || m_pDocument == nullptr)
        return;
    // As the timer: while an import rebuilds the records under the page lock the click changes
    // nothing, and the list is filled again from the new records once the import has ended.
    if (!g_csPageData.TryLock()) {
        g_bCurveTypesChanged = 1;
        return;
    }
    std::vector<LayerRecord*>& records = m_pDocument->m_arrLayers;
    // Both counts bound the loop, because the list may still show the old records when a rebuild
    // has changed their number and the next timer tick has not yet filled it.
    for (int row = 0; row < m_pLayerList->GetItemCount() && row < static_cast<int>(records.size()); ++row)
        records[row]->m_nInUse = m_pLayerList->GetCheck(row) ? 1 : 0;
    g_csPageData.Unlock();
}

void CDlgLeft3::OnLayerListDoubleClick(int row) {
    if (m_pDocument == nullptr)
        return;
    // A double-click during an import's rebuild of the records opens nothing.
    if (!g_csPageData.TryLock())
        return;
    const bool known = row >= 0 && row < static_cast<int>(m_pDocument->m_arrLayers.size());
    // Released before the early return, so no path leaves the lock held, and before the dialog
    // opens, so an import need not wait for the operator to close it.
    g_csPageData.Unlock();
    if (!known)
        return;
    if (Windows().showLayerPathDialog)
        Windows().showLayerPathDialog(*this, row);
    m_pDocument->SelectLayer(row);
}

void CDlgLeft3::OnViewModeChanged() {
    // The click has changed only the buttons; m_iViewMode holds the old mode until the controls
    // are read.
    UpdateData(true);
    const bool layers = m_iViewMode == 1;
    m_pLayerList->setVisible(layers);
    m_pHeadList->setVisible(!layers);
    m_pUpButton->setVisible(!layers);
    m_pDownButton->setVisible(!layers);
    // OnInitDialog takes the starting view from this parameter.
    Card().m_Para.m_iCurvesByType = layers ? 1 : 0;
}

void CDlgLeft3::OnTimer() {
    // The cheap test of the mark comes first, so a tick with no change does not touch the lock.
    if (m_pDocument == nullptr || g_bCurveTypesChanged == 0)
        return;
    // An import rebuilds the layer records on its own thread, under the page lock, while the
    // window answers: the list is read only when the lock is free, without waiting for it (the
    // window keeps answering); the change stays marked and a later tick fills the list.
    if (!g_csPageData.TryLock())
        return;
    FillLayerList();
    if (Windows().refreshFrameLayerPathDialog)
        Windows().refreshFrameLayerPathDialog();
    // Cleared after the fill and while the lock is still held, so a mark set once the lock is free
    // survives and is served by a later tick.
    g_bCurveTypesChanged = 0;
    g_csPageData.Unlock();
}

// Serves the edit fields and the two clickable labels. The object name is the control's number; a
// name that is no number reads as 0 and matches none of the cases. Leaving a field acts at once
// for the depth compensation and the two punch diameters only.
bool CDlgLeft3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const int id = watched->objectName().toInt();
        if (id == 1849 || id == 1852) {
            RunDepthCompensation(this, m_pCard);
            // The release is consumed here, so the label itself does not handle it as well.
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const int id = watched->objectName().toInt();
        if (id == 1662)
            OnDepthCompensationKillFocus();
        else if (id == 1383 || id == 1384)
            OnPunchDiameterKillFocus(id);
    }
    // A focus loss is passed on even after its handler has run, because the edit field needs the
    // event itself to finish editing.
    return CLeftPanel::eventFilter(watched, event);
}
