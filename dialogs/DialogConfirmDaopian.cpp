/*
 * Jogs the machine axes from six buttons while the window stays open. A click passes through
 * Begin, which turns away a missing or busy card and reads the controls; then the axis's homed
 * flag decides between homing it and SendJog. SendJog stores a command in the card and starts the
 * worker that carries it out, so the storing has to come first. Homing is called on the card
 * directly and does not go through that queue.
 */
#include "dialogs/DialogConfirmDaopian.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "base/LangTable.h"
#include "dialogs/CardCommandStart.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

// The window's texts come from the language table in the language chosen.
QString LangText(int id) {
    return QString::fromUtf8(GetLangText(id).GetString());
}

}  // namespace

CDialogConfirmDaopian::CDialogConfirmDaopian(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddLabel(kHeadLabel, LangText(8615)), 0, 0);
    grid->addWidget(AddCombo(kHeadCombo), 0, 1);
    grid->addWidget(AddLabel(kStepLabel, LangText(8616)), 1, 0);
    grid->addWidget(AddEdit(kStepEdit), 1, 1);
    grid->addWidget(AddCheck(kCheckLiftHeight, LangText(8617)), 2, 0, 1, 2);
    QGroupBox* axes = AddGroup(kAxisGroup, LangText(8618));
    auto* keys = new QGridLayout(axes);
    struct Key {
        int id;
        const char* text;
        int row, column;
        void (CDialogConfirmDaopian::*handler)();
    };
    const Key buttons[] = {
        {kYPlus, "Y+", 0, 1, &CDialogConfirmDaopian::OnBnClickedYPlus},
        {kZPlus, "Z+", 0, 3, &CDialogConfirmDaopian::OnBnClickedZPlus},
        {kXMinus, "X-", 1, 0, &CDialogConfirmDaopian::OnBnClickedXMinus},
        {kXPlus, "X+", 1, 2, &CDialogConfirmDaopian::OnBnClickedXPlus},
        {kYMinus, "Y-", 2, 1, &CDialogConfirmDaopian::OnBnClickedYMinus},
        {kZMinus, "Z-", 2, 3, &CDialogConfirmDaopian::OnBnClickedZMinus},
    };
    for (const Key& key : buttons) {
        QPushButton* button = AddButton(key.id, key.text);
        // Qt makes a dialog's push buttons auto-default, so a focused jog button would take the
        // Enter key and move an axis. Switched off, Enter is left to the OK button.
        button->setAutoDefault(false);
        keys->addWidget(button, key.row, key.column);
        // The handler is copied into the lambda because the table it comes from is local to the
        // constructor and is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, handler = key.handler] { (this->*handler)(); });
    }
    grid->addWidget(axes, 3, 0, 1, 2);
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->addStretch();
    QPushButton* ok = AddOkButton(LangText(228));
    ok->setDefault(true);
    buttonsRow->addWidget(ok);
    buttonsRow->addWidget(AddCancelButton(LangText(229)));
    grid->addLayout(buttonsRow, 4, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SetFieldLabel(kStepEdit, kStepLabel);
    setWindowTitle(LangText(3320));
}

BOOL CDialogConfirmDaopian::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    auto* heads = qobject_cast<QComboBox*>(GetDlgItem(kHeadCombo));
    // Cleared first so that a second initialisation does not list the heads twice.
    heads->clear();
    if (g_iLanguage == 2) {
        heads->addItems({QString::fromUtf8("1号机头"), QString::fromUtf8("2号机头")});
    } else if (g_iLanguage == 1) {
        heads->addItems({"1# Cutter", "2# Cutter"});
    }
    // With a language setting other than 1 and 2 the list stays empty and the index is -1, which
    // OnZButton turns away: no lift axis moves then.
    heads->setCurrentIndex(heads->count() > 0 ? 0 : -1);
    UpdateData(FALSE);
    return TRUE;
}

void CDialogConfirmDaopian::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kStepEdit, m_dStep);
    DDX_Check(dx, kCheckLiftHeight, m_bCheckLiftHeight);
}

bool CDialogConfirmDaopian::Begin() {
    // A command or a job still runs: homing or opening limits now would act under it.
    if (m_pCard == nullptr || !m_pCard->IsReady())
        return false;
    // This read also refreshes m_dStep, so the button handlers may use the step, and the card
    // pointer, only after Begin has returned true.
    return UpdateData(TRUE) != FALSE;
}

void CDialogConfirmDaopian::TellNotHomed(const char* axis) {
    std::string text;
    if (g_iLanguage == 2)
        text = std::string(axis) + "轴要先回零";
    else if (g_iLanguage == 1)
        text = std::string("Axis ") + axis + " need to home firstly";
    else
        return;
    AfxMessageBox(text.c_str());
}

// Checks the card and reads the controls itself because it is public and can be called without
// Begin. The step is passed by value, so this second read renews m_bCheckLiftHeight but not the
// distance: a step of 2.5 with positive false queues -2.5. When the card refuses the command, no
// worker is started.
void CDialogConfirmDaopian::SendJog(int code, double step, bool positive, double factor) {
    if (m_pCard == nullptr || !m_pCard->IsReady())
        return;
    if (!UpdateData(TRUE))
        return;
    const double distance = positive ? step : -step;
    if (!m_pCard->QueueAxisCommand(code, distance, 1.0, factor, CPoint3D(0, 0, 0), m_bCheckLiftHeight))
        return;
    ruviri::StartCardCommandWorker(*m_pCard);
}

void CDialogConfirmDaopian::OnXButton(bool positive) {
    if (!Begin())
        return;
    if (m_pCard->m_bAxisHomed[0]) {
        SendJog(kCommandX, m_dStep, positive, 1.0);
        return;
    }
    TellNotHomed("X");
    m_pCard->HomeAxis1();
}

void CDialogConfirmDaopian::OnYButton(bool positive) {
    if (!Begin())
        return;
    if (m_pCard->m_bAxisHomed[1]) {
        SendJog(kCommandY, m_dStep, positive, 1.0);
        return;
    }
    if (positive)
        AfxMessageBox(GetLangText(kTextNotHomed).GetString());
    else
        TellNotHomed("Y");
    m_pCard->HomeAxis2();
}

void CDialogConfirmDaopian::OnZButton(bool positive) {
    if (!Begin())
        return;
    const int head = qobject_cast<QComboBox*>(GetDlgItem(kHeadCombo))->currentIndex();
    if (head != 0 && head != 1)
        return;
    // Head index 0 stands for axis 3 and command 6, index 1 for axis 5 and command 8. Axis numbers
    // count from 1 but the homed flags from 0, so the second head's flag is entry 4.
    const int axis = head == 0 ? 3 : 5;
    if (!m_pCard->m_bAxisHomed[axis - 1]) {
        TellNotHomed("Z");
        if (head == 0)
            m_pCard->HomeAxis3();
        else
            m_pCard->HomeAxis5();
        return;
    }
    if (positive)
        m_pCard->SetAxisSoftLimits(m_pCard->GetAxisCardNo(axis), axis, 0);
    SendJog(head == 0 ? kCommandLift1 : kCommandLift2, m_dStep, positive, 1.0);
}
