#include "dialogs/settings/DlgLargeCutMachineSetting.h"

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
    {1585, &MachineParameters::m_combox_XHome_Port},  {1587, &MachineParameters::m_combox_ASwitch_port},
    {1583, &MachineParameters::m_iPort2CutterTwo},    {2170, &MachineParameters::m_iPortChech2CutterUp},
    {1586, &MachineParameters::m_iPort4CutterOne1},   {1584, &MachineParameters::m_iPort4CutterOne2},
    {1588, &MachineParameters::m_iPort4CutterOneVac},
};

}  // namespace

CDlgLargeCutMachineSetting::CDlgLargeCutMachineSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card != nullptr ? card : g_pMotionCard) {
    setWindowTitle(QStringLiteral("大机型参数"));
    SetArrowKeyFilter(true);
    auto* layout = new QGridLayout(this);
    const struct {
        int label;
        const char* text;
        int control;
        bool edit;
    } rows[] = {{1747, "X轴回零端口", 1585, false},
                {1748, "X轴切换端口", 1587, false},
                {1749, "x轴偏移", 1383, true},
                {1753, "#2 Port", 1583, false},
                {1754, "ms", 1384, true},
                {1755, "#2 Up check Port", 2170, false},
                {1756, "#1-#1 Port", 1586, false},
                {1757, "#1-#2 Port", 1584, false},
                {1758, "Vacuum cleaner Port", 1588, false},
                {1759, "Angle for 1.0", 1385, true},
                {1760, "Minimal vel", 1386, true}};
    int line = 0;
    for (const auto& row : rows) {
        layout->addWidget(AddLabel(row.label, QString::fromUtf8(row.text)), line, 0);
        if (row.edit) {
            layout->addWidget(AddEdit(row.control), line, 1);
            SetFieldLabel(row.control, row.label);
        } else {
            QComboBox* combo = AddCombo(row.control);
            FillPortCombo(combo);
            layout->addWidget(combo, line, 1);
        }
        ++line;
    }
    auto* go = AddButton(1489, QStringLiteral("go"));
    connect(go, &QPushButton::clicked, this, [this] { OnGo(); });
    layout->addWidget(go, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, line, 0, 1, 3);
    SetFieldRange(1383, "m_dGap4XAxis");
    SetFieldRange(1384, "m_iCutterTwoDelayTime");
    SetFieldRange(1385, "m_dAngle4RationOneLarge");
    SetFieldRange(1386, "m_dMinimalVel4Large");
}

BOOL CDlgLargeCutMachineSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(1539));
    SetLangText(1747, 1516);
    SetLangText(1748, 1517);
    SetLangText(1749, 1518);
    // The labels the window shows beside the large machine's, and its go button.
    const int texts[][2] = {{1753, 9734}, {1755, 9735}, {1756, 9736}, {1757, 9737},
                            {1758, 9738}, {1759, 9739}, {1760, 9775}, {1489, 9776}};
    for (const auto& [control, text] : texts)
        SetLangText(control, text);
    SetLangText(IDOK, 228);
    SetLangText(IDCANCEL, 229);
    const MachineParameters& p = m_pCard->m_Para;
    for (const PortRow& row : kPorts)
        SelectPort(qobject_cast<QComboBox*>(GetDlgItem(row.combo)), p.*row.key);
    m_dGap = p.m_dGap4XAxis;
    m_iDelay = p.m_iCutterTwoDelayTime;
    m_dAngle = p.m_dAngle4RationOneLarge;
    m_dMinimalVel = p.m_dMinimalVel4Large;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgLargeCutMachineSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dGap);
    DDX_Text(dx, 1384, m_iDelay);
    DDX_Text(dx, 1385, m_dAngle);
    DDX_Text(dx, 1386, m_dMinimalVel);
}

void CDlgLargeCutMachineSetting::OnOK() {
    if (!NoJobRunning())
        return;
    if (!UpdateData(TRUE))
        return;
    MachineParameters& p = m_pCard->m_Para;
    for (const PortRow& row : kPorts)
        p.*row.key = SelectedPort(qobject_cast<QComboBox*>(GetDlgItem(row.combo)));
    p.m_dGap4XAxis = m_dGap;
    p.m_iCutterTwoDelayTime = m_iDelay;
    p.m_dAngle4RationOneLarge = m_dAngle;
    p.m_dMinimalVel4Large = m_dMinimalVel;
    accept();
}

void CDlgLargeCutMachineSetting::OnGo() {
    // The controls are not read: the stored gap moves.
    const bool gear = m_pCard->m_Para.m_bIsGearMachine != 0;
    if (!ruviri::CanMoveFromWindow(*m_pCard))
        return;
    const double gap = m_pCard->m_Para.m_dGap4XAxis;
    m_pCard->SwitchXDrive(1, 1);
    const int moved = m_pCard->MoveAxis1By(gap);
    m_pCard->SwitchXDrive(gear ? 2 : 1, 0);
    ruviri::TellAxisMove(moved != 0, 1, gap);
}
