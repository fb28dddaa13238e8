#include "dialogs/DlgLayoutSetting.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Progress.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kCaptionText = 375;
constexpr int kGroupText = 376;
constexpr int kCountText = 377;
constexpr int kSpacingText = 1146;
constexpr int kOkText = 362;
// "An array of more than %d copies or wider than %d mm is more than the job can hold: nothing was
// copied."
constexpr int kTextArrayTooLarge = 2914;
constexpr int kCancelText = 365;
constexpr int kAbsoluteText = 927;
constexpr int kTotalText = 970;
constexpr int kCrosswiseText = 971;

}  // namespace

CDlgLayoutSetting::CDlgLayoutSetting(CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& curves,
                                     QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_arrLayoutCurves(curves), m_doc(doc) {
    if (!m_arrLayoutCurves.empty() && m_arrLayoutCurves.front() != nullptr) {
        const CBox3D& box = m_arrLayoutCurves.front()->m_boxOriginal;
        m_dPartWidth = box.m_dMaxX - box.m_dMinX;
        m_dPartHeight = box.m_dMaxY - box.m_dMinY;
    }
    m_dTotalX = m_dPartWidth;
    m_dTotalY = m_dPartHeight;

    auto* outer = new QGridLayout(this);
    QGroupBox* group = AddGroup(kGroupBox, QString::fromUtf8("阵列参数"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(AddLabel(1859, "X"), 0, 1);
    grid->addWidget(AddLabel(1860, "Y"), 0, 2);
    grid->addWidget(AddLabel(kSpacingLabel, QString::fromUtf8("间距")), 1, 0);
    grid->addWidget(AddEdit(kSpacingXEdit), 1, 1);
    grid->addWidget(AddEdit(kSpacingYEdit), 1, 2);
    grid->addWidget(AddLabel(-1, "mminch"), 1, 3);
    grid->addWidget(AddLabel(kCountLabel, QString::fromUtf8("数目")), 2, 0);
    grid->addWidget(AddEdit(kCountXEdit), 2, 1);
    grid->addWidget(AddEdit(kCountYEdit), 2, 2);
    grid->addWidget(AddLabel(kTotalLabel, QString::fromUtf8("总尺寸")), 3, 0);
    grid->addWidget(AddEdit(kTotalXEdit), 3, 1);
    grid->addWidget(AddEdit(kTotalYEdit), 3, 2);
    grid->addWidget(AddLabel(-1, "mminch"), 3, 3);
    grid->addWidget(AddCheck(kAbsoluteCheck, "absolute"), 4, 1);
    grid->addWidget(AddCheck(kCrosswiseCheck, "CrossWise"), 4, 2);
    outer->addWidget(group, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddOkButton(QString::fromUtf8("确定"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton(QString::fromUtf8("取消")));
    outer->addLayout(buttons, 1, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    EnableItem(kTotalXEdit, false);
    EnableItem(kTotalYEdit, false);
    SetFieldLabel(kSpacingXEdit, kSpacingLabel);
    SetFieldLabel(kSpacingYEdit, kSpacingLabel);
    SetFieldLabel(kCountXEdit, kCountLabel);
    SetFieldLabel(kCountYEdit, kCountLabel);
    // At least one column and one row; more than the array can hold is refused by name as well.
    constexpr ruviri::FieldRange kCount = ruviri::Count(1, static_cast<int>(kMaxArrayCopies));
    SetFieldRange(kCountXEdit, kCount, "columns");
    SetFieldRange(kCountYEdit, kCount, "rows");

    // An edit's editing ends when it loses the focus (or Enter is pressed): the totals follow.
    auto onEdited = [this](int id, void (CDlgLayoutSetting::*handler)()) {
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
            connect(edit, &QLineEdit::editingFinished, this, [this, handler] { (this->*handler)(); });
        }
    };
    onEdited(kCountXEdit, &CDlgLayoutSetting::OnKillFocusCountX);
    onEdited(kSpacingXEdit, &CDlgLayoutSetting::OnKillFocusSpacingX);
    onEdited(kCountYEdit, &CDlgLayoutSetting::OnKillFocusCountY);
    onEdited(kSpacingYEdit, &CDlgLayoutSetting::OnKillFocusSpacingY);
    if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kCrosswiseCheck))) {
        connect(check, &QCheckBox::clicked, this, [this] { OnBnClickedCrosswise(); });
    }
}

BOOL CDlgLayoutSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetBackgroundColor(kBackgroundColor);
    SetTexts();
    UpdateUnitLabels();
    UpdateData(FALSE);
    EnableItem(kSpacingYEdit, m_bCrosswise == 0);
    return TRUE;
}

void CDlgLayoutSetting::SetTexts() {
    SetWindowText(GetLangText(kCaptionText));
    SetLangText(kGroupBox, kGroupText);
    SetLangText(kCountLabel, kCountText);
    SetLangText(kSpacingLabel, kSpacingText);
    SetLangText(IDOK, kOkText);
    SetLangText(IDCANCEL, kCancelText);
    SetLangText(kAbsoluteCheck, kAbsoluteText);
    SetLangText(kTotalLabel, kTotalText);
    SetLangText(kCrosswiseCheck, kCrosswiseText);
}

void CDlgLayoutSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kSpacingXEdit, m_dSpacingX);
    DDX_Text(dx, kSpacingYEdit, m_dSpacingY);
    DDX_Text(dx, kCountXEdit, m_nCountX);
    DDX_Text(dx, kCountYEdit, m_dCountY);
    DDX_Check(dx, kAbsoluteCheck, m_bAbsolute);
    DDX_Text(dx, kTotalXEdit, m_dTotalX);
    DDX_Text(dx, kTotalYEdit, m_dTotalY);
    DDX_Check(dx, kCrosswiseCheck, m_bCrosswise);
}

ArrayLayoutParams CDlgLayoutSetting::Params() const {
    ArrayLayoutParams p;
    p.spacingX = m_dSpacingX;
    p.spacingY = m_dSpacingY;
    p.countX = m_nCountX;
    p.countY = m_dCountY;
    p.absolute = m_bAbsolute;
    p.crosswise = m_bCrosswise;
    p.partWidth = m_dPartWidth;
    p.partHeight = m_dPartHeight;
    return p;
}

void CDlgLayoutSetting::OnKillFocusCountX() {
    if (!UpdateData(TRUE)) {
        return;
    }
    m_dTotalX = LayoutTotalX(Params());
    UpdateData(FALSE);
}

void CDlgLayoutSetting::OnKillFocusSpacingX() {
    if (!UpdateData(TRUE)) {
        return;
    }
    m_dTotalX = LayoutTotalX(Params());
    m_dTotalY = LayoutTotalYForSpacingX(Params(), m_dTotalY);
    UpdateData(FALSE);
}

void CDlgLayoutSetting::OnKillFocusCountY() {
    if (!UpdateData(TRUE)) {
        return;
    }
    m_dTotalY = LayoutTotalYForRows(Params());
    UpdateData(FALSE);
}

void CDlgLayoutSetting::OnKillFocusSpacingY() {
    if (!UpdateData(TRUE)) {
        return;
    }
    m_dTotalY = LayoutTotalYForSpacingY(Params());
    UpdateData(FALSE);
}

void CDlgLayoutSetting::OnBnClickedCrosswise() {
    if (!UpdateData(TRUE)) {
        return;
    }
    m_dTotalX = LayoutTotalX(Params());
    m_dTotalY = LayoutTotalYForSpacingY(Params());
    UpdateData(FALSE);
    EnableItem(kSpacingYEdit, m_bCrosswise == 0);
}

void CDlgLayoutSetting::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    if (!ArrayLayoutFits(Params(), m_arrLayoutCurves.size())) {
        // Nothing is copied; the dialog stays open on the column count.
        AfxMessageBox(ruviri::FormatLangText(kTextArrayTooLarge, static_cast<long long>(kMaxArrayCopies),
                                             static_cast<long long>(kMaxArrayExtent)),
                      MB_OK | MB_ICONEXCLAMATION);
        if (QWidget* count = GetDlgItem(kCountXEdit))
            count->setFocus();
        return;
    }
    {
        std::unique_ptr<ruviri::IProgressSink> progress = ruviri::CreateProgress(this);
        m_doc.MakeArrayLayout(m_arrLayoutCurves, Params(), progress.get());
    }
    UpdateData(FALSE);
    accept();
}

namespace ruviri {

void InstallLayoutSettingDialog() {
    g_pfnRunLayoutSetting = [](CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& curves) {
        CDlgLayoutSetting dialog(doc, curves);
        dialog.DoModal();
    };
}

}  // namespace ruviri
