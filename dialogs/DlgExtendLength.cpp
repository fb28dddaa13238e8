/*
 * Asks for a length and the ends it applies to, and passes the answer to the extend command.
 * InstallExtendLengthDialog registers a function that runs the dialog modally and copies its
 * members into the command's choice. The dialog reads the remembered values from globals when it
 * opens but does not write them.
 */
#include "dialogs/DlgExtendLength.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/operator/ExtendLengthPrompt.h"
#include "base/LangTable.h"

CDlgExtendLength::CDlgExtendLength(QWidget* parent) : CSettingsDialog(kTemplate, parent) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddLabel(kLengthLabel, QString::fromUtf8("输入长度（+延长，-缩短）")), 0, 0, 1, 2);
    grid->addWidget(AddEdit(kLengthEdit), 1, 0, 1, 2);
    grid->addWidget(AddCheck(kStartCheck, QString::fromUtf8("首")), 2, 0);
    grid->addWidget(AddCheck(kEndCheck, QString::fromUtf8("尾")), 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddOkButton("OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton("Cancel"));
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SetFieldLabel(kLengthEdit, kLengthLabel);
}

BOOL CDlgExtendLength::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    m_bExtendStart = g_bLastExtendStart ? 1 : 0;
    m_bExtendEnd = g_bLastExtendEnd ? 1 : 0;
    m_dExtendLength = g_dLastExtendLength;
    // The members have to be loaded before UpdateData(FALSE), which sends them to the controls
    // through DoDataExchange.
    SetTexts();
    UpdateData(FALSE);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kLengthEdit))) {
        edit->setFocus();
        // With the old length selected, typing replaces it at once.
        edit->selectAll();
    }
    return TRUE;
}

// Replaces the texts set in the constructor with those of the current language.
void CDlgExtendLength::SetTexts() {
    SetWindowText(GetLangText(kCaptionText));
    SetLangText(kLengthLabel, kLengthLabelText);
    SetLangText(kStartCheck, kStartText);
    SetLangText(kEndCheck, kEndText);
    SetLangText(IDOK, kOkText);
    SetLangText(IDCANCEL, kCancelText);
}

// Serves both directions: dx decides whether members go to the controls or are read from them.
void CDlgExtendLength::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, kStartCheck, m_bExtendStart);
    DDX_Check(dx, kEndCheck, m_bExtendEnd);
    DDX_Text(dx, kLengthEdit, m_dExtendLength);
}

namespace ruviri {

void InstallExtendLengthDialog() {
    // The command fills the choice from the same globals the dialog opens with; the dialog reads
    // them itself, so the choice only carries the answer back.
    SetExtendLengthRunner([](ExtendLengthChoice& choice) {
        CDlgExtendLength dialog;
        // After a cancel the choice is left untouched.
        if (dialog.DoModal() != IDOK) {
            return false;
        }
        choice.extendStart = dialog.m_bExtendStart != 0;
        choice.extendEnd = dialog.m_bExtendEnd != 0;
        choice.length = dialog.m_dExtendLength;
        return true;
    });
}

}  // namespace ruviri
