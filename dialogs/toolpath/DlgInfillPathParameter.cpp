/*
 * Shows and edits depth, layer, infill, contour and tool values, either for the machine record of
 * the card or for one path group. The controls are all made in the constructor; OnInitDialog then
 * reads the mode flags, hides what the mode does not use and loads the members from m_Para or from
 * m_PathGroup. Values travel between members and controls only through UpdateData, so a handler
 * reads the controls first, changes members and then writes them back. The members hold the
 * display unit for depths and cutter size, and conversion to millimetres happens when they are
 * stored. OnOK writes m_Para itself, whereas a path group is filled by GetGroupValues after the
 * dialog has been accepted.
 */
#include "dialogs/toolpath/DlgInfillPathParameter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/LangTable.h"
#include "controls/MillToolPicker.h"
#include "controls/Resources.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

// Layers of one infill: a step of a hundredth of a millimetre through 100 mm.
constexpr int kMaxLayers = 10000;

// The kind names of the milling tools start at this language text.
constexpr int kFirstToolKindText = 1408;
// Numbers in the language table: the window caption, and the message ValidateTotalDepth shows when
// it cuts the total.
constexpr int kTextCaption = 591;
constexpr int kTextAboveThickness = 419;
// The rest of (total - last) / step above which one more layer is cut.
constexpr double kLayerRestTolerance = 0.05;

// Control texts set when the dialog opens.
constexpr struct {
    // Control id, then the number of its text in the language table. Two labels may share one
    // text, as 1865 and 1872 share 598.
    int id;
    int text;
} kControlTexts[] = {
    {1859, 592},  {1863, 596},  {1864, 597},  {1866, 599},     {1867, 600}, {1870, 603}, {1871, 604},
    {1860, 593},  {1861, 594},  {1862, 595},  {1865, 598},     {1872, 598}, {1868, 601}, {1869, 602},
    {1873, 120},  {1874, 1450}, {1875, 1469}, {1735, 605},     {1647, 606}, {1185, 607}, {1947, 613},
    {1949, 725},  {1054, 608},  {1056, 609},  {1732, 610},     {1734, 611}, {1733, 612}, {1055, 1022},
    {1057, 1018}, {1058, 1023}, {IDOK, 228},  {IDCANCEL, 229},
};

// The tool controls, shown only for a path group.
constexpr int kToolControls[] = {1409, 1410, 1411, 1873, 1874, 1875, 2121, 1383};

}  // namespace

// The mode flags still have their defaults here, because the caller sets them after construction.
// The constructor therefore builds the controls of all modes and leaves the choice between them to
// OnInitDialog.
CDlgInfillPathParameter::CDlgInfillPathParameter(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    CreateControls();
}

// Builds the layout in two halves, so that the right one can be hidden as a whole for a contour.
// The ids given here are the ones DoDataExchange, kControlTexts and the show and enable calls use,
// so a control must keep its id in all of them.
void CDlgInfillPathParameter::CreateControls() {
    // Placeholders: the language texts replace them when the dialog opens.
    auto edit = [this](int id) {
        QLineEdit* e = AddEdit(id);
        e->setMinimumWidth(70);
        return e;
    };
    auto unit = [this] { return AddLabel(-1, "mminch"); };

    // Left half: depths, the contour options and the tool.
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    QGroupBox* depth = AddGroup(1859, QString());
    auto* depthGrid = new QGridLayout(depth);
    depthGrid->addWidget(AddLabel(1862, QString()), 0, 0);
    depthGrid->addWidget(edit(1403), 0, 1);
    depthGrid->addWidget(unit(), 0, 2);
    depthGrid->addWidget(AddCheck(1647, QString()), 0, 3);
    depthGrid->addWidget(AddLabel(1860, QString()), 1, 0);
    depthGrid->addWidget(edit(1404), 1, 1);
    depthGrid->addWidget(unit(), 1, 2);
    depthGrid->addWidget(AddLabel(1861, QString()), 2, 0);
    depthGrid->addWidget(edit(1406), 2, 1);
    depthGrid->addWidget(AddCheck(1185, QString()), 3, 0);
    depthGrid->addWidget(edit(1405), 3, 1);
    depthGrid->addWidget(unit(), 3, 2);
    leftLayout->addWidget(depth);

    QGroupBox* contour = AddGroup(1864, QString());
    auto* contourGrid = new QGridLayout(contour);
    // The group makes the three sides exclude one another, and DDX_Radio reaches it again through
    // the button's group().
    auto* sides = new QButtonGroup(this);
    contourGrid->addWidget(AddRadio(1055, {}, sides), 0, 0);
    contourGrid->addWidget(AddRadio(1057, {}, sides), 0, 1);
    contourGrid->addWidget(AddRadio(1058, {}, sides), 0, 2);
    contourGrid->addWidget(AddCheck(1949, QString()), 1, 0, 1, 3);
    contourGrid->addWidget(AddLabel(1875, QString()), 2, 0);
    contourGrid->addWidget(edit(1411), 2, 1, 1, 2);
    leftLayout->addWidget(contour);

    auto* tool = new QGridLayout;
    QLineEdit* toolText = edit(1383);
    // Read-only because the text is made by ToolTextOf. DoDataExchange also reads it back into
    // m_strToolInfo, which decides whether OK is enabled, so typed text must not get in.
    toolText->setReadOnly(true);
    toolText->setMinimumWidth(160);
    tool->addWidget(toolText, 0, 0, 1, 2);
    QPushButton* toolButton = AddButton(2121, QString());
    toolButton->setIcon(LoadBitmapResource(kToolAssignBitmap));
    toolButton->setIconSize(QSize(32, 32));
    toolButton->setFixedSize(44, 40);
    tool->addWidget(toolButton, 0, 2);
    tool->addWidget(AddLabel(1873, QString()), 1, 0);
    tool->addWidget(edit(1409), 1, 1, 1, 2);
    tool->addWidget(AddLabel(1874, QString()), 2, 0);
    tool->addWidget(edit(1410), 2, 1, 1, 2);
    tool->addWidget(AddLabel(1872, QString()), 3, 0);
    QLineEdit* cutterShown = edit(1408);
    // Only a mirror of the cutter size in 1407, kept up by ShowCutterSize and OnCutterSizeChanged;
    // it is not read back.
    cutterShown->setReadOnly(true);
    tool->addWidget(cutterShown, 3, 1);
    // This unit label has no id of its own (-1), so the pointer is kept to let OnInitDialog hide
    // it together with 1408.
    m_pCutterShownUnit = unit();
    tool->addWidget(m_pCutterShownUnit, 3, 2);
    leftLayout->addLayout(tool);
    leftLayout->addStretch();

    // Right half: the infill pattern; hidden for a contour, which makes the window narrower.
    auto* right = new QWidget(this);
    // OnInitDialog finds the panel by this name when it hides the infill half.
    right->setObjectName(kInfillPanelName);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    QGroupBox* infill = AddGroup(1863, QString());
    auto* infillGrid = new QGridLayout(infill);
    infillGrid->addWidget(AddLabel(1865, QString()), 0, 0);
    infillGrid->addWidget(edit(1407), 0, 1);
    infillGrid->addWidget(unit(), 0, 2);
    infillGrid->addWidget(AddLabel(1868, QString()), 1, 0);
    infillGrid->addWidget(edit(1622), 1, 1);
    infillGrid->addWidget(AddLabel(-1, QStringLiteral("°")), 1, 2);
    infillGrid->addWidget(AddLabel(1869, QString()), 2, 0);
    infillGrid->addWidget(edit(1623), 2, 1);
    rightLayout->addWidget(infill);

    auto* patterns = new QHBoxLayout;
    QGroupBox* scan = AddGroup(1866, QString());
    auto* scanLayout = new QVBoxLayout(scan);
    auto* scans = new QButtonGroup(this);
    scanLayout->addWidget(AddRadio(1054, {}, scans));
    scanLayout->addWidget(AddRadio(1056, {}, scans));
    scanLayout->addStretch();
    patterns->addWidget(scan);
    QGroupBox* contourType = AddGroup(1867, QString());
    auto* typeLayout = new QGridLayout(contourType);
    auto* types = new QButtonGroup(this);
    typeLayout->addWidget(AddRadio(1732, {}, types), 0, 0, 1, 2);
    typeLayout->addWidget(AddRadio(1734, {}, types), 1, 0, 1, 2);
    // The rows run 1732, 1734, 1733, and DoDataExchange lists them in that same order: 1733 stands
    // for contour type 2, not 1.
    typeLayout->addWidget(AddRadio(1733, {}, types), 2, 0, 1, 2);
    typeLayout->addWidget(AddCheck(1735, QString()), 3, 0);
    typeLayout->addWidget(edit(1621), 3, 1);
    patterns->addWidget(contourType);
    rightLayout->addLayout(patterns);

    auto* last = new QHBoxLayout;
    QGroupBox* overlap = AddGroup(1870, QString());
    auto* overlapLayout = new QHBoxLayout(overlap);
    overlapLayout->addWidget(edit(1624));
    overlapLayout->addWidget(AddLabel(-1, "%"));
    last->addWidget(overlap);
    QGroupBox* options = AddGroup(1871, QString());
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(AddCheck(1947, QString()));
    last->addWidget(options);
    rightLayout->addLayout(last);
    rightLayout->addStretch();

    auto* halves = new QHBoxLayout;
    halves->addWidget(left);
    halves->addWidget(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QString()));
    buttons->addWidget(AddCancelButton(QString()));
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(halves);
    outer->addLayout(buttons);

    SetFieldLabel(1403, 1862);
    SetFieldLabel(1404, 1860);
    SetFieldLabel(1406, 1861);
    SetFieldLabel(1407, 1865);
    SetFieldLabel(1622, 1868);
    SetFieldLabel(1623, 1869);
    SetFieldLabel(1409, 1873);
    SetFieldLabel(1410, 1874);
    SetFieldLabel(1411, 1875);
    SetFieldRange(1403, "m_dTotalDepth", FieldUnit::Length);
    SetFieldRange(1404, "m_dStepDepth", FieldUnit::Length);
    SetFieldRange(1405, "m_dLastDepth", FieldUnit::Length);
    // The count gets an explicit range of 0 to kMaxLayers. Zero is allowed, which is why
    // SyncStepAndCount tests for it before dividing.
    SetFieldRange(1406, ruviri::Count(0, kMaxLayers), "layers");
    SetFieldRange(1407, "m_dCutterradius", FieldUnit::Length);
    SetFieldRange(1622, "m_dInfillInclination");
    SetFieldRange(1623, "m_dOvershootOptDistance", FieldUnit::Length);
    SetFieldRange(1621, "m_iContourLaps");
    SetFieldRange(1624, "m_iOverlapRate");

    // The check boxes use clicked, which setChecked does not emit. Writing the members to the
    // controls with UpdateData(FALSE) therefore does not run these handlers again.
    connect(qobject_cast<QCheckBox*>(GetDlgItem(1647)), &QCheckBox::clicked, this,
            [this] { OnAllThickness(); });
    connect(qobject_cast<QCheckBox*>(GetDlgItem(1185)), &QCheckBox::clicked, this, [this] { OnLastDepth(); });
    connect(qobject_cast<QCheckBox*>(GetDlgItem(1735)), &QCheckBox::clicked, this, [this] { OnLimitLaps(); });
    // textChanged, unlike clicked, also comes when the program sets the text, so the mirror in
    // 1408 follows a picked tool as well as typing.
    connect(qobject_cast<QLineEdit*>(GetDlgItem(1407)), &QLineEdit::textChanged, this,
            [this] { OnCutterSizeChanged(); });
    connect(toolButton, &QPushButton::clicked, this, [this] { OnToolButton(); });
}

// In millimetres, as the card holds it. Without a card the thickness is 0, so ValidateTotalDepth
// would cut a positive total down to 0.
double CDlgInfillPathParameter::MaterialThickness() const {
    return m_pCard != nullptr ? m_pCard->m_Para.m_dMaterialThickness : 0.0;
}

// The three lengths must be in the same unit. With total 10, last 1 and step 2 the depth is 9, the
// quotient 4 and the rest 1, which gives 5 layers; with step 3 the rest is 0 and the count is 3. A
// rest of 0.04 adds no layer, so small rounding left over from a division does not raise the
// count.
int CDlgInfillPathParameter::LayerCountOf(double total, double step, double last, int count) {
    if (step == 0.0) {
        return count;
    }
    const double depth = total - last;
    const double quotient = std::trunc(depth / step);
    // A count beyond the int range means nothing to cut in layers: keep the old one.
    if (!std::isfinite(quotient) || std::fabs(quotient) > 1e9) {
        // The test must come before the cast: converting a double outside the int range to int is
        // undefined in C++. It also catches infinity and NaN from extreme inputs.
        return count;
    }
    // The quotient is truncated towards zero, so for a positive depth and step the layers counted
    // so far never exceed the depth; the rest decides about one more.
    int layers = static_cast<int>(quotient);
    if (std::fabs(depth - layers * step) > kLayerRestTolerance) {
        ++layers;
    }
    return layers;
}

// The kind number is an offset into the language table: kind 2 reads text 1410. If that text is
// empty, the result for a tool named "A" is "[3#]A", as the number shown counts from 1.
CString CDlgInfillPathParameter::ToolTextOf(const CMillToolInfo& tool) {
    CString kind = GetLangText(kFirstToolKindText + tool.m_iType);
    if (kind.IsEmpty()) {
        kind.Format("%d#", tool.m_iType + 1);
    }
    return "[" + kind + "]" + tool.m_strName;
}

// Visibility is settled first, then the values are loaded, then the enabled states are derived
// from the loaded flags, and the texts and size come last. Moving the load behind the EnableItem
// calls would leave fields enabled according to the default flags instead of the loaded ones.
BOOL CDlgInfillPathParameter::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    if (m_bContour) {
        ShowItem(1872, true);
        ShowItem(1408, true);
        // Hiding the panel hides its child controls too, but they still exist and still take part
        // in DoDataExchange.
        if (QWidget* right = findChild<QWidget*>(kInfillPanelName)) {
            right->hide();
            // Marks the panel as hidden on purpose, so that showing the dialog does not show it
            // along with the other children.
            right->setAttribute(Qt::WA_WState_ExplicitShowHide, true);
        }
    } else {
        // Infill has no side, no distance field 1411 and no mirror of the cutter size, so these go
        // while the rest of the left half stays.
        for (int id : {1055, 1057, 1058, 1411, 1875, 1872, 1408}) {
            ShowItem(id, false);
        }
        m_pCutterShownUnit->hide();
    }
    if (m_bPathGroup) {
        ShowItem(1947, false);
        // Its only control is hidden.
        ShowItem(1871, false);
        EnableItem(IDOK, false);
        if (m_bEdit) {
            EnableItem(1406, false);
            EnableItem(1623, false);
            LoadFromGroup();
            // LoadFromGroup sets neither of these two, and GetGroupValues writes neither back.
            // Both show 0, and their fields were disabled above.
            m_iLayerCount = 0;
            m_dOvershootOptDistance = 0.0;
        } else {
            LoadFromMachine();
        }
        // In edit mode LoadFromGroup has just set the tool text, so OK opens at once. A new group
        // normally starts with an empty text and waits for OnToolButton.
        EnableItem(IDOK, !m_strToolInfo.IsEmpty());
        // In a path group the cutter size is not typed: picking a tool or loading a group takes it
        // from the tool's m_dPara1.
        EnableItem(1407, false);
    } else {
        // The machine's parameters know no tool, side or reversed direction, so those controls go,
        // and OK is not tied to a tool.
        for (int id : kToolControls) {
            ShowItem(id, false);
        }
        for (int id : {1055, 1057, 1058, 1949}) {
            ShowItem(id, false);
        }
        // A contour group box without a visible control would stand empty.
        ShowItem(1864, false);
        LoadFromMachine();
    }
    SetApplicationIcon();
    // The same three rules are applied again by OnAllThickness, OnLastDepth and OnLimitLaps when
    // the user clicks the boxes; a change here belongs there too.
    EnableItem(1403, m_bAllThickness == 0);
    EnableItem(1405, m_bEnableLastDepth != 0);
    EnableItem(1621, m_bLimitTimes != 0);
    SetTexts();
    UpdateUnitLabels();
    UpdateData(FALSE);
    // Comes after hiding and after the texts, since both change the space the layout needs.
    adjustSize();
    return TRUE;
}

void CDlgInfillPathParameter::SetTexts() {
    SetWindowText(GetLangText(kTextCaption));
    for (const auto& entry : kControlTexts) {
        SetLangText(entry.id, entry.text);
    }
}

// Copies the machine record into the members and shows them. Without a card the members keep the
// values they had.
void CDlgInfillPathParameter::LoadFromMachine() {
    if (m_pCard == nullptr) {
        return;
    }
    const MachineParameters& p = m_pCard->m_Para;
    m_dTotalDepth = MmToUnit(p.m_dTotalDepth);
    m_dStepDepth = MmToUnit(p.m_dStepDepth);
    m_dLastDepth = MmToUnit(p.m_dLastDepth);
    m_dCutterradius = MmToUnit(p.m_dCutterradius);
    m_bAllThickness = p.m_bAllThickness;
    m_bEnableLastDepth = p.m_bEnableLastDepth;
    m_dInfillInclination = p.m_dInfillInclination;
    m_iContourLaps = p.m_iContourLaps;
    m_bLimitTimes = p.m_bLimitTimes;
    m_dOvershootOptDistance = p.m_dOvershootOptDistance;
    m_iContourType = p.m_iContourType;
    m_iScanType = p.m_iScanType;
    m_iOverlapRate = p.m_iOverlapRate;
    m_bInfillModeandBound = p.m_bInfillModeandBound;
    // The count is not taken from the record but derived from the three depths; with a step of 0
    // the present count stays.
    m_iLayerCount = LayerCountOf(m_dTotalDepth, m_dStepDepth, m_dLastDepth, m_iLayerCount);
    // Besides checking the total, this call writes the members to the controls.
    ValidateTotalDepth();
}

// Works on the dialog's own copy of the group, so the caller's group stays as it is until
// GetGroupValues is called on it. What is read here has its counterpart there, and a new group
// value needs a line in both.
void CDlgInfillPathParameter::LoadFromGroup() {
    const PathGroup& g = m_PathGroup;
    m_MillToolInfo = g.m_tool;
    m_dTotalDepth = MmToUnit(g.m_dTotalDepth);
    m_dStepDepth = MmToUnit(g.m_dStepDepth);
    m_dLastDepth = MmToUnit(g.m_dLastDepth);
    m_iCurrentContourProcess = g.m_iCurrentContourProcess;
    m_bReverseDir = g.m_bReverseDir;
    m_dInfillInclination = g.m_dInfillInclination;
    m_iContourLaps = g.m_iContourLaps;
    m_iContourType = g.m_iContourType;
    m_iScanType = g.m_iScanType;
    m_iOverlapRate = g.m_iOverlapRate;
    m_bLimitTimes = g.m_bLimitTimes;
    m_dLastDepthDis = g.m_dLastDepthDis;
    m_dToolSpeed = g.m_dToolSpeed;
    m_dCompensation = g.m_dCompensation;
    // Needs m_MillToolInfo, set at the top. The size belongs to the tool and has no field of its
    // own in what is read from the group.
    m_dCutterradius = MmToUnit(m_MillToolInfo.m_dPara1);
    m_strToolInfo = ToolTextOf(m_MillToolInfo);
    ValidateTotalDepth();
    EnableItem(IDOK, true);
}

void CDlgInfillPathParameter::ShowCutterSize() {
    if (auto* shown = qobject_cast<QLineEdit*>(GetDlgItem(1408))) {
        // Three decimals, the same format as in OnCutterSizeChanged: 1.5 appears as 1.500.
        shown->setText(QString::asprintf("%.3f", m_dCutterradius));
    }
}

// The value is the position of the checked button within ids, so the order of the list defines the
// meaning of the stored number. With {1732, 1734, 1733} a checked 1733 stores 2. When no button is
// checked, saving leaves value as it was; when value matches no position, loading leaves all
// buttons unchecked.
void CDlgInfillPathParameter::DDX_Radio(CDataExchange& dx, std::initializer_list<int> ids, int& value) {
    if (dx.Failed()) {
        return;
    }
    int index = 0;
    for (int id : ids) {
        auto* button = qobject_cast<QRadioButton*>(GetDlgItem(id));
        if (button == nullptr) {
            // A missing control still uses up its position, otherwise the numbers of the buttons
            // after it would shift.
            ++index;
            continue;
        }
        if (dx.m_bSaveAndValidate) {
            if (button->isChecked()) {
                value = index;
                return;
            }
        } else {
            // Unchecking needs the group's exclusivity off for a moment when no value matches.
            QButtonGroup* group = button->group();
            const bool exclusive = group != nullptr && group->exclusive();
            if (group != nullptr) {
                // Qt does not let the checked button of an exclusive group be unchecked, so
                // setChecked(false) would have no effect on it.
                group->setExclusive(false);
            }
            button->setChecked(index == value);
            if (group != nullptr) {
                group->setExclusive(exclusive);
            }
        }
        ++index;
    }
}

// The one place where members and controls meet, for both directions. Controls hidden by the mode
// are not left out.
void CDlgInfillPathParameter::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1403, m_dTotalDepth);
    DDX_Text(dx, 1404, m_dStepDepth);
    DDX_Text(dx, 1406, m_iLayerCount);
    DDX_Text(dx, 1405, m_dLastDepth);
    DDX_Check(dx, 1647, m_bAllThickness);
    DDX_Check(dx, 1185, m_bEnableLastDepth);
    DDX_Text(dx, 1407, m_dCutterradius);
    DDX_Text(dx, 1622, m_dInfillInclination);
    DDX_Text(dx, 1623, m_dOvershootOptDistance);
    DDX_Radio(dx, {1054, 1056}, m_iScanType);
    DDX_Radio(dx, {1732, 1734, 1733}, m_iContourType);
    DDX_Check(dx, 1735, m_bLimitTimes);
    DDX_Text(dx, 1621, m_iContourLaps);
    DDX_Text(dx, 1624, m_iOverlapRate);
    DDX_Check(dx, 1947, m_bInfillModeandBound);
    DDX_Radio(dx, {1055, 1057, 1058}, m_iCurrentContourProcess);
    DDX_Check(dx, 1949, m_bReverseDir);
    DDX_Text(dx, 1383, m_strToolInfo);
    DDX_Text(dx, 1409, m_dToolSpeed);
    DDX_Text(dx, 1410, m_dCompensation);
    DDX_Text(dx, 1411, m_dLastDepthDis);
    // 1408 has no exchange line of its own, so it is refreshed whenever the members are written to
    // the controls.
    if (!dx.m_bSaveAndValidate && !dx.Failed()) {
        ShowCutterSize();
    }
}

// Finds out which field was changed by comparing the members before and after reading. The step
// comes first, then the count, then the last depth, so a new step wins when both step and count
// were changed. With total 10 and last 1, a new step of 3 gives 3 layers and a new count of 4
// gives a step of 2.25. A change of the total alone alters neither.
void CDlgInfillPathParameter::SyncStepAndCount() {
    // These must be taken before UpdateData(TRUE), which overwrites the members.
    const double oldStep = m_dStepDepth;
    const int oldCount = m_iLayerCount;
    const double oldLast = m_dLastDepth;
    if (!UpdateData(TRUE)) {
        return;
    }
    const double depth = m_dTotalDepth - m_dLastDepth;
    if (m_dStepDepth != oldStep) {
        m_iLayerCount = LayerCountOf(m_dTotalDepth, m_dStepDepth, m_dLastDepth, m_iLayerCount);
    } else if (m_iLayerCount != oldCount) {
        // A count of 0 cannot divide the depth, so the step stays as it was.
        if (m_iLayerCount != 0) {
            m_dStepDepth = depth / m_iLayerCount;
        }
    } else if (m_dLastDepth != oldLast) {
        // A changed last depth keeps the step and recounts the layers. Only when there is no step
        // yet is the step worked out from the count.
        if (m_dStepDepth != 0.0) {
            m_iLayerCount = LayerCountOf(m_dTotalDepth, m_dStepDepth, m_dLastDepth, m_iLayerCount);
        } else if (m_iLayerCount != 0) {
            m_dStepDepth = depth / m_iLayerCount;
        }
    }
    UpdateData(FALSE);
}

// The thickness is in millimetres and the member in the display unit, so the total is converted
// for the comparison. With a thickness of 5 mm a total of 8 mm becomes 5 mm with a message, while
// the all-thickness flag sets 5 mm silently. Ends by writing the members to the controls, so a
// caller must have read the controls before.
void CDlgInfillPathParameter::ValidateTotalDepth() {
    const double thickness = MaterialThickness();
    if (m_bAllThickness != 0) {
        m_dTotalDepth = MmToUnit(thickness);
    } else if (UnitToMm(m_dTotalDepth) > thickness) {
        m_dTotalDepth = MmToUnit(thickness);
        AfxMessageBox(GetLangText(kTextAboveThickness), MB_OK | MB_ICONEXCLAMATION);
    }
    UpdateData(FALSE);
}

// Unticking only opens the field again: the total stays at the thickness, and the earlier total is
// not brought back.
void CDlgInfillPathParameter::OnAllThickness() {
    if (!UpdateData(TRUE)) {
        return;
    }
    if (m_bAllThickness != 0) {
        m_dTotalDepth = MmToUnit(MaterialThickness());
        EnableItem(1403, false);
    } else {
        EnableItem(1403, true);
    }
    UpdateData(FALSE);
}

void CDlgInfillPathParameter::OnLastDepth() {
    if (!UpdateData(TRUE)) {
        return;
    }
    if (m_bEnableLastDepth == 0) {
        // Switching the last depth off also clears it, since the layer count subtracts
        // m_dLastDepth without looking at the flag.
        m_dLastDepth = 0.0;
        EnableItem(1405, false);
    } else {
        EnableItem(1405, true);
    }
    UpdateData(FALSE);
}

void CDlgInfillPathParameter::OnLimitLaps() {
    if (!UpdateData(TRUE)) {
        return;
    }
    // Only the field is opened or closed; the number of laps in it is kept, so ticking the box
    // again finds it unchanged.
    EnableItem(1621, m_bLimitTimes != 0);
}

// Reads the one field directly instead of through UpdateData, because it runs on each keystroke
// and a half-typed number must not count as a failed entry. While the text is no number, the
// mirror keeps the last valid one.
void CDlgInfillPathParameter::OnCutterSizeChanged() {
    auto* size = qobject_cast<QLineEdit*>(GetDlgItem(1407));
    auto* shown = qobject_cast<QLineEdit*>(GetDlgItem(1408));
    double value = 0.0;
    if (size != nullptr && shown != nullptr && ParseDouble(size->text(), value)) {
        shown->setText(QString::asprintf("%.3f", value));
    }
}

void CDlgInfillPathParameter::OnToolButton() {
    const MillToolPicker& picker = GetMillToolPicker();
    if (!picker) {
        AfxMessageBox(GetLangText(kTextNoToolLibrary), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Takes in what was typed so far, because the UpdateData(FALSE) at the end writes all members
    // back and would otherwise undo it. A field that cannot be read stops the pick before the
    // picker opens.
    if (!UpdateData(TRUE)) {
        return;
    }
    const MillToolPick pick = picker(this);
    if (pick.result == MillToolPick::Result::Cancelled) {
        // Cancelling leaves the tool, its text and the state of OK as they were.
        return;
    }
    if (pick.result == MillToolPick::Result::Picked) {
        m_MillToolInfo = pick.tool;
        m_strToolInfo = ToolTextOf(m_MillToolInfo);
        EnableItem(IDOK, true);
        // The size is converted from millimetres for display, and the tool's m_dPara2 replaces a
        // speed typed before.
        m_dCutterradius = MmToUnit(m_MillToolInfo.m_dPara1);
        m_dToolSpeed = m_MillToolInfo.m_dPara2;
    } else {
        // Neither picked nor cancelled: the tool text is emptied and OK closed, so no path group
        // can be confirmed without a chosen tool. m_MillToolInfo itself keeps its former content.
        m_strToolInfo.Empty();
        EnableItem(IDOK, false);
    }
    UpdateData(FALSE);
}

// A path group touches nothing on the card: its values stay in the members for GetGroupValues.
// Otherwise the members go into m_Para in millimetres and are saved. In both cases a field that
// cannot be read keeps the dialog open.
void CDlgInfillPathParameter::OnOK() {
    if (m_bPathGroup) {
        if (!UpdateData(TRUE)) {
            return;
        }
        ValidateTotalDepth();
        accept();
        return;
    }
    if (!UpdateData(TRUE)) {
        return;
    }
    ValidateTotalDepth();
    // ValidateTotalDepth has rewritten the controls, so they are read once more; what is stored is
    // then what the fields show.
    if (!UpdateData(TRUE)) {
        return;
    }
    if (m_pCard != nullptr) {
        MachineParameters& p = m_pCard->m_Para;
        p.m_dTotalDepth = UnitToMm(m_dTotalDepth);
        p.m_dStepDepth = UnitToMm(m_dStepDepth);
        p.m_dLastDepth = UnitToMm(m_dLastDepth);
        p.m_dCutterradius = UnitToMm(m_dCutterradius);
        p.m_bAllThickness = m_bAllThickness;
        p.m_bEnableLastDepth = m_bEnableLastDepth;
        p.m_dInfillInclination = m_dInfillInclination;
        p.m_iContourLaps = m_iContourLaps;
        p.m_bLimitTimes = m_bLimitTimes;
        p.m_dOvershootOptDistance = m_dOvershootOptDistance;
        p.m_iContourType = m_iContourType;
        p.m_iScanType = m_iScanType;
        p.m_iOverlapRate = m_iOverlapRate;
        p.m_bInfillModeandBound = m_bInfillModeandBound;
        // A file that could not be written is told by the save itself; the values in memory hold.
        m_pCard->SaveParameters();
    }
    accept();
}

// The reverse of LoadFromGroup, with the depths converted back to millimetres. The cutter size is
// not written separately, since it travels inside the tool. The members are current only after a
// successful OnOK.
void CDlgInfillPathParameter::GetGroupValues(PathGroup& group) const {
    group.m_tool = m_MillToolInfo;
    group.m_dTotalDepth = UnitToMm(m_dTotalDepth);
    group.m_dStepDepth = UnitToMm(m_dStepDepth);
    group.m_dLastDepth = UnitToMm(m_dLastDepth);
    group.m_iCurrentContourProcess = m_iCurrentContourProcess;
    group.m_bReverseDir = m_bReverseDir;
    group.m_dInfillInclination = m_dInfillInclination;
    group.m_iContourLaps = m_iContourLaps;
    group.m_iContourType = m_iContourType;
    group.m_iScanType = m_iScanType;
    group.m_iOverlapRate = m_iOverlapRate;
    group.m_bLimitTimes = m_bLimitTimes;
    group.m_dLastDepthDis = m_dLastDepthDis;
    group.m_dToolSpeed = m_dToolSpeed;
    group.m_dCompensation = m_dCompensation;
}

bool CDlgInfillPathParameter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter recomputes and keeps the dialog open.
            SyncStepAndCount();
            event->accept();
            // Returning true ends the event here; passed on, the key could press the dialog's
            // default button and close it.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched) != nullptr &&
               isVisible()) {
        // Leaving a field recomputes, so that a click on OK or a check box sees the new values; a
        // field that holds no number is named then. Towards Cancel nothing is checked: Cancel
        // leaves whatever the fields hold.
        QWidget* next = QApplication::focusWidget();
        // A focus change to another window is left out; no focus widget at all still counts as
        // leaving. The flag stops a second run when a message shown during the check takes the
        // focus from a field.
        if (!m_bCheckingField && next != GetDlgItem(IDCANCEL) &&
            (next == nullptr || next->window() == this)) {
            m_bCheckingField = true;
            SyncStepAndCount();
            m_bCheckingField = false;
        }
    }
    // Focus events are passed on even after the check, so the field and the base class still see
    // them.
    return CSettingsDialog::eventFilter(watched, event);
}
