/*
 * Turns the rotary axis of a head by steps or by held arrow keys and, on OK, teaches the reached
 * angle as a home offset. SetMode selects the axis and remembers the old offset, so it has to run
 * before OK. The buttons queue a command for a worker, while the arrow keys start a jog directly
 * on the card. The jog has its own flag, and key release, loss of activation, OK and the
 * destructor end it through StopKeyJog.
 */
#include "dialogs/settings/DlgAHomeOffsetSetting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "base/LangTable.h"
#include "dialogs/CardCommandStart.h"
#include "machine/card/NewMotionCard.h"

namespace {
// Far more than one turn, so that a jog is ended by releasing the key and not by reaching its
// target.
constexpr double kKeyJogDistance = 10000.0;
constexpr double kSpeedFactor = 0.2;
}  // namespace

CDlgAHomeOffsetSetting::CDlgAHomeOffsetSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("A轴回零偏置"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1900, QStringLiteral("步距")), 0, 0);
    layout->addWidget(AddEdit(1901), 0, 1);
    SetFieldLabel(1901, 1900);
    SetFieldRange(1901, ruviri::kTurnAngle, "step");
    auto* left = AddButton(1577, QStringLiteral("<<"));
    auto* right = AddButton(1492, QStringLiteral(">>"));
    connect(left, &QPushButton::clicked, this, [this] { OnTurnLeft(); });
    connect(right, &QPushButton::clicked, this, [this] { OnTurnRight(); });
    layout->addWidget(left, 1, 0);
    layout->addWidget(right, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddOkButton(QStringLiteral("确定"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, 2, 0, 1, 2);
}

CDlgAHomeOffsetSetting::~CDlgAHomeOffsetSetting() {
    StopKeyJog();
}

int CDlgAHomeOffsetSetting::MovedAxis() const {
    if (m_iMode == 8)
        return 8;
    if (m_iMode == 6)
        return m_pCard->m_Para.m_bNewCard4Router ? 4 : 6;
    return 4;
}

// The axis turned and the axis taught can differ. In mode 6 with m_bNewCard4Router set, axis 4 is
// turned and its own offset is taught, except on type 4 with m_bisS3 and m_bisS3_T set and
// m_bM83050 clear, where the last line gives 6.
int CDlgAHomeOffsetSetting::OffsetAxis() const {
    const MachineParameters& p = m_pCard->m_Para;
    if (m_iMode == 6 && p.m_bNewCard4Router &&
        !(p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T && !p.m_bM83050))
        return 4;
    return MovedAxis() == 8 ? 8 : (m_iMode == 6 ? 6 : 4);
}

void CDlgAHomeOffsetSetting::SetMode(int mode) {
    m_iMode = mode;
    m_dOldOffset = m_pCard->m_Para.m_dHomeOffset[OffsetAxis() - 1];
}

BOOL CDlgAHomeOffsetSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(501));
    SetLangText(1900, 502);
    SetLangText(IDOK, 228);
    SetLangText(IDCANCEL, 229);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgAHomeOffsetSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1901, m_dStep);
}

void CDlgAHomeOffsetSetting::Turn(double distance) {
    if (!m_pCard->IsReady())
        return;
    const int axis = MovedAxis();
    if (m_pCard->QueueAxisCommand(axis + 3, distance, 1.0, kSpeedFactor, CPoint3D(0, 0, 0), 1))
        ruviri::StartCardCommandWorker(*m_pCard);
}

void CDlgAHomeOffsetSetting::OnTurnLeft() {
    if (UpdateData(TRUE))
        Turn(m_dStep);
}

void CDlgAHomeOffsetSetting::OnTurnRight() {
    if (UpdateData(TRUE))
        Turn(-m_dStep);
}

void CDlgAHomeOffsetSetting::StopKeyJog() {
    // Without a running key jog nothing is sent to the card, so losing the focus does not stop a
    // step turn begun with the buttons.
    if (!m_bKeyJog)
        return;
    m_bKeyJog = false;
    m_pCard->StopJog(MovedAxis());
}

bool CDlgAHomeOffsetSetting::PreTranslateKey(QKeyEvent* event) {
    const int key = event->key();
    if (event->type() == QEvent::KeyPress) {
        if ((event->modifiers() & Qt::ShiftModifier) || key == Qt::Key_Shift)
            m_pCard->m_bShiftDown = 1;
        if ((event->modifiers() & Qt::ControlModifier) || key == Qt::Key_Control)
            m_pCard->m_bCtrlDown = 1;
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        // The first press starts the jog; the repeats of a held key and presses during a job
        // start nothing.
        if (!m_bKeyJog && !event->isAutoRepeat() && m_pCard->m_bJobRunning == 0 &&
            m_pCard->StartAxisJog(MovedAxis(), key == Qt::Key_Left ? kKeyJogDistance : -kKeyJogDistance,
                                  kSpeedFactor))
            m_bKeyJog = true;
        // Arrow presses that start nothing are consumed too, so they do not move the cursor in the
        // step field or the focus.
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        // A held key can send repeated releases as well; taking one for the real release would
        // stop the jog while the key is still down.
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && !event->isAutoRepeat()) {
            StopKeyJog();
            return true;
        }
        if (key == Qt::Key_Shift)
            m_pCard->m_bShiftDown = 0;
        if (key == Qt::Key_Control)
            m_pCard->m_bCtrlDown = 0;
    }
    return false;
}

bool CDlgAHomeOffsetSetting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (PreTranslateKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return CSettingsDialog::eventFilter(watched, event);
}

void CDlgAHomeOffsetSetting::changeEvent(QEvent* event) {
    // The key release would go to the window now active, so the jog has to end here. The event
    // also comes on activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        StopKeyJog();
    CSettingsDialog::changeEvent(event);
}

void CDlgAHomeOffsetSetting::OnOK() {
    StopKeyJog();
    if (!NoJobRunning(m_pCard))
        return;
    const int moved = MovedAxis();
    const double position = m_pCard->GetAxisPos(moved);
    double angle = position + m_dOldOffset;
    // Brings the sum back into -180 to 180: position 25 with an old offset of 170 gives 195, which
    // is stored as -165.
    if (angle < -180.0)
        angle += 360.0;
    if (angle > 180.0)
        angle -= 360.0;
    m_pCard->m_Para.m_dHomeOffset[OffsetAxis() - 1] = angle;
    // At exactly 0 the axis already stands at its home, so it is not homed again. Otherwise the
    // axis that was moved is homed, which in mode 6 with m_bNewCard4Router is axis 4, whichever
    // offset was taught.
    if (position != 0.0) {
        if (m_iMode == 4 || (m_iMode == 6 && m_pCard->m_Para.m_bNewCard4Router))
            m_pCard->HomeAxis4();
        else if (m_iMode == 6)
            m_pCard->HomeAxis6();
        else if (m_iMode == 8)
            m_pCard->HomeAxis8();
    }
    accept();
}
