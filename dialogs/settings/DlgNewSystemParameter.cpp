/*
 * Shows the card's machine parameter set in one scrolling window and writes it back after the
 * checks pass. LoadAxisTables copies the set into dialog members, DoDataExchange moves them to and
 * from the controls, and OnOK runs store, checks, WriteToParameters and file save in that order.
 * One set of edits serves fourteen axes, so m_iSelectedAxis says whose values are shown, and
 * StoreCurrentAxis must run before it changes. Axis tables stay in millimetres while the edits and
 * other length members hold the display unit. Some handlers write into the live set at once;
 * OnCancel puts back the Q9 pair and the tool-setting points.
 */
#include "dialogs/settings/DlgNewSystemParameter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <variant>

#include "app/AppKeyFilter.h"
#include "app/document/DocDisplayState.h"
#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/SemaphoreLock.h"
#include "controls/ButtonST.h"
#include "controls/MyRadioButton.h"
#include "dialogs/settings/Dlg4Test.h"
#include "dialogs/settings/DlgAHomeOffsetSetting.h"
#include "dialogs/settings/DlgMachineMechanicsSetting.h"
#include "dialogs/settings/DlgModifyPassword.h"
#include "dialogs/settings/DlgMoveHead4Duidao.h"
#include "dialogs/settings/DlgPulseStepCal.h"
#include "dialogs/settings/DlgTapePara.h"
#include "dialogs/settings/PanelServices.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"

using P = MachineParameters;
using D = CDlgNewSystemParameter;

// The position in this list is the axis number used in every per-axis table. OnEncoderStepCal and
// OnHomeOffset test plain numbers (0 is X1, 1 is Y1, 3 is A1, 5 is A2, 7 is A3), so a reordering
// would have to reach them too.
const char* const CDlgNewSystemParameter::kAxisNames[kAxisCount] = {
    "X1", "Y1", "Z1", "A1", "Z2", "A2", "Z3", "A3", "Z4", "A4", "X2", "Y2", "Y41", "Y42"};

// One edit of the selected axis: its table in the dialog and in the parameter set, its label and
// whether it is a length.
struct CDlgNewSystemParameter::AxisField {
    int edit;
    int label;
    // Number of the language text that SetLanguageTexts puts on the label; defaultText only fills
    // it while the constructor builds the window.
    int labelText;
    const char* defaultText;
    // Pointers to member arrays: this->*field.table picks the array of one quantity, so a single
    // loop loads, shows and stores all of them.
    double (D::*table)[kAxisCount];
    double (P::*stored)[kAxisCount];
    // True makes ShowAxis and StoreCurrentAxis convert between the millimetres of the table and
    // the unit of the edit.
    bool length;
};

// The order counts: ShowAxis, DoDataExchange and StoreCurrentAxis walk this table with a running
// index into m_dAxisEdit. Pulse step must stay first, because RunPulseStepCalculator reads it as
// m_dAxisEdit[0]. Both travel entries share label 1867, and the constructor builds their two edits
// in one row.
const CDlgNewSystemParameter::AxisField CDlgNewSystemParameter::kAxisFields[] = {
    {kPulseStepEdit, 1861, 294, "Pulse step", &D::m_dPulseStep, &P::m_dPulseStep, false},
    {kMachiningSpeedEdit, 1862, 295, "Speed", &D::m_dMachiningSpeed, &P::m_dMachiningSpeed, false},
    {kManualAccEdit, 1863, 296, "Acceleration", &D::m_dManualAcc, &P::m_dManualAcc, false},
    {kManualDecEdit, 1864, 297, "Deceleration", &D::m_dManualDec, &P::m_dManualDec, false},
    {kHomingSpeedEdit, 1865, 298, "Homing speed", &D::m_dHomingSpeed, &P::m_dHomingSpeed, false},
    {kHomeOffsetEdit, 1866, 299, "Home offset", &D::m_dHomeOffset, &P::m_dHomeOffset, false},
    {kMinTravelEdit, 1867, 300, "Travel", &D::m_dAxisMinTrave, &P::m_dAxisMinTrave, true},
    {kMaxTravelEdit, 1867, 300, "Travel", &D::m_dAxisMaxTravel, &P::m_dAxisMaxTravel, true},
    {kBacklashEdit, 1868, 301, "Backlash", &D::m_dAxisBackLash, &P::m_dAxisBackLash, false},
    {kEncoderStepEdit, 1878, 1328, "Encoder step", &D::m_dPulseEncodeStep, &P::m_dPulseEncodeStep, false},
};

// An entry's position is its index in m_bChecks, found through IndexOf, and also decides its place
// in the option grid. A text number of 0 keeps the built-in caption in every language. Each entry
// needs a control in the window, since DoDataExchange goes through the whole table.
const CDlgNewSystemParameter::CheckField CDlgNewSystemParameter::kCheckFields[] = {
    {1981, "Cutter icons", 931, &P::m_bChangeCutterIconPos},
    {kLockOriginXCheck, "x", 984, &P::m_bLockOriginX},
    {kLockOriginYCheck, "y", 984, &P::m_bLockOriginY},
    {kToolPoint2Check, "2#", 0, &P::m_bUsingDuidao2},
    {kQ9Check, "Q9", 0, &P::m_bisS3},
    {kQ9TCheck, "T", 0, &P::m_bisS3_T},
    {2113, "K5-2080", 0, &P::m_bK52080},
    {2114, "M8-3050", 0, &P::m_bM83050},
    {2115, "New cutter", 1483, &P::m_bNewCutter},
    {1712, "Gear machine", 316, &P::m_bIsGearMachine},
    {2029, "New card for router", 1044, &P::m_bNewCard4Router},
    {1729, "Air area division", 317, &P::m_bIsAirAreaDivisionMode},
    {1730, "Dual pump", 1464, &P::m_bUseDualBump},
    {kPrinterCheck, "Printer", 1332, &P::m_bUsePrinterFun},
    {kTapeCheck, "Taping head", 1488, &P::m_bTapeFun},
    {2048, "Extended I/O", 1074, &P::m_bUsingExtendIO},
    {2035, "Router speed", 1056, &P::m_bRouterSpeedSetting},
    {2036, "X8 assist feed", 1079, &P::m_bX8AssistFeed},
    {1783, "Reverse pot direction", 320, &P::m_bReversePotDirection},
    {1559, "G-code dialog", 321, &P::m_bChcekUseGcodeDlg},
    {1560, "G-code to curves", 1606, &P::m_bGcodeTransfer2Curve},
    {kPulseStepFunctionCheck, "Pulse step function", 324, &P::m_bEnablePulseStepFunction},
    {1723, "Clear after cutting", 288, &P::m_bClearConfigurationaftercutting},
    {1727, "Only outer contour", 978, &P::m_bOnlyCutOutContour},
    {1728, "Precise inner/outer", 1363, &P::m_bRecoInoutPrecisely},
    {1731, "Inner/outer intersections", 1470, &P::m_bIdentifyInoutIntersect},
    {1612, "Show machined points", 287, &P::m_bDisplayMachinedPts},
    {1975, "Set ratio at start", 915, &P::m_bStartConfigurationSetRatio},
    {1976, "Do not save machine file", 1051, &P::m_bNotSaveMachineFile},
    {1557, "Auto home", 319, &P::m_bAutoHome},
    {1608, "Check limits", 318, &P::m_bCheckLimitStatus},
};
// Taken from the table, so loading, exchange and storing follow when an entry is added; m_bChecks
// has to hold at least this many values.
const int CDlgNewSystemParameter::kCheckFieldCount =
    static_cast<int>(sizeof(kCheckFields) / sizeof(kCheckFields[0]));

namespace {

// The position is the stored machine type: the constructor gives each radio its index as the group
// id, and DoDataExchange reads that id back.
constexpr int kTypeRadios[] = {D::kTypeRadio0, D::kTypeRadio1, D::kTypeRadio2, D::kTypeRadio3,
                               D::kTypeRadio4};
// The origin corners in the order of the stored index.
constexpr int kCornerTexts[] = {504, 506, 505, 503};
// The checks hidden and disabled in the template; their values pass through.
constexpr int kHiddenChecks[] = {1557, 1608};

// Holds the registered I/O window in a function-local static, which is created at the first call.
// It is empty until SetIOSettingWindow runs, and the returned reference lets that function assign
// to it.
std::function<void(QWidget*, CNewMotionCard*)>& IOSettingWindow() {
    static std::function<void(QWidget*, CNewMotionCard*)> run;
    return run;
}

// Replacement for the colour picker; while it is empty, ChooseColour opens Qt's own.
std::function<int(QWidget*, int)>& ColourChooser() {
    static std::function<int(QWidget*, int)> choose;
    return choose;
}

// Colours are packed with red in the low byte: 0x00FF8040 is red 64, green 128, blue 255. A picked
// colour lies between 0 and 0xFFFFFF, so -1 is free to mean that the user cancelled.
int ChooseColour(QWidget* parent, int current) {
    if (ColourChooser())
        return ColourChooser()(parent, current);
    const QColor start(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, parent);
    if (!chosen.isValid())
        return -1;
    return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString ToQ(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// The checks that sit in the groups rather than in the list of options.
bool PlacedInGroup(int id) {
    // An id listed here gets no cell in the option grid, so the constructor has to add its check
    // to a group itself.
    for (int placed : {1981, 2002, 2003, 1183, 2111, 2112, 2113, 2114, 2115})
        if (placed == id)
            return true;
    return false;
}

}  // namespace

// An empty function withdraws the window: HasIOSettingWindow then answers false and the next
// opening of the dialog disables the I/O button.
void SetIOSettingWindow(std::function<void(QWidget*, CNewMotionCard*)> run) {
    IOSettingWindow() = std::move(run);
}

bool HasIOSettingWindow() {
    return static_cast<bool>(IOSettingWindow());
}

// The function gets the parent and the current colour and returns the new one in the same packing;
// OnColour takes a negative result as cancelled.
void SetBackgroundColourChooser(std::function<int(QWidget*, int)> choose) {
    ColourChooser() = std::move(choose);
}

// Builds and wires the controls but loads no values; that is left to OnInitDialog. Most controls
// are found again by id through GetDlgItem, so the connections at the end have to come after every
// control they name.
CDlgNewSystemParameter::CDlgNewSystemParameter(QWidget* parent, CRuviRIDoc* doc, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card), m_pDoc(doc) {
    setWindowTitle(Utf8("System parameters"));
    // The groups scroll inside the window and the Save and Cancel row stays below them, so the
    // window fits the smallest screen the program runs on (1280 x 800) with every button in sight.
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("systemParameterScroll");
    // Lets the scroll area stretch the content with the window; bars appear only when the
    // content's minimum size no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* top = new QHBoxLayout(content);

    // The axis group.
    auto* axisGroup = AddGroup(1859, Utf8("Axes"));
    auto* axisGrid = new QGridLayout(axisGroup);
    axisGrid->addWidget(AddLabel(1860, Utf8("Axis")), 0, 0);
    m_pAxisCombo = AddCombo(kAxisCombo);
    axisGrid->addWidget(m_pAxisCombo, 0, 1, 1, 2);
    int row = 1;
    // One grid row per entry. The maximum travel is skipped because the minimum's row creates both
    // edits, so row grows only for entries that really take one.
    for (const AxisField& field : kAxisFields) {
        if (field.edit == kMaxTravelEdit)
            continue;
        axisGrid->addWidget(AddLabel(field.label, Utf8(field.defaultText)), row, 0);
        if (field.edit == kMinTravelEdit) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(AddEdit(kMinTravelEdit));
            pair->addWidget(AddEdit(kMaxTravelEdit));
            axisGrid->addLayout(pair, row, 1);
            axisGrid->addWidget(AddLabel(-1, Utf8("mminch")), row, 2);
        } else {
            axisGrid->addWidget(AddEdit(field.edit), row, 1);
        }
        SetFieldLabel(field.edit, field.label);
        if (field.edit == kPulseStepEdit)
            axisGrid->addWidget(AddButton(kPulseStepButton, Utf8("...")), row, 2);
        if (field.edit == kHomeOffsetEdit)
            axisGrid->addWidget(AddButton(kHomeOffsetButton, Utf8("...")), row, 2);
        if (field.edit == kEncoderStepEdit)
            axisGrid->addWidget(AddButton(kEncoderStepButton, Utf8("...")), row, 2);
        ++row;
    }
    // The loop passed over the maximum travel, so it gets the shared travel label here.
    SetFieldLabel(kMaxTravelEdit, 1867);
    // Each edit's range, of the member it is stored in.
    // The pulse and encoder steps keep their own check over every axis at the save.
    const std::pair<int, const char*> axisMembers[] = {
        {kMachiningSpeedEdit, "m_dMachiningSpeed"}, {kManualAccEdit, "m_dManualAcc"},
        {kManualDecEdit, "m_dManualDec"},           {kHomingSpeedEdit, "m_dHomingSpeed"},
        {kHomeOffsetEdit, "m_dHomeOffset"},         {kBacklashEdit, "m_dAxisBackLash"},
    };
    for (const auto& [edit, member] : axisMembers)
        SetFieldRange(edit, member);
    SetFieldRange(kMinTravelEdit, "m_dAxisMinTrave", FieldUnit::Length);
    SetFieldRange(kMaxTravelEdit, "m_dAxisMaxTravel", FieldUnit::Length);
    SetFieldRange(kTableSizeXEdit, "m_dTableSizeX", FieldUnit::Length);
    SetFieldRange(kTableSizeYEdit, "m_dTableSizeY", FieldUnit::Length);
    SetFieldRange(kOriginXEdit, "m_dTableOriginX", FieldUnit::Length);
    SetFieldRange(kOriginYEdit, "m_dTableOriginY", FieldUnit::Length);
    // The two point edits show point 1 or point 2 depending on the 2# check; the range of the
    // first point's members serves both.
    SetFieldRange(kToolPointXEdit, "m_dAutoDuidaoPtX", FieldUnit::Length);
    SetFieldRange(kToolPointYEdit, "m_dAutoDuidaoPtY", FieldUnit::Length);
    SetFieldRange(kFittingErrorEdit, "m_dFittingError");
    SetFieldRange(kPunchSpeedEdit, "m_dPunchSpeed");
    SetFieldRange(kDirectionShiftEdit, "m_dHuanxiangDis");
    axisGrid->addWidget(AddCheck(kDirCheck, Utf8("Reverse direction")), row++, 0, 1, 3);
    axisGrid->addWidget(AddCheck(kHomeDirCheck, Utf8("Reverse home direction")), row++, 0, 1, 3);
    for (int id : {kPulseStepButton, kHomeOffsetButton, kEncoderStepButton})
        static_cast<QPushButton*>(GetDlgItem(id))->setMaximumWidth(32);
    auto* left = new QVBoxLayout;
    left->addWidget(axisGroup);

    // Table size, origin and tool-setting point.
    auto* tableGroup = AddGroup(1869, Utf8("Table size"));
    auto* tableGrid = new QGridLayout(tableGroup);
    tableGrid->addWidget(new QLabel(Utf8("x"), tableGroup), 0, 0);
    tableGrid->addWidget(AddEdit(kTableSizeXEdit), 0, 1);
    tableGrid->addWidget(AddLabel(-1, Utf8("mminch")), 0, 2);
    tableGrid->addWidget(new QLabel(Utf8("y"), tableGroup), 1, 0);
    tableGrid->addWidget(AddEdit(kTableSizeYEdit), 1, 1);
    tableGrid->addWidget(AddLabel(-1, Utf8("mminch")), 1, 2);
    left->addWidget(tableGroup);

    auto* cornerGroup = AddGroup(1873, Utf8("Origin"));
    auto* cornerGrid = new QGridLayout(cornerGroup);
    cornerGrid->addWidget(AddLabel(1896, Utf8("Origin corner")), 0, 0);
    m_pCornerCombo = AddCombo(kOriginCornerCombo);
    cornerGrid->addWidget(m_pCornerCombo, 0, 1, 1, 2);
    auto* originGroup = AddGroup(1877, Utf8("Table origin"));
    auto* originGrid = new QGridLayout(originGroup);
    originGrid->addWidget(AddCheck(kLockOriginXCheck, Utf8("x")), 0, 0);
    originGrid->addWidget(new QLabel(Utf8("x"), originGroup), 0, 1);
    originGrid->addWidget(AddEdit(kOriginXEdit), 0, 2);
    originGrid->addWidget(AddLabel(-1, Utf8("mminch")), 0, 3);
    originGrid->addWidget(AddCheck(kLockOriginYCheck, Utf8("y")), 1, 0);
    originGrid->addWidget(new QLabel(Utf8("y"), originGroup), 1, 1);
    originGrid->addWidget(AddEdit(kOriginYEdit), 1, 2);
    originGrid->addWidget(AddLabel(-1, Utf8("mminch")), 1, 3);
    cornerGrid->addWidget(originGroup, 1, 0, 1, 3);
    cornerGrid->addWidget(AddCheck(1981, Utf8("Cutter icons")), 2, 0, 1, 3);
    left->addWidget(cornerGroup);

    auto* pointGroup = AddGroup(1870, Utf8("Tool-setting point"));
    auto* pointGrid = new QGridLayout(pointGroup);
    pointGrid->addWidget(new QLabel(Utf8("x"), pointGroup), 0, 0);
    pointGrid->addWidget(AddEdit(kToolPointXEdit), 0, 1);
    pointGrid->addWidget(AddLabel(-1, Utf8("mminch")), 0, 2);
    pointGrid->addWidget(new QLabel(Utf8("y"), pointGroup), 1, 0);
    pointGrid->addWidget(AddEdit(kToolPointYEdit), 1, 1);
    pointGrid->addWidget(AddLabel(-1, Utf8("mminch")), 1, 2);
    pointGrid->addWidget(AddCheck(kToolPoint2Check, Utf8("2#")), 2, 0);
    pointGrid->addWidget(AddButton(kHeadPositionButton, Utf8("Position head")), 2, 1, 1, 2);
    left->addWidget(pointGroup);
    left->addStretch();
    top->addLayout(left);

    // Machine type and options.
    auto* right = new QVBoxLayout;
    auto* typeGroup = AddGroup(1876, Utf8("Machine type"));
    auto* typeGrid = new QGridLayout(typeGroup);
    m_pTypeGroup = new QButtonGroup(this);
    const char* typeTexts[] = {"Flatbed cutter", "Type 1", "Type 2", "Type 3", "Type 4"};
    // The group id equals the machine type. Three radios fit in a row, so index 4 lands in row 1,
    // column 1.
    for (int index = 0; index < 5; ++index) {
        auto* radio = new CMyRadioButton(Utf8(typeTexts[index]), this);
        radio->setObjectName(ControlName(kTypeRadios[index]));
        m_pTypeGroup->addButton(radio, index);
        typeGrid->addWidget(radio, index / 3, index % 3);
    }
    // Hidden but still in the group: a stored type 3 checks this radio and is read back as 3, so
    // it survives a save until another type is clicked.
    GetDlgItem(kTypeRadio3)->hide();
    typeGrid->addWidget(AddCheck(kQ9Check, Utf8("Q9")), 2, 0);
    typeGrid->addWidget(AddCheck(kQ9TCheck, Utf8("T")), 2, 1);
    typeGrid->addWidget(AddCheck(2113, Utf8("K5-2080")), 3, 0);
    typeGrid->addWidget(AddCheck(2114, Utf8("M8-3050")), 3, 1);
    typeGrid->addWidget(AddCheck(2115, Utf8("New cutter")), 3, 2);
    right->addWidget(typeGroup);

    auto* optionGrid = new QGridLayout;
    int option = 0;
    // Only checks placed here advance the counter, so those in the groups leave no gaps. With two
    // columns, option 5 goes to row 2, column 1.
    for (const CheckField& field : kCheckFields) {
        if (PlacedInGroup(field.id))
            continue;
        QCheckBox* check = AddCheck(field.id, Utf8(field.defaultText));
        // The taping check shares its cell with the button for its settings, which is shown only
        // while the check is set.
        if (field.id == kTapeCheck) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(check);
            QPushButton* tape = AddButton(kTapeButton, Utf8("..."));
            tape->setMaximumWidth(32);
            pair->addWidget(tape);
            optionGrid->addLayout(pair, option / 2, option % 2);
        } else {
            optionGrid->addWidget(check, option / 2, option % 2);
        }
        ++option;
    }
    // The controls have to exist although nobody sees them, because DoDataExchange reads and
    // writes each check of the table.
    for (int id : kHiddenChecks) {
        GetDlgItem(id)->hide();
        GetDlgItem(id)->setEnabled(false);
    }
    right->addLayout(optionGrid);
    auto* valueGrid = new QGridLayout;
    valueGrid->addWidget(AddLabel(1879, Utf8("Fitting error")), 0, 0);
    valueGrid->addWidget(AddEdit(kFittingErrorEdit), 0, 1);
    SetFieldLabel(kFittingErrorEdit, 1879);
    valueGrid->addWidget(AddLabel(1880, Utf8("Punch speed")), 1, 0);
    valueGrid->addWidget(AddEdit(kPunchSpeedEdit), 1, 1);
    SetFieldLabel(kPunchSpeedEdit, 1880);
    valueGrid->addWidget(AddLabel(2176, Utf8("Background")), 2, 0);
    m_pColourButton = new CButtonST(this);
    m_pColourButton->setObjectName(ControlName(kColourButton));
    m_pColourButton->setMinimumWidth(60);
    valueGrid->addWidget(m_pColourButton, 2, 1);
    // The edit stays hidden, yet DoDataExchange carries m_dHuanxiangDis through it, so the value
    // needs this control on its way from the parameter set and back.
    QLineEdit* shift = AddEdit(kDirectionShiftEdit);
    shift->hide();
    shift->setEnabled(false);
    for (int id : {1383, 1384, 1385}) {
        QLineEdit* unused = AddEdit(id);
        unused->hide();
        unused->setEnabled(false);
    }
    right->addLayout(valueGrid);

    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
    } actions[] = {
        {kIOSettingButton, "I/O settings"}, {kPortTestButton, "Port test"}, {kMechanicsButton, "Mechanics"}};
    for (const auto& action : actions)
        buttons->addWidget(AddButton(action.id, Utf8(action.text)));
    buttons->addStretch();
    QPushButton* save = AddButton(kSaveButton, Utf8("Save"));
    QPushButton* cancel = AddButton(kCancelButton, Utf8("Cancel"));
    save->setDefault(true);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    right->addStretch();
    // Without a system password anyone reaches this window: it says so and offers to set one.
    auto* password = new QHBoxLayout;
    m_pNoPasswordNotice = new QLabel(this);
    m_pNoPasswordNotice->setObjectName(QStringLiteral("noPasswordNotice"));
    m_pNoPasswordNotice->setWordWrap(true);
    m_pNoPasswordNotice->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_pSetPasswordButton = new QPushButton(this);
    m_pSetPasswordButton->setObjectName(QStringLiteral("setPasswordButton"));
    // Qt makes push buttons in a dialog auto-default, which lets Enter press one that has the
    // focus. Turning that off keeps Enter from opening the password change.
    m_pSetPasswordButton->setAutoDefault(false);
    password->addWidget(m_pNoPasswordNotice, 1);
    password->addWidget(m_pSetPasswordButton);
    top->addLayout(right);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    outer->addLayout(password);
    outer->addLayout(buttons);
    // The scroll area and the button row are kept as members because FitToScreen measures both.
    m_pScroll = scroll;
    m_pButtonRow = buttons;

    // Pairs each control with its click handler. The three visible types 0 to 2 share
    // OnMachineType, while type 4 goes to OnQ9 because it brings up the extra checks; the hidden
    // type 3 has no handler.
    const struct {
        int id;
        void (D::*handler)();
    } clicks[] = {{kSaveButton, &D::OnOK},
                  {kCancelButton, &D::OnCancel},
                  {kIOSettingButton, &D::OnIOSetting},
                  {kEncoderStepButton, &D::OnEncoderStepCal},
                  {kHomeOffsetButton, &D::OnHomeOffset},
                  {kPulseStepFunctionCheck, &D::OnPulseStepFunction},
                  {kTypeRadio0, &D::OnMachineType},
                  {kTypeRadio1, &D::OnMachineType},
                  {kTypeRadio2, &D::OnMachineType},
                  {kTypeRadio4, &D::OnQ9},
                  {kQ9Check, &D::OnQ9},
                  {kPrinterCheck, &D::OnPrinter},
                  {kTapeCheck, &D::OnTape},
                  {kToolPoint2Check, &D::OnToolPoint2},
                  {kHeadPositionButton, &D::OnHeadPositioning},
                  {kColourButton, &D::OnColour}};
    // The handler is copied into the lambda, since the table and the loop variable are gone by the
    // time a click arrives.
    for (const auto& each : clicks) {
        connect(static_cast<QAbstractButton*>(GetDlgItem(each.id)), &QAbstractButton::clicked, this,
                [this, handler = each.handler] { (this->*handler)(); });
    }
    connect(static_cast<QAbstractButton*>(GetDlgItem(kPulseStepButton)), &QAbstractButton::clicked, this,
            [this] { RunPulseStepCalculator(false); });
    for (int id : {kLockOriginXCheck, kLockOriginYCheck})
        connect(static_cast<QAbstractButton*>(GetDlgItem(id)), &QAbstractButton::clicked, this,
                [this, id] { OnLockOrigin(id); });
    // textEdited reports only typing by the user. The setText calls behind UpdateData(FALSE) do
    // not raise it, so showing the other point does not write anything into the parameter set.
    for (int id : {kToolPointXEdit, kToolPointYEdit})
        connect(static_cast<QLineEdit*>(GetDlgItem(id)), &QLineEdit::textEdited, this,
                [this, id] { OnToolPointEdited(id); });
    // editingFinished comes on Enter or when the edit loses the focus, not on every key.
    connect(static_cast<QLineEdit*>(GetDlgItem(kMaxTravelEdit)), &QLineEdit::editingFinished, this,
            [this] { OnMaxTravelKillFocus(); });
    // activated is raised by a choice of the user but not by setCurrentIndex, so OnAxisChanged can
    // set the old entry again, and CheckPulseSteps can select an axis, without running this
    // handler.
    connect(m_pAxisCombo, qOverload<int>(&QComboBox::activated), this, [this] { OnAxisChanged(); });
    connect(m_pSetPasswordButton, &QPushButton::clicked, this, [this] { OnSetPassword(); });
    connect(static_cast<QAbstractButton*>(GetDlgItem(kPortTestButton)), &QAbstractButton::clicked, this,
            [this] {
                CDlg4Test dialog(this, m_pCard);
                dialog.DoModal();
            });
    connect(static_cast<QAbstractButton*>(GetDlgItem(kMechanicsButton)), &QAbstractButton::clicked, this,
            [this] {
                CDlgMachineMechanicsSetting dialog(this, m_pCard);
                dialog.DoModal();
            });
    connect(static_cast<QAbstractButton*>(GetDlgItem(kTapeButton)), &QAbstractButton::clicked, this, [this] {
        CDlgTapePara dialog(this, m_pCard);
        dialog.DoModal();
    });
    // A line edit has no signal for a double click, so eventFilter has to catch the event.
    GetDlgItem(kPulseStepEdit)->installEventFilter(this);
}

void CDlgNewSystemParameter::FitToScreen() {
    // As large as the groups need with their texts, but never beyond the screen or 1280 x 800 less
    // a title bar and a task bar; the groups scroll in what is left.
    QWidget* content = m_pScroll->widget();
    // The size hints have to reflect the final captions, so this function belongs after
    // SetLanguageTexts.
    content->adjustSize();
    const QMargins margins = layout()->contentsMargins();
    // A bar's width is added in both directions: a bar that appears along one side then takes no
    // room from the other and does not bring up a second one.
    const int scrollBar = m_pScroll->verticalScrollBar()->sizeHint().width();
    const QSize wanted(content->sizeHint().width() + margins.left() + margins.right() + scrollBar,
                       content->sizeHint().height() + m_pButtonRow->sizeHint().height() +
                           layout()->spacing() + margins.top() + margins.bottom() + scrollBar);
    QSize most(kMostWidth, kMostHeight);
    // Qt can return no primary screen, and then the fixed limit stands alone. Otherwise the
    // smaller value wins in each direction, after 40 pixels are taken off the height: 1920 x 1040
    // available counts as 1920 x 1000.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        most = most.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(wanted.boundedTo(most));
}

// Fills the window in a fixed order: members first, then the combo entries, then visibility and
// captions, then UpdateData(FALSE) for the values, and the size last.
BOOL CDlgNewSystemParameter::OnInitDialog() {
    SetApplicationIcon();
    m_iSelectedAxis = 0;
    // Everything below that asks m_bChecks, m_iMachineType or m_iOriginCorner relies on this load.
    LoadAxisTables();
    CSettingsDialog::OnInitDialog();
    m_pAxisCombo->clear();
    for (const char* name : kAxisNames)
        m_pAxisCombo->addItem(Utf8(name));
    m_pAxisCombo->setCurrentIndex(0);
    m_pCornerCombo->clear();
    for (int text : kCornerTexts)
        m_pCornerCombo->addItem(ToQ(GetLangText(text)));
    // A stored corner outside 0 to 3 shows the first entry. A stored 7, for example, selects entry
    // 0, and a save then writes 0.
    m_pCornerCombo->setCurrentIndex(m_iOriginCorner >= 0 && m_iOriginCorner < 4 ? m_iOriginCorner : 0);
    // The state is taken from m_bChecks and not from the check boxes, which are not filled until
    // UpdateData(FALSE) further down.
    ShowItem(kPulseStepButton, m_bChecks[IndexOf(kPulseStepFunctionCheck)] != 0);
    EnableItem(kOriginXEdit, m_bChecks[IndexOf(kLockOriginXCheck)] == 0);
    EnableItem(kOriginYEdit, m_bChecks[IndexOf(kLockOriginYCheck)] == 0);
    ShowItem(kTapeButton, m_bChecks[IndexOf(kTapeCheck)] != 0);
    // May clear the Q9 and T members for a type other than 4, so it has to run before
    // UpdateData(FALSE) shows them.
    ShowMachineTypeOptions();
    SetArrowKeyFilter(true);
    SetLanguageTexts();
    UpdateData(FALSE);
    SetBackgroundColor(kBackgroundColor);
    m_pColourButton->SetAllColors(static_cast<COLORREF>(m_color_bg), true);
    // Without a registered window the button is disabled, and its tooltip gives the reason.
    const bool ioWindow = HasIOSettingWindow();
    EnableItem(kIOSettingButton, ioWindow);
    GetDlgItem(kIOSettingButton)->setToolTip(ioWindow ? QString() : ToQ(GetLangText(kTextNoIOWindow)));
    ShowPasswordNotice();
    FitToScreen();
    return TRUE;
}

// Runs at opening and again after OnSetPassword. Only the password held in memory decides whether
// the notice and its button are seen.
void CDlgNewSystemParameter::ShowPasswordNotice() {
    const bool none = m_pCard->m_Para.m_strSystemPassword.IsEmpty();
    m_pNoPasswordNotice->setText(ToQ(GetLangText(kTextNoPassword)));
    m_pSetPasswordButton->setText(ToQ(GetLangText(kTextSetPassword)));
    m_pNoPasswordNotice->setVisible(none);
    m_pSetPasswordButton->setVisible(none);
}

// A cancelled change leaves at once. The notice is refreshed even when storing to the file failed,
// because it goes by the parameter set in memory.
void CDlgNewSystemParameter::OnSetPassword() {
    if (!RunSystemPasswordChange(this, m_pCard->m_Para, m_pDoc))
        return;
    // Stored now: whatever becomes of the other settings of this window, the password holds.
    CString error;
    if (!StoreSystemPassword(m_pCard->m_Para, m_pCard->GetParameterFilePath(), &error))
        AfxMessageBox(ruviri::FormatLangText(kTextPasswordNotStored, error), MB_OK | MB_ICONERROR);
    ShowPasswordNotice();
}

// An id that is not in the table gives 0, which is also the index of the first entry, so callers
// must pass ids from kCheckFields only.
int CDlgNewSystemParameter::IndexOf(int checkId) {
    for (int index = 0; index < kCheckFieldCount; ++index)
        if (kCheckFields[index].id == checkId)
            return index;
    return 0;
}

void CDlgNewSystemParameter::SetLanguageTexts() {
    SetWindowText(GetLangText(kTextCaption));
    // Pairs of control id and language text number; the captions of the axis labels and of the
    // option checks come from their own tables below.
    const int texts[][2] = {{1859, 292},
                            {1860, 293},
                            {1869, 302},
                            {1873, 306},
                            {1896, 930},
                            {1877, 945},
                            {1870, 303},
                            {kHeadPositionButton, 1435},
                            {1876, 311},
                            {kTypeRadio0, 312},
                            {kTypeRadio1, 313},
                            {kTypeRadio2, 314},
                            {kTypeRadio3, 315},
                            {kTypeRadio4, 1139},
                            {kDirCheck, 309},
                            {kHomeDirCheck, 310},
                            {1879, 1335},
                            {1880, 1466},
                            {2176, 190},
                            {kIOSettingButton, 325},
                            {kSaveButton, 326},
                            {kCancelButton, 327},
                            {kPortTestButton, 948},
                            {kMechanicsButton, 1045}};
    for (const auto& text : texts)
        SetLangText(text[0], text[1]);
    for (const AxisField& field : kAxisFields)
        SetLangText(field.label, field.labelText);
    for (const CheckField& field : kCheckFields)
        if (field.text != 0)
            SetLangText(field.id, field.text);
    UpdateUnitLabels();
}

// Fills all members from the card's set. Axis tables are copied in millimetres, whereas the table
// size, origin and tool-setting point are converted to the display unit right away, because
// DoDataExchange hands them to the edits as they are.
void CDlgNewSystemParameter::LoadAxisTables() {
    const P& p = m_pCard->m_Para;
    // Source and target arrays are both declared with kAxisCount elements, so the copy cannot run
    // past the end.
    for (const AxisField& field : kAxisFields)
        std::copy(std::begin(p.*field.stored), std::end(p.*field.stored), std::begin(this->*field.table));
    std::copy(std::begin(p.m_iDirFlag), std::end(p.m_iDirFlag), std::begin(m_iDirFlag));
    std::copy(std::begin(p.m_iHomeDir), std::end(p.m_iHomeDir), std::begin(m_iHomeDir));
    // No edit of this window shows these three tables; WriteToParameters copies them back.
    std::copy(std::begin(p.m_dMachiningvMax), std::end(p.m_dMachiningvMax), std::begin(m_dMachiningvMax));
    std::copy(std::begin(p.m_dMachiningaMax), std::end(p.m_dMachiningaMax), std::begin(m_dMachiningaMax));
    std::copy(std::begin(p.m_dMachiningdvMax), std::end(p.m_dMachiningdvMax), std::begin(m_dMachiningdvMax));
    // Must come before the two direction lines below, which replace its result for the first axis.
    // With a stored 0, ShowAxis finds no -1 and clears the check, and the lines below then set it.
    ShowAxis();
    // At opening any value but 1 reads as reversed; a later axis change asks for exactly -1.
    m_bDirCheck = m_iDirFlag[0] != 1 ? 1 : 0;
    m_bHomeDirCheck = m_iHomeDir[0] != 1 ? 1 : 0;
    m_dTableSizeX = MmToUnit(p.m_dTableSizeX);
    m_dTableSizeY = MmToUnit(p.m_dTableSizeY);
    m_dTableOriginX = MmToUnit(p.m_dTableOriginX);
    m_dTableOriginY = MmToUnit(p.m_dTableOriginY);
    // The same pair of edits serves both points; the stored 2# flag decides which one is shown
    // first.
    m_dToolPointX = MmToUnit(p.m_bUsingDuidao2 ? p.m_dAutoDuidaoPtX2 : p.m_dAutoDuidaoPtX);
    m_dToolPointY = MmToUnit(p.m_bUsingDuidao2 ? p.m_dAutoDuidaoPtY2 : p.m_dAutoDuidaoPtY);
    for (int index = 0; index < kCheckFieldCount; ++index)
        m_bChecks[index] = kCheckFields[index].Get(p);
    m_iMachineType = p.m_iMachineType;
    m_iOriginCorner = p.m_bOriginPosition;
    m_bMoveAxisWhenchangeCutter = p.m_bMoveAxisWhenchangeCutter != 0 ? 1 : 0;
    m_dFittingError = p.m_dFittingError;
    m_dPunchSpeed = p.m_dPunchSpeed;
    m_dHuanxiangDis = p.m_dHuanxiangDis;
    m_color_bg = p.m_color_bg;
    // From here on the opening values of the Q9 pair and both points are kept, because handlers
    // change them in the live set while the window is open and OnCancel needs them.
    m_bOpenedS3 = p.m_bisS3;
    m_bOpenedS3T = p.m_bisS3_T;
    m_dOpenedToolPoint[0] = p.m_dAutoDuidaoPtX;
    m_dOpenedToolPoint[1] = p.m_dAutoDuidaoPtY;
    m_dOpenedToolPoint[2] = p.m_dAutoDuidaoPtX2;
    m_dOpenedToolPoint[3] = p.m_dAutoDuidaoPtY2;
}

// Copies the selected axis from the tables into the edit members only. The caller has to follow
// with UpdateData(FALSE) to bring them on screen.
void CDlgNewSystemParameter::ShowAxis() {
    const int axis = m_iSelectedAxis;
    int index = 0;
    for (const AxisField& field : kAxisFields) {
        const double value = (this->*field.table)[axis];
        m_dAxisEdit[index++] = field.length ? MmToUnit(value) : value;
    }
    m_bDirCheck = m_iDirFlag[axis] == -1 ? 1 : 0;
    m_bHomeDirCheck = m_iHomeDir[axis] == -1 ? 1 : 0;
}

// Works in both directions: UpdateData(TRUE) reads the controls into the members,
// UpdateData(FALSE) shows the members. The origin corner is not exchanged here; WriteToParameters
// reads its combo directly.
void CDlgNewSystemParameter::DoDataExchange(CDataExchange& dx) {
    int index = 0;
    for (const AxisField& field : kAxisFields)
        DDX_Text(dx, field.edit, m_dAxisEdit[index++]);
    DDX_Check(dx, kDirCheck, m_bDirCheck);
    DDX_Check(dx, kHomeDirCheck, m_bHomeDirCheck);
    DDX_Text(dx, kTableSizeXEdit, m_dTableSizeX);
    DDX_Text(dx, kTableSizeYEdit, m_dTableSizeY);
    DDX_Text(dx, kOriginXEdit, m_dTableOriginX);
    DDX_Text(dx, kOriginYEdit, m_dTableOriginY);
    DDX_Text(dx, kToolPointXEdit, m_dToolPointX);
    DDX_Text(dx, kToolPointYEdit, m_dToolPointY);
    DDX_Text(dx, kFittingErrorEdit, m_dFittingError);
    DDX_Text(dx, kPunchSpeedEdit, m_dPunchSpeed);
    DDX_Text(dx, kDirectionShiftEdit, m_dHuanxiangDis);
    for (int i = 0; i < kCheckFieldCount; ++i)
        DDX_Check(dx, kCheckFields[i].id, m_bChecks[i]);
    // After a wrong entry the machine type keeps its previous value.
    if (dx.Failed())
        return;
    if (dx.m_bSaveAndValidate) {
        // checkedId gives -1 when no radio is checked, and that is taken as type 0. A stored 7
        // thus shows no radio and becomes 0 at the next UpdateData(TRUE).
        const int checked = m_pTypeGroup->checkedId();
        m_iMachineType = checked >= 0 ? checked : 0;
    } else if (QAbstractButton* radio = m_pTypeGroup->button(m_iMachineType)) {
        radio->setChecked(true);
    } else {
        // A stored type outside the group shows no radio checked, as DDX_Radio leaves it.
        m_pTypeGroup->setExclusive(false);
        // Qt does not let the checked button of an exclusive group be unchecked, so the group is
        // made non-exclusive around this loop.
        for (QAbstractButton* each : m_pTypeGroup->buttons())
            each->setChecked(false);
        m_pTypeGroup->setExclusive(true);
    }
}

bool CDlgNewSystemParameter::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the event here, so the edit does not also select the text under the
    // mouse.
    if (event->type() == QEvent::MouseButtonDblClick && watched == GetDlgItem(kPulseStepEdit)) {
        RunPulseStepCalculator(true);
        return true;
    }
    return CSettingsDialog::eventFilter(watched, event);
}

// Takes the edits into the tables of m_iSelectedAxis. The exchange and the travel check both come
// before the first write, so a false result leaves the tables as they were.
bool CDlgNewSystemParameter::StoreCurrentAxis() {
    if (!UpdateData(TRUE))
        return false;
    const int axis = m_iSelectedAxis;
    int index = 0;
    // A travel whose minimum lies above its maximum is refused; an unused axis has both at 0.
    double travel[2] = {0.0, 0.0};
    for (const AxisField& field : kAxisFields) {
        if (field.edit == kMinTravelEdit)
            travel[0] = m_dAxisEdit[index];
        else if (field.edit == kMaxTravelEdit)
            travel[1] = m_dAxisEdit[index];
        ++index;
    }
    // Both values are still in the display unit, so they can be compared directly. Equal ends
    // pass, which lets through an unused axis.
    if (travel[0] > travel[1]) {
        AfxMessageBox(ruviri::FormatLangText(kTextMinimumAboveMaximum, GetDlgItemText(1867),
                                             FormatDouble(travel[0]).toStdString(),
                                             FormatDouble(travel[1]).toStdString()),
                      MB_OK | MB_ICONEXCLAMATION);
        GetDlgItem(kMinTravelEdit)->setFocus();
        return false;
    }
    // The index starts again because this is a second walk over the same table, now to store.
    index = 0;
    for (const AxisField& field : kAxisFields) {
        const double value = m_dAxisEdit[index++];
        (this->*field.table)[axis] = field.length ? UnitToMm(value) : value;
    }
    // Whatever the file held, the flag leaves this window as 1 or -1.
    m_iDirFlag[axis] = m_bDirCheck ? -1 : 1;
    m_iHomeDir[axis] = m_bHomeDirCheck ? -1 : 1;
    return true;
}

// The combo already shows the new axis when this runs, while m_iSelectedAxis still names the old
// one. Going from X1 to Y1, chosen is 1 but the edits are first stored to axis 0; only then does
// the selection move on.
void CDlgNewSystemParameter::OnAxisChanged() {
    const int chosen = m_pAxisCombo->currentIndex();
    if (!StoreCurrentAxis()) {
        // The wrong edit belongs to the axis shown so far: it stays selected.
        m_pAxisCombo->setCurrentIndex(m_iSelectedAxis);
        return;
    }
    // An empty selection gives -1, which would index before the tables.
    if (chosen < 0 || chosen >= kAxisCount)
        return;
    m_iSelectedAxis = chosen;
    ShowAxis();
    UpdateData(FALSE);
}

// Writes the maximum into the table of the axis shown, without comparing it with the minimum; that
// check is made in StoreCurrentAxis.
void CDlgNewSystemParameter::OnMaxTravelKillFocus() {
    auto* edit = static_cast<QLineEdit*>(GetDlgItem(kMaxTravelEdit));
    double value = 0.0;
    // A text that is no number waits for the save, which names it.
    if (ParseDouble(edit->text(), value))
        m_dAxisMaxTravel[m_iSelectedAxis] = UnitToMm(value);
}

// Looks at the tables of all axes, not just the one on screen, so StoreCurrentAxis must have taken
// the edits in before. It stops at the first step that is not positive.
bool CDlgNewSystemParameter::CheckPulseSteps() {
    for (int axis = 0; axis < kAxisCount; ++axis) {
        for (const AxisField& field : kAxisFields) {
            if (field.edit != kPulseStepEdit && field.edit != kEncoderStepEdit)
                continue;
            // Written as a test for the good case, so a NaN, which compares false, is refused
            // along with zero and negative steps.
            if ((this->*field.table)[axis] > 0.0)
                continue;
            // Brings the axis at fault into view before the message. The combo does not raise
            // activated for this, so the selection and the edits are updated by hand; what was
            // shown before is already in the tables.
            m_iSelectedAxis = axis;
            m_pAxisCombo->setCurrentIndex(axis);
            ShowAxis();
            UpdateData(FALSE);
            const CString message =
                ruviri::FormatLangText(kTextStepNotPositive, GetDlgItemText(field.label), kAxisNames[axis]);
            // The message names the field itself: no label is added below it.
            AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
            if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(field.edit))) {
                edit->setFocus();
                edit->selectAll();
            }
            return false;
        }
    }
    return true;
}

// Compares each table side with the travel of its axis, X with axis 0 and Y with axis 1. It reads
// the size members and the tables, so it too depends on StoreCurrentAxis having run. A travel from
// -10 to 1300 mm spans 1310 mm: a changed size of 1310 passes and 1320 is refused.
bool CDlgNewSystemParameter::CheckTableInsideTravel() {
    const MachineParameters& stored = m_pCard->m_Para;
    const struct {
        int edit;
        const char* side;
        double size;
        double storedSize;
        int axis;
    } sides[] = {{kTableSizeXEdit, "x", m_dTableSizeX, stored.m_dTableSizeX, 0},
                 {kTableSizeYEdit, "y", m_dTableSizeY, stored.m_dTableSizeY, 1}};
    // Values pass through unit conversion and text on their way back, so tiny rounding must not
    // count as a change. The tolerance grows with the value: at 1300 it is 0.0000013, and below 1
    // it stays at 1e-9.
    auto differs = [](double a, double b) { return std::abs(a - b) > 1e-9 * std::max(1.0, std::abs(b)); };
    for (const auto& side : sides) {
        const double size = UnitToMm(side.size);
        const double min = m_dAxisMinTrave[side.axis];
        const double max = m_dAxisMaxTravel[side.axis];
        // Only what this window changes is held to it, as with the ranges: a size and travel kept
        // as the file gives them do not stop the other fields from being stored. An axis whose
        // travel is not set (both ends at 0) bounds nothing.
        const bool changed = differs(size, side.storedSize) ||
                             differs(min, stored.m_dAxisMinTrave[side.axis]) ||
                             differs(max, stored.m_dAxisMaxTravel[side.axis]);
        if (!changed || (min == 0.0 && max == 0.0))
            continue;
        const double span = max - min;
        // The small allowance lets a size equal to the span pass in spite of rounding.
        if (size <= span + 1e-9)
            continue;
        AfxMessageBox(
            ruviri::FormatLangText(kTextTableAboveTravel, GetDlgItemText(1869), side.side,
                                   FormatDouble(side.size).toStdString(),
                                   FormatDouble(MmToUnit(span)).toStdString(), kAxisNames[side.axis]),
            MB_OK | MB_ICONEXCLAMATION);
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(side.edit))) {
            edit->setFocus();
            edit->selectAll();
        }
        return false;
    }
    return true;
}

void CDlgNewSystemParameter::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    // The order matters: StoreCurrentAxis fills the members and tables that the other two read.
    // The first failure skips the rest, so the operator sees one message at a time.
    if (!StoreCurrentAxis() || !CheckTableInsideTravel() || !CheckPulseSteps())
        return;
    WriteToParameters();
    // A failed save was shown; the dialog stays open with the values in use, no backup copies the
    // old file and nothing is logged as saved.
    ruviri::OperatorSave asked;
    if (!m_pCard->SaveParameters())
        return;
    // Comes after the successful save so that the backup holds the new values.
    m_pCard->BackupMachineParameters();
    WriteLog(GetLangText(kTextSavedLog).GetString());
    CSettingsDialog::OnOK();
}

// Puts back what OnMachineType and OnToolPointEdited wrote into the live set while the window was
// open, from the copies made in LoadAxisTables.
void CDlgNewSystemParameter::OnCancel() {
    P& p = m_pCard->m_Para;
    p.m_bisS3 = m_bOpenedS3;
    p.m_bisS3_T = m_bOpenedS3T;
    p.m_dAutoDuidaoPtX = m_dOpenedToolPoint[0];
    p.m_dAutoDuidaoPtY = m_dOpenedToolPoint[1];
    p.m_dAutoDuidaoPtX2 = m_dOpenedToolPoint[2];
    p.m_dAutoDuidaoPtY2 = m_dOpenedToolPoint[3];
    CSettingsDialog::OnCancel();
}

void CDlgNewSystemParameter::WriteToParameters() {
    P& p = m_pCard->m_Para;
    // The old origin, corner and icon position are read before anything is overwritten, since the
    // steps below act only on a difference. The origin is held in the display unit to match the
    // members it is compared with.
    const double oldX = MmToUnit(p.m_dTableOriginX);
    const double oldY = MmToUnit(p.m_dTableOriginY);
    const int oldCorner = p.m_bOriginPosition;
    const int oldIconPos = p.m_bChangeCutterIconPos;
    for (const AxisField& field : kAxisFields)
        std::copy(std::begin(this->*field.table), std::end(this->*field.table), std::begin(p.*field.stored));
    std::copy(std::begin(m_iDirFlag), std::end(m_iDirFlag), std::begin(p.m_iDirFlag));
    std::copy(std::begin(m_iHomeDir), std::end(m_iHomeDir), std::begin(p.m_iHomeDir));
    std::copy(std::begin(m_dMachiningvMax), std::end(m_dMachiningvMax), std::begin(p.m_dMachiningvMax));
    std::copy(std::begin(m_dMachiningaMax), std::end(m_dMachiningaMax), std::begin(p.m_dMachiningaMax));
    std::copy(std::begin(m_dMachiningdvMax), std::end(m_dMachiningdvMax), std::begin(p.m_dMachiningdvMax));
    p.m_dTableSizeX = UnitToMm(m_dTableSizeX);
    p.m_dTableSizeY = UnitToMm(m_dTableSizeY);
    p.m_dTableOriginX = UnitToMm(m_dTableOriginX);
    p.m_dTableOriginY = UnitToMm(m_dTableOriginY);
    // The job moves by the change of the origin, not by its new value: from 10 to 15 mm it shifts
    // by 5 mm. Converting the difference works because the units differ by a factor only.
    if (m_dTableOriginX != oldX || m_dTableOriginY != oldY)
        MoveJobForOrigin(UnitToMm(m_dTableOriginX - oldX), UnitToMm(m_dTableOriginY - oldY));
    // Has to run before the point is stored, as it sets m_bUsingDuidao2, which decides below
    // whether the edits belong to point 1 or point 2.
    for (int index = 0; index < kCheckFieldCount; ++index)
        kCheckFields[index].Set(p, m_bChecks[index] != 0 ? 1 : 0);
    if (p.m_bUsingDuidao2) {
        p.m_dAutoDuidaoPtX2 = UnitToMm(m_dToolPointX);
        p.m_dAutoDuidaoPtY2 = UnitToMm(m_dToolPointY);
    } else {
        p.m_dAutoDuidaoPtX = UnitToMm(m_dToolPointX);
        p.m_dAutoDuidaoPtY = UnitToMm(m_dToolPointY);
    }
    p.m_iMachineType = m_iMachineType;
    // An empty selection gives -1 and is stored as corner 0.
    p.m_bOriginPosition = m_pCornerCombo->currentIndex() >= 0 ? m_pCornerCombo->currentIndex() : 0;
    p.m_bMoveAxisWhenchangeCutter = m_bMoveAxisWhenchangeCutter;
    p.m_dFittingError = m_dFittingError;
    p.m_dPunchSpeed = m_dPunchSpeed;
    p.m_dHuanxiangDis = m_dHuanxiangDis;
    g_iCurrentHead = panel::GetSelectedHead();
    m_pCard->RefreshWorkingTables();
    // ApplyCornerRotation reads the corner from the parameter set, so it can only follow the
    // assignment above.
    if (p.m_bOriginPosition != oldCorner)
        ApplyCornerRotation();
    if (p.m_bChangeCutterIconPos != oldIconPos)
        panel::ArrangeCutterIcons();
}

// Shifts the loaded curves and the G-code moves by the same distance in millimetres. Without a
// document the G-code moves are still shifted.
void CDlgNewSystemParameter::MoveJobForOrigin(double dx, double dy) {
    // The page lock ends with this block, before the G-code lock is taken, so this function does
    // not hold both at once and sets no order between them.
    if (m_pDoc != nullptr) {
        // A redraw between two moved curves would show the job torn apart.
        CSemaphoreLock pageLock(&g_csPageData);
        CCompoundCurveArray& curves = m_pDoc->m_arrCurves;
        for (INT_PTR i = 0; i < curves.GetSize(); ++i)
            if (CCompoundCurve* curve = curves[i])
                curve->Move(dx, dy, 0.0);
    }
    CSemaphoreLock gcodeLock(&g_csGCodeLock);
    panel::ShiftGCodeMoves(dx, dy);
}

// Turns the view to match the stored corner. Without a document or a main view there is nothing to
// turn.
void CDlgNewSystemParameter::ApplyCornerRotation() {
    if (m_pDoc == nullptr)
        return;
    CDocViewLink* view = m_pDoc->GetMainView();
    if (view == nullptr)
        return;
    const int corner = m_pCard->m_Para.m_bOriginPosition;
    // Each corner step is a quarter turn: corner 2 gives 180 degrees, and a value outside 0 to 3
    // gives none.
    view->SetViewRotation(0.0f, 0.0f, 90.0f * static_cast<float>(corner >= 0 && corner < 4 ? corner : 0));
    view->OnFitTable();
}

// The Q9 check belongs to type 4, and T is offered only while Q9 is set. For the other types both
// members are cleared as well as hidden, so the caller has to run UpdateData(FALSE) before the
// boxes agree with them.
void CDlgNewSystemParameter::ShowMachineTypeOptions() {
    const int q9 = IndexOf(kQ9Check);
    if (m_iMachineType == 4) {
        ShowItem(kQ9Check, true);
        ShowItem(kQ9TCheck, m_bChecks[q9] != 0);
    } else {
        ShowItem(kQ9Check, false);
        ShowItem(kQ9TCheck, false);
        m_bChecks[q9] = 0;
        m_bChecks[IndexOf(kQ9TCheck)] = 0;
    }
}

void CDlgNewSystemParameter::OnMachineType() {
    if (!UpdateData(TRUE))
        return;
    ShowMachineTypeOptions();
    if (m_iMachineType != 4) {
        // Carries the cleared Q9 and T members to their boxes; otherwise the next UpdateData(TRUE)
        // would read the old ticks back.
        UpdateData(FALSE);
        // While a job runs the live flags stay as they are and only this window's copy is cleared.
        if (JobRunning(m_pCard))
            return;
        m_pCard->m_Para.m_bisS3 = 0;
        m_pCard->m_Para.m_bisS3_T = 0;
    }
}

// Serves the type 4 radio and the Q9 check alike. It touches only visibility; the two flags reach
// the parameter set through kCheckFields at the save.
void CDlgNewSystemParameter::OnQ9() {
    if (!UpdateData(TRUE))
        return;
    if (m_iMachineType == 4) {
        ShowItem(kQ9Check, true);
        ShowItem(kQ9TCheck, m_bChecks[IndexOf(kQ9Check)] != 0);
    } else {
        ShowItem(kQ9Check, false);
    }
}

// Loads the newly chosen point from the live set. Values typed for the other point are found again
// on switching back because OnToolPointEdited has put them there.
void CDlgNewSystemParameter::OnToolPoint2() {
    if (!UpdateData(TRUE))
        return;
    const P& p = m_pCard->m_Para;
    const bool second = m_bChecks[IndexOf(kToolPoint2Check)] != 0;
    m_dToolPointX = MmToUnit(second ? p.m_dAutoDuidaoPtX2 : p.m_dAutoDuidaoPtX);
    m_dToolPointY = MmToUnit(second ? p.m_dAutoDuidaoPtY2 : p.m_dAutoDuidaoPtY);
    UpdateData(FALSE);
}

void CDlgNewSystemParameter::OnToolPointEdited(int id) {
    // Each keystroke writes the point at once; a text that is not a number yet (a lone "-")
    // writes nothing and waits for the save to name it.
    double value = 0.0;
    if (!ParseDouble(static_cast<QLineEdit*>(GetDlgItem(id))->text(), value) || JobRunning(m_pCard))
        return;
    P& p = m_pCard->m_Para;
    // The box itself is asked, because typing in an edit does not refresh m_bChecks.
    const bool second = static_cast<QAbstractButton*>(GetDlgItem(kToolPoint2Check))->isChecked();
    if (id == kToolPointXEdit)
        (second ? p.m_dAutoDuidaoPtX2 : p.m_dAutoDuidaoPtX) = UnitToMm(value);
    else
        (second ? p.m_dAutoDuidaoPtY2 : p.m_dAutoDuidaoPtY) = UnitToMm(value);
}

// Locking only disables the edit of that axis; its text stays and is still read at the save.
void CDlgNewSystemParameter::OnLockOrigin(int id) {
    const bool locked = static_cast<QAbstractButton*>(GetDlgItem(id))->isChecked();
    EnableItem(id == kLockOriginXCheck ? kOriginXEdit : kOriginYEdit, !locked);
}

// Printer and taping head exclude each other. setChecked does not raise clicked, so OnTape is not
// run in turn and the taping button has to be updated here.
void CDlgNewSystemParameter::OnPrinter() {
    auto* printer = static_cast<QAbstractButton*>(GetDlgItem(kPrinterCheck));
    if (printer->isChecked())
        static_cast<QAbstractButton*>(GetDlgItem(kTapeCheck))->setChecked(false);
    ShowItem(kTapeButton, static_cast<QAbstractButton*>(GetDlgItem(kTapeCheck))->isChecked());
}

void CDlgNewSystemParameter::OnTape() {
    const bool tape = static_cast<QAbstractButton*>(GetDlgItem(kTapeCheck))->isChecked();
    // Only switching the taping head on clears the printer; switching it off leaves the printer
    // check alone.
    if (tape)
        static_cast<QAbstractButton*>(GetDlgItem(kPrinterCheck))->setChecked(false);
    ShowItem(kTapeButton, tape);
}

// Affects the button alone; a double click on the pulse step edit opens the calculator whether or
// not this check is set.
void CDlgNewSystemParameter::OnPulseStepFunction() {
    ShowItem(kPulseStepButton,
             static_cast<QAbstractButton*>(GetDlgItem(kPulseStepFunctionCheck))->isChecked());
}

// Starts from the text in the edit, so a value typed but not yet stored is used. The result goes
// to the edit and reaches the table of the selected axis when StoreCurrentAxis next runs.
void CDlgNewSystemParameter::RunPulseStepCalculator(bool fromDoubleClick) {
    auto* edit = static_cast<QLineEdit*>(GetDlgItem(kPulseStepEdit));
    double current = 0.0;
    // A text that is no number goes through UpdateData, which fails on a wrong entry and ends the
    // call.
    if (!ParseDouble(edit->text(), current)) {
        if (!UpdateData(TRUE))
            return;
        // Index 0 is the pulse step's row in kAxisFields, for whichever axis is selected; it does
        // not mean axis 0.
        current = m_dAxisEdit[0];
    }
    CDlgPulseStepCal dialog(CDlgPulseStepCal::kRatioMode, this, m_pCard);
    dialog.SetPulseStep(current);
    if (dialog.DoModal() != IDOK)
        return;
    if (fromDoubleClick) {
        // This way in rounds to six decimals: 0.0012345678 is entered as 0.001235.
        edit->setText(QString::asprintf("%.6f", dialog.GetPulseStep()));
    } else {
        m_dAxisEdit[0] = dialog.GetPulseStep();
        edit->setText(FormatDouble(m_dAxisEdit[0]));
    }
}

void CDlgNewSystemParameter::OnEncoderStepCal() {
    const int axis = m_iSelectedAxis;
    // Only X1, Y1, A1 and A2 are accepted. The message counts from one, so Z1 with index 2 is
    // named as 3.
    if (axis != 0 && axis != 1 && axis != 3 && axis != 5) {
        AfxMessageBox(ruviri::FormatLangText(kTextNoEncoder, axis + 1), MB_OK);
        return;
    }
    CDlgPulseStepCal dialog(CDlgPulseStepCal::kEncoderMode, this, m_pCard);
    dialog.SetAxisIndex(axis);
    if (dialog.DoModal() != IDOK)
        return;
    // Only the text changes here; the table follows when the axis is stored, and the save checks
    // that the step is positive.
    static_cast<QLineEdit*>(GetDlgItem(kEncoderStepEdit))->setText(FormatDouble(dialog.GetPulseStep()));
}

void CDlgNewSystemParameter::OnHomeOffset() {
    const int axis = m_iSelectedAxis;
    // The rotary axis of the fourth head has no window to teach its offset in.
    if (axis != 3 && axis != 5 && axis != 7) {
        AfxMessageBox(ruviri::FormatLangText(kTextNoHomeOffsetWindow, axis + 1), MB_OK);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    // An axis that is not homed brings a message but does not stop the work; the offset window
    // opens afterwards.
    if (m_pCard->m_bAxisHomed[axis] != 1)
        AfxMessageBox(GetLangText(kTextNotHomed).GetString(), MB_OK);
    const P& p = m_pCard->m_Para;
    int mode = 0;
    int shown = axis;
    // Picks the mode for the axis. A1 gives mode 4 and A3 gives mode 8. A2 gives mode 6 while
    // check 2029 is off. With 2029 on, A2 gets mode 6 only for type 4 with Q9 and T set and 2114
    // clear, and mode 4 otherwise.
    if (axis == 3 || (axis == 5 && m_bChecks[IndexOf(2029)] != 0)) {
        const bool secondHead = m_iMachineType == 4 && m_bChecks[IndexOf(kQ9Check)] != 0 &&
                                m_bChecks[IndexOf(kQ9TCheck)] != 0 && m_bChecks[IndexOf(2114)] == 0 &&
                                axis == 5;
        mode = secondHead ? 6 : 4;
        shown = secondHead ? 5 : 3;
    } else if (axis == 5) {
        mode = 6;
    } else {
        mode = 8;
    }
    // The flag is up only while the offset dialog is open. It is cleared before the result is
    // looked at, so a cancel resets it as well.
    g_bKeyJogInDialog = 1;
    CDlgAHomeOffsetSetting dialog(this, m_pCard);
    dialog.SetMode(mode);
    const int result = dialog.DoModal();
    g_bKeyJogInDialog = 0;
    if (result != IDOK)
        return;
    // The offset dialog stored the value itself; the table shows it from now on.
    m_dHomeOffset[shown] = p.m_dHomeOffset[shown];
    static_cast<QLineEdit*>(GetDlgItem(kHomeOffsetEdit))->setText(FormatDouble(p.m_dHomeOffset[shown]));
}

void CDlgNewSystemParameter::OnHeadPositioning() {
    const int head = panel::GetSelectedHead();
    // Heads 0, 1 and 2 can be positioned; any other selection ends here with a message.
    if (head < 0 || head > 2) {
        AfxMessageBox(GetLangText(kTextNoHead).GetString(), MB_OK);
        return;
    }
    // Takes the typed point into the members, which are the starting position handed to the
    // dialog.
    if (!UpdateData(TRUE))
        return;
    g_bFineJog = 1;
    CDlgMoveHead4Duidao dialog(head, m_dToolPointX, m_dToolPointY, this, m_pCard);
    if (dialog.DoModal() == IDOK) {
        m_dToolPointX = dialog.m_dX;
        m_dToolPointY = dialog.m_dY;
        UpdateData(FALSE);
    }
    // Outside the test for OK, so the flag also drops after a cancel.
    g_bFineJog = 0;
}

void CDlgNewSystemParameter::OnIOSetting() {
    // Calling an empty std::function throws, so the handler checks for a window itself and does
    // not rely on the button being disabled.
    if (!HasIOSettingWindow())
        return;
    g_bIOSettingOpen = 1;
    IOSettingWindow()(this, m_pCard);
    g_bIOSettingOpen = 0;
}

void CDlgNewSystemParameter::OnColour() {
    const int chosen = ChooseColour(this, m_color_bg);
    if (chosen < 0)
        return;
    m_color_bg = chosen;
    m_pColourButton->SetAllColors(static_cast<COLORREF>(chosen), true);
    // WriteToParameters does not store the colour, so this assignment is what brings it into the
    // parameter set.
    m_pCard->m_Para.m_color_bg = chosen;
}

// The window reads the card throughout, so without one it is not opened and the answer is false.
// The document may be null: the steps that use it test for that. True means the dialog ended with
// OK, which needs a successful save.
bool RunSystemParameterDialog(QWidget* parent, CRuviRIDoc* doc, CNewMotionCard* card) {
    if (card == nullptr)
        return false;
    CDlgNewSystemParameter dialog(parent, doc, card);
    return dialog.DoModal() == IDOK;
}
