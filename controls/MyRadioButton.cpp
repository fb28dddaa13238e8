#include "controls/MyRadioButton.h"

#include <QKeyEvent>

CMyRadioButton::CMyRadioButton(QWidget* parent) : QRadioButton(parent) {}

CMyRadioButton::CMyRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

bool CMyRadioButton::PreTranslateMessage(QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

bool CMyRadioButton::event(QEvent* event) {
    if (PreTranslateMessage(event)) {
        event->accept();  // dropped here: neither this button nor its dialog acts on it
        return true;
    }
    return QRadioButton::event(event);
}
