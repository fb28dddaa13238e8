#include "dialogs/settings/DlgMachineMechanicsSetting.h"

#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

#include "base/LangTable.h"

#include "machine/card/NewMotionCard.h"

CDlgMachineMechanicsSetting::CDlgMachineMechanicsSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("机械参数"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1747, QStringLiteral("临界半径")), 0, 1);
    layout->addWidget(AddLabel(1748, QStringLiteral("最大速度")), 0, 2);
    struct Row {
        int label;
        const char* text;
        int left;
        int right;
    };
    const Row rows[] = {{1859, "第一档", 1393, -1},
                        {1861, "第二档", 1383, 1384},
                        {1862, "第三档", 1386, 1387},
                        {1863, "第四档", 1389, 1390},
                        {1860, "第五档", 1404, 1409}};
    int line = 1;
    for (const Row& row : rows) {
        layout->addWidget(AddLabel(row.label, QString::fromUtf8(row.text)), line, 0);
        layout->addWidget(AddEdit(row.left), line, 1);
        SetFieldLabel(row.left, row.label);
        if (row.right > 0) {
            layout->addWidget(AddEdit(row.right), line, 2);
            SetFieldLabel(row.right, row.label);
        }
        ++line;
    }
    layout->addWidget(AddCheck(1183, QStringLiteral("速度调整")), line, 0);
    layout->addWidget(AddCheck(1184, QStringLiteral("加速度调整")), line, 1);
    QCheckBox* shown = AddCheck(1185, QStringLiteral("显示规划速度"));
    shown->hide();
    layout->addWidget(shown, line, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, line + 1, 0, 1, 3);
}

BOOL CDlgMachineMechanicsSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(1045));
    const int labels[][2] = {{1859, 1592}, {1861, 1593}, {1862, 1594}, {1863, 1595},
                             {1860, 1596}, {1747, 1597}, {1748, 1599}, {1183, 1589},
                             {1184, 1590}, {1185, 1591}, {IDOK, 228},  {IDCANCEL, 229}};
    for (const auto& label : labels)
        SetLangText(label[0], label[1]);
    const std::pair<int, const char*> ranged[] = {
        {1393, "m_dMaxLen4DecArc"}, {1383, "m_dR14Acc"},      {1384, "m_dA114Acc"},
        {1386, "m_dR24Acc"},        {1387, "m_dA124Acc"},     {1389, "m_dR34Acc"},
        {1390, "m_dA134Acc"},       {1404, "m_dRefR4DecArc"}, {1409, "m_dMinAcc4DecArc"},
    };
    for (const auto& [edit, member] : ranged)
        SetFieldRange(edit, member);
    const MachineParameters& p = m_pCard->m_Para;
    m_dMaxLen4DecArc = p.m_dMaxLen4DecArc;
    m_dR14Acc = p.m_dR14Acc;
    m_dA114Acc = p.m_dA114Acc;
    m_dR24Acc = p.m_dR24Acc;
    m_dA124Acc = p.m_dA124Acc;
    m_dR34Acc = p.m_dR34Acc;
    m_dA134Acc = p.m_dA134Acc;
    m_dRefR4DecArc = p.m_dRefR4DecArc;
    m_dMinAcc4DecArc = p.m_dMinAcc4DecArc;
    m_bAjustArcVel = p.m_bAjustArcVel;
    m_bAjustArcAcc = p.m_bAjustArcAcc;
    m_bDisplyPrfVel = p.m_bDisplyPrfVel;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMachineMechanicsSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1393, m_dMaxLen4DecArc);
    DDX_Text(dx, 1383, m_dR14Acc);
    DDX_Text(dx, 1384, m_dA114Acc);
    DDX_Text(dx, 1386, m_dR24Acc);
    DDX_Text(dx, 1387, m_dA124Acc);
    DDX_Text(dx, 1389, m_dR34Acc);
    DDX_Text(dx, 1390, m_dA134Acc);
    DDX_Text(dx, 1404, m_dRefR4DecArc);
    DDX_Text(dx, 1409, m_dMinAcc4DecArc);
    DDX_Check(dx, 1183, m_bAjustArcVel);
    DDX_Check(dx, 1184, m_bAjustArcAcc);
    DDX_Check(dx, 1185, m_bDisplyPrfVel);
}

void CDlgMachineMechanicsSetting::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE))
        return;
    MachineParameters& p = m_pCard->m_Para;
    p.m_dMaxLen4DecArc = m_dMaxLen4DecArc;
    p.m_dR14Acc = m_dR14Acc;
    p.m_dA114Acc = m_dA114Acc;
    p.m_dR24Acc = m_dR24Acc;
    p.m_dA124Acc = m_dA124Acc;
    p.m_dR34Acc = m_dR34Acc;
    p.m_dA134Acc = m_dA134Acc;
    p.m_dRefR4DecArc = m_dRefR4DecArc;
    p.m_dMinAcc4DecArc = m_dMinAcc4DecArc;
    p.m_bAjustArcVel = m_bAjustArcVel;
    p.m_bAjustArcAcc = m_bAjustArcAcc;
    p.m_bDisplyPrfVel = m_bDisplyPrfVel;
    m_pCard->SaveParameters();
    accept();
}
