#include "dialogs/settings/DlgMoveHead4Duidao.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include "base/LangTable.h"
#include "dialogs/CardCommandStart.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

namespace {
constexpr int kTextNotHomed = 476;
constexpr double kLiftKeyStep = 2.0;
}  // namespace

CDlgMoveHead4Duidao::CDlgMoveHead4Duidao(int head, double x, double y, QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_dX(x), m_dY(y), m_pCard(card), m_iHead(head) {
    setWindowTitle(QStringLiteral("位置设定"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1858, QStringLiteral("刀头")), 0, 0);
    QLineEdit* name = AddEdit(1385);
    name->setReadOnly(true);
    layout->addWidget(name, 0, 1);
    QCheckBox* z = AddCheck(1183, QStringLiteral("z"));
    connect(z, &QCheckBox::clicked, this, [this] { OnLiftAxisKeys(); });
    layout->addWidget(z, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("位置设定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, 1, 0, 1, 3);
}

CDlgMoveHead4Duidao::~CDlgMoveHead4Duidao() {
    g_bLiftAxisKeyJog = 0;
    // The return move happens only on a homed axis.
    const int axis = LiftAxis();
    if (m_pCard->m_bAxisHomed[axis - 1] == 1)
        m_pCard->MoveAxisTo(1, axis, 0.0);
}

int CDlgMoveHead4Duidao::LiftAxis() const {
    const MachineParameters& p = m_pCard->m_Para;
    const bool q9 = p.m_iMachineType == 4 && p.m_bisS3;
    const bool twoTool = p.m_bK52080 || p.m_bNewCutter;
    if (m_iHead == 1)
        return q9 || twoTool || p.m_bIsGearMachine ? 3 : 5;
    if (m_iHead == 2)
        return p.m_bIsGearMachine || m_bPrinter || m_bTape || q9 || twoTool ? 3 : 7;
    return 3;
}

BOOL CDlgMoveHead4Duidao::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    m_bPrinter = false;
    m_bTape = false;
    if (m_iHead == 0)
        m_strHeadName = CString("#1") + GetLangText(485);
    else if (m_iHead == 1)
        m_strHeadName = CString("#2") + GetLangText(485);
    else if (p.m_bUsePrinterFun) {
        m_strHeadName = "Printer";
        m_bPrinter = true;
    } else {
        m_strHeadName = CString("#3") + GetLangText(485);
    }
    if (!m_bPrinter) {
        const int head = m_iHead >= 0 && m_iHead < kCutterCount ? m_iHead : 0;
        const int t = p.m_iCurrentTool[head];
        const struct {
            int type;
            int text;
        } names[] = {{0, 136}, {1, 137},   {2, 138},   {5, 141},   {8, 144},
                     {9, 145}, {11, 1129}, {12, 1030}, {14, 1537}, {17, 1543}};
        for (const auto& name : names)
            if (name.type == t)
                m_strHeadName += GetLangText(name.text);
        if (t == 13) {
            m_strHeadName += "Tape";
            m_bTape = p.m_iMachineType == 4;
        }
    }
    SetWindowText(GetLangText(1435));
    SetLangText(1858, 231);
    SetLangText(IDOK, 1443);
    SetLangText(IDCANCEL, 754);
    g_bLiftAxisKeyJog = 0;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMoveHead4Duidao::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1385, m_strHeadName);
    DDX_Check(dx, 1183, m_bLiftKeys);
}

void CDlgMoveHead4Duidao::OnLiftAxisKeys() {
    UpdateData(TRUE);
    g_bLiftAxisKeyJog = m_bLiftKeys ? 1 : 0;
}

void CDlgMoveHead4Duidao::JogLift(double distance) {
    const MachineParameters& p = m_pCard->m_Para;
    const int axis = LiftAxis();
    const bool skipCheck = m_iHead == 2 && p.m_bIsGearMachine;
    if (!skipCheck && m_pCard->m_bAxisHomed[axis - 1] != 1) {
        AfxMessageBox(GetLangText(kTextNotHomed).GetString());
        if (axis == 3)
            m_pCard->HomeAxis3();
        else if (axis == 5)
            m_pCard->HomeAxis5();
        else if (axis == 7)
            m_pCard->HomeAxis7();
        return;
    }
    if (!UpdateData(TRUE))
        return;
    m_pCard->SetAxisSoftLimits(m_pCard->GetAxisCardNo(axis), axis, 0);
    if (!m_pCard->IsReady())
        return;
    if (m_pCard->QueueAxisCommand(axis + 3, UnitToMm(distance), 1.0, 1.0, CPoint3D(0, 0, 0), 1))
        ruviri::StartCardCommandWorker(*m_pCard);
}

bool CDlgMoveHead4Duidao::PreTranslateKey(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_bLiftKeys)
        return false;
    if (event->key() == Qt::Key_Up) {
        JogLift(-kLiftKeyStep);
        return true;
    }
    if (event->key() == Qt::Key_Down) {
        JogLift(kLiftKeyStep);
        return true;
    }
    return false;
}

bool CDlgMoveHead4Duidao::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        PreTranslateKey(static_cast<QKeyEvent*>(event));
    return CSettingsDialog::eventFilter(watched, event);
}

void CDlgMoveHead4Duidao::OnOK() {
    m_pCard->UpdatePositions();
    CPoint3D point = m_pCard->ReadMachinePosition();
    m_pCard->ApplyHeadOffset(m_iHead, point, 0);
    m_dX = point.m_dX;
    m_dY = point.m_dY;
    accept();
}
