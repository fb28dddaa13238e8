/*
 * Builds and runs the form for one milling tool and the place it sits in. The caller sets the
 * record, the place and the edit mode before the dialog opens; the opening step copies them into
 * the work members and the controls. Only OK writes the fields back into the record and the place,
 * so after a cancel the caller still finds its own values there.
 */
#include "dialogs/tools/DlgMillToolEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "base/LangTable.h"
#include "machine/parameters/MillToolLibParameters.h"

namespace {

// Pairs of a control and the number of its language text; they replace the texts given in the
// constructor when the dialog opens.
constexpr struct {
    int id;
    int text;
} kTexts[] = {{1747, 1416}, {1748, 1417}, {1749, 1418}, {1750, 1419},
              {1751, 236},  {1752, 1451}, {IDOK, 753},  {IDCANCEL, 754}};

}  // namespace

CDlgMillToolEdit::CDlgMillToolEdit(QWidget* parent) : CSettingsDialog(kTemplate, parent) {
    setWindowTitle(QStringLiteral("编辑刀具"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1747, QStringLiteral("类型")), 0, 0);
    layout->addWidget(AddCombo(kTypeList), 0, 1);
    layout->addWidget(AddLabel(1748, QStringLiteral("名称")), 1, 0);
    layout->addWidget(AddEdit(1383), 1, 1);
    QGroupBox* group = AddGroup(1749, QStringLiteral("参数"));
    auto* values = new QGridLayout(group);
    // The group's labels and edits are children of the dialog, so they are found by identifier.
    values->addWidget(AddLabel(1750, QStringLiteral("直径")), 0, 0);
    values->addWidget(AddEdit(1384), 0, 1);
    values->addWidget(AddLabel(1751, QStringLiteral("速度")), 1, 0);
    values->addWidget(AddEdit(1385), 1, 1);
    layout->addWidget(group, 2, 0, 1, 2);
    layout->addWidget(AddLabel(1752, QStringLiteral("刀库号")), 3, 0);
    QComboBox* stations = AddCombo(kStationList);
    // The bound is inclusive because item 0 is the spindle: an item's index is the place number
    // itself, so index 3 is station 3.
    for (int n = 0; n <= kToolStationCount; ++n)
        stations->addItem(QString::number(n));
    // Qt selects the first item added to an empty list; without this the spindle would look
    // chosen.
    stations->setCurrentIndex(-1);
    layout->addWidget(stations, 3, 1);
    SetFieldLabel(1384, 1750);
    SetFieldLabel(1385, 1751);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddOkButton(QStringLiteral("确定"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, 4, 0, 1, 2);
}

BOOL CDlgMillToolEdit::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    auto* types = qobject_cast<QComboBox*>(GetDlgItem(kTypeList));
    types->clear();
    // The language texts as they are: an empty line gives an empty item.
    for (int type = 0; type < kMillToolTypeCount; ++type)
        types->addItem(QString::fromUtf8(GetLangText(1408 + type).GetString()));
    types->setCurrentIndex(-1);
    // Only a record with a known type fills the fields. With any other type, such as -1 for a new
    // tool, the list stays unselected and the name, diameter and speed keep the members' values.
    if (m_toolInfo.m_iType >= 0 && m_toolInfo.m_iType < kMillToolTypeCount) {
        types->setCurrentIndex(m_toolInfo.m_iType);
        m_strName = m_toolInfo.m_strName;
        m_dDiameter = m_toolInfo.m_dPara1;
        m_dSpeed = m_toolInfo.m_dPara2;
    }
    types->setEnabled(!m_bEditMode);
    SetWindowText(GetLangText(m_bEditMode ? 1414 : 1413));
    auto* stations = qobject_cast<QComboBox*>(GetDlgItem(kStationList));
    // A place the list cannot show, -1 included, leaves it without a selection.
    stations->setCurrentIndex(m_iToolStation >= 0 && m_iToolStation < stations->count() ? m_iToolStation
                                                                                        : -1);
    for (const auto& t : kTexts)
        SetLangText(t.id, t.text);
    // Comes after the members are filled, since it copies them into the edits.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMillToolEdit::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_strName);
    DDX_Text(dx, 1384, m_dDiameter);
    DDX_Text(dx, 1385, m_dSpeed);
}

void CDlgMillToolEdit::OnOK() {
    // A field that cannot be read keeps the dialog open with the record untouched.
    if (!UpdateData(TRUE))
        return;
    // m_dPara3 to m_dPara5 keep the values the record had.
    m_toolInfo.m_dPara1 = m_dDiameter;
    m_toolInfo.m_dPara2 = m_dSpeed;
    m_toolInfo.m_strName = m_strName;
    m_toolInfo.m_iType = qobject_cast<QComboBox*>(GetDlgItem(kTypeList))->currentIndex();
    // The index is the place number, and no selection gives -1, the value for no place.
    m_iToolStation = qobject_cast<QComboBox*>(GetDlgItem(kStationList))->currentIndex();
    accept();
}
