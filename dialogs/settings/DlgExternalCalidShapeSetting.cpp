#include "dialogs/settings/DlgExternalCalidShapeSetting.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

namespace {
// Our own message: the spacing field, then why it is refused.
constexpr int kTextSpacingNotPositive = 9264;
}  // namespace

CDlgExternalCalidShapeSetting::CDlgExternalCalidShapeSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("测试图形设置 "));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1859, QStringLiteral("切割网格间距(mm)")), 0, 0);
    layout->addWidget(AddEdit(1831), 0, 1, 1, 3);
    auto* group = AddGroup(1860, QStringLiteral("标定幅面尺寸"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(AddLabel(1861, QStringLiteral("X拍照尺寸")), 0, 0);
    grid->addWidget(AddEdit(1806), 0, 1);
    grid->addWidget(AddLabel(1863, QStringLiteral("偏移")), 0, 2);
    grid->addWidget(AddEdit(1808), 0, 3);
    grid->addWidget(AddLabel(1862, QStringLiteral("Y拍照尺寸")), 1, 0);
    grid->addWidget(AddEdit(1807), 1, 1);
    grid->addWidget(AddLabel(1864, QStringLiteral("偏移")), 1, 2);
    grid->addWidget(AddEdit(1809), 1, 3);
    auto* lowerLeft = AddButton(1832, QStringLiteral("左下角位置"));
    auto* upperRight = AddButton(1833, QStringLiteral("右上角位置"));
    connect(lowerLeft, &QPushButton::clicked, this, [this] { OnLowerLeft(); });
    connect(upperRight, &QPushButton::clicked, this, [this] { OnUpperRight(); });
    grid->addWidget(lowerLeft, 2, 0, 1, 2);
    grid->addWidget(upperRight, 2, 2, 1, 2);
    layout->addWidget(group, 1, 0, 1, 4);
    SetFieldLabel(1831, 1859);
    SetFieldLabel(1806, 1861);
    SetFieldLabel(1807, 1862);
    SetFieldLabel(1808, 1863);
    SetFieldLabel(1809, 1864);
    SetFieldRange(1831, "m_dExternalCalidRadius", FieldUnit::Length);
    SetFieldRange(1806, "m_dCamera_size_x", FieldUnit::Length);
    SetFieldRange(1807, "m_dCamera_size_y", FieldUnit::Length);
    SetFieldRange(1808, "m_dCamera_size_x_offset", FieldUnit::Length);
    SetFieldRange(1809, "m_dCamera_size_y_offset", FieldUnit::Length);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, 2, 0, 1, 4);
}

BOOL CDlgExternalCalidShapeSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    m_dSpacing = MmToUnit(p.m_dExternalCalidRadius);
    m_dSizeX = MmToUnit(p.m_dCamera_size_x);
    m_dOffsetX = MmToUnit(p.m_dCamera_size_x_offset);
    m_dSizeY = MmToUnit(p.m_dCamera_size_y);
    m_dOffsetY = MmToUnit(p.m_dCamera_size_y_offset);
    SetWindowText(GetLangText(1215));
    SetLangText(1860, 1217);
    SetLangText(1859, 1216);
    SetLangText(1861, 1220);
    SetLangText(1862, 1221);
    SetLangText(1863, 1222);
    SetLangText(1864, 1222);
    SetLangText(1832, 1218);
    SetLangText(1833, 1219);
    SetLangText(IDOK, 228);
    SetLangText(IDCANCEL, 229);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgExternalCalidShapeSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1831, m_dSpacing);
    DDX_Text(dx, 1806, m_dSizeX);
    DDX_Text(dx, 1808, m_dOffsetX);
    DDX_Text(dx, 1807, m_dSizeY);
    DDX_Text(dx, 1809, m_dOffsetY);
}

void CDlgExternalCalidShapeSetting::TakeCorners() {
    m_dSizeX = MmToUnit(m_ptUpperRight.m_dX - m_ptLowerLeft.m_dX);
    m_dSizeY = MmToUnit(m_ptUpperRight.m_dY - m_ptLowerLeft.m_dY);
    m_dOffsetX = MmToUnit(m_ptLowerLeft.m_dX);
    m_dOffsetY = MmToUnit(m_ptLowerLeft.m_dY);
    UpdateData(FALSE);
}

void CDlgExternalCalidShapeSetting::OnLowerLeft() {
    m_pCard->UpdatePositions();
    const CPoint3D here = m_pCard->ReadMachinePosition();
    m_ptLowerLeft = CPoint3D(here.m_dX, here.m_dY, 0.0);
    TakeCorners();
}

void CDlgExternalCalidShapeSetting::OnUpperRight() {
    m_pCard->UpdatePositions();
    const CPoint3D here = m_pCard->ReadMachinePosition();
    m_ptUpperRight = CPoint3D(here.m_dX, here.m_dY, 0.0);
    TakeCorners();
}

void CDlgExternalCalidShapeSetting::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE))
        return;
    // The size is cut down to whole multiples of the spacing, which must therefore be positive.
    if (!(m_dSpacing > 0.0)) {
        ReportBadValue(1831, QString::fromUtf8(GetLangText(kTextSpacingNotPositive).GetString()));
        return;
    }
    const double s = m_dSpacing;
    m_dSizeX = (std::trunc(m_dSizeX / s + 1.0) - 1.0) * s;
    m_dSizeY = (std::trunc(m_dSizeY / s + 1.0) - 1.0) * s;
    MachineParameters& p = m_pCard->m_Para;
    p.m_dExternalCalidRadius = UnitToMm(m_dSpacing);
    p.m_dCamera_size_x = UnitToMm(m_dSizeX);
    p.m_dCamera_size_x_offset = UnitToMm(m_dOffsetX);
    p.m_dCamera_size_y = UnitToMm(m_dSizeY);
    p.m_dCamera_size_y_offset = UnitToMm(m_dOffsetY);
    accept();
}

bool RunTestPatternSettings(QWidget* parent, CNewMotionCard* card) {
    if (NoCardToOpenOn(card, "Test pattern settings"))
        return false;
    CDlgExternalCalidShapeSetting dialog(parent, card);
    return dialog.DoModal() == IDOK;
}
