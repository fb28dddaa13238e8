/*
 * Shows two machine parameters as a check box and a pair of position fields, and writes them back
 * on OK. The card's m_Para holds millimetres and the members hold the display unit, so
 * OnInitDialog converts with MmToUnit and OnOK converts back with UnitToMm. Between those two
 * points the values pass through DoDataExchange, which UpdateData runs in either direction.
 * RunBarcodeSettings is the entry that checks for a card before the dialog is built.
 */
#include "dialogs/settings/DlgBarcodeSetting.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr int kTextCaption = 1552;
constexpr int kTextAutoCut = 1550;
constexpr int kTextGroup = 1551;
constexpr int kTextOk = 228;
constexpr int kTextCancel = 229;
constexpr int kCheckAutoCut = 1183;
constexpr int kEditX = 1385;
constexpr int kEditY = 1386;
constexpr int kGroup = 1860;

}  // namespace

CDlgBarcodeSetting::CDlgBarcodeSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddCheck(kCheckAutoCut, "扫码后自动切割"), 0, 0, 1, 2);
    QGroupBox* group = AddGroup(kGroup, "第一个定位点的位置");
    auto* inner = new QGridLayout(group);
    inner->addWidget(AddLabel(-1, "X"), 0, 0);
    inner->addWidget(AddEdit(kEditX), 0, 1);
    inner->addWidget(AddLabel(-1, "mm"), 0, 2);
    inner->addWidget(AddLabel(-1, "Y"), 1, 0);
    inner->addWidget(AddEdit(kEditY), 1, 1);
    inner->addWidget(AddLabel(-1, "mm"), 1, 2);
    // The X and Y captions have id -1, so the group's title is given as the field label of both
    // edits.
    SetFieldLabel(kEditX, kGroup);
    SetFieldLabel(kEditY, kGroup);
    SetFieldRange(kEditX, "m_dFirstLocationPt_X", FieldUnit::Length);
    SetFieldRange(kEditY, "m_dFirstLocationPt_Y", FieldUnit::Length);
    layout->addWidget(group, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton("确定"));
    buttons->addWidget(AddCancelButton("取消"));
    layout->addLayout(buttons, 2, 0, 1, 2);
}

BOOL CDlgBarcodeSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(kTextCaption));
    SetLangText(kCheckAutoCut, kTextAutoCut);
    SetLangText(kGroup, kTextGroup);
    SetLangText(1, kTextOk);
    SetLangText(2, kTextCancel);
    UpdateUnitLabels();
    // Loading must come before UpdateData(FALSE), which copies the members to the controls.
    // Without a card the members keep their zeros.
    if (m_pCard != nullptr) {
        const MachineParameters& p = m_pCard->m_Para;
        m_bAutoCut = p.m_bAutoCutAfterBarcode;
        m_dFirstX = MmToUnit(p.m_dFirstLocationPt_X);
        m_dFirstY = MmToUnit(p.m_dFirstLocationPt_Y);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDlgBarcodeSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, kCheckAutoCut, m_bAutoCut);
    DDX_Text(dx, kEditX, m_dFirstX);
    DDX_Text(dx, kEditY, m_dFirstY);
}

void CDlgBarcodeSetting::OnOK() {
    // Both checks return before m_Para is touched: with a job running, or with a field that cannot
    // be read, the dialog stays open and the parameters keep their values.
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE))
        return;
    if (m_pCard != nullptr) {
        MachineParameters& p = m_pCard->m_Para;
        p.m_bAutoCutAfterBarcode = m_bAutoCut;
        p.m_dFirstLocationPt_X = UnitToMm(m_dFirstX);
        p.m_dFirstLocationPt_Y = UnitToMm(m_dFirstY);
    }
    CSettingsDialog::OnOK();
}

bool RunBarcodeSettings(QWidget* parent, CNewMotionCard* card) {
    if (NoCardToOpenOn(card, "Barcode settings"))
        return false;
    CDlgBarcodeSetting dialog(parent, card);
    return dialog.DoModal() == IDOK;
}
