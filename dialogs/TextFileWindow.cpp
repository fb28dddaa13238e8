/*
 * Shows the tail of a text file in a read-only, non-wrapping view with one Close button. The
 * constructor builds the widgets; each Load replaces the whole text, so one window can be loaded
 * again and again.
 */
#include "dialogs/TextFileWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <string>

#include "platform/mfc/TextCodec.h"

CTextFileWindow::CTextFileWindow(const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName("textFileWindow");
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(buttons);
    resize(760, 520);
}

bool CTextFileWindow::Load(const QString& path, bool showEnd) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_pText->clear();
        return false;
    }
    const qint64 size = file.size();
    // A 3 MiB file is read from offset 1 MiB on.
    if (size > kMostBytes)
        file.seek(size - kMostBytes);
    QByteArray bytes = file.readAll();
    // A cut start would begin inside a line: the text starts at the next whole one.
    if (size > kMostBytes) {
        const qsizetype newline = bytes.indexOf('\n');
        // A tail without a line break gives -1 and is kept whole.
        if (newline >= 0)
            bytes.remove(0, newline + 1);
    }
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::string text = ruviri::DecodeOutsideText(view);
    m_pText->setPlainText(QString::fromStdString(text));
    // The scroll range comes from the text, so this has to follow setPlainText.
    if (showEnd)
        m_pText->verticalScrollBar()->setValue(m_pText->verticalScrollBar()->maximum());
    return true;
}

QString CTextFileWindow::Text() const {
    return m_pText->toPlainText();
}
