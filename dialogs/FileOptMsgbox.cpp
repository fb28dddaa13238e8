#include "dialogs/FileOptMsgbox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <algorithm>

#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "platform/mfc/MessageBox.h"

namespace {

// Dialog units of the window's font: a quarter of the average character width across, an eighth
// of the character height down.
QRect DialogUnits(const QFontMetrics& metrics, int x, int y, int width, int height) {
    const double ux = metrics.averageCharWidth() / 4.0;
    const double uy = metrics.height() / 8.0;
    return QRect(qRound(x * ux), qRound(y * uy), qRound(width * ux), qRound(height * uy));
}

// The prompt without its closing colon and blanks: the window's caption names what is asked.
QString CaptionOf(QString prompt) {
    prompt = prompt.trimmed();
    while (prompt.endsWith(':') || prompt.endsWith(QChar(0xFF1A)))
        prompt.chop(1);
    return prompt.trimmed();
}

}  // namespace

CFileOptMsgbox::CFileOptMsgbox(QWidget* parent) : QDialog(parent) {
    setObjectName("409");
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_pPrompt = new QLabel(this);
    m_pPrompt->setObjectName("1133");
    m_pPrompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName("1132");
    // Enter in the edit line is the dialog's OK, Esc its Cancel; the buttons say so to the eye.
    connect(m_pEdit, &QLineEdit::returnPressed, this, [this] { OnOK(); });
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pButtons->button(QDialogButtonBox::Ok)->setObjectName("1");
    m_pButtons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    // The edit line keeps Enter: the buttons are no default that would take it first.
    for (QAbstractButton* button : m_pButtons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    connect(m_pButtons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    LayOut();
}

void CFileOptMsgbox::LayOut() {
    const QFontMetrics metrics(font());
    QRect frame = DialogUnits(metrics, 0, 0, 248, 28);
    QRect prompt = DialogUnits(metrics, 7, 7, 99, 14);
    QRect edit = DialogUnits(metrics, 111, 7, 125, 14);
    // A prompt wider than its place (the English password prompt is) widens the label and moves
    // the edit line and the right edge along, so no text is cut in either language.
    const int needed = metrics.horizontalAdvance(m_pPrompt->text()) + 2 * m_pPrompt->margin() +
                       2 * m_pPrompt->frameWidth() + 2;
    const int growth = std::max(0, needed - prompt.width());
    prompt.setWidth(prompt.width() + growth);
    edit.translate(growth, 0);
    frame.setWidth(frame.width() + growth);
    // The buttons in a row of their own below, at the right edge.
    const QSize buttons = m_pButtons->sizeHint();
    const int margin = prompt.left();
    frame.setHeight(frame.height() + buttons.height() + margin / 2);
    frame.setWidth(std::max(frame.width(), buttons.width() + 2 * margin));
    setFixedSize(frame.size());
    m_pPrompt->setGeometry(prompt);
    m_pEdit->setGeometry(edit);
    m_pButtons->setGeometry(frame.width() - margin - buttons.width(),
                            frame.height() - margin / 2 - buttons.height() - 4, buttons.width(),
                            buttons.height());
}

void CFileOptMsgbox::SetPrompt(const CString& prompt) {
    m_strPrompt = prompt;
}

void CFileOptMsgbox::SetPasswordMode() {
    m_bPasswordMode = TRUE;
}

int CFileOptMsgbox::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL CFileOptMsgbox::OnInitDialog() {
    if (m_bPasswordMode) {
        m_pEdit->setEchoMode(QLineEdit::Password);
        m_pEdit->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
        m_strPrompt = GetLangText(kPasswordPromptText);
    }
    m_pPrompt->setText(QString::fromUtf8(m_strPrompt.GetString()));
    setWindowTitle(CaptionOf(m_pPrompt->text()));
    // The buttons in the operator's language, whatever translation Qt has.
    m_pButtons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(GetLangText(kTextOk).GetString()));
    m_pButtons->button(QDialogButtonBox::Cancel)
        ->setText(QString::fromUtf8(GetLangText(kTextCancel).GetString()));
    LayOut();
    DoDataExchange(false);
    m_pEdit->setFocus();
    return TRUE;
}

void CFileOptMsgbox::OnOK() {
    DoDataExchange(true);
    accept();
}

void CFileOptMsgbox::DoDataExchange(bool save) {
    if (save) {
        m_strResult = m_pEdit->text().toUtf8().constData();
    } else {
        m_pEdit->setText(QString::fromUtf8(m_strResult.GetString()));
    }
}

namespace ruviri {

void InstallFileOptPrompt() {
    SetPromptHandler([](const CString& prompt, bool masked) {
        PromptAnswer answer;
        // Taken on the asking thread: the dialog may run on the interface thread.
        const CString initial = masked ? CString() : PromptInitialText();
        auto ask = [&] {
            CFileOptMsgbox dialog(nullptr);
            if (masked) {
                dialog.SetPasswordMode();
            }
            dialog.SetPrompt(prompt);
            dialog.SetInitialText(initial);
            answer.accepted = dialog.DoModal() == IDOK;
            if (answer.accepted) {
                answer.text = dialog.GetResult();
            }
        };
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || QThread::currentThread() == application->thread()) {
            ask();
        } else {
            QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
        }
        return answer;
    });
}

}  // namespace ruviri
