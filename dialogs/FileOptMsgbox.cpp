#include "dialogs/FileOptMsgbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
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

}  // namespace

CFileOptMsgbox::CFileOptMsgbox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("409");
    setModal(true);
    m_pPrompt = new QLabel(this);
    m_pPrompt->setObjectName("1133");
    m_pPrompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName("1132");
    // The edit line is the only control; Enter in it is the dialog's OK.
    connect(m_pEdit, &QLineEdit::returnPressed, this, [this] { OnOK(); });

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
    setFixedSize(frame.size());
    m_pPrompt->setGeometry(prompt);
    m_pEdit->setGeometry(edit);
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
