/*
 * Builds a settings dialog from two tables, one of port lists and one of number fields, whose rows
 * tie control numbers and texts to members of the card's parameter set. The constructor makes the
 * controls, OnInitDialog copies the parameters in and OnOK copies them back. Number fields pass
 * through the m_dValue array by way of the field exchange, while ports are read straight from the
 * lists. Nothing reaches the parameter set until OnOK has passed both of its checks.
 */
#include "dialogs/settings/DlgTapePara.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "machine/card/NewMotionCard.h"

namespace {

// The member pointer lets one loop read or write every port. A new port needs just a new row in
// kPorts, because the loops take their count from the table.
struct PortRow {
    int list;
    int label;
    const char* text;
    int langText;
    int MachineParameters::*field;
};
const PortRow kPorts[] = {
    {1609, 1756, "3号机头A轴切换端口", 1503, &MachineParameters::m_iswitchPort2},
    {1611, 1759, "1号机头A轴切换端口", 1506, &MachineParameters::m_iswitchPort0},
    {1610, 1758, "3号机头回零输入端口", 1505, &MachineParameters::m_iA4HomePort},
    {1612, 1760, "3号机头弹出端口", 1507, &MachineParameters::m_combo_Cutter3Port},
    {1613, 1757, "剪断端口", 1504, &MachineParameters::m_comboTapeCutPort},
    {1614, 1761, "胶带检测端口", 1508, &MachineParameters::m_comboTapeCheckPort},
};

// m_dValue has one slot per row of kValues, in the same order, and the loops that copy values run
// to a fixed 7. A new row needs the array size and those loops changed too.
struct ValueRow {
    int edit;
    int label;
    const char* text;
    int langText;
    double MachineParameters::*field;
    const char* member;
};
const ValueRow kValues[] = {
    {1383, 1748, "起点下落高度", 1495, &MachineParameters::m_dDownHeight_tape, "m_dDownHeight_tape"},
    {1384, 1749, "起点补偿距离", 1496, &MachineParameters::m_dStartCompensate_tape,
     "m_dStartCompensate_tape"},
    {1385, 1750, "终点抬刀高度", 1497, &MachineParameters::m_dUpHeight_tape, "m_dUpHeight_tape"},
    {1386, 1752, "起点下落反向距离", 1499, &MachineParameters::m_dDownReverseDis_tape,
     "m_dDownReverseDis_tape"},
    {1387, 1753, "终点补偿距离", 1500, &MachineParameters::m_dEndCompensate_tape, "m_dEndCompensate_tape"},
    {1388, 1754, "终点抬刀前进距离", 1501, &MachineParameters::m_dUpForwaredDis_tape,
     "m_dUpForwaredDis_tape"},
    {1389, 1751, "剪断后前进距离", 1498, &MachineParameters::m_dDisAfterCutTape, "m_dDisAfterCutTape"},
};

// Item 0 stands for no port and items 1 to 16 for the port of the same number, so the list index
// is itself the stored port value.
constexpr int kPortItems = 17;

}  // namespace

CDlgTapePara::CDlgTapePara(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle("贴胶机头参数");
    auto* layout = new QHBoxLayout;
    QGroupBox* process = AddGroup(1747, "工艺参数");
    auto* processGrid = new QGridLayout(process);
    int line = 0;
    for (const ValueRow& row : kValues) {
        processGrid->addWidget(AddLabel(row.label, row.text), line, 0);
        processGrid->addWidget(AddEdit(row.edit), line, 1);
        SetFieldLabel(row.edit, row.label);
        SetFieldRange(row.edit, row.member);
        ++line;
    }
    QGroupBox* ports = AddGroup(1755, "端口参数");
    auto* portGrid = new QGridLayout(ports);
    line = 0;
    for (const PortRow& row : kPorts) {
        portGrid->addWidget(AddLabel(row.label, row.text), line, 0);
        QComboBox* list = AddCombo(row.list);
        list->addItem(NoPortText());
        for (int port = 1; port < kPortItems; ++port) {
            list->addItem(QString::number(port));
        }
        portGrid->addWidget(list, line, 1);
        ++line;
    }
    layout->addWidget(process);
    layout->addWidget(ports);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton("确定"));
    buttons->addWidget(AddCancelButton("取消"));
    auto* outer = new QGridLayout(this);
    outer->addLayout(layout, 0, 0);
    outer->addLayout(buttons, 1, 0);
    SetArrowKeyFilter(true);
}

BOOL CDlgTapePara::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    for (const PortRow& row : kPorts) {
        // A stored 16 selects the last item; 17 or -1 fails the range test and gives index -1.
        const int port = p.*row.field;
        // A port outside the list leaves it without a selection.
        qobject_cast<QComboBox*>(GetDlgItem(row.list))
            ->setCurrentIndex(port >= 0 && port < kPortItems ? port : -1);
    }
    for (int i = 0; i < 7; ++i) {
        m_dValue[i] = p.*kValues[i].field;
    }
    SetLanguageTexts();
    // Sends m_dValue to the edits, so it has to follow the loop that fills the array.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgTapePara::SetLanguageTexts() {
    SetWindowText(GetLangText(1493));
    SetLangText(1747, 1494);
    SetLangText(1755, 1502);
    for (const PortRow& row : kPorts) {
        SetLangText(row.label, row.langText);
    }
    for (const ValueRow& row : kValues) {
        SetLangText(row.label, row.langText);
    }
    SetLangText(IDOK, 228);
    SetLangText(IDCANCEL, 229);
}

// Serves both directions: UpdateData(FALSE) writes the slots to the edits, UpdateData(TRUE) reads
// them back.
void CDlgTapePara::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < 7; ++i) {
        DDX_Text(dx, kValues[i].edit, m_dValue[i]);
    }
}

void CDlgTapePara::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    // A failed read ends OnOK before the first write, so the parameter set never holds a mix of
    // new and old values.
    if (!UpdateData(TRUE)) {
        return;
    }
    MachineParameters& p = m_pCard->m_Para;
    for (const PortRow& row : kPorts) {
        const int selected = qobject_cast<QComboBox*>(GetDlgItem(row.list))->currentIndex();
        // No selection (a stored port outside the list that nobody changed) keeps the stored value.
        if (selected >= 0) {
            p.*row.field = selected;
        }
    }
    for (int i = 0; i < 7; ++i) {
        p.*kValues[i].field = m_dValue[i];
    }
    CSettingsDialog::OnOK();
}
