/*
 * Builds a fixed-size dialog of labels and one button whose wording comes from the language table
 * by number. The constructor creates the controls without text and then calls OnInitDialog, which
 * needs them to exist already. InstallAboutBox registers a handler that makes a new dialog for
 * each call and runs it modally.
 */
#include "dialogs/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/RuviRIApp.h"
#include "base/LangTable.h"
#include "platform/mfc/MessageBox.h"

namespace {

QString LangText(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// A link label: the text shows as a link and a click opens the address in the system's browser or
// mail program.
void BindLink(QLabel* label, const char* address, const QString& text) {
    label->setTextFormat(Qt::RichText);
    // One arg call fills both places in a single pass, so a "%1" or "%2" inside the address or the
    // text is not replaced in turn. The text is escaped, so a "<" or "&" in a translation shows as
    // itself.
    label->setText(QString("<a href=\"%1\">%2</a>").arg(QString::fromUtf8(address), text.toHtmlEscaped()));
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("194");
    setModal(true);
    m_pProduct = new QLabel(this);
    m_pProduct->setObjectName("1174");
    m_pWebLink = new QLabel(this);
    m_pWebLink->setObjectName("3");
    m_pMailLink = new QLabel(this);
    m_pMailLink->setObjectName("4");
    m_pCopyright = new QLabel(this);
    m_pCopyright->setObjectName("0");
    m_pOk = new QPushButton(this);
    m_pOk->setObjectName("1");
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    // Laid out rather than placed, so the texts of either language fit.
    auto* text = new QVBoxLayout;
    text->addWidget(m_pProduct);
    text->addWidget(m_pWebLink);
    text->addWidget(m_pMailLink);
    text->addWidget(m_pCopyright);
    auto* row = new QHBoxLayout(this);
    row->addLayout(text, 1);
    row->addWidget(m_pOk, 0, Qt::AlignTop);
    row->setSizeConstraint(QLayout::SetFixedSize);
    OnInitDialog();
}

int CAboutDlg::DoModal() {
    // The constructor has set the texts once; setting them again here lets a dialog kept between
    // openings show the language table's current wording.
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL CAboutDlg::OnInitDialog() {
    setWindowTitle(LangText(kCaptionText));
    m_pProduct->setText(LangText(kProductText));
    BindLink(m_pWebLink, kWebAddress, LangText(kWebText));
    BindLink(m_pMailLink, kMailAddress, LangText(kMailText));
    m_pCopyright->setText(LangText(kCopyrightText));
    m_pOk->setText(LangText(kOkText));
    return TRUE;
}

namespace ruviri {

void InstallAboutBox() {
    SetAboutBoxHandler([] {
        CAboutDlg dialog;
        dialog.DoModal();
    });
}

}  // namespace ruviri
