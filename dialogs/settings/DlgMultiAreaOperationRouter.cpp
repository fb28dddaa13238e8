#include "dialogs/settings/DlgMultiAreaOperationRouter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include "base/LangTable.h"
#include "controls/ButtonST.h"
#include "controls/PortCombo.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr COLORREF kOpenColour = RGB(50, 255, 50);
constexpr COLORREF kClosedColour = RGB(200, 200, 200);
constexpr COLORREF kTextColour = RGB(0, 0, 200);
constexpr int kSwitchWaitMs = 10;
// The list of a zone sits 87 identifiers above its button in the first three dialogs.
constexpr int kListOffset = 1576 - 1489;

using Zone = CDlgMultiAreaOperationRouterBase::Zone;

Zone At(int button, int list, int row, int column, int label) {
    return Zone{button, list, row, column, QString::number(label)};
}

// Zones 1..18 of the 18- and 32-zone dialogs.
const int kModuleButtons[] = {1508, 1507, 1506, 1505, 1512, 1511, 1510, 1509, 1492,
                              1491, 1490, 1489, 1496, 1495, 1494, 1493, 1500, 1499};

}  // namespace

CDlgMultiAreaOperationRouterBase::CDlgMultiAreaOperationRouterBase(int templateId, Wiring wiring,
                                                                   int storeCount, bool displayBox,
                                                                   QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(templateId, parent),
      m_pCard(card),
      m_wiring(wiring),
      m_iStoreCount(storeCount),
      m_bHasDisplayBox(displayBox) {}

void CDlgMultiAreaOperationRouterBase::Build(const QString& caption, std::vector<Zone> zones) {
    setWindowTitle(caption);
    m_zones = std::move(zones);
    auto* layout = new QGridLayout(this);
    auto* grid = new QGridLayout;
    for (int index = 0; index < ZoneCount(); ++index) {
        const Zone& zone = m_zones[index];
        auto* button = new CButtonST(this);
        button->setObjectName(ControlName(zone.button));
        button->setText(zone.label);
        // The colour alone tells open from closed; the name tells the zones apart.
        const QString name = QString::number(index + 1);
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->setMinimumWidth(44);
        connect(button, &QPushButton::clicked, this, [this, index] { OnZoneClicked(index + 1); });
        grid->addWidget(button, zone.row, zone.column * 2);
        QComboBox* list = MakePortCombo(this, zone.list);
        grid->addWidget(list, zone.row, zone.column * 2 + 1);
    }
    layout->addLayout(grid, 0, 0);
    auto* options = new QHBoxLayout;
    auto* modes = new QButtonGroup(this);
    options->addWidget(AddRadio(1054, QStringLiteral("手动控制"), modes));
    options->addWidget(AddRadio(1055, QStringLiteral("自动控制"), modes));
    if (m_bHasDisplayBox)
        options->addWidget(AddCheck(1183, QStringLiteral("显示分区")));
    options->addStretch();
    if (GetTemplateId() == CDlgMultiAreaOperationRouter3::kTemplate) {
        options->addWidget(AddOkButton(QStringLiteral("确定")));
        options->addWidget(AddCancelButton(QStringLiteral("取消")));
    } else {
        QPushButton* store = AddButton(1561, QStringLiteral("保存"));
        connect(store, &QPushButton::clicked, this, [this] { OnStore(); });
        options->addWidget(store);
        options->addWidget(AddOkButton(QStringLiteral("退出")));
    }
    layout->addLayout(options, 1, 0);
}

CButtonST* CDlgMultiAreaOperationRouterBase::ZoneButton(int zone) const {
    if (zone < 1 || zone > ZoneCount())
        return nullptr;
    return qobject_cast<CButtonST*>(GetDlgItem(m_zones[zone - 1].button));
}

int* CDlgMultiAreaOperationRouterBase::PortTable() const {
    MachineParameters& p = m_pCard->m_Para;
    return m_wiring == Wiring::ModulePerSixteen ? p.m_iMulti_Area_port_New : p.m_iMulti_Area_port_router;
}

int* CDlgMultiAreaOperationRouterBase::OpenFlags() const {
    MachineParameters& p = m_pCard->m_Para;
    return m_wiring == Wiring::ModulePerSixteen ? p.m_iMulti_Area_Port_New_status
                                                : p.m_iMulti_Area_Port_router_status;
}

int CDlgMultiAreaOperationRouterBase::StateOfEntry(int zone, int port) const {
    switch (m_wiring) {
        case Wiring::RouterCard:
            return zone <= 16 ? m_pCard->GetExtOutputState(port) : (m_pCard->IsOutputOn(1, port) ? 1 : 0);
        case Wiring::RouterModules:
            return m_pCard->GetModuleOutputState(zone <= 16 ? 1 : 0, port);
        case Wiring::ModulePerSixteen:
            return m_pCard->GetModuleOutputState((zone - 1) / 16, port);
    }
    return 1;
}

int CDlgMultiAreaOperationRouterBase::ZoneState(int zone) const {
    return StateOfEntry(zone, PortTable()[zone - 1]);
}

BOOL CDlgMultiAreaOperationRouterBase::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    m_iMode = p.m_iFacAreaCtrlMode;
    m_iDisplay = p.m_bDisplayArea;
    const int* ports = PortTable();
    for (int zone = 1; zone <= ZoneCount(); ++zone)
        SelectPort(qobject_cast<QComboBox*>(GetDlgItem(m_zones[zone - 1].list)), ports[zone - 1]);
    for (int zone = 1; zone <= ZoneCount(); ++zone)
        ZoneButton(zone)->SetFlat(false);
    SetWindowText(GetLangText(1092));
    SetLangText(1054, 547);
    SetLangText(1055, 548);
    if (m_bHasDisplayBox)
        SetLangText(1183, 551);
    if (GetTemplateId() == CDlgMultiAreaOperationRouter3::kTemplate) {
        SetLangText(IDOK, 154);
        SetLangText(IDCANCEL, 750);
    } else {
        SetLangText(1561, 154);
        SetLangText(IDOK, 750);
    }
    RefreshButtons();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMultiAreaOperationRouterBase::DoDataExchange(CDataExchange& dx) {
    auto* manual = qobject_cast<QRadioButton*>(GetDlgItem(1054));
    auto* automatic = qobject_cast<QRadioButton*>(GetDlgItem(1055));
    if (dx.m_bSaveAndValidate) {
        m_iMode = automatic->isChecked() ? 1 : (manual->isChecked() ? 0 : -1);
    } else {
        if (m_iMode == 0)
            manual->setChecked(true);
        else if (m_iMode == 1)
            automatic->setChecked(true);
    }
    if (m_bHasDisplayBox)
        DDX_Check(dx, 1183, m_iDisplay);
}

void CDlgMultiAreaOperationRouterBase::RefreshButtons() {
    for (int zone = 1; zone <= ZoneCount(); ++zone)
        ZoneButton(zone)->SetStateColors(ZoneState(zone) <= 0 ? kOpenColour : kClosedColour, kTextColour);
}

void CDlgMultiAreaOperationRouterBase::OnZoneClicked(int zone) {
    const bool switchOn = ZoneState(zone) < 1;
    const int port = PortTable()[zone - 1];
    switch (m_wiring) {
        case Wiring::RouterCard:
            // The zone's port, not its number, names the bit: the table wires zones to outputs.
            if (zone <= 16)
                switchOn ? m_pCard->SetExtOutputOn(port) : m_pCard->SetExtOutputOff(port);
            else
                switchOn ? m_pCard->OutputOnWait(1, port, kSwitchWaitMs)
                         : m_pCard->OutputOffWait(1, port, kSwitchWaitMs);
            break;
        case Wiring::RouterModules:
            switchOn ? m_pCard->SetModuleOutputOn(zone <= 16 ? 1 : 0, port)
                     : m_pCard->SetModuleOutputOff(zone <= 16 ? 1 : 0, port);
            break;
        case Wiring::ModulePerSixteen:
            switchOn ? m_pCard->SetModuleOutputOn((zone - 1) / 16, port)
                     : m_pCard->SetModuleOutputOff((zone - 1) / 16, port);
            break;
    }
    RefreshButtons();
}

void CDlgMultiAreaOperationRouterBase::OnStore() {
    UpdateData(TRUE);
    MachineParameters& p = m_pCard->m_Para;
    int* ports = PortTable();
    for (int zone = 1; zone <= ZoneCount(); ++zone)
        ports[zone - 1] = SelectedPort(qobject_cast<QComboBox*>(GetDlgItem(m_zones[zone - 1].list)));
    p.m_iFacAreaCtrlMode = m_iMode;
    if (m_bHasDisplayBox)
        p.m_bDisplayArea = m_iDisplay;
    if (m_iMode != 0)
        return;
    bool anyOpen = false;
    for (int zone = 1; zone <= m_iStoreCount && !anyOpen; ++zone)
        anyOpen = StateOfEntry(zone, ports[zone - 1]) <= 0;
    if (!anyOpen) {
        AfxMessageBox(GetLangText(1075), MB_OK);
        return;
    }
    int* flags = OpenFlags();
    for (int zone = 1; zone <= m_iStoreCount; ++zone)
        flags[zone - 1] = StateOfEntry(zone, ports[zone - 1]) <= 0 ? 1 : 0;
}

CDlgMultiAreaOperationRouter::CDlgMultiAreaOperationRouter(QWidget* parent, CNewMotionCard* card)
    : CDlgMultiAreaOperationRouterBase(kTemplate, Wiring::RouterCard, 24, true, parent, card) {
    // Six rows of four, labels "21".."24" at the top and "1".."4" at the bottom; zones 17..24
    // (card outputs) read "1".."8" and zones 1..16 (module bits) "9".."24".
    const int buttons[24] = {1492, 1491, 1490, 1489, 1496, 1495, 1494, 1493, 1500, 1499, 1498, 1497,
                             1504, 1503, 1502, 1501, 1508, 1507, 1506, 1505, 1512, 1511, 1510, 1509};
    std::vector<Zone> zones;
    for (int zone = 1; zone <= 24; ++zone) {
        const int label = zone >= 17 ? zone - 16 : zone + 8;
        const int button = buttons[zone - 1];
        zones.push_back(At(button, button + kListOffset, 5 - (label - 1) / 4, (label - 1) % 4, label));
    }
    Build(QStringLiteral("多气域控制"), std::move(zones));
}

CDlgMultiAreaOperationRouter1::CDlgMultiAreaOperationRouter1(QWidget* parent, CNewMotionCard* card)
    : CDlgMultiAreaOperationRouterBase(kTemplate, Wiring::RouterModules, 24, true, parent, card) {
    // Three rows of six, zone 1 at the bottom left.
    std::vector<Zone> zones;
    for (int zone = 1; zone <= 18; ++zone) {
        const int button = kModuleButtons[zone - 1];
        zones.push_back(At(button, button + kListOffset, 2 - (zone - 1) / 6, (zone - 1) % 6, zone));
    }
    Build(QStringLiteral("多气域控制"), std::move(zones));
}

CDlgMultiAreaOperationRouter2::CDlgMultiAreaOperationRouter2(QWidget* parent, CNewMotionCard* card)
    : CDlgMultiAreaOperationRouterBase(kTemplate, Wiring::RouterModules, 32, false, parent, card) {
    // Eight columns of four, each column numbered from the bottom.
    const int more[14] = {1502, 1501, 1504, 1503, 1514, 1513, 1516, 1515, 1518, 1517, 1520, 1519, 1522, 1521};
    std::vector<Zone> zones;
    for (int zone = 1; zone <= 32; ++zone) {
        const int button = zone <= 18 ? kModuleButtons[zone - 1] : more[zone - 19];
        zones.push_back(At(button, button + kListOffset, 3 - (zone - 1) % 4, (zone - 1) / 4, zone));
    }
    Build(QStringLiteral("多气域控制"), std::move(zones));
}

CDlgMultiAreaOperationRouter3::CDlgMultiAreaOperationRouter3(QWidget* parent, CNewMotionCard* card)
    : CDlgMultiAreaOperationRouterBase(kTemplate, Wiring::ModulePerSixteen, 60, false, parent, card) {
    std::vector<int> buttons = {1489, 1490, 1561, 1382};
    for (int id = 1491; id <= 1516; ++id)
        buttons.push_back(id);
    for (int id : {2149, 2150, 2151, 1383})
        buttons.push_back(id);
    for (int id = 2152; id <= 2169; ++id)
        buttons.push_back(id);
    for (int id = 1537; id <= 1544; ++id)
        buttons.push_back(id);
    // Ten columns of six: zone 1 at the bottom right, upwards, then column by column leftwards.
    std::vector<Zone> zones;
    for (int zone = 1; zone <= 60; ++zone)
        zones.push_back(At(buttons[zone - 1], 1575 + zone, 5 - (zone - 1) % 6, 9 - (zone - 1) / 6, zone));
    Build(QStringLiteral("Air control"), std::move(zones));
}

void RunVacuumZoneDialog(QWidget* parent, CNewMotionCard* card) {
    if (card == nullptr)
        return;
    if (card->m_Para.m_bMultiArea_router432 != 0) {
        CDlgMultiAreaOperationRouter2 dialog(parent, card);
        dialog.DoModal();
    } else {
        CDlgMultiAreaOperationRouter dialog(parent, card);
        dialog.DoModal();
    }
}
