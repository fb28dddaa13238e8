#include "dialogs/DlgSealConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "base/LangTable.h"
#include "dialogs/SealPartLibrary.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/SealPartParaFile.h"

CDlgSealConnection::CDlgSealConnection(CSealPartPara* pSealPara, QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_pSealPara(pSealPara) {
    setModal(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddLabel(1859, "connect type"), 0, 0);
    QComboBox* type = AddCombo(kTypeCombo);
    grid->addWidget(type, 0, 1);
    // Left column: the segment angles and the joint length; right column: the dovetail's teeth.
    const struct {
        int label;
        const char* text;
        int edit;
        int row;
        int column;
    } fields[] = {
        {1860, "angle gap", kAngleGapEdit, 1, 0},
        {1861, "angle start", kAngleStartEdit, 2, 0},
        {1862, "angle", kAngleEdit, 3, 0},
        {1867, "connect len", kConnectLenEdit, 4, 0},
        {1863, "initial len", kInitialLenEdit, 1, 2},
        {1864, "iCount", kCountEdit, 2, 2},
        {1865, "depth", kDepthEdit, 3, 2},
        {1866, "anglex", kAngleXEdit, 4, 2},
    };
    for (const auto& field : fields) {
        grid->addWidget(AddLabel(field.label, field.text), field.row, field.column);
        grid->addWidget(AddEdit(field.edit), field.row, field.column + 1);
        SetFieldLabel(field.edit, field.label);
    }
    grid->addWidget(AddCheck(kSingleOutputCheck, "Check1"), 5, 0, 1, 2);
    QPushButton* preview = AddButton(kPreviewButton, QString::fromUtf8("预览"));
    connect(preview, &QPushButton::clicked, this, [this] { OnBnClickedPreview(); });
    grid->addWidget(preview, 5, 2);
    grid->addWidget(AddOkButton(QString::fromUtf8("确定/退出")), 5, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(type, &QComboBox::currentIndexChanged, this, [this] { UpdateTypeControls(); });
    // Created once: opening runs now, not at each showing.
    OnInitDialog();
}

BOOL CDlgSealConnection::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    auto* type = qobject_cast<QComboBox*>(GetDlgItem(kTypeCombo));
    {
        const QSignalBlocker quiet(type);
        type->clear();
        type->addItem("line");
        type->addItem("dovetail");
        type->setCurrentIndex(-1);
    }
    if (m_pSealPara != nullptr) {
        const CSealPartPara& para = *m_pSealPara;
        {
            // A type outside the list selects nothing.
            const QSignalBlocker quiet(type);
            const int kind = para.m_circle_division_type;
            type->setCurrentIndex(kind >= 0 && kind < type->count() ? kind : -1);
        }
        m_dAngleGap = para.m_circle_division_angle_gap;
        m_dAngleStart = para.m_circle_division_angle_start;
        m_dAngle = para.m_circle_division_angle;
        m_dInitialLen = para.m_circle_division_initialLen;
        m_nCount = para.m_circle_division_ncount;
        m_dDepth = para.m_circle_division_depth;
        m_dAngleX = para.m_circle_division_anglex;
        m_dConnectLen = para.m_circle_division_connect_len;
        m_bSingleOutput = para.m_circle_division_single_output;
        UpdateData(FALSE);
    }
    EnableTypeFields();
    SetTexts();
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgSealConnection::SetTexts() {
    SetWindowText(GetLangText(926));
    for (int i = 0; i < 4; ++i) {
        SetLangText(1859 + i, 918 + i);
        SetLangText(1863 + i, 922 + i);
    }
    SetLangText(1867, 928);
    SetLangText(kSingleOutputCheck, 929);
    SetLangText(IDOK, 460);
    SetLangText(kPreviewButton, 392);
}

void CDlgSealConnection::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kAngleGapEdit, m_dAngleGap);
    DDX_Text(dx, kAngleStartEdit, m_dAngleStart);
    DDX_Text(dx, kAngleEdit, m_dAngle);
    DDX_Text(dx, kInitialLenEdit, m_dInitialLen);
    DDX_Text(dx, kCountEdit, m_nCount);
    DDX_Text(dx, kDepthEdit, m_dDepth);
    DDX_Text(dx, kAngleXEdit, m_dAngleX);
    DDX_Text(dx, kConnectLenEdit, m_dConnectLen);
    DDX_Check(dx, kSingleOutputCheck, m_bSingleOutput);
}

void CDlgSealConnection::EnableTypeFields() {
    const int type = qobject_cast<QComboBox*>(GetDlgItem(kTypeCombo))->currentIndex();
    EnableItem(kAngleEdit, type == 0);
    for (int id = kInitialLenEdit; id <= kAngleXEdit; ++id)
        EnableItem(id, type != 0);
}

void CDlgSealConnection::UpdateTypeControls() {
    // The fields follow the type even while another field holds no number: nothing is taken then.
    UpdateData(TRUE);
    EnableTypeFields();
}

bool CDlgSealConnection::TakeIntoRecord() {
    if (!UpdateData(TRUE))
        return false;
    if (m_pSealPara == nullptr)
        return true;
    CSealPartPara& para = *m_pSealPara;
    para.m_circle_division_type = qobject_cast<QComboBox*>(GetDlgItem(kTypeCombo))->currentIndex();
    para.m_circle_division_angle_gap = m_dAngleGap;
    para.m_circle_division_angle_start = m_dAngleStart;
    para.m_circle_division_angle = m_dAngle;
    para.m_circle_division_initialLen = m_dInitialLen;
    para.m_circle_division_ncount = m_nCount;
    para.m_circle_division_depth = m_dDepth;
    para.m_circle_division_anglex = m_dAngleX;
    para.m_circle_division_connect_len = m_dConnectLen;
    para.m_circle_division_single_output = m_bSingleOutput;
    return true;
}

void CDlgSealConnection::OnBnClickedPreview() {
    if (TakeIntoRecord())
        emit previewRequested();
}

void CDlgSealConnection::OnOK() {
    if (!TakeIntoRecord())
        return;
    if (m_pSealPara != nullptr) {
        // A failed save was shown: the window stays open with the values in use.
        ruviri::OperatorSave asked;
        if (!SaveSealPartPara(*m_pSealPara, SealPartParaPath()))
            return;
    }
    accept();
}
