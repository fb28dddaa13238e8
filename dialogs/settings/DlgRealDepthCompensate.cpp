/*
 * Takes a signed value, asks for confirmation and shifts the depth axis by it at once. OnOK never
 * closes the dialog, so corrections add up until the operator leaves with the other button.
 */
#include "dialogs/settings/DlgRealDepthCompensate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

CDlgRealDepthCompensate::CDlgRealDepthCompensate(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    // The template's texts show: this dialog sets no language texts.
    setWindowTitle(QStringLiteral("深度补偿"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1747, QStringLiteral("实时深度补偿值")), 0, 0);
    layout->addWidget(AddEdit(1383), 0, 1);
    SetFieldLabel(1383, 1747);
    SetFieldRange(1383, ruviri::kDepth, "compensation");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定修改")));
    buttons->addWidget(AddCancelButton(QStringLiteral("退出")));
    layout->addLayout(buttons, 1, 0, 1, 2);
    // There is no OnInitDialog override, so the constructor itself puts the starting 0 into the
    // field.
    UpdateData(FALSE);
}

void CDlgRealDepthCompensate::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dCompensation);
}

void CDlgRealDepthCompensate::OnOK() {
    if (!UpdateData(TRUE) || std::abs(m_dCompensation) < 1e-20)
        return;
    if (AfxMessageBox("确定要修改深度？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (m_pCard != nullptr)
        m_pCard->MoveDepthAxisBy(1, m_dCompensation);
    // Each value is relative to the depth already reached: 0.2 applied twice shifts by 0.4.
    // Clearing the field keeps a second press from repeating the shift, because a zero is ignored
    // above.
    m_dCompensation = 0.0;
    UpdateData(FALSE);
}

void RunDepthCompensation(QWidget* parent, CNewMotionCard* card) {
    CDlgRealDepthCompensate dialog(parent, card);
    dialog.DoModal();
}
