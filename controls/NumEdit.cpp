#include "controls/NumEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdlib>

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent) {}

void CNumEdit::SetValue(double value, int decimals, bool allowMinus) {
    m_dValue = value;
    m_nDecimals = decimals;
    m_bAllowMinus = allowMinus;
    m_strText = Format(m_dValue, m_nDecimals);
    // The line shows the text at once as well: a dialog that is not shown yet gets no focus event.
    if (m_dValue != kEmpty)
        setText(m_strText);
    setFocus();
}

void CNumEdit::SetNumber(double value) {
    m_dValue = value;
    if (m_dValue != kEmpty) {
        m_strText = Format(m_dValue, m_nDecimals);
        setText(m_strText);
    }
}

bool CNumEdit::AcceptsChar(const QString& text, int caret, QChar ch, int decimals, bool allowMinus) {
    const bool control = ch.unicode() < 32;
    const bool point = ch == QLatin1Char('.');
    const bool minus = ch == QLatin1Char('-');
    const bool candidate = control || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
                           (minus && allowMinus) || (point && decimals > 0);
    if (!candidate)
        return false;
    if (text.isEmpty())
        return true;
    const int length = static_cast<int>(text.size());
    const int pointAt = static_cast<int>(text.indexOf(QLatin1Char('.')));
    for (const QChar c : text) {
        if (point && c == QLatin1Char('.'))
            return false;  // one point only
        if (point && caret == 0)
            return false;  // no point in front of the number
        if (minus && c == QLatin1Char('-'))
            return false;  // one minus only
        if (minus && caret != 0)
            return false;  // the minus only at the front
        if (ch != QLatin1Char('\b') && pointAt >= 0 &&
            (caret > pointAt + decimals ||
             (pointAt < caret && caret < length && length - pointAt - 1 >= decimals)))
            return false;  // no more digits after the point than the decimals allow
    }
    return true;
}

QString CNumEdit::Format(double value, int decimals) {
    if (value == kEmpty)
        return QString();
    return QString::asprintf("%.*f", decimals, value);
}

double CNumEdit::Parse(const QString& text) {
    if (text.isEmpty())
        return kEmpty;
    const QByteArray bytes = text.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Keys without a character (arrows, Home, Delete) and shortcuts the line knows pass on.
    if (typed.size() != 1 || event->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar ch = typed.front();
    if (event->key() == Qt::Key_Backspace)
        ch = QLatin1Char('\b');
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    if (!AcceptsChar(text(), caret, ch, m_nDecimals, m_bAllowMinus)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CNumEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (m_dValue != kEmpty)
        setText(m_strText);
}

void CNumEdit::ReadText() {
    m_dValue = Parse(text());
    m_strText = Format(m_dValue, m_nDecimals);
    if (m_dValue != kEmpty)
        setText(m_strText);
}

void CNumEdit::focusOutEvent(QFocusEvent* event) {
    if (m_bFormatOnFocusLoss)
        ReadText();
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

void CNumEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();  // no menu: pasting could bring in text the filter never saw
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void CNumEdit::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}
