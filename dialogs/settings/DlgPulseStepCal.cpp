/*
 * Turns the move of one axis into a pulse step, either by scaling the old step with two distances
 * or by dividing encoder counts by a distance. The caller sets the axis index and, for the ratio,
 * the old step before the dialog opens. In encoder mode OnGo reads the encoders, moves the axis,
 * reads them again and puts the difference into the read field. Both modes share the same two
 * fields, and OnOK is where the result is written.
 */
#include "dialogs/settings/DlgPulseStepCal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "dialogs/CardCommandStart.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kTextEncoderTitle = 8619;
constexpr int kTextPulseStep = 8620;
constexpr int kTextMeasured = 8621;
constexpr int kTextRead = 8622;
constexpr int kTextWrongInput = 8623;
constexpr int kTextNoEncoder = 8624;

}  // namespace

CDlgPulseStepCal::CDlgPulseStepCal(int mode, QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card), m_iMode(mode) {
    setWindowTitle(QString::fromUtf8(GetLangText(kTextPulseStep).GetString()));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1747, QString::fromUtf8(GetLangText(kTextMeasured).GetString())), 0, 0);
    layout->addWidget(AddEdit(1383), 0, 1);
    layout->addWidget(AddLabel(1748, QString::fromUtf8(GetLangText(kTextRead).GetString())), 1, 0);
    layout->addWidget(AddEdit(1384), 1, 1);
    SetFieldLabel(1383, 1747);
    SetFieldLabel(1384, 1748);
    auto* buttons = new QHBoxLayout;
    auto* go = AddButton(1682, QStringLiteral("GO"));
    connect(go, &QPushButton::clicked, this, [this] { OnGo(); });
    buttons->addWidget(go);
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("OK")));
    buttons->addWidget(AddCancelButton(QStringLiteral("Cancel")));
    layout->addLayout(buttons, 2, 0, 1, 2);
}

BOOL CDlgPulseStepCal::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    if (m_iMode == kEncoderMode) {
        ShowItem(1682, true);
        // The index counts from 0 while the operator sees axes from 1: index 3 is announced as
        // axis 4.
        SetWindowText(ruviri::FormatLangText(kTextEncoderTitle, m_iAxisIndex + 1));
    } else {
        ShowItem(1682, false);
    }
    SetLangText(1682, 1331);
    SetLangText(IDOK, 362);
    SetLangText(IDCANCEL, 365);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgPulseStepCal::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dMeasuredDistance);
    DDX_Text(dx, 1384, m_dReadDistance);
}

void CDlgPulseStepCal::OnGo() {
    if (m_iMode != kEncoderMode || m_pCard == nullptr || !UpdateData(TRUE))
        return;
    // Axis index 0, 1, 3 and 5 are axes 1, 2, 4 and 6, each read on its own encoder.
    if (m_iAxisIndex != 0 && m_iAxisIndex != 1 && m_iAxisIndex != 3 && m_iAxisIndex != 5) {
        AfxMessageBox(ruviri::FormatLangText(kTextNoEncoder, m_iAxisIndex + 1));
        return;
    }
    if (!ruviri::CanMoveFromWindow(*m_pCard))
        return;
    const int axis = m_iAxisIndex + 1;
    const int encoder = axis;
    double before[8]{};
    CardGetEncPos(1, 1, before, 8);
    const bool moved = m_pCard->MoveAxisBy(m_pCard->GetAxisCardNo(axis), axis, m_dMeasuredDistance) != 0;
    ruviri::TellAxisMove(moved, axis, m_dMeasuredDistance);
    if (!moved)
        return;
    double after[8]{};
    CardGetEncPos(1, 1, after, 8);
    // Only the difference of the two readings counts, so the encoder need not start at zero: 1000
    // before and 6000 after give 5000. Axis 4 is entry 3 of the array.
    m_dReadDistance = after[encoder - 1] - before[encoder - 1];
    UpdateData(FALSE);
}

void CDlgPulseStepCal::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Neither distance may be zero: the measured one is the divisor, and a zero read distance
    // would make the new step 0.
    if (std::abs(m_dMeasuredDistance) < 1e-20 || std::abs(m_dReadDistance) < 1e-20) {
        AfxMessageBox(GetLangText(kTextWrongInput));
        return;
    }
    // Encoder mode: 5000 counts over a distance of 10 give 500. Ratio mode: an old step of 0.01
    // with 102 read and 100 measured becomes 0.0102.
    if (m_iMode == kEncoderMode)
        m_dNewPulseStep = m_dReadDistance / m_dMeasuredDistance;
    else
        m_dNewPulseStep = m_dCurrentPulseStep * m_dReadDistance / m_dMeasuredDistance;
    accept();
}
