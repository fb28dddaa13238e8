/*
 * Edits the parameters of the paper-cutting machine from two tables, kFields and kFlags, which
 * drive building, loading, exchange and storing alike. LoadValues copies the card's set into
 * m_values and turns lengths into the display unit; the controls work on that copy, and
 * StoreValues writes the listed keys back in millimetres. The roll handlers work differently: they
 * change table size, travel and roller width in the card directly, and OnCancel puts those back.
 * The special-model dialog works on its own members, which OnSpecialSettings copies in and out.
 */
#include "dialogs/settings/DlgSmallMachineSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>
#include <utility>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "dialogs/settings/DlgRollerMaterialPara.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/win/TimeSource.h"

namespace {

// The one opener lives in a function-local static, which is constructed on first use, so it can be
// set from any place in the start-up order. The reference lets SetRobotArmIoOpener replace it.
RobotArmIoOpener& RobotArmOpener() {
    static RobotArmIoOpener opener;
    return opener;
}

// The kind decides how a row is treated everywhere. Port is a combo box handled outside
// DoDataExchange, Int an integer edit, Speed a double stored as typed, and Length a double
// converted between millimetres and the display unit.
enum class Kind { Port, Int, Speed, Length };

using P = MachineParameters;

// One row of the form. Port and Int rows set intKey, Speed and Length rows set doubleKey, and the
// other pointer is null; a kind that does not match its pointer would go through a null member
// pointer. Being pointers to members, the keys work on m_values and on the card's set alike.
struct Field {
    int control;
    int label;
    const char* text;
    int textNumber;
    Kind kind;
    int P::*intKey;
    double P::*doubleKey;
    int group;  // the group box the row sits in
    const char* member = nullptr;  // the key whose range holds the typed number (none for a port)
};

// These are the control ids of the group boxes, and they also serve as the keys under which the
// constructor keeps each group's grid.
constexpr int kPick = 2072;
constexpr int kFeed = 2073;
constexpr int kCheck = 2074;

// The order is the order of the rows within each group and the order in which numbers are read. A
// new row needs an entry only here, because the constructor, LoadValues, SetLanguageTexts,
// DoDataExchange and StoreValues all loop over the table. m_dWaitTimeAfterCloseTable is an integer
// key in spite of its prefix, so it belongs to the Int rows.
const Field kFields[] = {
    {1579, 1859, "吸盘吸风", 1161, Kind::Port, &P::m_combo_SunkPaper_Port, nullptr, kPick},
    {1585, 1878, "吸盘升降", 1162, Kind::Port, &P::m_combo_xipan_Port, nullptr, kPick},
    {1586, 1879, "台面吸风", 1163, Kind::Port, &P::m_combo_table_Port, nullptr, kPick},
    {1587, 1881, "台面吸风后", 9842, Kind::Port, &P::m_combo_table_port_rear, nullptr, kPick},
    {1580, 1860, "吹纸", 1164, Kind::Port, &P::m_combo_PushPaper_Port, nullptr, kPick},
    {1383, 1864, "吸纸前等待时间", 1167, Kind::Int, &P::m_iSuckPaperDelayBefore, nullptr, kPick,
     "m_iSuckPaperDelayBefore"},
    {1384, 1865, "吸纸后等待时间", 1168, Kind::Int, &P::m_iSuckPaperDelayAfter, nullptr, kPick,
     "m_iSuckPaperDelayAfter"},
    {1385, 1866, "松纸前等待时间", 1169, Kind::Int, &P::m_iRealsePaperDelayBefore, nullptr, kPick,
     "m_iRealsePaperDelayBefore"},
    {1386, 1867, "松纸后等待时间", 1170, Kind::Int, &P::m_iRealsePaperDelayAfter, nullptr, kPick,
     "m_iRealsePaperDelayAfter"},
    {1387, 1868, "吹纸后等待时间", 1172, Kind::Int, &P::m_iPushPaperDelayAfter, nullptr, kPick,
     "m_iPushPaperDelayAfter"},
    {1400, 1884, "台面吸风后等待时间", 1482, Kind::Int, &P::m_dWaitTimeAfterCloseTable, nullptr, kPick,
     "m_dWaitTimeAfterCloseTable"},
    {1401, 1885, "退回次数", 1512, Kind::Int, &P::m_iSuckBackTimes, nullptr, kPick, "m_iSuckBackTimes"},
    {1388, 1869, "吸纸空程速度", 1165, Kind::Speed, nullptr, &P::m_dSuckPaperFastVel, kPick,
     "m_dSuckPaperFastVel"},
    {1390, 1871, "吸纸过程速度", 1166, Kind::Speed, nullptr, &P::m_dSuckPaperVel, kPick, "m_dSuckPaperVel"},
    {1393, 1874, "吸纸位置", 1171, Kind::Length, nullptr, &P::m_dSunkPaperPos, kPick, "m_dSunkPaperPos"},
    {1398, 1882, "退回长度", 1376, Kind::Length, nullptr, &P::m_dSuckBackDis, kPick, "m_dSuckBackDis"},
    {1399, 1883, "放纸位置", 1377, Kind::Length, nullptr, &P::m_dPos4BackPaper, kPick, "m_dPos4BackPaper"},
    {1581, 1861, "送料端口", 1174, Kind::Port, &P::m_combo_Feed_Port, nullptr, kFeed},
    {1389, 1870, "送料时间", 1175, Kind::Int, &P::m_iFeed_Period, nullptr, kFeed, "m_iFeed_Period"},
    {1396, 1880, "单次送纸高度", 1184, Kind::Length, nullptr, &P::m_dPaperHeightEachTime, kFeed,
     "m_dPaperHeightEachTime"},
    {1582, 1862, "纸张检测", 1178, Kind::Port, &P::m_combo_paper_check_Port, nullptr, kCheck},
    {1583, 1863, "纸高检测", 1179, Kind::Port, &P::m_combo_Paper_Height_Port, nullptr, kCheck},
    {1391, 1872, "纸张检测速度", 1182, Kind::Speed, nullptr, &P::m_dPaperHeightCheckVel, kCheck,
     "m_dPaperHeightCheckVel"},
    {1392, 1873, "升降速度", 9844, Kind::Speed, nullptr, &P::m_dPaperUpDownVel, kCheck, "m_dPaperUpDownVel"},
    {1394, 1875, "纸张厚度", 1180, Kind::Length, nullptr, &P::m_dPaperThickness, kCheck, "m_dPaperThickness"},
    {1395, 1877, "回零偏移", 1181, Kind::Length, nullptr, &P::m_dOffsetHomeZ1, kCheck, "m_dOffsetHomeZ1"},
};

// One check box and the integer key behind it.
struct Flag {
    int control;
    const char* text;
    int textNumber;  // 0: no language text
    int P::*key;
};

// An entry here gives a box its caption, language text, exchange and storage, but not its place:
// the constructor still has to create the control, since DoDataExchange goes through every entry.
const Flag kFlags[] = {
    {2097, "特供机型", 1256, &P::m_bSpecialMachine},
    {2107, "Roller", 1316, &P::m_bSmallMachine_roller_material},
    {2108, "cutline", 1317, &P::m_bAddCutLine},
    {2110, "自动复位", 1320, &P::m_bAutoResetAfterFeed},
    {2112, "新相机", 1324, &P::m_bisSmallMachineNewCamera},
    {1183, "无升降功能", 1364, &P::m_bNoPaperFeed},
    {2113, "取料失败后继续", 1514, &P::m_bContinueAfterFail},
    {1184, "1", 0, &P::m_bSunckPort1},
    {1185, "2", 0, &P::m_bSunckPort2},
    {1186, "3", 0, &P::m_bSunckPort3},
    {1187, "Robot Arm Material Pickup", 0, &P::m_bRobotArmPickUp},
};

// Controls that a machine without a paper lift does not use.
const int kLiftControls[] = {1396, 1582, 1583, 1394, 1391, 1392, 1395, 1579, 1585, 1586, 1580,
                             1388, 1383, 1385, 1587, 1387, 1390, 1384, 1386, 1393, 1561, 1490};
// Shown without the special model, hidden with it.
const int kPlainModelControls[] = {1581, 1861, 1389, 1870, 1489, 1391, 1872, 1392, 1873};

// Gives null when the id belongs to something other than a combo box.
QComboBox* Combo(const CSettingsDialog& dialog, int id) {
    return qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
}

}  // namespace

// Has to be called before the dialog opens for the robot arm button to be enabled, as OnInitDialog
// looks at the opener once.
void SetRobotArmIoOpener(RobotArmIoOpener opener) {
    RobotArmOpener() = std::move(opener);
}

bool HasRobotArmIoOpener() {
    return static_cast<bool>(RobotArmOpener());
}

CDlgSmallMachineSetting::CDlgSmallMachineSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("切纸机器参数"));
    SetArrowKeyFilter(true);
    auto* layout = new QGridLayout(this);
    // Must be filled before the field loop: looking up an unknown group in the map would insert a
    // null grid.
    std::map<int, QGridLayout*> grids;
    const struct {
        int id;
        const char* text;
        int row, column;
    } groups[] = {{kPick, "吸纸过程", 0, 0}, {kFeed, "送料过程", 0, 1}, {kCheck, "纸张检测", 1, 1}};
    for (const auto& g : groups) {
        QGroupBox* box = AddGroup(g.id, QString::fromUtf8(g.text));
        grids[g.id] = new QGridLayout(box);
        // The pick group takes the left column over three rows, beside the feed, check and test
        // groups stacked on the right.
        layout->addWidget(box, g.row, g.column, g.id == kPick ? 3 : 1, 1);
    }
    for (const Field& f : kFields) {
        QGridLayout* grid = grids[f.group];
        // Asking the grid for its row count appends each row below the last one of its own group,
        // so groups may be mixed in the table.
        const int line = grid->rowCount();
        grid->addWidget(AddLabel(f.label, QString::fromUtf8(f.text)), line, 0);
        if (f.kind == Kind::Port) {
            QComboBox* combo = AddCombo(f.control);
            FillPortCombo(combo);
            grid->addWidget(combo, line, 1);
        } else {
            grid->addWidget(AddEdit(f.control), line, 1);
            SetFieldLabel(f.control, f.label);
            SetFieldRange(f.control, f.member, f.kind == Kind::Length ? FieldUnit::Length : FieldUnit::Plain);
            const char* unit = f.kind == Kind::Length ? "mminch" : (f.kind == Kind::Speed ? "mm/s" : "");
            // 1401 is a number of times, not a duration, so it is the one Int row that gets no
            // unit label.
            if (f.kind == Kind::Int && f.control != 1401)
                unit = "ms";
            if (*unit != '\0')
                grid->addWidget(AddLabel(-1, QString::fromUtf8(unit)), line, 2);
        }
        // The stopwatch button sits beside the feed time because that is the field OnStopwatch
        // fills.
        if (f.control == 1389) {
            QPushButton* stopwatch = AddButton(1489, QStringLiteral("持续送料"));
            connect(stopwatch, &QPushButton::clicked, this, [this] { OnStopwatch(); });
            grid->addWidget(stopwatch, line, 3);
        }
    }
    // Looks the caption up in kFlags by control id, so the text is kept in one place; an id that
    // is not in the table gets an empty caption.
    auto check = [this](int id) {
        for (const Flag& f : kFlags)
            if (f.control == id)
                return AddCheck(id, QString::fromUtf8(f.text));
        return AddCheck(id, QString());
    };
    {
        QGridLayout* grid = grids[kFeed];
        int line = grid->rowCount();
        QCheckBox* autoReset = check(2110);
        connect(autoReset, &QCheckBox::clicked, this, [this] { OnAutoResetClicked(); });
        grid->addWidget(autoReset, line++, 0, 1, 2);
        QCheckBox* roll = check(2107);
        connect(roll, &QCheckBox::clicked, this, [this] { OnRollClicked(); });
        grid->addWidget(roll, line, 0);
        QPushButton* rollButton = AddButton(1491, QStringLiteral("卷材参数设置"));
        connect(rollButton, &QPushButton::clicked, this, [this] { OnRollMaterialSettings(); });
        grid->addWidget(rollButton, line++, 1, 1, 2);
        grid->addWidget(check(2108), line, 0);
        grid->addWidget(AddEdit(2109), line, 1);
        // Kept as a pointer because the label has no id of its own to find it by, yet it must be
        // shown and hidden together with edit 2109.
        m_pCutLineUnit = AddLabel(-1, QStringLiteral("mminch"));
        grid->addWidget(m_pCutLineUnit, line++, 2);
        SetFieldLabel(2109, 2108);
        SetFieldRange(2109, "m_dCutLineDistance", FieldUnit::Length);
    }
    {
        QGridLayout* grid = grids[kCheck];
        int line = grid->rowCount();
        QCheckBox* noLift = check(1183);
        connect(noLift, &QCheckBox::clicked, this, [this] { OnNoLiftClicked(); });
        grid->addWidget(noLift, line++, 0, 1, 2);
        grid->addWidget(check(2113), line++, 0, 1, 2);
    }
    QGroupBox* test = AddGroup(2075, QStringLiteral("功能测试"));
    auto* testRow = new QHBoxLayout(test);
    const struct {
        int id;
        const char* text;
        void (CDlgSmallMachineSetting::*handler)();
    } tests[] = {{1561, "吸纸过程", &CDlgSmallMachineSetting::OnPickCycle},
                 {1490, "检测纸张", &CDlgSmallMachineSetting::OnCheckPaper}};
    for (const auto& t : tests) {
        QPushButton* button = AddButton(t.id, QString::fromUtf8(t.text));
        // Copied into a local so that the lambda holds the member pointer itself and not a
        // reference to the loop variable.
        auto handler = t.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        testRow->addWidget(button);
    }
    QPushButton* save = AddButton(1382, QStringLiteral("保存参数"));
    // Stores without closing. A later Cancel puts back only the five table, travel and roller
    // values, so the rest of what was saved here stays in the card.
    connect(save, &QPushButton::clicked, this, [this] { StoreValues(); });
    testRow->addWidget(save);
    // The lift's homing button exists but is never shown.
    QPushButton* home = AddButton(1562, QStringLiteral("Z回零"));
    home->hide();
    testRow->addWidget(home);
    layout->addWidget(test, 2, 1);
    QGroupBox* special = AddGroup(2076, QStringLiteral("特供机型"));
    auto* specialGrid = new QGridLayout(special);
    QCheckBox* specialBox = check(2097);
    connect(specialBox, &QCheckBox::clicked, this, [this] { OnSpecialModelClicked(); });
    specialGrid->addWidget(specialBox, 0, 0);
    QPushButton* settings = AddButton(2098, QStringLiteral("参数设置"));
    connect(settings, &QPushButton::clicked, this, [this] { OnSpecialSettings(); });
    specialGrid->addWidget(settings, 0, 1);
    specialGrid->addWidget(check(2112), 0, 2);
    specialGrid->addWidget(check(1187), 1, 0, 1, 2);
    QPushButton* arm = AddButton(1492, QStringLiteral("..."));
    connect(arm, &QPushButton::clicked, this, [this] { OnRobotArmPorts(); });
    specialGrid->addWidget(arm, 1, 2);
    specialGrid->addWidget(AddLabel(1876, QStringLiteral("纸宽")), 2, 0);
    auto* sucker = new QHBoxLayout;
    for (int id : {1184, 1185, 1186})
        sucker->addWidget(check(id));
    specialGrid->addLayout(sucker, 2, 1, 1, 2);
    // The paper width controls start hidden; OnInitDialog shows them when m_bisS3_T is set.
    for (int id : {1876, 1184, 1185, 1186})
        GetDlgItem(id)->hide();
    layout->addWidget(special, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, 4, 0, 1, 2);
}

BOOL CDlgSmallMachineSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    // The roll handlers change these five values in the card while the dialog is open, so the
    // opening state is kept for OnCancel.
    m_dOpenTableSizeX = p.m_dTableSizeX;
    m_dOpenTableSizeY = p.m_dTableSizeY;
    m_dOpenTravelX = p.m_dAxisMaxTravel[0];
    m_dOpenTravelY = p.m_dAxisMaxTravel[1];
    m_dOpenRollerWidth = p.m_dRollerWidth;
    // Comes before the texts and the Apply calls, which all decide by m_values.
    LoadValues();
    SetLanguageTexts();
    // The lengths show in the display unit, so their unit labels follow it.
    UpdateUnitLabels();
    // Runs after SetLanguageTexts on purpose of order: both set the title of group 2073, and the
    // special-model flag has the last word.
    ApplySpecialModel(true);
    ApplyAutoReset();
    ApplyNoLift();
    if (p.m_bisS3_T != 0) {
        for (int id : {1876, 1184, 1185, 1186})
            ShowItem(id, true);
    }
    if (!HasRobotArmIoOpener()) {
        EnableItem(1492, false);
        if (QWidget* arm = GetDlgItem(1492))
            arm->setToolTip(GetLangText(9846).GetString());
    }
    return TRUE;
}

void CDlgSmallMachineSetting::LoadValues() {
    // Starts from a fresh copy each time, because the lengths are converted in place and a second
    // pass over the same copy would convert them twice.
    m_values = m_pCard->m_Para;
    for (const Field& f : kFields) {
        // Ports are put into their combo boxes right here, since UpdateData does not cover them.
        // From then on the combo box holds the current choice, not m_values.
        if (f.kind == Kind::Port)
            SelectPort(Combo(*this, f.control), m_values.*f.intKey);
        else if (f.kind == Kind::Length)
            m_values.*f.doubleKey = MmToUnit(m_values.*f.doubleKey);
    }
    m_values.m_dCutLineDistance = MmToUnit(m_values.m_dCutLineDistance);
    // This distance has no control in this dialog; it is converted because the special-model
    // dialog takes it from m_values in the display unit.
    m_values.m_dDistance4Feed = MmToUnit(m_values.m_dDistance4Feed);
    UpdateData(FALSE);
}

void CDlgSmallMachineSetting::SetLanguageTexts() {
    SetWindowText(GetLangText(1159));
    for (const Field& f : kFields)
        SetLangText(f.label, f.textNumber);
    // Boxes with text number 0 keep the caption from the constructor.
    for (const Flag& f : kFlags)
        if (f.textNumber != 0)
            SetLangText(f.control, f.textNumber);
    SetLangText(2072, 1160);
    SetLangText(2073, m_values.m_bSmallMachine_roller_material != 0 ? 1316 : 9843);
    SetLangText(2074, 1177);
    SetLangText(2075, 9845);
    SetLangText(2076, 1256);
    SetLangText(1876, 1374);
    SetLangText(1489, 1176);
    SetLangText(1490, 1186);
    SetLangText(1561, 1187);
    SetLangText(1382, 1188);
    SetLangText(2098, 1261);
    SetLangText(1491, 1344);
    SetLangText(IDOK, 753);
    SetLangText(IDCANCEL, 754);
}

void CDlgSmallMachineSetting::DoDataExchange(CDataExchange& dx) {
    for (const Field& f : kFields) {
        if (f.kind == Kind::Int)
            DDX_Text(dx, f.control, m_values.*f.intKey);
        else if (f.kind != Kind::Port)
            DDX_Text(dx, f.control, m_values.*f.doubleKey);
        // Stopping at the first bad number means one report at a time. The flags come last, so
        // they are read only after all numbers have been accepted.
        if (dx.Failed())
            return;
    }
    DDX_Text(dx, 2109, m_values.m_dCutLineDistance);
    if (dx.Failed())
        return;
    for (const Flag& f : kFlags)
        DDX_Check(dx, f.control, m_values.*f.key);
}

bool CDlgSmallMachineSetting::StoreValues() {
    // A field without a number has been reported: nothing is stored, so no half-read form reaches
    // the parameters.
    if (!UpdateData(TRUE))
        return false;
    // Keys are written one by one and never as a whole copy of m_values: the copy holds lengths in
    // the display unit, and its table size, travel and roller width date from the opening, so it
    // would undo what the roll handlers have set.
    MachineParameters& p = m_pCard->m_Para;
    for (const Field& f : kFields) {
        switch (f.kind) {
            case Kind::Port:
                p.*f.intKey = SelectedPort(Combo(*this, f.control));
                break;
            case Kind::Int:
                p.*f.intKey = m_values.*f.intKey;
                break;
            case Kind::Speed:
                p.*f.doubleKey = m_values.*f.doubleKey;
                break;
            case Kind::Length:
                // Converted on the way out only. m_values stays in the display unit, so storing
                // can be repeated while the dialog is open.
                p.*f.doubleKey = UnitToMm(m_values.*f.doubleKey);
                break;
        }
    }
    p.m_dCutLineDistance = UnitToMm(m_values.m_dCutLineDistance);
    for (const Flag& f : kFlags)
        p.*f.key = m_values.*f.key;
    // The keys from here on have no control in this dialog. They reach m_values from the card at
    // opening and from the special-model and robot arm dialogs.
    p.m_iport4paperUp = m_values.m_iport4paperUp;
    p.m_iport4paperDown = m_values.m_iport4paperDown;
    p.m_iport4paperlimit_up = m_values.m_iport4paperlimit_up;
    p.m_iport4paperlimit_down = m_values.m_iport4paperlimit_down;
    p.m_dDistance4Feed = UnitToMm(m_values.m_dDistance4Feed);
    p.m_iTableSpeed = m_values.m_iTableSpeed;
    p.m_dFeedSpeed4Special = m_values.m_dFeedSpeed4Special;
    p.m_bUpBeforeHome4Special = m_values.m_bUpBeforeHome4Special;
    p.m_iRotobotArmOutIO = m_values.m_iRotobotArmOutIO;
    p.m_iRotobotArmInIO = m_values.m_iRotobotArmInIO;
    return true;
}

void CDlgSmallMachineSetting::OnOK() {
    // A refusal here or in StoreValues returns before the base class is called, so the dialog
    // stays open with the typed values.
    if (!NoJobRunning(m_pCard))
        return;
    if (!StoreValues())
        return;
    CSettingsDialog::OnOK();
}

void CDlgSmallMachineSetting::OnCancel() {
    // Undoes the direct changes of OnRollClicked and OnRollMaterialSettings. Edits that were never
    // stored exist only in m_values and the controls, and need no undoing.
    MachineParameters& p = m_pCard->m_Para;
    p.m_dTableSizeX = m_dOpenTableSizeX;
    p.m_dTableSizeY = m_dOpenTableSizeY;
    p.m_dAxisMaxTravel[0] = m_dOpenTravelX;
    p.m_dAxisMaxTravel[1] = m_dOpenTravelY;
    p.m_dRollerWidth = m_dOpenRollerWidth;
    CSettingsDialog::OnCancel();
}

// Shows the controls that fit the model. The plain model hides all roll controls. The special
// model shows the cut line and the roll button when roll material is on. With roll material off
// the opening argument decides about box 2108: visible when the dialog opens, hidden after a click
// on the model box.
void CDlgSmallMachineSetting::ApplySpecialModel(bool opening) {
    const bool special = m_values.m_bSpecialMachine != 0;
    SetLangText(2073, special ? 1316 : 9843);
    ShowItem(2073, true);
    for (int id : kPlainModelControls)
        ShowItem(id, !special);
    ShowItem(2098, special);
    ShowItem(2107, special);
    if (!special) {
        for (int id : {2108, 2109, 1491})
            ShowItem(id, false);
    } else if (m_values.m_bSmallMachine_roller_material != 0) {
        for (int id : {2108, 2109, 1491})
            ShowItem(id, true);
    } else {
        ShowItem(2109, false);
        ShowItem(1491, false);
        ShowItem(2108, opening);
    }
    // Last, because the unit label copies the visibility that edit 2109 has just been given.
    SyncCutLineUnit();
}

void CDlgSmallMachineSetting::SyncCutLineUnit() {
    // isVisibleTo asks whether the edit would show once the dialog does; isVisible would be false
    // as long as the dialog itself is not on screen.
    if (m_pCutLineUnit != nullptr)
        m_pCutLineUnit->setVisible(GetDlgItem(2109)->isVisibleTo(this));
}

void CDlgSmallMachineSetting::ApplyAutoReset() {
    // With automatic reset the feed height and its label disappear. The value is not cleared: the
    // hidden edit still takes part in the exchange and is stored.
    const bool hide = m_values.m_bAutoResetAfterFeed != 0;
    ShowItem(1880, !hide);
    ShowItem(1396, !hide);
}

void CDlgSmallMachineSetting::ApplyNoLift() {
    // Works on the enabled state only, while ApplySpecialModel works on visibility. Controls such
    // as 1391 are in both lists, and neither call disturbs the other.
    for (int id : kLiftControls)
        EnableItem(id, m_values.m_bNoPaperFeed == 0);
}

void CDlgSmallMachineSetting::OnSpecialModelClicked() {
    // The click has changed only the box, so the form is read into m_values before the Apply call
    // looks at the flag; the next two handlers follow the same pattern.
    UpdateData(TRUE);
    ApplySpecialModel(false);
}

void CDlgSmallMachineSetting::OnAutoResetClicked() {
    UpdateData(TRUE);
    ApplyAutoReset();
}

void CDlgSmallMachineSetting::OnNoLiftClicked() {
    UpdateData(TRUE);
    ApplyNoLift();
}

// Adds a signed amount in millimetres to the side of the table that the roller occupies: X for
// m_bisS3 without m_bM83050, Y otherwise. Table size and maximum travel change by the same amount,
// so the distance between the two is kept.
void CDlgSmallMachineSetting::ChangeRollSide(double amount) {
    MachineParameters& p = m_pCard->m_Para;
    if (p.m_bisS3 != 0 && p.m_bM83050 == 0) {
        p.m_dTableSizeX += amount;
        p.m_dAxisMaxTravel[0] += amount;
    } else {
        p.m_dTableSizeY += amount;
        p.m_dAxisMaxTravel[1] += amount;
    }
}

void CDlgSmallMachineSetting::OnRollClicked() {
    UpdateData(TRUE);
    const bool roll = m_values.m_bSmallMachine_roller_material != 0;
    if (roll)
        ShowItem(2073, true);
    for (int id : {2108, 2109, 1491})
        ShowItem(id, roll);
    SyncCutLineUnit();
    const double width = m_pCard->m_Para.m_dRollerWidth;
    // Ticking the box takes the roller width off the table and unticking gives it back: a side of
    // 600 with a width of 50 becomes 550, then 600 again. The card changes at once, before OK.
    if (width != 0.0)
        ChangeRollSide(roll ? -width : width);
}

void CDlgSmallMachineSetting::OnStopwatch() {
    // The first press notes the start and the second one takes the time between them, so the
    // button works as a toggle.
    if (m_bStopwatchRunning == 0) {
        m_dwStart = GetTickCount();
        m_bStopwatchRunning = 1;
        return;
    }
    m_bStopwatchRunning = 0;
    m_dwStop = GetTickCount();
    // The difference is taken as an unsigned 32-bit number, which stays right when the tick
    // counter wraps: a start 256 ticks before the wrap and a stop 256 after it give 512 ms.
    m_values.m_iFeed_Period = static_cast<int>(static_cast<std::uint32_t>(m_dwStop - m_dwStart));
    // Only the feed time changes, so what the operator typed elsewhere stays in the controls.
    SetDlgItemText(1389, QString::number(m_values.m_iFeed_Period).toUtf8().constData());
}

void CDlgSmallMachineSetting::OnSpecialSettings() {
    CDlgSmallMachineSpecialSetting dialog(this, m_pCard);
    // The dialog gets copies, so its Cancel leaves m_values alone. The feed distance is handed
    // over in the display unit in both directions and is not converted here.
    dialog.m_iport4paperUp = m_values.m_iport4paperUp;
    dialog.m_iport4paperDown = m_values.m_iport4paperDown;
    dialog.m_iport4paperlimit_up = m_values.m_iport4paperlimit_up;
    dialog.m_iport4paperlimit_down = m_values.m_iport4paperlimit_down;
    dialog.m_dDistance4Feed = m_values.m_dDistance4Feed;
    dialog.m_iTableSpeed = m_values.m_iTableSpeed;
    dialog.m_dFeedSpeed4Special = m_values.m_dFeedSpeed4Special;
    dialog.m_bUpBeforeHome4Special = m_values.m_bUpBeforeHome4Special;
    if (dialog.DoModal() != IDOK)
        return;
    m_values.m_iport4paperUp = dialog.m_iport4paperUp;
    m_values.m_iport4paperDown = dialog.m_iport4paperDown;
    m_values.m_iport4paperlimit_up = dialog.m_iport4paperlimit_up;
    m_values.m_iport4paperlimit_down = dialog.m_iport4paperlimit_down;
    m_values.m_dDistance4Feed = dialog.m_dDistance4Feed;
    m_values.m_iTableSpeed = dialog.m_iTableSpeed;
    m_values.m_dFeedSpeed4Special = dialog.m_dFeedSpeed4Special;
    m_values.m_bUpBeforeHome4Special = dialog.m_bUpBeforeHome4Special;
    // Stores the whole main form, including edits made there before this dialog was opened. If a
    // field of the main form is refused, the new values stay in m_values for the next store.
    StoreValues();
}

void CDlgSmallMachineSetting::OnRollMaterialSettings() {
    MachineParameters& p = m_pCard->m_Para;
    CDlgRollerMaterialPara dialog(this);
    dialog.m_dRollerWidth = p.m_dRollerWidth;
    dialog.m_dRollerFeedSpeed = p.m_dRollerFeedSpeed;
    dialog.m_iCheckPort = p.m_combo_roller_material_check;
    if (dialog.DoModal() != IDOK)
        return;
    // A width above m_dTableSizeY is not taken over, while the feed speed and the check port below
    // are stored all the same.
    if (dialog.m_dRollerWidth != p.m_dRollerWidth && dialog.m_dRollerWidth <= p.m_dTableSizeY) {
        // The old width is already off the table, so only the difference is applied: going from 50
        // to 70 on a side of 550 passes -20 and leaves 530.
        ChangeRollSide(-(dialog.m_dRollerWidth - p.m_dRollerWidth));
        p.m_dRollerWidth = dialog.m_dRollerWidth;
    }
    p.m_dRollerFeedSpeed = dialog.m_dRollerFeedSpeed;
    p.m_combo_roller_material_check = dialog.m_iCheckPort;
}

void CDlgSmallMachineSetting::OnRobotArmPorts() {
    if (!HasRobotArmIoOpener())
        return;
    // The opener works on locals, so m_values changes only when it returns true. The card receives
    // the two numbers with the next StoreValues.
    int output = m_values.m_iRotobotArmOutIO;
    int input = m_values.m_iRotobotArmInIO;
    if (RobotArmOpener()(this, output, input)) {
        m_values.m_iRotobotArmOutIO = output;
        m_values.m_iRotobotArmInIO = input;
    }
}

void CDlgSmallMachineSetting::OnPickCycle() {
    // Nothing is stored first, here or in OnCheckPaper: values typed but not yet saved are not in
    // the card's set when the movement starts.
    m_pCard->LoadSheet();
}

void CDlgSmallMachineSetting::OnCheckPaper() {
    m_pCard->PositionPaperStack();
}

// --- Special model ------------------------------------------------------------------------------

CDlgSmallMachineSpecialSetting::CDlgSmallMachineSpecialSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("特殊设置"));
    SetArrowKeyFilter(true);
    auto* layout = new QGridLayout(this);
    // Only the three edit rows use the unit and the range key; the port rows leave them empty.
    const struct {
        int label;
        const char* text;
        int control;
        const char* unit;
        const char* member;
    } rows[] = {{1859, "台面上端口", 1588, "", nullptr},
                {1863, "台面下端口", 1591, "", nullptr},
                {1860, "台面上端检测端口", 1589, "", nullptr},
                {1861, "台面下端检测端口", 1590, "", nullptr},
                {1862, "送料距离", 1383, "mminch", "m_dDistance4Feed"},
                {1864, "台面上下速度", 1384, "mm/s", "m_iTableSpeed"},
                {1865, "台面上下速度", 1385, "mm/s", "m_dFeedSpeed4Special"}};
    int line = 0;
    for (const auto& row : rows) {
        layout->addWidget(AddLabel(row.label, QString::fromUtf8(row.text)), line, 0);
        // The ids tell the kinds apart: 1588 and above are port combo boxes, 1383 to 1385 are
        // number edits.
        if (row.control >= 1588) {
            QComboBox* combo = AddCombo(row.control);
            FillPortCombo(combo);
            layout->addWidget(combo, line, 1);
        } else {
            layout->addWidget(AddEdit(row.control), line, 1);
            SetFieldLabel(row.control, row.label);
            layout->addWidget(AddLabel(-1, QString::fromUtf8(row.unit)), line, 2);
            SetFieldRange(row.control, row.member,
                          row.control == 1383 ? FieldUnit::Length : FieldUnit::Plain);
        }
        ++line;
    }
    layout->addWidget(AddCheck(2148, QString()), line, 1);
    QPushButton* feed = AddButton(2076, QStringLiteral("送料"));
    connect(feed, &QPushButton::clicked, this, [this] { OnFeed(); });
    layout->addWidget(feed, line++, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, line, 0, 1, 3);
}

BOOL CDlgSmallMachineSpecialSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    // The opener has filled the members by now. This shows the numbers and the check box; the four
    // ports are selected one by one, as DoDataExchange does not handle them.
    UpdateData(FALSE);
    SelectPort(Combo(*this, 1588), m_iport4paperUp);
    SelectPort(Combo(*this, 1591), m_iport4paperDown);
    SelectPort(Combo(*this, 1589), m_iport4paperlimit_up);
    SelectPort(Combo(*this, 1590), m_iport4paperlimit_down);
    // The stored set decides, not the main dialog's box that is not stored yet.
    if (m_pCard->m_Para.m_bNoPaperFeed != 0) {
        for (int id : {1588, 1589, 1590, 1591, 1384})
            EnableItem(id, false);
    }
    SetLanguageTexts();
    UpdateUnitLabels();
    return TRUE;
}

void CDlgSmallMachineSpecialSetting::SetLanguageTexts() {
    SetWindowText(GetLangText(1261));
    SetLangText(1859, 1257);
    SetLangText(1863, 1263);
    SetLangText(1860, 1258);
    SetLangText(1861, 1259);
    SetLangText(1862, 1260);
    SetLangText(1864, 1264);
    SetLangText(1865, 269);
    SetLangText(2076, 1262);
    SetLangText(IDOK, 753);
    SetLangText(IDCANCEL, 754);
}

void CDlgSmallMachineSpecialSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dDistance4Feed);
    // Each number is checked before the next is read, so the exchange ends at the first bad field.
    if (dx.Failed())
        return;
    DDX_Text(dx, 1384, m_iTableSpeed);
    if (dx.Failed())
        return;
    DDX_Text(dx, 1385, m_dFeedSpeed4Special);
    if (dx.Failed())
        return;
    DDX_Check(dx, 2148, m_bUpBeforeHome4Special);
}

void CDlgSmallMachineSpecialSetting::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    // Only the ports are fetched by hand, because they lie outside DoDataExchange. The results
    // stay in this dialog's members until OnSpecialSettings copies them after OK.
    m_iport4paperUp = SelectedPort(Combo(*this, 1588));
    m_iport4paperDown = SelectedPort(Combo(*this, 1591));
    m_iport4paperlimit_up = SelectedPort(Combo(*this, 1589));
    m_iport4paperlimit_down = SelectedPort(Combo(*this, 1590));
    CSettingsDialog::OnOK();
}

void CDlgSmallMachineSpecialSetting::OnFeed() {
    UpdateData(TRUE);
    // Feeds by the distance now in the field, without storing it in the card. The member is in the
    // display unit and has to be turned into millimetres first.
    const double distance = UnitToMm(m_dDistance4Feed);
    // An m_bisS3 machine feeds through its own call; the others feed with axis 3.
    if (m_pCard->m_Para.m_bisS3 != 0)
        m_pCard->FeedByAxisKeepPosition(distance);
    else
        m_pCard->FeedByAxis(3, distance);
}

bool RunSmallMachineSetting(QWidget* parent, CNewMotionCard* card) {
    // The dialog uses the card without further tests, so null ends here. A false result does not
    // mean that nothing changed: the save button and the special-model dialog store before this
    // dialog is closed.
    if (card == nullptr)
        return false;
    CDlgSmallMachineSetting dialog(parent, card);
    return dialog.DoModal() == IDOK;
}
