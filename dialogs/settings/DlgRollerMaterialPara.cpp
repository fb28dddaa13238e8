/*
 * Edits a roller width, a feed speed and a check port as plain members, with no unit conversion.
 * The constructor builds the widgets, but the values are shown only in OnInitDialog, since the
 * opener fills the members between the two. The numbers travel through DoDataExchange, while the
 * port is carried separately by SelectPort and SelectedPort.
 */
#include "dialogs/settings/DlgRollerMaterialPara.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "base/LangTable.h"
#include "controls/PortCombo.h"

CDlgRollerMaterialPara::CDlgRollerMaterialPara(QWidget* parent) : CSettingsDialog(kTemplate, parent) {
    setWindowTitle(QStringLiteral("卷材参数设置"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1747, QStringLiteral("压轮占用宽度")), 0, 0);
    layout->addWidget(AddEdit(1383), 0, 1);
    layout->addWidget(AddLabel(-1, QStringLiteral("mm")), 0, 2);
    layout->addWidget(AddLabel(1748, QStringLiteral("卷材送料速度")), 1, 0);
    layout->addWidget(AddEdit(1384), 1, 1);
    layout->addWidget(AddLabel(-1, QStringLiteral("mm/s")), 1, 2);
    layout->addWidget(AddLabel(1862, QStringLiteral("材料检测")), 2, 0);
    QComboBox* combo = AddCombo(1582);
    FillPortCombo(combo);
    layout->addWidget(combo, 2, 1);
    SetFieldLabel(1383, 1747);
    SetFieldLabel(1384, 1748);
    SetFieldRange(1383, "m_dRollerWidth");
    SetFieldRange(1384, "m_dRollerFeedSpeed");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, 3, 0, 1, 3);
}

BOOL CDlgRollerMaterialPara::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    UpdateData(FALSE);
    // From here the language texts replace the captions given in the constructor.
    SetWindowText(GetLangText(1344));
    SetLangText(1747, 1345);
    SetLangText(1748, 1346);
    SetLangText(1862, 1471);
    SetLangText(IDOK, 753);
    SetLangText(IDCANCEL, 754);
    SelectPort(qobject_cast<QComboBox*>(GetDlgItem(1582)), m_iCheckPort);
    return TRUE;
}

void CDlgRollerMaterialPara::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dRollerWidth);
    DDX_Text(dx, 1384, m_dRollerFeedSpeed);
}

void CDlgRollerMaterialPara::OnOK() {
    // A number that cannot be read keeps the dialog open and m_iCheckPort as it was; the port is
    // taken over only after the numbers have passed.
    if (!UpdateData(TRUE))
        return;
    m_iCheckPort = SelectedPort(qobject_cast<QComboBox*>(GetDlgItem(1582)));
    accept();
}
