/*
 * Edits the voltage and speed limits of the router and then applies a speed position to the
 * spindle. OnInitDialog copies the four limits from the card's parameter set into members, the
 * fields work on those, and OnOK copies them back once its checks have passed.
 * RunRouterSpeedSetting calculates from the card's set after the dialog has closed, so it uses the
 * limits just accepted. The card must exist, as its set is read without a null test.
 */
#include "dialogs/settings/DlgRouterRPMSetting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "dialogs/settings/PanelServices.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/ParameterFileIo.h"
#include "platform/mfc/MessageBox.h"

CDlgRouterRPMSetting::CDlgRouterRPMSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    // The template's texts are one language only: every text is a language text.
    setWindowTitle(QString::fromUtf8(GetLangText(2866).GetString()));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(-1, GetLangText(2867).GetString()), 0, 1);
    layout->addWidget(AddLabel(-1, GetLangText(2868).GetString()), 0, 2);
    layout->addWidget(AddLabel(1748, GetLangText(2869).GetString()), 1, 0);
    layout->addWidget(AddEdit(1383), 1, 1);
    layout->addWidget(AddEdit(1385), 1, 2);
    layout->addWidget(AddLabel(1749, GetLangText(2870).GetString()), 2, 0);
    layout->addWidget(AddEdit(1384), 2, 1);
    layout->addWidget(AddEdit(1386), 2, 2);
    SetFieldLabel(1383, 1748);
    SetFieldLabel(1385, 1748);
    SetFieldLabel(1384, 1749);
    SetFieldLabel(1386, 1749);
    SetFieldRange(1383, "m_dMinimalVol4Router");
    SetFieldRange(1385, "m_dMaximalVol4Router");
    SetFieldRange(1384, "m_iMinimalrpm4Router");
    SetFieldRange(1386, "m_iMaximalrpm4Router");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QString::fromUtf8(GetLangText(228).GetString())));
    buttons->addWidget(AddCancelButton(QString::fromUtf8(GetLangText(229).GetString())));
    layout->addLayout(buttons, 3, 0, 1, 3);
}

BOOL CDlgRouterRPMSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    m_dMinimalVol = p.m_dMinimalVol4Router;
    m_dMaximalVol = p.m_dMaximalVol4Router;
    m_iMinimalRpm = p.m_iMinimalrpm4Router;
    m_iMaximalRpm = p.m_iMaximalrpm4Router;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRouterRPMSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dMinimalVol);
    DDX_Text(dx, 1385, m_dMaximalVol);
    DDX_Text(dx, 1384, m_iMinimalRpm);
    DDX_Text(dx, 1386, m_iMaximalRpm);
}

void CDlgRouterRPMSetting::OnOK() {
    // When this check refuses, the dialog stays open with the typed values and the card keeps its
    // limits.
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE)) {
        return;
    }
    // A minimum above its maximum would turn the speed scale round: refused, naming the row.
    const struct {
        int edit;
        int label;
        double minimum;
        double maximum;
    } rows[] = {{1383, 1748, m_dMinimalVol, m_dMaximalVol},
                {1384, 1749, static_cast<double>(m_iMinimalRpm), static_cast<double>(m_iMaximalRpm)}};
    // The voltage row is tested before the speed row, and the first bad one ends the attempt with
    // the focus in its minimum field. Equal limits pass: 5 to 5 is accepted, 6 to 5 is not.
    for (const auto& row : rows) {
        if (row.minimum <= row.maximum)
            continue;
        AfxMessageBox(ruviri::FormatLangText(kTextMinimumAboveMaximum, GetDlgItemText(row.label),
                                             FormatDouble(row.minimum).toStdString(),
                                             FormatDouble(row.maximum).toStdString()),
                      MB_OK | MB_ICONEXCLAMATION);
        if (QWidget* edit = GetDlgItem(row.edit))
            edit->setFocus();
        return;
    }
    // The card is written only after both rows have passed, so a refused row leaves all four
    // limits unchanged.
    MachineParameters& p = m_pCard->m_Para;
    p.m_dMinimalVol4Router = m_dMinimalVol;
    p.m_dMaximalVol4Router = m_dMaximalVol;
    p.m_iMinimalrpm4Router = m_iMinimalRpm;
    p.m_iMaximalrpm4Router = m_iMaximalRpm;
    CSettingsDialog::OnOK();
}

int RunRouterSpeedSetting(CNewMotionCard& card, int speedPosition, QWidget* parent) {
    CDlgRouterRPMSetting dialog(parent, &card);
    if (dialog.DoModal() != IDOK) {
        return IDCANCEL;
    }
    MachineParameters& p = card.m_Para;
    // Dividing by 100.0 keeps the fraction; an integer division would give 0 for every position
    // from 0 to 99.
    const double ratio = speedPosition / 100.0;
    p.m_dRouterSpeedRatio = ratio;
    // Linear between the limits, with the fraction cut off: 100 to 1001 at position 50 gives 550.5
    // and shows as 550. Position 0 gives the minimum.
    const int rpm = ruviri::TruncateToInt(p.m_iMinimalrpm4Router +
                                          (p.m_iMaximalrpm4Router - p.m_iMinimalrpm4Router) * ratio);
    panel::ShowSpindleSpeed(rpm);
    // With a ratio of 0.5 and a maximum of 10 the value passed is 0.5 * 10 / 10 = 0.5.
    card.SetAnalogOutput(CDlgRouterRPMSetting::kSpindleChannel, ratio * p.m_dMaximalVol4Router / 10.0);
    return IDOK;
}
