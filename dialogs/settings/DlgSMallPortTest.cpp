/*
 * Switches outputs of the card by hand through six head buttons and five check boxes. A click
 * handler receives the control id, looks up the port in the card's parameter set and drives it at
 * once; the set itself is only read. The constructor builds the controls from two tables, and
 * OnHeadButton, OnPortBox and SetLanguageTexts repeat the same ids, so an id changed in one place
 * has to change in the others. The card must not be null, which RunSmallMachinePortTest checks
 * before it opens the dialog.
 */
#include "dialogs/settings/DlgSMallPortTest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kWaitMs = 10;
// These two are compared with m_iCurrentTool: kCreasing for head 1, kEot for head 2.
constexpr int kCreasing = 6;
constexpr int kEot = 2;

}  // namespace

CDlgSMallPortTest::CDlgSMallPortTest(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("小机器调试"));
    auto* layout = new QGridLayout(this);
    QGroupBox* heads = AddGroup(1859, QStringLiteral("机头"));
    auto* headGrid = new QGridLayout(heads);
    const struct {
        int on;
        int off;
        const char* onText;
        const char* offText;
    } rows[] = {{1489, 1492, "机头1开", "机头1关"},
                {1490, 1493, "机头2开", "机头2关"},
                {1491, 1494, "机头3开", "机头3关"}};
    int line = 0;
    for (const auto& row : rows) {
        for (int column = 0; column < 2; ++column) {
            const int id = column == 0 ? row.on : row.off;
            QPushButton* button = AddButton(id, QString::fromUtf8(column == 0 ? row.onText : row.offText));
            // The id is captured by value, because the loop variables are gone by the time the
            // button is clicked.
            connect(button, &QPushButton::clicked, this, [this, id] { OnHeadButton(id); });
            headGrid->addWidget(button, line, column);
        }
        ++line;
    }
    layout->addWidget(heads, 0, 0);
    QGroupBox* ports = AddGroup(1860, QStringLiteral("端口"));
    auto* portGrid = new QGridLayout(ports);
    const struct {
        int box;
        int label;
        const char* text;
    } boxes[] = {{1183, 1861, "吸盘吸风"},
                 {1184, 1878, "吸盘升降"},
                 {1185, 1879, "台面吸风"},
                 {1186, 1862, "吹纸"},
                 {1187, 1881, "台面吸风后"}};
    line = 0;
    for (const auto& row : boxes) {
        portGrid->addWidget(AddLabel(row.label, QString::fromUtf8(row.text)), line, 0);
        // The box itself has no caption; its text is the separate label, and that is the id
        // SetLanguageTexts addresses.
        QCheckBox* box = AddCheck(row.box, QString());
        const int id = row.box;
        connect(box, &QCheckBox::clicked, this, [this, id] { OnPortBox(id); });
        portGrid->addWidget(box, line, 1);
        ++line;
    }
    layout->addWidget(ports, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("退出")));
    layout->addLayout(buttons, 1, 0, 1, 2);
}

BOOL CDlgSMallPortTest::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetLanguageTexts();
    return TRUE;
}

void CDlgSMallPortTest::SetLanguageTexts() {
    SetWindowText(GetLangText(1265));
    SetLangText(1859, 231);
    SetLangText(1860, 336);
    SetLangText(1861, 1161);
    SetLangText(1878, 1162);
    SetLangText(1879, 1163);
    SetLangText(1862, 1164);
    SetLangText(1881, 9842);
    SetLangText(IDOK, 460);
    const CString on = GetLangText(1266);
    const CString off = GetLangText(1267);
    for (int head = 1; head <= 3; ++head) {
        const CString prefix = QStringLiteral("#%1_").arg(head).toUtf8().constData();
        CString onText = prefix;
        onText += on;
        CString offText = prefix;
        offText += off;
        // Heads 1 to 3 map to 1489 to 1491 for on and 1492 to 1494 for off: head 2 writes its
        // texts, starting with "#2_", to 1490 and 1493.
        SetDlgItemText(1488 + head, onText);
        SetDlgItemText(1491 + head, offText);
    }
}

void CDlgSMallPortTest::OnHeadButton(int id) {
    const MachineParameters& p = m_pCard->m_Para;
    CNewMotionCard& card = *m_pCard;
    switch (id) {
        case 1489:
        case 1492:
            // Head 1 reacts only with the creasing tool set and a port above 0; otherwise both
            // buttons do nothing.
            if (p.m_iCurrentTool[0] == kCreasing && p.m_iPunchUpPort > 0)
                id == 1489 ? card.OutputOnWait(1, p.m_iPunchUpPort, kWaitMs)
                           : card.OutputOffWait(1, p.m_iPunchUpPort, kWaitMs);
            break;
        case 1490:
            // With the kEot tool m_i5VoltPort goes on before the punch output, and case 1493 turns
            // it off after it, so it covers the whole time the punch output is on.
            if (p.m_iCurrentTool[1] == kEot)
                card.OutputOnWait(1, p.m_i5VoltPort, kWaitMs);
            if (p.m_iPunchDownPort > 0)
                card.OutputOnWait(1, p.m_iPunchDownPort, kWaitMs);
            break;
        case 1493:
            if (p.m_iPunchDownPort > 0)
                card.OutputOffWait(1, p.m_iPunchDownPort, kWaitMs);
            if (p.m_iCurrentTool[1] == kEot)
                card.OutputOffWait(1, p.m_i5VoltPort, kWaitMs);
            break;
        case 1491:
            // Head 3 does not look at the tool: m_iPunchOnOffPort is switched in either case, and
            // the pen port follows only if it is above 0.
            card.OutputOnWait(1, p.m_iPunchOnOffPort, kWaitMs);
            if (p.m_iPenPort > 0)
                card.OutputOnWait(1, p.m_iPenPort, kWaitMs);
            break;
        case 1494:
            card.OutputOffWait(1, p.m_iPunchOnOffPort, kWaitMs);
            if (p.m_iPenPort > 0)
                card.OutputOffWait(1, p.m_iPenPort, kWaitMs);
            break;
        default:
            break;
    }
}

void CDlgSMallPortTest::OnPortBox(int id) {
    UpdateData(TRUE);
    const auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
    const bool on = box != nullptr && box->isChecked();
    const MachineParameters& p = m_pCard->m_Para;
    CNewMotionCard& card = *m_pCard;
    int port = 0;
    switch (id) {
        case 1183:
            port = p.m_combo_SunkPaper_Port;
            break;
        case 1184:
            port = p.m_combo_xipan_Port;
            break;
        case 1185:
            port = p.m_combo_table_Port;
            // With this combination of flags the table port is an extension output, which has its
            // own calls without a wait. The return keeps the same port number from also being
            // switched as an ordinary output below.
            if (p.m_bisS3_T != 0 && p.m_bisS3 != 0 && p.m_bM83050 == 0) {
                on ? card.SetExtOutputOn(port) : card.SetExtOutputOff(port);
                return;
            }
            break;
        case 1186:
            port = p.m_combo_PushPaper_Port;
            break;
        case 1187:
            port = p.m_combo_table_port_rear;
            break;
        // An unknown id has to leave here, or the call below would run with port 0.
        default:
            return;
    }
    on ? card.OutputOnWait(1, port, kWaitMs) : card.OutputOffWait(1, port, kWaitMs);
}

void RunSmallMachinePortTest(QWidget* parent, CNewMotionCard* card) {
    if (card == nullptr)
        return;
    CDlgSMallPortTest dialog(parent, card);
    dialog.DoModal();
}
