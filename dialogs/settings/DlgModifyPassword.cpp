#include "dialogs/settings/DlgModifyPassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "machine/parameters/MachineParameters.h"
#include "machine/parameters/SystemPassword.h"
#include "platform/mfc/MessageBox.h"

namespace {
constexpr int kTextCaption = 477;
constexpr int kOldLabel = 1859;
constexpr int kNewLabel = 1860;
constexpr int kRepeatLabel = 1861;
}  // namespace

CDlgModifyPassword::CDlgModifyPassword(QWidget* parent) : CSettingsDialog(kTemplate, parent) {
    setWindowTitle(QStringLiteral("Modify password"));
    auto* layout = new QGridLayout(this);
    const struct {
        int label;
        int edit;
        const char* text;
    } rows[] = {{kOldLabel, kOldEdit, "Old password"},
                {kNewLabel, kNewEdit, "New password"},
                {kRepeatLabel, kRepeatEdit, "Repeat new password"}};
    int row = 0;
    for (const auto& each : rows) {
        layout->addWidget(AddLabel(each.label, QString::fromUtf8(each.text)), row, 0);
        QLineEdit* edit = AddEdit(each.edit);
        // Masked, and kept out of the clipboard.
        edit->setEchoMode(QLineEdit::Password);
        layout->addWidget(edit, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddOkButton(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton(QStringLiteral("Cancel")));
    layout->addLayout(buttons, row, 0, 1, 2);
}

CDlgModifyPassword::~CDlgModifyPassword() {
    ClearTexts();
}

BOOL CDlgModifyPassword::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(kTextCaption));
    SetLangText(kOldLabel, 478);
    SetLangText(kNewLabel, 479);
    SetLangText(kRepeatLabel, 480);
    SetLangText(IDOK, 362);
    SetLangText(IDCANCEL, 365);
    return TRUE;
}

void CDlgModifyPassword::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kOldEdit, m_strTypedOld);
    DDX_Text(dx, kNewEdit, m_strTypedNew);
    DDX_Text(dx, kRepeatEdit, m_strTypedRepeat);
}

void CDlgModifyPassword::ClearTexts() {
    for (int id : {kOldEdit, kNewEdit, kRepeatEdit})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->clear();
    m_strTypedOld.Empty();
    m_strTypedNew.Empty();
    m_strTypedRepeat.Empty();
}

void CDlgModifyPassword::OnOK() {
    UpdateData(TRUE);
    // The comparison is the hash's, exact and case-sensitive; a password in force that an old
    // file still holds as plain text is compared as it stands.
    if (!SystemPasswordMatches(m_strOldPassword, m_strTypedOld)) {
        AfxMessageBox(GetLangText(kTextWrongOld), MB_OK);
        return;
    }
    if (m_strTypedNew != m_strTypedRepeat) {
        AfxMessageBox(GetLangText(kTextNewDiffers), MB_OK);
        return;
    }
    m_strNewPassword = m_strTypedNew;
    AfxMessageBox(GetLangText(kTextChanged), MB_OK);
    ClearTexts();
    CSettingsDialog::OnOK();
}

bool RunSystemPasswordChange(QWidget* parent, MachineParameters& para, CRuviRIDoc* doc) {
    CDlgModifyPassword dialog(parent);
    dialog.SetOldPassword(para.m_strSystemPassword);
    if (dialog.DoModal() != IDOK)
        return false;
    // Only the salted hash is kept, never the password itself.
    const CString fresh = dialog.GetNewPassword();
    para.m_strSystemPassword = fresh.IsEmpty() ? CString() : HashSystemPassword(fresh);
    if (doc != nullptr)
        doc->m_bPasswordGiven = false;
    return true;
}
