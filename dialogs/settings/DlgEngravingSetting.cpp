/*
 * Edits the engraving parameters of a card on a copy: OnInitDialog loads the members from m_Para,
 * DoDataExchange moves them to and from the controls, and OnOK writes them back. The ports take a
 * separate way, straight between the combos and the parameters through the kPorts table. Lengths
 * are kept in mm in the parameters and in the display unit in the dialog. Zone and large-machine
 * settings open as dialogs of their own on the same card.
 */
#include "dialogs/settings/DlgEngravingSetting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "dialogs/settings/DlgLargeMachineSetting.h"
#include "dialogs/settings/DlgMultiAreaOperationRouter.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

using P = MachineParameters;

// Ties a port combo to its parameter by a pointer to member. OnInitDialog and OnOK both loop over
// the table, so one new row covers loading and storing, provided the constructor creates a combo
// with that id.
struct PortField {
    int combo;
    int P::*key;
};

// The two oil rows are crossed: the left combo of the second row is cutter 2's button port.
const PortField kPorts[] = {
    {1581, &P::m_iVacuum_Port},       {1579, &P::m_iVacumePortCover},  {1582, &P::m_iPort2Cutter1Oil},
    {1583, &P::m_iPort2Cutter2Oil},   {1584, &P::m_iPort2Cutter2OilB}, {1585, &P::m_iPort2Cutter1OilB},
    {1580, &P::m_iDuidaoExceed_Port},
};

// Yields null if the control with this id is not a combo box.
QComboBox* Combo(const CSettingsDialog& dialog, int id) {
    return qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
}

}  // namespace

CDlgEngravingSetting::CDlgEngravingSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("雕刻机参数"));
    SetExcludeButtonsFromBackground(true);
    auto* layout = new QGridLayout(this);
    // Grid row counter. The last widget of a row carries the increment, so a widget appended to a
    // row has to take it over.
    int line = 0;
    layout->addWidget(AddLabel(1859, QStringLiteral("主轴延迟时间(ms)")), line, 0);
    layout->addWidget(AddEdit(1383), line++, 1);
    SetFieldLabel(1383, 1859);
    SetFieldRange(1383, "m_iDelayTime");
    layout->addWidget(AddLabel(1865, QStringLiteral("吸尘器端口")), line, 0);
    layout->addWidget(MakePortCombo(this, 1581), line, 1);
    layout->addWidget(AddEdit(1386), line, 2);
    layout->addWidget(AddLabel(1866, QStringLiteral("ms")), line++, 3);
    SetFieldLabel(1386, 1865);
    SetFieldRange(1386, "m_iVacumeDelayTime");
    layout->addWidget(AddLabel(1860, QStringLiteral("吸尘罩控制端口")), line, 0);
    layout->addWidget(MakePortCombo(this, 1579), line, 1);
    layout->addWidget(AddCheck(1183, QStringLiteral("一次开启")), line++, 2, 1, 2);
    layout->addWidget(AddCheck(1185, QStringLiteral("喷油端口")), line, 0);
    layout->addWidget(MakePortCombo(this, 1582), line, 1);
    layout->addWidget(MakePortCombo(this, 1583), line++, 2);
    layout->addWidget(AddLabel(1867, QStringLiteral("喷油按钮端口")), line, 0);
    layout->addWidget(MakePortCombo(this, 1584), line, 1);
    layout->addWidget(MakePortCombo(this, 1585), line++, 2);
    layout->addWidget(AddLabel(1861, QStringLiteral("相机对焦高度")), line, 0);
    layout->addWidget(AddEdit(1384), line, 1);
    layout->addWidget(AddLabel(-1, QStringLiteral("mminch")), line++, 2);
    SetFieldLabel(1384, 1861);
    SetFieldRange(1384, "m_dFoucusHeight", FieldUnit::Length);
    layout->addWidget(AddLabel(1862, QStringLiteral("对刀超程检测端口")), line, 0);
    layout->addWidget(MakePortCombo(this, 1580), line++, 1);
    layout->addWidget(AddLabel(1863, QStringLiteral("最后一层内缩距离")), line, 0);
    layout->addWidget(AddEdit(1385), line, 1);
    layout->addWidget(AddLabel(-1, QStringLiteral("mminch")), line, 2);
    SetFieldLabel(1385, 1863);
    SetFieldRange(1385, "m_dLastDepthDis", FieldUnit::Length);
    QPushButton* large = AddButton(1489, QStringLiteral("..."));
    connect(large, &QPushButton::clicked, this, [this] { OnLargeMachineSettings(); });
    layout->addWidget(large, line++, 3);
    layout->addWidget(AddLabel(1864, QStringLiteral("最后一层切割速度")), line, 0);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(ControlName(1912));
    slider->setRange(0, 100);
    // Fires on any change of value, whether by mouse, keyboard or code, so the number beside the
    // slider follows each of them.
    connect(slider, &QSlider::valueChanged, this, [this] { OnHScroll(); });
    layout->addWidget(slider, line, 1);
    layout->addWidget(AddLabel(2024, QStringLiteral("0.00")), line++, 2);
    QCheckBox* multi = AddCheck(2046, QStringLiteral("多气域"));
    connect(multi, &QCheckBox::clicked, this, [this] { OnMultiAreaClicked(); });
    layout->addWidget(multi, line, 0);
    layout->addWidget(AddCheck(1184, QStringLiteral("32气域")), line, 1);
    QPushButton* zones = AddButton(2047, QStringLiteral("设置"));
    connect(zones, &QPushButton::clicked, this, [this] { OnZoneSettings(); });
    layout->addWidget(zones, line++, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, line, 0, 1, 4);
}

// Fills the members first and the controls afterwards. ShowFeed and ApplyMultiArea work from the
// members and can therefore run before UpdateData.
BOOL CDlgEngravingSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    m_iDelayTime = p.m_iDelayTime;
    m_iVacumeDelayTime = p.m_iVacumeDelayTime;
    m_bStartOnce = p.m_bStartOnce;
    m_bEnableOilPort = p.m_bEnableOilPort;
    // Converted here and back in OnOK; a length missing either step would be stored in the wrong
    // unit as soon as the display unit is not mm.
    m_dFoucusHeight = MmToUnit(p.m_dFoucusHeight);
    m_dLastDepthDis = MmToUnit(p.m_dLastDepthDis);
    m_dLastDepthFeed = p.m_dLastDepthFeed;
    m_bMultiArea_router = p.m_bMultiArea_router;
    m_bMultiArea_router432 = p.m_bMultiArea_router432;
    for (const PortField& f : kPorts)
        SelectPort(Combo(*this, f.combo), p.*f.key);
    ShowFeed();
    ApplyMultiArea();
    SetLanguageTexts();
    UpdateData(FALSE);
    ShowFeed();
    // The lengths show in the display unit, so their unit labels follow it.
    UpdateUnitLabels();
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgEngravingSetting::SetLanguageTexts() {
    SetWindowText(GetLangText(9847));
    SetLangText(1865, 9849);
    SetLangText(1859, 1085);
    SetLangText(1860, 1086);
    SetLangText(1183, 1087);
    SetLangText(1185, 1604);
    SetLangText(1867, 1605);
    SetLangText(1861, 1088);
    SetLangText(1862, 1089);
    SetLangText(1863, 1090);
    SetLangText(1864, 1091);
    SetLangText(2046, 1092);
    SetLangText(2047, 1093);
    SetLangText(1184, 9850);
    SetLangText(IDOK, 362);
    SetLangText(IDCANCEL, 365);
}

// The port combos are absent on purpose of the table: they are read only in OnOK, so changing one
// has no effect before that.
void CDlgEngravingSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_iDelayTime);
    DDX_Text(dx, 1386, m_iVacumeDelayTime);
    DDX_Check(dx, 1183, m_bStartOnce);
    DDX_Check(dx, 1185, m_bEnableOilPort);
    DDX_Text(dx, 1384, m_dFoucusHeight);
    DDX_Text(dx, 1385, m_dLastDepthDis);
    DDX_Slider(dx, 1912, m_dLastDepthFeed);
    DDX_Check(dx, 2046, m_bMultiArea_router);
    DDX_Check(dx, 1184, m_bMultiArea_router432);
}

// The slider runs from 0 to 100 and is shown as a fraction: 45 appears as 0.45. The parameter
// keeps the slider value, not the fraction.
void CDlgEngravingSetting::ShowFeed() {
    SetDlgItemText(2024, QString::asprintf("%.2f", m_dLastDepthFeed / 100.0).toUtf8().constData());
}

// Only the value 1 counts as on. When off, the zone button disappears, while the 32-zone box is
// merely greyed and keeps its tick.
void CDlgEngravingSetting::ApplyMultiArea() {
    const bool on = m_bMultiArea_router == 1;
    EnableItem(2047, on);
    ShowItem(2047, on);
    EnableItem(1184, on);
}

// UpdateData reads all exchanged fields, not just the slider, so edits typed so far enter the
// members as well. The parameters remain unchanged.
void CDlgEngravingSetting::OnHScroll() {
    UpdateData(TRUE);
    ShowFeed();
}

void CDlgEngravingSetting::OnMultiAreaClicked() {
    UpdateData(TRUE);
    ApplyMultiArea();
}

// Reads the boxes first, so the zone dialog matches the tick on screen even if it has not been
// stored yet.
void CDlgEngravingSetting::OnZoneSettings() {
    UpdateData(TRUE);
    if (m_bMultiArea_router432 != 0) {
        CDlgMultiAreaOperationRouter2 dialog(this, m_pCard);
        dialog.DoModal();
    } else {
        CDlgMultiAreaOperationRouter dialog(this, m_pCard);
        dialog.DoModal();
    }
}

void CDlgEngravingSetting::OnLargeMachineSettings() {
    CDlgLargeMachineSetting dialog(this, m_pCard);
    dialog.DoModal();
}

// Both checks come before the first assignment. If a job is running or a field cannot be read, the
// dialog stays open and no parameter has changed, so a half-written set cannot arise from a
// refused entry.
void CDlgEngravingSetting::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE))
        return;
    MachineParameters& p = m_pCard->m_Para;
    p.m_iDelayTime = m_iDelayTime;
    p.m_iVacumeDelayTime = m_iVacumeDelayTime;
    p.m_bStartOnce = m_bStartOnce;
    p.m_bEnableOilPort = m_bEnableOilPort;
    p.m_dFoucusHeight = UnitToMm(m_dFoucusHeight);
    p.m_dLastDepthDis = UnitToMm(m_dLastDepthDis);
    p.m_dLastDepthFeed = m_dLastDepthFeed;
    p.m_bMultiArea_router = m_bMultiArea_router;
    p.m_bMultiArea_router432 = m_bMultiArea_router432;
    // Stores the ports through the same table that loaded them, which keeps each combo with its
    // own parameter, including the crossed oil rows.
    for (const PortField& f : kPorts)
        p.*f.key = SelectedPort(Combo(*this, f.combo));
    CSettingsDialog::OnOK();
}

// False means either no card or a dialog left without OK, so the caller cannot tell the two apart.
// The test must come first because OnInitDialog reads the card's parameters.
bool RunEngravingSetting(QWidget* parent, CNewMotionCard* card) {
    if (card == nullptr)
        return false;
    CDlgEngravingSetting dialog(parent, card);
    return dialog.DoModal() == IDOK;
}
