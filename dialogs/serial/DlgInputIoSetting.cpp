/*
 * Ties combo boxes to int fields of the card's machine record through a table of member pointers.
 * The constructor builds one row per table entry, and DoModal fills captions and selections before
 * it starts the modal loop. OK copies the selections back and accepts, while Cancel leaves the
 * record as it was. Without a card the dialog still opens, but nothing is loaded or stored.
 */
#include "dialogs/serial/DlgInputIoSetting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

struct InputPort {
    int combo;
    int label;
    int text;
    int MachineParameters::*field;
};
// The order here is both the row order on screen and the index into m_combos. A new port needs
// just a new entry.
const InputPort kInputPorts[] = {
    {1614, 1904, 1578, &MachineParameters::m_combox_StartB_port},
    {1584, 1880, 1579, &MachineParameters::m_combox_PauseB_port},
    {1615, 1905, 1580, &MachineParameters::m_combox_StopB_port},
    {1616, 1906, 1581, &MachineParameters::m_combox_ResetB_port},
    {1585, 1881, 1582, &MachineParameters::m_combox_SmallTableUpB_port},
    {1617, 1907, 1583, &MachineParameters::m_combox_SmallTableDownB_port},
    {1618, 1908, 1584, &MachineParameters::m_combox_SmallTableHomeB_port},
};

QString Text(int line) {
    const CString text = GetLangText(line);
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

}  // namespace

CDlgInputIoSetting::CDlgInputIoSetting(QWidget* parent, CNewMotionCard* card)
    : QDialog(parent), m_pCard(card) {
    setObjectName(QString::number(IDD));
    setWindowTitle("Input IO Settings");
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const InputPort& port : kInputPorts) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::number(port.label));
        QComboBox* combo = MakePortCombo(this, port.combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row++, 1);
        m_combos.push_back(combo);
    }
    auto* ok = new QPushButton(this);
    // OnInitDialog finds the two buttons by the names "1" and "2" to caption them, so the names
    // must stay in step.
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName("2");
    grid->addWidget(ok, row, 0);
    grid->addWidget(cancel, row, 1);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

BOOL CDlgInputIoSetting::OnInitDialog() {
    for (std::size_t i = 0; i < m_combos.size(); ++i) {
        // Entry i belongs to m_combos[i] because the constructor appended the combos in table
        // order.
        const InputPort& port = kInputPorts[i];
        if (m_pCard != nullptr)
            SelectPort(m_combos[i], m_pCard->m_Para.*port.field);
        findChild<QLabel*>(QString::number(port.label))->setText(Text(port.text));
    }
    findChild<QPushButton*>("1")->setText(Text(753));
    findChild<QPushButton*>("2")->setText(Text(754));
    return TRUE;
}

void CDlgInputIoSetting::OnOK() {
    // The combo's index is stored as it stands, with no translation to another number.
    if (m_pCard != nullptr)
        for (std::size_t i = 0; i < m_combos.size(); ++i)
            m_pCard->m_Para.*kInputPorts[i].field = m_combos[i]->currentIndex();
    accept();
}

int CDlgInputIoSetting::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
