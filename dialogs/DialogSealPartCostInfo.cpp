/*
 * Edits the material and cost figures of a caller's seal part record and saves that record to the
 * parameter file. One table ties each edit to its record field and drives loading, exchange and
 * writing back. Values go from the record into m_dValue and then the edits when the dialog opens;
 * OK takes the same path in reverse and ends with the save. The caller keeps ownership of the
 * record and may pass null, in which case nothing is loaded, written or saved.
 */
#include "dialogs/DialogSealPartCostInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangTable.h"
#include "dialogs/SealPartLibrary.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/SealPartParaFile.h"

namespace {

// One edit: its record field, whether OK writes it back, and the label that names it.
struct CostField {
    int edit;
    double CSealPartPara::*field;
    // False only for the thickness: its edit is filled and exchanged like the others, but OK
    // leaves the record's thickness as it was.
    bool writtenBack;
    int label;
};

// A row's position is also its index in m_dValue. The constructor creates the edits by counting up
// from 1383, 1385 and 1389, so ids here and there must change together. The four ratios share
// label 1867, their column heading.
constexpr CostField kFields[CDialogSealPartCostInfo::kFieldCount] = {
    {1383, &CSealPartPara::m_material_density, true, 1861},
    {1384, &CSealPartPara::m_material_thickness, false, 1862},
    {1385, &CSealPartPara::m_material_cost, true, 1863},
    {1386, &CSealPartPara::m_produce_cost, true, 1864},
    {1387, &CSealPartPara::m_develop_cost, true, 1865},
    {1388, &CSealPartPara::m_oher_cost, true, 1866},
    {1389, &CSealPartPara::m_material_cost_ratio, true, 1867},
    {1390, &CSealPartPara::m_produce_cost_ratio, true, 1867},
    {1391, &CSealPartPara::m_develop_cost_ratio, true, 1867},
    {1392, &CSealPartPara::m_oher_cost_ratio, true, 1867},
};

}  // namespace

CDialogSealPartCostInfo::CDialogSealPartCostInfo(CSealPartPara* pSealPartPara, QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_pSealPartPara(pSealPartPara) {
    setWindowTitle(QString::fromUtf8("密封件成本核算信息"));
    QGroupBox* material = AddGroup(1859, QString::fromUtf8("材料参数"));
    QGroupBox* cost = AddGroup(1860, QString::fromUtf8("成本参数"));
    const char* labels[] = {"材料密度（千克/立方米）", "材料厚度（毫米）",      "原材料成本（元/千克）",
                            "生产成本（元/个）",       "开发设计成本（元/个）", "其它成本（元/个）"};
    for (const CostField& field : kFields)
        SetFieldLabel(field.edit, field.label);

    auto* materialGrid = new QGridLayout(material);
    for (int row = 0; row < 2; ++row) {
        materialGrid->addWidget(AddLabel(1861 + row, QString::fromUtf8(labels[row])), row, 0);
        materialGrid->addWidget(AddEdit(1383 + row), row, 1);
    }
    auto* costGrid = new QGridLayout(cost);
    costGrid->addWidget(AddLabel(1867, QString::fromUtf8("权重系数")), 0, 2);
    // Row 3, for example, pairs label 1866 and labels[5] with cost edit 1388 and ratio edit 1392,
    // in grid row 4 because the heading fills row 0.
    for (int row = 0; row < 4; ++row) {
        costGrid->addWidget(AddLabel(1863 + row, QString::fromUtf8(labels[2 + row])), row + 1, 0);
        costGrid->addWidget(AddEdit(1385 + row), row + 1, 1);
        costGrid->addWidget(AddEdit(1389 + row), row + 1, 2);
    }

    QPushButton* ok = AddOkButton(QString::fromUtf8("确定"));
    ok->setDefault(true);
    QPushButton* cancel = AddCancelButton(QString::fromUtf8("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(material);
    all->addWidget(cost);
    all->addLayout(buttons);
    // Holds the dialog at its layout's size hint, so it follows label texts of other lengths set
    // later.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

BOOL CDialogSealPartCostInfo::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    if (m_pSealPartPara != nullptr) {
        for (int i = 0; i < kFieldCount; ++i)
            m_dValue[i] = m_pSealPartPara->*kFields[i].field;
    }
    UpdateData(FALSE);
    SetWindowText(GetLangText(kCaptionText));
    // Label ids and text ids run in parallel, so both ranges must keep the same order.
    for (int i = 0; i < kLabelCount; ++i)
        SetLangText(kFirstLabel + i, kLabelText + i);
    SetLangText(IDOK, kOkText);
    SetLangText(IDCANCEL, kCancelText);
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDialogSealPartCostInfo::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < kFieldCount; ++i)
        DDX_Text(dx, kFields[i].edit, m_dValue[i]);
}

void CDialogSealPartCostInfo::OnOK() {
    // A refused value stops the exchange there: the values before it are taken, written and
    // saved, and the dialog stays open on the refused edit.
    const BOOL taken = UpdateData(TRUE);
    if (m_pSealPartPara != nullptr) {
        // If edit 1386 (index 3) is refused, indices 0 to 2 carry new input, while 4 to 9 write
        // back the values they already held.
        for (int i = 0; i < kFieldCount; ++i) {
            if (kFields[i].writtenBack)
                m_pSealPartPara->*kFields[i].field = m_dValue[i];
        }
        // A failed save was shown: the dialog stays open with the values in use.
        ruviri::OperatorSave asked;
        if (!SaveSealPartPara(*m_pSealPartPara, SealPartParaPath()))
            return;
    }
    if (taken)
        accept();
}
