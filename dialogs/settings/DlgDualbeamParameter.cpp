#include "dialogs/settings/DlgDualbeamParameter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"

namespace {

int BeamValue(int first, int second) {
    if (first != 0 && second != 0) {
        return 3;
    }
    if (first != 0) {
        return 1;
    }
    return second != 0 ? 2 : 0;
}

}  // namespace

CDlgDualbeamParameter::CDlgDualbeamParameter(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle("Dialog");
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1957, "Beam #1"), 0, 0);
    layout->addWidget(AddCheck(1183, "Cutter #1"), 0, 1);
    layout->addWidget(AddCheck(1185, "Cutter #3"), 0, 2);
    layout->addWidget(AddLabel(1958, "Beam #2"), 1, 0);
    layout->addWidget(AddCheck(1184, "Cutter #2"), 1, 1);
    layout->addWidget(AddCheck(1186, "Cutter #4"), 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton("OK"));
    buttons->addWidget(AddCancelButton("Cancel"));
    layout->addLayout(buttons, 2, 0, 1, 3);
}

BOOL CDlgDualbeamParameter::OnInitDialog() {
    SetWindowText(GetLangText(368));
    SetLangText(1183, 369);
    SetLangText(1184, 370);
    SetLangText(1185, 371);
    SetLangText(1186, 372);
    SetLangText(1957, 373);
    SetLangText(1958, 374);
    SetLangText(IDOK, 362);
    SetLangText(IDCANCEL, 365);
    const MachineParameters& p = m_pCard->m_Para;
    m_bBeam1First = m_bBeam1Second = m_bBeam2First = m_bBeam2Second = 0;
    const int beam1 = p.m_iUsingCutter[0];
    const int beam2 = p.m_iUsingCutter[1];
    m_bBeam1First = beam1 == 1 || beam1 == 3;
    m_bBeam1Second = beam1 == 2 || beam1 == 3;
    m_bBeam2First = beam2 == 1 || beam2 == 3;
    m_bBeam2Second = beam2 == 2 || beam2 == 3;
    UpdateData(FALSE);
    return CSettingsDialog::OnInitDialog();
}

void CDlgDualbeamParameter::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, 1183, m_bBeam1First);
    DDX_Check(dx, 1185, m_bBeam1Second);
    DDX_Check(dx, 1184, m_bBeam2First);
    DDX_Check(dx, 1186, m_bBeam2Second);
}

void CDlgDualbeamParameter::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE)) {
        return;
    }
    MachineParameters& p = m_pCard->m_Para;
    p.m_iUsingCutter[0] = BeamValue(m_bBeam1First, m_bBeam1Second);
    p.m_iUsingCutter[1] = BeamValue(m_bBeam2First, m_bBeam2Second);
    // The card object's run-time beam flags, whatever the machine type.
    for (int beam = 0; beam < 2; ++beam) {
        m_pCard->m_bCardPair[beam] = p.m_iUsingCutter[beam] != 0 ? 1 : 0;
    }
    CSettingsDialog::OnOK();
}
