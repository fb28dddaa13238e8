/*
 * Edits the cutting parameters of one head and of the cutter type mounted on it. Numbers travel
 * from the card's m_Para into a value store addressed by control id, then through DoDataExchange
 * to the edits; StoreValues takes the same way back. A change of head or tool reloads the store
 * and picks a State, which with the type rules decides which controls can be used. OnApply and
 * OnSave write the parameters to disk, while the tool library is saved by the destructor.
 */
#include "dialogs/settings/DlgCutterParameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/ButtonST.h"
#include "controls/ColorDialog.h"
#include "dialogs/DialogConfirmDaopian.h"
#include "dialogs/settings/DiglogToolClrSetting.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "dialogs/settings/PanelServices.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryFileNotes.h"

namespace {

using Doubles = double (MachineParameters::*)[kToolCount];
using Ints = int (MachineParameters::*)[kToolCount];

// The edits, in the order of the template's rows: control, label, its template text, its
// language text, the unit label.
struct EditRow {
    // The unit text does more than label the row: "mminch" also tells OnInitDialog that the edit
    // holds a length and needs a length range.
    int id;
    int label;
    const char* text;
    int langText;
    const char* unit;
};
// The order fixes the place in the grid, because BuildControls fills the columns from top to
// bottom. DoDataExchange walks the same table, so a row added here is exchanged too, but it is
// loaded and stored just when code below does so.
constexpr EditRow kEdits[] = {
    {1383, 1859, "angle with X+", 233, "o"},
    {1384, 1860, "up compenstion", 234, "mminch"},
    {1385, 1861, "down tool compensa", 235, "mminch"},
    {1386, 1862, "cutting speed", 236, "m/min"},
    {1387, 1863, "up speed", 237, "m/min"},
    {1388, 1864, "down speed", 238, "m/min"},
    {1407, 1885, "fast speed", 239, "m/min"},
    {1393, 1865, "cuuting acc", 240, "m/s^2"},
    {1389, 1866, "U/D acc", 241, "m/s^2"},
    {1394, 1867, "maimal depth", 242, "mminch"},
    {1399, 1868, "safe height", 243, "mminch"},
    {1400, 1869, "Inclide angle", 244, "o"},
    {1409, 1870, "XYairspeed", 245, "m/min"},
    {1410, 1871, "A air speed", 246, "o/min"},
    {1401, 1872, "offset_x", 247, "mminch"},
    {1402, 1873, "offset_y", 248, "mminch"},
    {1390, 1874, "before up wait time", 250, "ms"},
    {1391, 1875, "after up wait time", 251, "ms"},
    {1392, 1876, "Before down wait time", 252, "ms"},
    {1395, 1877, "After down wait time", 253, "ms"},
    {1396, 1878, "auto tip height", 254, "mminch"},
    {1397, 1879, "offset_x", 255, "mminch"},
    {1398, 1880, "offset_y", 256, "mminch"},
    {1403, 1881, "router-offset_x", 257, "mminch"},
    {1404, 1882, "router-offset_y", 258, "mminch"},
    {1411, 1886, "maximal angle", 268, "o"},
    {1412, 1887, "connect compensation", 103, "mminch"},
    {1413, 1888, "Arc Speed", 1600, ""},
    {1414, 1889, "safe height", 1602, "mminch"},
};

// The values of the cutter type: control, field, a length.
struct TypeField {
    // The field is a pointer to an array member with one element per cutter type, read as
    // (p.*field)[tool]. With length set, the value is millimetres in the parameters and the
    // display unit in the edit.
    int id;
    Doubles field;
    bool length;
};
// Edits that are missing here belong to something other than the type: 1386, 1394, 1397, 1398 and
// 1400 to 1402 are kept per head, 1403 and 1404 per offset pair, and 1414 is a single value for
// the machine.
const TypeField kTypeFields[] = {
    {1383, &MachineParameters::m_dAngletoX, false},
    {1384, &MachineParameters::m_dCutterUpCompensation, true},
    {1385, &MachineParameters::m_dCutterDownCompensation, true},
    {1387, &MachineParameters::m_dCutterUpSpeed, false},
    {1388, &MachineParameters::m_dCutterDownSpeed, false},
    {1407, &MachineParameters::m_dCutterFastSpeed, false},
    {1393, &MachineParameters::m_dCUttingAcc, false},
    {1389, &MachineParameters::m_dCUtterAcc, false},
    {1399, &MachineParameters::m_dCutterUpHeight, true},
    {1409, &MachineParameters::m_dAxisXYAirSpeed, false},
    {1410, &MachineParameters::m_dAxisAAirSpeed, false},
    {1390, &MachineParameters::m_dCutterUpWaitTimeBefore, false},
    {1391, &MachineParameters::m_dCutterUpWaitTimeAfter, false},
    {1392, &MachineParameters::m_dCutterDownWaitTimeBefore, false},
    {1395, &MachineParameters::m_dCutterDownWaitTimeAfter, false},
    {1396, &MachineParameters::m_dAutoDuidaoDepthCompensation, true},
    {1411, &MachineParameters::m_dLargeAngleT, false},
    {1412, &MachineParameters::m_dConnectCompensationValueX, true},
    {1413, &MachineParameters::m_dArcSpeed, false},
};
// The member whose range each edit's value must lie in; a value typed out of it is refused.
struct RangedEdit {
    // Includes 1405 and 1406, which have no row in kEdits and are therefore labelled and exchanged
    // separately.
    int id;
    const char* member;
};
constexpr RangedEdit kRangedEdits[] = {
    {1383, "m_dAngletoX"},
    {1384, "m_dCutterUpCompensation"},
    {1385, "m_dCutterDownCompensation"},
    {1386, "m_dCuttingSpeedX"},
    {1387, "m_dCutterUpSpeed"},
    {1388, "m_dCutterDownSpeed"},
    {1407, "m_dCutterFastSpeed"},
    {1393, "m_dCUttingAcc"},
    {1389, "m_dCUtterAcc"},
    {1394, "m_MaximalCutterDepthX"},
    {1399, "m_dCutterUpHeight"},
    {1400, "m_dClinedAngle"},
    {1409, "m_dAxisXYAirSpeed"},
    {1410, "m_dAxisAAirSpeed"},
    {1401, "m_deccentricDis_XX"},
    {1402, "m_deccentricDis_YX"},
    {1390, "m_dCutterUpWaitTimeBefore"},
    {1391, "m_dCutterUpWaitTimeAfter"},
    {1392, "m_dCutterDownWaitTimeBefore"},
    {1395, "m_dCutterDownWaitTimeAfter"},
    {1396, "m_dAutoDuidaoDepthCompensation"},
    {1397, "m_dDisToLightX"},
    {1398, "m_dDisToLightY"},
    {1403, "m_deccentricDis_X_router"},
    {1404, "m_deccentricDis_Y_router"},
    {1411, "m_dLargeAngleT"},
    {1412, "m_dConnectCompensationValueX"},
    {1413, "m_dArcSpeed"},
    {1414, "m_dVCutToolWidth"},
    {1405, "m_dClinedAngleDepth"},
    {1406, "m_dClinedAngleGuoqieValue"},
};

struct TypeCheck {
    // Check boxes kept per cutter type, stored as int and copied without conversion.
    int id;
    Ints field;
};
const TypeCheck kTypeChecks[] = {
    {1183, &MachineParameters::m_bRotationEnable},
    {2034, &MachineParameters::m_bDoubleBlade},
};
// The boxes that DoDataExchange carries. Just two of them are in kTypeChecks; the others have
// their own lines in the load and store code.
constexpr int kChecks[] = {1183, 1184, 1185, 2033, 2034};

// Cutter types.
constexpr int kMark = 3;
constexpr int kLight = 4;
constexpr int kRouter = 7;
constexpr int kKiss = 8;
constexpr int kPunch = 10;
constexpr int kPen = 11;
constexpr int kVCarpet = 16;

constexpr int kTextApplied = 9730;

CString T(int n) {
    return GetLangText(n);
}

}  // namespace

CDlgCutterParameter::CDlgCutterParameter(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    BuildControls();
}

CDlgCutterParameter::~CDlgCutterParameter() {
    // Runs however the dialog ends. StoreValues may have changed a library entry in
    // m_arrCutterInfo, and this is where such a change reaches the tool file, even when Apply was
    // followed by Cancel.
    if (m_pCard != nullptr) {
        // The dialog is gone either way; a failed save is shown and logged by the save itself.
        ruviri::OperatorSave asked;
        (void)SaveToolInfoFile(m_pCard->m_arrCutterInfo);
    }
}

void CDlgCutterParameter::BuildControls() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1858, "cutter"), 0, 0);
    m_pHeadList = AddCombo(kHeadList);
    layout->addWidget(m_pHeadList, 0, 1);
    layout->addWidget(AddLabel(1029, "tool"), 0, 3);
    m_pToolList = AddCombo(kToolList);
    layout->addWidget(m_pToolList, 0, 4);
    m_pSwatch = new CButtonST(this);
    m_pSwatch->setObjectName(ControlName(kSwatch));
    m_pSwatch->setMinimumSize(40, 22);
    layout->addWidget(m_pSwatch, 0, 5);
    layout->addWidget(AddCheck(kAlternate, "2#"), 0, 6);
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so the
    // handlers can move the selection themselves without being called again.
    connect(m_pHeadList, &QComboBox::activated, this, [this] { OnHeadChanged(); });
    connect(m_pToolList, &QComboBox::activated, this, [this] { OnToolChanged(); });
    connect(m_pSwatch, &QPushButton::clicked, this, [this] { OnColorClicked(); });

    // Three columns of label, edit and unit.
    const int perColumn = (static_cast<int>(std::size(kEdits)) + 2) / 3;
    int index = 0;
    for (const EditRow& row : kEdits) {
        const int column = (index / perColumn) * 3;
        const int line = 1 + index % perColumn;
        ++index;
        layout->addWidget(AddLabel(row.label, row.text), line, column);
        layout->addWidget(AddEdit(row.id), line, column + 1);
        if (row.unit[0] != '\0') {
            layout->addWidget(AddLabel(-1, row.unit), line, column + 2);
        }
        SetFieldLabel(row.id, row.label);
    }
    int line = 1 + perColumn;
    layout->addWidget(AddCheck(1184, "VCUT round depth"), line, 0);
    layout->addWidget(AddEdit(1405), line, 1);
    layout->addWidget(AddLabel(-1, "mminch"), line, 2);
    SetFieldLabel(1405, 1184);
    layout->addWidget(AddLabel(1884, "roud angle"), line, 3);
    layout->addWidget(AddEdit(1406), line, 4);
    SetFieldLabel(1406, 1884);
    // The label and the edit are hidden, yet the edit stays in the exchange, so its stored value
    // passes through a save.
    ShowItem(1884, false);
    ShowItem(1406, false);
    ++line;
    layout->addWidget(AddCheck(1183, "rotate"), line, 0);
    layout->addWidget(AddCheck(2033, "Punch at center"), line, 1, 1, 2);
    layout->addWidget(AddCheck(2034, "Double blade"), line, 3, 1, 2);
    ++line;
    connect(qobject_cast<QCheckBox*>(GetDlgItem(kAlternate)), &QCheckBox::clicked, this,
            [this] { OnAlternateClicked(); });
    connect(qobject_cast<QCheckBox*>(GetDlgItem(kRoundDepth)), &QCheckBox::clicked, this,
            [this] { OnRoundDepthClicked(); });

    auto* buttons = new QHBoxLayout;
    QPushButton* jog = AddButton(kBladeJog, "blade offset");
    connect(jog, &QPushButton::clicked, this, [this] { OnBladeJogClicked(); });
    buttons->addWidget(jog);
    buttons->addStretch();
    QPushButton* apply = AddButton(kApply, "apply");
    QPushButton* save = AddButton(kSave, "save");
    QPushButton* cancel = AddButton(kCancel, "cancel");
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    buttons->addWidget(apply);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, line, 0, 1, 9);
}

void CDlgCutterParameter::OnBladeJogClicked() {
    // The jog moves the machine only; nothing of it comes back into these values.
    CDialogConfirmDaopian jog(this, m_pCard);
    jog.DoModal();
}

bool CDlgCutterParameter::NewCutterFlags() const {
    const MachineParameters& p = m_pCard->m_Para;
    return p.m_bNewCutter != 0 || p.m_bK52080 != 0;
}

// Tells whether the head has a second set of speed and depth, the S3T_3 values, chosen with the
// alternate check box. Heads count from 0: index 2 qualifies on machine type 4 with both S3 flags,
// index 1 when one of the new cutter flags is set.
bool CDlgCutterParameter::IsAlternateHead(int head) const {
    const MachineParameters& p = m_pCard->m_Para;
    if (head == 2 && p.m_iMachineType == 4 && p.m_bisS3 != 0 && p.m_bisS3_T != 0) {
        return true;
    }
    return head == 1 && NewCutterFlags();
}

// Type 0 has heads 0 and 4, types 1 and 3 lack head 2, and other types have them all.
// OnHeadChanged uses this to turn away list items that stand for no head.
bool CDlgCutterParameter::MachineHasHead(int head) const {
    const int type = m_pCard->m_Para.m_iMachineType;
    if (type == 0) {
        return head != 1 && head != 2 && head != 3;
    }
    if (type == 1 || type == 3) {
        return head != 2;
    }
    return true;
}

// The position in the head list is the head index, so a head the machine lacks still gets an item,
// with text 135, to keep the later ones in place. In the tool list the item is the type plus one:
// text 135 is type -1, 136 is type 0, 145 is type 9, and the second loop adds types 10 to 17.
void CDlgCutterParameter::FillLists() {
    const int machine = m_pCard->m_Para.m_iMachineType;
    const CString head = T(485);
    QStringList heads;
    auto q = [](const CString& text) { return QString::fromUtf8(text.GetString()); };
    if (machine == 3) {
        heads << q("#1" + T(484) + "#1" + head) << q("#2" + T(484) + "#1" + head) << q(T(135));
    } else if (machine == 0) {
        heads << q("#1" + head) << q(T(135)) << q(T(135));
    } else if (machine == 1) {
        heads << q("#1" + head) << q("#2" + head) << q(T(135));
    } else {
        heads << q("#1" + head) << q("#2" + head) << q("#3" + head);
    }
    heads << q(T(139) + head) << q(T(140) + head);
    m_pHeadList->clear();
    m_pHeadList->addItems(heads);

    m_pToolList->clear();
    for (int n = 135; n <= 145; ++n) {
        m_pToolList->addItem(q(T(n)));
    }
    for (int n : {974, 1129, 1030, 1492, 1537, 1538, 1540, 1543}) {
        m_pToolList->addItem(q(T(n)));
    }
}

void CDlgCutterParameter::SelectTool(int tool) {
    // Type 18 has no item: the list shows no selection.
    const int item = tool + 1;
    m_pToolList->setCurrentIndex(item >= 0 && item < m_pToolList->count() ? item : -1);
}

int CDlgCutterParameter::SelectedTool() const {
    // The reverse of SelectTool: item 8 is type 7. With no selection the result is -2, not -1, so
    // StoreValues tests the list index itself before it calls this.
    return m_pToolList->currentIndex() - 1;
}

// Copies values of one type into the store, converting lengths. An empty id list means the whole
// table together with the type's check boxes; a list limits the copy to those edits and leaves the
// boxes alone. A type outside the range changes nothing. The controls do not change until
// UpdateData(FALSE).
void CDlgCutterParameter::LoadTypeFields(int tool, std::initializer_list<int> ids) {
    if (tool < 0 || tool >= kToolCount) {
        return;
    }
    const MachineParameters& p = m_pCard->m_Para;
    auto wanted = [&ids](int id) {
        return ids.size() == 0 || std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    for (const TypeField& f : kTypeFields) {
        if (wanted(f.id)) {
            const double stored = (p.*f.field)[tool];
            Value(f.id) = f.length ? MmToUnit(stored) : stored;
        }
    }
    for (const TypeCheck& c : kTypeChecks) {
        if (ids.size() == 0) {
            m_check[c.id] = (p.*c.field)[tool];
        }
    }
}

void CDlgCutterParameter::LoadTypeColor(int tool) {
    // A type outside the range keeps the colour shown before.
    if (tool >= 0 && tool < kToolCount) {
        m_crColor = static_cast<COLORREF>(m_pCard->m_Para.m_color_assign[tool]);
        RepaintSwatch();
    }
}

void CDlgCutterParameter::RepaintSwatch() {
    m_pSwatch->SetAllColors(m_crColor);
}

void CDlgCutterParameter::LoadHeadOffsets(int head) {
    const MachineParameters& p = m_pCard->m_Para;
    Value(1401) = MmToUnit(p.m_deccentricDis_XX[head]);
    Value(1402) = MmToUnit(p.m_deccentricDis_YX[head]);
}

void CDlgCutterParameter::LoadLightOffsets(int head) {
    const MachineParameters& p = m_pCard->m_Para;
    // The light offsets are shown with the opposite sign, and StoreValues turns them back. A
    // stored 12.5 mm appears as -12.5 when the display unit is mm. A change to one side needs the
    // same change to the other.
    Value(1397) = -MmToUnit(p.m_dDisToLightX[head]);
    Value(1398) = -MmToUnit(p.m_dDisToLightY[head]);
}

void CDlgCutterParameter::SetPair(double x, double y) {
    // The same sign rule holds for this pair, whichever cutter type it comes from.
    Value(1403) = -MmToUnit(x);
    Value(1404) = -MmToUnit(y);
}

// Router and type 16 share one pair, while kiss and punch have their own. The two flags restrict
// kiss and punch to certain machines: opening passes false for both and loads them regardless, a
// change of head or tool passes true. On false nothing was written, so the caller decides what the
// pair shows; LoadValues sets it to zero.
bool CDlgCutterParameter::LoadOffsetPair(int tool, bool kissOnlyOnS3Machines, bool punchOnlyWithNewCutter) {
    const MachineParameters& p = m_pCard->m_Para;
    if (tool == kRouter || tool == kVCarpet) {
        SetPair(p.m_deccentricDis_X_router, p.m_deccentricDis_Y_router);
    } else if (tool == kKiss && (!kissOnlyOnS3Machines || (p.m_iMachineType == 4 && p.m_bisS3 != 0))) {
        SetPair(p.m_deccentricDis_X_kiss, p.m_deccentricDis_Y_kiss);
    } else if (tool == kPunch && (!punchOnlyWithNewCutter || NewCutterFlags())) {
        SetPair(p.m_deccentricDis_X_punch, p.m_deccentricDis_Y_punch);
    } else {
        return false;
    }
    return true;
}

void CDlgCutterParameter::SetAlternateVisible(bool visible) {
    ShowItem(kAlternate, visible);
    EnableItem(kAlternate, visible);
}

BOOL CDlgCutterParameter::OnInitDialog() {
    SetApplicationIcon();
    CSettingsDialog::OnInitDialog();
    for (const RangedEdit& edit : kRangedEdits) {
        // Looks up the edit's row for its unit and label. No row is found for 1405 and 1406, so
        // the end iterator must be tested before it is used.
        const auto row = std::find_if(std::begin(kEdits), std::end(kEdits),
                                      [&](const EditRow& r) { return r.id == edit.id; });
        const bool length = row != std::end(kEdits) && std::string_view(row->unit) == "mminch";
        if (row != std::end(kEdits))
            SetFieldLabel(edit.id, row->label);
        // The condition groups as (length or id 1405) before the question mark. 1405 is named
        // because it is a length without a row to say so.
        SetFieldRange(edit.id, edit.member, length || edit.id == 1405 ? FieldUnit::Length : FieldUnit::Plain);
    }
    SetAlternateVisible(m_pCard->m_Para.m_iMachineType == 3);
    // The lists must be filled before LoadValues, which selects items in them; on empty lists no
    // selection would take. The state comes after that, since it depends on the head and type
    // LoadValues has set.
    FillLists();
    LoadValues();
    if (IsAlternateHead(m_iHead)) {
        SetAlternateVisible(true);
    }
    m_state = StateFor(m_iHead, m_iTool, Moment::Opening);
    ApplyStates(m_state, Moment::Opening);
    // ApplyStates and ApplyTypeRules work on different control ids, so neither undoes what the
    // other has set.
    if (m_state != State::NoCutter) {
        ApplyTypeRules(m_iTool);
    }
    UpdateData(FALSE);
    // The language texts, then the unit labels.
    SetWindowText(T(230));
    for (const EditRow& row : kEdits) {
        SetLangText(row.label, row.langText);
    }
    SetLangText(1884, 260);
    SetLangText(1183, 264);
    SetLangText(1184, 249);
    SetLangText(2033, 1054);
    SetLangText(2034, 1603);
    SetLangText(1858, 231);
    SetLangText(1029, 232);
    SetLangText(kApply, 261);
    SetLangText(kSave, 262);
    SetLangText(kCancel, 263);
    SetLangText(kBladeJog, kBladeJogText);
    UpdateUnitLabels();
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgCutterParameter::LoadValues() {
    const MachineParameters& p = m_pCard->m_Para;
    m_iHead = panel::GetCurrentHead();
    // The panel's head is used as an array index below, so a value out of range falls back to head
    // 0.
    if (m_iHead < 0 || m_iHead >= kCutterCount) {
        m_iHead = 0;
    }
    const int h = m_iHead;
    m_pHeadList->setCurrentIndex(h);
    // Starts with the alternate set off, which fits the ordinary per-head speed and depth loaded
    // next.
    m_bAlternate = 0;
    m_check[kAlternate] = 0;
    LoadLightOffsets(h);
    Value(1386) = p.m_dCuttingSpeedX[h];
    Value(1394) = MmToUnit(p.m_MaximalCutterDepthX[h]);
    LoadHeadOffsets(h);
    Value(1400) = p.m_dClinedAngle[h];
    m_iLibraryIndex = p.m_iCurrentToolIndex[h];
    m_iTool = p.m_iCurrentTool[h];
    SelectTool(m_iTool);
    // Values that belong to the head are loaded by now. What follows is indexed by cutter type or
    // shown along with one, so a head without a cutter stops here.
    if (m_iTool < 0 || m_iTool >= kToolCount) {
        return;
    }
    LoadTypeColor(m_iTool);
    LoadTypeFields(m_iTool);
    if (!LoadOffsetPair(m_iTool, false, false)) {
        SetPair(0.0, 0.0);
    }
    m_check[1184] = p.m_bClinedAngleMode;
    Value(1405) = MmToUnit(p.m_dClinedAngleDepth);
    // Taken without conversion, unlike 1405 and 1414 around it; StoreValues writes it back the
    // same way.
    Value(1406) = p.m_dClinedAngleGuoqieValue;
    Value(1414) = MmToUnit(p.m_dVCutToolWidth);
    m_check[2033] = p.m_bPunchAtcenter;
}

// The order of the tests matters. A missing cutter comes first, then the two fixed heads, then the
// type. On a head change a missing cutter counts just for heads 0 to 2. Punch and pen have states
// of their own just while neither new cutter flag is set; the pen also needs a port above 0. Type
// 11 with port 2 and no flag gives Pen, and with port 0 gives Normal.
CDlgCutterParameter::State CDlgCutterParameter::StateFor(int head, int tool, Moment moment) const {
    const bool noCutter = tool < 0 || tool >= kToolCount;
    if (moment == Moment::ToolChange) {
        if (tool == -1) {
            return State::NoCutter;
        }
    } else if (noCutter && (moment == Moment::Opening || head <= 2)) {
        return State::NoCutter;
    }
    if (head == 3) {
        return State::MarkingHead;
    }
    if (head == 4) {
        return State::LightHead;
    }
    if (tool == kPunch && !NewCutterFlags()) {
        return State::Punch;
    }
    if (tool == kPen && m_pCard->m_Para.m_iPenPort > 0 && !NewCutterFlags()) {
        return State::Pen;
    }
    return State::Normal;
}

void CDlgCutterParameter::ApplyStates(State state, Moment moment) {
    // E enabled, D disabled, S left as it is; one letter per state in the order of State.
    auto set = [this, state](std::initializer_list<int> ids, const char* letters) {
        // The state's number picks the letter, so each string needs exactly one letter per state
        // and the strings must change together with the enum. "EDDEDD" for 1389 enables it in the
        // first state and in the fourth, the light head, and disables it in the other four.
        const char letter = letters[static_cast<int>(state)];
        // S keeps what an earlier call has set, so such a control depends on the state that came
        // before.
        if (letter == 'S') {
            return;
        }
        for (int id : ids) {
            EnableItem(id, letter == 'E');
        }
    };
    // Some rows differ by moment. The tool list, for example, can be used for a punch at a head or
    // tool change but not when the dialog opens, and 1386 has a separate row for each of the three
    // moments.
    const bool opening = moment == Moment::Opening;
    const bool headChange = moment == Moment::HeadChange;
    const bool toolChange = moment == Moment::ToolChange;
    //                                      N  NC MH LH P  PEN
    set({kToolList}, opening ? "EEDDDE" : "EEDDEE");
    set({1390, 1391, 1392, 1395}, "EDDDEE");
    set({1393}, "EDDSEE");
    set({1389}, "EDDEDD");
    set({1399}, toolChange ? "EDDEDE" : "EDDEDD");
    set({1409}, "EDDEEE");
    set({1410, 1383}, "EDDDDD");
    set({1401, 1402, 1183, 1396, 1412, 1384, 1385}, "EDDDDE");
    set({1387, 1388, 1407}, m_pCard->m_Para.m_bM83050 == 0 ? "EDDEDD" : "DDDEDD");
    set({1386}, opening ? "EDDEEE" : (headChange ? "ESDESE" : "EDDEDE"));
    set({1397, 1398}, "EDSSEE");
    // In the Normal state 2033 follows the mounted type instead of a letter: it is enabled for a
    // punch, except right after a tool change. A punch reaches this state when a new cutter flag
    // is set.
    if (state == State::Normal) {
        EnableItem(2033, !toolChange && m_iTool == kPunch);
    } else {
        set({2033}, headChange ? "EDDDED" : "ESDDED");
    }
    // The maximal depth cannot be typed. It is loaded from the parameters or worked out in
    // OnToolChanged, and StoreValues still writes it back.
    EnableItem(1394, false);
}

// Enables the controls that depend on the type alone: the angle and width edits and the
// round-depth box for type 1, and the offset pair for the types that have one. Kiss has its pair
// enabled just on machine type 4 with m_bisS3 set, the condition LoadOffsetPair can apply as well.
void CDlgCutterParameter::ApplyTypeRules(int tool) {
    const MachineParameters& p = m_pCard->m_Para;
    const bool vcut = tool == 1;
    for (int id : {1400, 1184, 1414}) {
        EnableItem(id, vcut);
    }
    // The two round-depth edits need both type 1 and the ticked box. The box's value is read from
    // m_check, so it must have been loaded or exchanged before this call.
    const bool roundOn = vcut && m_check[kRoundDepth] != 0;
    EnableItem(1405, roundOn);
    EnableItem(1406, roundOn);
    const bool router = tool == kRouter || tool == kVCarpet || tool == kPunch ||
                        (tool == kKiss && p.m_iMachineType == 4 && p.m_bisS3 != 0);
    EnableItem(1403, router);
    EnableItem(1404, router);
}

// Reloads the dialog for the chosen head from the parameters. The controls are not read first, so
// numbers typed for the previous head and not applied are dropped when UpdateData(FALSE) runs at
// the end.
void CDlgCutterParameter::OnHeadChanged() {
    const MachineParameters& p = m_pCard->m_Para;
    int h = m_pHeadList->currentIndex();
    // On machine type 1, choosing the third item (index 2) selects head 0 instead. The list is
    // moved too, because StoreValues takes the head from the list and not from m_iHead.
    if (h < 0 || h >= kCutterCount || !MachineHasHead(h)) {
        h = 0;
        m_pHeadList->setCurrentIndex(0);
    }
    m_iHead = h;
    SetAlternateVisible(IsAlternateHead(h));
    LoadLightOffsets(h);
    m_iTool = p.m_iCurrentTool[h];
    m_iLibraryIndex = p.m_iCurrentToolIndex[h];
    ApplyTypeRules(m_iTool);
    LoadTypeColor(m_iTool);

    // Heads 3 and 4 carry a fixed type, 3 and 4, whatever type is stored for them. Just the fields
    // they use are loaded, and the light head needs five more for its up and down movement. They
    // return here, so the switch below deals with heads 0 to 2.
    if (h == 3 || h == 4) {
        m_iTool = h == 3 ? kMark : kLight;
        SelectTool(m_iTool);
        m_state = h == 3 ? State::MarkingHead : State::LightHead;
        LoadTypeFields(m_iTool, {1393, 1409});
        Value(1386) = p.m_dCuttingSpeedX[h];
        if (h == 4) {
            LoadTypeFields(m_iTool, {1387, 1388, 1407, 1389, 1399});
        }
        ApplyStates(m_state, Moment::HeadChange);
        UpdateData(FALSE);
        return;
    }
    SelectTool(m_iTool);
    m_state = StateFor(h, m_iTool, Moment::HeadChange);
    switch (m_state) {
        case State::NoCutter:
            break;
        case State::Punch:
            // A punch gets just the fields listed; the remaining edits keep the values already in
            // the store.
            LoadTypeFields(kPunch, {1390, 1391, 1392, 1395, 1409, 1393});
            LoadHeadOffsets(h);
            SetPair(p.m_deccentricDis_X_punch, p.m_deccentricDis_Y_punch);
            Value(1386) = p.m_dCuttingSpeedX[h];
            break;
        case State::Pen:
            LoadTypeColor(kPen);
            LoadTypeFields(kPen, {1384, 1385, 1393, 1396, 1412, 1390, 1391, 1392, 1395, 1409});
            Value(1386) = p.m_dCuttingSpeedX[h];
            break;
        default:
            LoadTypeFields(m_iTool);
            LoadOffsetPair(m_iTool, true, true);
            // The box's value outlives a change of head, so it counts just when the head has an
            // alternate set. StoreValues makes the same test and writes to the set that was shown.
            if (IsAlternateHead(h) && m_check[kAlternate] != 0) {
                Value(1386) = p.m_dCuttingSpeed_S3T_3;
                Value(1394) = MmToUnit(p.m_MaximalCutterDepth_S3T_3);
            } else {
                Value(1386) = p.m_dCuttingSpeedX[h];
                Value(1394) = MmToUnit(p.m_MaximalCutterDepthX[h]);
            }
            LoadHeadOffsets(h);
            Value(1400) = p.m_dClinedAngle[h];
            break;
    }
    ApplyStates(m_state, Moment::HeadChange);
    UpdateData(FALSE);
}

void CDlgCutterParameter::OnToolChanged() {
    const MachineParameters& p = m_pCard->m_Para;
    // The old type and library index are kept so that a cancelled tool choice can put both back.
    const int previous = m_iTool;
    const int previousLibrary = m_iLibraryIndex;
    m_iTool = SelectedTool();
    m_iLibraryIndex = 0;
    const int h = m_pHeadList->currentIndex() < 0 ? 0 : m_pHeadList->currentIndex();
    const CutterInfo* entry = nullptr;
    const int t = m_iTool;
    // For these five types the operator picks an entry of the tool library, starting at the one
    // stored for the head. Cancel, or an index outside the list, restores the previous tool and
    // leaves the remaining values alone. Other types take their first entry, if there is one.
    if (t == 0 || t == 1 || t == 2 || t == 5 || t == 6) {
        CCutterInfoList& list = m_pCard->m_arrCutterInfo[t];
        CDlgToolSelection selection(&list, this, m_pCard);
        selection.SetSelIndex(p.m_iCurrentToolIndex[h]);
        const int result = selection.DoModal();
        const int chosen = selection.GetSelIndex();
        if (result != IDOK || chosen < 0 || chosen >= list.GetSize()) {
            m_iTool = previous;
            m_iLibraryIndex = previousLibrary;
            SelectTool(previous);
            return;
        }
        m_iLibraryIndex = chosen;
        entry = &list[chosen];
    } else if (t >= 0 && t < kToolCount && m_pCard->m_arrCutterInfo[t].GetSize() > 0) {
        entry = &m_pCard->m_arrCutterInfo[t][0];
    }
    if (entry != nullptr) {
        if (IsAlternateHead(h) && m_check[kAlternate] != 0) {
            Value(1394) = MmToUnit(p.m_MaximalCutterDepth_S3T_3);
        } else {
            // The depth left for a tool is the type's base depth less the tool's height and the
            // bin thickness, worked out in mm and then converted. A base of 60 with a tool of 35
            // and a thickness of 5 leaves 20 mm. The alternate set keeps its stored depth instead.
            Value(1394) = MmToUnit(p.m_MaximalCutterDepth_base[t] - entry->m_dToolHeight - p.m_dbinThickness);
        }
        // The entry's offsets and angle go into the store, not into the parameters, so Cancel
        // still leaves the head as it was. For a punch in its own state the offsets are replaced
        // again below by those stored for the head.
        Value(1401) = MmToUnit(entry->m_deccentricDis_X);
        Value(1402) = MmToUnit(entry->m_deccentricDis_Y);
        Value(1400) = entry->m_dClinedAngle;
    }
    ApplyTypeRules(t);
    m_state = StateFor(h, t, Moment::ToolChange);
    switch (m_state) {
        case State::Normal:
            LoadTypeColor(t);
            LoadTypeFields(t);
            Value(1386) = p.m_dCuttingSpeedX[h];
            LoadOffsetPair(t, true, true);
            break;
        // The state is tested, not the type: a punch on a machine with a new cutter flag takes the
        // Normal branch and loads the full set.
        case State::Punch:
            LoadTypeFields(kPunch, {1390, 1391, 1392, 1395, 1409, 1393});
            LoadHeadOffsets(h);
            SetPair(p.m_deccentricDis_X_punch, p.m_deccentricDis_Y_punch);
            m_check[2033] = p.m_bPunchAtcenter;
            break;
        case State::Pen:
            LoadTypeColor(kPen);
            LoadTypeFields(kPen, {1384, 1385, 1393, 1396, 1412, 1390, 1391, 1392, 1395, 1409, 1399});
            Value(1386) = p.m_dCuttingSpeedX[h];
            break;
        default:
            break;
    }
    ApplyStates(m_state, Moment::ToolChange);
    UpdateData(FALSE);
}

void CDlgCutterParameter::DoDataExchange(CDataExchange& dx) {
    // Value(id) gives a reference into the store, so one loop serves both directions and no edit
    // needs a member of its own.
    for (const EditRow& row : kEdits) {
        DDX_Text(dx, row.id, Value(row.id));
    }
    DDX_Text(dx, 1405, Value(1405));
    DDX_Text(dx, 1406, Value(1406));
    for (int id : kChecks) {
        DDX_Check(dx, id, m_check[id]);
    }
}

// Moves the dialog into the parameters in memory and, for a known type, into the library entry.
// False means a field could not be read, and then nothing has been changed. The callers save to
// disk.
bool CDlgCutterParameter::StoreValues() {
    if (!UpdateData(TRUE)) {
        return false;
    }
    MachineParameters& p = m_pCard->m_Para;
    const int h = m_pHeadList->currentIndex() < 0 ? 0 : m_pHeadList->currentIndex();
    // A head whose type has no item (18) shows no selection: its type stays as stored.
    const int t = m_pToolList->currentIndex() < 0 ? p.m_iCurrentTool[h] : SelectedTool();
    p.m_iCurrentToolIndex[h] = m_iLibraryIndex;
    // Speed and depth go to the alternate set or to the head's own set, never to both. With the
    // box ticked, the head's ordinary values stay as they were.
    if (IsAlternateHead(h) && m_check[kAlternate] != 0) {
        p.m_dCuttingSpeed_S3T_3 = Value(1386);
        p.m_MaximalCutterDepth_S3T_3 = UnitToMm(Value(1394));
    } else {
        p.m_MaximalCutterDepthX[h] = UnitToMm(Value(1394));
        p.m_dCuttingSpeedX[h] = Value(1386);
    }
    p.m_dDisToLightX[h] = -UnitToMm(Value(1397));
    p.m_dDisToLightY[h] = -UnitToMm(Value(1398));
    p.m_deccentricDis_XX[h] = UnitToMm(Value(1401));
    p.m_deccentricDis_YX[h] = UnitToMm(Value(1402));
    p.m_iCurrentTool[h] = t;
    p.m_dClinedAngle[h] = Value(1400);
    // The head's values are stored even when it has no cutter. The rest is indexed by type, so it
    // must not run for a type outside the range; this still counts as success.
    if (t < 0 || t >= kToolCount) {
        return true;
    }
    p.m_color_assign[t] = static_cast<int>(m_crColor);
    for (const TypeField& f : kTypeFields) {
        (p.*f.field)[t] = f.length ? UnitToMm(Value(f.id)) : Value(f.id);
    }
    for (const TypeCheck& c : kTypeChecks) {
        (p.*c.field)[t] = m_check[c.id];
    }
    // Undoes the sign change made by SetPair. For a type without a pair, x and y are not stored.
    const double x = -UnitToMm(Value(1403));
    const double y = -UnitToMm(Value(1404));
    if (t == kRouter || t == kVCarpet) {
        p.m_deccentricDis_X_router = x;
        p.m_deccentricDis_Y_router = y;
    } else if (t == kPunch) {
        p.m_deccentricDis_X_punch = x;
        p.m_deccentricDis_Y_punch = y;
    } else if (t == kKiss) {
        p.m_deccentricDis_X_kiss = x;
        p.m_deccentricDis_Y_kiss = y;
    }
    p.m_bClinedAngleMode = m_check[1184];
    p.m_dClinedAngleDepth = UnitToMm(Value(1405));
    p.m_dClinedAngleGuoqieValue = Value(1406);
    p.m_dVCutToolWidth = UnitToMm(Value(1414));
    p.m_bPunchAtcenter = m_check[2033];
    CCutterInfoList& list = m_pCard->m_arrCutterInfo[t];
    // The index can be 0 while the type's library list is empty, hence the bounds test. The entry
    // gets the same offsets and angle as the head, so choosing this tool again brings them back.
    if (m_iLibraryIndex >= 0 && m_iLibraryIndex < list.GetSize()) {
        CutterInfo& entry = list[m_iLibraryIndex];
        entry.m_deccentricDis_X = UnitToMm(Value(1401));
        entry.m_deccentricDis_Y = UnitToMm(Value(1402));
        entry.m_dClinedAngle = Value(1400);
    }
    return true;
}

void CDlgCutterParameter::OnSave() {
    if (!NoJobRunning(m_pCard))
        return;
    MachineParameters& p = m_pCard->m_Para;
    // Must be read before StoreValues, which overwrites the types. It covers heads 0 to 2, whose
    // type the operator can change.
    const int before[3] = {p.m_iCurrentTool[0], p.m_iCurrentTool[1], p.m_iCurrentTool[2]};
    if (!StoreValues()) {
        return;
    }
    panel::RefreshHeadButtons();
    bool changed = false;
    for (int h = 0; h < 3; ++h) {
        if (p.m_iCurrentTool[h] != before[h]) {
            // The extra depth belonged to the tool that was taken off, so it is cleared for the
            // heads whose type changed, before the panel reads the parameters again and before
            // they are saved.
            p.m_CutterDepthAdd[h] = 0.0;
            changed = true;
        }
    }
    panel::LoadFromParameters();
    panel::RefreshHeadList();
    // Save writes the file, then backs it up: the values would otherwise reach the disk only at
    // a normal close, and the backup would copy the old file. A failed save was shown; the dialog
    // stays open with the values in use, and nothing is logged as saved.
    ruviri::OperatorSave asked;
    if (!m_pCard->SaveParameters()) {
        return;
    }
    m_pCard->BackupMachineParameters();
    WriteLog(T(kTextSavedLog).GetString());
    if (changed) {
        AfxMessageBox(T(kTextCutterTypeChanged));
    }
    // Calls the base class by name to close the dialog; this is reached just after a successful
    // save.
    CSettingsDialog::OnOK();
}

void CDlgCutterParameter::OnApply() {
    if (!NoJobRunning(m_pCard))
        return;
    const MachineParameters& p = m_pCard->m_Para;
    // p refers to the live parameters, so after StoreValues it shows the new types, and this copy
    // is needed for the comparison at the end.
    const int before[3] = {p.m_iCurrentTool[0], p.m_iCurrentTool[1], p.m_iCurrentTool[2]};
    if (!StoreValues()) {
        return;
    }
    ruviri::OperatorSave asked;
    if (!m_pCard->SaveParameters()) {
        return;
    }
    // The status line appears just after a successful save. The dialog stays open, and unlike
    // OnSave this path makes no backup.
    ruviri::ShowStatusLine(T(kTextApplied).GetString());
    if (p.m_iCurrentTool[0] != before[0] || p.m_iCurrentTool[1] != before[1] ||
        p.m_iCurrentTool[2] != before[2]) {
        AfxMessageBox(T(kTextCutterTypeChanged));
    }
}

void CDlgCutterParameter::OnAlternateClicked() {
    if (!UpdateData(TRUE)) {
        return;
    }
    // The box must be read before OnHeadChanged, which uses it to choose between the two sets of
    // speed and depth and then writes the store back to the controls.
    m_bAlternate = m_check[kAlternate];
    OnHeadChanged();
}

void CDlgCutterParameter::OnRoundDepthClicked() {
    if (!UpdateData(TRUE)) {
        return;
    }
    // Follows the box at once, without a reload, so numbers already typed in the dialog stay.
    const bool on = m_check[kRoundDepth] != 0;
    EnableItem(1405, on);
    EnableItem(1406, on);
}

void CDlgCutterParameter::OnColorClicked() {
    const MachineParameters& p = m_pCard->m_Para;
    // With one colour per type, the choice stays in m_crColor until StoreValues writes it, so
    // Cancel drops it. With customized path parameters, or for the router, a separate colour
    // dialog opens for the type, and after OK the colour is read from the parameters. That way
    // needs a type inside the range because it indexes m_color_assign.
    if (p.m_bCustomizedPathParas == 0 && m_iTool != kRouter) {
        CColorDialog chooser(m_crColor, CC_FULLOPEN | CC_RGBINIT, this);
        if (chooser.DoModal() == IDOK) {
            m_crColor = chooser.GetColor();
        }
        RepaintSwatch();
    } else if (m_iTool >= 0 && m_iTool < kToolCount) {
        CDiglogToolClrSetting colours(this, m_pCard);
        colours.SetToolKind(m_iTool);
        if (colours.DoModal() == IDOK) {
            m_crColor = static_cast<COLORREF>(p.m_color_assign[m_iTool]);
            RepaintSwatch();
        }
    }
}
