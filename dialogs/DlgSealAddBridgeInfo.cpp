#include "dialogs/DlgSealAddBridgeInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/LangTable.h"
#include "dialogs/SealPartLibrary.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/SealPartParaFile.h"

CDlgSealAddBridgeInfo::CDlgSealAddBridgeInfo(CSealPartPara* pSealPartPara, QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_pSealPartPara(pSealPartPara) {
    setModal(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddLabel(1749, "bridge type"), 0, 0);
    QComboBox* layout = AddCombo(kLayoutList);
    grid->addWidget(layout, 0, 1);
    grid->addWidget(AddLabel(1747, "bridge width"), 1, 0);
    grid->addWidget(AddEdit(kWidthEdit), 1, 1);
    grid->addWidget(AddLabel(1748, "Radius round"), 2, 0);
    grid->addWidget(AddEdit(kRadiusEdit), 2, 1);
    grid->addWidget(AddLabel(1750, "Radius round"), 3, 0);
    grid->addWidget(AddEdit(kDistanceEdit), 3, 1);
    QPushButton* ok = AddOkButton(QString::fromUtf8("确定/退出"));
    ok->setDefault(true);
    grid->addWidget(ok, 4, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SetFieldLabel(kWidthEdit, 1747);
    SetFieldLabel(kRadiusEdit, 1748);
    SetFieldLabel(kDistanceEdit, 1750);
    // Created once: opening runs now, not at each showing.
    OnInitDialog();
}

BOOL CDlgSealAddBridgeInfo::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    auto* layout = qobject_cast<QComboBox*>(GetDlgItem(kLayoutList));
    layout->clear();
    // The bridge layouts, named by the shape of their bars.
    for (int text : {2871, 2872, 2873, 2874})
        layout->addItem(QString::fromUtf8(GetLangText(text).GetString()));
    if (m_pSealPartPara != nullptr) {
        m_dWidth = m_pSealPartPara->m_dSealBridgeWidth;
        m_dRadius = m_pSealPartPara->m_dSealBridgeRadius;
        m_dDistance = m_pSealPartPara->m_dSealBridgeDistance2Middle;
        // A layout outside the list selects nothing.
        layout->setCurrentIndex(m_pSealPartPara->m_bSealBridgeShape >= 0 &&
                                        m_pSealPartPara->m_bSealBridgeShape < layout->count()
                                    ? m_pSealPartPara->m_bSealBridgeShape
                                    : -1);
        UpdateData(FALSE);
    }
    SetTexts();
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgSealAddBridgeInfo::SetTexts() {
    SetWindowText(GetLangText(kCaptionText));
    SetLangText(1749, kLayoutLabelText);
    SetLangText(1747, kWidthLabelText);
    SetLangText(1748, kRadiusLabelText);
    SetLangText(1750, kDistanceLabelText);
    SetLangText(IDOK, kOkText);
}

void CDlgSealAddBridgeInfo::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kWidthEdit, m_dWidth);
    DDX_Text(dx, kRadiusEdit, m_dRadius);
    DDX_Text(dx, kDistanceEdit, m_dDistance);
}

void CDlgSealAddBridgeInfo::OnOK() {
    // A refused value stops the exchange there, as in the cost details: the values before it are
    // taken, written and saved, and the window stays open on the refused edit. The layout is
    // taken with a complete exchange only.
    const BOOL taken = UpdateData(TRUE);
    if (m_pSealPartPara != nullptr) {
        m_pSealPartPara->m_dSealBridgeWidth = m_dWidth;
        m_pSealPartPara->m_dSealBridgeRadius = m_dRadius;
        m_pSealPartPara->m_dSealBridgeDistance2Middle = m_dDistance;
        if (taken)
            m_pSealPartPara->m_bSealBridgeShape =
                qobject_cast<QComboBox*>(GetDlgItem(kLayoutList))->currentIndex();
        // A failed save was shown: the dialog stays open with the values in use.
        ruviri::OperatorSave asked;
        if (!SaveSealPartPara(*m_pSealPartPara, SealPartParaPath()))
            return;
    }
    if (taken)
        accept();
}
