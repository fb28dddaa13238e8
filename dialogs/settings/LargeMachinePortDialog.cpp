/*
 * Edits a group of MachineParameters members chosen by a table. Each row names its control and a
 * member pointer to a port, a count or a number; the same rows build the controls, load them from
 * the card's m_Para, exchange them and store them on OK. m_counts and m_numbers run parallel to
 * the rows and hold values between controls and parameters, while ports stay in their combos. The
 * go button moves axis 1 by the stored gap at once, independently of OK.
 */
#include "dialogs/settings/LargeMachinePortDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "dialogs/CardCommandStart.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kGoButton = 1489;
constexpr int kGoText = 9776;
constexpr int kOkText = 228;
constexpr int kCancelText = 229;

}  // namespace

CLargeMachinePortDialog::CLargeMachinePortDialog(const LargeMachinePortWindow& window, QWidget* parent,
                                                 CNewMotionCard* card)
    : CSettingsDialog(window.templateId, parent),
      m_window(window),
      m_pCard(card),
      m_counts(window.rows.size(), 0),
      m_numbers(window.rows.size(), 0.0) {
    setWindowTitle(QStringLiteral("大机型参数"));
    SetArrowKeyFilter(true);
    auto* layout = new QGridLayout(this);
    int line = 0;
    int goLine = 0;
    for (const LargeMachinePortRow& row : window.rows) {
        layout->addWidget(AddLabel(row.label, QString::fromUtf8(row.caption)), line, 0);
        if (row.port != nullptr) {
            QComboBox* combo = AddCombo(row.control);
            FillPortCombo(combo);
            layout->addWidget(combo, line, 1);
        } else {
            layout->addWidget(AddEdit(row.control), line, 1);
            SetFieldLabel(row.control, row.label);
            SetFieldRange(row.control, row.member);
        }
        if (row.number == &MachineParameters::m_dGap4XAxis)
            goLine = line;
        ++line;
    }
    auto* go = AddButton(kGoButton, QStringLiteral("go"));
    connect(go, &QPushButton::clicked, this, [this] { OnGo(); });
    layout->addWidget(go, goLine, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, line, 0, 1, 3);
}

BOOL CLargeMachinePortDialog::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(m_window.caption));
    for (const LargeMachinePortRow& row : m_window.rows) {
        if (row.text != 0)
            SetDlgItemText(row.label, GetLangText(row.text) + row.textSuffix);
    }
    SetLangText(kGoButton, kGoText);
    SetLangText(IDOK, kOkText);
    SetLangText(IDCANCEL, kCancelText);
    const MachineParameters& p = m_pCard->m_Para;
    // Ports go straight into their combos; counts and numbers wait in their slot until
    // UpdateData(FALSE) below shows them. A row with neither port nor count must have its number
    // pointer set, because the last branch uses it untested.
    for (std::size_t i = 0; i < m_window.rows.size(); ++i) {
        const LargeMachinePortRow& row = m_window.rows[i];
        if (row.port != nullptr)
            SelectPort(qobject_cast<QComboBox*>(GetDlgItem(row.control)), p.*row.port);
        else if (row.count != nullptr)
            m_counts[i] = p.*row.count;
        else
            m_numbers[i] = p.*row.number;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CLargeMachinePortDialog::DoDataExchange(CDataExchange& dx) {
    for (std::size_t i = 0; i < m_window.rows.size(); ++i) {
        const LargeMachinePortRow& row = m_window.rows[i];
        if (row.count != nullptr)
            DDX_Text(dx, row.control, m_counts[i]);
        else if (row.number != nullptr)
            DDX_Text(dx, row.control, m_numbers[i]);
    }
}

void CLargeMachinePortDialog::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    // Both refusals come before the first write, so a failed check leaves m_Para untouched and the
    // window open; the fields are taken over together or not at all.
    if (!UpdateData(TRUE))
        return;
    MachineParameters& p = m_pCard->m_Para;
    for (std::size_t i = 0; i < m_window.rows.size(); ++i) {
        const LargeMachinePortRow& row = m_window.rows[i];
        if (row.port != nullptr)
            p.*row.port = SelectedPort(qobject_cast<QComboBox*>(GetDlgItem(row.control)));
        else if (row.count != nullptr)
            p.*row.count = m_counts[i];
        else
            p.*row.number = m_numbers[i];
    }
    accept();
}

void CLargeMachinePortDialog::OnGo() {
    // Fills only m_counts and m_numbers, so an edited gap counts for the move only after OK has
    // stored it.
    if (m_window.goReadsControls)
        UpdateData(TRUE);
    if (!ruviri::CanMoveFromWindow(*m_pCard))
        return;
    // The stored gap, not the edit's new content.
    const double gap = m_pCard->m_Para.m_dGap4XAxis;
    const int gearDrive = m_pCard->m_Para.m_bIsGearMachine != 0 ? 2 : 1;
    m_pCard->SwitchXDrive(m_window.goSwitchesGearDriveOn ? gearDrive : 1, 1);
    const int moved = m_pCard->MoveAxis1By(gap);
    // Runs whether or not the move succeeded; the outcome is kept in moved and told last.
    m_pCard->SwitchXDrive(gearDrive, 0);
    ruviri::TellAxisMove(moved != 0, 1, gap);
}
