/*
 * Lets the user assign card ports to machine functions, watch inputs and axis switches live, and
 * switch one output as a test. The constructor builds every control and names it by a number;
 * captions, values and lamps are later reached through those names or the arrays filled there.
 * DoModal is the entry: it runs OnInitDialog, which loads the card's m_Para into the controls, and
 * keeps a timer refreshing the lamps while the dialog is open. Edits reach m_Para only through
 * StoreAssignments, called by OK and by the save button. Without a card the dialog still opens,
 * but loads, stores and polls nothing.
 */
#include "dialogs/serial/DlgIOSetting.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "controls/ButtonST.h"
#include "controls/PortCombo.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "dialogs/serial/DlgInputIoSetting.h"
#include "dialogs/serial/DlgModbusIO.h"

namespace {

constexpr int kRefreshMs = 100;
constexpr int kZoneCombos = 6;
constexpr int kTextNoOutputSelected = 9725;
constexpr int kTextOutputOn = 9726;
constexpr int kTextOutputOff = 9727;
constexpr int kTextOutputRefused = 9728;

// The length is passed explicitly, so the conversion from UTF-8 does not depend on a terminator.
QString Text(int line) {
    const CString text = GetLangText(line);
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

// A port assignment: combo, its label and the label's language line (0: set by the machine
// type), and the record field.
struct PortRow {
    int combo;
    int label;
    int line;
    // A pointer to member lets one loop load and another store the whole table.
    int MachineParameters::*field;
    // Only picks the group box and grid in which the row is laid out; loading and storing treat
    // both kinds alike.
    bool output;
};
const PortRow kPortRows[] = {
    {1576, 1862, 331, &MachineParameters::m_i5VoltPort, true},
    {1578, 1901, 137, &MachineParameters::m_iVCutPort, true},
    {1577, 1863, 332, &MachineParameters::m_iJialiaoPort, true},
    {1579, 1864, 333, &MachineParameters::m_iSpindlePort, true},
    {1580, 1865, 337, &MachineParameters::m_iFanPort, true},
    {1581, 1866, 338, &MachineParameters::m_iBackCylinderPort, true},
    {1582, 1868, 339, &MachineParameters::m_iFanchuiCylinderPort, true},
    {1601, 1885, 0, &MachineParameters::m_iPunchUpPort, true},
    {1602, 1886, 0, &MachineParameters::m_iPunchDownPort, true},
    {1604, 1888, 0, &MachineParameters::m_iPunchOnOffPort, true},
    {1605, 1889, 0, &MachineParameters::m_iPenPort, true},
    {1609, 1900, 0, &MachineParameters::m_portHoleX, true},
    {1606, 1897, 1366, &MachineParameters::m_iswitchPort, true},
    {1603, 1887, 1094, &MachineParameters::m_iSpindelReversePort, true},
    {1588, 1869, 342, &MachineParameters::m_iAlarmLightPort_Red, true},
    {1589, 1870, 343, &MachineParameters::m_iAlarmLightPort_Green, true},
    {1590, 1871, 344, &MachineParameters::m_iAlarmLightPort_Yellow, true},
    {1598, 1872, 347, &MachineParameters::m_iPOTPort, false},
    {1583, 1873, 348, &MachineParameters::m_iCollisionAvoidancePort, false},
    {1584, 1874, 349, &MachineParameters::m_iStopPort, false},
    {1585, 1875, 350, &MachineParameters::m_iDuidaoPort, false},
    {1586, 1876, 354, &MachineParameters::m_iHeightPort, false},
    {1587, 1877, 351, &MachineParameters::m_iPowerPort, false},
    {1599, 1878, 352, &MachineParameters::m_iPOTDetectPort, false},
    {1600, 1879, 353, &MachineParameters::m_iPreissureDetectPort, false},
    {1607, 1898, 1367, &MachineParameters::m_iA3HomePort, false},
    {1608, 1899, 1476, &MachineParameters::m_iSpindleAlarmPort, false},
};
// Parallel to kZoneLines and to the combos 1592 to 1597: entry i of each belongs to zone i.
const int kZoneLabels[kZoneCombos] = {1880, 1881, 1882, 1883, 1884, 1890};
const int kZoneLines[kZoneCombos] = {334, 335, 340, 341, 345, 346};
const std::pair<int, int> kGroupCaptions[] = {{1859, 328}, {1860, 329}, {1861, 330}, {1891, 355}, {1892, 356},
                                              {1893, 357}, {1894, 358}, {1895, 359}, {1896, 360}};

}  // namespace

// The card is kept as a plain pointer and not owned, so it must outlive the dialog; null is
// allowed. The captions stay empty until OnInitDialog runs.
CDlgIOSetting::CDlgIOSetting(QWidget* parent, CNewMotionCard* card) : QDialog(parent), m_pCard(card) {
    setObjectName(QString::number(IDD));
    setWindowTitle("IO");
    setWindowIcon(QApplication::windowIcon());
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGroupBox(this);
    top->setObjectName("1859");
    auto* topLayout = new QHBoxLayout(top);
    auto* outputs = new QGroupBox(top);
    outputs->setObjectName("1860");
    auto* inputs = new QGroupBox(top);
    inputs->setObjectName("1861");
    auto* outGrid = new QGridLayout(outputs);
    auto* inGrid = new QGridLayout(inputs);
    int outRow = 0;
    int inRow = 0;
    for (const PortRow& row : kPortRows) {
        QGroupBox* box = row.output ? outputs : inputs;
        QGridLayout* grid = row.output ? outGrid : inGrid;
        int& r = row.output ? outRow : inRow;
        auto* label = new QLabel(box);
        label->setObjectName(QString::number(row.label));
        QComboBox* combo = MakePortCombo(box, row.combo);
        // Two label and combo pairs share a grid row: r = 5 gives grid row 2, columns 2 and 3.
        grid->addWidget(label, r / 2, (r % 2) * 2);
        grid->addWidget(combo, r / 2, (r % 2) * 2 + 1);
        ++r;
        m_ports.push_back(combo);
    }
    for (int i = 0; i < kZoneCombos; ++i) {
        auto* label = new QLabel(outputs);
        label->setObjectName(QString::number(kZoneLabels[i]));
        QComboBox* combo = MakePortCombo(outputs, 1592 + i);
        // The zones carry on from the output rows of the table. With 17 of those, the first zone
        // lands in grid row 8, columns 2 and 3.
        outGrid->addWidget(label, outRow / 2, (outRow % 2) * 2);
        outGrid->addWidget(combo, outRow / 2, (outRow % 2) * 2 + 1);
        ++outRow;
        m_zones.push_back(combo);
    }
    // Fan delay, the two sub-dialogs.
    auto* fanLabel = new QLabel(inputs);
    fanLabel->setObjectName("2021");
    m_pFanDelay = new QLineEdit(inputs);
    m_pFanDelay->setObjectName("1383");
    m_pFanDelay->setValidator(new QIntValidator(0, 1000000, this));
    // The added 1 keeps this row clear of the ports even when their number is odd: 11 inputs would
    // fill grid rows 0 to 5, and this one would be 6. The two buttons follow one row below.
    inGrid->addWidget(fanLabel, inRow / 2 + 1, 0);
    inGrid->addWidget(m_pFanDelay, inRow / 2 + 1, 1);
    auto makeButton = [this](QWidget* parentWidget, int id, const QString& text) {
        auto* b = new QPushButton(text, parentWidget);
        b->setObjectName(QString::number(id));
        // Keeps Enter in an input field from pressing one of these buttons, as QDialog would do
        // with auto-default ones.
        b->setAutoDefault(false);
        return b;
    };
    auto* modbusLabel = new QLabel("Modbus", inputs);
    QPushButton* modbus = makeButton(inputs, 1382, "...");
    auto* panelLabel = new QLabel("Input IO", inputs);
    QPushButton* panelInputs = makeButton(inputs, 1384, "...");
    inGrid->addWidget(modbusLabel, inRow / 2 + 2, 0);
    inGrid->addWidget(modbus, inRow / 2 + 2, 1);
    inGrid->addWidget(panelLabel, inRow / 2 + 2, 2);
    inGrid->addWidget(panelInputs, inRow / 2 + 2, 3);
    topLayout->addWidget(outputs, 3);
    topLayout->addWidget(inputs, 2);
    layout->addWidget(top);

    // The monitor: general inputs, limits, alarms and home switches of axes 1 to 8.
    auto* monitor = new QHBoxLayout;
    // Each entry is a group box name, its first lamp id and its number of lamps. The ids run
    // without a gap from 1489 to 1536, and Lamp and RefreshLamps compute with them, so a change
    // here has to be made there too.
    const int groups[5][3] = {
        {1892, 1489, 16}, {1893, 1505, 8}, {1894, 1513, 8}, {1895, 1521, 8}, {1896, 1529, 8}};
    auto* general = new QGroupBox(this);
    general->setObjectName("1891");
    auto* generalLayout = new QHBoxLayout(general);
    for (const auto& group : groups) {
        auto* box = new QGroupBox(general);
        box->setObjectName(QString::number(group[0]));
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < group[2]; ++i) {
            const int id = group[1] + i;
            auto* lamp = new CButtonST(box);
            lamp->setObjectName(QString::number(id));
            lamp->setText(QString::number(i + 1));
            lamp->setFixedSize(26, 22);
            lamp->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(lamp, i / 4, i % 4);
            // The 48 lamps are split over two arrays, 36 in the first and 12 in the second. The
            // cut falls inside the alarm group: 1524 is the last of m_btnLamps1 and 1525 the first
            // of m_btnLamps2.
            if (id <= 1524)
                m_btnLamps1[id - 1489] = lamp;
            else
                m_btnLamps2[id - 1525] = lamp;
        }
        generalLayout->addWidget(box);
    }
    monitor->addWidget(general);
    layout->addLayout(monitor);

    // Test output, OK, cancel, save to file.
    auto* bottom = new QHBoxLayout;
    auto* testLabel = new QLabel(this);
    testLabel->setObjectName("1867");
    m_pTestOutput = MakePortCombo(this, 1591);
    m_pExtended = new QCheckBox("ex", this);
    m_pExtended->setObjectName("1183");
    m_pTestToggle = makeButton(this, 1626, QString());
    auto* exLabel = new QLabel(this);
    exLabel->setObjectName("1902");
    // The names "1", "2" and "1561" are what SetCaptions looks up, without a null check, to put
    // text on these buttons.
    QPushButton* ok = makeButton(this, 1, QString());
    QPushButton* cancel = makeButton(this, 2, QString());
    QPushButton* saveFile = makeButton(this, 1561, QString());
    bottom->addWidget(testLabel);
    bottom->addWidget(m_pTestOutput);
    bottom->addWidget(m_pExtended);
    bottom->addWidget(m_pTestToggle);
    bottom->addWidget(exLabel);
    bottom->addStretch();
    bottom->addWidget(saveFile);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    m_pTestStatus = new QLabel(this);
    m_pTestStatus->setObjectName("status");
    layout->addWidget(m_pTestStatus);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(saveFile, &QPushButton::clicked, this, [this] { OnSaveToFile(); });
    connect(m_pTestToggle, &QPushButton::clicked, this, [this] { OnTestToggle(); });
    connect(modbus, &QPushButton::clicked, this, [this] {
        CDlgModbusIO dialog(this, m_pCard);
        dialog.DoModal();
    });
    connect(panelInputs, &QPushButton::clicked, this, [this] {
        CDlgInputIoSetting dialog(this, m_pCard);
        dialog.DoModal();
    });
    // Only prepared here; OnInitDialog starts it and DoModal stops it.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kRefreshMs);
    connect(m_pTimer, &QTimer::timeout, this, [this] { RefreshLamps(); });

    // The arrow keys neither move the focus nor change a combo box.
    installEventFilter(this);
    // Key events go to the control that has the focus, so each one needs the filter. This must
    // stay after the last control is created, because findChildren sees only those that exist by
    // now.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

BOOL CDlgIOSetting::OnInitDialog() {
    // This pair is hidden but stays in the port table, so its value is still loaded and stored
    // unchanged.
    findChild<QLabel*>("1887")->hide();
    findChild<QComboBox*>("1603")->hide();
    // Timeouts are delivered by the event loop, so the first refresh comes once exec is running
    // and not in the middle of this setup.
    m_pTimer->start();
    LoadAssignments();
    SetCaptions();
    // Labels and group boxes take the background; the other controls keep their own.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window,
                     QColor(GetRValue(kBackground), GetGValue(kBackground), GetBValue(kBackground)));
    setPalette(palette);
    setAutoFillBackground(true);
    // Every lamp starts in the off colour and keeps it if there is no card to poll.
    for (int i = 0; i < 36; ++i)
        SetLamp(m_btnLamps1[i], false);
    for (int i = 0; i < 12; ++i)
        SetLamp(m_btnLamps2[i], false);
    return TRUE;
}

void CDlgIOSetting::LoadAssignments() {
    if (m_pCard == nullptr)
        return;
    const MachineParameters& p = m_pCard->m_Para;
    // The stored port number is handed over for selection, and StoreAssignments takes the combo's
    // index back as that number.
    for (std::size_t i = 0; i < m_ports.size(); ++i)
        SelectPort(m_ports[i], p.*kPortRows[i].field);
    // A zone array with fewer than six entries leaves the remaining combos at 0. StoreAssignments
    // does not enlarge the array, so choices made in those combos are not kept.
    for (int i = 0; i < kZoneCombos; ++i)
        SelectPort(m_zones[i], i < p.m_iArea_nPort.GetSize() ? p.m_iArea_nPort[i] : 0);
    QComboBox* back = findChild<QComboBox*>("1581");
    auto zonesEnabled = [&](bool enabled) {
        for (QComboBox* zone : m_zones)
            zone->setEnabled(enabled);
    };
    // With m_bMultiArea_router neither the back cylinder nor the zones can be edited. Otherwise
    // the zones open only in air area division mode without m_bUseDualBump, and then the back
    // cylinder is locked; in the remaining cases it is the one that can be edited. Disabling only
    // blocks input: the values are still shown and stored.
    if (p.m_bMultiArea_router) {
        back->setEnabled(false);
        zonesEnabled(false);
    } else {
        SelectPort(back, p.m_iBackCylinderPort);
        back->setEnabled(true);
        zonesEnabled(true);
        if (p.m_bUseDualBump)
            zonesEnabled(false);
        else if (p.m_bIsAirAreaDivisionMode)
            back->setEnabled(false);
        else
            zonesEnabled(false);
    }
    m_pFanDelay->setText(QString::number(p.m_iFanDelayTime));
}

// Writes to the card's parameters in memory only; the file is left to SaveParameters. Hidden and
// disabled combos are written as well, so they must have been loaded before.
void CDlgIOSetting::StoreAssignments() {
    if (m_pCard == nullptr)
        return;
    MachineParameters& p = m_pCard->m_Para;
    for (std::size_t i = 0; i < m_ports.size(); ++i)
        p.*kPortRows[i].field = m_ports[i]->currentIndex();
    const int zones = std::min<int>(kZoneCombos, p.m_iArea_nPort.GetSize());
    for (int i = 0; i < zones; ++i)
        p.m_iArea_nPort[i] = m_zones[i]->currentIndex();
    // An empty field gives 0, since toInt returns 0 for text that is no number.
    p.m_iFanDelayTime = m_pFanDelay->text().toInt();
}

// Looks for a label first and then for a group box of that name; an id that matches neither is
// ignored.
void CDlgIOSetting::SetText(int id, const QString& text) {
    if (auto* label = findChild<QLabel*>(QString::number(id)))
        label->setText(text);
    else if (auto* box = findChild<QGroupBox*>(QString::number(id)))
        box->setTitle(text);
}

// The general captions from the tables go in first and the ones that depend on the machine follow,
// so that the later calls override. Without a card the captions are those of a machine that is not
// type 4.
void CDlgIOSetting::SetCaptions() {
    for (const auto& [id, line] : kGroupCaptions)
        SetText(id, Text(line));
    for (const PortRow& row : kPortRows)
        if (row.line != 0)
            SetText(row.label, Text(row.line));
    for (int i = 0; i < kZoneCombos; ++i)
        SetText(kZoneLabels[i], Text(kZoneLines[i]));
    SetText(1867, Text(336));
    SetText(2021, Text(1019));
    SetText(1902, Text(1489));
    findChild<QPushButton*>("1")->setText(Text(362));
    findChild<QPushButton*>("2")->setText(Text(365));
    findChild<QPushButton*>("1561")->setText(Text(361));
    // The same choice as at the end of OnTestToggle, so the caption agrees with m_bTestOff from
    // the start.
    m_pTestToggle->setText(Text(m_bTestOff ? 363 : 364));
    const MachineParameters* p = m_pCard != nullptr ? &m_pCard->m_Para : nullptr;
    if (p != nullptr && p->m_bisS3)
        SetText(1863, Text(1326));
    const bool type4 = p != nullptr && p->m_iMachineType == 4;
    findChild<QLabel*>("1900")->setVisible(type4);
    findChild<QComboBox*>("1609")->setVisible(type4);
    if (type4) {
        SetText(1888, Text(1327));
        SetText(1900, Text(1127));
        SetText(1889, Text(1128));
        // Comes after the common type 4 captions because it replaces two of them, 1888 and 1889,
        // when m_bisS3_T is set.
        if (p->m_bisS3_T) {
            SetText(1885, Text(1370));
            SetText(1886, Text(1371));
            SetText(1888, Text(1372));
            SetText(1889, Text(1373));
        } else {
            SetText(1885, Text(1140));
            SetText(1886, Text(1141));
        }
    } else {
        SetText(1888, Text(1127));
        SetText(1900, Text(1366) + "2");
        SetText(1889, Text(1128));
        SetText(1885, Text(975));
        SetText(1886, Text(976));
    }
}

// Hides the split into two arrays from the callers. An id outside 1489 to 1536 gives null, which
// SetLamp does not check for, so callers must stay within the range.
CButtonST* CDlgIOSetting::Lamp(int id) const {
    if (id >= 1489 && id <= 1524)
        return m_btnLamps1[id - 1489];
    if (id >= 1525 && id <= 1536)
        return m_btnLamps2[id - 1525];
    return nullptr;
}

void CDlgIOSetting::SetLamp(CButtonST* lamp, bool red) {
    lamp->SetAllColors(red ? kLampOn : kLampOff);
}

void CDlgIOSetting::RefreshLamps() {
    if (m_pCard == nullptr)
        return;
    CNewMotionCard& card = *m_pCard;
    for (int axis = 1; axis <= 14; ++axis) {
        // The limit and home queries take the profile number mapped from the axis, while the alarm
        // query takes the axis number itself.
        const int profile = card.m_nAxisProfile[axis];
        const bool positive = card.IsLimitSwitch(1, profile, false);
        const bool negative = card.IsLimitSwitch(1, profile, true);
        const int home = card.IsHomeSwitch(1, profile);
        const bool alarm = card.IsAxisAlarm(1, axis);
        // There are lamps for eight axes only. Without this skip the ids would run into the next
        // group: axis 9 would give 1513 as its positive limit, which is the negative limit lamp of
        // axis 1.
        if (axis > 8)
            continue;
        SetLamp(Lamp(1504 + axis), positive);
        SetLamp(Lamp(1512 + axis), negative);
        SetLamp(Lamp(1520 + axis), alarm);
        // The home lamp turns to the on colour when the switch reads 0, the reverse of the others.
        SetLamp(Lamp(1528 + axis), home == 0);
    }
    // Input bits count from 1, so bit 1 belongs to lamp 1489 and bit 16 to lamp 1504.
    for (int bit = 1; bit <= 16; ++bit)
        SetLamp(Lamp(1488 + bit), card.ReadInput(1, bit));
}

void CDlgIOSetting::OnTestToggle() {
    const int output = m_pTestOutput->currentIndex();
    const bool extended = m_pExtended->isChecked();
    // m_bTestOff tells what the next click does: true switches the output on. It is copied because
    // the message below needs the direction of this click.
    const bool on = m_bTestOff;
    auto tell = [this](const CString& text) {
        m_pTestStatus->setText(QString::fromUtf8(text.GetString(), text.GetLength()));
    };
    // Index 0 counts as no output selected, and so does -1, which Qt returns for an empty choice.
    if (m_pCard != nullptr && output >= 1) {
        int done = 0;
        if (on)
            done = extended ? m_pCard->ExtOutputOnWait(output, 10) : m_pCard->SetOutputOn(1, output);
        else
            done = extended ? m_pCard->ExtOutputOffWait(output, 10) : m_pCard->SetOutputOff(1, output);
        // An output the card did not switch is not shown as switched.
        if (!done) {
            tell(ruviri::FormatLangText(kTextOutputRefused, output));
            // Leaves before the state flips, so the button keeps its caption and the next click
            // tries the same action again.
            return;
        }
        tell(ruviri::FormatLangText(on ? kTextOutputOn : kTextOutputOff, output));
    } else {
        tell(GetLangText(kTextNoOutputSelected));
    }
    m_bTestOff = !m_bTestOff;
    m_pTestToggle->setText(Text(m_bTestOff ? 363 : 364));
}

void CDlgIOSetting::OnOK() {
    StoreAssignments();
    accept();
}

// Stores before saving, so the file gets what the controls show. The dialog stays open, and a
// later Cancel does not take these values back.
void CDlgIOSetting::OnSaveToFile() {
    StoreAssignments();
    if (m_pCard != nullptr)
        m_pCard->SaveParameters();
}

// Use this and not exec directly: exec alone would show the dialog without captions, values or a
// running timer. Stopping the timer afterwards ends the polling of the card even if the dialog
// object lives on.
int CDlgIOSetting::DoModal() {
    OnInitDialog();
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    m_pTimer->stop();
    return result;
}

// Returning true swallows the key before the control sees it. The fan delay field is covered too,
// so its cursor does not move with the arrows. Other events go on to QDialog.
bool CDlgIOSetting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
