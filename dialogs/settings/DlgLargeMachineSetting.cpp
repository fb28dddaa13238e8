#include "dialogs/settings/DlgLargeMachineSetting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "dialogs/CardCommandStart.h"
#include "machine/card/NewMotionCard.h"

namespace {

struct PortRow {
    int combo;
    int MachineParameters::*key;
};

const PortRow kPorts[] = {
    {1583, &MachineParameters::m_combox_XHome_Port},    {1586, &MachineParameters::m_combox_ASwitch_port},
    {1587, &MachineParameters::m_combox_A1Switch_port}, {1584, &MachineParameters::m_combox_Up_port},
    {1585, &MachineParameters::m_combox_Down_port},
};

}  // namespace

CDlgLargeMachineSetting::CDlgLargeMachineSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card != nullptr ? card : g_pMotionCard) {
    setWindowTitle(QStringLiteral("大机型参数"));
    SetArrowKeyFilter(true);
    auto* layout = new QGridLayout(this);
    const struct {
        int label;
        const char* text;
        int control;
    } rows[] = {{1747, "X轴回零端口", 1583},      {1748, "X轴切换端口", 1586},
                {1752, "X轴切换端口1", 1587},     {1749, "x轴偏移", 1383},
                {1750, "滚筒正向输入端口", 1584}, {1751, "滚筒负向输入端口", 1585}};
    int line = 0;
    for (const auto& row : rows) {
        layout->addWidget(AddLabel(row.label, QString::fromUtf8(row.text)), line, 0);
        if (row.control == 1383) {
            layout->addWidget(AddEdit(row.control), line, 1);
            SetFieldLabel(row.control, row.label);
            SetFieldRange(row.control, "m_dGap4XAxis");
        } else {
            QComboBox* combo = AddCombo(row.control);
            FillPortCombo(combo);
            layout->addWidget(combo, line, 1);
        }
        ++line;
    }
    auto* go = AddButton(1489, QStringLiteral("go"));
    connect(go, &QPushButton::clicked, this, [this] { OnGo(); });
    layout->addWidget(go, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, line, 0, 1, 3);
}

BOOL CDlgLargeMachineSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(1515));
    SetLangText(1747, 1516);
    SetLangText(1748, 1517);
    SetDlgItemText(1752, GetLangText(1517) + "1");
    SetLangText(1749, 1518);
    SetLangText(1750, 1519);
    SetLangText(1751, 1520);
    SetLangText(1489, 9776);
    SetLangText(IDOK, 228);
    SetLangText(IDCANCEL, 229);
    const MachineParameters& p = m_pCard->m_Para;
    for (const PortRow& row : kPorts)
        SelectPort(qobject_cast<QComboBox*>(GetDlgItem(row.combo)), p.*row.key);
    m_dGap = p.m_dGap4XAxis;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgLargeMachineSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dGap);
}

void CDlgLargeMachineSetting::OnOK() {
    if (!NoJobRunning())
        return;
    if (!UpdateData(TRUE))
        return;
    MachineParameters& p = m_pCard->m_Para;
    for (const PortRow& row : kPorts)
        p.*row.key = SelectedPort(qobject_cast<QComboBox*>(GetDlgItem(row.combo)));
    p.m_dGap4XAxis = m_dGap;
    accept();
}

void CDlgLargeMachineSetting::OnGo() {
    UpdateData(TRUE);
    // The stored gap, not the edit's new content.
    const double gap = m_pCard->m_Para.m_dGap4XAxis;
    const int axis = m_pCard->m_Para.m_bIsGearMachine ? 2 : 1;
    if (!ruviri::CanMoveFromWindow(*m_pCard))
        return;
    m_pCard->SwitchXDrive(axis, 1);
    const int moved = m_pCard->MoveAxis1By(gap);
    m_pCard->SwitchXDrive(axis, 0);
    ruviri::TellAxisMove(moved != 0, 1, gap);
}
