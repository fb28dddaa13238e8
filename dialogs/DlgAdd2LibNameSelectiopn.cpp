/*
 * Shows a list of names in a combo box and records which row was taken. The constructor appends
 * the entry for a new group to its own copy of the names, and OnInitDialog fills the combo in that
 * order, so a row number is also an index into the names. Picking a row and pressing OK both end
 * in OnOK.
 */
#include "dialogs/DlgAdd2LibNameSelectiopn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <utility>

CDlgAdd2LibNameSelectiopn::CDlgAdd2LibNameSelectiopn(std::vector<CString> names, QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_names(std::move(names)) {
    m_names.push_back(CString("新添加..."));
    setWindowTitle(QString::fromUtf8("选择添加的类名"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddLabel(kPromptLabel, QString::fromUtf8("请选择要添加到的类名：")), 0, 0, 1, 2);
    QComboBox* combo = AddCombo(kNameCombo);
    combo->setMinimumWidth(260);
    grid->addWidget(combo, 1, 0, 1, 2);
    QPushButton* ok = AddOkButton(QString::fromUtf8("确定"));
    grid->addWidget(ok, 2, 0);
    grid->addWidget(AddCancelButton(QString::fromUtf8("取消")), 2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // An entry chosen from the list ends the choice at once, as OK does.
    connect(combo, &QComboBox::activated, this, [this] { OnSelChange(); });
}

BOOL CDlgAdd2LibNameSelectiopn::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kNameCombo));
    combo->clear();
    for (const CString& name : m_names)
        combo->addItem(QString::fromUtf8(name.GetString()));
    // The appended entry guarantees a first row. Setting it from code does not emit activated, so
    // the dialog stays open.
    combo->setCurrentIndex(0);
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgAdd2LibNameSelectiopn::OnSelChange() {
    OnOK();
}

void CDlgAdd2LibNameSelectiopn::OnOK() {
    m_iSelected = qobject_cast<QComboBox*>(GetDlgItem(kNameCombo))->currentIndex();
    accept();
}
