/*
 * Shows part of the card's parameter set for editing and writes it back on OK. Three tables
 * (edits, check boxes, radio groups) tie each control to a parameter field, and the constructor,
 * LoadValues, DoDataExchange and StoreValues all walk them. Values travel from m_Para into the
 * dialog's members and on to the controls, and back the same way, with lengths converted between
 * millimetres and the display unit on the way. The click handlers first read all controls into the
 * members, change a few members, and write the controls again where needed. Only StoreValues
 * writes to m_Para in this code.
 */
#include "dialogs/settings/DialogUserParameter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/MyRadioButton.h"
#include "dialogs/settings/PanelServices.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

using P = MachineParameters;
using U = CDialogUserParameter;

// One edit: its label (control and language text), the field and whether it is a length.
struct CDialogUserParameter::EditField {
    int edit;
    int label;
    int text;
    const char* defaultText;
    // A pointer to member, so one loop can read or write the field in whatever parameter set it is
    // applied to.
    double P::*stored;
    const char* member;  // its name, for its range
    // True has LoadValues convert from millimetres to the display unit and StoreValues convert
    // back; false passes the number through unchanged.
    bool length;
};

// Positions matter: StoreValues and OnMeasure take row 0 as the material thickness, and
// StoreValues takes the last row as the bin thickness. New rows go between the two, and kEditCount
// must grow with them without passing the 16 places of m_dEdits.
const CDialogUserParameter::EditField CDialogUserParameter::kEditFields[] = {
    {kThicknessEdit, 1859, 266, "material thickness", &P::m_dMaterialThickness, "m_dMaterialThickness", true},
    {kFeedSpeedEdit, 1863, 269, "feed speed", &P::m_dMaterialFeedVel, "m_dMaterialFeedVel", false},
    {1072, 1864, 270, "feed compensation", &P::m_dMaterialFeedCompensation, "m_dMaterialFeedCompensation",
     true},
    {1073, 1861, 1314, "maimal angle", &P::m_dLargeAngle, "m_dLargeAngle", false},
    {1074, 1865, 271, "overcut distance", &P::m_dAvoidOvercutDis, "m_dAvoidOvercutDis", true},
    {1075, 1866, 272, "mark radius", &P::m_dLocationPtRadius, "m_dLocationPtRadius", true},
    {2102, 1872, 1271, "bridge length", &P::m_dBridgeLength, "m_dBridgeLength", true},
    {1394, 1874, 307, "compensation", &P::m_dClinedSingleCompensation, "m_dClinedSingleCompensation", true},
    {1263, 1871, 304, "acceleration", &P::m_dPublicAcc, "m_dPublicAcc", false},
    {1264, 1873, 305, "turn time", &P::m_dTurnTime, "m_dTurnTime", false},
    {1731, 1875, 308, "creasing step", &P::m_dHeightsetpforCrasingTool, "m_dHeightsetpforCrasingTool", true},
    {1078, 1868, 274, "edge velocity", &P::m_dSensorDetectVel, "m_dSensorDetectVel", false},
    {1076, 1867, 273, "offset distance", &P::m_dChuxueValue, "m_dChuxueValue", true},
    {kBinThicknessEdit, 1869, 275, "bin thickness", &P::m_dbinThickness, "m_dbinThickness", true},
};

// The order sets the place in the two-column grid and the index into m_bChecks; look an index up
// with CheckIndex instead of writing it down. A text of 0 means the box has no language text.
// kCheckCount must match the number of rows, and m_bChecks has room for 24.
const CDialogUserParameter::CheckField CDialogUserParameter::kCheckFields[] = {
    {1583, "up between", 282, &P::m_bToolUpToHighestDuringInterval},
    {1729, "tip between", 283, &P::m_bTipBetweenContinousCut},
    {1730, "customized parameter", 284, &P::m_bCustomizedPathParas},
    {1586, "overcut", 280, &P::m_bAvoidOverCut},
    {1587, "bump  after cut", 286, &P::m_bAutoStartFanchui},
    {1589, "start fanchui after cut", 1511, &P::m_bStartFanChuiAfterCut},
    {1588, "inout profile direction", 285, &P::m_bInProfileUseOutprofile},
    {1726, "feed without bump", 1325, &P::m_bFeedwithoutBump},
    {kAutoOrderCheck, "order", 278, &P::m_bAutoOrderFunction},
    {2090, "First cut out", 1227, &P::m_bFirstCutOut},
    {1724, "adjust uniform direction", 1252, &P::m_bOpenCurveUniformDir},
    {1721, "adjust start points", 279, &P::m_bIntestMode},
    {2091, "change start pt", 1228, &P::m_bChangeStPtOrder},
    {1732, "not cut out of boundary", 1484, &P::m_bNotCutOutofBound},
    {kContinueCutCheck, "continue cut", 1279, &P::m_bContinue2Cut},
    {kCloseFileCheck, "Close file dlg", 1278, &P::m_bCLoseFileDlg},
    {2105, "ReverseFeed", 1553, &P::m_bFeedReverse},
    {1727, "follow between", 281, &P::m_bToolFollowDuringInterval},
    {1575, "", 0, &P::m_bChangeKeyArrowDirection},
    {1585, "", 0, &P::m_bAutoHome},
    {1628, "", 0, &P::m_bAvoidOverCutType},
};

// A radio group: its buttons in tab order, their texts, the field and the offset of the stored
// value from the index (the filter type counts from 1).
struct CDialogUserParameter::RadioGroup {
    // A 0 marks an unused place and ends the group, so the used ids must come first.
    int buttons[3];
    const char* texts[3];
    int langTexts[3];
    int P::*stored;
    // Added on storing and taken off on loading. With offset 1 a stored filter type of 2 selects
    // button 1, the second one, and storing button 1 gives 2 again.
    int offset;
};

// The constructor puts groups 0 and 3 into titled boxes by their position here, so reordering the
// rows would move the titles to other groups.
const CDialogUserParameter::RadioGroup CDialogUserParameter::kRadioGroups[] = {
    {{1054, 1056, 0}, {"X", "Y", ""}, {1225, 1226, 0}, &P::m_iAutoOrderDir, 0},
    {{1733, 1734, 1055}, {"single", "double", "both"}, {977, 1070, 1071}, &P::m_bAutoOrderSingleDir, 0},
    {{kFilterRadio1, kFilterRadio2, 0}, {"2", "23", ""}, {849, 850, 0}, &P::m_nFilterType, 1},
    {{1735, 1736, 0}, {"x", "y", ""}, {0, 0, 0}, &P::m_iDirectonnofBoard, 0},
};

namespace {

// Stands outside kEditFields because its value is an int, while the table holds pointers to double
// fields.
constexpr int kFeedDelayEdit = 1080;
// Controls that follow the automatic order box.
constexpr int kOrderControls[] = {1054, 1056, 1733, 1734, 1055, 2090, 1721, 2091, 1724};
// Hidden in the template; their values pass through.
constexpr int kHiddenChecks[] = {1727, 1575, 1585, 1628};
// The item order is the stored meaning: StoreValues saves the item's index plus 1, so these may be
// reworded but not reordered.
constexpr int kStopTexts[] = {503, 504, 505, 506};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString ToQ(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// One function shared by all instances of the dialog. Being a local static, it is built on first
// use, so it can be installed at any point of start-up.
std::function<void()>& ContinueCutCamera() {
    static std::function<void()> set;
    return set;
}

// The same limits as the slider's range of 50 to 1500, which counts in hundredths.
double ClampRatio(double ratio) {
    return std::clamp(ratio, 0.5, 15.0);
}

}  // namespace

// An id that is not in the table gives 0, which is also the index of the first check box, so pass
// only ids that are in kCheckFields.
int CDialogUserParameter::CheckIndex(int id) {
    for (int index = 0; index < kCheckCount; ++index)
        if (kCheckFields[index].id == id)
            return index;
    return 0;
}

CDialogUserParameter::CDialogUserParameter(QWidget* parent, CNewMotionCard* card,
                                           std::function<void(unsigned)> send)
    : CSettingsDialog(kTemplate, parent), m_pCard(card), m_send(std::move(send)) {
    setWindowTitle(Utf8("User parameters"));
    auto* top = new QHBoxLayout(this);
    auto* values = new QGridLayout;
    int row = 0;
    for (const EditField& field : kEditFields) {
        values->addWidget(AddLabel(field.label, Utf8(field.defaultText)), row, 0);
        values->addWidget(AddEdit(field.edit), row, 1);
        SetFieldLabel(field.edit, field.label);
        SetFieldRange(field.edit, field.member, field.length ? FieldUnit::Length : FieldUnit::Plain);
        if (field.length) {
            // The unit labels share the id -1 and cannot be told apart by it, so pointers are kept
            // for those that have to be hidden later.
            QLabel* unit = AddLabel(-1, Utf8("mminch"));
            values->addWidget(unit, row, 2);
            // The rows hidden in the template hide their unit with them.
            if (field.edit == 1076 || field.edit == kBinThicknessEdit)
                m_hiddenUnits.push_back(unit);
        } else if (field.edit == kFeedSpeedEdit) {
            values->addWidget(new QLabel(Utf8("m/min"), this), row, 2);
        } else if (field.edit == 1078) {
            values->addWidget(AddLabel(1347, Utf8("m/min")), row, 2);
        }
        ++row;
        // The feed delay is slotted in right after the feed compensation and takes a grid row of
        // its own, hence the second step of the row counter.
        if (field.edit == 1072) {
            values->addWidget(AddLabel(1870, Utf8("feed delay")), row, 0);
            values->addWidget(AddEdit(kFeedDelayEdit), row, 1);
            values->addWidget(new QLabel(Utf8("ms"), this), row, 2);
            SetFieldLabel(kFeedDelayEdit, 1870);
            SetFieldRange(kFeedDelayEdit, ruviri::kDelay, "feed delay");
            ++row;
        }
    }
    values->addWidget(AddLabel(1860, Utf8("stop position")), row, 0);
    m_pStopCombo = AddCombo(kStopCombo);
    values->addWidget(m_pStopCombo, row++, 1, 1, 2);
    values->addWidget(AddLabel(1880, Utf8("camera speed")), row, 0);
    m_pCameraSlider = new QSlider(Qt::Horizontal, this);
    m_pCameraSlider->setObjectName(ControlName(kCameraSlider));
    values->addWidget(m_pCameraSlider, row, 1);
    values->addWidget(AddLabel(kCameraRatioText, Utf8("1.00")), row++, 2);
    auto* left = new QVBoxLayout;
    left->addLayout(values);
    left->addStretch();
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* checks = new QGridLayout;
    int option = 0;
    for (const CheckField& field : kCheckFields) {
        QCheckBox* check = AddCheck(field.id, Utf8(field.defaultText));
        // Fills two columns row by row: option 5 lands in row 2, column 1.
        checks->addWidget(check, option / 2, option % 2);
        ++option;
    }
    for (int id : kHiddenChecks)
        GetDlgItem(id)->hide();
    right->addLayout(checks);
    for (int g = 0; g < 4; ++g) {
        const RadioGroup& group = kRadioGroups[g];
        // Radio buttons with the same parent exclude one another by default. Groups 1 and 2 both
        // sit directly on the dialog, so without separate button groups a choice in one would
        // clear the other.
        m_pGroups[g] = new QButtonGroup(this);
        auto* box = g == 0   ? AddGroup(2089, Utf8("Order"))
                    : g == 3 ? AddGroup(2095, Utf8("direction"))
                             : nullptr;
        auto* line = new QHBoxLayout;
        for (int b = 0; b < 3 && group.buttons[b] != 0; ++b) {
            auto* radio =
                new CMyRadioButton(Utf8(group.texts[b]), box != nullptr ? static_cast<QWidget*>(box) : this);
            radio->setObjectName(ControlName(group.buttons[b]));
            // The button's position becomes its id in the group, so checkedId() gives the index
            // that m_iRadios holds.
            m_pGroups[g]->addButton(radio, b);
            line->addWidget(radio);
        }
        line->addStretch();
        if (box != nullptr) {
            box->setLayout(line);
            right->addWidget(box);
        } else {
            right->addLayout(line);
        }
    }
    auto* buttons = new QHBoxLayout;
    QPushButton* measure = AddButton(kMeasureButton, Utf8("measure"));
    buttons->addWidget(measure);
    buttons->addStretch();
    buttons->addWidget(AddOkButton(Utf8("OK")));
    buttons->addWidget(AddCancelButton(Utf8("Cancel")));
    right->addStretch();
    right->addLayout(buttons);
    top->addLayout(right);

    // These react to clicked, which setChecked does not emit, so filling the controls from code
    // does not run the handlers again.
    const struct {
        int id;
        void (U::*handler)();
    } clicks[] = {{kAutoOrderCheck, &U::OnAutoOrder},
                  {kContinueCutCheck, &U::OnContinueCut},
                  {kCloseFileCheck, &U::OnCloseFile},
                  {kMeasureButton, &U::OnMeasure}};
    for (const auto& each : clicks)
        connect(static_cast<QAbstractButton*>(GetDlgItem(each.id)), &QAbstractButton::clicked, this,
                [this, handler = each.handler] { (this->*handler)(); });
    // Follows changes made in code as well as by dragging, so setting the slider in OnInitDialog
    // also updates the ratio text.
    connect(m_pCameraSlider, &QSlider::valueChanged, this, [this] { OnCameraSlider(); });
}

// Loads the members first, because the enabling, the filter radios and the final write to the
// controls all read them. The stop items have to be in the list before one of them can be
// selected.
BOOL CDialogUserParameter::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetApplicationIcon();
    LoadValues();
    // The range comes before the value: a new slider runs from 0 to 99, so a ratio of 1.50, slider
    // value 150, would be cut to 99.
    m_pCameraSlider->setRange(50, 1500);
    m_dCameraSpeedRatio = ClampRatio(m_dCameraSpeedRatio);
    m_pCameraSlider->setValue(static_cast<int>(m_dCameraSpeedRatio * 100.0));
    SetDlgItemText(kCameraRatioText,
                   CString(QString::asprintf("%.2f", m_dCameraSpeedRatio).toUtf8().constData()));
    m_pStopCombo->clear();
    for (int text : kStopTexts)
        m_pStopCombo->addItem(ToQ(GetLangText(text)));
    EnableOrderControls(m_bChecks[CheckIndex(kAutoOrderCheck)] == 1);
    const int type = m_pCard->m_Para.m_iMachineType;
    // On machine type 4 the feed speed is locked and continue cut is offered; on the others
    // continue cut is locked and the feed speed keeps its state.
    if (type == 4) {
        EnableItem(kFeedSpeedEdit, false);
        EnableItem(kContinueCutCheck, true);
    } else {
        EnableItem(kContinueCutCheck, false);
    }
    ShowFilterRadios();
    // Hidden but still exchanged: these edits are filled, read back and stored along with the
    // visible ones.
    for (int id : {1868, 1078, 1347, 1867, 1076, 1869, kBinThicknessEdit})
        ShowItem(id, false);
    for (QLabel* unit : m_hiddenUnits)
        unit->hide();
    EnableItem(kBinThicknessEdit, false);
    SetArrowKeyFilter(true);
    SetLanguageTexts();
    // 0 parks where 1 does (the first corner): the stored choice shows as that item.
    m_pStopCombo->setCurrentIndex(m_iStopLocation == 0 ? 0 : m_iStopLocation - 1);
    SetBackgroundColor(kBackgroundColor);
    UpdateData(FALSE);
    // The thickness as shown at opening: the check boxes and the measure button exchange the
    // edits before OK, so the edit's value at OK alone cannot tell whether it was changed.
    m_dOpenedThickness = m_dEdits[0];
    // Takes the number back from the displayed text. If the edit shows fewer digits than the
    // parameter holds, comparing with the parameter itself would make an untouched thickness look
    // changed at OK.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kEditFields[0].edit)))
        ParseDouble(edit->text(), m_dOpenedThickness);
    return TRUE;
}

void CDialogUserParameter::SetLanguageTexts() {
    SetWindowText(GetLangText(kTextCaption));
    for (const EditField& field : kEditFields)
        SetLangText(field.label, field.text);
    SetLangText(1870, 1076);
    for (const CheckField& field : kCheckFields)
        if (field.text != 0)
            SetLangText(field.id, field.text);
    for (const RadioGroup& group : kRadioGroups)
        for (int b = 0; b < 3; ++b)
            if (group.buttons[b] != 0 && group.langTexts[b] != 0)
                SetLangText(group.buttons[b], group.langTexts[b]);
    const int texts[][2] = {{2089, 1224},          {2095, 1242}, {1860, 267},    {1880, 276},
                            {kMeasureButton, 277}, {IDOK, 289},  {IDCANCEL, 290}};
    for (const auto& text : texts)
        SetLangText(text[0], text[1]);
    UpdateUnitLabels();
}

void CDialogUserParameter::LoadValues() {
    const P& p = m_pCard->m_Para;
    for (int i = 0; i < kEditCount; ++i) {
        const double value = p.*kEditFields[i].stored;
        m_dEdits[i] = kEditFields[i].length ? MmToUnit(value) : value;
    }
    m_iFeedDelay = p.m_airreversetime;
    for (int i = 0; i < kCheckCount; ++i)
        m_bChecks[i] = kCheckFields[i].Get(p);
    // Values below the offset fall back to the first button: a stored filter type of 0 gives -1,
    // which becomes 0.
    for (int g = 0; g < 4; ++g)
        m_iRadios[g] = std::max(p.*kRadioGroups[g].stored - kRadioGroups[g].offset, 0);
    m_dCameraSpeedRatio = p.m_dCameraSpeedRatio;
    m_iStopLocation = p.m_iStopLocation;
}

// Runs in both directions, depending on m_bSaveAndValidate. The combo box and the camera slider
// are not covered here; OnInitDialog fills them and StoreValues reads them directly.
void CDialogUserParameter::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < kEditCount; ++i)
        DDX_Text(dx, kEditFields[i].edit, m_dEdits[i]);
    DDX_Text(dx, kFeedDelayEdit, m_iFeedDelay);
    for (int i = 0; i < kCheckCount; ++i)
        DDX_Check(dx, kCheckFields[i].id, m_bChecks[i]);
    // After a failed field the radio choices keep their former values.
    if (dx.Failed())
        return;
    for (int g = 0; g < 4; ++g) {
        QButtonGroup* group = m_pGroups[g];
        if (dx.m_bSaveAndValidate) {
            // Gives -1 when no button is checked; StoreValues turns that into 0.
            m_iRadios[g] = group->checkedId();
        } else if (QAbstractButton* radio = group->button(m_iRadios[g])) {
            radio->setChecked(true);
        } else {
            // Reached when the stored value has no button, such as 5 in a group of two. An
            // exclusive group does not let its checked button be cleared, so exclusivity is
            // switched off for the moment.
            group->setExclusive(false);
            for (QAbstractButton* each : group->buttons())
                each->setChecked(false);
            group->setExclusive(true);
        }
    }
}

void CDialogUserParameter::EnableOrderControls(bool on) {
    for (int id : kOrderControls)
        EnableItem(id, on);
}

void CDialogUserParameter::ShowFilterRadios() {
    const bool shown = m_bChecks[CheckIndex(kCloseFileCheck)] == 1;
    ShowItem(kFilterRadio1, shown);
    ShowItem(kFilterRadio2, shown);
}

// Changes the text only, 150 showing as 1.50; the ratio itself is taken from the slider in
// StoreValues.
void CDialogUserParameter::OnCameraSlider() {
    SetDlgItemText(kCameraRatioText,
                   CString(QString::asprintf("%.2f", m_pCameraSlider->value() / 100.0).toUtf8().constData()));
}

// When an edit does not hold a valid value the exchange fails and the order controls stay as they
// were.
void CDialogUserParameter::OnAutoOrder() {
    if (!UpdateData(TRUE))
        return;
    EnableOrderControls(m_bChecks[CheckIndex(kAutoOrderCheck)] != 0);
}

// Turning continue cut on also turns on the close-file option, which OnCloseFile then holds on.
// The closing UpdateData(FALSE) is what makes that second tick visible, since only the member was
// set.
void CDialogUserParameter::OnContinueCut() {
    if (!UpdateData(TRUE))
        return;
    if (m_bChecks[CheckIndex(kContinueCutCheck)] != 0 && m_pCard->m_Para.m_iMachineType == 4) {
        m_bChecks[CheckIndex(kCloseFileCheck)] = 1;
        ShowFilterRadios();
        // Continue cut finds the first point and names the job by its barcode.
        if (ContinueCutCamera())
            ContinueCutCamera()();
    }
    UpdateData(FALSE);
}

void CDialogUserParameter::OnCloseFile() {
    if (!UpdateData(TRUE))
        return;
    // The close-file option cannot be cleared while continue cut is on: the tick is put back at
    // once.
    if (m_bChecks[CheckIndex(kCloseFileCheck)] == 0 && m_bChecks[CheckIndex(kContinueCutCheck)] != 0) {
        m_bChecks[CheckIndex(kCloseFileCheck)] = 1;
        UpdateData(FALSE);
    }
    ShowFilterRadios();
}

void CDialogUserParameter::OnMeasure() {
    // A measurement that did not take place (refused, or a move that failed) changes nothing shown.
    if (m_pCard->MeasureMaterialThickness(0) == 0)
        return;
    // The result is read from the parameter set and converted for display. m_dOpenedThickness
    // stays as it was, so a measured value that differs from it counts as a change at OK and
    // reaches the infill depths.
    m_dEdits[0] = MmToUnit(m_pCard->m_Para.m_dMaterialThickness);
    UpdateData(FALSE);
}

bool CDialogUserParameter::StoreValues() {
    // Must be taken before UpdateData, which overwrites m_dEdits with the contents of the
    // controls.
    const double oldBin = m_dEdits[kEditCount - 1];
    if (!UpdateData(TRUE))
        return false;
    P& p = m_pCard->m_Para;
    const double thickness = m_dEdits[0];
    if (thickness != m_dOpenedThickness) {
        // Moves the baseline along, so storing again without a further change does not repeat the
        // message and the commands.
        m_dOpenedThickness = thickness;
        const double mm = UnitToMm(thickness);
        // The total depth follows the thickness, and the step follows only where it equalled the
        // old total. Going from 3 to 5, a step of 3 with total 3 becomes 5 and 5, while a step of
        // 1 with total 3 stays 1 with total 5. The comparison therefore has to come before the
        // total is overwritten.
        if (p.m_bAllThickness_general == 1) {
            if (p.m_dStepDepth_general == p.m_dTotalDepth_general)
                p.m_dStepDepth_general = mm;
            p.m_dTotalDepth_general = mm;
        }
        if (p.m_bAllThickness == 1) {
            if (p.m_dStepDepth == p.m_dTotalDepth)
                p.m_dStepDepth = mm;
            p.m_dTotalDepth = mm;
        }
        AfxMessageBox(GetLangText(kTextThicknessChanged).GetString(), MB_OK);
        if (m_send) {
            m_send(kSelectAllCommand);
            m_send(kRecomputeCommand);
        }
    }
    const int position = m_pCameraSlider->value();
    // Slider position 150 gives a ratio of 1.5.
    m_dCameraSpeedRatio = ClampRatio(position / 100.0);
    p.m_dCameraSpeedRatio = m_dCameraSpeedRatio;
    for (int i = 0; i < kEditCount; ++i)
        p.*kEditFields[i].stored = kEditFields[i].length ? UnitToMm(m_dEdits[i]) : m_dEdits[i];
    p.m_airreversetime = m_iFeedDelay;
    for (int i = 0; i < kCheckCount; ++i)
        kCheckFields[i].Set(p, m_bChecks[i]);
    for (int g = 0; g < 4; ++g) {
        // No radio checked stores 0 whatever the group's offset.
        p.*kRadioGroups[g].stored = m_iRadios[g] < 0 ? 0 : m_iRadios[g] + kRadioGroups[g].offset;
    }
    // The third item, index 2, is stored as 3. A parameter that was 0 is shown as the first item
    // and so becomes 1 after OK.
    p.m_iStopLocation = m_pStopCombo->currentIndex() + 1;
    // Has to follow the loop that stores the edits, because the depths are computed from the bin
    // thickness in the parameter set.
    if (m_dEdits[kEditCount - 1] != oldBin)
        UpdateMaximalDepths();
    return true;
}

void CDialogUserParameter::UpdateMaximalDepths() {
    P& p = m_pCard->m_Para;
    // The depth a head may cut: its tool's base depth less the tool's height and the bin's.
    auto depthOf = [&](int head, double& depth) {
        // An invalid tool type or tool index leaves the head's depth as it was. Otherwise a base
        // depth of 60, a tool height of 20 and a bin of 5 give 35.
        const int type = p.m_iCurrentTool[head];
        if (type < 0 || type >= kToolCount)
            return;
        const CCutterInfoList& list = m_pCard->m_arrCutterInfo[type];
        const int index = p.m_iCurrentToolIndex[head];
        if (index < 0 || index >= list.GetSize())
            return;
        depth = p.m_MaximalCutterDepth_base[type] - list[index].m_dToolHeight - p.m_dbinThickness;
    };
    for (int head = 0; head < kCutterCount; ++head)
        depthOf(head, p.m_MaximalCutterDepthX[head]);
    // A slave takes the tool of the main head with the same number: slave 0 is computed from the
    // current tool of head 0.
    for (int slave = 0; slave < kSlaveCutterCount; ++slave)
        depthOf(slave, p.m_MaximalCutterDepthX_X[slave]);
}

// Both early returns leave the dialog open with the entries in place. The panel reload and the
// backup come after StoreValues so that they run on the new parameter set, and the base class
// closes the dialog last.
void CDialogUserParameter::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    if (!StoreValues())
        return;
    panel::LoadFromParameters();
    m_pCard->BackupMachineParameters();
    WriteLog(GetLangText(kTextSavedLog).GetString());
    CSettingsDialog::OnOK();
}

// Replaces whatever was installed before; an empty function switches the camera step off.
void SetContinueCutCameraSettings(std::function<void()> set) {
    ContinueCutCamera() = std::move(set);
}

int RunUserParameterDialog(QWidget* parent, CNewMotionCard* card, std::function<void(unsigned)> send) {
    // The dialog uses the card without further tests, so a missing one is turned away here and
    // reported like a cancel.
    if (card == nullptr)
        return IDCANCEL;
    CDialogUserParameter dialog(parent, card, std::move(send));
    return dialog.DoModal();
}
